#include "shell/MyBrowseForFolder.h"

#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;
// A placeholder child, so that an unopened folder shows its expand mark.
constexpr int kPlaceholderRole = Qt::UserRole + 3;

QString Normalised(const QString &path)
{
    if (path.isEmpty())
        return {};
    QString p = QDir::cleanPath(QDir::fromNativeSeparators(path));
    return p;
}

// `path` lies in (or is) `folder`.
bool IsUnder(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

TMyBrowseForFolder::TMyBrowseForFolder(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("MyBrowseForFolder"));
    setWindowTitle(QStringLiteral("浏览文件夹"));
    setSizeGripEnabled(true);
    NewFolderName = QStringLiteral("新建文件夹");

    TitleTxt = new QLabel(QStringLiteral("选择文件夹："), this);
    TitleTxt->setObjectName(QStringLiteral("TitleTxt"));
    ShellTree = new QTreeView(this);
    ShellTree->setObjectName(QStringLiteral("ShellTree"));
    ShellTree->setHeaderHidden(true);
    ShellTree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    ShellTree->setSelectionMode(QAbstractItemView::SingleSelection);
    Model_ = new QStandardItemModel(this);
    ShellTree->setModel(Model_);
    BntCreate = new QPushButton(QStringLiteral("新建文件夹 ..."), this);
    BntCreate->setObjectName(QStringLiteral("BntCreate"));
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setDefault(true);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntCreate->setAutoDefault(false);
    BntCancel->setAutoDefault(false);
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BntCreate, &QPushButton::clicked, this, [this] { BntCreateClick(); });
    connect(ShellTree, &QTreeView::expanded, this,
            [this](const QModelIndex &i) { FillChildren(Model_->itemFromIndex(i), false); });
    connect(Model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) { ItemRenamed(item); });

    // The desktop's place: the desktop folder, the home folder and the root.
    const QString home = Normalised(QDir::homePath());
    const QString desktop = Normalised(GetDesktopFolder());
    QStandardItem *root = Model_->invisibleRootItem();
    if (!desktop.isEmpty() && desktop != home && QFileInfo(desktop).isDir())
        AddFolderItem(root, QFileInfo(desktop).fileName(), desktop);
    if (QFileInfo(home).isDir())
        AddFolderItem(root, QFileInfo(home).fileName(), home);
    AddFolderItem(root, QStringLiteral("/"), QStringLiteral("/"));
    ShellTree->setCurrentIndex(Model_->index(0, 0));
    resize(450, 420);
}

QStandardItem *TMyBrowseForFolder::AddFolderItem(QStandardItem *parent, const QString &caption, const QString &path)
{
    auto *item = new QStandardItem(caption);
    item->setData(path, kPathRole);
    item->setData(false, kFilledRole);
    // Only folders of the file system below the three tops can be renamed.
    item->setEditable(parent != Model_->invisibleRootItem());
    auto *placeholder = new QStandardItem();
    placeholder->setData(true, kPlaceholderRole);
    placeholder->setEditable(false);
    item->appendRow(placeholder);
    const bool filling = Filling_;
    Filling_ = true;
    parent->appendRow(item);
    Filling_ = filling;
    return item;
}

void TMyBrowseForFolder::FillChildren(QStandardItem *item, bool force)
{
    if (!item || item->data(kPlaceholderRole).toBool())
        return;
    if (item->data(kFilledRole).toBool() && !force)
        return;
    const bool filling = Filling_;
    Filling_ = true;
    item->removeRows(0, item->rowCount());
    item->setData(true, kFilledRole);
    const QString path = item->data(kPathRole).toString();
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (ShowHidden_)
        filters |= QDir::Hidden;
    const QFileInfoList entries = QDir(path).entryInfoList(filters, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &e : entries)
        AddFolderItem(item, e.fileName(), Normalised(e.absoluteFilePath()));
    Filling_ = filling;
}

QStandardItem *TMyBrowseForFolder::ChildByPath(QStandardItem *parent, const QString &path)
{
    FillChildren(parent, false);
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem *c = parent->child(r);
        const QString p = c->data(kPathRole).toString();
        if (!p.isEmpty() && IsUnder(path, p))
            return c;
    }
    return nullptr;
}

bool TMyBrowseForFolder::SelectFolder(const QString &folder)
{
    const QString path = Normalised(folder);
    if (path.isEmpty())
        return false;
    // The deepest top that holds the path: desktop before home before the root.
    QStandardItem *top = nullptr;
    QStandardItem *root = Model_->invisibleRootItem();
    for (int r = 0; r < root->rowCount(); ++r) {
        QStandardItem *t = root->child(r);
        const QString p = t->data(kPathRole).toString();
        if (IsUnder(path, p) && (!top || p.size() > top->data(kPathRole).toString().size()))
            top = t;
    }
    QStandardItem *item = top;
    while (item && item->data(kPathRole).toString() != path) {
        ShellTree->expand(item->index());
        item = ChildByPath(item, path);
    }
    if (!item)
        return false;
    ShellTree->setCurrentIndex(item->index());
    ShellTree->scrollTo(item->index());
    return true;
}

