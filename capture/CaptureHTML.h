#pragma once
// The scrolling capture's overlay: over the frozen desktop the window under the pointer
// is framed in red and a click (or Enter or Space) captures it, scrolling it and
// stitching what comes into view; with Ctrl held the user marks an area and clicks the
// down arrow of the scroll bar that scrolls it. A yellow note says how to stop (Esc or
// Space) while the capture runs. The stitched picture, captioned and decorated, is the
// overlay's Result.

#include "capture/MyWinObject.h"
#include "capture/OverlayBase.h"
#include "capture/ScrollPickState.h"
#include "capture/WindowGrid.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/WindowTree.h"

#include <vector>

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class TStitchEngine;
class TX11ScrollDesktop;
namespace x11 {
class THotKeys;
}

// The note shown while a capture runs: frameless, above the other windows, never taking
// the focus; Esc and Space on it (it holds the keyboard in the automatic mode) stop.
class TScrollingNote : public QWidget {
public:
    explicit TScrollingNote(std::function<void()> onStop);
    static QString Text();
    void Place(const x11::TRect &targetIncl, const x11::TRect &desktop);
    void TakeKeyboard();
    void ReleaseKeyboard();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QLabel *Label_ = nullptr;
    std::function<void()> OnStop_;
    bool Grabbed_ = false;
};

class TCaptureHTML : public TOverlayBase {
public:
    explicit TCaptureHTML(TMainPanel &panel);
    ~TCaptureHTML() override;

    const TScrollPickState &State() const { return State_; }
    // The window framed in red, when there is one.
    const std::optional<TMyWinObject> &Target() const { return Target_; }
    bool Busy() const { return Busy_; }
    bool StopRequested() const { return StopRequested_; }
    // What the last capture found (kind, cut, ...), for the tests.
    int BrowserKind = -1;
    bool TopPaneProbe = false;
    bool Stitched = false;
    bool Captured = false;
    TScrollingNote *NoteForm() const { return Note_.get(); }

    // Finds the windows on the 5 x 5 grid, as the window overlay does: run after the
    // snapshot was taken and before RunModal, while the overlay is not on the screen.
    void BuildObjects();
    void BuildObjects(const x11::TWindowTree &tree, const std::vector<x11::TMonitorInfo> &monitors);
    // The window object at a desktop-relative point, null when none.
    const TMyWinObject *WindowAt(QPoint p) const;
    // The browser window is taken without the manager's frame, one column in from the left.
    void PrepareBrowserTarget(TMyWinObject &win);

protected:
    void OverlayActivated(QPoint cursor) override;
    void OverlayMouseMove(QPoint p) override;
    void OverlayMouseDown(Qt::MouseButton b, QPoint p) override;
    void OverlayMouseUp(Qt::MouseButton b, QPoint p) override;
    void OverlayKeyDown(QKeyEvent *e) override;
    void PaintOverSnapshot(QPainter &p, const QRect &area) override;
    void OverlayKeyUp(QKeyEvent *e) override;

private:
    void Apply(const TScrollPickStep &step, const TScrollPickState &before);
    void SyncFigures(const TScrollPickState &before);
    void PlaceTipPanels(QPoint p);
    void SetModeLook();
    void FrameTarget(const std::optional<TMyWinObject> &old);
    void CaptureScrolling();
    void CaptureArea();
    void ShowScrollingNote(const x11::TRect &targetIncl);
    void KeepNoteOnTop();
    void FreeScrollingNote();
    bool RegisterStopKeys();
    void UnregisterStopKeys();
    void Finish(TStitchEngine &engine);
    bool TipsOn() const;

    TScrollPickState State_;
    TWindowGrid Grid_;
    std::vector<TMyWinObject> Objects_;
    bool SeveralMonitors_ = false;
    std::optional<TMyWinObject> Target_;
    QRect HintRect_;
    bool HintRight_ = true;
    bool Busy_ = false;
    bool StopRequested_ = false;
    bool CaptureOnRelease_ = false;
    std::unique_ptr<TScrollingNote> Note_;
    std::unique_ptr<x11::THotKeys> StopKeys_;
};
