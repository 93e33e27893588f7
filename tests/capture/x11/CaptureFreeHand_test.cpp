// The freehand capture on the test desktop, from the panel's command to the editor,
// driven by xdotool over a window of another client with known pixels.
#include "TestSettingsFolders.h"
#include "platform/x11/TestWindows.h"
#include "capture/x11/OverlayDriving.h"

#include "capture/CaptureFreeHand.h"
#include "capture/CaptureTestEditor.h"
#include "capture/PxRegion.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using overlaytest::MovePointer;
using overlaytest::Pump;
using overlaytest::XDoTool;
using x11::RectFromSize;
using x11::TPoint;
using x11test::PatternAt;
using x11test::WaitFor;

class CaptureFreeHandX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        overlaytest::ReleaseButtons();
        Panel = MakeTestCapturePanel(Rec, Messages);
        Win = Other.Create(RectFromSize(500, 200, 600, 500), 61, true);
        Other.Map(Win);
        ASSERT_TRUE(WaitFor([&] { return Other.Viewable(Win); }));
        Other.Sync();
        Pump(200);
        Panel->ShowPanel();
        Pump(100);
    }
    void TearDown() override
    {
        overlaytest::ReleaseButtons();
        Panel.reset();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
    }
    bool Run(const std::function<void(TCaptureFreeHand &)> &script)
    {
        EXPECT_TRUE(Panel->BntFreehand->isEnabled());
        return overlaytest::RunOverlay<TCaptureFreeHand>([&] { Panel->BntFreehand->click(); }, script);
    }
    // The picture is the polygon's bounding box: the window's pixels inside, `outside` elsewhere.
    long Mismatches(const std::vector<TPoint> &path, TRGB outside)
    {
        const TPxRegion r = TPxRegion::Polygon(path);
        const x11::TRect b = r.Bounds();
        EXPECT_EQ(Rec->Picture.Width(), b.Width());
        EXPECT_EQ(Rec->Picture.Height(), b.Height());
        if (Rec->Picture.Width() != b.Width() || Rec->Picture.Height() != b.Height())
            return -1;
        long bad = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const int dx = b.Left + x, dy = b.Top + y;
                const TRGB want = r.Contains(dx, dy) ? PatternAt(dx - 500, dy - 200, 61) : outside;
                bad += !(Rec->Picture.Row24(y)[x] == want);
            }
        return bad;
    }

    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
    std::shared_ptr<TCaptureTestRecord> Rec = std::make_shared<TCaptureTestRecord>();
    QStringList Messages;
    xcb_window_t Win = 0;
};

// Corners clicked, then a double click with a 2 px jitter elsewhere: the quadrilateral,
// no cyan left inside; a figure-eight dragged keeps both lobes; the repeat grabs the path
// again; the memo is Kind 3 with the points.
TEST_F(CaptureFreeHandX11, PathsGiveTheirPolygon)
{
    const std::vector<TPoint> quad = {{600, 250}, {900, 260}, {950, 500}, {620, 480}};
    EXPECT_TRUE(Run([&](TCaptureFreeHand &) {
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(MovePointer(quad[i].X, quad[i].Y));
            Pump(30);
            XDoTool({"click", "1"});
            Pump(30);
        }
        ASSERT_TRUE(MovePointer(quad[3].X, quad[3].Y));
        Pump(30);
        // Press, release, a 2 px move, press and release again: a double click.
        XDoTool({"click", "1", "mousemove", "622", "482", "click", "1"});
    }));
    EXPECT_EQ(Panel->LastCaptureInfo.Kind, 3);
    EXPECT_EQ(Panel->LastCaptureInfo.Points, quad);
    EXPECT_EQ(Mismatches(quad, PxRGB(255, 255, 255)), 0);

    Panel->LastCapture1Click(nullptr);
    EXPECT_EQ(Mismatches(quad, PxRGB(255, 255, 255)), 0) << "repeat";

    const std::vector<TPoint> eight = {{600, 300}, {800, 500}, {800, 300}, {600, 500}, {602, 302}};
    EXPECT_TRUE(Run([&](TCaptureFreeHand &o) {
        ASSERT_TRUE(MovePointer(eight[0].X, eight[0].Y));
        Pump(30);
        XDoTool({"mousedown", "1"});
        for (size_t i = 1; i < eight.size(); ++i) {
            ASSERT_TRUE(MovePointer(eight[i].X, eight[i].Y));
            Pump(30);
        }
        EXPECT_EQ(o.State().Points().size(), eight.size()) << "dragged points";
        XDoTool({"mouseup", "1"});
    }));
    const std::vector<TPoint> &got = Panel->LastCaptureInfo.Points;
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(Mismatches(got, PxRGB(255, 255, 255)), 0);
    EXPECT_TRUE(TPxRegion::Polygon(got).Contains(650, 400) && TPxRegion::Polygon(got).Contains(750, 400))
        << "both lobes";
}

// A five-pointed star drawn in one stroke keeps its centre (winding number 2), which
// an even-odd fill would leave out.
TEST_F(CaptureFreeHandX11, StarInOneStrokeKeepsItsCentre)
{
    const std::vector<TPoint> star = {{800, 250}, {918, 612}, {610, 388}, {990, 388}, {682, 612}, {801, 251}};
    EXPECT_TRUE(Run([&](TCaptureFreeHand &) {
        ASSERT_TRUE(MovePointer(star[0].X, star[0].Y));
        Pump(30);
        XDoTool({"mousedown", "1"});
        for (size_t i = 1; i < star.size(); ++i) {
            ASSERT_TRUE(MovePointer(star[i].X, star[i].Y));
            Pump(30);
        }
        XDoTool({"mouseup", "1"});
    }));
    const std::vector<TPoint> &got = Panel->LastCaptureInfo.Points;
    ASSERT_GE(got.size(), star.size());
    EXPECT_EQ(Mismatches(got, PxRGB(255, 255, 255)), 0);
    const x11::TRect b = TPxRegion::Polygon(got).Bounds();
    ASSERT_EQ(Rec->Picture.Width(), b.Width());
    EXPECT_EQ(Rec->Picture.Row24(450 - b.Top)[800 - b.Left], PatternAt(300, 250, 61)) << "the centre is kept";
}

TEST_F(CaptureFreeHandX11, RightReleaseCancels)
{
    Panel->LastCaptureInfo.Kind = -1;
    EXPECT_TRUE(Run([&](TCaptureFreeHand &) {
        ASSERT_TRUE(MovePointer(600, 300));
        XDoTool({"click", "1"});
        ASSERT_TRUE(MovePointer(700, 300));
        XDoTool({"click", "3"});
    }));
    EXPECT_EQ(Rec->Made, 0);
    EXPECT_EQ(Panel->LastCaptureInfo.Kind, -1);
    EXPECT_FALSE(Panel->Busy);
    EXPECT_TRUE(overlaytest::GrabsReleased(Other));
}

} // namespace
