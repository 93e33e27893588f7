// The settings dialog's rules: the repairs on the way in, the checks and clamps of OK,
// the serial, the template list, the web address and what shows.
#include "shell/ProgramSettings.h"
#include "shell/SettingsModel.h"
#include "shell/TextLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TStoreContext Context()
{
    TStoreContext c;
    c.ScreenDpi = 96;
    c.Today = QDate(2026, 12, 27);
    return c;
}

TEST(SettingsModel, LoadRepairsStayInTheSettings)
{
    TProgramSettings s;
    s.AutoOutputFormat = 0;
    s.AutoSubSampling = 5;
    s.DelayBeforeCapture = 11;
    s.DelayBeforeScroll = 13;
    TSettingsForm f = LoadSettingsForm(s, false, false);
    EXPECT_EQ(s.AutoOutputFormat, 3) << "no BMP offered: PNG";
    EXPECT_EQ(f.OutputFormat, 2) << "the PNG item without the BMP item";
    EXPECT_EQ(s.AutoSubSampling, 0);
    EXPECT_EQ(s.DelayBeforeCapture, 0);
    EXPECT_EQ(s.DelayBeforeScroll, 1);
    // OK writes PNG back as 3.
    StoreSettingsForm(f, s, [] {
        TStoreContext c = Context();
        c.SupportBMP = false;
        return c;
    }());
    EXPECT_EQ(s.AutoOutputFormat, 3);

    // With BMP the stored code is the index, and in-range values are left alone.
    TProgramSettings t;
    t.AutoOutputFormat = 0;
    t.DelayBeforeCapture = 10;
    t.DelayBeforeScroll = 12;
    f = LoadSettingsForm(t, true, true);
    EXPECT_EQ(f.OutputFormat, 0);
    EXPECT_EQ(t.DelayBeforeCapture, 10);
    EXPECT_EQ(t.DelayBeforeScroll, 12);
    EXPECT_TRUE(f.RunWhenWinStarts);
}

