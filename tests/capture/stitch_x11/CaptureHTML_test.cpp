// The scrolling capture from the panel's button on the test desktop, driven by xdotool
// as a user would: the automatic mode on a window, the Ctrl mode on a marked area and
// its scroll bar's arrow, stopping with Esc and Space, cancelling, and what is left
// behind (no grab, no confinement, the stop keys free again).
#include "ScrollChild.h"

#include "XtermLines.h"

#include "capture/CaptureHTML.h"
#include "capture/CaptureTestEditor.h"
#include "capture/CaptureEditor.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "platform/view/PicView.h"
#include "capture/stitch/SimDesktop.h"
#include "platform/x11/CursorImage.h"
#include "platform/x11/HotKeys.h"
#include "platform/x11/WindowInfo.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using scrolltest::Pump;
using scrolltest::TChild;
using stitchtest::FooterAt;
using stitchtest::HeaderAt;
using stitchtest::PageAt;


bool XDoTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    while (p.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents();
        p.waitForFinished(5);
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool MovePointer(int x, int y)
{
    if (!XDoTool({"mousemove", QString::number(x), QString::number(y)}))
        return false;
    for (int i = 0; i < 200; ++i) {
        x11::TPoint p;
        if (x11::GetCursorPos(p) && p == x11::TPoint{x, y})
            return true;
        Pump(10);
    }
    return false;
}

TCaptureHTML *ActiveOverlay()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *o = dynamic_cast<TCaptureHTML *>(w); o && o->isVisible() && o->IsActive())
            return o;
    return nullptr;
}

TCaptureHTML *RunningCapture()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *o = dynamic_cast<TCaptureHTML *>(w); o && o->Busy() && o->NoteForm() && o->NoteForm()->isVisible())
            return o;
    return nullptr;
}


class ScrollingCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Home.filePath("data")));
        QDir().mkpath(Home.filePath("config"));
        QDir().mkpath(Home.filePath("data"));
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        XDoTool({"mouseup", "1", "keyup", "ctrl"});
        Panel = std::make_unique<TMainPanel>();
        Panel->CaptureEditorReady = true;
        Panel->UpdateCaptureCommands();
        Panel->MakeCaptureEditor = [this]() -> std::unique_ptr<TCaptureEditor> {
            return std::make_unique<TCaptureTestEditor>(Rec);
        };
        Panel->CaptureMessageHook = [this](const QString &t) { Messages << t; };
        TProgramSettings &s = *Panel->Settings();
        s.AudioNotification = false;
        s.CaptureDestination = 0;
        s.DisplayMouseCursor = false;
        s.UseCaption = false;
        s.DelayBeforeCapture = 0;
        s.DelayBeforeScroll = 0;
        Panel->ShowPanel();
        Pump(100);
    }
    void TearDown() override
    {
        XDoTool({"mouseup", "1", "keyup", "ctrl"});
        Panel.reset();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
    }

    // Presses the panel's button; `script` runs once the overlay takes input, `during`
    // once the capture runs with its note up.
    void RunCommand(const std::function<void(TCaptureHTML &)> &script,
                    const std::function<void()> &during = nullptr, const std::function<void()> &start = nullptr)
    {
        bool ran = false, duringRan = false;
        // The script's click runs the whole capture inside this timer's slot: the second
        // timer watches the capture meanwhile.
        QTimer poll, duringPoll;
        poll.setInterval(20);
        duringPoll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TCaptureHTML *o = ran ? nullptr : ActiveOverlay();
            if (!o)
                return;
            ran = true;
            poll.stop();
            Pump(100);
            script(*o);
        });
        QObject::connect(&duringPoll, &QTimer::timeout, [&] {
            if (!during || duringRan || !RunningCapture())
                return;
            duringRan = true;
            duringPoll.stop();
            during();
        });
        if (during)
            duringPoll.start();
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *o = dynamic_cast<TCaptureHTML *>(w); o && o->isVisible())
                    o->close();
        });
        poll.start();
        watchdog.start(60000);
        if (start) {
            start();
        } else {
            ASSERT_TRUE(Panel->BntWeb->isEnabled());
            Panel->BntWeb->click();
        }
        EXPECT_TRUE(ran) << "the overlay never took input";
        if (during) {
            EXPECT_TRUE(duringRan) << "the capture never ran";
        }
        EXPECT_TRUE(watchdog.isActive()) << "the overlay had to be closed";
    }

    bool GrabsReleased()
    {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto *k = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        auto *p = xcb_grab_pointer_reply(c,
                                         xcb_grab_pointer(c, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                          XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                         nullptr);
        const bool ok = k && k->status == XCB_GRAB_STATUS_SUCCESS && p && p->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(k);
        std::free(p);
        xcb_disconnect(c);
        return ok;
    }

    // Left behind: no grab, the pointer free, Escape and Space free for other programs.
    void ExpectNothingHeld()
    {
        EXPECT_TRUE(GrabsReleased());
        ASSERT_TRUE(x11::SetCursorPos({1500, 900}));
        Pump(50);
        x11::TPoint p;
        ASSERT_TRUE(x11::GetCursorPos(p));
        EXPECT_EQ(p, (x11::TPoint{1500, 900})) << "the pointer is still confined";
        x11::THotKeys keys;
        EXPECT_EQ(keys.Register(1, 0, 27), x11::THotKeys::hkOk) << "Escape is still held";
        EXPECT_EQ(keys.Register(2, 0, 32), x11::THotKeys::hkOk) << "Space is still held";
        EXPECT_FALSE(Panel->Busy);
        EXPECT_TRUE(Panel->PanelShown());
    }

    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
    std::shared_ptr<TCaptureTestRecord> Rec = std::make_shared<TCaptureTestRecord>();
    QStringList Messages;
};

