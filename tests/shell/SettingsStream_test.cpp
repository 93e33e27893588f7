// The settings stream byte by byte: what the writer emits for each kind of value,
// what the reader accepts and what makes it refuse a whole file.

#include "shell/ProgramSettings.h"
#include "shell/SettingsStream.h"
#include "shell/TextBoardSettings.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

QByteArray Short(const QByteArray &s) { return char(s.size()) + s; }

QByteArray Header(const QByteArray &cls) { return QByteArray("TPF0") + Short(cls) + '\0'; }

QByteArray Stream(const QByteArray &cls, const QByteArray &props, bool end = true)
{
    return Header(cls) + props + (end ? QByteArray(2, '\0') : QByteArray());
}

QString U(const char *utf8) { return QString::fromUtf8(utf8); }

struct TWriteCase {
    const char *What;
    std::function<void(TSettingsStreamWriter &)> Write;
    QByteArray Value; // type byte and payload after the name "P"
};

class WriterBytes : public ::testing::TestWithParam<TWriteCase> {};

TEST_P(WriterBytes, EmitsTheSmallestFittingForm)
{
    const TWriteCase &c = GetParam();
    TSettingsStreamWriter w("TProgramSettings");
    c.Write(w);
    const QByteArray expected = c.Value.isNull() ? Stream("TProgramSettings", {})
                                                 : Stream("TProgramSettings", Short("P") + c.Value);
    EXPECT_EQ(w.Finish().toHex(' '), expected.toHex(' ')) << c.What;
}

QByteArray Repeat(char c, int n) { return QByteArray(n, c); }

