#include "capture/CaptureEditor.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"

#include <QPointer>

namespace {

// A new editor window (no owner) receiving one capture. The panel may delete the window
// itself on its way out, hence the guarded pointer.
class TEditorForCapture : public TCaptureEditor {
public:
    explicit TEditorForCapture(TProgramSettings &settings) : Win_(new TMainWin(settings)) {}
    ~TEditorForCapture() override { delete Win_.data(); }

    QWidget *Window() override { return Win_; }
    bool LoadCapture(const TPxBitmap &bitmap, int dpi) override
    {
        if (!Win_ || !Win_->EditorFrame || !Win_->EditorFrame->Pic)
            return false;
        TimgFrame &frame = *Win_->EditorFrame;
        frame.Pic->Clear();
        if (!LoadCaptureIntoView(*frame.Pic, bitmap, dpi))
            return false;
        frame.ResetForNewImage(false);
        return true;
    }
    const TPxBitmap *Picture() const override
    {
        return Win_ && Win_->EditorFrame && Win_->EditorFrame->Pic ? &Win_->EditorFrame->Pic->Bitmap() : nullptr;
    }
    bool HasOutput(TCaptureOutput o) const override { return EditorHasOutputCommand(o); }
    bool RunOutput(TCaptureOutput o, QObject *sender) override
    {
        if (!Win_ || !Win_->EditorFrame || !HasOutput(o))
            return false;
        TimgFrame &frame = *Win_->EditorFrame;
        switch (o) {
        case TCaptureOutput::Clipboard:
            frame.BntClipboardClick();
            return true;
        case TCaptureOutput::SaveAs:
            frame.BntSaveClick(sender);
            return true; // the file chooser may be cancelled
        case TCaptureOutput::AutoSave:
            frame.BntSaveClick(sender);
            return frame.SaveSucceeded;
        case TCaptureOutput::Print:
            frame.BntPrintClick(sender);
            return true; // a cancelled print is no failure
        case TCaptureOutput::Email:
            frame.BntEmailClick(sender);
            return true;
        case TCaptureOutput::Word:
            frame.BntWordClick();
            return frame.OutputDone;
        case TCaptureOutput::PowerPoint:
            frame.BntPowerPointClick();
            return frame.OutputDone;
        case TCaptureOutput::FTP:
            frame.BntFTPClick();
            return frame.OutputDone;
        case TCaptureOutput::Draw:
            // The panel as sender: the board works alone over this hidden editor.
            frame.BntDrawClick(sender);
            return true;
        case TCaptureOutput::Editor:
            break;
        }
        return false;
    }
    void SetPreviewDestination(int n) override
    {
        if (Win_ && Win_->EditorFrame)
            Win_->EditorFrame->SetPreviewDestination(n);
    }
    bool OutputDone() const override { return Win_ && Win_->EditorFrame && Win_->EditorFrame->OutputDone; }
    bool EmailFailed() const override { return Win_ && Win_->EditorFrame && Win_->EditorFrame->EmailFailed; }

private:
    QPointer<TMainWin> Win_;
};

} // namespace

std::unique_ptr<TCaptureEditor> MakeEditorForCapture()
{
    if (!MainPanel || !MainPanel->Settings())
        return nullptr;
    return std::make_unique<TEditorForCapture>(*MainPanel->Settings());
}

// The clipboard and the saves always; the others once their windows are installed.
bool EditorHasOutputCommand(TCaptureOutput o)
{
    switch (o) {
    case TCaptureOutput::Clipboard:
    case TCaptureOutput::SaveAs:
    case TCaptureOutput::AutoSave:
        return true;
    case TCaptureOutput::Print: return TimgFrame::HasPrintOutput();
    case TCaptureOutput::Email: return TimgFrame::HasEmailOutput();
    case TCaptureOutput::Word: return TimgFrame::HasWordOutput();
    case TCaptureOutput::PowerPoint: return TimgFrame::HasPowerPointOutput();
    case TCaptureOutput::FTP: return TimgFrame::HasFtpOutput();
    case TCaptureOutput::Draw: return true;
    case TCaptureOutput::Editor: break;
    }
    return false;
}

bool CaptureEditorAvailable()
{
    return true;
}

bool EditorHasModalDialog()
{
    return MainWin && MainWin->ModalDialogUp;
}

// Every mode has its command in the editor.
bool EditorHasCaptureCommand(TCaptureMode)
{
    return true;
}

bool RunEditorCaptureCommand(TCaptureMode mode)
{
    if (!MainWin || !MainWin->EditorFrame || MainWin->ModalDialogUp || !MainWin->isVisible())
        return false;
    TimgFrame &frame = *MainWin->EditorFrame;
    switch (mode) {
    case TCaptureMode::ActiveWindow: frame.BntActiveWindowClick(); break;
    case TCaptureMode::WindowObject: frame.BntWindowObjectClick(); break;
    case TCaptureMode::Rectangle: frame.BntRectangleClick(); break;
    case TCaptureMode::Freehand: frame.BntFreehandClick(); break;
    case TCaptureMode::FullScreen: frame.BntFullScreenClick(); break;
    case TCaptureMode::Scrolling: frame.BntWebClick(); break;
    case TCaptureMode::Fixed: frame.BntFixedClick(); break;
    case TCaptureMode::Repeat: frame.RepeatLastCapture(); break;
    }
    return true;
}
