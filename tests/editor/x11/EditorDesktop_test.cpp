// The editor on the test desktop: real monitors, a window manager, real paints.

#include "editor/x11/DesktopDrag.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

using desktoptest::Pump;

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

TEST_F(EditorDesktop, RealQuestionAnsweredYesAndAChooserClosedKeepTheWindow)
{
    TProgramSettings s;
    s.Maximized = false;
    TMainWin win(s);
    TimgFrame *f = win.EditorFrame;
    f->Pic->SetBitmap(TPxBitmap(64, 48, px24bit));
    win.show();
    Pump(300);
    ASSERT_TRUE(f->Pic->Proc().SaveUndo("Del"));

    // What the user sees: the question, then the file chooser; Yes, then Esc-like cancel.
    QStringList seen;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen << box->text();
            EXPECT_TRUE(win.ModalDialogUp);
            box->button(QMessageBox::Yes)->click();
        } else if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
            seen << QStringLiteral("chooser");
            chooser->reject();
        }
    });
    driver.start(200);
    win.close();
    driver.stop();
    Pump(200);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("图像已被更改。\n\n您需要在关闭编辑器前保存它吗？"));
    EXPECT_EQ(seen[1], QStringLiteral("chooser"));
    EXPECT_TRUE(win.isVisible());
    EXPECT_FALSE(win.ModalDialogUp);
    EXPECT_TRUE(f->ImageChanged());
    f->Pic->Proc().ClearAllUndo();
    win.close();
    EXPECT_FALSE(win.isVisible());
}

} // namespace
