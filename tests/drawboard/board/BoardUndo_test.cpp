// The board's undo history driven by action sequences on an offscreen layer: object
// changes, picture fills, undo and redo, memo text edits, and a reopened drawing's history
// handed in and back.
#include <gtest/gtest.h>

#include "drawboard/board/BoardUndo.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "drawboard/vector/widgets/PxTextControl.h"

#include <QApplication>
#include <QKeyEvent>

#include <cstring>
#include <string>

namespace {

const TRGB kColours[] = {PxRGB(255, 255, 255), PxRGB(255, 0, 0), PxRGB(0, 160, 0), PxRGB(0, 0, 255),
                         PxRGB(90, 90, 90)};

struct Board {
    TPicVect v;
    TBoardUndo undo{v};
    int fills = 0;
    int adds = 0;
    bool undoButton = false, redoButton = false;

    Board()
    {
        TPxBitmap b(40, 30, px24bit);
        b.Fill(kColours[0]);
        v.SetBitmap(std::move(b));
        undo.OnUpdateButtons = [this](bool u, bool r) {
            undoButton = u;
            redoButton = r;
        };
    }
    // The colour index of the picture, -1 for another colour.
    int Picture() const
    {
        for (int i = 0; i < 5; ++i)
            if (v.Bitmap().GetPixel(3, 3) == kColours[i])
                return i;
        return -1;
    }
    int Objects() const { return v.Layer().ObjectCount(); }
    void AddObject()
    {
        undo.BeforeVectorialChanged();
        TPxVObject o;
        o.Kind = vokBOX;
        o.X1 = 2 + adds;
        o.Y1 = 2;
        o.X2 = 20;
        o.Y2 = 20;
        v.Layer().AddObject(o);
        ++adds;
    }
    void Fill()
    {
        undo.PushUndo(true);
        TPxBitmap b = v.Bitmap();
        b.Fill(kColours[1 + fills % 4]);
        v.SetBitmap(std::move(b));
        ++fills;
    }
    // o: new object, f: fill, u: undo, r: redo.
    void Run(const std::string &actions)
    {
        for (char c : actions) {
            switch (c) {
            case 'o': AddObject(); break;
            case 'f': Fill(); break;
            case 'u': undo.Undo(); break;
            case 'r': undo.Redo(); break;
            default: FAIL() << "unknown action " << c;
            }
        }
    }
};

struct UndoCase {
    const char *actions;
    int objects;    // objects shown at the end
    int picture;    // colour index of the picture at the end
    int index;      // UndoIndex
    int count;      // steps held
    bool canUndo, canRedo, bitmapSteps;
};

} // namespace

TEST(BoardUndo, ActionSequences)
{
    const UndoCase cases[] = {
        // Empty history: nothing to undo, both buttons off.
        {"", 0, 0, -1, 0, false, false, false},
        {"u", 0, 0, -1, 0, false, false, false},
        {"r", 0, 0, -1, 0, false, false, false},
        // The first change makes UndoIndex 1.
        {"o", 1, 0, 1, 1, true, false, false},
        // Undo keeps the changed state as a step: old and new, Undo off, Redo on.
        {"ou", 0, 0, 0, 2, false, true, false},
        {"our", 1, 0, 1, 2, true, false, false},
        {"ouru", 0, 0, 0, 2, false, true, false},
        // Undo twice, then a change: the two newer steps go, Redo is off.
        {"ooouuo", 2, 0, 2, 2, true, false, false},
        {"ooouu", 1, 0, 1, 4, true, true, false},
        // A fill, then an object: the object's step carries the filled picture, so redo
        // brings back the fill and then the object.
        {"fo", 1, 1, 2, 2, true, false, true},
        {"fou", 0, 1, 1, 3, true, true, true},
        {"fouu", 0, 0, 0, 3, false, true, false},
        {"fouur", 0, 1, 1, 3, true, true, true},
        {"fouurr", 1, 1, 2, 3, true, false, true},
        // Redone to the end, then a fill: no step is added, the newest takes the picture.
        {"ourf", 1, 1, 2, 2, true, false, true},
        {"ourfu", 1, 0, 1, 3, true, true, false}, // the picture shown is the one before the fill
        {"ourfur", 1, 1, 2, 3, true, false, true},
        // Two fills: each undo brings the picture before it.
        {"ff", 0, 2, 2, 2, true, false, true},
        {"ffu", 0, 1, 1, 3, true, true, true},
        {"ffuu", 0, 0, 0, 3, false, true, false},
        {"ffuurr", 0, 2, 2, 3, true, false, true},
        // An object change after undoing to the start drops everything newer.
        {"fouuo", 1, 0, 1, 1, true, false, false},
    };
    for (const UndoCase &c : cases) {
        SCOPED_TRACE(c.actions);
        Board b;
        b.Run(c.actions);
        EXPECT_EQ(b.Objects(), c.objects);
        EXPECT_EQ(b.Picture(), c.picture);
        EXPECT_EQ(b.undo.UndoIndex, c.index);
        EXPECT_EQ(b.undo.Count(), c.count);
        EXPECT_EQ(b.undo.CanUndo(), c.canUndo);
        EXPECT_EQ(b.undo.CanRedo(), c.canRedo);
        EXPECT_EQ(b.undo.HasBitmapSteps(), c.bitmapSteps);
        if (*c.actions) {
            EXPECT_EQ(b.undoButton, c.canUndo);
            EXPECT_EQ(b.redoButton, c.canRedo);
        }
    }
}

