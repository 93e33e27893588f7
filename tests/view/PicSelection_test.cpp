#include "view/PicSelection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int MaskCount(const TPicSelection &s)
{
    int n = 0;
    for (uint8_t v : s.Mask().Data)
        n += v != 0;
    return n;
}

// Rows of the mask as text, '#' selected.
std::string MaskText(const TPicSelection &s)
{
    std::string t;
    const TPxMask &m = s.Mask();
    for (int y = 0; y < m.Height; ++y) {
        for (int x = 0; x < m.Width; ++x)
            t += m.At(x, y) ? '#' : '.';
        t += '\n';
    }
    return t;
}

// Mask and Contains must agree everywhere.
void ExpectContainsMatchesMask(const TPicSelection &s)
{
    const TPxMask &m = s.Mask();
    for (int y = 0; y < m.Height; ++y)
        for (int x = 0; x < m.Width; ++x)
            ASSERT_EQ(s.Contains(x, y), m.At(x, y) != 0) << x << "," << y;
}

TEST(PicSelection, RectangleBoundsAreInclusiveAndClipped)
{
    struct Case {
        int x1, y1, x2, y2;
        bool selected;
        int ex1, ey1, ex2, ey2, count;
    };
    const Case cases[] = {
        {2, 3, 5, 6, true, 2, 3, 5, 6, 16},
        {5, 6, 2, 3, true, 2, 3, 5, 6, 16},       // corners in any order
        {-4, -4, 1, 0, true, 0, 0, 1, 0, 2},      // clipped at the top left
        {8, 8, 20, 30, true, 8, 8, 9, 9, 4},      // clipped at the bottom right
        {4, 4, 4, 4, true, 4, 4, 4, 4, 1},        // one pixel
        {10, 0, 12, 3, false, 0, 0, -1, -1, 0},   // misses the picture
        {-5, -5, -1, -1, false, 0, 0, -1, -1, 0},
    };
    for (const Case &c : cases) {
        TPicSelection s;
        s.SetImageSize(10, 10);
        EXPECT_EQ(s.SetRect(c.x1, c.y1, c.x2, c.y2), c.selected);
        EXPECT_EQ(s.Selected(), c.selected);
        if (!c.selected)
            continue;
        EXPECT_EQ(s.SelX1(), c.ex1);
        EXPECT_EQ(s.SelY1(), c.ey1);
        EXPECT_EQ(s.SelX2(), c.ex2);
        EXPECT_EQ(s.SelY2(), c.ey2);
        EXPECT_EQ(s.SelWidth(), c.ex2 - c.ex1 + 1);
        EXPECT_EQ(MaskCount(s), c.count);
        ExpectContainsMatchesMask(s);
    }
}

TEST(PicSelection, EllipseTakesPixelsWhoseCentreIsInside)
{
    TPicSelection s;
    s.SetImageSize(10, 10);
    ASSERT_TRUE(s.SetEllipse(0, 0, 9, 9));
    EXPECT_EQ(MaskText(s), "...####...\n"
                           ".########.\n"
                           ".########.\n"
                           "##########\n"
                           "##########\n"
                           "##########\n"
                           "##########\n"
                           ".########.\n"
                           ".########.\n"
                           "...####...\n");
    EXPECT_EQ(s.SelX1(), 0);
    EXPECT_EQ(s.SelX2(), 9);
    ExpectContainsMatchesMask(s);
}

TEST(PicSelection, EllipseReachingOutsideIsClipped)
{
    TPicSelection s;
    s.SetImageSize(10, 10);
    ASSERT_TRUE(s.SetEllipse(-5, -5, 4, 4)); // centred on the corner
    EXPECT_EQ(s.SelX1(), 0);
    EXPECT_EQ(s.SelY1(), 0);
    EXPECT_EQ(s.SelX2(), 4);
    EXPECT_EQ(s.SelY2(), 4);
    EXPECT_TRUE(s.Contains(0, 0));
    EXPECT_TRUE(s.Contains(4, 0));
    EXPECT_FALSE(s.Contains(4, 4));
    EXPECT_FALSE(s.Contains(5, 0));
    ExpectContainsMatchesMask(s);
}

