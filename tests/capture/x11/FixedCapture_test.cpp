// The fixed-region capture on the test desktop, from the panel's command to the editor,
// driven by xdotool over a window of another client with known pixels.
#include "TestSettingsFolders.h"
#include "platform/x11/TestWindows.h"
#include "capture/x11/OverlayDriving.h"

#include "capture/CaptureTestEditor.h"
#include "capture/FixedCapture.h"
#include "platform/x11/ScreenGrabber.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using overlaytest::MovePointer;
using overlaytest::Pump;
using overlaytest::XDoTool;
using x11::RectFromSize;
using x11::TRect;
using x11test::CountPatternMismatches;
using x11test::WaitFor;

class FixedCaptureX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        overlaytest::ReleaseButtons();
        Panel = MakeTestCapturePanel(Rec, Messages);
        TProgramSettings &s = *Panel->Settings();
        s.IncludeFixed = true;
        s.FixedSizeW = 400;
        s.FixedSizeH = 300;
        Win = Other.Create(RectFromSize(600, 300, 700, 500), 71, true);
        Other.Map(Win);
        ASSERT_TRUE(WaitFor([&] { return Other.Viewable(Win); }));
        Other.Sync();
        Pump(200);
        Panel->ShowPanel();
        Panel->LayoutButtonBar();
        Pump(100);
    }
    void TearDown() override
    {
        overlaytest::ReleaseButtons();
        Panel.reset();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
    }
    bool Run(const std::function<void(TFixedCapture &)> &script)
    {
        EXPECT_TRUE(Panel->BntFixed->isEnabled());
        return overlaytest::RunOverlay<TFixedCapture>([&] { Panel->BntFixed->click(); }, script);
    }

    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
    std::shared_ptr<TCaptureTestRecord> Rec = std::make_shared<TCaptureTestRecord>();
    QStringList Messages;
    xcb_window_t Win = 0;
};

// The frame follows the pointer; a click gives its pixels, the memo Kind 5 with the
// frame's corners, and the repeat grabs the same frame again.
TEST_F(FixedCaptureX11, ClickCapturesTheFrame)
{
    struct {
        const char *What;
        QStringList Input;
    } cases[] = {{"click", {"click", "1"}}, {"Enter", {"key", "Return"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_TRUE(Run([&](TFixedCapture &o) {
            ASSERT_TRUE(MovePointer(900, 500));
            Pump(80);
            EXPECT_EQ(o.Frame(), (TRect{700, 350, 1099, 649}));
            EXPECT_FALSE(o.PointerHidden());
            EXPECT_EQ(o.LabelText(), QStringLiteral(" 400x300 ，按下 F2 更改大小。"));
            EXPECT_EQ(o.LabelRect().top(), 649 + 15);
            XDoTool(c.Input);
        }));
        EXPECT_EQ(Panel->LastCaptureInfo.Kind, 5);
        EXPECT_EQ(Panel->LastCaptureInfo.Rect, (TRect{700, 350, 1099, 649}));
        ASSERT_EQ(Rec->Picture.Width(), 400);
        ASSERT_EQ(Rec->Picture.Height(), 300);
        std::string first;
        EXPECT_EQ(CountPatternMismatches(Rec->Picture, 0, 0, 400, 300, 71, 100, 50, &first), 0) << first;
        EXPECT_FALSE(Panel->Busy);
        EXPECT_TRUE(overlaytest::GrabsReleased(Other));
    }
    Panel->LastCapture1Click(nullptr);
    ASSERT_EQ(Rec->Picture.Width(), 400);
    EXPECT_EQ(CountPatternMismatches(Rec->Picture, 0, 0, 400, 300, 71, 100, 50), 0);
}

// Near the bottom of the desktop the yellow label is on the screen above the frame.
TEST_F(FixedCaptureX11, LabelAboveTheFrameNearTheBottom)
{
    EXPECT_TRUE(Run([&](TFixedCapture &o) {
        ASSERT_TRUE(MovePointer(900, 1000));
        Pump(150);
        const QRect label = o.LabelRect();
        ASSERT_FALSE(label.isEmpty());
        EXPECT_LT(label.bottom(), o.Frame().Top) << "above the frame";
        EXPECT_GE(label.top(), 0);
        TPxBitmap screen;
        ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(label.left(), label.top(), label.width(), label.height()), screen));
        long yellow = 0;
        for (int y = 0; y < screen.Height(); ++y)
            for (int x = 0; x < screen.Width(); ++x)
                yellow += screen.Row24(y)[x] == PxRGB(255, 255, 0);
        EXPECT_GT(yellow, long(screen.Width()) * screen.Height() / 2) << "the label is drawn there";
        XDoTool({"key", "Escape"});
    }));
    EXPECT_EQ(Rec->Made, 0);
}

