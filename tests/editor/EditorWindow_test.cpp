#include "EditorFixture.h"

#include <QDialog>
#include <QTimer>

namespace {

class EditorWindow : public EditorFixture {};

TEST_F(EditorWindow, DialogsCentreOnTheEditorsMonitor)
{
    // The editor on monitor B (1920,0 1280x1024): a dialog lands in B's middle.
    Win->setGeometry(2000, 100, 800, 600);
    Win->show();
    QApplication::processEvents();
    QDialog d;
    TMainWin::SetFormClientSize(&d, 301, 200);
    EXPECT_EQ(d.size(), QSize(301, 200));
    Win->CenterFormOnMonitor(&d);
    const QSize outer = d.frameGeometry().size();
    EXPECT_EQ(d.frameGeometry().left(), int(std::nearbyint((1280 - outer.width()) / 2.0)) + 1920);
    EXPECT_EQ(d.frameGeometry().top(), int(std::nearbyint((1024 - outer.height()) / 2.0)));
}

TEST_F(EditorWindow, ClosingStoresItsPlace)
{
    ShowAt(900, 700);
    Win->close();
    EXPECT_FALSE(Settings.Maximized);
    EXPECT_EQ(Settings.lastWidth, 900);
    EXPECT_EQ(Settings.lastHeight, 700);
    EXPECT_EQ(Settings.lastScreenWidth, 3200);
    EXPECT_EQ(Settings.lastScreenHeight, 1080);

    // The next window opens there.
    Win = std::make_unique<TMainWin>(Settings);
    EXPECT_TRUE(Win->Placement().Remembered);
    EXPECT_EQ(Win->Placement().Rect.size(), QSize(900, 700));
}

TEST_F(EditorWindow, ActivationWithADialogUpArmsTheForegroundTimer)
{
    ShowAt(800, 600);
    QEvent activate(QEvent::WindowActivate);
    Win->ModalDialogUp = false;
    QApplication::sendEvent(Win.get(), &activate);
    EXPECT_FALSE(Win->SetForegroundTimer->isActive());
    Win->ModalDialogUp = true;
    QApplication::sendEvent(Win.get(), &activate);
    EXPECT_TRUE(Win->SetForegroundTimer->isActive());
    EXPECT_EQ(Win->SetForegroundTimer->interval(), 30);
    Win->SetForegroundTimerTimer();
    EXPECT_FALSE(Win->SetForegroundTimer->isActive());
    Win->ModalDialogUp = false;
}

TEST_F(EditorWindow, CaptureButtonsFollowTheSwitches)
{
    struct Case {
        bool Show, Fixed;
        int Visible; // of the seven
    };
    const Case cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 6}, {true, true, 7}};
    ShowAt(1200, 600);
    for (const Case &c : cases) {
        Settings.ShowCaptureButtons = c.Show;
        Settings.IncludeFixed = c.Fixed;
        Frame->UpdateCaptureButtons();
        int visible = 0;
        for (QToolButton *b : Frame->CaptureButtons)
            visible += b->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, c.Visible) << c.Show << c.Fixed;
        EXPECT_EQ(Frame->CaptureButtons[6]->isVisible(), c.Show && c.Fixed);
    }
}

TEST_F(EditorWindow, StatusBarClickOnAMissingFileSaysSo)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(20, 20));
    const QString gone = Dir.filePath(QStringLiteral("gone.png"));
    Frame->FileName = gone;
    Frame->FileSize = 10;
    // Only the first panel opens the folder.
    Frame->StatusBarPanelClick(1);
    EXPECT_TRUE(Asked.empty());
    Frame->StatusBarPanelClick(0);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QLatin1Char('"') + gone + QStringLiteral("\" 不存在！"));
    // Without a written file nothing happens.
    Frame->FileSize = 0;
    Frame->StatusBarPanelClick(0);
    EXPECT_EQ(Asked.size(), 1u);
}

TEST_F(EditorWindow, MessageBoxPutsTheDialogFlagBack)
{
    Win->ModalDialogUp = true;
    Frame->ShowMessageDialog(QStringLiteral("x"), QMessageBox::Information, QMessageBox::Ok);
    EXPECT_TRUE(Win->ModalDialogUp);
    Win->ModalDialogUp = false;
    Frame->ShowMessageDialog(QStringLiteral("x"), QMessageBox::Information, QMessageBox::Ok);
    EXPECT_FALSE(Win->ModalDialogUp);
    ASSERT_EQ(FlagWhileAsked.size(), 2u);
    EXPECT_TRUE(FlagWhileAsked[0]);
    EXPECT_TRUE(FlagWhileAsked[1]);
}

} // namespace
