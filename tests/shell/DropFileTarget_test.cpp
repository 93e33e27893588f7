#include "shell/DropFileTarget.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr int C = DROPEFFECT_COPY, M = DROPEFFECT_MOVE, L = DROPEFFECT_LINK;

TEST(DropTarget, EffectFromAllowedTypesAndKeys)
{
    const auto S = Qt::ShiftModifier, K = Qt::ControlModifier;
    struct Case {
        int types;
        Qt::KeyboardModifiers keys;
        int offered, want;
    } cases[] = {
        {dtCopy | dtMove, S | K, C | M | L, C}, // link not allowed: copy
        {dtCopy | dtMove, S, C | M | L, M},
        {dtCopy | dtMove, {}, C | M | L, C},
        {dtCopy | dtMove, K, C | M | L, C},
        {dtCopy | dtMove | dtLink, S | K, C | M | L, L},
        {dtCopy | dtMove | dtLink, S | K, C | M, C}, // the source offers no link
        {dtCopy | dtMove, {}, M, M},
        {dtLink, {}, C | M | L, L},
        {dtCopy, S, M | L, DROPEFFECT_NONE},
        {0, {}, C | M | L, DROPEFFECT_NONE},
        {0, S | K, C | M | L, DROPEFFECT_NONE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseDropEffect(c.types, c.keys, c.offered), c.want) << c.types << " " << int(c.keys) << " " << c.offered;
}

QMimeData *FilesMime(const QStringList &files)
{
    auto *m = new QMimeData;
    QList<QUrl> urls;
    for (const QString &f : files)
        urls << QUrl::fromLocalFile(f);
    m->setUrls(urls);
    return m;
}

// A drag over the widget: enter, one move, then drop (or leave).
struct TDrag {
    TDrag(QWidget *target, std::unique_ptr<QMimeData> data) : Target(target), Data(std::move(data)) {}
    QWidget *Target;
    std::unique_ptr<QMimeData> Data;
    Qt::DropActions Offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    Qt::KeyboardModifiers Keys;

    bool Enter()
    {
        QDragEnterEvent e(QPoint(5, 5), Offered, Data.get(), Qt::LeftButton, Keys);
        QApplication::sendEvent(Target, &e);
        LastAction = e.dropAction();
        return e.isAccepted();
    }
    bool Move()
    {
        QDragMoveEvent e(QPoint(6, 6), Offered, Data.get(), Qt::LeftButton, Keys);
        QApplication::sendEvent(Target, &e);
        LastAction = e.dropAction();
        return e.isAccepted();
    }
    bool Drop()
    {
        QDropEvent e(QPointF(7, 7), Offered, Data.get(), Qt::LeftButton, Keys);
        QApplication::sendEvent(Target, &e);
        LastAction = e.dropAction();
        return e.isAccepted();
    }
    void Leave()
    {
        QDragLeaveEvent e;
        QApplication::sendEvent(Target, &e);
    }
    Qt::DropAction LastAction = Qt::IgnoreAction;
};

TEST(DropTarget, FilesArriveInOrderAndAreGoneAfterTheDrop)
{
    QWidget w;
    TDropFileTarget t;
    t.Dragtypes = dtCopy | dtMove;
    t.GetDataOnEnter = true;
    t.Register(&w);
    EXPECT_TRUE(w.acceptDrops());
    QStringList onEnter, onDrop;
    QPoint dropPoint;
    int enters = 0;
    t.OnEnter = [&](TDropTargetEvent &e) {
        ++enters;
        onEnter = t.Files;
        EXPECT_EQ(e.Effect, C);
    };
    t.OnDrop = [&](TDropTargetEvent &e) {
        onDrop = t.Files;
        dropPoint = e.Point;
    };
    // A name whose first character has a zero low byte (U+4E00) comes through whole.
    const QStringList files{"/tmp/\u4E00\u4E8C.png", "/tmp/b.jpg", "/tmp/c d.pdf"};
    TDrag d{&w, std::unique_ptr<QMimeData>(FilesMime(files))};
    EXPECT_TRUE(d.Enter());
    EXPECT_EQ(d.LastAction, Qt::CopyAction);
    EXPECT_EQ(onEnter, files);
    d.Keys = Qt::ShiftModifier;
    EXPECT_TRUE(d.Move());
    EXPECT_EQ(d.LastAction, Qt::MoveAction);
    EXPECT_TRUE(d.Drop());
    EXPECT_EQ(onDrop, files);
    EXPECT_EQ(dropPoint, QPoint(7, 7));
    EXPECT_TRUE(t.Files.isEmpty());
    EXPECT_EQ(enters, 1);
}

TEST(DropTarget, DataReadOnlyAtTheDropWhenNotOnEnter)
{
    QWidget w;
    TDropFileTarget t;
    t.Dragtypes = dtCopy;
    t.Register(&w);
    QStringList onEnter{"x"}, onDrop;
    t.OnEnter = [&](TDropTargetEvent &) { onEnter = t.Files; };
    t.OnDrop = [&](TDropTargetEvent &) { onDrop = t.Files; };
    TDrag d{&w, std::unique_ptr<QMimeData>(FilesMime({"/tmp/one.png"}))};
    EXPECT_TRUE(d.Enter());
    EXPECT_TRUE(onEnter.isEmpty());
    EXPECT_TRUE(d.Drop());
    EXPECT_EQ(onDrop, QStringList{"/tmp/one.png"});
}

TEST(DropTarget, TextIsRefusedWithoutAnyEvent)
{
    QWidget w;
    TDropFileTarget t;
    t.Dragtypes = dtCopy | dtMove;
    t.GetDataOnEnter = true;
    t.Register(&w);
    int events = 0;
    t.OnEnter = [&](TDropTargetEvent &) { ++events; };
    t.OnDragOver = [&](TDropTargetEvent &) { ++events; };
    t.OnDrop = [&](TDropTargetEvent &) { ++events; };
    auto *m = new QMimeData;
    m->setText("just text");
    TDrag d{&w, std::unique_ptr<QMimeData>(m)};
    EXPECT_FALSE(d.Enter());
    EXPECT_FALSE(d.Move());
    EXPECT_FALSE(d.Drop());
    EXPECT_EQ(events, 0);
    // Web addresses are not files either.
    auto *web = new QMimeData;
    web->setUrls({QUrl("https://example.org/a.png")});
    TDrag d2{&w, std::unique_ptr<QMimeData>(web)};
    EXPECT_FALSE(d2.Enter());
}

TEST(DropTarget, HandlersAndTheOwnEffectChoiceDecide)
{
    QWidget w;
    TDropFileTarget t;
    t.Register(&w); // no drag types: nothing is granted
    TDrag d{&w, std::unique_ptr<QMimeData>(FilesMime({"/tmp/a.png"}))};
    EXPECT_FALSE(d.Enter());
    int offeredSeen = -1;
    t.OnGetDropEffect = [&](TDropTargetEvent &e) {
        offeredSeen = e.Effect;
        e.Effect = DROPEFFECT_LINK;
    };
    EXPECT_TRUE(d.Enter());
    EXPECT_EQ(offeredSeen, 0);
    EXPECT_EQ(d.LastAction, Qt::LinkAction);
    // A drag-over handler refuses.
    t.OnGetDropEffect = nullptr;
    t.Dragtypes = dtCopy;
    t.OnDragOver = [](TDropTargetEvent &e) { e.Effect = DROPEFFECT_NONE; };
    EXPECT_TRUE(d.Enter());
    EXPECT_FALSE(d.Move());
    // Leaving forgets the data and tells the owner.
    bool left = false;
    t.OnLeave = [&] { left = true; };
    t.GetDataOnEnter = true;
    d.Enter();
    EXPECT_FALSE(t.Files.isEmpty());
    d.Leave();
    EXPECT_TRUE(left);
    EXPECT_TRUE(t.Files.isEmpty());
}

TEST(DropTarget, RegisteringTwiceOnceAndAnotherControlDetachesTheFirst)
{
    QWidget a, b;
    TDropFileTarget t;
    t.Dragtypes = dtCopy;
    int enters = 0;
    t.OnEnter = [&](TDropTargetEvent &) { ++enters; };
    t.Register(&a);
    t.Register(&a);
    TDrag da{&a, std::unique_ptr<QMimeData>(FilesMime({"/tmp/a.png"}))};
    da.Enter();
    EXPECT_EQ(enters, 1); // one filter, one event
    t.Register(&b);
    EXPECT_EQ(t.Control(), &b);
    EXPECT_FALSE(a.acceptDrops());
    EXPECT_TRUE(b.acceptDrops());
    da.Enter();
    EXPECT_EQ(enters, 1);
    TDrag db{&b, std::unique_ptr<QMimeData>(FilesMime({"/tmp/a.png"}))};
    db.Enter();
    EXPECT_EQ(enters, 2);
    t.Unregister();
    EXPECT_FALSE(t.Registered());
    EXPECT_FALSE(b.acceptDrops());
}

} // namespace
