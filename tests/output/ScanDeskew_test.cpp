#include "output/ScanDeskew.h"

#include "formats/PicIO.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace {

QString Tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// A measure that answers from a list and records how often it was asked.
struct TScripted {
    std::deque<double> Answers;
    int Calls = 0;
    TSkewMeasure Measure()
    {
        return [this](const TPxBitmap &, const TSkewDetect &) {
            ++Calls;
            if (Answers.empty())
                return 0.0;
            const double a = Answers.front();
            Answers.pop_front();
            return a;
        };
    }
};

TPxBitmap Page(int w, int h, TRGB fill)
{
    TPxBitmap b(w, h, px24bit);
    b.Fill(fill);
    return b;
}

} // namespace

TEST(ScanDeskew, PassesAccumulateOnlyAboveOneDegreeAndStopAtFive)
{
    struct Case {
        const char *name;
        std::deque<double> answers;
        double total;
        int calls;
    } cases[] = {
        {"small residual not added", {3.0, 0.8, 5.0}, 3.0, 2},
        {"second pass added", {3.0, 1.5, 0.2}, 4.5, 3},
        {"at most five passes", {2, 2, 2, 2, 2, 2, 2}, 10.0, 5},
        {"first pass of any size", {0.5, 4.0}, 4.5, 3},
    };
    const TPxBitmap page = Page(300, 300, PxRGB(255, 255, 255));
    for (auto &c : cases) {
        TScripted s{c.answers};
        EXPECT_DOUBLE_EQ(DetectSkewAngle(page, s.Measure()), c.total) << c.name;
        EXPECT_EQ(s.Calls, c.calls) << c.name;
    }
    EXPECT_EQ(DetectSkewAngle(TPxBitmap()), 0);
}

TEST(ScanDeskew, OnlySkewsBetweenTheLimitsAreStraightened)
{
    for (double a : {0.0, 0.1, 0.12, -0.12, 60.0, -60.0, 75.0})
        EXPECT_FALSE(SkewWorthStraightening(a)) << a;
    for (double a : {0.13, -0.5, 2.0, 59.9, -59.9})
        EXPECT_TRUE(SkewWorthStraightening(a)) << a;
}

TEST(ScanDeskew, BorderFillColourFromThePapersOwnBorder)
{
    // Paper of a slight grey tone fills with that tone.
    EXPECT_EQ(GetBorderFillColor(Page(50, 40, PxRGB(245, 246, 244))), PxRGB(245, 246, 244));
    // Dark borders (nothing near-white) and grey paper below 240 fill white.
    EXPECT_EQ(GetBorderFillColor(Page(50, 40, PxRGB(30, 30, 30))), PxRGB(255, 255, 255));
    EXPECT_EQ(GetBorderFillColor(Page(50, 40, PxRGB(235, 235, 235))), PxRGB(255, 255, 255));
    // Fewer than 40 near-white border pixels: white, even when all are paper-like.
    TPxBitmap few = Page(60, 60, PxRGB(20, 20, 20));
    for (int x = 0; x < 39; ++x)
        few.Row24(0)[x + 5] = PxRGB(245, 245, 245);
    EXPECT_EQ(GetBorderFillColor(few), PxRGB(255, 255, 255));
    // Corner pixels count twice: a top row of 66 near-white pixels with both corners makes
    // 68 counts, enough for 40 after the trim; 66 without the corners are not.
    TPxBitmap corners = Page(66, 60, PxRGB(20, 20, 20));
    for (int x = 0; x < 66; ++x)
        corners.Row24(0)[x] = PxRGB(250, 250, 250);
    EXPECT_EQ(GetBorderFillColor(corners), PxRGB(250, 250, 250));
    TPxBitmap inner = Page(68, 60, PxRGB(20, 20, 20));
    for (int x = 1; x < 67; ++x)
        inner.Row24(0)[x] = PxRGB(250, 250, 250);
    EXPECT_EQ(GetBorderFillColor(inner), PxRGB(255, 255, 255));
    // The trim strips the darker values first: a few 231s on a 250 border do not pull it down.
    TPxBitmap mixed = Page(100, 100, PxRGB(250, 250, 250));
    for (int x = 0; x < 60; ++x)
        mixed.Row24(0)[x] = PxRGB(231, 231, 231);
    EXPECT_EQ(GetBorderFillColor(mixed), PxRGB(250, 250, 250));
    // A 1-bit page, or a tiny one, fills white.
    TPxBitmap mono(50, 50, px1bit);
    EXPECT_EQ(GetBorderFillColor(mono), PxRGB(255, 255, 255));
    EXPECT_EQ(GetBorderFillColor(Page(9, 11, PxRGB(245, 246, 244))), PxRGB(255, 255, 255));
}

