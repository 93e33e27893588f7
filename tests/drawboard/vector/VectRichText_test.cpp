// The edited memo text: whole-character steps, inserts in a format, unused formats.
#include <gtest/gtest.h>

#include "drawboard/vector/VectRichText.h"

namespace {

TRichTextBuffer Buffer(const std::string &text)
{
    TPxVObject m;
    m.Kind = vokMEMO;
    m.Text = text;
    TRichTextBuffer b;
    b.Attach(m, TCharFmt{});
    return b;
}

} // namespace

TEST(VectRichText, StepsOverWholeSequences)
{
    TRichTextBuffer b = Buffer("a中b");
    EXPECT_EQ(b.NextChar(1), 4u);
    EXPECT_EQ(b.PrevChar(4), 1u);
    EXPECT_EQ(b.Snap(2), 1u); // never inside a sequence
    EXPECT_EQ(b.Snap(3), 1u);
    // Backspace after the Chinese character removes its three bytes.
    b.Erase(b.PrevChar(4), 4);
    EXPECT_EQ(b.Text(), "ab");
    EXPECT_EQ(b.Index().size(), 2u);
}

TEST(VectRichText, InsertKeepsFormatsPerByte)
{
    TRichTextBuffer b = Buffer("");
    TCharFmt bold;
    bold.Style = 1;
    size_t at = b.Insert(0, "中文", bold);
    EXPECT_EQ(at, 6u);
    at = b.Insert(at, " Test\r", TCharFmt{}); // CR never enters the text
    EXPECT_EQ(b.Text(), "中文 Test");
    EXPECT_EQ(b.FormatAt(3).Style, 1u);
    EXPECT_EQ(b.FormatAt(at).Style, 0u);
    EXPECT_EQ(b.FirstCharFormat(TCharFmt{}).Style, 1u);
    const char broken[] = {'x', char(0xE4), char(0xB8), 'y'}; // a cut sequence is dropped
    b.Insert(0, std::string_view(broken, 4), TCharFmt{});
    EXPECT_EQ(b.Text().substr(0, 2), "xy");

    TPxVObject m;
    m.Kind = vokMEMO;
    b.Erase(0, 2);
    b.Erase(0, 6); // the bold characters go; their format is dropped on write-back
    b.WriteBack(m);
    EXPECT_EQ(*m.Text, " Test");
    EXPECT_EQ(m.CharFormats.size(), 1u);
    EXPECT_EQ(m.CharFormatIndex.size(), 5u);
    EXPECT_EQ(m.CharFormats[0].Bytes[0], 5); // use count
}

TEST(VectRichText, StylesSizesAndAlignment)
{
    TRichTextBuffer b = Buffer("");
    TCharFmt italic;
    italic.Style = 2;
    b.Insert(0, "ab", italic);
    b.Insert(2, "cd", TCharFmt{});
    // Ctrl+B on a selection whose first character is italic: all bold italic.
    EXPECT_EQ(b.ToggleStyle(0, 4, 1), 3u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(b.FormatAt(i + 1).Style, 3u) << i;
    struct Step {
        int32_t h;
        int dir;
        int32_t want;
    } steps[] = {{-12, 1, -13}, {-12, -1, -11}, {-1, -1, 1}, {1, -1, 1}, {10, 1, 11}};
    for (const Step &s : steps)
        EXPECT_EQ(TRichTextBuffer::SizeStep(s.h, s.dir), s.want) << s.h << " " << s.dir;
    b.Insert(4, "\nef", TCharFmt{});
    b.SetParagraphAlignment(6, 2);
    EXPECT_EQ(b.FormatAt(7).Align, 2);
    EXPECT_EQ(b.FormatAt(1).Align, 0); // the first paragraph keeps its own
}

TEST(VectRichText, ClipboardTextAndFormatBlock)
{
    TRichTextBuffer b = Buffer("");
    TCharFmt red;
    red.Color = 0x0000FF;
    b.Insert(0, "ab\nc", red);
    const std::string text = b.CopyText(0, 4);
    const std::string formats = b.CopyFormats(0, 4);
    EXPECT_EQ(text, "ab\r\nc");
    EXPECT_EQ(formats.size(), 4u * 280);
    TRichTextBuffer c = Buffer("xy");
    const size_t end = c.Paste(1, text, formats, TCharFmt{});
    EXPECT_EQ(c.Text(), "xab\ncy");
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(c.FormatAt(2).Color, 0x0000FF);
    EXPECT_EQ(c.FormatAt(6).Color, 0);
    // A block that does not fit the text is ignored: the text takes the current format.
    TRichTextBuffer d = Buffer("");
    d.Paste(0, "ab", formats, TCharFmt{});
    EXPECT_EQ(d.FormatAt(1).Color, 0);
    d.Paste(0, "q", std::string(281, '\0'), TCharFmt{});
    EXPECT_EQ(d.Text(), "qab");
}
