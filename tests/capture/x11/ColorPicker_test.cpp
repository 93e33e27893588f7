// The colour picker on the test desktop over a pure red window of another client, from the
// panel's command, driven by xdotool; the clipboard read back with xclip.
#include "TestSettingsFolders.h"
#include "platform/x11/TestWindows.h"
#include "capture/x11/OverlayDriving.h"

#include "capture/ColorPicker.h"
#include "capture/ColorPickerShow.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using overlaytest::MovePointer;
using overlaytest::Pump;
using overlaytest::XDoTool;
using x11::RectFromSize;
using x11test::WaitFor;

// The clipboard as another program reads it.
QString ReadClipboard()
{
    QProcess p;
    testtool::Run(p, QStringLiteral("xclip"), {"-o", "-selection", "clipboard"});
    if (p.error() == QProcess::FailedToStart)
        return QStringLiteral("<no xclip>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ColorPickerX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "xclip not installed";
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        overlaytest::ReleaseButtons();
        Panel = std::make_unique<TMainPanel>();
        Panel->Settings()->AudioNotification = false;
        Red = Other.Create(RectFromSize(400, 300, 300, 200), 1, true);
        const uint32_t red = 0xFF0000u;
        xcb_change_window_attributes(Other.Conn, Red, XCB_CW_BACK_PIXEL, &red);
        Other.Map(Red);
        ASSERT_TRUE(WaitFor([&] { return Other.Viewable(Red); }));
        xcb_clear_area(Other.Conn, 0, Red, 0, 0, 0, 0);
        Other.Sync();
        Pump(200);
        Panel->ShowPanel();
        Pump(100);
    }
    void TearDown() override
    {
        overlaytest::ReleaseButtons();
        Panel.reset();
        if (Red)
            Other.Destroy(Red);
    }
    bool Run(const std::function<void(TColorPicker &)> &script)
    {
        EXPECT_TRUE(Panel->BntPicker->isEnabled());
        return overlaytest::RunOverlay<TColorPicker>([&] { Panel->BntPicker->click(); }, script);
    }
    static TColorPickerShow *ResultWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *r = dynamic_cast<TColorPickerShow *>(w); r && r->isVisible())
                return r;
        return nullptr;
    }

    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
    xcb_window_t Red = 0;
};

TEST_F(ColorPickerX11, PickOnRedCopiesEachTextForm)
{
    const struct {
        int dest;
        const char *text;
    } cases[] = {{1, "255,0,0"}, {2, "255"}, {3, "FF0000"}};
    for (auto c : cases) {
        Panel->Settings()->PickerDest = c.dest;
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        bool windowShown = false;
        EXPECT_TRUE(Run([&](TColorPicker &) {
            ASSERT_TRUE(MovePointer(500, 400));
            QTimer::singleShot(300, [&] { windowShown = ResultWindow() != nullptr; });
            XDoTool({"click", "1"});
        }));
        Pump(350);
        EXPECT_FALSE(windowShown) << c.dest;
        EXPECT_EQ(ReadClipboard(), QString::fromLatin1(c.text)) << c.dest;
    }
    EXPECT_TRUE(overlaytest::GrabsReleased(Other));
}

// Destination 0: the result window; "拾取其他颜色" shows the frozen screen again and the next
// window has that button focused. Clearing the green edit makes green 255.
TEST_F(ColorPickerX11, ResultWindowPicksAnotherOnTheSameScreen)
{
    Panel->Settings()->PickerDest = 0;
    int runs = 0;
    bool wasActive = false;
    bool secondFocusedPick = false, firstFocusedClose = false;
    QString newHex;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool active = overlaytest::ActiveOverlay<TColorPicker>() != nullptr;
        if (active && !wasActive) {
            ++runs;
            if (runs == 2 && Red) {
                // The red window goes: the same frozen picture still shows red.
                Other.Destroy(Red);
                Red = 0;
            }
            QTimer::singleShot(150, [] {
                MovePointer(500, 400);
                XDoTool({"click", "1"});
            });
        }
        wasActive = active;
        if (active)
            return;
        TColorPickerShow *w = ResultWindow();
        if (!w || w->property("handled").toBool())
            return;
        w->setProperty("handled", true);
        if (runs == 1) {
            firstFocusedClose = w->focusWidget() == w->BntClose;
            EXPECT_EQ(w->RGBText->text(), QStringLiteral("255,0,0"));
            w->BntPick->click();
        } else {
            secondFocusedPick = w->focusWidget() == w->BntPick;
            EXPECT_EQ(w->RGBText->text(), QStringLiteral("255,0,0")) << "frozen picture";
            w->GreenText->clear();
            emit w->GreenText->textEdited(QString());
            QTimer::singleShot(200, w, [w, &newHex] {
                newHex = w->HexText->text();
                w->BntClose->click();
            });
        }
    });
    poll.start();
    Panel->BntPicker->click();
    poll.stop();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(firstFocusedClose);
    EXPECT_TRUE(secondFocusedPick);
    EXPECT_EQ(newHex, QStringLiteral("FFFF00"));
}

// The position label counts from the desktop's top-left (B's left edge is 1920); the tip
// jumps to the opposite corner when the pointer comes near and stays there after.
TEST_F(ColorPickerX11, PositionLabelAndTipPanel)
{
    QString label;
    TPickerTipCorner nearCorner = TPickerTipCorner::TopLeft, after = TPickerTipCorner::TopLeft;
    QPoint tipAt;
    EXPECT_TRUE(Run([&](TColorPicker &o) {
        ASSERT_TRUE(MovePointer(1920, 600));
        Pump(100);
        label = o.XYValue->text();
        ASSERT_TRUE(MovePointer(30, 30)); // inside the tip at the top-left
        Pump(100);
        nearCorner = o.TipCorner();
        tipAt = o.PaintPanel->pos();
        ASSERT_TRUE(MovePointer(900, 500));
        Pump(100);
        after = o.TipCorner();
        XDoTool({"key", "Escape"});
    }));
    EXPECT_EQ(label, QStringLiteral("X,Y=(1920,600)"));
    EXPECT_EQ(nearCorner, TPickerTipCorner::BottomRight);
    EXPECT_EQ(tipAt, QPoint(1920 - 284, 1080 - 328)) << "bottom-right of the panel's monitor";
    EXPECT_EQ(after, TPickerTipCorner::BottomRight);
}

// For dialogs: ShowResult off gives Picked and the colour, no window, clipboard untouched.
TEST_F(ColorPickerX11, ColourOnlyPickLeavesTheClipboard)
{
    Panel->Settings()->PickerDest = 1;
    Panel->Settings()->AudioNotification = true; // no click sound either way
    QGuiApplication::clipboard()->setText(QStringLiteral("keep me"));
    TColor got = -1;
    bool picked = false;
    EXPECT_TRUE(overlaytest::RunOverlay<TColorPicker>([&] { picked = PickScreenColor(got); },
                                                      [](TColorPicker &o) {
                                                          EXPECT_FALSE(o.ShowResult);
                                                          MovePointer(450, 350);
                                                          XDoTool({"key", "space"});
                                                      }));
    EXPECT_TRUE(picked);
    EXPECT_EQ(got, ColorOfRGB(255, 0, 0));
    EXPECT_EQ(ReadClipboard(), QStringLiteral("keep me"));
    EXPECT_EQ(ResultWindow(), nullptr);
}

} // namespace
