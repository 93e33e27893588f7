// The editor's own capture commands on the test desktop (monitor A 1920x1080+0+0,
// monitor B 1280x1024+1920+0, openbox): the editor hides, the overlay runs, and the
// picture comes back into that same editor after its save question; driven by xdotool
// over windows of another client with known pixels.
#include "TestSettingsFolders.h"
#include "platform/x11/TestWindows.h"
#include "capture/x11/OverlayDriving.h"

#include "capture/CaptureEditor.h"
#include "capture/CaptureWindows.h"
#include "capture/RectangleCapture.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/WindowInfo.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/HotKeyText.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

using overlaytest::MovePointer;
using overlaytest::Pump;
using overlaytest::XDoTool;
using x11::RectFromSize;
using x11::TRect;
using x11test::CountPatternMismatches;
using x11test::WaitFor;

const QString kNewImageQuestion = QStringLiteral("图像已被更改。\r\r您希望在获取新图像前保存它吗？");
const TRGB kOld = PxRGB(10, 200, 30);

class EditorCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(x11::GetMonitors().size(), 2u) << "the test desktop has two monitors";
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data"),
                                                [](TProgramSettings &s) {
                                                    // Ctrl+Print chooses a rectangle.
                                                    s.HotkeyCtrl3 = kHotKeyCtrl;
                                                    s.HotkeyCode3 = 44;
                                                }));
        overlaytest::ReleaseButtons();
        Panel = std::make_unique<TMainPanel>();
        Panel->CaptureEditorReady = true;
        Panel->UpdateCaptureCommands();
        // The captures go into the editor that is up, never into a new one.
        Panel->MakeCaptureEditor = [this]() -> std::unique_ptr<TCaptureEditor> {
            ++NewEditors;
            return nullptr;
        };
        Panel->CaptureMessageHook = [this](const QString &t) { Messages << t; };
        TProgramSettings &s = *Panel->Settings();
        s.AudioNotification = false;
        s.DisplayMouseCursor = false;
        s.UseCaption = false;
        s.DelayBeforeCapture = 0;
        s.RemindSave = true;
        s.ShowCaptureButtons = true;
        s.IncludeFixed = true;
        TimgFrame::MessageBoxHook = [this](QWidget *, const QString &text, QMessageBox::Icon,
                                           QMessageBox::StandardButtons) {
            Asked << text;
            if (Answers.empty())
                return int(QMessageBox::Cancel);
            const int a = Answers.front();
            Answers.pop_front();
            return a;
        };
        TimgFrame::SaveDialogHook = [this](QWidget *, const QString &) { return SaveAs; };
        A = Override(RectFromSize(100, 100, 400, 300), 81);
        // The editor as the panel shows it, over the window it is about to capture.
        Win = std::make_unique<TMainWin>(*Panel->Settings());
        Frame = Win->EditorFrame;
        Panel->EditorWin = Win.get();
        Panel->Busy = true;
        Frame->UpdateCaptureButtons();
        Win->show();
        Win->setGeometry(60, 60, 700, 500);
        ASSERT_TRUE(WaitFor([&] {
            QCoreApplication::processEvents();
            return Win->isVisible() && x11::GetForegroundWindow() == x11::TWindowHandle(Win->winId());
        })) << "the editor is not in front";
        Pump(200);
    }
    void TearDown() override
    {
        overlaytest::ReleaseButtons();
        TimgFrame::MessageBoxHook = nullptr;
        TimgFrame::SaveDialogHook = nullptr;
        Panel->EditorWin = nullptr;
        Win.reset();
        Panel.reset();
        EXPECT_EQ(NewEditors, 0);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
    }
    xcb_window_t Override(const TRect &r, int seed)
    {
        const xcb_window_t w = Other.Create(r, seed, true);
        Other.Map(w);
        EXPECT_TRUE(WaitFor([&] { return Other.Viewable(w); }));
        Other.Sync();
        Pump(150);
        return w;
    }
    // An old picture with one undo step: a changed image.
    void OldChangedPicture()
    {
        TPxBitmap old(64, 48, px24bit);
        old.Fill(kOld);
        ASSERT_TRUE(LoadCaptureIntoView(*Frame->Pic, old, 96));
        Frame->ResetForNewImage(true);
        ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("Del"));
        ASSERT_TRUE(Frame->ImageChanged());
    }
    bool HoldsOldPicture() const
    {
        const TPxBitmap &b = Frame->Pic->Bitmap();
        return b.Width() == 64 && b.Height() == 48 && b.Row24(20)[20] == kOld && Frame->ImageChanged();
    }
    // The rectangle (200,150)-(299,249) dragged on the overlay the command opened; the
    // editor's visibility meanwhile in `shownDuring`.
    bool DragRectangle(const std::function<void()> &command, bool &shownDuring)
    {
        return overlaytest::RunOverlay<TRectangleCapture>(command, [&](TRectangleCapture &) {
            shownDuring = Win->isVisible();
            ASSERT_TRUE(MovePointer(200, 150));
            Pump(50);
            ASSERT_TRUE(XDoTool({"mousedown", "1", "mousemove", "--sync", "250", "200", "mousemove", "--sync",
                                 "299", "249", "mouseup", "1"}));
        });
    }
    // The editor holds the 100 x 100 pixels of window A at (100, 50) of its pattern.
    long RectangleMismatches() const
    {
        const TPxBitmap &p = Frame->Pic->Bitmap();
        if (p.Width() != 100 || p.Height() != 100)
            return -1;
        std::string first;
        return CountPatternMismatches(p, 0, 0, 100, 100, 81, 100, 50, &first);
    }

    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
    std::unique_ptr<TMainWin> Win;
    TimgFrame *Frame = nullptr;
    xcb_window_t A = 0;
    int NewEditors = 0;
    QStringList Messages, Asked;
    std::deque<int> Answers;
    QString SaveAs;
};

