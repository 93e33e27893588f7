#include "capture/MagnifierGeometry.h"

#include <Qt>

#include <gtest/gtest.h>

namespace {

using x11::TPoint;
using x11::TRect;

const TRect kMonA{0, 0, 1920, 1080};
const TRect kMonB{1920, 0, 3200, 1024};

TEST(MagnifierGeometry, RatioAndSizeMaps)
{
    const struct {
        int index;
        double ratio;
    } ratios[] = {{0, 1.5}, {1, 2}, {2, 2.5}, {3, 3}, {4, 4}, {5, 3}, {-1, 3}};
    for (auto c : ratios)
        EXPECT_EQ(MagnifierRatioOf(c.index), c.ratio) << c.index;
    const struct {
        int index, size;
    } sizes[] = {{0, 100}, {1, 200}, {4, 500}, {8, 900}, {9, 0}, {10, 0}, {-1, 0}};
    for (auto c : sizes)
        EXPECT_EQ(MagnifierSizeOf(c.index), c.size) << c.index;
}

TEST(MagnifierGeometry, WholeRatioWithCrossHairWithoutSmoothing)
{
    const struct {
        double ratio;
        bool crossHair, smooth;
        double effective;
    } cases[] = {{1.5, true, false, 2}, {2.5, true, false, 3}, {4, true, false, 4},
                 {2.5, true, true, 2.5}, {1.5, false, false, 1.5}, {2.5, false, true, 2.5}};
    for (auto c : cases)
        EXPECT_EQ(EffectiveMagnifierRatio(c.ratio, c.crossHair, c.smooth), c.effective) << c.ratio;
}

TEST(MagnifierGeometry, LensRectByKind)
{
    TLensOptions o;
    o.Size = 200;
    EXPECT_EQ(o.Kind(), TLensKind::Sized);
    EXPECT_EQ(LensRect(o, kMonA, {500, 400}), (TRect{400, 300, 600, 500}));
    o.HalfHeight = true;
    EXPECT_EQ(LensRect(o, kMonA, {500, 400}), (TRect{400, 350, 600, 450}));
    o.Shape = TLensShape::Band;
    EXPECT_EQ(o.Kind(), TLensKind::Band);
    EXPECT_EQ(LensRect(o, kMonB, {2500, 400}), (TRect{1920, 350, 3200, 450})); // as wide as its monitor
    o.Size = 0;
    EXPECT_EQ(o.Kind(), TLensKind::WholeMonitor);
    EXPECT_EQ(LensRect(o, kMonB, {2500, 400}), kMonB);
}

TEST(MagnifierGeometry, PlanAtMonitorTopLeftStartsAtTheCorner)
{
    const struct {
        double r;
        TRect mon;
        TPoint c;
        int bw;
        int gw, sx, drawX, ox, srcLeft;
    } cases[] = {
        {2, kMonA, {10, 10}, 200, 100, -40, 80, 20, 0},
        {1.5, kMonA, {0, 0}, 100, 67, -33, 50, 0, 0},
        {3, kMonB, {1925, 3}, 300, 100, -45, 135, 15, 0},
        {2, kMonA, {500, 500}, 200, 100, 450, 0, 1000, 900},
    };
    for (auto c : cases) {
        const TLensPlan p = PlanLens(c.r, TLensKind::Sized, c.mon, c.c, c.bw, c.bw);
        EXPECT_EQ(p.Gw, c.gw) << c.r;
        EXPECT_EQ(p.Sx, c.sx) << c.r;
        EXPECT_EQ(p.DrawX, c.drawX) << c.r;
        EXPECT_EQ(p.Ox, c.ox) << c.r;
        EXPECT_EQ(p.SrcLeft, c.srcLeft) << c.r;
        EXPECT_EQ(p.Fx, 0.5);
        // The magnified corner lands where the screen corner would lie in the lens.
        if (c.srcLeft == 0) {
            EXPECT_NEAR(p.DrawX + p.Ox, c.bw / 2.0, 1.0) << c.r;
        }
    }
}

TEST(MagnifierGeometry, WholeMonitorKeepsThePointUnderTheCursorAndStaysInside)
{
    for (double r : {1.5, 2.0, 2.5, 3.0, 4.0})
        for (TPoint c : {TPoint{1920, 0}, TPoint{3199, 1023}, TPoint{2333, 517}, TPoint{1921, 1022}}) {
            const TLensPlan p = PlanLens(r, TLensKind::WholeMonitor, kMonB, c, kMonB.Width(), kMonB.Height());
            EXPECT_EQ(p.DrawX, 0);
            EXPECT_EQ(p.DrawY, 0);
            EXPECT_EQ(p.CopyW, kMonB.Width());
            EXPECT_EQ(p.CopyH, kMonB.Height());
            EXPECT_LE(p.SrcLeft + p.CopyW, p.U);
            EXPECT_LE(p.SrcTop + p.CopyH, p.V);
            // The lens pixel under the cursor shows the magnified cursor point.
            EXPECT_NEAR(p.SrcLeft + (c.X - kMonB.Left), p.Ox, 1) << r << " " << c.X;
            EXPECT_NEAR(p.SrcTop + (c.Y - kMonB.Top), p.Oy, 1) << r << " " << c.Y;
        }
}

TEST(MagnifierGeometry, BandClampsHorizontallyOnly)
{
    for (TPoint c : {TPoint{0, 5}, TPoint{1919, 500}, TPoint{960, 1079}}) {
        const TLensPlan p = PlanLens(1.5, TLensKind::Band, kMonA, c, 1920, 200);
        EXPECT_EQ(p.DrawX, 0);
        EXPECT_EQ(p.CopyW, 1920);
        EXPECT_LE(p.SrcLeft + p.CopyW, p.U);
        EXPECT_EQ(p.Fy, 0.5);
        EXPECT_NEAR(p.SrcLeft + c.X, p.Ox, 1);
    }
    // Near the top the band is painted from below the monitor's edge on.
    const TLensPlan top = PlanLens(2, TLensKind::Band, kMonA, {100, 10}, 1920, 200);
    EXPECT_EQ(top.Sy, -40);
    EXPECT_EQ(top.DrawY, 80);
}

TEST(MagnifierGeometry, CrossHairOffsetsAndWidths)
{
    const struct {
        double r;
        bool thin, smooth;
        int width, d;
    } cases[] = {
        {2, true, false, 1, 0}, {3, true, false, 1, 2}, {4, true, false, 1, 1}, {1.5, true, false, 1, 0},
        {2, true, true, 1, 0},  {3, true, true, 1, 0},  {4, true, true, 1, 0},  {2.5, true, true, 1, 0},
        {2, false, false, 2, 1}, {3, false, false, 3, 2}, {4, false, false, 4, 2}, {2.5, false, true, 2, 0},
        {2, false, true, 2, 1}, {3, false, true, 3, 0}, {4, false, true, 4, 1}, {1.5, false, true, 1, 0},
    };
    for (auto c : cases) {
        const TCrossHair h = CrossHairOf(c.r, c.thin, c.smooth);
        EXPECT_EQ(h.Width, c.width) << c.r << c.thin << c.smooth;
        EXPECT_EQ(h.D, c.d) << c.r << c.thin << c.smooth;
    }
}

TEST(MagnifierGeometry, WheelSteps)
{
    const struct {
        double r;
        int step;
    } cases[] = {{1.5, 133}, {2, 100}, {2.5, 80}, {3, 67}, {4, 50}};
    for (auto c : cases)
        EXPECT_EQ(MagnifierWheelStep(c.r), c.step) << c.r;
}

TEST(MagnifierGeometry, Keys)
{
    const struct {
        int key;
        bool pixelMove;
        TMagKeyAction action;
        int dx, dy;
    } cases[] = {
        {Qt::Key_Left, false, TMagKeyAction::Move, -50, 0},   {Qt::Key_Right, true, TMagKeyAction::Move, 1, 0},
        {Qt::Key_Up, false, TMagKeyAction::Move, 0, -50},     {Qt::Key_Down, true, TMagKeyAction::Move, 0, 1},
        {Qt::Key_PageUp, true, TMagKeyAction::Move, 0, -500}, {Qt::Key_PageDown, false, TMagKeyAction::Move, 0, 500},
        {Qt::Key_Home, false, TMagKeyAction::ToLeftEdge, 0, 0}, {Qt::Key_Shift, false, TMagKeyAction::ToLeftEdge, 0, 0},
        {Qt::Key_End, false, TMagKeyAction::ToRightEdge, 0, 0}, {Qt::Key_Control, false, TMagKeyAction::Nothing, 0, 0},
        {Qt::Key_Escape, false, TMagKeyAction::Close, 0, 0},  {Qt::Key_A, false, TMagKeyAction::Close, 0, 0},
        {Qt::Key_Space, false, TMagKeyAction::Close, 0, 0},
    };
    for (auto c : cases) {
        const TMagKey k = MagnifierKey(c.key, c.pixelMove);
        EXPECT_EQ(k.Action, c.action) << c.key;
        EXPECT_EQ(k.Dx, c.dx) << c.key;
        EXPECT_EQ(k.Dy, c.dy) << c.key;
    }
    EXPECT_EQ(ClampToMonitor({1900, -20}, kMonB), (TPoint{1920, 0}));
    EXPECT_EQ(ClampToMonitor({4000, 2000}, kMonB), (TPoint{3199, 1023}));
}

TEST(MagnifierGeometry, HoldLongerThan300MsCloses)
{
    const struct {
        int64_t opened, now;
        bool closes;
    } cases[] = {{1000, 1000, false}, {1000, 1299, false}, {1000, 1300, false}, {1000, 1301, true}, {0, 5000, true}};
    for (auto c : cases)
        EXPECT_EQ(LensReleaseCloses(c.opened, c.now), c.closes) << c.now - c.opened;
}

TEST(MagnifierGeometry, AnimationOnAClock)
{
    const std::vector<TLensFrame> open = LensAnimation(true, 6);
    ASSERT_EQ(open.size(), 6u);
    for (size_t i = 0; i < open.size(); ++i) {
        EXPECT_EQ(open[i].AtMs, int(i) * 15);
        EXPECT_DOUBLE_EQ(open[i].Fraction, double(i + 1) / 6);
    }
    const std::vector<TLensFrame> close = LensAnimation(false, 6);
    const double want[] = {4.0 / 5, 3.0 / 5, 2.0 / 5, 1.0 / 5, 0.0};
    ASSERT_EQ(close.size(), 5u);
    for (size_t i = 0; i < close.size(); ++i) {
        EXPECT_EQ(close[i].AtMs, int(i) * 15);
        EXPECT_DOUBLE_EQ(close[i].Fraction, want[i]);
    }
    // Three frames close with one frame at least.
    const std::vector<TLensFrame> three = LensAnimation(false, 3);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_DOUBLE_EQ(three[0].Fraction, 0.5);
}

TEST(MagnifierGeometry, AnimationAreasRunFromCoveredToMagnified)
{
    TLensOptions o;
    o.Ratio = 2;
    o.Size = 200;
    const TPoint c{500, 400};
    const TRect lens = LensRect(o, kMonA, c);
    EXPECT_EQ(AnimationSource(o, kMonA, lens, c, 0), lens);
    EXPECT_EQ(AnimationSource(o, kMonA, lens, c, 1), (TRect{450, 350, 550, 450}));
    EXPECT_EQ(AnimationSource(o, kMonA, lens, c, 0.5), (TRect{425, 325, 575, 475}));
    // A whole-monitor lens's areas never leave the monitor.
    o.Size = 0;
    for (double f : {0.0, 0.2, 0.6, 1.0}) {
        const TRect r = AnimationSource(o, kMonB, kMonB, {3190, 1010}, f);
        EXPECT_GE(r.Left, kMonB.Left);
        EXPECT_LE(r.Right, kMonB.Right);
        EXPECT_GE(r.Top, kMonB.Top);
        EXPECT_LE(r.Bottom, kMonB.Bottom);
    }
}

} // namespace
