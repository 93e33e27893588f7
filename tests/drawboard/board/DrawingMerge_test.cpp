// The merge of OK and the reopening of kept drawings, on offscreen views: what the
// caller's picture, undo captions and list of drawings hold after each sequence.
#include <gtest/gtest.h>

#include "drawboard/board/BoardUndo.h"
#include "drawboard/board/DrawingMerge.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "view/PicView.h"

#include <memory>
#include <string>

namespace {

const TRGB kWhite = PxRGB(255, 255, 255);
const TRGB kBlack = PxRGB(0, 0, 0);
const TRGB kRed = PxRGB(255, 0, 0);
const TRGB kBlue = PxRGB(0, 0, 255);

TPxBitmap Filled(int w, int h, TRGB c)
{
    TPxBitmap b(w, h, px24bit);
    b.Fill(c);
    return b;
}

// One board session over the caller's view, as the window runs it.
struct Session {
    TPicVect v;
    TBoardUndo undo{v};
    std::shared_ptr<TDrawBoardObject> drawing;
    TPicView &src;
    TDrawingList &list;

    Session(TPicView &source, TDrawingList &drawings) : src(source), list(drawings)
    {
        drawing = PrepareDrawingOpening(v, undo, src, list);
        if (drawing)
            LoadDrawingObjects(v, undo, *drawing);
        undo.MarkInheritedAtShow();
    }
    ~Session() { undo.HandBack(drawing.get()); }

    bool HasChanges() const
    {
        return drawing ? undo.ObjectsChanged || undo.BitmapChanged : undo.UndoIndex > 0;
    }
    int AddBox(int x1, int y1, int x2, int y2, int colour = 0x0000FF)
    {
        undo.BeforeVectorialChanged();
        TPxVObject o;
        o.Kind = vokBOX;
        o.X1 = x1;
        o.Y1 = y1;
        o.X2 = x2;
        o.Y2 = y2;
        o.PenColor = colour;
        o.PenWidth = 1;
        return v.Layer().AddObject(o);
    }
    void MoveAll(int dx, int dy)
    {
        undo.BeforeVectorialChanged();
        v.Layer().OffsetAllObjects(dx, dy);
    }
    void Fill(TRGB c)
    {
        undo.PushUndo(true);
        undo.BitmapChanged = true;
        v.SetBitmap(Filled(v.Bitmap().Width(), v.Bitmap().Height(), c));
    }
    TDrawingMergeResult Ok(bool standAlone = false)
    {
        TDrawingMergeArgs a;
        a.Board = &v;
        a.Undo = &undo;
        a.SourceView = &src;
        a.Drawings = &list;
        a.Drawing = &drawing;
        a.StandAlone = standAlone;
        a.HasChanges = HasChanges();
        return MergeDrawing(a);
    }
};

std::string Caption(const TPicView &v, int i) { return v.Proc().UndoCaption(i); }

bool SamePixels(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.GetPixel(x, y) == b.GetPixel(x, y)))
                return false;
    return true;
}

struct Caller {
    TPicView view;
    TDrawingList drawings;
    explicit Caller(TRGB c = kWhite, int w = 60, int h = 40) { view.SetBitmap(Filled(w, h, c)); }
};

} // namespace

TEST(DrawingMerge, OkWithoutChangesMergesNothing)
{
    Caller c;
    Session s(c.view, c.drawings);
    const TDrawingMergeResult r = s.Ok();
    EXPECT_FALSE(r.Merged);
    EXPECT_FALSE(r.Failed);
    EXPECT_EQ(c.view.Proc().UndoCount(), 0);
    EXPECT_TRUE(c.drawings.empty());
}