// The editor's rectangle button with an unsaved change: the editor is hidden while the
// overlay runs, and the answer decides whether the capture replaces the picture.
TEST_F(EditorCapture, RectangleButtonAsksBeforeReplacingTheChangedPicture)
{
    struct {
        const char *Name;
        int Answer;
        bool SaveChosen;
        bool Replaced;
    } cases[] = {
        {"cancel keeps the old picture and its undo step", QMessageBox::Cancel, false, false},
        {"no: replaced", QMessageBox::No, false, true},
        {"yes, saved: replaced", QMessageBox::Yes, true, true},
        {"yes, save cancelled: kept", QMessageBox::Yes, false, false},
    };
    QToolButton *button = Frame->CaptureButtons[2];
    ASSERT_TRUE(button->isEnabled());
    ASSERT_TRUE(button->isVisible());
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        OldChangedPicture();
        Asked.clear();
        Answers = {c.Answer};
        SaveAs = c.SaveChosen ? Home.filePath(QStringLiteral("old%1.bmp").arg(++n)) : QString();
        bool shownDuring = true;
        EXPECT_TRUE(DragRectangle([&] { button->click(); }, shownDuring));
        EXPECT_FALSE(shownDuring) << "the editor stays up over the overlay";
        EXPECT_TRUE(Win->isVisible());
        EXPECT_EQ(Panel->EditorWin, Win.get());
        EXPECT_EQ(Asked, QStringList{kNewImageQuestion});
        if (c.Replaced) {
            EXPECT_EQ(RectangleMismatches(), 0);
            EXPECT_FALSE(Frame->ImageChanged()) << "the undo list starts anew";
            EXPECT_TRUE(Frame->FileName.isEmpty());
        } else {
            EXPECT_TRUE(HoldsOldPicture());
        }
        if (c.SaveChosen) {
            EXPECT_TRUE(QFileInfo(SaveAs).size() > 0) << "the old picture was saved first";
        }
        EXPECT_EQ(Panel->LastCaptureInfo.Kind, 2);
        EXPECT_TRUE(overlaytest::GrabsReleased(Other));
    }
}

