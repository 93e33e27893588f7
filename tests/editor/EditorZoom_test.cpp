#include "EditorFixture.h"

#include "view/ZoomLadder.h"

#include <cmath>

namespace {

class EditorZoom : public EditorFixture {
protected:
    // Picture of w x h in a window of 800 x 600.
    void Load(int w, int h)
    {
        ShowAt(800, 600);
        Frame->Pic->SetBitmap(Picture(w, h));
        Frame->Pic->SetZoom(100);
    }
    int AvailW() const { return Frame->Pic->width() - Frame->ScrollBarWidth; }
    int AvailH() const { return Frame->Pic->height() - Frame->ScrollBarHeight; }
};

TEST_F(EditorZoom, StepsThroughEveryRungUpAndDownWhenThePictureFits)
{
    Load(40, 30);
    ASSERT_DOUBLE_EQ(Frame->GetFitZoom(), 100);
    Frame->Pic->SetZoom(2);
    std::vector<double> up{2};
    for (int i = 0; i < 25; ++i) {
        Frame->ZoomIn(false);
        up.push_back(Frame->Pic->Zoom());
    }
    // Every rung once, then it stays at the top.
    std::vector<double> expectUp(kZoomLadder.begin(), kZoomLadder.end());
    while (expectUp.size() < up.size())
        expectUp.push_back(5000);
    EXPECT_EQ(up, expectUp);

    std::vector<double> down{Frame->Pic->Zoom()};
    for (int i = 0; i < 25; ++i) {
        Frame->ZoomOut(false);
        down.push_back(Frame->Pic->Zoom());
    }
    std::vector<double> expectDown(kZoomLadder.rbegin(), kZoomLadder.rend());
    while (expectDown.size() < down.size())
        expectDown.push_back(2);
    EXPECT_EQ(down, expectDown);
}

TEST_F(EditorZoom, FitRungReplacesTheNearestRungOfTheLadder)
{
    // A picture about 2.7 times the free area: fit zoom near 37 %, rung 40 replaced.
    ShowAt(800, 600);
    const int w = int(AvailW() * 100 / 37.0), h = int(AvailH() * 100 / 37.0);
    Frame->Pic->SetBitmap(Picture(w, h));
    const double fit = Frame->GetFitZoom();
    EXPECT_DOUBLE_EQ(fit, std::min(double(AvailW()) / w, double(AvailH()) / h) * 100);
    ASSERT_GT(fit, 35);
    ASSERT_LT(fit, 39);
    Frame->Pic->SetZoom(20);
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i) {
        Frame->ZoomIn(false);
        seen.push_back(Frame->Pic->Zoom());
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_DOUBLE_EQ(seen[0], 30);
    EXPECT_NEAR(seen[1], fit, 1e-9);
    EXPECT_DOUBLE_EQ(seen[2], 50);
    // And back down through the fit rung, never through 40.
    Frame->ZoomOut(false);
    EXPECT_NEAR(Frame->Pic->Zoom(), fit, 1e-9);
    Frame->ZoomOut(false);
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 30);
}

TEST_F(EditorZoom, FitNeverEnlargesWhileFitToWindowFillsIt)
{
    Load(40, 30);
    Frame->Pic->SetZoom(300);
    Frame->ZoomToFit();
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 100);
    Frame->MenuFitToWindowClick();
    const double fill = std::min(double(AvailW()) / 40, double(AvailH()) / 30) * 100;
    EXPECT_NEAR(Frame->Pic->Zoom(), fill, 1e-6);
    EXPECT_GT(Frame->Pic->Zoom(), 100);

    // A tiny picture fills at most 5000 %.
    Frame->Pic->SetBitmap(Picture(2, 2));
    Frame->MenuFitToWindowClick();
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 5000);
}

TEST_F(EditorZoom, FitToWidthLeavesOnePixelWidePicturesAlone)
{
    Load(1, 50);
    Frame->Pic->SetZoom(200);
    Frame->MenuFitToWidthClick();
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 200);

    Frame->Pic->SetBitmap(Picture(98, 10));
    Frame->MenuFitToWidthClick();
    EXPECT_NEAR(Frame->Pic->Zoom(), std::min(Frame->Pic->ClientWidth() / 100.0 * 100, 5000.0), 1e-9);
}

TEST_F(EditorZoom, ZoomMenuCaptionAndButton)
{
    Load(40, 30);
    struct Case {
        int N;
        const char *Caption;
        int Stored;
    };
    const Case cases[] = {{0, "100%", 0}, {1, "Fit", 1}, {2, "100%", 2}, {3, "200%", 3},
                          {10, "900%", 10}, {11, "100%", 0}, {12, "100%", 0}, {-1, "100%", 0}};
    for (const Case &c : cases) {
        Frame->SetZoomMenuCaption(c.N);
        EXPECT_EQ(Frame->BntZoom->text(), QString::fromUtf8(c.Caption)) << c.N;
        EXPECT_EQ(Settings.ZoomMenuNo, c.Stored) << c.N;
    }
    struct Click {
        int Stored;
        double Expected; // < 0: the fill zoom
    };
    const Click clicks[] = {{0, 100}, {12, 100}, {4, 300}, {10, 900}, {1, -1}};
    for (const Click &c : clicks) {
        Frame->Pic->SetZoom(50);
        Settings.ZoomMenuNo = c.Stored;
        Frame->BntZoomClick();
        const double want = c.Expected < 0 ? Frame->GetFillZoom(Frame->Pic, Frame->ScrollBarHeight, Frame->ScrollBarWidth)
                                           : c.Expected;
        EXPECT_NEAR(Frame->Pic->Zoom(), want, 1e-9) << c.Stored;
    }
}

TEST_F(EditorZoom, OpeningTheEditorAlwaysReadsHundredPercent)
{
    Win.reset();
    Settings.ZoomMenuNo = 12;
    Win = std::make_unique<TMainWin>(Settings);
    EXPECT_EQ(Win->EditorFrame->BntZoom->text(), QStringLiteral("100%"));
    EXPECT_EQ(Settings.ZoomMenuNo, 0);
}

TEST_F(EditorZoom, ZoomSelectionCentresTheBoxAroundIt)
{
    Load(400, 300);
    Frame->Pic->Select(100, 50, 140, 80); // 40 x 30 pixels
    ASSERT_TRUE(Frame->Pic->Selected());
    Frame->MenuZoomSelectionClick();
    const double want = std::min(Frame->Pic->ClientHeight() / 32.0, Frame->Pic->ClientWidth() / 42.0) * 100;
    EXPECT_NEAR(Frame->Pic->Zoom(), std::min(want, 5000.0), 1e-6);
    // The selection's first pixel lies one box margin from the view's centred box.
    const double f = Frame->Pic->ZoomFactor();
    const double left = 100 * f - (Frame->Pic->ClientWidth() - 42 * f) / 2;
    EXPECT_NEAR(Frame->Pic->ViewX(), std::clamp(left, 0.0, double(Frame->Pic->MaxViewX())), 1.0);
    EXPECT_TRUE(Frame->Pic->Selected());

    // A selection of one pixel row is not zoomed to.
    Frame->Pic->SetZoom(100);
    Frame->Pic->Select(10, 10, 50, 11);
    Frame->MenuZoomSelectionClick();
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 100);
}

} // namespace
