#include "output/ScanSave.h"

#include "shell/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

TScanFileNamer Namer(int start, int inc, int digits, const QSet<QString> &present)
{
    TScanFileNamer n;
    n.OutputFolder = QStringLiteral("/out/");
    n.BaseName = QStringLiteral("ScanImage");
    n.Extension = QStringLiteral(".jpg");
    n.Counter = start;
    n.Start = start;
    n.Inc = inc;
    n.Digits = digits;
    n.Exists = [present](const QString &f) { return present.contains(f); };
    return n;
}

TPxBitmap Colour(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x + y));
    return b;
}

TPxBitmap Mono(int w, int h)
{
    TPxBitmap b(w, h, px1bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, ((x / 8 + y / 8) & 1) ? PxRGB(255, 255, 255) : PxRGB(0, 0, 0));
    return b;
}

} // namespace

TEST(ScanSave, CountedNames)
{
    {
        // An existing first name is skipped; the remembered start continues after the last.
        TScanFileNamer n = Namer(1, 1, 3, {QStringLiteral("/out/ScanImage001.jpg")});
        EXPECT_EQ(n.Make(0), "/out/ScanImage002.jpg");
        EXPECT_EQ(n.Make(1), "/out/ScanImage003.jpg");
        EXPECT_EQ(n.Make(2), "/out/ScanImage004.jpg");
        EXPECT_EQ(n.Start, 5);
    }
    {
        // Counting down; the remembered start never goes below 1.
        TScanFileNamer n = Namer(3, -1, 2, {});
        EXPECT_EQ(n.Make(0), "/out/ScanImage03.jpg");
        EXPECT_EQ(n.Make(1), "/out/ScanImage02.jpg");
        EXPECT_EQ(n.Make(2), "/out/ScanImage01.jpg");
        EXPECT_EQ(n.Start, 1);
    }
    {
        TScanFileNamer n = Namer(1, 1, 0, {});
        EXPECT_EQ(n.Make(0), "/out/ScanImage.jpg");
        EXPECT_EQ(n.Make(1), "/out/ScanImage[2].jpg");
        EXPECT_EQ(n.Make(2), "/out/ScanImage[3].jpg");
    }
    {
        // Names compare exactly: another letter case is another file.
        TScanFileNamer n = Namer(1, 1, 3, {QStringLiteral("/out/scanimage001.jpg")});
        EXPECT_EQ(n.Make(0), "/out/ScanImage001.jpg");
    }
}

TEST(ScanSave, CheckOverwriteAnswers)
{
    TScanSaveChoices c;
    c.Format = sfJPEG;
    c.Digits = 3;
    c.Skip = false;
    const QString folder = QStringLiteral("/out/");
    const QSet<QString> present = {"/out/ScanImage001.jpg", "/out/ScanImage003.jpg"};
    const auto exists = [present](const QString &f) { return present.contains(f); };
    struct Case {
        const char *name;
        std::vector<int> answers;
        bool result;
        std::vector<bool> toSave;
        int asked;
    } cases[] = {
        {"yes to both", {QMessageBox::Yes, QMessageBox::Yes}, true, {true, true, true}, 2},
        {"no to the first", {QMessageBox::No, QMessageBox::Yes}, true, {false, true, true}, 2},
        {"yes to all stops asking", {QMessageBox::YesToAll}, true, {true, true, true}, 1},
        {"cancel saves nothing", {QMessageBox::Cancel}, false, {false, true, true}, 1},
    };
    for (const Case &k : cases) {
        std::vector<bool> toSave(3, true);
        int asked = 0;
        const bool r = ScanCheckOverwrite(c, folder, QStringLiteral("ScanImage"), toSave,
                                          [&](const QString &, bool several) {
                                              EXPECT_TRUE(several);
                                              return k.answers[size_t(asked++)];
                                          },
                                          exists);
        EXPECT_EQ(r, k.result) << k.name;
        if (k.result) {
            EXPECT_EQ(toSave, k.toSave) << k.name;
        }
        EXPECT_EQ(asked, k.asked) << k.name;
    }
    // Skipping with a counter asks nothing.
    c.Skip = true;
    std::vector<bool> toSave(3, true);
    EXPECT_TRUE(ScanCheckOverwrite(c, folder, "ScanImage", toSave, [](const QString &, bool) { return 0; }, exists));
    // One multi-page name, declined: nothing left to save.
    c.Skip = false;
    c.Format = sfPDF;
    c.MultiPage = true;
    const QSet<QString> pdf = {"/out/ScanImage001.pdf"};
    std::vector<bool> all(3, true);
    EXPECT_FALSE(ScanCheckOverwrite(
        c, folder, "ScanImage", all,
        [](const QString &n, bool several) {
            EXPECT_FALSE(several);
            EXPECT_EQ(n, "/out/ScanImage001.pdf");
            return int(QMessageBox::No);
        },
        [pdf](const QString &f) { return pdf.contains(f); }));
}