// A cancelled overlay asks nothing and leaves the editor shown with its picture.
TEST_F(EditorCapture, CancelledOverlayLeavesTheEditorAsItWas)
{
    OldChangedPicture();
    Panel->LastCaptureInfo.Kind = -1;
    bool shownDuring = true;
    EXPECT_TRUE(overlaytest::RunOverlay<TRectangleCapture>([&] { Frame->BntRectangleClick(); },
                                                           [&](TRectangleCapture &) {
                                                               shownDuring = Win->isVisible();
                                                               XDoTool({"key", "Escape"});
                                                           }));
    EXPECT_FALSE(shownDuring);
    EXPECT_TRUE(Win->isVisible());
    EXPECT_TRUE(HoldsOldPicture());
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Panel->LastCaptureInfo.Kind, -1);
    EXPECT_TRUE(overlaytest::GrabsReleased(Other));
}

// Ctrl+Print with the editor in front captures into it; with a dialog up over the
// editor the key does nothing.
TEST_F(EditorCapture, CtrlPrintReachesTheEditorUnlessADialogIsUp)
{
    ASSERT_TRUE(Panel->HotKeyRegistered(3));
    OldChangedPicture();
    Answers = {QMessageBox::No};
    Win->ModalDialogUp = true;
    bool opened = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] { opened |= overlaytest::ActiveOverlay<TRectangleCapture>() != nullptr; });
    watch.start();
    ASSERT_TRUE(XDoTool({"key", "ctrl+Print"}));
    Pump(800);
    watch.stop();
    EXPECT_FALSE(opened) << "an overlay under the editor's dialog";
    EXPECT_TRUE(HoldsOldPicture());
    Win->ModalDialogUp = false;

    bool shownDuring = true;
    EXPECT_TRUE(DragRectangle(
        [&] {
            ASSERT_TRUE(XDoTool({"key", "ctrl+Print"}));
            WaitFor(
                [&] {
                    QCoreApplication::processEvents();
                    return RectangleMismatches() == 0;
                },
                15000);
        },
        shownDuring));
    EXPECT_EQ(RectangleMismatches(), 0) << "the capture did not come into the editor";
    EXPECT_FALSE(shownDuring);
    EXPECT_TRUE(Win->isVisible());
    EXPECT_EQ(Asked, QStringList{kNewImageQuestion});
}

// The editor's active-window capture takes the window that has the focus once the
// editor is gone and leaves the memo alone: the repeat repeats the capture before it.
TEST_F(EditorCapture, ActiveWindowThenRepeatRepeatsTheCaptureBefore)
{
    const xcb_window_t m = Other.Create(RectFromSize(900, 300, 300, 200), 83, false);
    const uint32_t hints[5] = {2, 0, 0, 0, 0}; // no decorations
    const xcb_atom_t motif = Other.Atom("_MOTIF_WM_HINTS");
    xcb_change_property(Other.Conn, XCB_PROP_MODE_REPLACE, m, motif, motif, 32, 5, hints);
    Other.Map(m);
    ASSERT_TRUE(WaitFor([&] { return Other.Managed(m); }));
    ASSERT_TRUE(x11::ActivateWindow(m));
    ASSERT_TRUE(WaitFor([&] { return x11::GetForegroundWindow() == m; }));
    Pump(200);
    Win->activateWindow();
    Win->raise();
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return x11::GetForegroundWindow() == x11::TWindowHandle(Win->winId());
    }));
    TLastCaptureInfo &memo = Panel->LastCaptureInfo;
    memo.RememberDesktopRect(x11::GetDesktopRect());
    memo.Kind = 2;
    memo.Rect = {200, 150, 299, 249};
    memo.Points.clear();

    ASSERT_TRUE(Frame->CaptureActiveWindowToEditor());
    const TPxBitmap &p = Frame->Pic->Bitmap();
    ASSERT_EQ(p.Width(), 300);
    ASSERT_EQ(p.Height(), 200);
    std::string first;
    EXPECT_EQ(CountPatternMismatches(p, 0, 0, 300, 200, 83, 0, 0, &first), 0) << first;
    EXPECT_EQ(memo.Kind, 2) << "the memo is the capture's before";
    EXPECT_EQ(memo.Rect, (TRect{200, 150, 299, 249}));
    EXPECT_TRUE(Win->isVisible());

    ASSERT_TRUE(Frame->RepeatLastCapture());
    EXPECT_EQ(RectangleMismatches(), 0);
    EXPECT_EQ(Panel->ClipRegions.Count(), 0) << "a rectangle has no shape";
    Other.Destroy(m);
}

