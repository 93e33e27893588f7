// The capture road on the panel: busy and the panel put back on every way out, and the
// finished picture routed by the destination.
#include "TestSettingsFolders.h"
#include "capture/CaptureTestEditor.h"

#include "platform/bitmap/qt/PxBitmapQt.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/SettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TPxBitmap Picture(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 9), uint8_t(y * 13), uint8_t(x + y));
    return b;
}

bool SamePixels(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != px24bit ||
        b.PixelFormat() != px24bit)
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.Row24(y)[x] == b.Row24(y)[x]))
                return false;
    return true;
}

class CaptureRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        Panel = std::make_unique<TMainPanel>();
        Panel->CaptureEditorReady = true;
        Panel->MakeCaptureEditor = [this]() -> std::unique_ptr<TCaptureEditor> {
            return std::make_unique<TCaptureTestEditor>(Rec, Outputs, FailLoad);
        };
        Panel->CaptureMessageHook = [this](const QString &t) { Messages << t; };
        Panel->ShowPanel();
        QCoreApplication::processEvents();
    }
    void TearDown() override { Panel.reset(); }

    // Runs the road with a driver that hands `bmp` over (or does what `driver` says).
    void Run(const std::function<void()> &driver, bool withoutOverlay = false)
    {
        Panel->RunCaptureCommand(TCaptureMode::Rectangle, nullptr, nullptr, driver, withoutOverlay);
    }
    void RunHandingOver(const TPxBitmap &bmp)
    {
        Run([&] { Panel->HandOverToEditor(TPxBitmap(bmp)); });
    }
    void ExpectRestored()
    {
        EXPECT_FALSE(Panel->Busy);
        EXPECT_TRUE(Panel->PanelShown()) << "the panel was visible before";
        EXPECT_FALSE(Panel->CaptureEditor);
        EXPECT_FALSE(Panel->EditorWin);
    }

    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
    std::shared_ptr<TCaptureTestRecord> Rec = std::make_shared<TCaptureTestRecord>();
    std::set<TCaptureOutput> Outputs;
    bool FailLoad = false;
    QStringList Messages;
};

TEST_F(CaptureRoad, ToTheEditorPixelsExactAndStateRestored)
{
    const TPxBitmap bmp = Picture(37, 21);
    Panel->Settings()->CaptureDestination = 0;
    Panel->ClipRegions.Push(TPxRegion::FromRect({0, 0, 5, 5}));
    RunHandingOver(bmp);
    EXPECT_EQ(Rec->Made, 1);
    EXPECT_EQ(Rec->Shown, 1);
    EXPECT_TRUE(Rec->PanelBusyWhileShown);
    EXPECT_TRUE(SamePixels(Rec->Picture, bmp)) << "the capture reaches the editor unchanged";
    EXPECT_EQ(Rec->Dpi, Panel->GetCaptureDPI());
    EXPECT_EQ(Panel->ClipRegions.Count(), 0) << "the shape goes with the picture";
    EXPECT_TRUE(Messages.isEmpty());
    ExpectRestored();
}

TEST_F(CaptureRoad, FailuresPutEverythingBack)
{
    const std::function<void()> drivers[] = {
        [] { throw std::runtime_error("grab failed"); },
        [] {},                                                     // cancelled: nothing captured
        [this] { FailLoad = true; Panel->HandOverToEditor(Picture(4, 4)); }, // the editor refused it
        [this] {
            Panel->HandOverToEditor(Picture(4, 4));
            throw std::runtime_error("after the hand-over");
        },
    };
    int i = 0;
    for (const auto &d : drivers) {
        SCOPED_TRACE(i++);
        Panel->ShowPanel();
        Rec->Shown = 0;
        Run(d);
        EXPECT_EQ(Rec->Shown, 0) << "no editor shown";
        ExpectRestored();
        FailLoad = false;
    }
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_FALSE(Messages[0].isEmpty()) << "a refused picture is reported";
}

