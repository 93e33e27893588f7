#include "shell/KorvexUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts what arrives, by kind.
class TProbe : public QWidget {
public:
    int Mouse = 0, Keys = 0, Custom = 0;

protected:
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            ++Mouse;
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            ++Keys;
            return true;
        default:
            if (e->type() == QEvent::User)
                ++Custom;
            return QWidget::event(e);
        }
    }
};

void PostInput(TProbe &w)
{
    const QPointF p(5, 5);
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonPress, p, w.mapToGlobal(p),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseMove, p, w.mapToGlobal(p),
                                                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::postEvent(&w, new QEvent(QEvent::User));
}

TEST(KorvexUtilsInput, DiscardPendingInputDropsOnlyMouseEvents)
{
    TProbe w;
    w.resize(50, 50);
    w.show();
    PostInput(w);
    DiscardPendingInput();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Mouse, 0);
    EXPECT_EQ(w.Keys, 1);
    EXPECT_EQ(w.Custom, 1);
    // Afterwards input arrives again.
    PostInput(w);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Mouse, 2);
}

TEST(KorvexUtilsInput, DiscardPendingKeysDropsOnlyKeyEvents)
{
    TProbe w;
    w.resize(50, 50);
    w.show();
    PostInput(w);
    DiscardPendingKeys();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Keys, 0);
    EXPECT_EQ(w.Mouse, 2);
    EXPECT_EQ(w.Custom, 1);
}

TEST(KorvexUtilsInput, CursorAndShift)
{
    QPoint p(-12345, -12345);
    GetCursorPoint(p);
    EXPECT_EQ(p, QCursor::pos());
    EXPECT_FALSE(IsShiftKeyDown());
}

TEST(KorvexUtilsWindows, IsWindowTopmost)
{
    QWidget plain, top(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    QWidget child(&top);
    EXPECT_FALSE(IsWindowTopmost(&plain));
    EXPECT_TRUE(IsWindowTopmost(&top));
    EXPECT_TRUE(IsWindowTopmost(&child)); // asks the child's window
    EXPECT_FALSE(IsWindowTopmost(nullptr));
}

TEST(KorvexUtilsWindows, SetFormZOrderAmongSiblings)
{
    QWidget parent;
    QWidget a(&parent), b(&parent), c(&parent);
    auto order = [&] {
        QList<QWidget *> out;
        for (QObject *o : parent.children())
            if (auto *w = qobject_cast<QWidget *>(o))
                out << w;
        return out;
    };
    ASSERT_EQ(order(), (QList<QWidget *>{&a, &b, &c}));
    SetFormZOrder(&a, nullptr); // to the top
    EXPECT_EQ(order(), (QList<QWidget *>{&b, &c, &a}));
    SetFormZOrder(&a, &b);      // just under b
    EXPECT_EQ(order(), (QList<QWidget *>{&a, &b, &c}));
    QWidget stranger;
    SetFormZOrder(&c, &stranger); // not a sibling: nothing happens
    EXPECT_EQ(order(), (QList<QWidget *>{&a, &b, &c}));
    SetFormZOrder(nullptr, &a);
}

TEST(KorvexUtilsWindows, NormalBoundsBeforeShowing)
{
    QWidget w;
    SetNormalWindowBounds(&w, 40, 30, 320, 200);
    QRect r(1, 2, 3, 4);
    GetNormalWindowRect(&w, r);
    EXPECT_EQ(r, QRect(40, 30, 320, 200));

    QRect keep(1, 2, 3, 4);
    GetNormalWindowRect(nullptr, keep);
    EXPECT_EQ(keep, QRect(1, 2, 3, 4));
    SetNormalWindowBounds(nullptr, 0, 0, 1, 1);
}

TEST(KorvexUtilsWindows, NormalRectOfAMaximisedWindowIsTheRestoredOne)
{
    QWidget w;
    w.setGeometry(50, 60, 300, 200);
    w.show();
    w.showMaximized();
    QCoreApplication::processEvents();
    QRect r;
    GetNormalWindowRect(&w, r);
    EXPECT_EQ(r.size(), QSize(300, 200));
}

TEST(KorvexUtilsWindows, ForceForegroundWindow)
{
    QWidget w;
    w.resize(100, 100);
    w.show();
    EXPECT_TRUE(ForceForegroundWindow(&w));
    EXPECT_TRUE(w.isActiveWindow());
    QWidget other;
    other.resize(100, 100);
    other.show();
    EXPECT_TRUE(ForceForegroundWindow(&other));
    EXPECT_TRUE(ForceForegroundWindow(&w)); // and back
    EXPECT_TRUE(w.isActiveWindow());
    EXPECT_FALSE(ForceForegroundWindow(nullptr));
}

TEST(KorvexUtilsWindows, LockPanelRedraw)
{
    QWidget panel;
    QWidget child(&panel);
    LockPanelRedraw(&panel, true);
    EXPECT_FALSE(panel.updatesEnabled());
    EXPECT_FALSE(child.updatesEnabled());
    LockPanelRedraw(&panel, false);
    EXPECT_TRUE(panel.updatesEnabled());
    EXPECT_TRUE(child.updatesEnabled());
    LockPanelRedraw(nullptr, true);
}

TEST(KorvexUtilsWindows, ClipboardHasImage)
{
    QClipboard *cb = QGuiApplication::clipboard();
    cb->setText("just text");
    EXPECT_FALSE(ClipboardHasImage());
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    cb->setImage(img);
    EXPECT_TRUE(ClipboardHasImage());
    auto *m = new QMimeData;
    m->setData("image/png", QByteArray("\x89PNG", 4));
    cb->setMimeData(m);
    EXPECT_TRUE(ClipboardHasImage());
    cb->clear();
    EXPECT_FALSE(ClipboardHasImage());
}

TEST(KorvexUtilsWindows, SwapListViewItems)
{
    QTreeWidget list;
    list.setColumnCount(2);
    for (const char *n : {"a", "b", "c"}) {
        auto *it = new QTreeWidgetItem(&list, {QString(n), QString(n) + "-path"});
        it->setData(0, Qt::UserRole, QString(n) + "-data");
    }
    auto texts = [&] {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem *it = list.topLevelItem(i);
            out << it->text(0) + "|" + it->text(1) + "|" + it->data(0, Qt::UserRole).toString();
        }
        return out;
    };
    SwapListViewItems(&list, 0, 2);
    EXPECT_EQ(texts(), (QStringList{"c|c-path|c-data", "b|b-path|b-data", "a|a-path|a-data"}));
    SwapListViewItems(&list, 2, 1); // either order of the indexes
    EXPECT_EQ(texts(), (QStringList{"c|c-path|c-data", "a|a-path|a-data", "b|b-path|b-data"}));
    for (auto [i, j] : {std::pair{0, 3}, std::pair{-1, 0}, std::pair{1, 1}})
        SwapListViewItems(&list, i, j); // out of range or the same row: nothing
    EXPECT_EQ(texts(), (QStringList{"c|c-path|c-data", "a|a-path|a-data", "b|b-path|b-data"}));
    EXPECT_TRUE(list.updatesEnabled());
    SwapListViewItems(nullptr, 0, 1);
}

} // namespace
