// The memo layout with fixed-width metrics: 10 pixels a character, 20 for a multi-byte one.
#include <gtest/gtest.h>

#include "drawboard/vector/VectTextLayout.h"

namespace {

class TFixedMetrics : public TTextMetrics {
public:
    int CharWidth(std::string_view ch, const TCharFmt &) override { return ch.size() > 1 ? 20 : 10; }
    int Height(const TCharFmt &f) override { return f.Height < 0 ? -f.Height : 16; }
    int Leading(const TCharFmt &) override { return 2; }
};

TTextLayout Lay(std::string_view text, int width, int align = 0, bool cjk = false, int height = 200)
{
    TTextLayoutParams p;
    p.Text = text;
    p.Uniform.Height = -16;
    p.Uniform.Align = uint8_t(align);
    p.Width = width;
    p.Height = height;
    p.CJKLineBreaks = cjk;
    p.CaretPos = text.size();
    TFixedMetrics m;
    return LayoutText(p, m);
}

std::vector<size_t> Starts(const TTextLayout &l) { return l.LineStarts; }

} // namespace

TEST(VectTextLayout, BreaksAtSpacesOrInsideALongWord)
{
    struct Case {
        const char *text;
        std::vector<size_t> starts;
    } cases[] = {
        {"abc defgh", {0, 4}},     // the space ends the first line and is not drawn
        {"abcdefghij", {0, 5}},    // one word wider than the box breaks where it stops fitting
        {"abcde", {0}},
        {"a\n\nb", {0, 2, 3}},
    };
    for (const Case &c : cases) {
        const TTextLayout l = Lay(c.text, 60);
        EXPECT_EQ(Starts(l), c.starts) << c.text;
    }
    const TTextLayout l = Lay("abc defgh", 60);
    for (const TLaidGlyph &g : l.Glyphs)
        EXPECT_NE(g.Byte, 3u); // the space at the break draws nothing
}

TEST(VectTextLayout, CJKBreaksBeforeTheCharacterThatDoesNotFit)
{
    const std::string text = "ab 中文字";
    EXPECT_EQ(Starts(Lay(text, 60, 0, true)), std::vector<size_t>({0, 6}));
    EXPECT_EQ(Starts(Lay(text, 60, 0, false)), std::vector<size_t>({0, 3, 9}));
    // A break never falls inside a sequence.
    for (size_t s : Starts(Lay("中文中文中文中文", 60, 0, true)))
        EXPECT_EQ(s % 3, 0u);
}

TEST(VectTextLayout, Alignment)
{
    struct Case {
        int align, firstX;
    } cases[] = {{0, 5}, {1, 33}, {2, 19}};
    for (const Case &c : cases)
        EXPECT_EQ(Lay("ab", 60, c.align).CharX[0], c.firstX) << c.align;
    // Justified: stretched lines keep the last line as it is.
    const TTextLayout j = Lay("ab cd ef", 60, 3);
    ASSERT_EQ(Starts(j).size(), 2u);
    EXPECT_EQ(j.CharX[6], 5);
}

TEST(VectTextLayout, EmptyLineIsTenPixelsHigh)
{
    const TTextLayout l = Lay("a\n\nb", 60);
    EXPECT_EQ(l.CharY[3], 16 + 10);
    TTextLayoutParams p;
    p.Text = "a\n\nb";
    p.Uniform.Height = -16;
    p.Width = 60;
    p.Height = 200;
    p.LineSpacing = 4;
    TFixedMetrics m;
    EXPECT_EQ(LayoutText(p, m).CharY[3], 16 + 4 + 10 + 4);
}

TEST(VectTextLayout, BottomClipsWithoutGrowing)
{
    const TTextLayout l = Lay("aaaaa bbbbb ccccc", 60, 0, false, 34);
    EXPECT_TRUE(l.Clipped);
    EXPECT_EQ(Starts(l).size(), 2u);
    EXPECT_TRUE(Lay("abc", 1).Glyphs.empty()); // an empty box draws nothing
}

TEST(VectTextLayout, CaretPlaces)
{
    const TTextLayout l = Lay("ab", 60);
    EXPECT_EQ(l.CaretX, 5 + 20);
    EXPECT_EQ(l.CaretY, 0);
    const TTextLayout e = Lay("", 60);
    EXPECT_EQ(e.CaretX, 5);
    EXPECT_EQ(e.CaretHeight, 16);
    const TTextLayout n = Lay("ab\n", 60);
    EXPECT_EQ(n.CaretX, 5);
    EXPECT_EQ(n.CaretY, 16);
}

TEST(VectTextLayout, FormatRecordsRoundTrip)
{
    TCharFmt f;
    f.Face = "文泉驿正黑";
    f.Height = -20;
    f.Style = 1 | 4;
    f.Color = 0x0000FF;
    f.BackColor = 0x00FF00;
    f.BackStyle = 0;
    f.Align = 2;
    const TPxCharFormatRec r = WriteCharFormat(f);
    EXPECT_EQ(r.Bytes[4], 15);
    EXPECT_EQ(r.Bytes[264], 5);
    EXPECT_EQ(r.Bytes[277], 2);
    EXPECT_EQ(ReadCharFormat(r), f);
}