TEST_F(CaptureRoad, HiddenPanelStaysHidden)
{
    Panel->hide();
    QCoreApplication::processEvents();
    RunHandingOver(Picture(5, 5));
    EXPECT_EQ(Rec->Shown, 1);
    EXPECT_FALSE(Panel->Busy);
    EXPECT_FALSE(Panel->PanelShown());
}

TEST_F(CaptureRoad, ABusyPanelStartsNoSecondCapture)
{
    Panel->Busy = true;
    RunHandingOver(Picture(5, 5));
    EXPECT_EQ(Rec->Made, 0);
    EXPECT_TRUE(Panel->Busy) << "the capture under way keeps it";
    Panel->Busy = false;
    Panel->CaptureEditorReady = false;
    RunHandingOver(Picture(5, 5));
    EXPECT_EQ(Rec->Made, 0) << "no editor to capture into";
}

TEST_F(CaptureRoad, ToTheClipboard)
{
    const TPxBitmap bmp = Picture(16, 9);
    QGuiApplication::clipboard()->clear();
    Panel->Settings()->CaptureDestination = 1;
    RunHandingOver(bmp);
    EXPECT_EQ(Rec->Shown, 0);
    const QImage got = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(got.isNull());
    EXPECT_TRUE(SamePixels(PxFromQImage(got), bmp));
    ExpectRestored();
}

TEST_F(CaptureRoad, AutomaticSaveKeepsThePictureWhenItFails)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    TProgramSettings &s = *Panel->Settings();
    s.CaptureDestination = 3;
    s.AutoOutputFolder = out.path();
    Outputs = {TCaptureOutput::AutoSave};
    RunHandingOver(Picture(3, 3));
    ASSERT_EQ(Rec->Outputs.size(), 1u);
    EXPECT_EQ(Rec->Outputs[0], TCaptureOutput::AutoSave);
    EXPECT_EQ(Rec->Shown, 0) << "saved, nothing shown";
    ExpectRestored();

    // The save failed: the picture stays in the editor for the user to save.
    Rec->OutputFails = true;
    RunHandingOver(Picture(3, 3));
    EXPECT_EQ(Rec->Outputs.size(), 2u);
    EXPECT_EQ(Rec->Shown, 1);
    ExpectRestored();

    // The folder gone: the editor, and the destination switched for good.
    Rec->OutputFails = false;
    Rec->Shown = 0;
    s.AutoOutputFolder = out.filePath("gone");
    RunHandingOver(Picture(3, 3));
    EXPECT_EQ(Rec->Outputs.size(), 2u) << "no save tried";
    EXPECT_EQ(Rec->Shown, 1);
    EXPECT_EQ(s.CaptureDestination, 0);
    ExpectRestored();
}

TEST_F(CaptureRoad, OutputsOfTheEditorAndThoseNotThereYet)
{
    TProgramSettings &s = *Panel->Settings();
    s.CaptureDestination = 4; // the printer: no editor command yet
    RunHandingOver(Picture(3, 3));
    EXPECT_EQ(Rec->Shown, 1) << "goes to the editor";
    EXPECT_TRUE(Rec->Outputs.empty());

    Outputs = {TCaptureOutput::Print, TCaptureOutput::Clipboard};
    Rec->Shown = 0;
    RunHandingOver(Picture(3, 3));
    EXPECT_EQ(Rec->Shown, 0);
    ASSERT_EQ(Rec->Outputs.size(), 1u);
    EXPECT_EQ(Rec->Outputs[0], TCaptureOutput::Print);

    s.CaptureDestination = 1;
    s.PreviewInEditor = true;
    RunHandingOver(Picture(3, 3));
    EXPECT_EQ(Rec->Preview, 4);
    EXPECT_EQ(Rec->Shown, 1) << "preview in the editor";
    ExpectRestored();
}

} // namespace