QByteArray Utf16(const QString &s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Values, WriterBytes,
    ::testing::Values(
        TWriteCase{"int 0", [](auto &w) { w.WriteInt("P", 0); }, Bytes({2, 0})},
        TWriteCase{"int 127", [](auto &w) { w.WriteInt("P", 127); }, Bytes({2, 0x7F})},
        TWriteCase{"int -128", [](auto &w) { w.WriteInt("P", -128); }, Bytes({2, 0x80})},
        TWriteCase{"int 128", [](auto &w) { w.WriteInt("P", 128); }, Bytes({3, 0x80, 0})},
        TWriteCase{"int -129", [](auto &w) { w.WriteInt("P", -129); }, Bytes({3, 0x7F, 0xFF})},
        TWriteCase{"int 32767", [](auto &w) { w.WriteInt("P", 32767); }, Bytes({3, 0xFF, 0x7F})},
        TWriteCase{"int -32768", [](auto &w) { w.WriteInt("P", -32768); }, Bytes({3, 0, 0x80})},
        TWriteCase{"int 32768", [](auto &w) { w.WriteInt("P", 32768); }, Bytes({4, 0, 0x80, 0, 0})},
        TWriteCase{"int -32769", [](auto &w) { w.WriteInt("P", -32769); }, Bytes({4, 0xFF, 0x7F, 0xFF, 0xFF})},
        TWriteCase{"int min", [](auto &w) { w.WriteInt("P", INT_MIN); }, Bytes({4, 0, 0, 0, 0x80})},
        TWriteCase{"false", [](auto &w) { w.WriteBool("P", false); }, Bytes({8})},
        TWriteCase{"true", [](auto &w) { w.WriteBool("P", true); }, Bytes({9})},
        TWriteCase{"named colour", [](auto &w) { w.WriteColor("P", clRed); }, Bytes({7}) + Short("clRed")},
        TWriteCase{"black is named", [](auto &w) { w.WriteColor("P", 0); }, Bytes({7}) + Short("clBlack")},
        TWriteCase{"cream", [](auto &w) { w.WriteColor("P", 0xF0FBFF); }, Bytes({7}) + Short("clCream")},
        TWriteCase{"system colour", [](auto &w) { w.WriteColor("P", SystemColor(15)); }, Bytes({7}) + Short("clBtnFace")},
        TWriteCase{"menu bar", [](auto &w) { w.WriteColor("P", SystemColor(30)); }, Bytes({7}) + Short("clMenuBar")},
        TWriteCase{"system colour 25 has no name", [](auto &w) { w.WriteColor("P", SystemColor(25)); },
                   Bytes({4, 25, 0, 0, 0x80})},
        TWriteCase{"clNone", [](auto &w) { w.WriteColor("P", clNone); }, Bytes({7}) + Short("clNone")},
        TWriteCase{"plain colour", [](auto &w) { w.WriteColor("P", 0x123456); }, Bytes({4, 0x56, 0x34, 0x12, 0})},
        TWriteCase{"small colour", [](auto &w) { w.WriteColor("P", 5); }, Bytes({2, 5})},
        TWriteCase{"no style", [](auto &w) { w.WriteFont("P", 0); }, Bytes({11, 0})},
        TWriteCase{"bold underline", [](auto &w) { w.WriteFont("P", fsUnderline | fsBold); },
                   Bytes({11}) + Short("fsBold") + Short("fsUnderline") + '\0'},
        TWriteCase{"every style", [](auto &w) { w.WriteFont("P", 15); },
                   Bytes({11}) + Short("fsBold") + Short("fsItalic") + Short("fsUnderline") + Short("fsStrikeOut") + '\0'},
        TWriteCase{"empty text left out", [](auto &w) { w.WriteText("P", QString()); }, QByteArray()},
        TWriteCase{"ascii", [](auto &w) { w.WriteText("P", "abc"); }, Bytes({6, 3}) + "abc"},
        TWriteCase{"ascii 255", [](auto &w) { w.WriteText("P", QString(255, 'a')); }, Bytes({6, 0xFF}) + Repeat('a', 255)},
        TWriteCase{"ascii 256", [](auto &w) { w.WriteText("P", QString(256, 'a')); },
                   Bytes({12, 0, 1, 0, 0}) + Repeat('a', 256)},
        TWriteCase{"one accented letter", [](auto &w) { w.WriteText("P", U("é")); },
                   Bytes({18, 1, 0, 0, 0, 0xE9, 0})},
        TWriteCase{"mostly ascii", [](auto &w) { w.WriteText("P", U("aé")); },
                   Bytes({20, 3, 0, 0, 0, 'a', 0xC3, 0xA9})},
        TWriteCase{"chinese", [](auto &w) { w.WriteText("P", U("显示我")); },
                   Bytes({18, 3, 0, 0, 0}) + Utf16(U("显示我"))},
        TWriteCase{"ascii with one chinese", [](auto &w) { w.WriteText("P", U("ab中")); },
                   Bytes({20, 5, 0, 0, 0, 'a', 'b', 0xE4, 0xB8, 0xAD})},
        TWriteCase{"utf-8 just as long", [](auto &w) { w.WriteText("P", U("a中")); },
                   Bytes({18, 2, 0, 0, 0, 'a', 0, 0x2D, 0x4E})},
        TWriteCase{"astral", [](auto &w) { w.WriteText("P", U("😀")); },
                   Bytes({18, 2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE})}));

TEST(SettingsStream, DefaultObjectStartsAndEndsAsItMust)
{
    const TTextBoardSettings tb;
    const QByteArray s = tb.WriteToStream();
    const QByteArray head = Header("TTextBoardSettings") + Short("TextChkBackground") + Bytes({9})
        + Short("TextBorderColor") + Bytes({7}) + Short("clRed") + Short("TextBackgroundColor") + Bytes({7})
        + Short("clWhite") + Short("Text2BackgroundColor") + Bytes({4, 0xFF, 0xFF, 0xC8, 0});
    EXPECT_EQ(s.left(head.size()).toHex(' '), head.toHex(' '));
    // The last property has no text, so the stream ends with the last Boolean and both markers.
    const QByteArray tail = Short("FillWithColor") + Bytes({7}) + Short("clWhite") + Short("AntiAlias") + Bytes({9, 0, 0});
    EXPECT_EQ(s.right(tail.size()).toHex(' '), tail.toHex(' '));
    EXPECT_FALSE(s.contains("WatermarkLastFN")); // empty text is left out
}

