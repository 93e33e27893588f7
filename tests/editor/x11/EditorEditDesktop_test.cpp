// The edit commands on the test desktop: selections dragged with the real mouse, the
// desktop's clipboard shared with another program, keys and pop-up menus.

#include "editor/x11/DesktopDrag.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "platform/imaging/ColorOps.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

using desktoptest::Pump;

// Runs a program while this process keeps serving its windows and its clipboard.
int RunServing(const QString &program, const QStringList &args, QByteArray *out = nullptr, int timeoutMs = 10000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return -1;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(10);
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode();
}

void Xdo(const QStringList &args)
{
    RunServing(QStringLiteral("xdotool"), args);
    Pump(150);
}

TPxBitmap Gradient(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x), uint8_t(y), uint8_t((x * 3 + y) & 0xFF));
    return b;
}

class EditDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings.Maximized = false;
        TimgFrame::MessageBoxHook = [this](QWidget *, const QString &text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            Asked << text;
            return int(QMessageBox::Ok);
        };
        Win = std::make_unique<TMainWin>(Settings);
        F = Win->EditorFrame;
        Win->setGeometry(100, 100, 900, 700);
        Win->show();
        Pump(400);
        Win->activateWindow();
        Win->raise();
        Pump(200);
    }
    void TearDown() override
    {
        if (Server.state() != QProcess::NotRunning) {
            Server.kill();
            Server.waitForFinished(1000);
        }
        F->Pic->Proc().ClearAllUndo();
        Win.reset();
        TimgFrame::MessageBoxHook = nullptr;
    }
    // The screen point of picture pixel (x, y).
    QPoint At(int x, int y) const
    {
        return F->Pic->viewport()->mapToGlobal(QPoint(F->Pic->XBmp2Scr(x), F->Pic->YBmp2Scr(y)));
    }
    void Drag(const std::vector<QPoint> &pts)
    {
        auto move = [](QPoint p) {
            Xdo({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        };
        move(pts.front());
        Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (size_t i = 1; i < pts.size(); ++i)
            move(pts[i]);
        Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    }
    // Serves a file on the clipboard as `type` from another program.
    void Serve(const QString &file, const QString &type)
    {
        Server.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                               QStringLiteral("clipboard"), QStringLiteral("-t"), type,
                                               QStringLiteral("-i"), file});
        ASSERT_TRUE(Server.waitForStarted(5000));
        Pump(300);
    }

    TProgramSettings Settings;
    std::unique_ptr<TMainWin> Win;
    TimgFrame *F = nullptr;
    QStringList Asked;
    QProcess Server;
    QTemporaryDir Dir;
};

TEST_F(EditDesktop, RectangleEllipseAndFreehandSelectionsAreDragged)
{
    F->Pic->SetBitmap(Gradient(400, 300));
    F->RectangleModeClick();
    Drag({At(20, 20), At(60, 40), At(120, 80)});
    ASSERT_TRUE(F->Pic->Selected());
    EXPECT_EQ(F->Pic->Selection().Shape(), ssRect);
    EXPECT_NEAR(F->Pic->SelX1(), 20, 1);
    EXPECT_NEAR(F->Pic->SelX2(), 120, 2);

    F->CircleModeClick();
    Drag({At(200, 150), At(250, 180), At(300, 250)});
    ASSERT_TRUE(F->Pic->Selected());
    EXPECT_EQ(F->Pic->Selection().Shape(), ssEllipse);
    EXPECT_FALSE(F->Pic->IsPointInsideSelection(201, 151));
    EXPECT_TRUE(F->Pic->IsPointInsideSelection(250, 200));

    F->FreehandModeClick();
    Drag({At(30, 150), At(90, 150), At(90, 250), At(30, 250), At(31, 151)});
    ASSERT_TRUE(F->Pic->Selected());
    EXPECT_EQ(F->Pic->Selection().Shape(), ssPolygon);
    EXPECT_TRUE(F->Pic->IsPointInsideSelection(60, 200));
    EXPECT_FALSE(F->Pic->IsPointInsideSelection(150, 200));
}

