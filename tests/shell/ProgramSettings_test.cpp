// Both settings objects through their streams: every property survives a round trip,
// a file cut anywhere is refused whole, the start-up repairs.

#include "shell/ProgramSettings.h"
#include "shell/TextBoardSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

template <class T>
bool SameValue(const T &a, const T &b, const TSettingsProperty<T> &p)
{
    return std::visit([&](auto member) { return a.*member == b.*member; }, p.Member);
}

// Gives every property a value other than its default, of every stream form in turn.
template <class T>
void FillDistinct(T &o)
{
    const T defaults;
    int i = 0;
    for (const auto &p : T::Properties()) {
        ++i;
        switch (p.Kind) {
        case TSettingKind::Int: {
            int32_t &v = o.*std::get<int32_t T::*>(p.Member);
            const int32_t choices[] = {-i, 1000 + i, 100000 * i, -40000 - i};
            v = choices[i % 4];
            if (v == defaults.*std::get<int32_t T::*>(p.Member))
                v += 1;
            break;
        }
        case TSettingKind::Color: {
            int32_t &v = o.*std::get<int32_t T::*>(p.Member);
            const TColor choices[] = {clTeal, 0x010203 + i, SystemColor(i % 31), clNone};
            v = choices[i % 4];
            if (v == defaults.*std::get<int32_t T::*>(p.Member))
                v = clNavy;
            break;
        }
        case TSettingKind::Bool: o.*std::get<bool T::*>(p.Member) = !(defaults.*std::get<bool T::*>(p.Member)); break;
        case TSettingKind::Font: o.*std::get<TFontStyles T::*>(p.Member) = TFontStyles(i % 15 + 1) == fsBold ? 15 : TFontStyles(i % 15 + 1); break;
        case TSettingKind::Str:
        case TSettingKind::WStr: {
            const QString choices[] = {QStringLiteral("v%1").arg(i), QString(300 + i, QChar('x')),
                                       QString::fromUtf8("路径\\文件%1").arg(i), QString::fromUtf8("é%1 ab").arg(i)};
            o.*std::get<QString T::*>(p.Member) = choices[i % 4];
            break;
        }
        }
        ASSERT_FALSE(SameValue(o, defaults, p)) << p.Name;
    }
}

TPasswordCodec TaggingCodec()
{
    return TPasswordCodec{[](const QString &s) { return "enc:" + s; },
                          [](const QString &s) { return s.startsWith("enc:") ? s.mid(4) : s; }};
}

TEST(SettingsObject, EveryProgramPropertyRoundTrips)
{
    TProgramSettings a;
    FillDistinct(a);
    auto b = TProgramSettings::ReadFromStream(a.WriteToStream(TaggingCodec()), TaggingCodec());
    ASSERT_TRUE(b);
    for (const auto &p : TProgramSettings::Properties())
        EXPECT_TRUE(SameValue(a, *b, p)) << p.Name;
}

TEST(SettingsObject, EveryBoardPropertyRoundTrips)
{
    TTextBoardSettings a;
    FillDistinct(a);
    auto b = TTextBoardSettings::ReadFromStream(a.WriteToStream());
    ASSERT_TRUE(b);
    for (const auto &p : TTextBoardSettings::Properties())
        EXPECT_TRUE(SameValue(a, *b, p)) << p.Name;
}

TEST(SettingsObject, DefaultsRoundTrip)
{
    const TProgramSettings a;
    auto b = TProgramSettings::ReadFromStream(a.WriteToStream(TaggingCodec()), TaggingCodec());
    ASSERT_TRUE(b);
    for (const auto &p : TProgramSettings::Properties())
        EXPECT_TRUE(SameValue(a, *b, p)) << p.Name;
}

TEST(SettingsObject, PropertyNamesAreUniqueAndKeepTheirSpelling)
{
    std::set<std::string> names;
    for (const auto &p : TProgramSettings::Properties())
        EXPECT_TRUE(names.insert(p.Name).second) << p.Name;
    for (const char *odd : {"Print_Bottem", "SkinCutomColor", "AutoDaTeOfSerial", "CustomeColors", "LastestFileName",
                            "lastX", "ShowMinizeTip", "Print_DividedbyScreenSize", "AutoToExE"})
        EXPECT_TRUE(names.count(odd)) << odd;
    std::set<std::string> board;
    for (const auto &p : TTextBoardSettings::Properties())
        EXPECT_TRUE(board.insert(p.Name).second) << p.Name;
    EXPECT_TRUE(board.count("SlineShadowValue"));
}

