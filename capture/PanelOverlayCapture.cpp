// The panel's drivers of the capture modes that select on an overlay: the overlay is
// made, given the desktop grab, run until the user chooses or cancels, and its picture
// (already recorded, captioned and decorated by the overlay) goes to the editor.

#include "shell/MainPanel.h"

#include "capture/CaptureFreeHand.h"
#include "capture/CaptureWindows.h"
#include "capture/FixedCapture.h"
#include "capture/RectangleCapture.h"
#include "shell/KorvexUtils.h"
#include "shell/ProgramSettings.h"

namespace {

const QString kGrabFailedText = QStringLiteral("无法读取屏幕图像，本次捕捉已取消。");

} // namespace

void TMainPanel::BntRectangleClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::Rectangle, sender, CaptureRectangleRegion1, [this] { CaptureRectangle(); },
                      false);
}

void TMainPanel::CaptureRectangle()
{
    try {
        TRectangleCapture form(*this);
        if (!GrabDesktop(form.Snapshot, Settings()->DisplayMouseCursor)) {
            ShowCaptureMessage(kGrabFailedText);
            return;
        }
        DiscardPendingInput();
        if (form.RunModal() && form.Result)
            HandOverToEditor(std::move(*form.Result));
    } catch (...) {
        EditorWin = nullptr;
        CaptureEditor.reset();
    }
}

void TMainPanel::BntWindowObjectClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::WindowObject, sender, CaptureWindowObject1, [this] { CaptureWindowObject(); },
                      false);
}

void TMainPanel::CaptureWindowObject()
{
    try {
        FrameMetric = -1;
        TCaptureWindows form(*this);
        if (!GrabDesktop(form.Snapshot, Settings()->DisplayMouseCursor)) {
            ShowCaptureMessage(kGrabFailedText);
            return;
        }
        // The windows as they were grabbed, found before the overlay covers them.
        form.BuildObjects();
        LoadCustomCursors();
        DiscardPendingInput();
        if (form.RunModal() && form.Result)
            HandOverToEditor(std::move(*form.Result));
    } catch (...) {
        EditorWin = nullptr;
        CaptureEditor.reset();
    }
}

void TMainPanel::BntFixedClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::Fixed, sender, CaptureFixedRegion1, [this] { CaptureFixedRegion(); }, false);
}

void TMainPanel::CaptureFixedRegion()
{
    try {
        TFixedCapture form(*this);
        if (!GrabDesktop(form.Snapshot, Settings()->DisplayMouseCursor)) {
            ShowCaptureMessage(kGrabFailedText);
            return;
        }
        DiscardPendingInput();
        if (form.RunModal() && form.Result)
            HandOverToEditor(std::move(*form.Result));
    } catch (...) {
        EditorWin = nullptr;
        CaptureEditor.reset();
    }
}

void TMainPanel::BntFreehandClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::Freehand, sender, CaptureFreehandRegion1, [this] { CaptureFreehand(); }, false);
}

void TMainPanel::CaptureFreehand()
{
    try {
        TCaptureFreeHand form(*this);
        if (!GrabDesktop(form.Snapshot, Settings()->DisplayMouseCursor)) {
            ShowCaptureMessage(kGrabFailedText);
            return;
        }
        // No discard of queued input here: a press already on its way starts the path.
        if (form.RunModal() && form.Result)
            HandOverToEditor(std::move(*form.Result));
    } catch (...) {
        EditorWin = nullptr;
        CaptureEditor.reset();
    }
}