TEST_F(EditDesktop, CtrlCGivesAnotherProgramTheBoundingRectangleInAtMost256Colours)
{
    TPxBitmap b(300, 200, px24bit);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x), uint8_t(y), uint8_t(x ^ y));
    TPxMask &a = b.AlphaChannel(255);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 50; ++x)
            a.At(x, y) = 0;
    a.SyncFull();
    Settings.ConvertTo256 = true;
    F->Pic->SetBitmap(b);
    F->Pic->SelectEllipse(20, 10, 220, 160);
    F->Pic->setFocus();
    Pump(100);
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+c")});
    QByteArray png;
    ASSERT_EQ(RunServing(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                     QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")},
                         &png),
              0);
    const QImage got = QImage::fromData(png, "PNG");
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.size(), QSize(200, 150));
    EXPECT_EQ(got.pixelColor(5, 5), QColor(255, 255, 255)); // transparent: white
    const QString file = Dir.filePath(QStringLiteral("clip.png"));
    ASSERT_TRUE(got.save(file));
    QByteArray count;
    ASSERT_EQ(RunServing(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%k"), file}, &count), 0);
    EXPECT_LE(count.trimmed().toInt(), 256);
    EXPECT_GT(count.trimmed().toInt(), 16);
}

TEST_F(EditDesktop, PastesWhatAnotherProgramServes)
{
    F->Pic->SetBitmap(Gradient(50, 40));
    F->Pic->setFocus();
    // A picture, pixel for pixel.
    const TPxBitmap want = Gradient(123, 77);
    const QString png = Dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(PxToQImage(want).save(png));
    Serve(png, QStringLiteral("image/png"));
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    Pump(300);
    ASSERT_EQ(F->Pic->ImageWidth(), 123);
    ASSERT_EQ(F->Pic->ImageHeight(), 77);
    bool same = true;
    for (int y = 0; y < 77; ++y)
        for (int x = 0; x < 123; ++x)
            same = same && F->Pic->Bitmap().GetPixel(x, y) == want.Row24(y)[x];
    EXPECT_TRUE(same);
    Server.kill();
    Server.waitForFinished(1000);

    // Junk offered as a PNG: the message, nothing changes.
    const QString junk = Dir.filePath(QStringLiteral("junk.png"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\nthis is no picture at all");
    }
    Serve(junk, QStringLiteral("image/png"));
    F->Pic->setFocus();
    F->BntPasteClick();
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0], QStringLiteral("剪贴板中没有图像可供粘贴。"));
    EXPECT_EQ(F->Pic->ImageWidth(), 123);
    EXPECT_EQ(F->Pic->Proc().UndoCount(), 1);
    Server.kill();
    Server.waitForFinished(1000);

    // A drawing of no width clears the view.
    const QString svg = Dir.filePath(QStringLiteral("z.svg"));
    {
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns='http://www.w3.org/2000/svg' width='0' height='30'></svg>");
    }
    Serve(svg, QStringLiteral("image/svg+xml"));
    F->BntPasteClick();
    EXPECT_EQ(F->Pic->ImageWidth(), 0);
}

TEST_F(EditDesktop, CtrlArrowsMoveAndShiftArrowsResizeTheSelection)
{
    F->Pic->SetBitmap(Gradient(400, 300));
    F->Pic->Select(10, 10, 60, 40);
    F->Pic->setFocus();
    Pump(100);
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+Right"), QStringLiteral("ctrl+Right"), QStringLiteral("ctrl+Down")});
    EXPECT_EQ(F->Pic->SelX1(), 12);
    EXPECT_EQ(F->Pic->SelY1(), 11);
    EXPECT_EQ(F->StatusBar->Panels[2].Text, QStringLiteral("选择区域：50 x 30"));
    Xdo({QStringLiteral("key"), QStringLiteral("shift+Right"), QStringLiteral("shift+Up")});
    EXPECT_EQ(F->StatusBar->Panels[2].Text, QStringLiteral("选择区域：51 x 29"));
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    EXPECT_EQ(F->StatusBar->Panels[2].Text, QStringLiteral("选择区域：400 x 300"));
}

TEST_F(EditDesktop, TheRightButtonOpensThePopUpMenus)
{
    F->Pic->SetBitmap(Gradient(400, 300));
    F->Pic->Select(10, 10, 200, 150);
    const QPoint in = At(100, 80), out = At(300, 250);
    Xdo({QStringLiteral("mousemove"), QString::number(in.x()), QString::number(in.y())});
    Xdo({QStringLiteral("click"), QStringLiteral("3")});
    Pump(300);
    EXPECT_EQ(QApplication::activePopupWidget(), F->SelectionPopUpMenu);
    RunServing(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("/tmp/edit-popup-selection.png")});
    Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    Pump(200);
    Xdo({QStringLiteral("mousemove"), QString::number(out.x()), QString::number(out.y())});
    Xdo({QStringLiteral("click"), QStringLiteral("3")});
    Pump(300);
    EXPECT_EQ(QApplication::activePopupWidget(), F->PopupMenu1);
    RunServing(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("/tmp/edit-popup-image.png")});
    Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    Pump(200);
}

TEST_F(EditDesktop, CtrlShiftDigitsReduceTheColours)
{
    // The digit row's keys with Shift held read as their punctuation on the keyboard; the
    // reduce-colour items still take them.
    F->Pic->SetBitmap(Gradient(200, 150));
    F->Pic->setFocus();
    Pump(100);
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+shift+4")});
    Pump(300);
    EXPECT_LE(PxCountColors(F->Pic->Bitmap()), 16);
    EXPECT_EQ(F->Pic->Proc().UndoCount(), 1);
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+shift+1")});
    Pump(300);
    EXPECT_EQ(PxCountColors(F->Pic->Bitmap()), 2);
    EXPECT_EQ(F->Pic->Proc().UndoCount(), 2);
}

} // namespace
