#include "platform/bitmap/PxBitmap.h"
#include "shell/WindowUtils.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WinUtils, PointsAndMonitors)
{
    const QRect r(10, 20, 100, 50); // right edge 110, bottom 70 count as inside
    EXPECT_TRUE(IsPointInRect(10, 20, r));
    EXPECT_TRUE(IsPointInRect(110, 70, r));
    EXPECT_FALSE(IsPointInRect(111, 70, r));
    EXPECT_FALSE(IsPointInRect(9, 20, r));

    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        int x, y, want;
    } cases[] = {{100, 100, 0}, {2000, 100, 1}, {1920, 500, 0} /* shared edge: the first listed */,
                 {1921, 500, 1}, {5000, 5000, 0} /* outside every monitor */, {2500, 1050, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(MonitorIndexOfPointIn(two, c.x, c.y), c.want) << c.x << "," << c.y;
    EXPECT_EQ(MonitorIndexOfPointIn({QRect(0, 0, 800, 600)}, 5000, 5000), 0);
    EXPECT_EQ(MonitorIndexOfPointIn({}, 1, 1), 0);
}

TEST(WinUtils, TaskbarExclusion)
{
    const TEdgeRect mon{0, 0, 1920, 1080};
    struct Case {
        TEdgeRect taskbar, want;
    } cases[] = {
        {{0, 1040, 1920, 1080}, {0, 0, 1920, 1040}},    // bottom
        {{0, 0, 1920, 40}, {0, 40, 1920, 1080}},        // top
        {{0, 0, 60, 1080}, {60, 0, 1920, 1080}},        // left
        {{1860, 0, 1920, 1080}, {0, 0, 1860, 1080}},    // right
        {{3, 1042, 1917, 1083}, {0, 0, 1920, 1042}},    // edges within 5 px snap
        {{1920, 1040, 3200, 1080}, mon},                // on another monitor
        {{500, 1040, 900, 1080}, mon},                  // not along a whole edge
        {{0, 1075, 1920, 1080}, mon},                   // thinner than 10 px
        {{-1, -1, -1, -1}, mon},                        // none
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExcludeTaskbarFromRect(mon, c.taskbar), c.want) << c.taskbar.Left << "," << c.taskbar.Top;
}

TEST(WinUtils, FitSizeInBox)
{
    struct Case {
        int w, h, bw, bh;
        QSize want;
    } cases[] = {{400, 100, 200, 200, {200, 50}}, {100, 400, 200, 200, {50, 200}}, {10, 10, 200, 100, {100, 100}},
                 {0, 10, 200, 100, {200, 100}},   {10, 0, 200, 100, {200, 100}},  {10, 10, 0, 100, {0, 100}},
                 {1000, 1, 100, 100, {100, 1}},   {3, 2, 100, 100, {100, 67}}};
    for (const Case &c : cases)
        EXPECT_EQ(FitSizeInBox(c.w, c.h, c.bw, c.bh), c.want) << c.w << "x" << c.h;
}

TEST(WinUtils, ZoomSteps)
{
    EXPECT_EQ(ZoomInStep(100, 73), 200);  // 73 replaces 80
    EXPECT_EQ(ZoomOutStep(100, 73), 73);
    EXPECT_EQ(ZoomOutStep(73, 73), 60);
    EXPECT_EQ(ZoomInStep(73, 73), 100);
    EXPECT_EQ(ZoomInStep(5000, 300), 5000);
    EXPECT_EQ(ZoomOutStep(2, 300), 2);
    EXPECT_EQ(ZoomInStep(1, 2), 2);       // a fit of exactly 2 replaces nothing
    EXPECT_EQ(ZoomOutStep(5000, 5000), 3000);
    EXPECT_EQ(ZoomInStep(60, 70), 70);    // equally near 60 and 80: the upper rung goes
    EXPECT_EQ(ZoomOutStep(80, 70), 70);
    EXPECT_EQ(ZoomOutStep(70, 70), 60);
    EXPECT_EQ(FitZoomPercent(0, 100, 500, 500), 100);
    EXPECT_EQ(FitZoomPercent(496, 496, 500, 500), 100);
    EXPECT_DOUBLE_EQ(FitZoomPercent(992, 400, 500, 500), 50);
    EXPECT_DOUBLE_EQ(FitZoomPercent(400, 1984, 500, 500), 25);
}

TEST(WinUtils, TextHelpers)
{
    EXPECT_EQ(NormalizeFTPPath("a\\\\b//c///d////e"), QString("a/b/c/d/e"));
    EXPECT_EQ(NormalizeFTPPath("////"), QString("/"));
    EXPECT_EQ(StripURLScheme("ftp://host/dir"), QString("host/dir"));
    EXPECT_EQ(StripURLScheme("FTP://"), QString("FTP://"));
    EXPECT_EQ(StripURLScheme("Ftp://http://host"), QString("host"));
    EXPECT_EQ(StripURLScheme("HTTP://host"), QString("host"));
    EXPECT_EQ(StripURLScheme("http://"), QString("http://"));
    EXPECT_EQ(StripURLScheme("host"), QString("host"));
    EXPECT_EQ(StripURLScheme("ftp://" + QString(300, 'a')).size(), 255);

    EXPECT_EQ(GetDrawingTag("17688_12345*17688_99"), QString("17688_12345"));
    EXPECT_EQ(GetDrawingTag("17688_12345"), QString("17688_12345"));
    EXPECT_EQ(GetDrawingTag("Del*17688_12345"), QString());
    EXPECT_EQ(GetDrawingTag("x17688_1"), QString());

    EXPECT_EQ(StripNulChars(QString(3, QChar(0))), QString());
    EXPECT_EQ(StripNulChars(QString("a") + QChar(0) + "b" + QChar(0) + QChar(0)), QString("a b"));
    EXPECT_EQ(RepeatString("ab", 3), QString("ababab"));
    EXPECT_EQ(RepeatString("ab", 0), QString());
    EXPECT_EQ(RepeatString("ab", -2), QString());
    EXPECT_DOUBLE_EQ(StrToFloatDefault("2.5", 1), 2.5);
    EXPECT_DOUBLE_EQ(StrToFloatDefault("2,5", 1), 1);
    EXPECT_DOUBLE_EQ(StrToFloatDefault("", 7), 7);
    EXPECT_EQ(FloatToNumberText(1234567.891, 2), QString("1,234,567.89"));
    EXPECT_EQ(FloatToNumberText(5, 0), QString("5"));
    EXPECT_EQ(FileMissingText("/tmp/a.png"), QString("\"/tmp/a.png\" 不存在！"));
}

TEST(WinUtils, DrawingUndoIndex)
{
    const QStringList captions{"17688_9", "Del*17688_9", "17688_5", "x*17688_5"};
    EXPECT_EQ(FindDrawingUndoIndex(captions, "17688_9"), 0);
    EXPECT_EQ(FindDrawingUndoIndex(captions, "17688_5"), 2);
    EXPECT_EQ(FindDrawingUndoIndex(captions, "17688_7"), -1);
    EXPECT_EQ(FindDrawingUndoIndex({"Del*17688_9"}, "17688_9"), -1); // fewer than two steps
}

TEST(WinUtils, ContrastColourAndBitmaps)
{
    EXPECT_EQ(ContrastColor(QColor(200, 64, 65)), QColor(0, 255, 0));
    EXPECT_EQ(ContrastColor(QColor(0, 0, 0)), QColor(255, 255, 255));

    TPxBitmap b(4, 3, px24bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            b.Row24(y)[x] = x < 2 ? TRGB{0, 0, 0} : TRGB{255, 255, 255};
    const TPxBitmap before = b;
    FloodFillAt(b, 4, 0, QColor(255, 0, 0)); // one pixel outside: nothing
    FloodFillAt(b, -1, 0, QColor(255, 0, 0));
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(b.Scanline(y), before.Scanline(y), 12), 0);
    FloodFillAt(b, 0, 1, QColor(255, 0, 0));
    EXPECT_EQ(b.Row24(2)[1], (TRGB{0, 0, 255}));
    EXPECT_EQ(b.Row24(2)[2], (TRGB{255, 255, 255}));

    TPxBitmap same(4, 3, px24bit), other(2, 2, px8gray);
    CopyPxBitmap(b, same);
    EXPECT_EQ(same.Row24(0)[0], (TRGB{0, 0, 255}));
    CopyPxBitmap(b, other);
    EXPECT_EQ(other.Width(), 4);
    EXPECT_EQ(other.PixelFormat(), px24bit);
}

TEST(WinUtils, StartupShortcutOnAndOff)
{
    QTemporaryDir home;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    EXPECT_TRUE(StartupShortcutPath(1).startsWith(home.path()));
    EXPECT_TRUE(StartupShortcutPath(1).endsWith("/Brisklane Capture.desktop"));
    EXPECT_FALSE(QFile::exists(StartupShortcutPath(1)));
    SetStartWithWindows(true);
    ASSERT_TRUE(QFile::exists(StartupShortcutPath(1)));
    QFile f(StartupShortcutPath(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("-Silent")) << text.toStdString();
    EXPECT_TRUE(HasStartupShortcut());
    SetStartWithWindows(false);
    EXPECT_FALSE(QFile::exists(StartupShortcutPath(1)));
    qputenv("XDG_CONFIG_HOME", old);
}

} // namespace
