#include "shell/KorvexUtils.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(KorvexUtilsText, FormatPlaceholders)
{
    const struct {
        QString T, A, B, C, Want;
    } cases[] = {
        {"%1% of %2% (%3%)", "1", "5", "x", "1 of 5 (x)"},
        {"%1%%1%", "a", "", "", "aa"},
        {"%1%: %2% %3%", "", "", "", ": %2% %3%"},     // empty 2 and 3 leave their marks
        {"%1%: %2% %3%", "f", "", "z", "f: %2% z"},
        {"no marks", "a", "b", "c", "no marks"},
        {"%4% %1", "a", "b", "c", "%4% %1"},
        {"%1%", "%2%", "two", "", "%2%"},             // a substituted text is not scanned again
        {"\"%1%\" 已成功创建！", "a b.pdf", "", "", "\"a b.pdf\" 已成功创建！"},
        {"", "a", "b", "c", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatPlaceholders(c.T, c.A, c.B, c.C), c.Want) << c.T.toStdString();
}

TEST(KorvexUtilsText, IsIntegerText)
{
    const struct {
        QString Text;
        bool Want;
    } cases[] = {
        {"0", true},        {"123", true},          {"-5", true},       {"+7", true},
        {"  42", true},     {"42 ", false},         {"", false},        {" ", false},
        {"-", false},       {"1.5", false},         {"1e3", false},     {"abc", false},
        {"2147483647", true}, {"2147483648", false}, {"-2147483648", true}, {"-2147483649", false},
        {"$1F", true},      {"0x1f", true},         {"$", false},       {"0x", false},
        {"$FFFFFFFF", true}, {"$100000000", false}, {"１２", false},     {"12a", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsIntegerText(c.Text), c.Want) << "'" << c.Text.toStdString() << "'";
}

TEST(KorvexUtilsText, ColorToHexRGB)
{
    const struct {
        QColor C;
        QString Want;
    } cases[] = {
        {QColor(0, 0, 255), "0000FF"},   {QColor(255, 0, 0), "FF0000"},
        {QColor(0x12, 0xab, 0xcd), "12ABCD"}, {QColor(0, 0, 0), "000000"},
        {QColor(255, 255, 255, 0), "FFFFFF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorToHexRGB(c.C), c.Want);
}

TEST(KorvexUtilsText, RoundFloatText)
{
    const struct {
        int Precision, Digits;
        double Value;
        QString Want;
    } cases[] = {
        {15, 2, 3.14159, "3.14"},
        {15, 2, 2.5, "2.5"},          // trailing zeros go
        {15, 0, 2.6, "3"},
        {15, 3, 1.0, "1"},
        {15, 1, -0.04, "0"},          // no negative zero
        {4, 2, 1234.567, "1235"},     // four significant digits first
        {3, 4, 0.0012345, "0.0012"},
        {15, 2, 72.0, "72"},
        {15, 6, 0.00001, "1E-5"},     // general notation switches to an exponent
        {15, 0, 1e20, "1E20"},
        {15, 2, 1.005e3, "1005"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundFloatText(c.Precision, c.Digits, c.Value), c.Want)
            << c.Precision << "/" << c.Digits << " " << c.Value;
}

TEST(KorvexUtilsText, NumbersIgnoreTheLocale)
{
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(RoundFloatText(15, 2, 3.14159), "3.14");
    EXPECT_EQ(FormatSizeKB(" ", 5120), "5.00 KB");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(KorvexUtilsText, FormatSizeKB)
{
    const struct {
        QString Sep;
        int64_t Size;
        QString Want;
    } cases[] = {
        {" ", 0, "0.00 KB"},
        {" ", 1, "0.00 KB"},          // rounded down
        {" ", 1023, "0.99 KB"},
        {" ", 1024, "1.00 KB"},
        {" ", 10239, "9.99 KB"},      // the last size with two decimals
        {" ", 10240, "10.0 KB"},      // one decimal from here
        {" ", 102399, "99.9 KB"},
        {" ", 102400, "100 KB"},      // whole numbers, rounded up
        {" ", 102401, "101 KB"},
        {"", 1048576, "1,024KB"},     // thousands separated
        {" ", 5368709120LL, "5,242,880 KB"}, // 5 GiB: sizes are 64-bit
        {"&nbsp;", 2048, "2.00&nbsp;KB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatSizeKB(c.Sep, c.Size), c.Want) << c.Size;
}

TEST(KorvexUtilsText, ShadowParamsText)
{
    EXPECT_EQ(ShadowParamsToStr(TShadowParams{3, 2, 2, 80}), "2,2,3,80");
    EXPECT_EQ(ShadowParamsToStr(TShadowParams{7, -1, 6, 100}), "-1,6,7,100");
    const TShadowParams d; // the defaults when the text says nothing
    EXPECT_EQ(d, (TShadowParams{4, 3, 3, 80}));

    const struct {
        QString Text;
        TShadowParams Want; // Blur, HorzDepth, VertDepth, Intensity
    } cases[] = {
        {"5", {4, 3, 3, 80}},
        {"", {4, 3, 3, 80}},
        {"5,6", {4, 5, 3, 80}},
        {"5,6,", {4, 5, 6, 80}},
        {"5,6,7,8", {7, 5, 6, 8}},
        {"5,6,x,9", {3, 5, 6, 9}},
        {"x,y,7,z", {7, 3, 3, 3}},
        {"2,2,3,80", {3, 2, 2, 80}},
        {"1,2,3,4,5", {3, 1, 2, 3}},   // a fourth comma makes the intensity unreadable
        {",,,", {3, 3, 3, 3}},
        {"-2,-3,0,255", {0, -2, -3, 255}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToShadowParams(c.Text), c.Want) << c.Text.toStdString();
    for (const TShadowParams &p : {TShadowParams{0, 0, 0, 0}, TShadowParams{12, -4, 9, 55}})
        EXPECT_EQ(StrToShadowParams(ShadowParamsToStr(p)), p);
}

TEST(KorvexUtilsText, ShadowTextKeepsAtMostAHundredCharacters)
{
    // After the first comma only 100 characters are looked at; leading blanks are
    // allowed in a number, so the intensity's last digit shows where the cut falls.
    EXPECT_EQ(StrToShadowParams("1,2,3," + QString(95, u' ') + "9").Intensity, 9); // 100 kept
    EXPECT_EQ(StrToShadowParams("1,2,3," + QString(96, u' ') + "9").Intensity, 3); // 9 cut off
}

TEST(KorvexUtilsText, SetFontAntialiased)
{
    QFont f("Arial", 10);
    f.setStyleStrategy(QFont::NoAntialias);
    SetFontAntialiased(f);
    EXPECT_TRUE(f.styleStrategy() & QFont::PreferAntialias);
    EXPECT_FALSE(f.styleStrategy() & QFont::NoAntialias);
    EXPECT_EQ(f.family(), "Arial");
    EXPECT_EQ(f.pointSize(), 10);
}

} // namespace

namespace {

TEST(KorvexUtilsText, SettingsColours)
{
    const struct {
        TColor C;
        QString Hex;
    } cases[] = {
        {clRed, "FF0000"}, {clBlue, "0000FF"}, {clLime, "00FF00"}, {0x00332211, "112233"},
        {clWhite, "FFFFFF"}, {clBlack, "000000"}, {13158600, "C8C8C8"},
        {clNone, "000000"}, {clDefault, "000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorToHexRGB(c.C), c.Hex) << std::hex << c.C;
    EXPECT_EQ(RGBFromTColor(0x00332211), PxRGB(0x11, 0x22, 0x33));
    // System colours come from the palette.
    const QPalette pal = QGuiApplication::palette();
    EXPECT_EQ(ColorFromTColor(SystemColor(5)).rgb(), pal.color(QPalette::Active, QPalette::Base).rgb());
    EXPECT_EQ(ColorFromTColor(SystemColor(15)).rgb(), pal.color(QPalette::Active, QPalette::Button).rgb());
    EXPECT_EQ(ColorFromTColor(SystemColor(13)).rgb(), pal.color(QPalette::Active, QPalette::Highlight).rgb());
    EXPECT_EQ(ColorFromTColor(SystemColor(200)), QColor(0, 0, 0));
}

} // namespace