// Rows of the result from `y0` on are the page's from (pageX, pageY), columns from `x0`
// on (w of them).
std::string PageDifference(const TPxBitmap &p, int x0, int y0, int w, int rows, int pageX = 0, int pageY = 0)
{
    if (p.Height() < y0 + rows || p.Width() < x0 + w)
        return "too small: " + std::to_string(p.Width()) + " x " + std::to_string(p.Height());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x)
            if (!(p.Row24(y0 + y)[x0 + x] == PageAt(x + pageX, y + pageY)))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

TEST_F(ScrollingCapture, AutomaticModePutsTheWholeWindowIntoTheEditor)
{
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "600", "1500", "--view", "600", "500", "--at", "300", "120"}));
    bool framed = false;
    RunCommand([&](TCaptureHTML &o) {
        ASSERT_TRUE(MovePointer(child.Viewport.Left + 200, child.Viewport.Top + 200));
        Pump(150);
        framed = o.Target() && o.Target()->Handle == child.Window;
        // The red frame shows on the overlay.
        const QImage shot = o.grab(QRect(child.Frame.Left + 1, child.Frame.Top + 1, 1, 1)).toImage();
        EXPECT_EQ(shot.pixelColor(0, 0), QColor(255, 0, 0));
        ASSERT_TRUE(XDoTool({"click", "1"}));
    });
    EXPECT_TRUE(framed);
    ASSERT_EQ(Rec->Shown, 1);
    const TPxBitmap &p = Rec->Picture;
    // The window with the manager's frame; the page below the frame's top and the tool bar.
    const int x0 = child.Client.Left - child.Frame.Left, y0 = child.Client.Top - child.Frame.Top;
    EXPECT_EQ(p.Width(), child.Frame.Width() - 2);
    EXPECT_EQ(p.Height(), child.Frame.Height() - 1 + 1000);
    EXPECT_EQ(PageDifference(p, x0, y0 + 40, std::min(600, p.Width() - x0), 1500), "");
    EXPECT_EQ(p.Row24(y0 + 5)[x0 + 7], HeaderAt(7, 5));
    EXPECT_EQ(p.Row24(y0 + 40 + 1500 + 3)[x0 + 7], FooterAt(7, 3));
    EXPECT_EQ(Panel->LastCaptureInfo.Kind, -1);
    ExpectNothingHeld();
}