TEST(BoardUndo, RestoringMarksWhatChanged)
{
    Board b;
    b.Run("o");
    b.undo.ObjectsChanged = b.undo.BitmapChanged = false;
    b.undo.Undo();
    EXPECT_TRUE(b.undo.ObjectsChanged);
    EXPECT_FALSE(b.undo.BitmapChanged);
    Board c;
    c.Run("f");
    c.undo.BitmapChanged = false;
    c.undo.Undo();
    EXPECT_TRUE(c.undo.BitmapChanged);
}

TEST(BoardUndo, UnreadableStepLeavesObjects)
{
    Board b;
    b.Run("oo");
    (*b.undo.UndoList)[1]->Objects = std::vector<uint8_t>{'x', 'y', 'z'};
    b.undo.Undo();
    EXPECT_EQ(b.undo.UndoIndex, 1);
    EXPECT_EQ(b.Objects(), 2); // left as they were
    b.undo.Undo();
    EXPECT_EQ(b.Objects(), 0);
}

namespace {

int AddMemo(Board &b, const std::string &text)
{
    TPxVObject o;
    o.Kind = vokMEMO;
    o.X1 = 2;
    o.Y1 = 2;
    o.X2 = 30;
    o.Y2 = 20;
    o.Text = text;
    const int i = b.v.Layer().AddObject(o);
    b.v.Layer().AddToSelection(i);
    return i;
}

std::string MemoText(Board &b)
{
    const TVectLayer &l = b.v.Layer();
    for (int p = 0; p < l.ObjectCount(); ++p) {
        const int i = l.GetObjectByOrder(p);
        if (l.GetObjectKind(i) == vokMEMO)
            return l.GetObjectText(i);
    }
    return "<none>";
}

} // namespace

TEST(BoardUndo, MemoEditIsOneStep)
{
    struct Case {
        const char *before; // the memo's text when the edit begins
        const char *after;  // and when it ends
        bool redoneFirst;   // the history was redone to its end before the edit
        int count, index;   // the history afterwards
    };
    const Case cases[] = {
        {"old", "new", false, 2, 2},
        {"old", "old", false, 1, 1},     // left without a change: nothing
        {"", "typed", false, 1, 1},      // a new memo: its creation is its step
        {"  ", "typed", false, 1, 1},    // blank counts as empty
        {"old", "new", true, 2, 2},      // the newest step already holds the state before
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after + (c.redoneFirst ? " redone" : ""));
        Board b;
        b.undo.BeforeVectorialChanged();
        const int memo = AddMemo(b, c.before);
        if (c.redoneFirst) {
            b.undo.Undo();
            b.undo.Redo();
            b.v.Layer().AddToSelection(b.v.Layer().GetObjectByOrder(0));
        }
        const int countBefore = b.undo.Count();
        bool hidden = false;
        b.undo.OnHideTextStyle = [&] { hidden = true; };
        b.undo.BeforeActivateTextEdit();
        b.v.Layer().SetObjectText(c.redoneFirst ? b.v.Layer().GetSelectedObject(0) : memo, c.after);
        b.undo.DeactivateTextEdit();
        EXPECT_TRUE(hidden);
        EXPECT_EQ(b.undo.Count(), c.redoneFirst ? countBefore : c.count);
        EXPECT_EQ(b.undo.UndoIndex, c.redoneFirst ? countBefore : c.index);
        if (std::string(c.before) == "old" && std::string(c.after) == "new") {
            b.undo.Undo();
            EXPECT_EQ(MemoText(b), "old");
            b.undo.Redo();
            EXPECT_EQ(MemoText(b), "new");
        }
    }
}