TEST(ScanSave, ReportListsNamesAndCountsFailures)
{
    TScanSaveResult r;
    for (int i = 1; i <= 12; ++i)
        r.SavedFiles << QStringLiteral("/out/ScanImage%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    r.SavedCount = 12;
    bool err = true;
    const QString all = ScanSaveReport(r, 12, err);
    EXPECT_FALSE(err);
    EXPECT_TRUE(all.startsWith(QStringLiteral("12 个图像已成功保存到：")));
    EXPECT_TRUE(all.contains(QStringLiteral("ScanImage009.jpg\n...\nScanImage012.jpg")));
    EXPECT_FALSE(all.contains(QStringLiteral("ScanImage010.jpg")));
    EXPECT_FALSE(all.contains(QStringLiteral("/out/")));
    const QString some = ScanSaveReport(r, 14, err);
    EXPECT_TRUE(some.startsWith(QStringLiteral("2 个图像保存失败！\n\n12 个图像已成功保存到：")));
    TScanSaveResult none;
    EXPECT_EQ(ScanSaveReport(none, 3, err), QStringLiteral("3 个图像保存失败！"));
    EXPECT_TRUE(err);
}

TEST(ScanSave, SettingsOfOlderFormsAreMended)
{
    TProgramSettings s;
    struct Case {
        int stored, item;
    } q[] = {{30, 2}, {10, 0}, {80, 7}, {0, 1}, {5, 6}, {90, 2}, {-3, 2}};
    for (auto c : q)
        EXPECT_EQ(ScanQualityItemOfSetting(c.stored), c.item) << c.stored;
    s.ScanInc = 0;
    s.ScanFormat = 9;
    s.ScanFN = QStringLiteral("   Report");
    TScanSaveChoices c = LoadScanSaveChoices(s);
    EXPECT_EQ(c.Inc, 1);
    EXPECT_EQ(c.Format, 3);
    EXPECT_EQ(c.FileName, "Report");
    c.JpegQ = 4;
    StoreScanSaveChoices(c, s);
    EXPECT_EQ(s.ScanJpegQ, 50);
    EXPECT_EQ(ScanIncrementStep(1, -1), -1);
    EXPECT_EQ(ScanIncrementStep(-1, 1), 1);
    EXPECT_EQ(ScanIncrementStep(2, 1), 2);
    EXPECT_EQ(ScanCounterSample(7, 3, sfTIFF), "007.tif");
    EXPECT_EQ(ScanCounterSample(7, 0, sfPNG), ".png");
    int w = 0, h = 0;
    ScanPdfPageSize(2550, 3300, 300, w, h);
    EXPECT_EQ(w, 612);
    EXPECT_EQ(h, 792);
    ScanPdfPageSize(96, 192, 20, w, h);
    EXPECT_EQ(w, 72);
    EXPECT_EQ(h, 144);
}

class ScanSaveFiles : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Folder() const { return Dir.path() + u'/'; }
    TScanSaveResult Save(TScanSaveChoices c, std::vector<TPxBitmap> &bitmaps, int dpi, const QString &base = "ScanImage")
    {
        std::vector<TScanPageToSave> pages;
        for (auto &b : bitmaps)
            pages.push_back({&b, dpi});
        return SaveScanPages(c, Folder(), base, pages, std::vector<bool>(bitmaps.size(), true));
    }
};

TEST_F(ScanSaveFiles, MultiPagePdfIsOneFileWithPageSizesByResolution)
{
    TScanSaveChoices c;
    c.Format = sfPDF;
    c.MultiPage = true;
    c.PdfQ = 2;
    std::vector<TPxBitmap> pages = {Colour(2550, 330), Colour(255, 330), Mono(300, 300)};
    const auto r = Save(c, pages, 300);
    ASSERT_EQ(r.SavedCount, 3);
    ASSERT_EQ(r.SavedFiles.size(), 1);
    const QString info = Tool("pdfinfo", {r.SavedFiles[0]});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 79\\.2 pts|Page size:\\s+612 x 79 pts")))
        << info.toStdString();
    const QString list = Tool("pdfimages", {"-list", r.SavedFiles[0]});
    EXPECT_EQ(list.count(QStringLiteral(" jpeg ")), 2) << list.toStdString();
    EXPECT_EQ(list.count(QStringLiteral(" ccitt ")), 1) << list.toStdString();
    EXPECT_EQ(r.NextStart, 2);
}