void TMyBrowseForFolder::Prepare(const QString &title, const QString &startFolder, bool showHidden)
{
    try {
        if (!title.isEmpty())
            TitleTxt->setText(title);
        if (showHidden != ShowHidden_) {
            ShowHidden_ = showHidden;
            QStandardItem *root = Model_->invisibleRootItem();
            for (int r = 0; r < root->rowCount(); ++r)
                if (root->child(r)->data(kFilledRole).toBool())
                    FillChildren(root->child(r), true);
        }
        if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
            SelectFolder(startFolder);
    } catch (...) {
    }
}

QString TMyBrowseForFolder::SelectedFolder() const
{
    const QModelIndex i = ShellTree->currentIndex();
    if (!i.isValid())
        return {};
    return i.data(kPathRole).toString();
}

void TMyBrowseForFolder::BntOKClick()
{
    // Moving the focus finishes an in-place rename before the path is read.
    BntOK->setFocus();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 150) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    BntOK->setFocus();
    QApplication::processEvents();
    // An edit the focus change did not finish (the window not active) is finished here.
    if (auto *editor = ShellTree->findChild<QLineEdit *>(); editor && editor->isVisible()) {
        QAbstractItemDelegate *delegate = ShellTree->itemDelegateForIndex(ShellTree->currentIndex());
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor);
        QApplication::processEvents();
    }
    const QString path = SelectedFolder();
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    ChosenFolder = RemoveTrailingBackslash(path);
    if (ChosenFolder.isEmpty())
        ChosenFolder = QStringLiteral("/");
    accept();
}

void TMyBrowseForFolder::BntCreateClick()
{
    try {
        const QModelIndex current = ShellTree->currentIndex();
        if (!current.isValid())
            return;
        ShellTree->setFocus();
        QStandardItem *item = Model_->itemFromIndex(current);
        const QString folder = SelectedFolder();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return;
        const QString base = AddTrailingBackslash(folder);
        QString made;
        for (int n = 1; n <= 201; ++n) {
            const QString name = n == 1 ? NewFolderName : NewFolderName + QStringLiteral(" (%1)").arg(n);
            if (QFileInfo::exists(base + name))
                continue;
            if (QDir().mkpath(base + name))
                made = name;
            break;
        }
        if (made.isEmpty())
            return;
        ShellTree->expand(item->index());
        FillChildren(item, true);
        for (int r = 0; r < item->rowCount(); ++r) {
            QStandardItem *c = item->child(r);
            if (c->text().compare(made, Qt::CaseInsensitive) == 0) {
                ShellTree->expand(item->index());
                ShellTree->setCurrentIndex(c->index());
                ShellTree->scrollTo(c->index());
                ShellTree->edit(c->index());
                break;
            }
        }
    } catch (...) {
    }
}

void TMyBrowseForFolder::ItemRenamed(QStandardItem *item)
{
    if (Filling_ || !item || item->data(kPlaceholderRole).toBool())
        return;
    const QString oldPath = item->data(kPathRole).toString();
    const QFileInfo old(oldPath);
    const QString name = item->text().trimmed();
    if (name == old.fileName())
        return;
    const QString newPath = AddTrailingBackslash(old.absolutePath()) + name;
    const bool ok = !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
                    name != QLatin1String("..") && !QFileInfo::exists(newPath) &&
                    QDir().rename(oldPath, newPath);
    Filling_ = true;
    if (ok) {
        item->setText(name);
        item->setData(Normalised(newPath), kPathRole);
        // The children's paths changed with it: listed again when opened.
        item->removeRows(0, item->rowCount());
        item->setData(false, kFilledRole);
        auto *placeholder = new QStandardItem();
        placeholder->setData(true, kPlaceholderRole);
        placeholder->setEditable(false);
        item->appendRow(placeholder);
    } else {
        // The file system refused: the caption goes back.
        item->setText(old.fileName());
    }
    Filling_ = false;
}

void TMyBrowseForFolder::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    const int w = width();
    const int h = height();
    TitleTxt->setGeometry(10, 8, std::max(30, w - 20), 20);
    ShellTree->setGeometry(10, 30, std::max(30, w - 20), std::max(30, h - 72));
    const int by = h - 35;
    const int bw = 80;
    const int bh = 25;
    BntCancel->setGeometry(w - 9 - bw, by, bw, bh);
    BntOK->setGeometry(BntCancel->x() - 10 - bw, by, bw, bh);
    BntCreate->setGeometry(10, by, 110, bh);
}

void TMyBrowseForFolder::showEvent(QShowEvent *e)
{
    if (!Placed_) {
        Placed_ = true;
        TMainPanel::SetFormClientSize(this, 450, 420);
        if (MainPanel)
            MainPanel->CenterFormOnMonitor(this);
    }
    QDialog::showEvent(e);
}

QString BrowseForFolder(const QString &title, const QString &startFolder, bool showHidden)
{
    try {
        TMyBrowseForFolder chooser;
        chooser.Prepare(title, startFolder, showHidden);
        chooser.exec();
        return chooser.ChosenFolder;
    } catch (...) {
        return {};
    }
}