TEST(BoardUndo, MemoEditAfterAFillCarriesThePicture)
{
    Board b;
    b.undo.BeforeVectorialChanged();
    AddMemo(b, "old");
    b.Fill();
    b.v.Layer().AddToSelection(b.v.Layer().GetObjectByOrder(0));
    b.undo.BeforeActivateTextEdit();
    b.v.Layer().SetObjectText(b.v.Layer().GetSelectedObject(0), "new");
    b.undo.DeactivateTextEdit();
    ASSERT_EQ(b.undo.Count(), 3);
    EXPECT_TRUE((*b.undo.UndoList)[2]->Background);
    EXPECT_FALSE((*b.undo.UndoList)[2]->ChangesBitmap);
    b.undo.Undo(); // back to the memo's old text on the filled picture
    EXPECT_EQ(MemoText(b), "old");
    EXPECT_EQ(b.Picture(), 1);
}

namespace {

// A drawing whose history holds `steps` object steps (step i shows i objects).
std::shared_ptr<TDrawBoardObject> DrawingWithSteps(int steps, const std::string &undos = {})
{
    Board b;
    for (int i = 0; i < steps; ++i)
        b.AddObject();
    b.Run(undos);
    auto d = std::make_shared<TDrawBoardObject>();
    d->Objects = b.v.Layer().SaveObjectsToBytes();
    d->UndoList = b.undo.TakeHistory(d->UndoIndex);
    return d;
}

// The object counts of the history's steps.
std::vector<int> StepObjects(const TUndoList &l)
{
    TPicVect v;
    std::vector<int> out;
    for (const auto &s : l) {
        v.Layer().LoadObjectsFromBytes(s->Objects->data(), s->Objects->size());
        out.push_back(v.Layer().ObjectCount());
    }
    return out;
}

} // namespace

TEST(BoardUndo, ReopenedHistoryComesBackOnCancel)
{
    struct Case {
        const char *actions; // in the reopened board, before Cancel
        const char *kept;    // undos done before the drawing was accepted
    };
    const Case cases[] = {
        {"", ""},
        {"uuo", ""},    // the newest inherited step was dropped: the set-aside ones return
        {"ooo", ""},    // three new steps: dropped, the five remain
        {"uu", ""},
        {"uuuuo", ""},
        {"uuuuuo", ""}, // undone to the first step, then a change
        {"ou", ""},
        {"o", "uu"},    // accepted after two undos: the index it had comes back
        {"uo", "uu"},
        {"rro", "uu"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.actions) + " / kept after " + c.kept);
        auto d = DrawingWithSteps(5, c.kept);
        const std::vector<int> before = StepObjects(*d->UndoList);
        const int index = d->UndoIndex;
        std::vector<TUndoObject *> identity;
        for (auto &s : *d->UndoList)
            identity.push_back(s.get());
        {
            Board b;
            b.undo.TakeOverHistory(*d);
            EXPECT_FALSE(d->UndoList);
            EXPECT_EQ(b.undo.InitialUndoIndex, index);
            b.v.Layer().LoadObjectsFromBytes(d->Objects->data(), d->Objects->size());
            b.undo.MarkInheritedAtShow();
            b.Run(c.actions);
            b.undo.HandBack(d.get());
        }
        ASSERT_TRUE(d->UndoList);
        EXPECT_EQ(StepObjects(*d->UndoList), before);
        EXPECT_EQ(d->UndoIndex, index);
        std::vector<TUndoObject *> after;
        for (auto &s : *d->UndoList)
            after.push_back(s.get());
        EXPECT_EQ(after, identity); // the very steps, not copies
        for (auto &s : *d->UndoList)
            EXPECT_FALSE(s->WasLast);
    }
}