TEST(SettingsStream, ProgramDefaultsInOrder)
{
    TProgramSettings ps;
    ps.DPI = 96;
    const QByteArray s = ps.WriteToStream(TPasswordCodec{});
    const QByteArray head = Header("TProgramSettings") + Short("SkinNO") + Bytes({2, 0}) + Short("SkinCutomColor")
        + Bytes({7}) + Short("clLime") + Short("MinimizeAtStartUp") + Bytes({8}) + Short("DisplayMouseCursor")
        + Bytes({8}) + Short("PreviewInEditor") + Bytes({8}) + Short("DelayBeforeScroll") + Bytes({2, 0xFF});
    EXPECT_EQ(s.left(head.size()).toHex(' '), head.toHex(' '));
    EXPECT_TRUE(s.contains(Short("Maximized") + Bytes({9}) + Short("NewImageSaveFormat") + Bytes({6, 4}) + ".png"))
        << "lastSaveAsPath is empty and so absent between the two";
    EXPECT_TRUE(s.contains(Short("EditorBackgroundColor") + Bytes({4, 0xC8, 0xC8, 0xC8, 0})));
    EXPECT_TRUE(s.contains(Short("CaptionFontStyle") + Bytes({11}) + Short("fsBold") + '\0'));
    EXPECT_TRUE(s.contains(Short("Print_GammaCorrection") + Bytes({3, 0xE8, 0x03})));
    EXPECT_TRUE(s.contains(Short("DPI") + Bytes({2, 96})));
    EXPECT_TRUE(s.contains(Short("CaptionFontName") + Bytes({6, 5}) + "Arial"));
    const QByteArray tail = Short("RotateCrop") + Bytes({8, 0, 0});
    EXPECT_EQ(s.right(tail.size()).toHex(' '), tail.toHex(' '));
}

// Reading: every accepted form of each kind.
struct TReadCase {
    const char *What;
    QByteArray Props;
    std::function<bool(const TProgramSettings &)> Check;
};

class ReaderAccepts : public ::testing::TestWithParam<TReadCase> {};

TEST_P(ReaderAccepts, AssignsTheValue)
{
    const TReadCase &c = GetParam();
    QString error;
    auto s = TProgramSettings::ReadFromStream(Stream("TProgramSettings", c.Props), TPasswordCodec{}, &error);
    ASSERT_TRUE(s) << c.What << ": " << error.toStdString();
    EXPECT_TRUE(c.Check(*s)) << c.What;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReaderAccepts,
    ::testing::Values(
        TReadCase{"int8", Short("JPEGQuality") + Bytes({2, 0xF6}), [](auto &s) { return s.JPEGQuality == -10; }},
        TReadCase{"int16 for a small value", Short("JPEGQuality") + Bytes({3, 5, 0}), [](auto &s) { return s.JPEGQuality == 5; }},
        TReadCase{"int32 for a small value", Short("JPEGQuality") + Bytes({4, 7, 0, 0, 0}),
                  [](auto &s) { return s.JPEGQuality == 7; }},
        TReadCase{"negative int32", Short("WatermarkX") + Bytes({4, 0xFE, 0xFF, 0xFF, 0xFF}),
                  [](auto &s) { return s.WatermarkX == -2; }},
        TReadCase{"colour by name", Short("FrameColor") + Bytes({7}) + Short("clTeal"),
                  [](auto &s) { return s.FrameColor == 0x808000; }},
        TReadCase{"system colour by name", Short("FrameColor") + Bytes({7}) + Short("clInfoBk"),
                  [](auto &s) { return s.FrameColor == SystemColor(24); }},
        TReadCase{"colour as number", Short("FrameColor") + Bytes({4, 1, 2, 3, 0}),
                  [](auto &s) { return s.FrameColor == 0x030201; }},
        TReadCase{"boolean", Short("Maximized") + Bytes({8}), [](auto &s) { return !s.Maximized; }},
        TReadCase{"font styles in any order", Short("CaptionFontStyle") + Bytes({11}) + Short("fsStrikeOut") + Short("fsItalic") + '\0',
                  [](auto &s) { return s.CaptionFontStyle == (fsStrikeOut | fsItalic); }},
        TReadCase{"GBK bytes of an 8-bit string", Short("CaptionText") + Bytes({6, 4, 0xD6, 0xD0, 0xCE, 0xC4}),
                  [](auto &s) { return s.CaptionText == U("中文"); }},
        TReadCase{"long GBK string", Short("CaptionText") + Bytes({12, 2, 0, 0, 0, 0xCE, 0xD2}),
                  [](auto &s) { return s.CaptionText == U("我"); }},
        TReadCase{"bytes that are not GBK", Short("CaptionText") + Bytes({6, 3, 'a', 0xFF, 'b'}),
                  [](auto &s) { return s.CaptionText == U("a\xEF\xBF\xBD" "b"); }},
        TReadCase{"UTF-8 text", Short("CaptionText") + Bytes({20, 3, 0, 0, 0, 'a', 0xC3, 0xA9}),
                  [](auto &s) { return s.CaptionText == U("aé"); }},
        TReadCase{"UTF-16 text in a wide property", Short("ExProgramsStringText") + Bytes({18, 1, 0, 0, 0, 0x2D, 0x4E}),
                  [](auto &s) { return s.ExProgramsStringText == U("中"); }},
        TReadCase{"GBK text in a wide property", Short("ExProgramsStringText") + Bytes({6, 2, 0xD6, 0xD0}),
                  [](auto &s) { return s.ExProgramsStringText == U("中"); }},
        TReadCase{"empty short string", Short("CaptionFontName") + Bytes({6, 0}), [](auto &s) { return s.CaptionFontName.isEmpty(); }},
        TReadCase{"any order, last one wins",
                  Short("RulerW") + Bytes({2, 1}) + Short("SkinNO") + Bytes({2, 4}) + Short("RulerW") + Bytes({2, 2}),
                  [](auto &s) { return s.RulerW == 2 && s.SkinNO == 4; }},
        TReadCase{"missing properties keep defaults", QByteArray(),
                  [](auto &s) { return s.RulerW == 500 && s.ScanFN == "ScanImage" && s.CaptionFontStyle == fsBold; }}));