TEST_F(ScrollingCapture, FirefoxClassLosesItsToolbarRows)
{
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "600", "1200", "--class", "Firefox", "--at", "300", "120"}));
    RunCommand([&](TCaptureHTML &) {
        ASSERT_TRUE(MovePointer(child.Viewport.Left + 200, child.Viewport.Top + 200));
        Pump(150);
        ASSERT_TRUE(XDoTool({"click", "1"}));
    });
    ASSERT_EQ(Rec->Shown, 1);
    const TPxBitmap &p = Rec->Picture;
    // The client area one column in, the tool bar cut: the page from the top.
    EXPECT_EQ(p.Width(), 600 - 1 - 2);
    EXPECT_EQ(PageDifference(p, 0, 0, p.Width(), 1200, 1), "");
    ExpectNothingHeld();
}

TEST_F(ScrollingCapture, CustomModeGivesTheMarkedArea)
{
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "600", "1000", "--view", "600", "400", "--scrollbar", "--at", "300", "120"}));
    const x11::TRect &v = child.Viewport;
    const int l = v.Left + 20, t = v.Top + 10, r = v.Left + 519, b = v.Bottom - 31;
    RunCommand([&](TCaptureHTML &o) {
        ASSERT_TRUE(MovePointer(l, t));
        ASSERT_TRUE(XDoTool({"keydown", "ctrl"}));
        Pump(100);
        EXPECT_TRUE(o.State().CustomMode());
        ASSERT_TRUE(XDoTool({"mousedown", "1"}));
        ASSERT_TRUE(MovePointer(r, b));
        ASSERT_TRUE(XDoTool({"mouseup", "1", "keyup", "ctrl"}));
        Pump(400);
        EXPECT_TRUE(o.State().CustomArmed());
        EXPECT_TRUE(o.State().CustomMode()) << "Ctrl released after the first corner";
        ASSERT_TRUE(MovePointer(child.Bar.Left + child.Bar.Width() / 2, child.Bar.Bottom - child.Bar.Width() / 2));
        ASSERT_TRUE(XDoTool({"click", "1"}));
    });
    ASSERT_EQ(Rec->Shown, 1);
    EXPECT_EQ(Rec->Picture.Width(), r - l + 1);
    EXPECT_EQ(PageDifference(Rec->Picture, 0, 0, r - l + 1, 1000 - 10 - 30, 20, 10), "");
    EXPECT_EQ(Rec->Picture.Height(), 1000 - 10 - 30);
    ExpectNothingHeld();
}

TEST_F(ScrollingCapture, EscAndSpaceStopAndKeepWhatWasStitched)
{
    struct {
        const char *Name;
        bool Custom;
        const char *Key;
    } cases[] = {{"automatic, Esc", false, "Escape"}, {"automatic, Space", false, "space"},
                 {"custom, Space", true, "space"}, {"custom, Esc", true, "Escape"}};
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "600", "30000", "--view", "600", "400", "--scrollbar", "--at", "300", "120"}));
    const x11::TRect &v = child.Viewport;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const int shown = Rec->Shown;
        QElapsedTimer t;
        t.start();
        RunCommand(
            [&](TCaptureHTML &) {
                if (!c.Custom) {
                    ASSERT_TRUE(MovePointer(v.Left + 200, v.Top + 200));
                    Pump(150);
                    ASSERT_TRUE(XDoTool({"click", "1"}));
                    return;
                }
                ASSERT_TRUE(MovePointer(v.Left + 20, v.Top + 10));
                ASSERT_TRUE(XDoTool({"keydown", "ctrl", "mousedown", "1"}));
                ASSERT_TRUE(MovePointer(v.Left + 519, v.Bottom - 31));
                ASSERT_TRUE(XDoTool({"mouseup", "1", "keyup", "ctrl"}));
                Pump(400);
                ASSERT_TRUE(MovePointer(child.Bar.Left + child.Bar.Width() / 2, child.Bar.Bottom - child.Bar.Width() / 2));
                ASSERT_TRUE(XDoTool({"click", "1"}));
            },
            [&] {
                // Later, while the engine goes on (this runs inside one of its pauses).
                QTimer::singleShot(3000, [&] { EXPECT_TRUE(XDoTool({"key", c.Key})); });
            });
        EXPECT_LT(t.elapsed(), 40000) << "the capture stopped";
        ASSERT_EQ(Rec->Shown, shown + 1);
        // More than one view, less than the page, and the page from its top.
        const TPxBitmap &p = Rec->Picture;
        EXPECT_GT(p.Height(), 500);
        EXPECT_LT(p.Height(), 20000);
        if (c.Custom) {
            // The marked area from page row 10 down to the view the stop came in.
            EXPECT_EQ(PageDifference(p, 0, 0, 500, p.Height(), 20, 10), "");
        } else {
            const int x0 = child.Client.Left - child.Frame.Left, y0 = child.Client.Top - child.Frame.Top;
            const int below = 24 + (child.Frame.Bottom - child.Client.Bottom) - 1;
            EXPECT_EQ(PageDifference(p, x0, y0 + 40, 600, p.Height() - y0 - 40 - below), "");
        }
        ExpectNothingHeld();
        // The page back at its top for the next case.
        XDoTool({"mousemove", QString::number(v.Left + 100), QString::number(v.Top + 100)});
        for (int i = 0; i < 12; ++i)
            XDoTool({"click", "--repeat", "60", "--delay", "1", "4"});
        Pump(300);
    }
}