TEST(ScanDeskew, RotationFillsUncoveredCornersWithThePaperAndZeroChangesNothing)
{
    TPxBitmap page = Page(200, 100, PxRGB(245, 246, 244));
    TPxBitmap same = page;
    RotatePageBitmap(same, 0);
    EXPECT_EQ(same.Width(), 200);
    RotatePageBitmap(page, 10);
    EXPECT_GT(page.Height(), 100);
    EXPECT_EQ(page.GetPixel(0, 0), PxRGB(245, 246, 244));
    TPxBitmap mono(200, 100, px1bit);
    mono.Fill(PxRGB(255, 255, 255));
    RotatePageBitmap(mono, 10);
    EXPECT_EQ(mono.PixelFormat(), px1bit);
    EXPECT_EQ(mono.GetPixel(0, 0), PxRGB(255, 255, 255));
}

TEST(ScanDeskew, BlurRadiusByResolution)
{
    struct Case {
        int dpi;
        double colour, mono;
    } cases[] = {{100, 10, 4}, {150, 15, 5}, {250, 22, 7}, {300, 22, 7}, {600, 42, 14}, {1200, 50, 20}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(ScanBlurRadius(c.dpi, false), c.colour) << c.dpi;
        EXPECT_DOUBLE_EQ(ScanBlurRadius(c.dpi, true), c.mono) << c.dpi;
    }
}

// Pages of text turned by ImageMagick are measured with the right sign, and after the
// turn back ImageMagick's own measure finds them level.
TEST(ScanDeskew, TextPagesTurnedByImageMagickAreMeasuredAndStraightened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("page.png"));
    QStringList args = {QStringLiteral("-size"), QStringLiteral("820x1160"), QStringLiteral("xc:white"),
                        QStringLiteral("-font"), QStringLiteral("DejaVu-Sans"), QStringLiteral("-pointsize"),
                        QStringLiteral("15"), QStringLiteral("-fill"), QStringLiteral("black")};
    for (int line = 0; line < 40; ++line)
        args << QStringLiteral("-annotate") << QStringLiteral("+80+%1").arg(100 + line * 24)
             << QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog, again and again.").arg(line);
    args << page;
    Tool(QStringLiteral("convert"), args);
    ASSERT_TRUE(QFileInfo::exists(page));
    for (double deg : {0.5, -0.5, 2.0, -2.0, 5.0, -5.0, 15.0, -15.0, 40.0, -40.0}) {
        const QString turned = dir.filePath(QStringLiteral("t.png"));
        // ImageMagick turns clockwise for positive angles; ours counter-clockwise.
        Tool(QStringLiteral("convert"), {page, QStringLiteral("-background"), QStringLiteral("white"),
                                         QStringLiteral("-rotate"), QString::number(deg), turned});
        TPxBitmap bmp;
        TPicIO io(&bmp);
        io.LoadFromFilePNG(turned.toStdString());
        ASSERT_FALSE(io.Aborting);
        bmp.ConvertTo24Bit();
        const double angle = DetectSkewAngle(bmp);
        EXPECT_NEAR(angle, deg, 0.2) << deg;
        if (std::fabs(deg) != 2.0 && std::fabs(deg) != 15.0)
            continue; // the check with ImageMagick's measure on a few of them
        RotatePageBitmap(bmp, angle);
        const QString back = dir.filePath(QStringLiteral("b.png"));
        TPicIO out(&bmp);
        out.SaveToFilePNG(back.toStdString());
        const double left =
            Tool(QStringLiteral("convert"), {back, QStringLiteral("-deskew"), QStringLiteral("40%"), QStringLiteral("-format"),
                                             QStringLiteral("%[deskew:angle]"), QStringLiteral("info:")})
                .trimmed()
                .toDouble();
        EXPECT_LT(std::fabs(left), 0.3) << deg;
    }
}