TEST(SettingsObject, AStreamCutAnywhereIsRefused)
{
    TProgramSettings a;
    FillDistinct(a);
    const QByteArray full = a.WriteToStream(TaggingCodec());
    for (qsizetype n = 0; n < full.size(); ++n)
        ASSERT_FALSE(TProgramSettings::ReadFromStream(full.left(n), TaggingCodec())) << "cut at " << n;
    TTextBoardSettings t;
    FillDistinct(t);
    const QByteArray board = t.WriteToStream();
    for (qsizetype n = 0; n < board.size(); ++n)
        ASSERT_FALSE(TTextBoardSettings::ReadFromStream(board.left(n))) << "cut at " << n;
}

TEST(SettingsObject, PasswordGoesThroughTheCodecOnly)
{
    TProgramSettings a;
    a.FTPPW = QStringLiteral("s3cr3t-pw");
    const QByteArray file = a.WriteToStream(TaggingCodec());
    EXPECT_TRUE(file.contains("enc:s3cr3t-pw"));
    EXPECT_EQ(a.FTPPW, QStringLiteral("s3cr3t-pw")) << "the object keeps the password as typed";
    auto b = TProgramSettings::ReadFromStream(file, TaggingCodec());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->FTPPW, QStringLiteral("s3cr3t-pw"));
    // Without a way to protect it the password is left out, never written as typed.
    EXPECT_FALSE(a.WriteToStream(TPasswordCodec{}).contains("s3cr3t"));
    EXPECT_FALSE(a.WriteToStream(TPasswordCodec{}).contains("FTPPW"));
}

// The start-up repairs, one row a case.
struct TRepairCase {
    const char *What;
    std::function<void(TProgramSettings &)> Set;
    std::function<bool(const TProgramSettings &)> AfterLoad;
    std::function<bool(const TProgramSettings &)> AfterPanel; // null: same as after load
    bool OldWindows = false;
};

class LoadRepairs : public ::testing::TestWithParam<TRepairCase> {};

TEST_P(LoadRepairs, Apply)
{
    const TRepairCase &c = GetParam();
    TProgramSettings s;
    c.Set(s);
    TSettingsRepairContext ctx;
    ctx.OldWindows = c.OldWindows;
    ctx.ScreenDpi = 120;
    ctx.DefaultExternalEditors = QStringLiteral("Paint:Program_LocationIs:/usr/bin/pinta\r\n");
    s.ApplyLoadRepairs(ctx);
    EXPECT_TRUE(c.AfterLoad(s)) << c.What << " (after loading)";
    s.ApplyPanelRepairs();
    EXPECT_TRUE((c.AfterPanel ? c.AfterPanel : c.AfterLoad)(s)) << c.What << " (after the panel)";
}

