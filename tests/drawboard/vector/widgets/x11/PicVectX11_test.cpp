// A TPicVect window on the test desktop, driven by xdotool like a user's mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QInputMethodEvent>
#include <QScreen>

#include "drawboard/vector/widgets/PicVect.h"

namespace {

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs a tool while this program's events are served (it may be the one the tool talks
// to); a tool still running after 10 s is killed and the test says which one hung.
QByteArray RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QApplication::processEvents();
        p.waitForFinished(10);
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << " did not end in 10 s";
    }
    return p.readAllStandardOutput();
}

void Xdo(const QStringList &args)
{
    RunTool("xdotool", args);
    Pump(30);
}

void DragOnScreen(QPoint a, QPoint b)
{
    Xdo({"mousemove", QString::number(a.x()), QString::number(a.y())});
    Xdo({"mousedown", "1"});
    for (int k = 1; k <= 4; ++k) {
        const QPoint p = a + (b - a) * k / 4;
        Xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
    }
    Xdo({"mouseup", "1"});
}

} // namespace

TEST(PicVectX11, BoxArrowAndPencilShowWhereDragged)
{
    TPicVect v;
    TPxBitmap b(400, 300, px24bit);
    b.Fill(PxRGB(255, 255, 255));
    v.SetBitmap(std::move(b));
    v.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    v.setGeometry(100, 100, 440, 340);
    v.show();
    v.SetZoom(100);
    v.Layer().MaxHitDistance = 10;
    Pump(300);
    auto scr = [&](int bx, int by) { return v.viewport()->mapToGlobal(QPoint(v.XBmp2Scr(bx), v.YBmp2Scr(by))); };

    v.Layer().SetObjectPenColor(kPxVTemplate, 0x0000FF);
    v.Layer().SetObjectPenWidth(kPxVTemplate, 3);
    v.SetVectorTool(vtBox);
    DragOnScreen(scr(20, 20), scr(120, 100));
    v.Layer().SetObjectLineEnds(kPxVTemplate, 2);
    v.SetVectorTool(vtLine);
    DragOnScreen(scr(150, 50), scr(350, 50));
    v.Layer().SetObjectLineEnds(kPxVTemplate, 0);
    v.SetVectorTool(vtPolyline);
    DragOnScreen(scr(50, 200), scr(300, 260));
    v.Layer().UnselectAllObjects();
    Pump(200);
    ASSERT_EQ(v.Layer().ObjectCount(), 3);

    const QImage shot = QApplication::primaryScreen()->grabWindow(0).toImage();
    shot.save("/tmp/vec-picvect-x11.png");
    auto at = [&](int bx, int by) { return shot.pixel(scr(bx, by)); };
    EXPECT_EQ(at(70, 20), qRgb(255, 0, 0));   // the box's top edge
    EXPECT_EQ(at(70, 60), qRgb(255, 255, 255)); // its inside
    EXPECT_EQ(at(250, 50), qRgb(255, 0, 0));  // the line
    EXPECT_EQ(at(349, 50), qRgb(255, 0, 0));  // its head at the tip
    EXPECT_EQ(at(175, 230), qRgb(255, 0, 0)); // the pencil stroke (red ANDed into white)
}

TEST(PicVectX11, MemoTypedOnTheDesktop)
{
    TPicVect v;
    TPxBitmap b(400, 300, px24bit);
    b.Fill(PxRGB(255, 255, 255));
    v.SetBitmap(std::move(b));
    v.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    v.setGeometry(100, 100, 440, 340);
    v.show();
    v.activateWindow();
    v.SetZoom(100);
    Pump(300);
    auto scr = [&](int bx, int by) { return v.viewport()->mapToGlobal(QPoint(v.XBmp2Scr(bx), v.YBmp2Scr(by))); };
    TLogFont f = TVectLayer::DefaultLogFont();
    f.SetFaceName("WenQuanYi Zen Hei");
    f.Height = -20;
    v.Layer().SetObjectLogFont(kPxVTemplate, f, 0);
    v.SetVectorTool(vtMemo);
    DragOnScreen(scr(30, 30), scr(330, 130));
    ASSERT_TRUE(v.IsEditingText());
    // The Chinese comes as an input method commits it; the rest from the keyboard.
    QInputMethodEvent ime;
    ime.setCommitString(QString::fromUtf8("中文"));
    QApplication::sendEvent(QApplication::focusWidget(), &ime);
    Xdo({"type", "--delay", "40", " Test"});
    Pump(300);
    Xdo({"key", "Escape"});
    Pump(200);
    EXPECT_FALSE(v.IsEditingText());
    EXPECT_EQ(v.Layer().GetObjectText(0), "中文 Test");
    v.Layer().UnselectAllObjects();
    Pump(200);
    const QImage shot = QApplication::primaryScreen()->grabWindow(0).toImage();
    shot.save("/tmp/vec-memo-x11.png");
    // Glyph pixels only inside the layout box.
    const QRect box(scr(35, 35), scr(325, 125));
    int inked = 0;
    for (int y = scr(0, 0).y(); y < scr(0, 300).y(); ++y)
        for (int x = scr(0, 0).x(); x < scr(400, 0).x(); ++x)
            if (qGray(shot.pixel(x, y)) < 100) {
                ++inked;
                EXPECT_TRUE(box.contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(inked, 30);

    // Copied from the editor, the text reads back with xclip.
    ASSERT_TRUE(v.BeginTextEdit(0));
    Pump(100);
    Xdo({"key", "ctrl+a"});
    Xdo({"key", "ctrl+c"});
    EXPECT_EQ(RunTool("xclip", {"-selection", "clipboard", "-o"}).toStdString(), "中文 Test");
    Xdo({"key", "Escape"});
}
