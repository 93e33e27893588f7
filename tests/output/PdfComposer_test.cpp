// The PDF page composer: sheet and margins, cutting long pictures, page bitmaps, encodings
// and footers, checked on the layout tables and on the written documents with qpdf and
// poppler's tools.

#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "output/PageTools.h"
#include "output/PdfComposer.h"
#include "output/PdfPageLayout.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Parameters are not copied; each caller gets its own.
std::unique_ptr<TIOParams> Options(int pageSize, bool landscape, int margin = 300, int quality = 0)
{
    auto holder = std::make_unique<TIOParams>();
    TIOParams &p = *holder;
    p.PDFPageSize = pageSize;
    p.PDFLandscape = landscape;
    p.PDFMarginTop = p.PDFMarginBottom = p.PDFMarginLeft = p.PDFMarginRight = margin;
    p.PDFQuality = quality;
    return holder;
}

// 4 x 3 blocks of distinct colours.
TPxBitmap Blocks(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int bx = x * 4 / w, by = y * 3 / h;
            b.Row24(y)[x] = PxRGB(uint8_t(30 + 60 * bx), uint8_t(200 - 70 * by), uint8_t(90 + 40 * ((bx + by) % 3)));
        }
    return b;
}

// Rows numbered by their value, so a tile tells which rows it holds.
TPxBitmap NumberedRows(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(y & 0xFF), uint8_t((y >> 8) & 0xFF), 7);
    return b;
}

QString Tool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

int Pages(const QString &file)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Tool(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PageSize(const QString &file)
{
    const auto m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+) pts")).match(Tool(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1) : QString();
}

QImage Render(const QString &file, int page, int dpi, const QString &dir)
{
    const QString base = dir + QStringLiteral("/r");
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                      QString::number(page), QStringLiteral("-l"), QString::number(page),
                                      QStringLiteral("-singlefile"), QStringLiteral("-png"), file, base});
    QImage img(base + QStringLiteral(".png"));
    QFile::remove(base + QStringLiteral(".png"));
    return img.convertToFormat(QImage::Format_RGB32);
}

class PdfComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TallestMonitorHeightHook = [] { return 1080; };
        PdfComposerClock = [] { return QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)); };
    }
    void TearDown() override
    {
        TallestMonitorHeightHook = nullptr;
        PdfComposerClock = nullptr;
    }
    QString File(const char *name) const { return Dir.filePath(QString::fromUtf8(name)); }
    void ExpectValid(const QString &file)
    {
        int code = -1;
        const QString out = Tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
    }
    QTemporaryDir Dir;
};

} // namespace

// ---- Layout tables --------------------------------------------------------------------------

TEST(PdfPageLayout, SheetsMarginsAndCaps)
{
    struct Case {
        int size;
        bool landscape;
        int margin;
        int w, h, top, left;
    } cases[] = {
        {1, false, 300, 596, 842, 22, 22},  {1, false, 5000, 596, 842, 280, 198}, {1, true, 300, 842, 596, 22, 22},
        {2, false, 300, 612, 792, 22, 22},  {2, true, 1000, 792, 612, 72, 72},    {7, false, -50, 612, 792, 0, 0},
        {-1, false, 300, 612, 792, 22, 22},
    };
    for (const auto &c : cases) {
        const TPdfSheet s = PdfSheet(TPdfPageOptions::FromParams(*Options(c.size, c.landscape, c.margin)));
        EXPECT_EQ(s.WidthPt, c.w) << c.size << " " << c.margin;
        EXPECT_EQ(s.HeightPt, c.h);
        EXPECT_EQ(s.Top, c.top) << c.size << " " << c.margin;
        EXPECT_EQ(s.Bottom, c.top);
        EXPECT_EQ(s.Left, c.left) << c.size << " " << c.margin;
        EXPECT_EQ(s.Right, c.left);
        EXPECT_EQ(s.Footer, c.size > 0);
    }
}