// A window capture from the editor keeps the window's clip region for the editor's
// effects; a full-screen capture afterwards has none.
TEST_F(EditorCapture, WindowCaptureKeepsItsClipRegion)
{
    EXPECT_TRUE(overlaytest::RunOverlay<TCaptureWindows>([&] { Frame->CaptureButtons[1]->click(); },
                                                         [&](TCaptureWindows &) {
                                                             ASSERT_TRUE(MovePointer(450, 380));
                                                             Pump(100);
                                                             XDoTool({"click", "1"});
                                                         }));
    const TPxBitmap &p = Frame->Pic->Bitmap();
    ASSERT_EQ(p.Width(), 400);
    ASSERT_EQ(p.Height(), 300);
    std::string first;
    EXPECT_EQ(CountPatternMismatches(p, 0, 0, 400, 300, 81, 0, 0, &first), 0) << first;
    EXPECT_EQ(Panel->ClipRegions.Count(), 1);
    EXPECT_TRUE(Panel->ClipRegions.Matches(400, 300));

    Panel->Settings()->CaptureMultiScreens = true;
    ASSERT_TRUE(Frame->CaptureFullScreenToEditor());
    EXPECT_EQ(Frame->Pic->Bitmap().Width(), 3200);
    EXPECT_EQ(Panel->ClipRegions.Count(), 0);
    EXPECT_EQ(Panel->LastCaptureInfo.Kind, 2);
}

// The editor a panel capture opened hosts the next capture from its own button: its run
// goes on while it is hidden, and the new picture arrives in that same window.
TEST_F(EditorCapture, TheEditorOfACaptureHostsTheNextOneAndStaysUp)
{
    Win->hide();
    Panel->EditorWin = nullptr;
    Panel->Busy = false;
    int made = 0;
    Panel->MakeCaptureEditor = [&made] {
        ++made;
        return MakeEditorForCapture();
    };
    TProgramSettings &s = *Panel->Settings();
    s.CaptureDestination = 0;
    s.CaptureMultiScreens = false;
    ASSERT_TRUE(MovePointer(300, 300));
    QPointer<TMainWin> ed;
    bool stillUp = false;
    int width = 0, height = 0;
    bool clicked = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (clicked || !MainWin || MainWin == Win.get() || !MainWin->isVisible())
            return;
        clicked = true;
        poll.stop();
        ed = MainWin;
        Pump(200);
        s.CaptureMultiScreens = true;
        ed->EditorFrame->CaptureButtons[4]->click();
        if (ed) {
            width = ed->EditorFrame->Pic->Bitmap().Width();
            height = ed->EditorFrame->Pic->Bitmap().Height();
        }
        // Back in the editor's run a while later: the editor is still its window.
        QTimer::singleShot(500, [&] {
            stillUp = ed && ed->isVisible() && Panel->EditorWin == ed.data();
            if (ed)
                ed->close();
        });
    });
    poll.start();
    QTimer::singleShot(15000, [&] {
        if (MainWin && MainWin->isVisible())
            MainWin->close();
    });
    Panel->BntFullScreenClick(nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(stillUp) << "the editor's run ended while it hosted the capture";
    EXPECT_EQ(width, 3200) << "the whole desktop, captured from the editor";
    EXPECT_EQ(height, 1080);
    EXPECT_FALSE(Panel->Busy);
    EXPECT_FALSE(ed) << "the editor went when it was closed";
}

} // namespace