TEST(DrawingMerge, FirstAcceptKeepsAndMarks)
{
    Caller c;
    c.view.Proc().SaveUndo("Crop");
    const TPxBitmap before = c.view.Bitmap();
    TDrawingMergeResult r;
    {
        Session s(c.view, c.drawings);
        EXPECT_FALSE(s.drawing);
        s.AddBox(10, 10, 30, 25, 0x0000FF); // red in BGR order
        r = s.Ok();
        EXPECT_TRUE(r.Merged);
        EXPECT_FALSE(s.drawing);
        EXPECT_EQ(s.v.Layer().ObjectCount(), 0);
    }
    EXPECT_TRUE(r.Tag.startsWith(QStringLiteral("17688_")));
    ASSERT_EQ(c.view.Proc().UndoCount(), 2);
    EXPECT_EQ(Caption(c.view, 0), r.Tag.toStdString());
    EXPECT_EQ(Caption(c.view, 1), "Crop*" + r.Tag.toStdString());
    ASSERT_EQ(c.drawings.size(), 1u);
    const auto &d = c.drawings.at(r.Tag);
    EXPECT_TRUE(d->Objects);
    EXPECT_FALSE(d->Background); // the picture itself was not changed
    ASSERT_TRUE(d->UndoList);
    EXPECT_EQ(d->UndoList->size(), 1u);
    EXPECT_EQ(d->UndoIndex, 1);
    // The box's frame is burnt in; the newest undo step holds the picture before.
    EXPECT_EQ(c.view.Bitmap().GetPixel(10, 17), kRed);
    EXPECT_EQ(c.view.Bitmap().GetPixel(20, 17), kWhite);
    TPxBitmap step;
    ASSERT_TRUE(c.view.Proc().GetUndoBitmap(0, step));
    EXPECT_TRUE(SamePixels(step, before));
}

TEST(DrawingMerge, AFillAloneKeepsItsPicture)
{
    Caller c;
    TDrawingMergeResult r;
    {
        Session s(c.view, c.drawings);
        s.Fill(kBlue);
        r = s.Ok();
    }
    EXPECT_TRUE(r.Merged);
    EXPECT_TRUE(r.BitmapSteps);
    EXPECT_EQ(c.view.Bitmap().GetPixel(5, 5), kBlue);
    ASSERT_EQ(c.drawings.size(), 1u);
    const auto &d = c.drawings.at(r.Tag);
    ASSERT_TRUE(d->Background);
    TPxBitmap bg;
    ASSERT_TRUE(d->Background->Unpack(bg));
    EXPECT_EQ(bg.GetPixel(5, 5), kBlue);
    // Reopened, it shows the filled picture (its own background) and undoes to white.
    Session s(c.view, c.drawings);
    ASSERT_TRUE(s.drawing);
    EXPECT_EQ(s.v.Bitmap().GetPixel(5, 5), kBlue);
    s.undo.Undo();
    EXPECT_EQ(s.v.Bitmap().GetPixel(5, 5), kWhite);
}

TEST(DrawingMerge, LastColumnAndRowCopyBack)
{
    // The caller's picture turns black after opening, so that every pixel the merge
    // copies back shows white (or the frame's red).
    struct Case {
        int x1, y1, x2, y2;
        bool lastColumnCopied, lastRowCopied;
    };
    // The box is the objects' boxes widened by at least 30 pixels.
    const Case cases[] = {
        {60, 50, 80, 70, false, false},      // more than 5 across, inside: the last column and row stay
        {-40, -40, -26, -26, true, true},    // clamped to 0..5: copied whole
        {-40, -40, -25, -25, false, false},  // clamped to 0..6
        {150, 60, 260, 80, true, false},     // past the right edge: copied to the edge
        {60, 100, 80, 200, false, true},     // past the bottom
        {-50, -50, 300, 300, true, true},    // over the whole picture
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2);
        Caller c(kWhite, 200, 150);
        Session s(c.view, c.drawings);
        s.AddBox(k.x1, k.y1, k.x2, k.y2);
        int l, t, r, b;
        s.v.Layer().GetObjectsBoundingBox(l, t, r, b);
        l = std::max(0, l);
        t = std::max(0, t);
        r = std::min(199, r);
        b = std::min(149, b);
        c.view.SetBitmap(Filled(200, 150, kBlack));
        ASSERT_TRUE(s.Ok().Merged);
        const TPxBitmap &p = c.view.Bitmap();
        auto copied = [&](int x, int y) { return !(p.GetPixel(x, y) == kBlack); };
        EXPECT_TRUE(copied(l, t));
        EXPECT_TRUE(copied(r - 1, b - 1));
        EXPECT_EQ(copied(r, t), k.lastColumnCopied);
        EXPECT_EQ(copied(l, b), k.lastRowCopied);
        if (l > 0) {
            EXPECT_FALSE(copied(l - 1, t));
        }
        if (t > 0) {
            EXPECT_FALSE(copied(l, t - 1));
        }
    }
}

