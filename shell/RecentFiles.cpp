#include "shell/RecentFiles.h"

#include "shell/ProgramSettings.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace {

QString *RecentSlot(TProgramSettings &s, int i)
{
    QString *fields[kMaxRecentFiles] = {&s.RecentFile1, &s.RecentFile2, &s.RecentFile3, &s.RecentFile4, &s.RecentFile5,
                                       &s.RecentFile6, &s.RecentFile7, &s.RecentFile8, &s.RecentFile9};
    return fields[i];
}

// The menu's first three items (open, paste, separator) stay.
constexpr int kFixedItems = 3;

void ConnectClick(QMenu *menu, QAction *item, const std::function<void(int)> &clicked)
{
    if (!clicked)
        return;
    const int tag = item->data().toInt();
    QObject::connect(item, &QAction::triggered, menu,
                     [menu, clicked, tag] { QTimer::singleShot(0, menu, [clicked, tag] { clicked(tag); }); });
}

} // namespace

void AddRecentFileTo(QStringList &list, const QString &path, bool keep)
{
    if (!keep) {
        list.clear();
        return;
    }
    if (list.contains(path))
        return;
    while (list.size() > kMaxRecentFiles - 1)
        list.removeLast();
    list.prepend(path);
}

QStringList RecentFilesOf(const TProgramSettings &settings)
{
    auto &s = const_cast<TProgramSettings &>(settings);
    QStringList list;
    for (int i = 0; i < kMaxRecentFiles; ++i)
        if (!RecentSlot(s, i)->isEmpty())
            list << *RecentSlot(s, i);
    return list;
}

void StoreRecentFilesIn(const QStringList &list, TProgramSettings &settings)
{
    for (int i = 0; i < kMaxRecentFiles; ++i)
        *RecentSlot(settings, i) = i < list.size() ? list[i] : QString();
}

bool RebuildRecentMenu(QMenu *menu, QString &cache, const QStringList &list, bool keep, const QString &clearText,
                       const std::function<void(int)> &clicked)
{
    if (!menu)
        return false;
    // What the menu shows: nothing while the list is not kept.
    const QString text = keep ? list.join(QLatin1Char('\n')) : QString();
    if (!cache.startsWith(QLatin1Char('#')) && cache == text)
        return false;
    cache = text;
    const QList<QAction *> items = menu->actions();
    for (int i = kFixedItems; i < items.size(); ++i) {
        menu->removeAction(items[i]);
        delete items[i];
    }
    int added = 0;
    if (keep) {
        for (int i = 0; i < list.size(); ++i) {
            if (list[i].trimmed().isEmpty())
                continue;
            ++added;
            QAction *a = menu->addAction(QString::number(added) + QStringLiteral(":  ") + QFileInfo(list[i]).fileName());
            a->setData(i);
            a->setCheckable(true);
            ConnectClick(menu, a, clicked);
        }
    }
    if (added > 0) {
        menu->addSeparator();
        QAction *clear = menu->addAction(clearText);
        clear->setData(-1);
        ConnectClick(menu, clear, clicked);
    }
    if (items.size() >= kFixedItems)
        items[kFixedItems - 1]->setVisible(added > 0);
    return true;
}

void TickRecentItem(QMenu *menu, const QStringList &list, const QString &shownFile)
{
    if (!menu)
        return;
    const QList<QAction *> items = menu->actions();
    for (int i = kFixedItems; i < items.size(); ++i) {
        QAction *a = items[i];
        if (!a->isCheckable())
            continue;
        const int index = a->data().toInt();
        a->setChecked(!shownFile.isEmpty() && index >= 0 && index < list.size() && list[index] == shownFile);
    }
}