TEST(PdfPageLayout, LongPicturesAreCutByTheRule)
{
    const TPdfSheet letter = PdfSheet(TPdfPageOptions::FromParams(*Options(2, false)));
    // 1000 x 3000: wider than the printable width at 96 ppi, tiles of floor(748 x 1000 / 568).
    TPdfTiling t = PdfTiling(letter, 1000, 3000, 1080);
    EXPECT_TRUE(t.Split);
    EXPECT_EQ(t.TileHeight, 1316);
    EXPECT_EQ(t.PageCount, 3);
    EXPECT_EQ(t.Pad, 0);
    EXPECT_EQ(PdfTiling(letter, 1000, 3000, 3000).PageCount, 1) << "a monitor as tall";
    EXPECT_EQ(PdfTiling(letter, 1000, 1600, 0).PageCount, 1) << "exactly 1.6 times as tall";
    EXPECT_EQ(PdfTiling(letter, 600, 1050, 0).PageCount, 1) << "not taller than the sheet";
    // 600 wide fits the printable width: padded to round(568 / 72 x 96) columns, tiles of
    // round(748 / 72 x 96) rows.
    t = PdfTiling(letter, 600, 3000, 1080);
    EXPECT_EQ(t.Pad, 157);
    EXPECT_EQ(t.TileHeight, 997);
    EXPECT_EQ(t.PageCount, 4);
    TPdfPageOptions own = TPdfPageOptions::FromParams(*Options(0, false));
    EXPECT_EQ(PdfPageCount(own, 1000, 30000, 0), 1);
}

TEST(PdfPageLayout, TilesHoldEveryRowOnceAndKeepTheSheetsProportions)
{
    const TPdfPageOptions o = TPdfPageOptions::FromParams(*Options(2, false));
    const TPdfSheet s = PdfSheet(o);
    for (int w : {600, 1000, 2000}) {
        const TPxBitmap img = NumberedRows(w, 5000);
        const TPdfTiling t = PdfTiling(s, w, 5000, 1080);
        ASSERT_TRUE(t.Split);
        int next = 0;
        for (int n = 1; n <= t.PageCount; ++n) {
            int first = 0, last = 0;
            PdfTileRows(img, t, n, &first, &last);
            EXPECT_EQ(first, next) << w << " page " << n;
            next = last + 1;
            const TPxBitmap page = ComposePdfTilePage(img, s, o, t, n);
            // Proportions of the sheet within a pixel (the last page may be shorter only
            // when it is taller than the area, so it is never narrower).
            const double want = double(s.HeightPt) / s.WidthPt;
            if (n < t.PageCount) {
                EXPECT_NEAR(page.Height(), page.Width() * want, 2.0) << w << " page " << n;
            }
        }
        EXPECT_EQ(next, 5000);
    }
}

TEST(PdfPageLayout, OnePageKeepsNinetySixPpiOrFitsAndCentres)
{
    const TPdfPageOptions o = TPdfPageOptions::FromParams(*Options(2, false));
    const TPdfSheet s = PdfSheet(o);
    // 400 x 300 fits: the page is the sheet at 96 ppi (816 x 1056), the picture centred.
    const TPxBitmap small = Blocks(400, 300);
    TPxBitmap page = ComposePdfOnePage(small, s, o);
    EXPECT_EQ(page.Width(), 816);
    EXPECT_EQ(page.Height(), 1056);
    const int left = 29 + (816 - 29 - 29 - 400) / 2, top = 29 + (1056 - 29 - 29 - 300) / 2;
    EXPECT_EQ(page.Row24(top)[left], small.Row24(0)[0]);
    EXPECT_EQ(page.Row24(top - 1)[left], PxRGB(255, 255, 255));
    // Not centred: at the top-left corner of the area.
    TPdfPageOptions corner = o;
    corner.Centered = false;
    page = ComposePdfOnePage(small, s, corner);
    EXPECT_EQ(page.Row24(29)[29], small.Row24(0)[0]);
    EXPECT_EQ(page.Row24(28)[29], PxRGB(255, 255, 255));
    // 3000 x 1000 is fitted by its width: side margins round(22 x 3000 / 568).
    page = ComposePdfOnePage(Blocks(3000, 1000), s, corner);
    EXPECT_EQ(page.Width(), 3000 + 2 * int(std::nearbyint(22 * 3000.0 / 568)));
    EXPECT_NEAR(double(page.Height()) / page.Width(), 792.0 / 612, 0.002);
}

TEST(PdfPageLayout, AlphaMergesOntoWhiteAndGreyGreys)
{
    TPxBitmap img = Blocks(40, 30);
    TPxMask &a = img.AlphaChannel();
    std::memset(a.Row(0), 0, size_t(40) * 30);
    for (int x = 0; x < 40; ++x)
        a.Row(29)[x] = 128;
    TPdfPageOptions o = TPdfPageOptions::FromParams(*Options(0, false));
    o.Gray = true;
    const TPxBitmap page = ComposePdfOwnSizePage(img, o);
    EXPECT_FALSE(page.HasAlphaChannel());
    EXPECT_EQ(page.Row24(0)[0], PxRGB(255, 255, 255));
    const TRGB half = page.Row24(29)[0];
    EXPECT_EQ(half.r, half.g);
    EXPECT_EQ(half.g, half.b);
    EXPECT_LT(half.r, 255);
}