TEST(SettingsModel, OkChecksInTheirOrder)
{
    QTemporaryDir dir;
    const QString tool = dir.filePath("tool"), text = dir.filePath("notes");
    for (const QString &p : {tool, text}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile(tool).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto identity = [](const QString &t) { return t; };
    struct {
        const char *Name;
        QString Template, Program;
        bool ToExe;
        QString Folder;
        TSettingsProblem Problem;
        int Page;
    } cases[] = {
        {"empty template", "  ", "", false, "", TSettingsProblem::Template, 2},
        {"backslash", "a\\b", "", false, "", TSettingsProblem::Template, 2},
        {"slash", "a/b", "", false, "", TSettingsProblem::Template, 2},
        {"star", "a*", "", false, "", TSettingsProblem::Template, 2},
        {"template first", "", "", true, dir.filePath("missing"), TSettingsProblem::Template, 2},
        {"program missing", "$Y", dir.filePath("none"), true, "", TSettingsProblem::Program, 3},
        {"program blank", "$Y", "  ", true, "", TSettingsProblem::Program, 3},
        {"not executable", "$Y", text, true, "", TSettingsProblem::Program, 3},
        {"program only checked when wanted", "$Y", dir.filePath("none"), false, "", TSettingsProblem::None, -1},
        {"program there", "$Y", tool, true, "", TSettingsProblem::None, -1},
        {"folder missing", "$Y", "", false, dir.filePath("a/b"), TSettingsProblem::Folder, 3},
        {"folder there", "$Y", "", false, dir.path(), TSettingsProblem::None, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TSettingsForm f;
        f.FilenameTemplate = c.Template;
        f.AutoToExE = c.ToExe;
        f.AutoExeFile = c.Program;
        f.OutputFolder = c.Folder;
        const TSettingsCheck r = CheckSettingsForm(f, identity);
        EXPECT_EQ(r.Problem, c.Problem);
        EXPECT_EQ(r.Page, c.Page);
        if (c.Problem == TSettingsProblem::Folder) {
            EXPECT_EQ(r.Folder, c.Folder);
        }
    }
    // The folder is checked as the path templates expand.
    TSettingsForm f;
    f.FilenameTemplate = "$Y";
    f.OutputFolder = " %X% ";
    EXPECT_EQ(CheckSettingsForm(f, [&](const QString &t) { return t == "%X%" ? dir.path() : QString("/nowhere"); })
                  .Problem,
              TSettingsProblem::None);
}

TEST(SettingsModel, OkClamps)
{
    struct {
        const char *Name;
        std::function<void(TSettingsForm &)> Set;
        std::function<bool(const TProgramSettings &)> Holds;
    } cases[] = {
        {"JPEG below 10", [](TSettingsForm &f) { f.JpegQualityList = "5"; },
         [](const TProgramSettings &s) { return s.AutoJPEGQuality == 90; }},
        {"JPEG not a number", [](TSettingsForm &f) { f.JpegQualityList = "best"; },
         [](const TProgramSettings &s) { return s.AutoJPEGQuality == 90; }},
        {"JPEG typed", [](TSettingsForm &f) { f.JpegQualityList = " 100 "; },
         [](const TProgramSettings &s) { return s.AutoJPEGQuality == 100; }},
        {"JPEG 10 kept", [](TSettingsForm &f) { f.JpegQualityList = "10"; },
         [](const TProgramSettings &s) { return s.AutoJPEGQuality == 10; }},
        {"GIF colours", [](TSettingsForm &f) { f.GifQualityList = 7; },
         [](const TProgramSettings &s) { return s.AutoGIFColor == 6; }},
        {"format", [](TSettingsForm &f) { f.OutputFormat = 6; },
         [](const TProgramSettings &s) { return s.AutoOutputFormat == 3; }},
        {"fixed size small", [](TSettingsForm &f) { f.FixedSizeW = 3; f.FixedSizeH = 5; },
         [](const TProgramSettings &s) { return s.FixedSizeW == 5 && s.FixedSizeH == 5; }},
        {"fixed size large", [](TSettingsForm &f) { f.FixedSizeW = 20000; f.FixedSizeH = 10000; },
         [](const TProgramSettings &s) { return s.FixedSizeW == 10000 && s.FixedSizeH == 10000; }},
        {"DPI 7", [](TSettingsForm &f) { f.DPIValue = "7"; }, [](const TProgramSettings &s) { return s.DPI == 96; }},
        {"DPI 5000", [](TSettingsForm &f) { f.DPIValue = "5000"; },
         [](const TProgramSettings &s) { return s.DPI == 5000; }},
        {"DPI not a number", [](TSettingsForm &f) { f.DPIValue = "x"; },
         [](const TProgramSettings &s) { return s.DPI == 96; }},
        {"port not a number", [](TSettingsForm &f) { f.FTPPort = "ftp"; },
         [](const TProgramSettings &s) { return s.FTPPort == 21; }},
        {"port", [](TSettingsForm &f) { f.FTPPort = "2121"; },
         [](const TProgramSettings &s) { return s.FTPPort == 2121; }},
        {"delays", [](TSettingsForm &f) { f.DelayBeforeCapture = -1; f.DelayBeforeScroll = -1; },
         [](const TProgramSettings &s) { return s.DelayBeforeCapture == 0 && s.DelayBeforeScroll == 0; }},
        {"FTP fields",
         [](TSettingsForm &f) {
             f.FTPServer = " ftp://Host\\pub ";
             f.FTPFolder = " a\\b ";
             f.FTPURL = " http://Host\\pub ";
             f.FTPUser = " me ";
             f.FTPPW = " pw ";
         },
         [](const TProgramSettings &s) {
             return s.FTPServer == "Host/pub" && s.FTPFolder == "a/b" && s.FTPURL == "http://Host/pub/" &&
                    s.FTPUser == "me" && s.FTPPW == "pw";
         }},
        {"address empty stays empty", [](TSettingsForm &f) { f.FTPURL = "  "; },
         [](const TProgramSettings &s) { return s.FTPURL.isEmpty(); }},
        {"hair type", [](TSettingsForm &f) { f.MagnifierHairType = 0; },
         [](const TProgramSettings &s) { return s.MagnifierHairType == 1; }},
        {"output folder gets its separator", [](TSettingsForm &f) { f.OutputFolder = " /tmp/out "; },
         [](const TProgramSettings &s) { return s.AutoOutputFolder == "/tmp/out/"; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TProgramSettings s;
        TSettingsForm f = LoadSettingsForm(s, true, false);
        c.Set(f);
        StoreSettingsForm(f, s, Context());
        EXPECT_TRUE(c.Holds(s));
    }
}

TEST(SettingsModel, SerialTakesTodayOnlyWhenChanged)
{
    struct {
        QString Typed;
        int Stored, Serial;
        QString Date;
    } cases[] = {
        {"5", 1, 5, "20261227"},
        {" 1 ", 1, 1, "20200101"}, // unchanged: the stored date stays
        {"many", 3, 1, "20261227"}, // not a number: 1
        {"many", 1, 1, "20200101"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        TProgramSettings s;
        s.AutoSerial = c.Stored;
        s.AutoDaTeOfSerial = "20200101";
        TSettingsForm f = LoadSettingsForm(s, true, false);
        f.SNEdit = c.Typed;
        StoreSettingsForm(f, s, Context());
        EXPECT_EQ(s.AutoSerial, c.Serial);
        EXPECT_EQ(s.AutoDaTeOfSerial, c.Date);
    }
}

TEST(SettingsModel, FillTemplateList)
{
    TProgramSettings s;
    EXPECT_EQ(FillTemplateList(s), DefaultFilenameTemplates());
    EXPECT_EQ(LinesOfText(s.TemplateList), DefaultFilenameTemplates()) << "written into the setting";
    s.TemplateList = "a#\r\nb\r\n";
    EXPECT_EQ(FillTemplateList(s), (QStringList{"a#", "b", "%USERNAME%_$Y-$M-$D_$H$N$S"}));
    s.TemplateList = "x_%username%\r\n";
    EXPECT_EQ(FillTemplateList(s), QStringList{"x_%username%"}) << "any letter case counts";
    EXPECT_EQ(s.TemplateList, QString("x_%username%\r\n"));
}

TEST(SettingsModel, WebAddress)
{
    EXPECT_EQ(FTPWebAddress("FTP://Host\\pub", "a\\b"), QString("http://Host/pub/a/b/"));
    EXPECT_EQ(FTPWebAddress("host", ""), QString("http://host/"));
    EXPECT_EQ(FTPWebAddress(" http://host/ ", " / "), QString("http://host/"));
    EXPECT_EQ(FTPWebAddress("", "a"), QString());
}

TEST(SettingsModel, TemplateRows)
{
    struct {
        QString Template, Serial;
        bool Row, Reset, AutoReset, HelpUp;
    } cases[] = {
        {"ScreenShot#####", "1", true, false, false, false},
        {"ScreenShot#####", "7", true, true, false, false},
        {"$Y$d_#", " 1 ", true, false, true, false},
        {"$Y-$M-$D", "5", false, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Template.toStdString());
        const TTemplateRows r = TemplateRowsOf(c.Template, c.Serial);
        EXPECT_EQ(r.Serial, c.Row);
        EXPECT_EQ(r.Reset, c.Reset);
        EXPECT_EQ(r.AutoReset, c.AutoReset);
        EXPECT_EQ(r.HelpUp, c.HelpUp);
    }
}

TEST(SettingsModel, FormatBlockShowsOneQualityList)
{
    struct {
        int Code;
        TQualityList Quality;
        const char *Label;
        bool Sub, Pdf, Gray;
    } cases[] = {
        {0, TQualityList::BMP, "颜色：", false, false, true},  {1, TQualityList::GIF, "颜色：", false, false, true},
        {2, TQualityList::JPEG, "品质：", true, false, true},  {3, TQualityList::PNG, "颜色：", false, false, true},
        {4, TQualityList::TIF, "颜色：", false, false, true},  {5, TQualityList::None, "", false, true, false},
    };
    for (const auto &c : cases) {
        const TFormatBlock b = FormatBlockOf(c.Code);
        EXPECT_EQ(b.Quality, c.Quality) << c.Code;
        EXPECT_EQ(b.Label15, QString::fromUtf8(c.Label)) << c.Code;
        EXPECT_EQ(b.Subsampling, c.Sub) << c.Code;
        EXPECT_EQ(b.PdfSetup, c.Pdf) << c.Code;
        EXPECT_EQ(b.Gray, c.Gray) << c.Code;
    }
}

TEST(SettingsModel, HairTypeAndFormatIndex)
{
    EXPECT_EQ(HairTypeOfIndex(0), 1);
    EXPECT_EQ(HairTypeOfIndex(1), 2);
    EXPECT_EQ(HairTypeOfIndex(2), 0);
    for (int stored : {0, 3, -1, 9})
        EXPECT_EQ(HairTypeIndexOf(stored), 2) << stored;
    EXPECT_EQ(HairTypeIndexOf(1), 0);
    EXPECT_EQ(HairTypeIndexOf(2), 1);
    EXPECT_EQ(FormatIndexOfCode(5, false), 4);
    EXPECT_EQ(FormatCodeOfIndex(4, false), 5);
    EXPECT_EQ(FormatCodeOfIndex(4, true), 4);
}

} // namespace
