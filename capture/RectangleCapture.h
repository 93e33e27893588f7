#pragma once
// The rectangle capture's overlay: over the frozen desktop the user drags a rectangle,
// or clicks one corner and then the other (Enter or Space stand in for the button, the
// arrow keys move the pointer by a pixel). A cross-hair marks the pointer before the
// first corner, a rubber band and a size label after it. The second corner crops the
// snapshot, records the rectangle for the repeat command and runs the caption and the
// automatic effects; Esc or a release of another button cancels.

#include "capture/OverlayBase.h"
#include "capture/RectSelectState.h"

#include <QRect>
#include <QString>

class TRectangleCapture : public TOverlayBase {
public:
    explicit TRectangleCapture(TMainPanel &panel);

    const TRectSelectState &State() const { return State_; }
    // The size label on the window (empty rectangle while none is drawn).
    QRect LabelRect() const { return LabelRect_; }
    QString LabelText() const { return LabelText_; }

protected:
    void OverlayActivated(QPoint cursor) override;
    void OverlayMouseMove(QPoint p) override;
    void OverlayMouseDown(Qt::MouseButton b, QPoint p) override;
    void OverlayMouseUp(Qt::MouseButton b, QPoint p) override;
    void OverlayKeyDown(QKeyEvent *e) override;
    void PaintOverSnapshot(QPainter &p, const QRect &area) override;

private:
    // Redraws what changed between `before` and the state now: cross-hair, band, label.
    void SyncFigures(const TRectSelectState &before);
    void Apply(const TSelectStep &step);
    void MakeResult(const x11::TRect &r);
    bool TipsOn() const;

    TRectSelectState State_;
    QRect LabelRect_;
    QString LabelText_;
};
