#include "view/PicView.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TPxBitmap Solid(int w, int h, TRGB c)
{
    TPxBitmap b(w, h, px24bit);
    b.Fill(c);
    return b;
}

TRGB At(const TPicView &v, int x, int y) { return v.Bitmap().Row24(y)[x]; }

struct ProcTest : ::testing::Test {
    TPicView v;
    TPicProc &p = v.Proc();
    void SetUp() override
    {
        v.resize(200, 200);
        v.SetBitmap(Solid(20, 10, PxRGB(1, 1, 1)));
    }
    // Stores a step, then paints the picture a new colour.
    void Edit(const std::string &caption, uint8_t shade)
    {
        ASSERT_TRUE(p.SaveUndo(caption));
        v.Bitmap().Fill(PxRGB(shade, shade, shade));
        v.ImageChange();
    }
};

TEST_F(ProcTest, UndoAndRedoCarryTheirCaptions)
{
    Edit("A", 2);
    Edit("B", 3);
    Edit("C", 4);
    ASSERT_EQ(p.UndoCount(), 3);
    EXPECT_EQ(p.UndoCaption(0), "C");
    EXPECT_EQ(p.UndoCaption(2), "A");

    ASSERT_TRUE(p.Undo());
    EXPECT_EQ(At(v, 0, 0), PxRGB(3, 3, 3));
    EXPECT_EQ(p.UndoCount(), 2);
    EXPECT_EQ(p.RedoCount(), 1);
    EXPECT_EQ(p.RedoCaption(0), "C"); // the caption travels with the step
    ASSERT_TRUE(p.Undo());
    EXPECT_EQ(At(v, 0, 0), PxRGB(2, 2, 2));
    EXPECT_EQ(p.RedoCaption(0), "B");
    EXPECT_EQ(p.RedoCaption(1), "C");

    ASSERT_TRUE(p.Redo());
    EXPECT_EQ(At(v, 0, 0), PxRGB(3, 3, 3));
    EXPECT_EQ(p.UndoCaption(0), "B");
    EXPECT_EQ(p.RedoCaption(0), "C");
    ASSERT_TRUE(p.Redo());
    EXPECT_EQ(At(v, 0, 0), PxRGB(4, 4, 4));
    EXPECT_FALSE(p.Redo());
    EXPECT_EQ(p.UndoCount(), 3);
    EXPECT_EQ(p.UndoCaption(0), "C");

    // Undo all the way: the first picture.
    while (p.Undo()) {
    }
    EXPECT_EQ(At(v, 0, 0), PxRGB(1, 1, 1));
    EXPECT_EQ(p.RedoCount(), 3);
}

TEST_F(ProcTest, NewStepEmptiesRedo)
{
    Edit("A", 2);
    ASSERT_TRUE(p.Undo());
    ASSERT_EQ(p.RedoCount(), 1);
    Edit("B", 5);
    EXPECT_EQ(p.RedoCount(), 0);
}

TEST_F(ProcTest, LimitKeepsTheNewestSteps)
{
    p.SetUndoLimit(3);
    for (int i = 0; i < 6; ++i)
        Edit("s" + std::to_string(i), uint8_t(10 + i));
    ASSERT_EQ(p.UndoCount(), 3);
    EXPECT_EQ(p.UndoCaption(0), "s5");
    EXPECT_EQ(p.UndoCaption(2), "s3");
    TPxBitmap oldest;
    ASSERT_TRUE(p.GetUndoBitmap(2, oldest));
    EXPECT_EQ(oldest.Row24(0)[0], PxRGB(12, 12, 12)); // the picture before s3's edit

    p.SetUndoLimit(0);
    EXPECT_EQ(p.UndoCount(), 0);
    EXPECT_FALSE(p.SaveUndo("x"));
}

TEST_F(ProcTest, NoStepForPicturesNarrowerOrLowerThanTwo)
{
    for (auto [w, h] : {std::pair{1, 50}, std::pair{50, 1}, std::pair{1, 1}}) {
        v.SetBitmap(Solid(w, h, PxRGB(9, 9, 9)));
        EXPECT_FALSE(p.SaveUndo("tiny")) << w << "x" << h;
    }
    EXPECT_EQ(p.UndoCount(), 0);
    v.SetBitmap(Solid(2, 2, PxRGB(9, 9, 9)));
    EXPECT_TRUE(p.SaveUndo("ok"));
}

