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
