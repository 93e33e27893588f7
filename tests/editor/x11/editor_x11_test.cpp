// The editor on the test desktop: real monitors, a window manager, real paints.

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "platform/view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

class EditorDesktop : public ::testing::Test {
protected:
    void TearDown() override
    {
        TimgFrame::MessageBoxHook = nullptr;
        TimgFrame::SaveDialogHook = nullptr;
    }
};

TEST_F(EditorDesktop, OpensCentredOnThePanelMonitorAtTheDefaultSize)
{
    TProgramSettings s;
    s.Maximized = false;
    TMainWin win(s);
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QSize want = EditorDefaultClientSize(primary.size());
    win.show();
    Pump(300);
    EXPECT_EQ(win.size(), want);
    EXPECT_TRUE(primary.contains(win.geometry().center()));
}

TEST_F(EditorDesktop, APictureShowsAtHundredPercentAndAChangedOneStaysWhenTheSaveIsCancelled)
{
    TProgramSettings s;
    s.Maximized = false;
    TMainWin win(s);
    TimgFrame *f = win.EditorFrame;
    TPxBitmap b(120, 80, px24bit);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            b.Row24(y)[x] = TRGB{0, 0, 255}; // red (blue, green, red order)
    f->Pic->SetBitmap(b);
    win.show();
    Pump(300);
    EXPECT_DOUBLE_EQ(f->Pic->Zoom(), 100);
    // The picture is painted in the view's middle.
    const QImage shot = f->Pic->viewport()->grab().toImage();
    const QColor mid = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    EXPECT_EQ(mid, QColor(255, 0, 0));

    ASSERT_TRUE(f->Pic->Proc().SaveUndo("Del"));
    int asked = 0;
    TimgFrame::MessageBoxHook = [&](QWidget *, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
        ++asked;
        return int(QMessageBox::Yes);
    };
    TimgFrame::SaveDialogHook = [](QWidget *, const QString &) { return QString(); };
    win.close();
    Pump(200);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(win.isVisible());
    EXPECT_TRUE(f->ImageChanged());
    TimgFrame::MessageBoxHook = [](QWidget *, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
        return int(QMessageBox::No);
    };
    win.close();
    Pump(200);
    EXPECT_FALSE(win.isVisible());
}

} // namespace
