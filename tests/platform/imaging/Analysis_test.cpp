#include "platform/imaging/Analysis.h"

#include "platform/imaging/Geometry.h"

#include "ImagingTestUtil.h"

using namespace imgtest;

namespace {

const TRGB kWhite = PxRGB(255, 255, 255), kBlack = PxRGB(0, 0, 0), kRed = PxRGB(255, 0, 0);

TPxBitmap FromRows(const std::vector<std::string> &rows)
{
    TPxBitmap b(int(rows[0].size()), int(rows.size()), px24bit);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            b.Row24(int(y))[x] = rows[y][x] == '#' ? kBlack : kWhite;
    return b;
}

TEST(FloodFill, FillsTheConnectedSurfaceOnly)
{
    TPxBitmap b = FromRows({
        ".....#....",
        ".###.#....",
        ".#.#.#....",
        ".###..#...",
        "......#...",
    });
    PxFloodFill(b, 2, 2, kRed); // inside the ring: one pixel
    EXPECT_EQ(b.Row24(2)[2], kRed);
    EXPECT_EQ(b.Row24(0)[0], kWhite);
    PxFloodFill(b, 0, 0, kRed); // the outside left of the wall; the diagonal gap at (5,3)-(6,2) is no path
    EXPECT_EQ(b.Row24(4)[0], kRed);
    EXPECT_EQ(b.Row24(3)[5], kRed);
    EXPECT_EQ(b.Row24(0)[6], kWhite);
    EXPECT_EQ(b.Row24(4)[9], kWhite);
    EXPECT_EQ(b.Row24(1)[1], kBlack);
    // Outside the bitmap: nothing.
    TPxBitmap before = b;
    PxFloodFill(b, 10, 0, kBlack);
    PxFloodFill(b, -1, 0, kBlack);
    EXPECT_EQ(PxCountDiff(b, before), 0);
}

TEST(FloodFill, OneBitAndSameColour)
{
    TPxBitmap bw(20, 4, px1bit);
    for (int y = 0; y < 4; ++y)
        bw.SetPixel(10, y, kWhite);
    PxFloodFill(bw, 0, 0, kWhite);
    EXPECT_EQ(bw.GetPixel(9, 3), kWhite);
    EXPECT_EQ(bw.GetPixel(11, 0), kBlack);
    // A fill colour that stores as the same value ends at once.
    PxFloodFill(bw, 15, 0, PxRGB(10, 10, 10));
    EXPECT_EQ(bw.GetPixel(15, 0), kBlack);
}

struct TContentCase {
    int Tolerance, Margin;
    TPxRect Expect;
};

TEST(ContentRect, AgainstBackgroundWithToleranceAndMargin)
{
    TPxBitmap b(50, 40, px24bit);
    b.Fill(PxRGB(250, 250, 250));
    b.Row24(10)[12] = PxRGB(200, 250, 250); // differs by 50
    b.Row24(30)[40] = PxRGB(0, 0, 0);
    const TContentCase cases[] = {
        {10, 0, {12, 10, 41, 31}},
        {60, 0, {40, 30, 41, 31}},
        {60, 5, {35, 25, 46, 36}},
        {10, 20, {0, 0, 50, 40}},
        {255, 0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PxContentRect(b, PxRGB(250, 250, 250), c.Tolerance, c.Margin), c.Expect) << c.Tolerance;
}

TEST(ContentRect, BlackPixelsLeavingOutAFraction)
{
    TPxBitmap bw(200, 200, px1bit);
    bw.Fill(kWhite);
    for (int y = 50; y < 150; ++y)
        for (int x = 40; x < 140; ++x)
            bw.SetPixel(x, y, kBlack);
    bw.SetPixel(2, 2, kBlack); // a speck: well under 1 %
    // The speck and the block's first column are left out together only above 1 %.
    EXPECT_EQ(PxBlackContentRect(bw, 0.01, 0), (TPxRect{40, 50, 139, 149}));
    EXPECT_EQ(PxBlackContentRect(bw, 0.03, 0), (TPxRect{42, 52, 137, 147}));
    EXPECT_EQ(PxBlackContentRect(bw, 0.0, 0), (TPxRect{2, 2, 140, 150}));
    EXPECT_EQ(PxBlackContentRect(bw, 0.01, 50), (TPxRect{0, 0, 189, 199}));
    TPxBitmap blank(10, 10, px1bit);
    blank.Fill(kWhite);
    EXPECT_TRUE(PxBlackContentRect(blank, 0.01, 0).Empty());
}

// A page of text-like lines.
TPxBitmap LinedPage()
{
    TPxBitmap b(900, 700, px24bit);
    b.Fill(kWhite);
    for (int line = 0; line < 18; ++line)
        for (int y = 60 + line * 33; y < 60 + line * 33 + 9; ++y)
            for (int x = 80; x < 820; ++x)
                if ((x / 13) % 5 != 4)
                    b.Row24(y)[x] = kBlack;
    return b;
}

TEST(DetectSkew, ReturnsTheAngleThatStraightens)
{
    const TPxBitmap page = LinedPage();
    for (double tilt : {0.0, 3.0, -7.5, 12.3}) {
        TPxBitmap tilted = PxRotate(page, tilt, kWhite, rqBilinear);
        double a = PxDetectSkew(tilted);
        EXPECT_NEAR(a, -tilt, 0.21) << tilt;
        TSkewDetect dark;
        dark.EdgeDetect = false;
        EXPECT_NEAR(PxDetectSkew(tilted, dark), -tilt, 0.21) << tilt;
    }
    TPxBitmap blank(300, 300, px24bit);
    blank.Fill(kWhite);
    EXPECT_EQ(PxDetectSkew(blank), 0.0);
}

TEST(DetectSkew, PageTurnedByMagick)
{
    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    auto in = TempDir() / "skew_in.ppm", out = TempDir() / "skew_out.ppm";
    ASSERT_TRUE(WritePpm(in, LinedPage()));
    // ImageMagick turns clockwise: the page needs 4 degrees counter-clockwise.
    ASSERT_TRUE(RunTool({"convert", in.string(), "-background", "white", "-rotate", "4", out.string()}));
    TPxBitmap turned = ReadPnm(out);
    ASSERT_FALSE(turned.Empty());
    EXPECT_NEAR(PxDetectSkew(turned), 4.0, 0.21);
}

// Real text, set and turned by ImageMagick (clockwise for positive angles).
TEST(DetectSkew, TextPageTurnedByMagick)
{
    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    std::string text;
    const char *words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
    for (int line = 0; line < 30; ++line) {
        for (int w = 0; w < 9; ++w)
            text += std::string(words[(line * 7 + w * 3) % 8]) + " ";
        text += "\n";
    }
    auto page = TempDir() / "text_page.ppm";
    ASSERT_TRUE(RunTool({"convert", "-size", "1240x1754", "xc:white", "-fill", "black", "-pointsize", "22",
                         "-annotate", "+80+100", text, "-depth", "8", page.string()}));
    for (double tilt : {0.0, 2.5, -6.0, 0.7}) {
        auto out = TempDir() / "text_turned.ppm";
        ASSERT_TRUE(RunTool({"convert", page.string(), "-background", "white", "-rotate", std::to_string(tilt),
                             "-depth", "8", out.string()}));
        TPxBitmap turned = ReadPnm(out);
        ASSERT_FALSE(turned.Empty());
        for (bool edges : {true, false}) {
            TSkewDetect opt;
            opt.EdgeDetect = edges;
            EXPECT_NEAR(PxDetectSkew(turned, opt), tilt, 0.11) << tilt << (edges ? " edges" : " dark");
        }
    }
}

} // namespace