TEST(DrawingMerge, ReopenChangeAcceptRewritesTheMarks)
{
    Caller c;
    c.view.Proc().SaveUndo("Crop");
    const TPxBitmap original = c.view.Bitmap();
    QString first;
    {
        Session s(c.view, c.drawings);
        s.AddBox(10, 10, 20, 20);
        first = s.Ok().Tag;
    }
    QString second;
    {
        Session s(c.view, c.drawings);
        ASSERT_TRUE(s.drawing);
        // Over the picture as it was before the box went in, the box editable again.
        EXPECT_TRUE(SamePixels(s.v.Bitmap(), original));
        ASSERT_EQ(s.v.Layer().ObjectCount(), 1);
        EXPECT_EQ(s.undo.UndoIndex, 1);
        EXPECT_FALSE(s.HasChanges());
        s.MoveAll(25, 5);
        const TDrawingMergeResult r = s.Ok();
        EXPECT_TRUE(r.Merged);
        second = r.Tag;
        EXPECT_FALSE(s.drawing);
    }
    EXPECT_NE(first, second);
    ASSERT_EQ(c.view.Proc().UndoCount(), 2); // still one step for the drawing
    EXPECT_EQ(Caption(c.view, 0), second.toStdString());
    EXPECT_EQ(Caption(c.view, 1), "Crop*" + second.toStdString());
    ASSERT_EQ(c.drawings.size(), 1u);
    EXPECT_EQ(c.drawings.count(second), 1u);
    // The box only at its new place.
    EXPECT_EQ(c.view.Bitmap().GetPixel(10, 15), kWhite);
    EXPECT_EQ(c.view.Bitmap().GetPixel(35, 20), kRed);
    // The history went along: the move can be undone in the next board.
    Session s(c.view, c.drawings);
    ASSERT_TRUE(s.drawing);
    EXPECT_EQ(s.drawing->UndoIndex, -1);
    EXPECT_EQ(s.undo.UndoIndex, 2);
    s.undo.Undo();
    EXPECT_EQ(s.v.Layer().GetObjectLeft(s.v.Layer().GetObjectByOrder(0)), 10);
}

TEST(DrawingMerge, CancelOfAReopenedDrawingLeavesEverything)
{
    Caller c;
    QString tag;
    {
        Session s(c.view, c.drawings);
        s.AddBox(10, 10, 20, 20);
        tag = s.Ok().Tag;
    }
    const TPxBitmap merged = c.view.Bitmap();
    {
        Session s(c.view, c.drawings); // Cancel: no merge, the history handed back
        s.MoveAll(5, 5);
        s.AddBox(30, 5, 40, 15);
    }
    EXPECT_TRUE(SamePixels(c.view.Bitmap(), merged));
    ASSERT_EQ(c.drawings.count(tag), 1u);
    const auto &d = c.drawings.at(tag);
    ASSERT_TRUE(d->UndoList);
    EXPECT_EQ(d->UndoList->size(), 1u);
    EXPECT_EQ(d->UndoIndex, 1);
    Session s(c.view, c.drawings);
    EXPECT_EQ(s.v.Layer().ObjectCount(), 1); // as it was last accepted
}

TEST(DrawingMerge, AnEffectBetweenTwoDrawings)
{
    Caller c;
    const TPxBitmap original = c.view.Bitmap();
    QString first, second;
    {
        Session s(c.view, c.drawings);
        s.AddBox(5, 5, 15, 15);
        first = s.Ok().Tag;
    }
    // An editor effect: its own step, a changed picture.
    c.view.Proc().SaveUndo("Negative");
    TPxBitmap neg = c.view.Bitmap();
    neg.SetPixel(50, 30, kBlue);
    c.view.SetBitmap(neg);
    {
        Session s(c.view, c.drawings); // the effect hides the first drawing
        EXPECT_FALSE(s.drawing);
        EXPECT_TRUE(SamePixels(s.v.Bitmap(), neg));
        s.AddBox(30, 20, 45, 35);
        second = s.Ok().Tag;
    }
    ASSERT_EQ(c.view.Proc().UndoCount(), 3);
    EXPECT_EQ(Caption(c.view, 0), second.toStdString());
    EXPECT_EQ(Caption(c.view, 1), "Negative*" + second.toStdString());
    EXPECT_EQ(Caption(c.view, 2), first.toStdString());
    {
        Session s(c.view, c.drawings);
        ASSERT_TRUE(s.drawing);
        EXPECT_EQ(s.drawing, c.drawings.at(second));
        EXPECT_TRUE(SamePixels(s.v.Bitmap(), neg));
    }
    c.view.Proc().Undo(); // the second drawing's step
    {
        Session s(c.view, c.drawings);
        EXPECT_FALSE(s.drawing);
    }
    c.view.Proc().Undo(); // the effect
    Session s(c.view, c.drawings);
    ASSERT_TRUE(s.drawing);
    EXPECT_EQ(s.drawing, c.drawings.at(first));
    EXPECT_TRUE(SamePixels(s.v.Bitmap(), original));
}

