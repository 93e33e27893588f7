// The scrolling capture from the panel's button on the test desktop, driven by xdotool
// as a user would: the automatic mode on a window, the Ctrl mode on a marked area and
// its scroll bar's arrow, stopping with Esc and Space, cancelling, and what is left
// behind (no grab, no confinement, the stop keys free again).
#include "TestSettingsFolders.h"
#include "TestToolRun.h"
#include "capture/x11/OverlayDriving.h"
#include "ScrollChild.h"

#include "NumberedLines.h"
#include "XtermLines.h"

#include "capture/CaptureHTML.h"
#include "capture/CaptureTestEditor.h"
#include "capture/CaptureEditor.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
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
using stitchtest::PageAt;
using overlaytest::MovePointer;
using testtool::XDoTool;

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
        UseSettingsFoldersIn(Home);
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        XDoTool({"mouseup", "1", "keyup", "ctrl"});
        Panel = MakeTestCapturePanel(Rec, Messages);
        TProgramSettings &s = *Panel->Settings();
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
    // The scrolled area alone, whole: no frame, tool bar or status bar.
    const TPxBitmap &p = Rec->Picture;
    EXPECT_EQ(p.Width(), 600);
    EXPECT_EQ(p.Height(), 1500);
    EXPECT_EQ(PageDifference(p, 0, 0, 600, 1500), "");
    EXPECT_EQ(Panel->LastCaptureInfo.Kind, -1);
    ExpectNothingHeld();
}

TEST_F(ScrollingCapture, FirefoxClassLosesItsToolbarRows)
{
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "600", "1200", "--class", "Firefox", "--at", "300", "120"}));
    RunCommand([&](TCaptureHTML &) {
        ASSERT_TRUE(MovePointer(child.Viewport.Left + 150, child.Viewport.Top + 150));
        ASSERT_TRUE(MovePointer(child.Viewport.Left + 200, child.Viewport.Top + 200));
        Pump(150);
        ASSERT_TRUE(XDoTool({"click", "1"}));
    });
    ASSERT_EQ(Rec->Shown, 1);
    const TPxBitmap &p = Rec->Picture;
    // The client area one column in, the tool bar and status bar left out: the page.
    EXPECT_EQ(p.Width(), 600 - 1);
    EXPECT_EQ(p.Height(), 1200);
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
            // The page from its top, without the scroll bar.
            EXPECT_EQ(p.Width(), 600);
            EXPECT_EQ(PageDifference(p, 0, 0, 600, p.Height()), "");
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
            EXPECT_EQ(p.Height(), 1500);
            EXPECT_EQ(PageDifference(p, 0, 0, 600, 1500), "");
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
    EXPECT_EQ(p.Width(), 400);
    EXPECT_EQ(p.Height(), 50000);
    for (int y : {0, 1, 799, 800, 12345, 25000, 49998, 49999}) {
        SCOPED_TRACE(y);
        ASSERT_LT(y, p.Height());
        for (int x : {0, 17, 200, 399})
            EXPECT_EQ(p.Row24(y)[x], PageAt(x, y));
    }
}

} // namespace

namespace {

// Windows of the toolkits a user meets, each showing a document of numbered lines from
// its end: the picture holds every line once, in order, from the first to the last, and
// nothing else (no scroll bar, frame, menu, tool bar or status bar).
struct TTargetWindow {
    QProcess Proc;
    x11::TWindowHandle Window = 0;
    x11::TRect Inside; // the text area the program reports, when it does
    x11::TPoint Point;

