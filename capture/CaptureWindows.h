#pragma once
// The window-or-object capture's overlay: over the frozen desktop the window or child
// control under the pointer is framed in red along its shape; a click captures it
// through its shape. Ctrl+click collects windows, which Enter, Space or a plain click
// capture as one picture of their bounding box; Shift shows only what would be
// captured, on white. Esc or a release of another button cancels.
//
// The windows are found once, before the overlay shows, on a grid of 5 x 5 cells over
// one snapshot of the window tree.

#include "capture/LastCaptureInfo.h"
#include "capture/MyWinObject.h"
#include "capture/OverlayBase.h"
#include "capture/WindowGrid.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/WindowTree.h"

#include <QImage>
#include <QRegion>

#include <functional>
#include <vector>

// The memo of a window set: its windows in order, at most the memo's 50 slots; the
// windows past them are drawn into the picture but not repeated.
void RememberWindowSet(TLastCaptureInfo &memo, const std::vector<x11::TWindowIdentity> &windows);

// The picture of the selected windows: their bounding box, each window through its
// shape, `fill` elsewhere. False when the box is empty.
bool ComposeWindowSet(TPxBitmap &picture, const std::vector<const TMyWinObject *> &selected, TRGB fill,
                      TClipRegions &clips, TRGB *keyColor);

// The desktop's windows on the 5 x 5 grid, from one snapshot of the window tree: the
// grid and the objects it indexes. Our own visible windows are looked through; a point
// inside no monitor has no window.
void BuildWindowObjects(const x11::TWindowTree &tree, const std::vector<x11::TMonitorInfo> &monitors,
                        const x11::TRect &desktop, TWindowGrid &grid, std::vector<TMyWinObject> &objects);

// Reads the window tree and the monitors as they are now and hands both to `use`; where
// the X server cannot give them, an unread tree and no monitors (the desktop alone).
void WithWindowTree(const std::function<void(const x11::TWindowTree &, const std::vector<x11::TMonitorInfo> &)> &use);

class TCaptureWindows : public TOverlayBase {
public:
    explicit TCaptureWindows(TMainPanel &panel);

    // Finds the windows: reads the window tree and the monitors now, then fills the grid
    // and the objects. Run after the snapshot was taken and before RunModal, while the
    // overlay is not on the screen.
    void BuildObjects();
    // The same from a given tree and monitors.
    void BuildObjects(const x11::TWindowTree &tree, const std::vector<x11::TMonitorInfo> &monitors);

    const TWindowGrid &Grid() const { return Grid_; }
    const std::vector<TMyWinObject> &Objects() const { return Objects_; }
    // The object at a desktop-relative point, null when none.
    const TMyWinObject *WindowAt(QPoint p) const;
    const TMyWinObject *Current() const { return Current_ < 0 ? nullptr : &Objects_[size_t(Current_)]; }
    bool MultiSelect() const { return MultiSelect_; }
    bool Highlight() const { return Highlight_; }
    int SelectedCount() const;

protected:
    void OverlayActivated(QPoint cursor) override;
    void OverlayMouseMove(QPoint p) override;
    void OverlayMouseDown(Qt::MouseButton, QPoint) override {}
    void OverlayMouseUp(Qt::MouseButton b, QPoint p) override;
    void OverlayKeyDown(QKeyEvent *e) override;
    void OverlayKeyUp(QKeyEvent *e) override;
    void PaintOverSnapshot(QPainter &p, const QRect &area) override;

private:
    struct TShape {
        QRegion Region; // the object's pixels
        QRegion Frame;  // the red band inside its edge
    };
    const TShape &ShapeOf(int index);
    void MouseUpStep(Qt::MouseButton b, Qt::KeyboardModifiers mods, QPoint p);
    void MakeSingleResult(const TMyWinObject &o);
    void MakeWindowSetResult();
    void SetHighlight(bool on);
    bool TipsOn() const;
    void UpdateWindowTips(QPoint p);
    const QImage &Inverted();

    TWindowGrid Grid_;
    std::vector<TMyWinObject> Objects_;
    std::vector<std::optional<TShape>> Shapes_;
    bool SeveralMonitors_ = false;
    int Current_ = -1;
    bool MultiSelect_ = false;
    bool Highlight_ = false;
    TTipsShown SavedTips_ = TTipsShown::None;
    QImage Inverted_;
};