TEST(DrawingMerge, AMissingTagOpensAFreshBoard)
{
    Caller c;
    {
        Session s(c.view, c.drawings);
        s.AddBox(5, 5, 15, 15);
        s.Ok();
    }
    c.drawings.clear(); // as a new picture clears them
    Session s(c.view, c.drawings);
    EXPECT_FALSE(s.drawing);
    EXPECT_TRUE(SamePixels(s.v.Bitmap(), c.view.Bitmap()));
    EXPECT_EQ(s.v.Layer().ObjectCount(), 0);
}

TEST(DrawingMerge, WithoutAMarkTheOldestStepIsTheBackground)
{
    Caller c(kBlue);
    c.view.Proc().SaveUndo("Open"); // the oldest: blue
    c.view.SetBitmap(Filled(60, 40, kWhite));
    c.view.Proc().SaveUndo("Effect"); // white
    c.view.SetBitmap(Filled(60, 40, kBlack));
    QString tag;
    {
        Session s(c.view, c.drawings);
        s.AddBox(5, 5, 15, 15);
        tag = s.Ok().Tag;
    }
    ASSERT_EQ(Caption(c.view, 1), "Effect*" + tag.toStdString());
    c.view.Proc().SetUndoCaption(1, "Effect"); // the mark is gone
    Session s(c.view, c.drawings);
    ASSERT_TRUE(s.drawing);
    EXPECT_EQ(s.v.Bitmap().GetPixel(30, 30), kBlue);
}

TEST(DrawingMerge, StandAloneKeepsNothingAndCanRevert)
{
    Caller c;
    const TPxBitmap original = c.view.Bitmap();
    Session s(c.view, c.drawings);
    s.AddBox(10, 10, 20, 20);
    const TDrawingMergeResult r = s.Ok(true);
    EXPECT_TRUE(r.Merged);
    EXPECT_TRUE(r.StandAloneStepSaved);
    EXPECT_TRUE(c.drawings.empty());
    EXPECT_EQ(c.view.Bitmap().GetPixel(10, 15), kRed);
    // The board keeps its objects and its picture without them, still editable.
    EXPECT_EQ(s.v.Layer().ObjectCount(), 1);
    EXPECT_EQ(s.v.Bitmap().GetPixel(10, 15), kWhite);
    EXPECT_TRUE(s.undo.UndoList);
    ASSERT_EQ(c.view.Proc().UndoCount(), 1);
    EXPECT_EQ(Caption(c.view, 0), "");
    // A cancelled save: the step is restored and removed.
    TPxBitmap back;
    ASSERT_TRUE(c.view.Proc().UndoList().Get(0, back));
    c.view.Proc().ClearUndo();
    c.view.SetBitmap(back);
    EXPECT_TRUE(SamePixels(c.view.Bitmap(), original));
    EXPECT_EQ(c.view.Proc().UndoCount(), 0);
}

TEST(DrawingMerge, StandAloneBoardKeepsItsScrollPosition)
{
    Caller c(kWhite, 400, 300);
    Session s(c.view, c.drawings);
    s.v.resize(120, 100);
    s.v.show();
    s.AddBox(200, 150, 260, 200);
    s.v.SetViewXY(150, 120);
    const int x = s.v.ViewX(), y = s.v.ViewY();
    ASSERT_GT(x, 0);
    ASSERT_GT(y, 0);
    const TDrawingMergeResult r = s.Ok(true);
    ASSERT_TRUE(r.Merged);
    EXPECT_EQ(r.ScrollX, x);
    EXPECT_EQ(r.ScrollY, y);
    EXPECT_EQ(s.v.ViewX(), x);
    EXPECT_EQ(s.v.ViewY(), y);
}

