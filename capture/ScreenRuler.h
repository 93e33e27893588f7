#pragma once
// The screen ruler: a bar 100 pixels thick over the live screen, horizontal or vertical,
// with scales in pixels, centimetres or inches, a readout, a magnifier window at the edge
// of its monitor, and a point-to-point mode that measures on a frozen screen.

#include "capture/OverlayBase.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/ScreenTypes.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;
class QAction;
class QToolButton;
class TMainPanel;
class TScreenRuler;
struct TProgramSettings;

// The small window beside the ruler that shows the screen at its edge five times.
class TRulerMagnifier : public QWidget {
public:
    explicit TRulerMagnifier(TScreenRuler &ruler);
    int Tag = -1; // -1 not placed, 0 at the right, 1 at the left of its monitor
    QImage View;  // the 200 x 240 work picture
    QString Readout;
    bool PointMode = false;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TScreenRuler &Ruler_;
};

// The point-to-point mode's overlay over the frozen desktop.
class TRulerPointMode : public TOverlayBase {
public:
    TRulerPointMode(TMainPanel &panel, TScreenRuler &ruler);
    QPoint PointStart{-1, -1}, PointEnd{-1, -1};
    // The last distance shown (-1 when none).
    int Distance = -1;
    QString DistanceLabel() const;

protected:
    void OverlayActivated(QPoint cursor) override;
    void OverlayMouseMove(QPoint p) override;
    void OverlayMouseDown(Qt::MouseButton b, QPoint p) override;
    void OverlayMouseUp(Qt::MouseButton b, QPoint p) override;
    void OverlayKeyDown(QKeyEvent *e) override;
    void PaintOverSnapshot(QPainter &p, const QRect &area) override;

private:
    void XorSegment(QPoint a, QPoint b);
    void Follow(QPoint p);
    void Finish();
    QRect LabelRect(QPoint end) const;
    TScreenRuler &Ruler_;
    QPoint LineEnd_{-1, -1};
    QRect Label_;
    QPoint Last_{-1, -1};
};

class TScreenRuler : public QWidget {
public:
    TScreenRuler(TMainPanel &panel, QWidget *owner);
    ~TScreenRuler() override;

    TProgramSettings &S;
    std::vector<int> InchTicks, MillimetreTicks;
    bool Dragging = false;
    int DragZone = -1;
    int MeasureStart = -1, MeasureEnd = -1, MeasureZone = -1;
    int CursorPos = -1;
    bool PointMode = false;
    TRulerMagnifier *MagnifierWindow = nullptr;
    TRulerPointMode *PointOverlay = nullptr;
    QToolButton *BntVertical = nullptr, *BntHorizontal = nullptr, *BntP2P = nullptr, *BntOptions = nullptr,
                *BntMini = nullptr, *BntClose = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Horizontal1 = nullptr, *Vertical1 = nullptr, *Resetrulerposition1 = nullptr, *Pixel1 = nullptr,
            *Centimeter1 = nullptr, *Inch1 = nullptr, *PixelsperInch1 = nullptr, *StayMenu = nullptr,
            *ColorMenu = nullptr, *AutopopupMagnifier1 = nullptr, *Minimize1 = nullptr, *Close1 = nullptr;
    QMenu *OpacityMenu = nullptr;
    QTimer Timer1;

    bool Horizontal() const;
    int Length() const { return Horizontal() ? width() : height(); }
    void BuildTickTables();
    void ClearMeasure();
    void PlaceRuler(bool keepOnMonitor);
    void SaveRulerPlace();
    void SetOrientation(bool horizontal);
    void SetUnit(int unit);
    void ApplyOpacity();
    void StepOpacity(int delta);
    void ApplyTopMost();
    void Calibrate();
    void ResetRulerPosition();
    void EnterPointMode();
    void LeavePointMode();
    QString ReadoutText() const;
    // The readout and the magnifier window after the cursor moved to client point p.
    void CursorMoved(QPoint p);
    void ShowMagnifierWindow(QPoint screenPoint);
    void DrawMagnifierView(int pos, int zone);
    void HideMagnifierWindow();
    // Keys of the ruler mode (the magnifier window passes its keys here too).
    void RulerKey(QKeyEvent *e);
    x11::TRect MonitorOfRuler() const;
    TMainPanel &Panel() const { return Panel_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void BuildButtons();
    void BuildMenu();
    void LayoutButtons();
    void UpdateMenuChecks();
    void Timer1Timer();
    void UpdateCursorShape(int zone);
    int PositionAlong(QPoint p) const { return Horizontal() ? p.x() : p.y(); }
    void MoveRulerBy(int dx, int dy);
    void AfterKeyMove(bool resized);
    void DrawScales(QPainter &p);
    void DrawReadout(QPainter &p);
    void PopupOptions(QPoint global);

    TMainPanel &Panel_;
    QPoint DragStartCursor_;
    QRect DragStartRect_;
    int MeasureScreenStart_ = 0;
    bool Shown_ = false;
    bool MenuOpen_ = false;
    QColor Color_;
};