TEST(SettingsStream, ObjectNameAndTrailingBytesAreTolerated)
{
    QByteArray s = QByteArray("TPF0") + Short("TProgramSettings") + Short("Settings1") + Short("RulerH") + Bytes({2, 9, 0, 0});
    auto a = TProgramSettings::ReadFromStream(s + "junk", TPasswordCodec{});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->RulerH, 9);
}

struct TRejectCase {
    const char *What;
    QByteArray Data;
};

class ReaderRejects : public ::testing::TestWithParam<TRejectCase> {};

TEST_P(ReaderRejects, TheWholeFile)
{
    QString error;
    EXPECT_FALSE(TProgramSettings::ReadFromStream(GetParam().Data, TPasswordCodec{}, &error)) << GetParam().What;
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReaderRejects,
    ::testing::Values(
        TRejectCase{"empty file", QByteArray()},
        TRejectCase{"another signature", QByteArray("TPF1") + Short("TProgramSettings") + Bytes({0, 0, 0})},
        TRejectCase{"another class", Stream("TTextBoardSettings", {})},
        TRejectCase{"unknown class", Stream("TForm1", {})},
        TRejectCase{"flags prefix before the class", QByteArray("TPF0") + Bytes({0xF0}) + Short("TProgramSettings") + Bytes({0, 0, 0})},
        TRejectCase{"unknown property", Stream("TProgramSettings", Short("RulerW") + Bytes({2, 1}) + Short("NoSuchThing") + Bytes({2, 1}))},
        TRejectCase{"name in another letter case", Stream("TProgramSettings", Short("skinNO") + Bytes({2, 1}))},
        TRejectCase{"integer for a boolean", Stream("TProgramSettings", Short("Maximized") + Bytes({2, 1}))},
        TRejectCase{"boolean for an integer", Stream("TProgramSettings", Short("RulerW") + Bytes({9}))},
        TRejectCase{"text for an integer", Stream("TProgramSettings", Short("RulerW") + Bytes({6, 1, '5'}))},
        TRejectCase{"integer for a text", Stream("TProgramSettings", Short("ScanFN") + Bytes({2, 1}))},
        TRejectCase{"colour name for an integer", Stream("TProgramSettings", Short("RulerW") + Bytes({7}) + Short("clRed"))},
        TRejectCase{"unknown colour name", Stream("TProgramSettings", Short("FrameColor") + Bytes({7}) + Short("clPink"))},
        TRejectCase{"colour name in another case", Stream("TProgramSettings", Short("FrameColor") + Bytes({7}) + Short("clred"))},
        TRejectCase{"unknown font style", Stream("TProgramSettings", Short("CaptionFontStyle") + Bytes({11}) + Short("fsShadow") + '\0')},
        TRejectCase{"set for a boolean", Stream("TProgramSettings", Short("Maximized") + Bytes({11, 0}))},
        TRejectCase{"int64 value", Stream("TProgramSettings", Short("RulerW") + Bytes({19, 1, 0, 0, 0, 0, 0, 0, 0}))},
        TRejectCase{"extended value", Stream("TProgramSettings", Short("RulerW") + Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))},
        TRejectCase{"null value", Stream("TProgramSettings", Short("RulerW") + Bytes({0}))},
        TRejectCase{"owned component", Header("TProgramSettings") + Bytes({0}) + Short("TProgramSettings") + Bytes({0, 0, 0, 0})},
        TRejectCase{"no end of components", Header("TProgramSettings") + Bytes({0})},
        TRejectCase{"length beyond the end", Stream("TProgramSettings", Short("ScanFN") + Bytes({12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}))},
        TRejectCase{"wide length beyond the end", Stream("TProgramSettings", Short("ScanFN") + Bytes({18, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}))}));