TEST(DrawingMerge, StandAloneFillWithoutObjectsSavesNoStep)
{
    Caller c;
    Session s(c.view, c.drawings);
    s.Fill(kBlue);
    const TDrawingMergeResult r = s.Ok(true);
    EXPECT_TRUE(r.Merged);
    EXPECT_FALSE(r.StandAloneStepSaved);
    EXPECT_EQ(c.view.Bitmap().GetPixel(1, 1), kBlue);
    EXPECT_EQ(c.view.Proc().UndoCount(), 0);
}

TEST(DrawingMerge, ABurnThatFailsChangesNothing)
{
    Caller c;
    c.view.Proc().SaveUndo("Crop");
    const TPxBitmap before = c.view.Bitmap();
    Session s(c.view, c.drawings);
    s.AddBox(10, 10, 20, 20);
    const int bad = s.AddBox(30, 10, 40, 20);
    s.v.Layer().Obj(bad)->Kind = 99; // no drawing for it
    const TDrawingMergeResult r = s.Ok();
    EXPECT_TRUE(r.Failed);
    EXPECT_FALSE(r.Merged);
    EXPECT_TRUE(SamePixels(c.view.Bitmap(), before));
    EXPECT_EQ(c.view.Proc().UndoCount(), 1);
    EXPECT_EQ(Caption(c.view, 0), "Crop");
    EXPECT_TRUE(c.drawings.empty());
    // The board is as it was: its objects where they were, its history still its own.
    EXPECT_EQ(s.v.Layer().ObjectCount(), 2);
    EXPECT_EQ(s.v.Layer().GetObjectLeft(bad), 30);
    EXPECT_TRUE(SamePixels(s.v.Bitmap(), before));
    ASSERT_TRUE(s.undo.UndoList);
    EXPECT_EQ(s.undo.UndoIndex, 2);
}

TEST(DrawingMerge, OneBitCallerBecomesColour)
{
    Caller c;
    TPxBitmap mono = Filled(60, 40, kWhite);
    ASSERT_TRUE(mono.ConvertTo1Bit());
    c.view.SetBitmap(mono);
    Session s(c.view, c.drawings);
    TPxBitmap colour = s.v.Bitmap(); // the window turns its own copy to colour at show
    colour.ConvertTo24Bit();
    s.v.SetBitmap(colour);
    s.AddBox(10, 10, 20, 20);
    ASSERT_TRUE(s.Ok().Merged);
    EXPECT_EQ(c.view.Bitmap().PixelFormat(), px24bit);
    EXPECT_EQ(c.view.Bitmap().GetPixel(10, 15), kRed);
}

TEST(DrawingTag, RenameReplacesWholeTagsOnly)
{
    struct Case {
        const char *caption, *renamed;
    };
    const Case cases[] = {
        {"Crop*17688_12", "Crop*17688_99"},
        {"Crop*17688_123", "Crop*17688_123"},            // a longer tag that begins alike
        {"Crop*17688_12*17688_5", "Crop*17688_99*17688_5"},
        {"Crop*17688_123*17688_12", "Crop*17688_123*17688_99"},
        {"*17688_12", "*17688_12"},                      // not after the first character
        {"a*17688_12*17688_12", "a*17688_99*17688_99"},  // every occurrence
        {"17688_12", "17688_12"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(RenameDrawingMark(QString::fromLatin1(k.caption), QStringLiteral("*17688_12"),
                                    QStringLiteral("*17688_99")),
                  QString::fromLatin1(k.renamed))
            << k.caption;
}

TEST(DrawingTag, NewTagsAreNeverReused)
{
    TDrawingList list;
    for (int i = 0; i < 5; ++i) {
        const QString t = NewDrawingTag(list);
        ASSERT_TRUE(t.startsWith(QStringLiteral("17688_")));
        bool ok = false;
        t.mid(6).toLongLong(&ok);
        EXPECT_TRUE(ok) << t.toStdString();
        EXPECT_EQ(list.count(t), 0u);
        list[t] = nullptr; // taken within the same millisecond too
    }
    EXPECT_EQ(list.size(), 5u);
}
