// The full-screen viewer on the test desktop: the monitor it covers, the pointer under a
// held lens, and the keys and buttons that close it, driven by xdotool.

#include "TestToolRun.h"
#include "editor/FullScreenPreview.h"
#include "editor/x11/DesktopDrag.h"
#include "formats/PicIO.h"
#include "platform/bitmap/PxBitmap.h"
#include "view/PicView.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using desktoptest::Pump;

// Runs xdotool while the events keep being served; its output.
QString Xdo(const QStringList &args)
{
    QProcess p;
    testtool::Run(p, QStringLiteral("xdotool"), args);
    Pump(80);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QPoint MouseLocation()
{
    const QStringList parts = Xdo({"getmouselocation", "--shell"}).split(QLatin1Char('\n'));
    QPoint p;
    for (const QString &l : parts) {
        if (l.startsWith("X="))
            p.setX(l.mid(2).toInt());
        else if (l.startsWith("Y="))
            p.setY(l.mid(2).toInt());
    }
    return p;
}

QScreen *MonitorAt(QPoint p)
{
    return QGuiApplication::screenAt(p);
}

TPxBitmap Flat(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    b.Fill(PxRGB(200, 40, 40));
    return b;
}

TEST(FullScreenPreviewDesktop, CoversExactlyThePanelsMonitor)
{
    QScreen *b = MonitorAt(QPoint(2000, 100));
    if (!b || b == QGuiApplication::primaryScreen())
        GTEST_SKIP() << "the test desktop has no second monitor";
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.setGeometry(2100, 100, 200, 40);
    panel.show();
    Pump(200);
    TProgramSettings s;
    TFullScreenPreview v(&panel, s);
    v.Pic->SetBitmap(Flat(400, 300));
    v.ZoomToFit();
    v.show();
    Pump(600);
    EXPECT_EQ(v.geometry(), b->geometry());
    // What the server shows: the viewer's background on all of monitor B and none of A.
    QTemporaryDir dir;
    const QString shot = dir.filePath("root.png");
    ASSERT_EQ(QProcess::execute("import", {"-window", "root", shot}), 0);
    const QImage img(shot);
    ASSERT_FALSE(img.isNull());
    const QRect r = b->geometry();
    for (QPoint p : {r.topLeft() + QPoint(2, 2), r.bottomRight() - QPoint(2, 2), QPoint(r.left() + 2, r.bottom() - 2)})
        EXPECT_EQ(QColor(img.pixel(p)), QColor(49, 49, 49)) << p.x() << "," << p.y();
    EXPECT_EQ(QColor(img.pixel(r.center())), QColor(200, 40, 40));
    EXPECT_NE(QColor(img.pixel(r.left() - 3, 500)), QColor(49, 49, 49)) << "monitor A is left alone";
    v.close();
}

TEST(FullScreenPreviewDesktop, HeldLensKeepsThePointerOnThePictureAndEscCloses)
{
    TProgramSettings s;
    s.MagnifierSize = 2;
    TFullScreenPreview v(nullptr, s);
    v.Pic->SetBitmap(Flat(640, 480));
    v.ZoomToFit();
    v.show();
    Pump(500);
    const QPoint origin = v.Pic->viewport()->mapToGlobal(QPoint(v.Pic->XBmp2Scr(0), v.Pic->YBmp2Scr(0)));
    const QRect picture(origin, QSize(640, 480));
    const QPoint centre = picture.center();
    Xdo({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
    Xdo({"mousedown", "1"});
    EXPECT_TRUE(v.LensShown());
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{900, 0}, {0, 700}, {-1500, 0}, {0, -1400}}) {
        Xdo({"mousemove_relative", "--", QString::number(dx), QString::number(dy)});
        const QPoint at = MouseLocation();
        EXPECT_TRUE(picture.contains(at)) << "after " << dx << "," << dy << ": " << at.x() << "," << at.y();
    }
    Xdo({"mouseup", "1"});
    EXPECT_FALSE(v.LensShown());
    Xdo({"mousemove_relative", "--", "-900", "0"});
    EXPECT_FALSE(picture.contains(MouseLocation())) << "the release lets the pointer go";
    // Keys go to the focused window (a key aimed at a closing window can stick on Xvfb).
    v.activateWindow();
    Pump(200);
    Xdo({"key", "Escape"});
    Pump(200);
    EXPECT_FALSE(v.isVisible());
}

TEST(FullScreenPreviewDesktop, MiddleRightAndDoubleClicksClose)
{
    TProgramSettings s;
    for (const QStringList &press : {QStringList{"click", "2"}, QStringList{"click", "3"},
                                     QStringList{"click", "--repeat", "2", "--delay", "60", "1"}}) {
        TFullScreenPreview v(nullptr, s);
        v.Pic->SetBitmap(Flat(64, 64));
        v.ZoomToFit();
        v.show();
        Pump(400);
        // A press beside the picture still starts the lens, which pulls the pointer onto
        // the picture: the double click is made on the picture itself.
        const QPoint c = v.geometry().center() + QPoint(press.size() > 2 ? 0 : 200, 0);
        Xdo({"mousemove", QString::number(c.x()), QString::number(c.y())});
        Xdo(press);
        Pump(200);
        EXPECT_FALSE(v.isVisible()) << press.join(' ').toStdString();
        v.close();
    }
}

TEST(FullScreenPreviewDesktop, PictureDroppedOnThePanelOnMonitorBOpensOverExactlyMonitorB)
{
    QScreen *b = MonitorAt(QPoint(2000, 100));
    if (!b || b == QGuiApplication::primaryScreen())
        GTEST_SKIP() << "the test desktop has no second monitor";
    QTemporaryDir home;
    const QString config = home.filePath("config"), data = home.filePath("data");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    ASSERT_TRUE(WriteSettingsWithoutHotKeys(config, data, [](TProgramSettings &s) {
        s.DropToFullScreenViewer = true;
        s.AudioNotification = false;
    }));
    const QString pic = home.filePath("dropped.png");
    {
        TPxBitmap p = Flat(400, 300);
        TPicIO io(&p);
        io.SaveToFile(pic.toStdString());
        ASSERT_FALSE(io.Aborting);
    }
    TMainPanel panel;
    panel.ShowPanel();
    panel.move(2300, 300);
    Pump(500);
    ASSERT_EQ(QGuiApplication::screenAt(panel.geometry().center()), b);

    QRect bounds;
    QImage shot;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<TFullScreenPreview *>(w); v && v->isVisible() && bounds.isNull()) {
                Pump(400);
                bounds = v->geometry();
                QTemporaryDir dir;
                if (QProcess::execute("import", {"-window", "root", dir.filePath("root.png")}) == 0)
                    shot.load(dir.filePath("root.png"));
                v->close();
            }
    });
    poll.start(50);
    EXPECT_EQ(desktoptest::DragFromAnotherProgram(pic, panel.geometry().center()), 1);
    EXPECT_TRUE(desktoptest::WaitFor([&] { return !bounds.isNull(); }, 4000));
    poll.stop();
    EXPECT_EQ(bounds, b->geometry());
    ASSERT_FALSE(shot.isNull());
    const QRect r = b->geometry();
    for (QPoint p : {r.topLeft() + QPoint(2, 2), r.bottomRight() - QPoint(2, 2)})
        EXPECT_EQ(QColor(shot.pixel(p)), QColor(49, 49, 49)) << p.x() << "," << p.y();
    EXPECT_EQ(QColor(shot.pixel(r.center())), QColor(200, 40, 40)) << "the picture, at its own size";
    EXPECT_NE(QColor(shot.pixel(r.left() - 3, 500)), QColor(49, 49, 49)) << "monitor A is left alone";
    EXPECT_TRUE(desktoptest::WaitFor([&] { return !panel.Busy && panel.PanelShown(); }, 3000));
}

} // namespace
