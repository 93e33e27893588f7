// The freehand path by tables of events.
#include "capture/FreehandState.h"
#include "capture/PxRegion.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using x11::TPoint;

TEST(FreehandState, PathEvents)
{
    struct {
        const char *What;
        std::function<TFreehandOutcome(TFreehandState &)> Events;
        TFreehandOutcome Want;
        size_t Points;
    } cases[] = {
        {"a dragged loop ending within 3 px closes on release",
         [](TFreehandState &s) {
             s.MouseDown({10, 10});
             for (TPoint p : {TPoint{50, 10}, TPoint{50, 50}, TPoint{10, 50}, TPoint{12, 13}})
                 s.MouseMove(p);
             return s.MouseUp(true);
         },
         TFreehandOutcome::Finish, 5},
        {"three points and a near one: no close on release",
         [](TFreehandState &s) {
             s.MouseDown({10, 10});
             s.MouseUp(true);
             s.MouseDown({50, 10});
             s.MouseUp(true);
             s.MouseDown({50, 50});
             s.MouseUp(true);
             EXPECT_TRUE(s.NearStart({12, 12})) << "the zoom cursor";
             EXPECT_FALSE(s.NearStart({14, 12}));
             s.MouseDown({12, 12});
             return s.MouseUp(true);
         },
         TFreehandOutcome::Finish, 4},
        {"three clicks, then a double click elsewhere: a quadrilateral",
         [](TFreehandState &s) {
             for (TPoint p : {TPoint{10, 10}, TPoint{50, 10}, TPoint{50, 50}}) {
                 s.MouseDown(p);
                 s.MouseUp(true);
             }
             s.MouseDown({10, 50}); // the double click's first press
             s.MouseUp(true);
             return s.DoubleClick();
         },
         TFreehandOutcome::Finish, 4},
        {"Enter with two points on the last point does nothing",
         [](TFreehandState &s) {
             s.MouseDown({10, 10});
             s.MouseUp(true);
             s.MouseDown({50, 10});
             s.MouseUp(true);
             bool added = true;
             const TFreehandOutcome o = s.Enter({50, 10}, added);
             EXPECT_FALSE(added);
             return o;
         },
         TFreehandOutcome::Continue, 2},
        {"Enter with two points elsewhere gives a triangle",
         [](TFreehandState &s) {
             s.MouseDown({10, 10});
             s.MouseUp(true);
             s.MouseDown({50, 10});
             s.MouseUp(true);
             bool added = false;
             return s.Enter({30, 40}, added);
         },
         TFreehandOutcome::Finish, 3},
        {"a right release cancels",
         [](TFreehandState &s) {
             s.MouseDown({10, 10});
             return s.MouseUp(false);
         },
         TFreehandOutcome::Cancel, 1},
        {"a double click with two points does nothing",
         [](TFreehandState &s) {
             s.MouseDown({10, 10});
             s.MouseUp(true);
             s.MouseDown({20, 20});
             s.MouseUp(true);
             return s.DoubleClick();
         },
         TFreehandOutcome::Continue, 2},
    };
    for (auto &c : cases) {
        TFreehandState s;
        EXPECT_EQ(c.Events(s), c.Want) << c.What;
        EXPECT_EQ(s.Points().size(), c.Points) << c.What;
    }
}

TEST(FreehandState, InputIgnoredWhileFinishing)
{
    TFreehandState s;
    for (TPoint p : {TPoint{10, 10}, TPoint{50, 10}, TPoint{50, 50}})
        s.MouseDown(p), s.MouseUp(true);
    ASSERT_EQ(s.DoubleClick(), TFreehandOutcome::Finish);
    EXPECT_FALSE(s.MouseDown({70, 70}));
    EXPECT_EQ(s.MouseUp(false), TFreehandOutcome::Continue) << "no cancel once finishing";
    EXPECT_EQ(s.DoubleClick(), TFreehandOutcome::Continue);
    EXPECT_EQ(s.Points().size(), 3u);
}

// Nonzero winding: a figure-eight keeps both lobes, a star drawn in one stroke its centre.
TEST(FreehandState, WindingKeepsLobesAndStarCentre)
{
    const TPxRegion eight = TPxRegion::Polygon({{0, 0}, {40, 40}, {40, 0}, {0, 40}});
    EXPECT_TRUE(eight.Contains(5, 20));
    EXPECT_TRUE(eight.Contains(35, 20));
    const TPxRegion star = TPxRegion::Polygon({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
    EXPECT_TRUE(star.Contains(50, 50)) << "the centre (even-odd would leave it out)";
    EXPECT_TRUE(star.Contains(50, 10));
    EXPECT_FALSE(star.Contains(5, 80));
}

} // namespace