// At the desktop's corner the part outside is white; the rest is the screen's.
TEST_F(FixedCaptureX11, PastTheCornerIsWhite)
{
    TPxBitmap screen;
    ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(0, 0, 210, 160), screen));
    EXPECT_TRUE(Run([&](TFixedCapture &) {
        ASSERT_TRUE(MovePointer(10, 10));
        Pump(80);
        XDoTool({"click", "1"});
    }));
    EXPECT_EQ(Panel->LastCaptureInfo.Rect, (TRect{-190, -140, 209, 159}));
    ASSERT_EQ(Rec->Picture.Width(), 400);
    ASSERT_EQ(Rec->Picture.Height(), 300);
    long bad = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool out = x < 190 || y < 140;
            bad += !(Rec->Picture.Row24(y)[x] == (out ? PxRGB(255, 255, 255) : screen.Row24(y - 140)[x - 190]));
        }
    EXPECT_EQ(bad, 0);
}

// F2: the size dialog takes the keyboard; OK keeps the new size (0 becomes 5) for this
// frame and the next capture, and in the settings file; Cancel changes nothing.
TEST_F(FixedCaptureX11, SizeDialogChangesTheSize)
{
    struct {
        const char *What;
        const char *W;
        const char *H;
        const char *Close;
        int WantW, WantH;
    } cases[] = {
        {"800 x 600", "800", "600", "Return", 800, 600},
        {"0 is 5", "0", "40", "Return", 5, 40},
        {"cancel", "123", "456", "Escape", 5, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        bool dialogSeen = false;
        TRect frameAfter;
        bool hiddenAfter = false;
        EXPECT_TRUE(Run([&](TFixedCapture &o) {
            ASSERT_TRUE(MovePointer(900, 500));
            Pump(50);
            // The dialog runs modally inside the key's handling: it is driven from a
            // timer that fires in the dialog's own loop.
            QTimer typer;
            typer.setInterval(20);
            QObject::connect(&typer, &QTimer::timeout, [&] {
                if (dialogSeen || !o.SizeDialog() || !o.SizeDialog()->isVisible())
                    return;
                dialogSeen = true;
                typer.stop();
                Pump(200);
                // The width's edit has the focus.
                XDoTool({"key", "ctrl+a", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
                XDoTool({"type", c.W});
                XDoTool({"key", "Tab", "ctrl+a", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
                XDoTool({"type", c.H});
                XDoTool({"key", c.Close});
                // A dialog the keys did not close is closed here, so that the test ends.
                QTimer::singleShot(3000, o.SizeDialog(), [&o] {
                    if (o.SizeDialog())
                        o.SizeDialog()->reject();
                });
            });
            typer.start();
            XDoTool({"key", "F2"});
            ASSERT_TRUE(WaitFor([&] {
                QCoreApplication::processEvents();
                return dialogSeen && !o.SizeDialog();
            }));
            Pump(150);
            frameAfter = o.Frame();
            hiddenAfter = o.PointerHidden();
            XDoTool({"key", "Escape"});
        }));
        EXPECT_TRUE(dialogSeen);
        EXPECT_EQ(Panel->Settings()->FixedSizeW, c.WantW);
        EXPECT_EQ(Panel->Settings()->FixedSizeH, c.WantH);
        EXPECT_EQ(frameAfter, FixedFrame({900, 500}, c.WantW, c.WantH)) << "the frame follows at the size";
        EXPECT_EQ(hiddenAfter, FixedSizeHidesPointer(c.WantW, c.WantH));
        EXPECT_TRUE(overlaytest::GrabsReleased(Other));
    }
    // The size went into the settings file.
    TSettingsStore store;
    TSettingsFolderSources src;
    src.RoamingAppData = Home.filePath("config");
    src.LocalAppData = Home.filePath("data");
    store.ChooseSettingsFolders(src);
    store.LoadSettings(TSettingsRepairContext{});
    ASSERT_TRUE(store.Settings);
    EXPECT_EQ(store.Settings->FixedSizeW, 5);
    EXPECT_EQ(store.Settings->FixedSizeH, 40);
}

} // namespace