TEST_F(ScanSaveFiles, PdfQualitiesPickTheirCodings)
{
    struct Case {
        int item;
        const char *coding;
    } cases[] = {{0, " image "}, {2, " jpeg "}, {kScanPdfBlackWhiteItem, " ccitt "}};
    for (const auto &k : cases) {
        TScanSaveChoices c;
        c.Format = sfPDF;
        c.MultiPage = false;
        c.Digits = 0;
        c.PdfQ = k.item;
        std::vector<TPxBitmap> pages = {Colour(120, 90)};
        const auto r = Save(c, pages, 20, QStringLiteral("q%1").arg(k.item));
        ASSERT_EQ(r.SavedFiles.size(), 1);
        const QString list = Tool("pdfimages", {"-list", r.SavedFiles[0]});
        EXPECT_TRUE(list.contains(k.coding)) << k.item << list.toStdString();
        // 20 dpi counts as 96: 120 x 90 pixels make 90 x 67.5 points.
        EXPECT_TRUE(Tool("pdfinfo", {r.SavedFiles[0]}).contains(QRegularExpression("Page size:\\s+90 x 6[78]")));
        if (k.item == 2) {
            // The JPEG inside is quality 90.
            Tool("pdfimages", {"-j", r.SavedFiles[0], Dir.filePath("x")});
            EXPECT_EQ(Tool("identify", {"-format", "%Q", Dir.filePath("x-000.jpg")}).trimmed(), "90");
        }
    }
}

TEST_F(ScanSaveFiles, TiffCompressionsSingleAndMultiPage)
{
    struct Case {
        int item;
        const char *scheme;
    } cases[] = {{0, "None"}, {1, "LZW"}, {2, "JPEG"}, {3, "CCITT Group 3"}, {4, "CCITT Group 4"}};
    for (const auto &k : cases) {
        for (bool multi : {false, true}) {
            TScanSaveChoices c;
            c.Format = sfTIFF;
            c.TiffQ = k.item;
            c.MultiPage = multi;
            std::vector<TPxBitmap> pages = {Colour(64, 48), Colour(32, 40)};
            const auto r = Save(c, pages, 150, QStringLiteral("t%1%2").arg(k.item).arg(multi));
            ASSERT_EQ(r.SavedCount, 2) << k.item;
            ASSERT_EQ(r.SavedFiles.size(), multi ? 1 : 2) << k.item;
            const QString info = Tool("tiffinfo", {r.SavedFiles[0]});
            EXPECT_EQ(info.count(QStringLiteral("Compression Scheme: ") + k.scheme), multi ? 2 : 1)
                << k.item << " " << multi << info.toStdString();
            EXPECT_TRUE(info.contains("Resolution: 150, 150")) << info.toStdString();
        }
    }
}

TEST_F(ScanSaveFiles, JpegQualityAndPngAreReadByTheTools)
{
    TScanSaveChoices c;
    c.Format = sfJPEG;
    c.JpegQ = 4; // 80
    c.FileName = QStringLiteral("report.tif");
    std::vector<TPxBitmap> pages = {Colour(80, 60), Colour(80, 60), Colour(80, 60)};
    const auto r = Save(c, pages, 200, QStringLiteral("report"));
    ASSERT_EQ(r.SavedFiles.size(), 3);
    EXPECT_TRUE(r.SavedFiles[0].endsWith("/report001.jpg"));
    EXPECT_EQ(Tool("identify", {"-format", "%Q", r.SavedFiles[0]}).trimmed(), "80");
    c.Format = sfPNG;
    std::vector<TPxBitmap> png = {Colour(40, 30), Mono(40, 30)};
    const auto p = Save(c, png, 200);
    ASSERT_EQ(p.SavedFiles.size(), 2);
    for (const QString &f : p.SavedFiles)
        EXPECT_TRUE(Tool("pngcheck", {f}).startsWith("OK")) << f.toStdString();
    EXPECT_TRUE(Tool("pngcheck", {"-v", p.SavedFiles[1]}).contains("1 bit grayscale")
                || Tool("pngcheck", {"-v", p.SavedFiles[1]}).contains("1-bit"));
}

TEST_F(ScanSaveFiles, AFailedPageIsCountedAndTheOthersGoOn)
{
    TScanSaveChoices c;
    c.Format = sfJPEG;
    std::vector<TPxBitmap> pages = {Colour(20, 20), TPxBitmap(), Colour(20, 20)};
    const auto r = Save(c, pages, 100);
    EXPECT_EQ(r.SavedCount, 2);
    EXPECT_EQ(r.PageSaved, (std::vector<bool>{true, false, true}));
    // The counter advanced for the failed page too.
    EXPECT_TRUE(r.SavedFiles[1].endsWith("ScanImage003.jpg"));
    // A folder that cannot be written: nothing saved, reported as such.
    TScanSaveChoices d;
    d.Format = sfPDF;
    std::vector<TPxBitmap> one = {Colour(20, 20)};
    std::vector<TScanPageToSave> list = {{&one[0], 100}};
    const auto bad = SaveScanPages(d, "/proc/no-such-place/", "x", list, {true});
    EXPECT_EQ(bad.SavedCount, 0);
    EXPECT_TRUE(bad.SavedFiles.isEmpty());
}