#define CASE(what, set, load) TRepairCase{what, [](TProgramSettings &s) { set; }, [](const TProgramSettings &s) { return load; }, nullptr}
#define CASE2(what, set, load, panel)                                                                   \
    TRepairCase{what, [](TProgramSettings &s) { set; }, [](const TProgramSettings &s) { return load; }, \
                [](const TProgramSettings &s) { return panel; }}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadRepairs,
    ::testing::Values(
        CASE("skin 0 on a new system", s.SkinNO = 0, s.SkinNO == 2),
        TRepairCase{"skin 0 on an old system", [](auto &s) { s.SkinNO = 0; }, [](auto &s) { return s.SkinNO == 3; }, nullptr, true},
        CASE("skin 6", s.SkinNO = 6, s.SkinNO == 2), CASE("skin 5 kept", s.SkinNO = 5, s.SkinNO == 5),
        CASE("skin 1 kept", s.SkinNO = 1, s.SkinNO == 1),
        CASE("scroll delay -1", s.DelayBeforeScroll = -1, s.DelayBeforeScroll == 2),
        CASE("scroll delay 0 kept", s.DelayBeforeScroll = 0, s.DelayBeforeScroll == 0),
        CASE("scroll delay 40 kept", s.DelayBeforeScroll = 40, s.DelayBeforeScroll == 40),
        CASE("destination 10", s.CaptureDestination = 10, s.CaptureDestination == 0),
        CASE("destination -1", s.CaptureDestination = -1, s.CaptureDestination == 0),
        CASE("destination 8 kept", s.CaptureDestination = 8, s.CaptureDestination == 8),
        CASE2("destination 9 never survives a start", (s.CaptureDestination = 9, s.SupportToDraw = true),
              s.CaptureDestination == 9 && !s.SupportToDraw, s.CaptureDestination == 0),
        CASE("capture delay 600 kept", s.DelayBeforeCapture = 600, s.DelayBeforeCapture == 600),
        CASE("capture delay 601", s.DelayBeforeCapture = 601, s.DelayBeforeCapture == 0),
        CASE("capture delay -1", s.DelayBeforeCapture = -1, s.DelayBeforeCapture == 0),
        CASE("template empty", s.FilenameTemplate = "", s.FilenameTemplate == "$Y-$M-$D_$H$N$S"),
        CASE("template of blanks", s.FilenameTemplate = "   ", s.FilenameTemplate == "$Y-$M-$D_$H$N$S"),
        CASE("template of a tab", s.FilenameTemplate = "\t", s.FilenameTemplate == "$Y-$M-$D_$H$N$S"),
        CASE("template kept with its blanks", s.FilenameTemplate = " x ", s.FilenameTemplate == " x "),
        CASE("auto format 6", s.AutoOutputFormat = 6, s.AutoOutputFormat == 3),
        CASE("auto format 5 kept", s.AutoOutputFormat = 5, s.AutoOutputFormat == 5),
        CASE("auto format -1", s.AutoOutputFormat = -1, s.AutoOutputFormat == 3),
        CASE("jpeg 29", s.AutoJPEGQuality = 29, s.AutoJPEGQuality == 90),
        CASE("jpeg 30 kept", s.AutoJPEGQuality = 30, s.AutoJPEGQuality == 30),
        CASE("jpeg 100 kept", s.AutoJPEGQuality = 100, s.AutoJPEGQuality == 100),
        CASE("jpeg 101", s.AutoJPEGQuality = 101, s.AutoJPEGQuality == 90),
        CASE("gif 7", s.AutoGIFColor = 7, s.AutoGIFColor == 6), CASE("gif 0 kept", s.AutoGIFColor = 0, s.AutoGIFColor == 0),
        CASE("magnifier size 10", s.MagnifierSize = 10, s.MagnifierSize == 9),
        CASE("magnifier size 0 kept", s.MagnifierSize = 0, s.MagnifierSize == 0),
        CASE("magnifier shape 4", s.MagnifierShape = 4, s.MagnifierShape == 2),
        CASE("magnifier shape 3 kept", s.MagnifierShape = 3, s.MagnifierShape == 3),
        CASE("magnifier ratio 5", s.MagnifierRatio = 5, s.MagnifierRatio == 1),
        CASE("magnifier ratio -1", s.MagnifierRatio = -1, s.MagnifierRatio == 1),
        CASE("dpi 9", s.DPI = 9, s.DPI == 120), CASE("dpi 10 kept", s.DPI = 10, s.DPI == 10),
        CASE("dpi 5000 kept", s.DPI = 5000, s.DPI == 5000), CASE("dpi 5001", s.DPI = 5001, s.DPI == 120),
        CASE("ftp port 0", s.FTPPort = 0, s.FTPPort == 21), CASE("ftp port -3", s.FTPPort = -3, s.FTPPort == 21),
        CASE("ftp port 1 kept", s.FTPPort = 1, s.FTPPort == 1),
        CASE("no external editors", s.ExProgramsStringText = "",
             s.ExProgramsStringText == "Paint:Program_LocationIs:/usr/bin/pinta\r\n"),
        CASE("a single blank stays", s.ExProgramsStringText = " \r\n", s.ExProgramsStringText == " \r\n"),
        CASE("tips forced on", (s.TipsOnWindows = false, s.TipsOnRectangle = false, s.TipsOnFreehand = false),
             s.TipsOnWindows && s.TipsOnRectangle && s.TipsOnFreehand),
        CASE("drawing board destination not offered", s.SupportToDraw = true, !s.SupportToDraw),
        CASE2("minimise at start-up cleared by the panel", s.MinimizeAtStartUp = true, s.MinimizeAtStartUp, !s.MinimizeAtStartUp),
        CASE2("select mode 0 becomes 1", s.SelectMode = 0, s.SelectMode == 0, s.SelectMode == 1),
        CASE("select mode 3 kept", s.SelectMode = 3, s.SelectMode == 3),
        CASE("slot 7 keeps an arrow key", s.HotkeyCode7 = 38, s.HotkeyCode7 == 38),
        CASE("values without a repair are kept", (s.RulerW = -5, s.JPEGQuality = 1000), s.RulerW == -5 && s.JPEGQuality == 1000)));

#undef CASE
#undef CASE2

} // namespace
