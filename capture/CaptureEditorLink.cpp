#include "capture/CaptureEditor.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "platform/view/PicView.h"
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
        frame.BntSaveClick(sender);
        // The file chooser may be cancelled; the automatic save has no such way out.
        return o != TCaptureOutput::AutoSave || frame.SaveSucceeded;
    }
    void SetPreviewDestination(int) override {}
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

// The editor's save command; its other output commands come later.
bool EditorHasOutputCommand(TCaptureOutput o)
{
    return o == TCaptureOutput::SaveAs || o == TCaptureOutput::AutoSave;
}

bool CaptureEditorAvailable()
{
    return true;
}

bool EditorHasModalDialog()
{
    return MainWin && MainWin->ModalDialogUp;
}

// The editor's own capture commands come with their own issue.
bool EditorHasCaptureCommand(TCaptureMode)
{
    return false;
}

bool RunEditorCaptureCommand(TCaptureMode)
{
    return false;
}