    ~TTargetWindow()
    {
        Proc.kill();
        Proc.waitForFinished(3000);
    }
    // A program that prints "READY <window> <x y w h> ..." once shown.
    bool StartReporting(const QString &program, const QStringList &args)
    {
        const QList<QByteArray> f = scrolltest::StartAndReadReady(Proc, program, args);
        if (f.isEmpty())
            return false;
        Window = x11::TWindowHandle(f[1].toULongLong(nullptr, 0));
        Inside = x11::RectFromSize(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
        Point = {Inside.Left + Inside.Width() / 3, Inside.Top + Inside.Height() / 2};
        return WaitStill();
    }
    // A program found by its window title; the point is in its client area's middle.
    bool StartTitled(const QString &program, const QStringList &args, const std::string &title)
    {
        Proc.start(program, args);
        if (!Proc.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (!Window && t.elapsed() < 15000) {
            for (x11::TWindowHandle h : x11::GetStackedWindows())
                if (x11::GetWindowTitle(h).find(title) != std::string::npos)
                    Window = h;
            Pump(50);
        }
        x11::TRect client;
        if (!Window || !x11::GetWindowRectNoFrame(Window, client))
            return false;
        Point = {client.Left + client.Width() / 3, client.Top + client.Height() / 2};
        Inside = client;
        return WaitStill();
    }
    // Until the window's picture stops changing.
    bool WaitStill()
    {
        x11::TRect r;
        if (!x11::GetWindowRect(Window, r))
            return false;
        TPxBitmap a, b;
        x11::TScreenGrabber g;
        for (int i = 0; i < 60; ++i) {
            Pump(150);
            if (!g.Grab(r, b))
                return false;
            if (!a.Empty() && std::equal(a.Bits(), a.Bits() + a.SizeInBytes(), b.Bits()))
                return true;
            a = b;
        }
        return false;
    }
};

class ToolkitCapture : public ScrollingCapture {
protected:
    static constexpr int kLines = 250;
    void SetUp() override
    {
        ScrollingCapture::SetUp();
        File = Home.filePath("lines.txt");
        ASSERT_TRUE(numberedlines::WriteLines(File, kLines));
    }
    // Captures the window from its point through the panel's button; the picture.
    const TPxBitmap &Capture(const TTargetWindow &w)
    {
        RunCommand([&](TCaptureHTML &) {
            ASSERT_TRUE(MovePointer(w.Point.X, w.Point.Y));
            Pump(150);
            ASSERT_TRUE(XDoTool({"click", "1"}));
        });
        EXPECT_EQ(Rec->Shown, 1);
        return Rec->Picture;
    }
    QString File;
};

TEST_F(ToolkitCapture, XtermWithAndWithoutItsScrollBar)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("xterm").isEmpty()) << "xterm is installed by install-deps.sh";
    for (const char *bar : {"+sb", "-sb"}) {
        SCOPED_TRACE(bar);
        Rec->Shown = 0;
        TTargetWindow w;
        const QString title = QStringLiteral("stitch-xterm%1").arg(bar);
        ASSERT_TRUE(w.StartTitled("xterm",
                                  {bar, "-geometry", "70x24+300+120", "-fn", "fixed", "-sl", "2000", "-bg", "white",
                                   "-fg", "black", "-title", title, "-e", "sh", "-c",
                                   QStringLiteral("cat '%1'; exec sleep 600").arg(File)},
                                  title.toStdString()));
        const TPxBitmap &p = Capture(w);
        EXPECT_EQ(numberedlines::CheckLines(numberedlines::ReadLines(p), kLines), "");
        // 70 columns of 6 pixels and the two-pixel borders, without the bar.
        EXPECT_EQ(p.Width(), 70 * 6 + 4);
        ExpectNothingHeld();
    }
}

TEST_F(ToolkitCapture, TkTextBesideItsScrollBar)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("wish").isEmpty()) << "tk is installed by install-deps.sh";
    TTargetWindow w;
    ASSERT_TRUE(w.StartReporting("wish", {QStringLiteral(BLC_STITCH_TARGETS "/tk_text.tcl"), File, "300", "120", "60",
                                          "22", "end"}));
    const TPxBitmap &p = Capture(w);
    EXPECT_EQ(numberedlines::CheckLines(numberedlines::ReadLines(p), kLines), "");
    EXPECT_EQ(p.Width(), w.Inside.Width()) << "the text less its border";
    ExpectNothingHeld();
}

TEST_F(ToolkitCapture, MotifTextOfNedit)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("nedit").isEmpty()) << "nedit is installed by install-deps.sh";
    TTargetWindow w;
    // Its own settings stay in the test's home.
    w.Proc.setProcessEnvironment([&] {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("HOME", Home.path());
        return e;
    }());
    ASSERT_TRUE(w.StartTitled("nedit", {"-geometry", "70x22+300+120", "-read", File}, "lines.txt"));
    const TPxBitmap &p = Capture(w);
    EXPECT_EQ(numberedlines::CheckLines(numberedlines::ReadLines(p), kLines), "");
    ExpectNothingHeld();
}

TEST_F(ToolkitCapture, GtkTextViewAlone)
{
    TTargetWindow w;
    ASSERT_TRUE(w.StartReporting("/usr/bin/python3", {QStringLiteral(BLC_STITCH_TARGETS "/gtk_text.py"), File, "300",
                                                      "120", "600", "450", "end"}))
        << "GTK 3 through python3-gi, installed by install-deps.sh";
    const TPxBitmap &p = Capture(w);
    EXPECT_EQ(numberedlines::CheckLines(numberedlines::ReadLines(p), kLines), "");
    EXPECT_EQ(p.Width(), w.Inside.Width());
    ExpectNothingHeld();
}

TEST_F(ToolkitCapture, QtTextViewAlone)
{
    TTargetWindow w;
    ASSERT_TRUE(w.StartReporting(QStringLiteral(BLC_TEXT_CHILD),
                                 {"--file", File, "--at", "300", "120", "--size", "640", "480", "--end"}));
    const TPxBitmap &p = Capture(w);
    EXPECT_EQ(numberedlines::CheckLines(numberedlines::ReadLines(p), kLines), "");
    EXPECT_EQ(p.Width(), w.Inside.Width());
    ExpectNothingHeld();
}

} // namespace