TEST(SettingsStream, ChangedBytesNeverBreakTheReader)
{
    TProgramSettings full;
    full.CaptionText = QString::fromUtf8("说明 text");
    full.ScanFolder = QString(300, 'f');
    full.TemplateList = QString::fromUtf8("é1");
    const QByteArray good = full.WriteToStream(TPasswordCodec{});
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 2000; ++round) {
        QByteArray bad = good;
        const int changes = 1 + int(next() % 4);
        for (int i = 0; i < changes; ++i)
            bad[qsizetype(next() % uint32_t(bad.size()))] = char(next() >> 16);
        auto s = TProgramSettings::ReadFromStream(bad, TPasswordCodec{});
        if (s) { // a change that still reads gives an object that writes and reads again
            EXPECT_TRUE(TProgramSettings::ReadFromStream(s->WriteToStream(TPasswordCodec{}), TPasswordCodec{}));
        }
    }
}

TEST(SettingsStream, ColourNamesBothWays)
{
    struct {
        const char *Name;
        uint32_t Value;
    } const table[] = {
        {"clBlack", 0}, {"clMaroon", 0x80}, {"clGreen", 0x8000}, {"clOlive", 0x8080}, {"clNavy", 0x800000},
        {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080}, {"clSilver", 0xC0C0C0},
        {"clRed", 0xFF}, {"clLime", 0xFF00}, {"clYellow", 0xFFFF}, {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF},
        {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0}, {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
        {"clScrollBar", 0x80000000}, {"clBackground", 0x80000001}, {"clActiveCaption", 0x80000002},
        {"clInactiveCaption", 0x80000003}, {"clMenu", 0x80000004}, {"clWindow", 0x80000005},
        {"clWindowFrame", 0x80000006}, {"clMenuText", 0x80000007}, {"clWindowText", 0x80000008},
        {"clCaptionText", 0x80000009}, {"clActiveBorder", 0x8000000A}, {"clInactiveBorder", 0x8000000B},
        {"clAppWorkSpace", 0x8000000C}, {"clHighlight", 0x8000000D}, {"clHighlightText", 0x8000000E},
        {"clBtnFace", 0x8000000F}, {"clBtnShadow", 0x80000010}, {"clGrayText", 0x80000011},
        {"clBtnText", 0x80000012}, {"clInactiveCaptionText", 0x80000013}, {"clBtnHighlight", 0x80000014},
        {"cl3DDkShadow", 0x80000015}, {"cl3DLight", 0x80000016}, {"clInfoText", 0x80000017},
        {"clInfoBk", 0x80000018}, {"clHotLight", 0x8000001A}, {"clGradientActiveCaption", 0x8000001B},
        {"clGradientInactiveCaption", 0x8000001C}, {"clMenuHighlight", 0x8000001D}, {"clMenuBar", 0x8000001E},
    };
    for (const auto &c : table) {
        const char *name = ColorToIdent(TColor(c.Value));
        ASSERT_NE(name, nullptr) << c.Name;
        EXPECT_STREQ(name, c.Name);
        TColor v = 0;
        ASSERT_TRUE(IdentToColor(c.Name, &v)) << c.Name;
        EXPECT_EQ(uint32_t(v), c.Value) << c.Name;
    }
    EXPECT_EQ(ColorToIdent(TColor(0x80000019)), nullptr);
    EXPECT_EQ(ColorToIdent(0x010203), nullptr);
}

} // namespace