// From an editor holding an unsaved change: the editor hides for the capture, and the
// stitched picture replaces its picture only when the save question lets it.
TEST_F(ScrollingCapture, FromTheEditorTheStitchedPictureComesAfterTheSaveQuestion)
{
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "600", "1500", "--view", "600", "500", "--at", "300", "120"}));
    TProgramSettings &s = *Panel->Settings();
    s.RemindSave = true;
    s.ShowCaptureButtons = true;
    QStringList asked;
    int answer = QMessageBox::Cancel;
    TimgFrame::MessageBoxHook = [&](QWidget *, const QString &text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        asked << text;
        return answer;
    };
    Panel->hide();
    TMainWin win(s);
    TimgFrame &frame = *win.EditorFrame;
    frame.UpdateCaptureButtons();
    Panel->EditorWin = &win;
    Panel->Busy = true;
    win.show();
    // Over the window to be captured: the stitched rows prove the editor was out of the way.
    win.setGeometry(child.Frame.Left + 100, child.Frame.Top + 100, 500, 400);
    Pump(300);
    const TRGB old = PxRGB(10, 200, 30);
    struct {
        const char *Name;
        int Answer;
        bool Capture; // false: Esc on the overlay
        bool Replaced;
    } cases[] = {
        {"cancel at the question keeps the old picture", QMessageBox::Cancel, true, false},
        {"no: the stitched picture", QMessageBox::No, true, true},
        {"cancelled capture", QMessageBox::No, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TPxBitmap oldPicture(64, 48, px24bit);
        oldPicture.Fill(old);
        ASSERT_TRUE(LoadCaptureIntoView(*frame.Pic, oldPicture, 96));
        frame.ResetForNewImage(true);
        ASSERT_TRUE(frame.Pic->Proc().SaveUndo("Del"));
        asked.clear();
        answer = c.Answer;
        bool hidden = false;
        RunCommand(
            [&](TCaptureHTML &) {
                hidden = !win.isVisible();
                ASSERT_TRUE(MovePointer(child.Viewport.Left + 200, child.Viewport.Top + 200));
                Pump(150);
                ASSERT_TRUE(XDoTool(c.Capture ? QStringList{"click", "1"} : QStringList{"key", "Escape"}));
            },
            nullptr, [&] { frame.CaptureButtons[5]->click(); });
        EXPECT_TRUE(hidden) << "the editor stayed up over the overlay";
        EXPECT_TRUE(win.isVisible());
        EXPECT_EQ(Rec->Made, 0) << "no new editor";
        EXPECT_EQ(asked.size(), c.Capture ? 1 : 0);
        const TPxBitmap &p = frame.Pic->Bitmap();
        if (c.Replaced) {
            const int x0 = child.Client.Left - child.Frame.Left, y0 = child.Client.Top - child.Frame.Top;
            EXPECT_EQ(p.Height(), child.Frame.Height() - 1 + 1000);
            EXPECT_EQ(PageDifference(p, x0, y0 + 40, std::min(600, p.Width() - x0), 1500), "");
            EXPECT_FALSE(frame.ImageChanged());
        } else {
            EXPECT_EQ(p.Width(), 64);
            EXPECT_EQ(p.Row24(5)[5], old);
            EXPECT_TRUE(frame.ImageChanged()) << "the undo step is kept";
        }
        EXPECT_TRUE(GrabsReleased());
    }
    TimgFrame::MessageBoxHook = nullptr;
    Panel->EditorWin = nullptr;
    Panel->Busy = false;
}