TEST_F(ProcTest, UndoRestoresSizeAndDropsStaleSelection)
{
    v.Select(2, 2, 8, 8);
    ASSERT_TRUE(p.CropSel());
    EXPECT_EQ(v.ImageWidth(), 6);
    EXPECT_FALSE(v.Selected());
    EXPECT_EQ(p.UndoCaption(0), "Crop");
    ASSERT_TRUE(p.Undo());
    EXPECT_EQ(v.ImageWidth(), 20);
    EXPECT_EQ(v.ImageHeight(), 10);
}

TEST_F(ProcTest, AutoUndoOffStoresNothing)
{
    p.SetAutoUndo(false);
    v.Select(0, 0, 5, 5);
    p.ClearSel();
    p.FlipHorizontal();
    p.RotateQuarters(1);
    EXPECT_EQ(p.UndoCount(), 0);
    p.SetAutoUndo(true);
    p.FlipVertical();
    EXPECT_EQ(p.UndoCount(), 1);
    EXPECT_EQ(p.UndoCaption(0), "Flip");
}

TEST_F(ProcTest, CropOfEllipseFillsCornersWithBackground)
{
    v.SetBitmap(Solid(20, 20, PxRGB(0, 0, 0)));
    v.SetBackgroundColor(Qt::white);
    v.SelectEllipse(0, 0, 20, 20);
    ASSERT_TRUE(p.CropSel());
    EXPECT_EQ(At(v, 0, 0), PxRGB(255, 255, 255));
    EXPECT_EQ(At(v, 10, 10), PxRGB(0, 0, 0));
    EXPECT_EQ(At(v, 19, 19), PxRGB(255, 255, 255));
}

TEST_F(ProcTest, ClearSelFillsOnlyTheShape)
{
    v.SetBitmap(Solid(20, 20, PxRGB(0, 0, 0)));
    v.SetBackgroundColor(QColor(0, 255, 0));
    v.SelectEllipse(0, 0, 20, 20);
    ASSERT_TRUE(p.ClearSel());
    EXPECT_EQ(At(v, 10, 10), PxRGB(0, 255, 0));
    EXPECT_EQ(At(v, 0, 0), PxRGB(0, 0, 0));
    EXPECT_EQ(p.UndoCaption(0), "ClearSel");
}

TEST_F(ProcTest, ProcessingWritesBackThroughTheMask)
{
    v.SetBitmap(Solid(20, 20, PxRGB(0, 0, 0)));
    v.SelectEllipse(4, 4, 14, 14);
    TPxBitmap *work = p.BeginImageProcessing("SB");
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->Width(), 10);
    EXPECT_EQ(p.ProcessingRect(), QRect(4, 4, 10, 10));
    work->Fill(PxRGB(255, 0, 0));
    p.EndImageProcessing();
    EXPECT_EQ(At(v, 9, 9), PxRGB(255, 0, 0));
    EXPECT_EQ(At(v, 4, 4), PxRGB(0, 0, 0)); // corner of the box, outside the ellipse
    EXPECT_EQ(At(v, 15, 9), PxRGB(0, 0, 0));
    EXPECT_EQ(p.UndoCaption(0), "SB");

    // Without a selection the picture itself is handed out.
    v.Deselect();
    work = p.BeginImageProcessing("SB");
    EXPECT_EQ(work, &v.Bitmap());
    work->Fill(PxRGB(7, 7, 7));
    p.EndImageProcessing();
    EXPECT_EQ(At(v, 0, 0), PxRGB(7, 7, 7));
}