TEST(PdfComposerRules, QualityEncodings)
{
    struct Case {
        int quality;
        int compression, jpeg, subsampling;
    } cases[] = {{1, 4, 95, 0}, {2, 4, 90, 0}, {3, 4, 80, 2}, {0, 0, -1, -1}};
    for (const auto &c : cases) {
        TIOParams p;
        SetPdfPageEncoding(p, c.quality);
        EXPECT_EQ(p.PDFCompression, c.compression) << c.quality;
        if (c.jpeg > 0) {
            EXPECT_EQ(p.JPEGQuality, c.jpeg);
            EXPECT_EQ(p.JPEGChromaSubsampling, c.subsampling);
            EXPECT_TRUE(p.JPEGOptimalHuffman);
            EXPECT_EQ(p.JPEGColorSpace, 2);
        }
    }
    for (int bad : {-1, 4, 99}) {
        TIOParams p;
        p.PDFQuality = bad;
        EXPECT_EQ(TPdfPageOptions::FromParams(p).Quality, 0) << bad;
    }
}

// ---- Documents ----------------------------------------------------------------------------------

TEST_F(PdfComposerTest, SheetsAndOwnSizeInTheWrittenDocument)
{
    struct Case {
        const char *name;
        int size;
        bool landscape;
        int w, h;
        const char *pageSize;
        int pages;
    } cases[] = {
        {"a4p.pdf", 1, false, 400, 300, "596 x 842", 1},  {"a4l.pdf", 1, true, 400, 300, "842 x 596", 1},
        {"ltp.pdf", 2, false, 400, 300, "612 x 792", 1},  {"ltl.pdf", 2, true, 400, 300, "792 x 612", 1},
        {"own.pdf", 0, false, 400, 300, "300 x 225", 1},  {"ownlong.pdf", 0, false, 100, 30000, "75 x 22500", 1},
        {"long.pdf", 2, false, 1000, 3000, "612 x 792", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto hp = Options(c.size, c.landscape);
        const TIOParams &p = *hp;
        const TPxBitmap img = c.h > 5000 ? NumberedRows(c.w, c.h) : Blocks(c.w, c.h);
        ASSERT_TRUE(SaveImagesAsPdf(img, p, File(c.name), nullptr, nullptr));
        ExpectValid(File(c.name));
        EXPECT_EQ(Pages(File(c.name)), c.pages);
        EXPECT_EQ(PageSize(File(c.name)), QString::fromLatin1(c.pageSize));
        TPdfBatch count;
        EXPECT_EQ(std::max(1, CountImagePdfPages(img, p, count)), c.pages) << "the count is what is written";
    }
}

TEST_F(PdfComposerTest, RenderedPagesShowMarginsPixelsGreyAndFooter)
{
    // Letter portrait at 96 ppi: one rendered pixel per page-bitmap pixel.
    const TPxBitmap img = Blocks(400, 300);
    auto hp = Options(2, false);
    TIOParams &p = *hp;
    p.PDFPageCentered = false;
    p.PDFShowPageNumber = true;
    ASSERT_TRUE(SaveImagesAsPdf(img, p, File("flate.pdf"), nullptr, nullptr));
    QImage r = Render(File("flate.pdf"), 1, 96, Dir.path());
    ASSERT_EQ(r.size(), QSize(816, 1056));
    // White margin of round(22 / 72 x 96) = 29 pixels, then the picture's pixels exactly.
    EXPECT_EQ(r.pixel(28, 100) & 0xFFFFFF, 0xFFFFFFu);
    for (int by = 0; by < 3; ++by)
        for (int bx = 0; bx < 4; ++bx) {
            const int x = bx * 100 + 50, y = by * 100 + 50;
            const TRGB c = img.Row24(y)[x];
            EXPECT_EQ(r.pixel(29 + x, 29 + y) & 0xFFFFFF, qRgb(c.r, c.g, c.b) & 0xFFFFFF) << bx << "," << by;
        }
    // The page number "1 / 1" at the bottom centre.
    bool dark = false;
    for (int y = 1056 - 40; y < 1056; ++y)
        for (int x = 408 - 30; x < 408 + 30; ++x)
            dark = dark || qGray(r.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);

    p.PDFQuality = 1;
    p.PDFGray = true;
    ASSERT_TRUE(SaveImagesAsPdf(img, p, File("grey.pdf"), nullptr, nullptr));
    r = Render(File("grey.pdf"), 1, 96, Dir.path());
    for (int bx = 0; bx < 4; ++bx) {
        const QRgb c = r.pixel(29 + bx * 100 + 50, 29 + 150);
        EXPECT_NEAR(qRed(c), qGreen(c), 3);
        EXPECT_NEAR(qGreen(c), qBlue(c), 3);
        const TRGB src = img.Row24(150)[bx * 100 + 50];
        EXPECT_NEAR(qRed(c), (21 * src.r + 71 * src.g + 8 * src.b) / 100, 6);
    }
}

TEST_F(PdfComposerTest, JpegPagesCarryTheirQuality)
{
    const TPxBitmap img = Blocks(400, 300);
    for (int q : {1, 2, 3}) {
        SCOPED_TRACE(q);
        const QString file = Dir.filePath(QStringLiteral("q%1.pdf").arg(q));
        ASSERT_TRUE(SaveImagesAsPdf(img, *Options(2, false, 300, q), file, nullptr, nullptr));
        const QString list = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        EXPECT_TRUE(list.contains(QStringLiteral(" jpeg "))) << list.toStdString();
        const QString prefix = Dir.filePath(QStringLiteral("img%1").arg(q));
        Tool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), file, prefix});
        const QString est = Tool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"),
                                                              prefix + QStringLiteral("-000.jpg")});
        EXPECT_EQ(est.trimmed().toInt(), q == 1 ? 95 : q == 2 ? 90 : 80) << est.toStdString();
    }
    const QString flate = Dir.filePath(QStringLiteral("q0.pdf"));
    ASSERT_TRUE(SaveImagesAsPdf(img, *Options(2, false, 300, 0), flate, nullptr, nullptr));
    EXPECT_FALSE(Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), flate}).contains(QStringLiteral(" jpeg ")));
}