TEST(BoardUndo, SecondReopenCancelKeepsTheFirstReopensSteps)
{
    // Reopen, draw two more, accept; reopen again, draw, Cancel: the seven steps stay.
    auto d = DrawingWithSteps(5);
    {
        Board b;
        b.undo.TakeOverHistory(*d);
        b.v.Layer().LoadObjectsFromBytes(d->Objects->data(), d->Objects->size());
        b.undo.MarkInheritedAtShow();
        b.Run("oo");
        d->Objects = b.v.Layer().SaveObjectsToBytes();
        d->UndoList = b.undo.TakeHistory(d->UndoIndex);
        b.undo.HandBack(d.get()); // after OK: nothing to hand back
    }
    ASSERT_EQ(d->UndoList->size(), 7u);
    {
        Board b;
        b.undo.TakeOverHistory(*d);
        b.undo.MarkInheritedAtShow();
        b.Run("o");
        b.undo.HandBack(d.get());
    }
    ASSERT_TRUE(d->UndoList);
    EXPECT_EQ(StepObjects(*d->UndoList), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(d->UndoIndex, 7);
}

TEST(BoardUndo, HandBackNeedsAHistoryAndADrawingWithout)
{
    auto d = DrawingWithSteps(2);
    Board b;
    b.undo.HandBack(nullptr); // a new drawing: nothing
    EXPECT_TRUE(b.undo.UndoList);
    b.undo.HandBack(d.get()); // the drawing still has its own
    EXPECT_EQ(d->UndoList->size(), 2u);
    EXPECT_TRUE(b.undo.UndoList);
}

TEST(BoardUndo, MemoEditThroughTheLayersEditor)
{
    // Wired as the window wires it: typing into an existing memo is one step, undone to the
    // old text.
    Board b;
    b.v.resize(200, 150);
    b.v.show();
    TVectLayer &l = b.v.Layer();
    l.OnBeforeVectorialChanged = [&] { b.undo.BeforeVectorialChanged(); };
    l.OnBeforeActivateTextEdit = [&] { b.undo.BeforeActivateTextEdit(); };
    l.OnDeactivateTextEdit = [&] { b.undo.DeactivateTextEdit(); };
    b.undo.BeforeVectorialChanged();
    const int memo = AddMemo(b, "old");
    ASSERT_EQ(b.undo.Count(), 1);
    ASSERT_TRUE(b.v.BeginTextEdit(memo));
    QWidget *ed = b.v.MemoEditor();
    ASSERT_TRUE(ed);
    for (const char *k : {"x", "y"}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(k));
        QApplication::sendEvent(ed, &press);
    }
    b.v.EndTextEdit();
    ASSERT_NE(MemoText(b), "old");
    EXPECT_EQ(b.undo.Count(), 2);
    EXPECT_EQ(b.undo.UndoIndex, 2);
    b.undo.Undo();
    EXPECT_EQ(MemoText(b), "old");
    // Opening and leaving the editor without typing adds nothing.
    b.undo.Redo();
    const int count = b.undo.Count();
    ASSERT_TRUE(b.v.BeginTextEdit(b.v.Layer().GetObjectByOrder(0)));
    b.v.EndTextEdit();
    EXPECT_EQ(b.undo.Count(), count);
}

TEST(BoardUndo, PictureStepsKeptAsDifferencesRestoreExactly)
{
    // A textured picture and small changes: the later copies are differences to the first
    // whole one, and every state comes back pixel for pixel.
    Board b;
    TPxBitmap pic(300, 200, px24bit);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            pic.Row24(y)[x] = PxRGB(uint8_t(x * 7 + y), uint8_t(x ^ y), uint8_t(y * 3));
    b.v.SetBitmap(pic);
    std::vector<TPxBitmap> states{pic};
    for (int i = 0; i < 4; ++i) {
        b.undo.PushUndo(true);
        TPxBitmap next = b.v.Bitmap();
        for (int y = 20 * i; y < 20 * i + 15; ++y)
            for (int x = 10; x < 60; ++x)
                next.Row24(y)[x] = PxRGB(uint8_t(40 * i), 0, 0);
        b.v.SetBitmap(next);
        states.push_back(next);
    }
    ASSERT_EQ(b.undo.Count(), 4);
    EXPECT_TRUE((*b.undo.UndoList)[0]->Background->IsWhole());
    EXPECT_FALSE((*b.undo.UndoList)[2]->Background->IsWhole());
    auto same = [](const TPxBitmap &x, const TPxBitmap &y) {
        return x.SizeInBytes() == y.SizeInBytes() && std::memcmp(x.Bits(), y.Bits(), x.SizeInBytes()) == 0;
    };
    for (int i = 3; i >= 0; --i) {
        b.undo.Undo();
        EXPECT_TRUE(same(b.v.Bitmap(), states[size_t(i)])) << "undo to " << i;
    }
    for (int i = 1; i <= 4; ++i) {
        b.undo.Redo();
        EXPECT_TRUE(same(b.v.Bitmap(), states[size_t(i)])) << "redo to " << i;
    }
    // The first step's own copy gone, the differences still restore.
    b.undo.Undo();
    (*b.undo.UndoList)[0]->Background.reset();
    b.undo.Undo();
    EXPECT_TRUE(same(b.v.Bitmap(), states[2]));
}
