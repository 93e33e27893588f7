#pragma once
// The freehand capture's overlay: over the frozen desktop the user drags and/or clicks a
// closed path (see TFreehandState); the polygon, filled by the winding rule, is cut out
// of the snapshot with the rest of its bounding box filled. The path, the rubber band and
// the start cross are XOR-drawn on the display canvas only, so the snapshot stays clean.

#include "capture/FreehandState.h"
#include "capture/OverlayBase.h"

class TCaptureFreeHand : public TOverlayBase {
public:
    explicit TCaptureFreeHand(TMainPanel &panel);
    const TFreehandState &State() const { return State_; }

protected:
    void OverlayActivated(QPoint cursor) override;
    void OverlayMouseMove(QPoint p) override;
    void OverlayMouseDown(Qt::MouseButton b, QPoint p) override;
    void OverlayMouseUp(Qt::MouseButton b, QPoint p) override;
    void OverlayDoubleClick(Qt::MouseButton b, QPoint p) override;
    void OverlayKeyDown(QKeyEvent *e) override;

private:
    void Apply(TFreehandOutcome o);
    // XOR of the segment's pixels without its start (the start belongs to the path).
    void XorSegment(x11::TPoint a, x11::TPoint b);
    void XorStartCross(x11::TPoint p);
    void EraseBand();
    void Finish();
    bool TipsOn() const;
    void AfterPathChange(size_t before);

    TFreehandState State_;
    bool HasBand_ = false;
    x11::TPoint BandFrom_, BandTo_;
    bool HasCross_ = false;
    x11::TPoint Cross_;
    bool ZoomCursor_ = false;
};