TEST_F(ScrollingCapture, EscOrRightClickBeforeACaptureCancels)
{
    for (const QStringList &input : {QStringList{"key", "Escape"}, QStringList{"click", "3"}}) {
        RunCommand([&](TCaptureHTML &) {
            ASSERT_TRUE(MovePointer(800, 500));
            ASSERT_TRUE(XDoTool(input));
        });
        EXPECT_EQ(Rec->Shown, 0);
        EXPECT_EQ(Rec->Made, 0);
        ExpectNothingHeld();
    }
}

} // namespace

namespace {

TEST_F(ScrollingCapture, FiftyThousandRowsOpenInTheEditor)
{
    TChild child;
    // 96-pixel steps: 288 rows a wheel notch.
    ASSERT_TRUE(child.Start({"--page", "400", "50000", "--view", "400", "800", "--step", "96", "--at", "300", "60"}));
    // A loaded machine repaints the 800-row view of the sanitizer-built child later than the
    // shortest wait after a scroll: 100 ms, as a user of a slow machine would set it.
    Panel->Settings()->DelayBeforeScroll = 2;
    RunCommand([&](TCaptureHTML &) {
        ASSERT_TRUE(MovePointer(child.Viewport.Left + 200, child.Viewport.Top + 200));
        Pump(150);
        ASSERT_TRUE(XDoTool({"click", "1"}));
    });
    ASSERT_EQ(Rec->Shown, 1);
    const TPxBitmap &p = Rec->Picture;
    const int x0 = child.Client.Left - child.Frame.Left, y0 = child.Client.Top - child.Frame.Top + 40;
    EXPECT_EQ(p.Height(), child.Frame.Height() - 1 + 50000 - 800);
    for (int y : {0, 1, 799, 800, 12345, 25000, 49998, 49999}) {
        SCOPED_TRACE(y);
        ASSERT_LT(y0 + y, p.Height());
        for (int x : {0, 17, 200, 398}) // the last two columns are trimmed
            EXPECT_EQ(p.Row24(y0 + y)[x0 + x], PageAt(x, y));
    }
}

} // namespace

namespace {

TEST_F(ScrollingCapture, XtermOf1500LinesOpensInTheEditor)
{
    xtermtest::TXtermLines lines;
    ASSERT_TRUE(lines.Prepare(1500));
    xtermtest::TXterm term;
    ASSERT_TRUE(term.Start(lines.File, 1, 1500, 30, 200, 100, QStringLiteral("stitch-panel-xterm")));
    // The object under the pointer: xterm's text window inside its top level.
    x11::TRect picked;
    RunCommand([&](TCaptureHTML &o) {
        ASSERT_TRUE(MovePointer(term.Client.Left + 100, term.Client.Top + 100));
        Pump(150);
        ASSERT_TRUE(o.Target());
        picked = o.Target()->Rect;
        ASSERT_TRUE(XDoTool({"click", "1"}));
    });
    ASSERT_EQ(Rec->Shown, 1);
    const TPxBitmap &p = Rec->Picture;
    const int x0 = term.Client.Left - picked.Left, y0 = term.Client.Top - picked.Top;
    EXPECT_EQ(lines.FirstWrongLine([&](int y) { return p.Row24(y); }, p.Height(), x0, y0,
                                   std::min(term.Client.Width() - 2, p.Width() - x0)),
              0);
    ExpectNothingHeld();
}

} // namespace