TEST(PicSelection, PolygonFillsInsideAndItsOutline)
{
    TPicSelection s;
    s.SetImageSize(10, 10);
    ASSERT_TRUE(s.SetPolygon({{0, 0}, {9, 0}, {0, 9}}));
    // Every pixel with x + y <= 9: the outline belongs to the selection.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(s.Contains(x, y), x + y <= 9) << x << "," << y;
    EXPECT_EQ(MaskCount(s), 55);
    EXPECT_EQ(s.SelX2(), 9);
    EXPECT_EQ(s.SelY2(), 9);
}

TEST(PicSelection, PolygonsSplitBySeparatorAndShortOnesDropped)
{
    TPicSelection s;
    s.SetImageSize(12, 6);
    ASSERT_TRUE(s.SetPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {kPolySeparator, 0},
                              {7, 1}, {9, 1}, {9, 3}, {7, 3}, {kPolySeparator, 0}, {11, 5}, {11, 4}}));
    EXPECT_EQ(MaskCount(s), 18); // two 3 x 3 squares; the two-point tail selects nothing
    EXPECT_TRUE(s.Contains(1, 1));
    EXPECT_TRUE(s.Contains(8, 2));
    EXPECT_FALSE(s.Contains(5, 1));
    EXPECT_FALSE(s.Contains(11, 5));
    EXPECT_EQ(s.SelX1(), 0);
    EXPECT_EQ(s.SelX2(), 9);

    TPicSelection none;
    none.SetImageSize(12, 6);
    EXPECT_FALSE(none.SetPolygon({{1, 1}, {5, 5}}));
    EXPECT_FALSE(none.Selected());
    EXPECT_TRUE(none.MaskEmpty());
}

TEST(PicSelection, InvertTwiceRestores)
{
    for (int shape = 0; shape < 3; ++shape) {
        TPicSelection s;
        s.SetImageSize(10, 10);
        if (shape == 0)
            s.SetRect(2, 2, 5, 6);
        else if (shape == 1)
            s.SetEllipse(1, 1, 8, 6);
        else
            s.SetPolygon({{0, 0}, {9, 0}, {0, 9}});
        const std::string before = MaskText(s);
        const int n = MaskCount(s);
        s.Invert();
        EXPECT_TRUE(s.Inverted());
        EXPECT_EQ(MaskCount(s), 100 - n);
        EXPECT_EQ(s.SelX1(), 0);
        EXPECT_EQ(s.SelY2(), 9);
        ExpectContainsMatchesMask(s);
        s.Invert();
        EXPECT_EQ(MaskText(s), before);
    }
}

TEST(PicSelection, OffsetStaysInsideThePicture)
{
    TPicSelection s;
    s.SetImageSize(10, 10);
    s.SetRect(2, 2, 4, 4);
    s.Offset(3, -1);
    EXPECT_EQ(s.SelX1(), 5);
    EXPECT_EQ(s.SelY1(), 1);
    s.Offset(100, 100);
    EXPECT_EQ(s.SelX2(), 9);
    EXPECT_EQ(s.SelY2(), 9);
    EXPECT_EQ(MaskCount(s), 9);
    s.Offset(-100, 0);
    EXPECT_EQ(s.SelX1(), 0);

    TPicSelection p;
    p.SetImageSize(10, 10);
    p.SetPolygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    p.Offset(2, 5);
    EXPECT_TRUE(p.Contains(4, 7));
    EXPECT_FALSE(p.Contains(1, 1));
    EXPECT_EQ(MaskCount(p), 9);
}

TEST(PicSelection, NewPictureSizeClearsSelection)
{
    TPicSelection s;
    s.SetImageSize(10, 10);
    s.SetRect(0, 0, 3, 3);
    s.SetImageSize(10, 10);
    EXPECT_TRUE(s.Selected());
    s.SetImageSize(20, 10);
    EXPECT_FALSE(s.Selected());
}

} // namespace
