// The panel's scrolling capture: the overlay picks a window (or an area and its scroll
// bar's arrow), scrolls and stitches it, and its picture goes to the editor.

#include "shell/MainPanel.h"

#include "capture/CaptureHTML.h"
#include "platform/x11/SyntheticInput.h"
#include "shell/KorvexUtils.h"
#include "shell/ProgramSettings.h"

namespace {

const QString kGrabFailedText = QStringLiteral("无法读取屏幕图像，本次捕捉已取消。");

// The wheel's lines as they were, put back however the capture ends.
class TWheelLinesKept {
public:
    TWheelLinesKept() : Saved_(x11::GetWheelScrollLines()) {}
    ~TWheelLinesKept()
    {
        if (x11::GetWheelScrollLines() != Saved_)
            x11::SetWheelScrollLines(Saved_);
    }
    TWheelLinesKept(const TWheelLinesKept &) = delete;
    TWheelLinesKept &operator=(const TWheelLinesKept &) = delete;

private:
    int Saved_;
};

} // namespace

void TMainPanel::BntWebClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::Scrolling, sender, CaptureScrollingWebPage1, [this] { CaptureScrollingWindow(); },
                      false);
}

void TMainPanel::CaptureScrollingWindow()
{
    try {
        FrameMetric = -1;
        TCaptureHTML form(*this);
        // Never with the pointer: the frames are matched against the live screen.
        if (!GrabDesktop(form.Snapshot, false)) {
            ShowCaptureMessage(kGrabFailedText);
            return;
        }
        form.BuildObjects();
        TWheelLinesKept wheelLines;
        DiscardPendingInput();
        if (form.RunModal() && form.Result)
            HandOverToEditor(std::move(*form.Result));
    } catch (...) {
        DropUnfinishedCapture();
    }
}
