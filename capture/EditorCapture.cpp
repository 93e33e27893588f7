// The editor's own capture commands: the editor hides, the panel's driver of the mode
// runs, and its picture replaces the editor's after the save question.

#include "capture/EditorCapture.h"

#include "capture/CaptureEditor.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "platform/x11/Monitors.h"
#include "shell/MainPanel.h"

#include <QApplication>
#include <QMenu>

namespace {

const QString kEditorFailedText = QStringLiteral("无法将捕捉的图像放入编辑器，本次捕捉已取消。");

} // namespace

// ---- The run -----------------------------------------------------------------------

TEditorCaptureRun::TEditorCaptureRun(TMainPanel &panel, TimgFrame &frame, bool clearRegions, bool soundAfterLoad)
    : Panel_(panel), Frame_(frame), ClearRegions_(clearRegions), SoundAfterLoad_(soundAfterLoad)
{
    // A shaped capture pushes its regions before the save question: if the picture is
    // refused, the old picture must keep its own.
    OldRegions_ = std::move(Panel_.ClipRegions);
    Panel_.ClipRegions = TClipRegions();
    Panel_.HostedCapture = this;
}

TEditorCaptureRun::~TEditorCaptureRun()
{
    Panel_.HostedCapture = nullptr;
    try {
        if (!Loaded_)
            Panel_.ClipRegions = std::move(OldRegions_);
    } catch (...) {
    }
    try {
        Restore();
    } catch (...) {
    }
}

void TEditorCaptureRun::TakePicture(TPxBitmap &&picture)
{
    Picture_.emplace(std::move(picture));
}

void TEditorCaptureRun::Restore()
{
    if (Restored_)
        return;
    Restored_ = true;
    Frame_.RestoreEditorWindow();
}

bool TEditorCaptureRun::Confirm()
{
    Restore();
    if (!Answer_)
        Answer_ = Frame_.AskSaveBeforeNewImage();
    return *Answer_;
}

bool TEditorCaptureRun::Finish()
{
    Restore();
    if (!Picture_ || !Confirm())
        return false;
    if (!SoundAfterLoad_)
        Panel_.PlayNotifySound(0);
    TPicView &view = *Frame_.Pic;
    Frame_.ResetForNewImage(ClearRegions_);
    if (!LoadCaptureIntoView(view, *Picture_, Panel_.GetCaptureDPI())) {
        Picture_.reset();
        Panel_.ShowCaptureMessage(kEditorFailedText);
        return false;
    }
    Picture_.reset();
    Loaded_ = true;
    Frame_.UpdateStatusBar();
    if (SoundAfterLoad_)
        Panel_.PlayNotifySound(0);
    return true;
}

// ---- The panel's side ------------------------------------------------------------------

void TMainPanel::DropUnfinishedCapture()
{
    if (HostedCapture) {
        HostedCapture->Drop();
        return;
    }
    EditorWin = nullptr;
    CaptureEditor.reset();
}

// ---- The editor's commands -------------------------------------------------------------

void TimgFrame::PrepareCapture()
{
    if (!Owner_)
        return;
    if (Owner_->isVisible()) {
        // An open drop-down of the toolbar, and the menus it opened, go first.
        for (int i = 0; i < 16; ++i) {
            QWidget *popup = QApplication::activePopupWidget();
            if (!popup)
                break;
            popup->close();
        }
        for (QMenu *m : findChildren<QMenu *>())
            if (m->isVisible())
                m->close();
    }
    Owner_->hide();
}

bool TimgFrame::RunCaptureToEditor(bool clearRegions, bool soundAfterLoad,
                                   const std::function<void(TMainPanel &)> &flow)
{
    if (!MainPanel || MainPanel->HostedCapture || !Owner_ || !Pic)
        return false;
    TMainPanel &panel = *MainPanel;
    bool loaded = false;
    try {
        TEditorCaptureRun run(panel, *this, clearRegions, soundAfterLoad);
        try {
            PrepareCapture();
            panel.HidePanelForCapture(true, false);
            panel.WaitBeforeCapture();
            flow(panel);
            loaded = run.Finish();
        } catch (...) {
        }
    } catch (...) {
    }
    return loaded;
}

// Active window, window or object and freehand keep the regions their compositing
// pushed; the others are rectangles.
bool TimgFrame::CaptureActiveWindowToEditor()
{
    return RunCaptureToEditor(false, false, [](TMainPanel &p) { p.CaptureActiveWindow(); });
}

bool TimgFrame::CaptureWindowObjectToEditor()
{
    return RunCaptureToEditor(false, false, [](TMainPanel &p) { p.CaptureWindowObject(); });
}

bool TimgFrame::CaptureRectangleToEditor()
{
    return RunCaptureToEditor(true, false, [](TMainPanel &p) { p.CaptureRectangle(); });
}

bool TimgFrame::CaptureFreehandToEditor()
{
    return RunCaptureToEditor(false, false, [](TMainPanel &p) { p.CaptureFreehand(); });
}

bool TimgFrame::CaptureFullScreenToEditor()
{
    return RunCaptureToEditor(true, false, [](TMainPanel &p) { p.CaptureFullScreen(); });
}

bool TimgFrame::CaptureScrollingWindowToEditor()
{
    return RunCaptureToEditor(true, false, [](TMainPanel &p) { p.CaptureScrollingWindow(); });
}

bool TimgFrame::CaptureFixedRegionToEditor()
{
    return RunCaptureToEditor(true, false, [](TMainPanel &p) { p.CaptureFixedRegion(); });
}

bool TimgFrame::RepeatLastCapture()
{
    if (!MainPanel)
        return false;
    const TLastCaptureInfo &memo = MainPanel->LastCaptureInfo;
    bool can = false;
    try {
        can = memo.CanRepeat(x11::GetDesktopRect());
    } catch (...) {
    }
    if (!can)
        return false;
    const int kind = memo.Kind;
    return RunCaptureToEditor(kind == 2 || kind == 5, true, [](TMainPanel &p) { p.RepeatLastCapture(); });
}

void TimgFrame::BntActiveWindowClick() { CaptureActiveWindowToEditor(); }
void TimgFrame::BntWindowObjectClick() { CaptureWindowObjectToEditor(); }
void TimgFrame::BntRectangleClick() { CaptureRectangleToEditor(); }
void TimgFrame::BntFreehandClick() { CaptureFreehandToEditor(); }
void TimgFrame::BntFullScreenClick() { CaptureFullScreenToEditor(); }
void TimgFrame::BntWebClick() { CaptureScrollingWindowToEditor(); }
void TimgFrame::BntFixedClick() { CaptureFixedRegionToEditor(); }

void TimgFrame::RunCaptureButton(int index)
{
    switch (index) {
    case 0: BntActiveWindowClick(); break;
    case 1: BntWindowObjectClick(); break;
    case 2: BntRectangleClick(); break;
    case 3: BntFreehandClick(); break;
    case 4: BntFullScreenClick(); break;
    case 5: BntWebClick(); break;
    case 6: BntFixedClick(); break;
    default: break;
    }
}