TEST_F(ProcTest, SelCopyToBitmapTakesTheBoundingBox)
{
    TPxBitmap pic(10, 10, px24bit);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pic.Row24(y)[x] = PxRGB(uint8_t(x), uint8_t(y), 0);
    v.SetBitmap(pic);
    v.Select(3, 4, 6, 9);
    TPxBitmap out;
    ASSERT_TRUE(p.SelCopyToBitmap(out));
    EXPECT_EQ(out.Width(), 3);
    EXPECT_EQ(out.Height(), 5);
    EXPECT_EQ(out.Row24(0)[0], PxRGB(3, 4, 0));
    EXPECT_EQ(out.Row24(4)[2], PxRGB(5, 8, 0));
    v.Deselect();
    ASSERT_TRUE(p.SelCopyToBitmap(out));
    EXPECT_EQ(out.Width(), 10);
}

} // namespace

namespace {

TEST_F(ProcTest, ClipboardCopyAndPasteWithUndo)
{
    TPxBitmap pic(10, 10, px24bit);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pic.Row24(y)[x] = PxRGB(uint8_t(x * 20), uint8_t(y * 20), 7);
    v.SetBitmap(pic);
    v.Select(2, 3, 6, 8);
    ASSERT_TRUE(p.SelCopyToClip());
    v.Deselect();
    ASSERT_TRUE(p.PasteFromClipboard());
    EXPECT_EQ(v.ImageWidth(), 4);
    EXPECT_EQ(v.ImageHeight(), 5);
    EXPECT_EQ(At(v, 0, 0), PxRGB(40, 60, 7));
    EXPECT_EQ(At(v, 3, 4), PxRGB(100, 140, 7));
    EXPECT_EQ(p.UndoCaption(0), "Paste");
    ASSERT_TRUE(p.Undo());
    EXPECT_EQ(v.ImageWidth(), 10);
}

} // namespace

namespace {

TEST_F(ProcTest, ImagingOperationsKeepUndoSteps)
{
    struct Case {
        const char *caption;
        std::function<void(TPicProc &)> op;
        int w, h;
    };
    const Case cases[] = {
        {"Rotate", [](TPicProc &q) { q.Rotate(90, PxRGB(255, 255, 255)); }, 10, 20},
        {"Resample", [](TPicProc &q) { q.Resample(40, 5, rfFastLinear); }, 40, 5},
        {"ImageResize", [](TPicProc &q) { q.ImageResize(30, 12, TPxAlign{1, 1}, PxRGB(9, 8, 7)); }, 30, 12},
    };
    for (const Case &c : cases) {
        v.SetBitmap(Solid(20, 10, PxRGB(1, 1, 1)));
        p.ClearAllUndo();
        c.op(p);
        EXPECT_EQ(v.ImageWidth(), c.w) << c.caption;
        EXPECT_EQ(v.ImageHeight(), c.h) << c.caption;
        ASSERT_EQ(p.UndoCount(), 1) << c.caption;
        EXPECT_EQ(p.UndoCaption(0), c.caption);
        ASSERT_TRUE(p.Undo());
        EXPECT_EQ(v.ImageWidth(), 20) << c.caption;
    }
    // The canvas grew by 5 on each side, centred, the new pixels in the fill colour.
    v.SetBitmap(Solid(20, 10, PxRGB(1, 1, 1)));
    p.ImageResize(30, 12, TPxAlign{1, 1}, PxRGB(9, 8, 7));
    EXPECT_EQ(At(v, 4, 5), PxRGB(9, 8, 7));
    EXPECT_EQ(At(v, 5, 1), PxRGB(1, 1, 1));
}

TEST_F(ProcTest, GreyAndNegativeStayInsideTheSelection)
{
    v.SetBitmap(Solid(20, 20, PxRGB(200, 0, 0)));
    v.SelectEllipse(0, 0, 20, 20);
    p.ConvertToGray();
    const uint8_t g = PxLuminance(PxRGB(200, 0, 0));
    EXPECT_EQ(At(v, 10, 10), PxRGB(g, g, g));
    EXPECT_EQ(At(v, 0, 0), PxRGB(200, 0, 0));
    EXPECT_EQ(p.UndoCaption(0), "ConvertToGray");
    v.Deselect();
    p.Negative();
    EXPECT_EQ(At(v, 0, 0), PxRGB(55, 255, 255));
    EXPECT_EQ(At(v, 10, 10), PxRGB(uint8_t(255 - g), uint8_t(255 - g), uint8_t(255 - g)));
    EXPECT_EQ(p.UndoCaption(0), "Negative");
}

} // namespace
