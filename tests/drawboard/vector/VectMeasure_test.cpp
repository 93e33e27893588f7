// Measuring: unit sizes, value texts, polygon area and length, rulers and angles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawboard/vector/VectLayer.h"
#include "drawboard/vector/VectMeasure.h"

TEST(VectMeasure, UnitSizes)
{
    struct Case {
        int unit;
        double ux;
    } cases[] = {
        {pxuPIXELS, 1},
        {pxuINCHES, 1.0 / 96},
        {pxuCENTIMETERS, 2.54 / 96},
        {pxuMILLIMETERS, 25.4 / 96},
        {pxuMETERS, 0.0254 / 96},
        {pxuKM, 2.54e-5 / 96},
        {pxuMICRONS, 2.54e4 / 96},
        {pxuNANOMETERS, 2.54e7 / 96},
    };
    for (const Case &c : cases) {
        double ux, uy;
        MeasureUnitSizes(c.unit, 96, 192, 1.0, ux, uy);
        EXPECT_NEAR(ux, c.ux, c.ux * 1e-12) << c.unit;
        EXPECT_NEAR(uy, c.unit == pxuPIXELS ? 1 : c.ux / 2, c.ux * 1e-12) << c.unit;
    }
    double ux, uy;
    MeasureUnitSizes(pxuCENTIMETERS, 96, 96, 1.0, ux, uy);
    EXPECT_EQ(FormatFixed(ux, 15, 7), "0.0264583");
    MeasureUnitSizes(pxuPIXELS, 96, 96, 3.0, ux, uy);
    EXPECT_EQ(ux, 3); // the layer's scale multiplies every unit
}

TEST(VectMeasure, RulerLabelKeepsThePlusOneRule)
{
    EXPECT_EQ(RulerLabel({0, 0}, {100, 0}, 1, 1, 1, pxuPIXELS, 15, 2), "101.00 像素");
    EXPECT_EQ(RulerLabel({0, 0}, {0, 0}, 1, 1, 1, pxuMILLIMETERS, 15, 1), "1.4 mm");
}

TEST(VectMeasure, PolygonAreaAndLength)
{
    const std::vector<TPxVPoint> tri = {{0, 0}, {3, 0}, {3, 4}};
    EXPECT_DOUBLE_EQ(PolygonArea(tri, 1, 1), 6);
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 0}, {3, 0}}, 1, 1), 0);
    // Two triangles split by a separator: each is closed on its own.
    std::vector<TPxVPoint> two = tri;
    two.push_back({0xFFFFF, 0});
    for (const TPxVPoint &p : tri)
        two.push_back({p.x + 10, p.y});
    EXPECT_DOUBLE_EQ(PolygonArea(two, 1, 1), 12);
    EXPECT_DOUBLE_EQ(PolylineLength(tri, 1, 1, true, nullptr), 12);
    EXPECT_DOUBLE_EQ(PolylineLength(tri, 1, 1, false, nullptr), 7);
    const TPxVPoint mouse{3, 8};
    EXPECT_DOUBLE_EQ(PolylineLength(tri, 1, 1, false, &mouse), 11);
}

TEST(VectMeasure, AnglesBothWays)
{
    EXPECT_EQ(AngleLabel({0, 10}, {0, 0}, {10, 0}, 15, 2), "90.00\u00B0");
    EXPECT_EQ(AngleLabel({10, 0}, {0, 0}, {0, 10}, 15, 2), "270.00\u00B0");
    EXPECT_NEAR(AngleAtVertex({10, 0}, {0, 0}, {-10, 0}), std::numbers::pi, 1e-12);
    EXPECT_DOUBLE_EQ(LineDirection({0, 0}, {0, -5}), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(LineDirection({0, 0}, {0, 5}), 3 * std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(LineDirection({0, 0}, {-5, 0}), std::numbers::pi);
    EXPECT_DOUBLE_EQ(LineDirection({0, 0}, {5, 0}), 0);
    EXPECT_EQ(SafeArcCos(1.5), 0);
    EXPECT_DOUBLE_EQ(SafeArcCos(-2), std::numbers::pi);
}

TEST(VectMeasure, HintTexts)
{
    TVectPlainViewPort view;
    view.Width = view.Height = 100;
    view.Polygon = {{0, 0}, {3, 0}, {3, 4}};
    view.PolygonDone = true;
    TVectLayer l;
    l.SetViewPort(&view);
    double v;
    EXPECT_EQ(l.MeasureHintText(TVectLayer::kMeasureArea, 0, 0, 0, 0, v), "6.00 像素\u00B2");
    // A drag of no pixels measures one pixel diagonally.
    l.SetMUnit(pxuCENTIMETERS);
    view.Zoom = 2;
    const std::string drag = l.MeasureHintText(TVectLayer::kMeasureDragLen, 5, 5, 5, 5, v);
    EXPECT_EQ(drag, l.FormatMeasure(v) + " cm");
    EXPECT_NEAR(v, std::sqrt(2.0) * 2.54 / 96 / 2, 1e-12);
    std::string seen;
    l.OnMeasureHint = [&](std::string &t, double) {
        seen = t;
        t = "x";
    };
    EXPECT_EQ(l.MeasureHintText(TVectLayer::kMeasurePolyLen, 0, 0, 0, 0, v), "x");
    EXPECT_EQ(seen, "0.32 cm");
}

TEST(VectMeasure, StoreReadKeepsStaleUnitsUntilRecomputed)
{
    TVectLayer a;
    a.SetMeasureScale(3);
    const std::vector<uint8_t> s = a.SaveObjectsToBytes();
    TVectLayer b;
    ASSERT_TRUE(b.LoadObjectsFromBytes(s.data(), s.size()));
    EXPECT_EQ(b.MeasureScale(), 3);
    EXPECT_EQ(b.UnitX(), 1);
    b.ResolutionChanged();
    EXPECT_EQ(b.UnitX(), 3);
}
