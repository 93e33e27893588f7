#include "view/ZoomLadder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct StepCase {
    double fit, current, in, out;
};

class ZoomLadderStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ZoomLadderStep, StepsThroughTheWorkingLadder)
{
    const StepCase c = GetParam();
    EXPECT_DOUBLE_EQ(NextZoomIn(c.fit, c.current), c.in) << "fit " << c.fit << " from " << c.current;
    EXPECT_DOUBLE_EQ(NextZoomOut(c.fit, c.current), c.out) << "fit " << c.fit << " from " << c.current;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomLadderStep,
    ::testing::Values(
        // A fit of 100 replaces rung 100 by itself: the plain ladder.
        StepCase{100, 100, 200, 80}, StepCase{100, 900, 1000, 800}, StepCase{100, 1000, 2000, 900},
        StepCase{100, 3000, 5000, 2000},
        // The top and bottom stay put.
        StepCase{100, 5000, 5000, 3000}, StepCase{100, 2, 5, 2},
        // 37 % lies nearer 40, which it replaces: 30, 37, 50.
        StepCase{37, 20, 30, 15}, StepCase{37, 30, 37, 20}, StepCase{37, 37, 50, 30},
        StepCase{37, 50, 60, 37},
        // 150 is as far from 100 as from 200: the higher rung goes.
        StepCase{150, 100, 150, 80}, StepCase{150, 150, 300, 100}, StepCase{150, 300, 400, 150},
        // 45 halfway between 40 and 50: 50 is replaced.
        StepCase{45, 40, 45, 30}, StepCase{45, 45, 60, 40},
        // A fit at or beyond the ends replaces nothing.
        StepCase{2, 2, 5, 2}, StepCase{1.5, 5, 10, 2}, StepCase{5000, 3000, 5000, 2000},
        StepCase{8000, 3000, 5000, 2000},
        // A current zoom off the ladder goes to the neighbouring rungs.
        StepCase{100, 250, 300, 200}, StepCase{100, 1, 2, 1}, StepCase{100, 6000, 6000, 5000}));

TEST(ZoomLadder, WorkingLadderKeepsOrderAndLength)
{
    for (double fit : {3.0, 7.5, 12.0, 99.0, 101.0, 149.0, 151.0, 4999.0}) {
        const auto l = WorkingZoomLadder(fit);
        int replaced = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            if (l[i] != kZoomLadder[i]) {
                ++replaced;
                EXPECT_DOUBLE_EQ(l[i], fit);
            }
            if (i > 0) {
                EXPECT_LT(l[i - 1], l[i]) << "fit " << fit;
            }
        }
        EXPECT_EQ(replaced, 1) << "fit " << fit;
    }
}

} // namespace

TEST(ZoomLadder, PreviewLadderStepsThroughItsFinerRungsAndTheFit)
{
    // Fit 37 replaces 40: in from 100 is 125; out 80, 60, 50, 37, 30.
    EXPECT_DOUBLE_EQ(NextZoomIn(kPreviewZoomLadder, 37, 100), 125);
    double z = 100;
    std::vector<double> out;
    for (int i = 0; i < 5; ++i)
        out.push_back(z = NextZoomOut(kPreviewZoomLadder, 37, z));
    EXPECT_EQ(out, (std::vector<double>{80, 60, 50, 37, 30}));
    EXPECT_DOUBLE_EQ(NextZoomIn(kPreviewZoomLadder, 100, 175), 200);
    // A fit of 2 or less, or 5000 or more, replaces nothing.
    for (double fit : {2.0, 1.0, 5000.0, 9000.0}) {
        const auto l = WorkingZoomLadder(kPreviewZoomLadder, fit);
        EXPECT_TRUE(std::equal(l.begin(), l.end(), kPreviewZoomLadder.begin())) << fit;
    }
}
