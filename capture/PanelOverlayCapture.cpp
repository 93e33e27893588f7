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

#include <memory>

namespace {

const QString kGrabFailedText = QStringLiteral("无法读取屏幕图像，本次捕捉已取消。");

} // namespace

void TMainPanel::BntRectangleClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::Rectangle, sender, CaptureRectangleRegion1, [this] { CaptureRectangle(); },
                      false);
}

void TMainPanel::RunOverlayCapture(const std::function<std::unique_ptr<TOverlayBase>()> &make,
                                   const std::function<void(TOverlayBase &)> &prepare, bool discardInput)
{
    try {
        const std::unique_ptr<TOverlayBase> form = make();
        if (!GrabDesktop(form->Snapshot, Settings()->DisplayMouseCursor)) {
            ShowCaptureMessage(kGrabFailedText);
            return;
        }
        if (prepare)
            prepare(*form);
        if (discardInput)
            DiscardPendingInput();
        if (form->RunModal() && form->Result)
            HandOverToEditor(std::move(*form->Result));
    } catch (...) {
        DropUnfinishedCapture();
    }
}

void TMainPanel::CaptureRectangle()
{
    RunOverlayCapture([this] { return std::make_unique<TRectangleCapture>(*this); }, {}, true);
}

void TMainPanel::BntWindowObjectClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::WindowObject, sender, CaptureWindowObject1, [this] { CaptureWindowObject(); },
                      false);
}

void TMainPanel::CaptureWindowObject()
{
    FrameMetric = -1;
    RunOverlayCapture([this] { return std::make_unique<TCaptureWindows>(*this); },
                      [this](TOverlayBase &form) {
                          // The windows as they were grabbed, found before the overlay covers them.
                          static_cast<TCaptureWindows &>(form).BuildObjects();
                          LoadCustomCursors();
                      },
                      true);
}

void TMainPanel::BntFixedClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::Fixed, sender, CaptureFixedRegion1, [this] { CaptureFixedRegion(); }, false);
}

void TMainPanel::CaptureFixedRegion()
{
    RunOverlayCapture([this] { return std::make_unique<TFixedCapture>(*this); }, {}, true);
}

void TMainPanel::BntFreehandClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::Freehand, sender, CaptureFreehandRegion1, [this] { CaptureFreehand(); }, false);
}

void TMainPanel::CaptureFreehand()
{
    // No discard of queued input here: a press already on its way starts the path. From
    // an editor the press was on its button: that input goes, and the cursors are reloaded.
    const bool hosted = HostedCapture != nullptr;
    RunOverlayCapture([this] { return std::make_unique<TCaptureFreeHand>(*this); },
                      [this, hosted](TOverlayBase &) {
                          if (hosted)
                              LoadCustomCursors();
                      },
                      hosted);
}
