#pragma once
// An editor window for the capture road's tests: a real image view loaded the way the
// editor loads captures, shown "modally" for a moment, recording what the road did.

#include "capture/CaptureEditor.h"
#include "platform/bitmap/PxBitmap.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QPointer>
#include <QStringList>
#include <QShowEvent>
#include <QTimer>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

struct TCaptureTestRecord {
    int Made = 0;
    int Shown = 0;
    int Dpi = 0;
    int Preview = 0;
    TPxBitmap Picture;
    std::vector<TCaptureOutput> Outputs;
    bool PanelBusyWhileShown = false;
    bool OutputFails = false; // the outputs report a failure
};

class TCaptureTestView : public TPicView {
public:
    explicit TCaptureTestView(std::shared_ptr<TCaptureTestRecord> rec) : Rec_(std::move(rec)) {}

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::shared_ptr<TCaptureTestRecord> Rec_;
};

inline void TCaptureTestView::showEvent(QShowEvent *e)
{
    TPicView::showEvent(e);
    ++Rec_->Shown;
    Rec_->PanelBusyWhileShown = MainPanel && MainPanel->Busy;
    QTimer::singleShot(30, this, [this] { hide(); });
}

class TCaptureTestEditor : public TCaptureEditor {
public:
    explicit TCaptureTestEditor(std::shared_ptr<TCaptureTestRecord> rec, std::set<TCaptureOutput> outputs = {},
                                bool failLoad = false)
        : Rec_(rec), View_(new TCaptureTestView(rec)), Outputs_(std::move(outputs)), FailLoad_(failLoad)
    {
        ++Rec_->Made;
    }
    // The panel may delete the window itself on its way out.
    ~TCaptureTestEditor() override { delete View_.data(); }
    QWidget *Window() override { return View_; }
    bool LoadCapture(const TPxBitmap &bitmap, int dpi) override
    {
        if (FailLoad_)
            return false;
        Rec_->Dpi = dpi;
        if (!LoadCaptureIntoView(*View_, bitmap, dpi))
            return false;
        Rec_->Picture = View_->Bitmap();
        return true;
    }
    const TPxBitmap *Picture() const override { return View_ ? &View_->Bitmap() : nullptr; }
    bool HasOutput(TCaptureOutput o) const override { return Outputs_.count(o) > 0; }
    bool RunOutput(TCaptureOutput o, QObject *) override
    {
        Rec_->Outputs.push_back(o);
        return !Rec_->OutputFails;
    }
    void SetPreviewDestination(int n) override { Rec_->Preview = n; }
    bool OutputDone() const override { return !Rec_->Outputs.empty(); }
    bool EmailFailed() const override { return false; }

private:
    std::shared_ptr<TCaptureTestRecord> Rec_;
    QPointer<TCaptureTestView> View_;
    std::set<TCaptureOutput> Outputs_;
    bool FailLoad_;
};

// A panel whose captures go into test editors recording into `rec` and whose messages go
// into `messages` (the caller's, read each time), with nothing between a command and its
// capture: no sound, no pointer, no caption, no delay, the editor as the destination.
inline std::unique_ptr<TMainPanel> MakeTestCapturePanel(std::shared_ptr<TCaptureTestRecord> &rec,
                                                        QStringList &messages)
{
    auto panel = std::make_unique<TMainPanel>();
    panel->CaptureEditorReady = true;
    panel->UpdateCaptureCommands();
    panel->MakeCaptureEditor = [&rec]() -> std::unique_ptr<TCaptureEditor> {
        return std::make_unique<TCaptureTestEditor>(rec);
    };
    panel->CaptureMessageHook = [&messages](const QString &t) { messages << t; };
    TProgramSettings &s = *panel->Settings();
    s.AudioNotification = false;
    s.CaptureDestination = 0;
    s.DisplayMouseCursor = false;
    s.UseCaption = false;
    s.DelayBeforeCapture = 0;
    return panel;
}