TEST_F(PdfComposerTest, BatchNumbersRunAcrossPicturesWithOneStamp)
{
    // Two pictures of 2 and 3 pages into one document: the footers count 1..5 of 5.
    auto hp = Options(2, false);
    TIOParams &p = *hp;
    p.PDFShowPageNumber = true;
    const TPxBitmap a = NumberedRows(1000, 2500), b = NumberedRows(1000, 3900);
    TPdfBatch batch;
    batch.Stamp = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    ASSERT_EQ(CountImagePdfPages(a, p, batch), 2);
    ASSERT_EQ(CountImagePdfPages(b, p, batch), 3);
    EXPECT_EQ(batch.Total, 5);
    TPxBitmap work;
    TPicIO io(&work);
    io.BeginPDFFile(File("batch.pdf").toStdString());
    ASSERT_TRUE(SaveImagesAsPdf(a, p, QString(), &io, nullptr, &batch));
    EXPECT_EQ(batch.Counter, 2);
    ASSERT_TRUE(SaveImagesAsPdf(b, p, QString(), &io, nullptr, &batch));
    EXPECT_EQ(batch.Counter, 5);
    io.EndPDFFile();
    ExpectValid(File("batch.pdf"));
    EXPECT_EQ(Pages(File("batch.pdf")), 5);

    // A total of 1 or less numbers every page "1 / 1" and leaves the counter alone.
    TPdfBatch single;
    single.Total = 1;
    TPicIO io2(&work);
    io2.BeginPDFFile(File("single.pdf").toStdString());
    ASSERT_TRUE(SaveImagesAsPdf(a, p, QString(), &io2, nullptr, &single));
    io2.EndPDFFile();
    EXPECT_EQ(single.Counter, 0);
    EXPECT_EQ(Pages(File("single.pdf")), 2);
}

TEST_F(PdfComposerTest, FailuresReportFalseAndKeepTheOldFile)
{
    const QString keep = File("keep.pdf");
    {
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old document");
    }
    // An empty picture composes no page: false, and the old file stays whole.
    EXPECT_FALSE(SaveImagesAsPdf(TPxBitmap(), *Options(2, false), keep, nullptr, nullptr));
    QFile f(keep);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old document"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.pdf")});
    // A document that cannot begin.
    EXPECT_FALSE(SaveImagesAsPdf(Blocks(40, 30), *Options(2, false), File("missing/x.pdf"), nullptr, nullptr));
    // Batch mode without a begun document.
    TPxBitmap work;
    TPicIO io(&work);
    TPdfBatch batch;
    EXPECT_FALSE(SaveImagesAsPdf(Blocks(40, 30), *Options(2, false), QString(), &io, nullptr, &batch));
}
