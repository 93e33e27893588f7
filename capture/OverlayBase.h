#pragma once
// The base of the selecting overlays (window or object, rectangle, fixed size, freehand,
// scrolling): a borderless window over the whole virtual desktop that shows the frozen
// snapshot, holds the keyboard and the pointer while it runs, and carries the two tips
// panels with their zoom panes. A mode adds its state machine and its figures.
//
// Coordinates are desktop-relative device pixels: the window's client area is the
// virtual desktop, its pixel 0,0 the desktop's top-left corner.

#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/ScreenTypes.h"
#include "capture/ShapedCapture.h"
#include "capture/TipsPanelRule.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QEventLoop;
class QLabel;
class TMainPanel;
class TOverlayBase;

// One tips line: its place in the text area and its text.
struct TTipsLine {
    int Y = 0;
    int Height = 17;
    QString Text;
};

// The look of a mode's tips panels.
struct TTipsLayout {
    int Width = 244;
    int Height = 359;
    bool ZoomPane = true;       // a 240 x 200 five-times zoom pane above the text
    bool CoordinateLine = true; // the "X , Y = ..." line at the top of the text area
    int LabelX = 11;
    int LabelWidth = 226;
    // From the corners of the panel's monitor (top-left for the first panel, bottom-right
    // for the second).
    int CornerMargin = 0;
    std::vector<TTipsLine> Lines;
    // The second panel's lines when they differ from the first's.
    std::vector<TTipsLine> Lines2;
};

// A tips panel: zoom pane (optional), coordinate line, lines of help. It takes no input.
class TTipsPanel : public QWidget {
public:
    TTipsPanel(TOverlayBase &overlay, const TTipsLayout &layout, const std::vector<TTipsLine> &lines);
    void SetCoordinateLine(const QString &text);
    QString CoordinateLineText() const;
    QWidget *ZoomPane() const { return Zoom_; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QWidget *Zoom_ = nullptr;
    QLabel *XYValue_ = nullptr;
    int TextTop_ = 0;
};

// Where an overlay shows: in a window of its own, or in the one window the panel keeps
// (hidden between captures) for the selecting overlays. A kept window shows its first
// paint without waiting for a fresh window's pixel buffer (some 14 MB on two monitors)
// to be made and mapped in: 20 ms sooner after the hot key. An overlay asked for while the
// kept window is in use gets a window of its own.
enum class TOverlayWindow { Own, Kept };

class TOverlayBase : public QWidget {
public:
    explicit TOverlayBase(TMainPanel &panel, TOverlayWindow window = TOverlayWindow::Own);
    ~TOverlayBase() override;

    // Filled by the caller before RunModal (desktop grab, 24-bit, the desktop's size).
    TPxBitmap Snapshot;
    // The capture; empty when cancelled.
    std::optional<TPxBitmap> Result;

    // Shows the overlay over the desktop and returns when it closes: true with a Result.
    bool RunModal();
    // Up, holding keyboard and pointer, taking input.
    bool IsActive() const { return Active_; }
    // The virtual desktop in screen coordinates while the overlay runs.
    const x11::TRect &Desktop() const { return Desktop_; }

    // The snapshot as shown, carrying the XOR figures (so the zoom panes show them).
    const QImage &Canvas() const { return Canvas_; }
    QPoint ZoomPoint() const { return ZoomPoint_; }
    TTipsShown TipsShown() const { return Shown_; }
    TTipsPanel *TipsPanel(int n) const { return n == 1 ? Panel1_ : Panel2_; }

protected:
    TMainPanel &Panel;

    // The mode's hooks; points are desktop-relative.
    virtual void OverlayActivated(QPoint cursor) = 0;
    virtual void OverlayMouseMove(QPoint p) = 0;
    virtual void OverlayMouseDown(Qt::MouseButton b, QPoint p) = 0;
    virtual void OverlayMouseUp(Qt::MouseButton b, QPoint p) = 0;
    virtual void OverlayKeyDown(QKeyEvent *e) = 0;
    virtual void OverlayKeyUp(QKeyEvent *) {}
    // A double click's second press; by default an ordinary press.
    virtual void OverlayDoubleClick(Qt::MouseButton b, QPoint p) { OverlayMouseDown(b, p); }
    // Draws what shows on the window only, never in the snapshot (labels), over `area`.
    virtual void PaintOverSnapshot(QPainter &, const QRect &) {}

    // The tips panels of the mode, placed on the monitor of the capture panel.
    void SetTipsLayout(const TTipsLayout &layout);
    // Shows the panel the pointer is not near (none while `tipsOn` is off); `margin` and
    // `whenNone` as NextTipsShown takes them.
    void UpdateTips(QPoint pointer, bool tipsOn, int margin = 90, TTipsShown whenNone = TTipsShown::First);
    void HideTips();
    // Shows one panel (or none) as it was before HideTips.
    void ShowTips(TTipsShown which);
    void SetCoordinateLine(const QString &text);
    // The zoom panes centre on `p`.
    void SetZoomPoint(QPoint p);

    // XOR figures with the pen RGB(0,255,255), into the canvas and onto the window:
    // drawing one twice removes it.
    void XorPixels(const std::vector<QPoint> &points);
    // Horizontal line across the whole width at y and vertical line across the whole
    // height at x; their crossing pixel is turned once.
    void XorCrossHair(QPoint p);
    // The outline of the rectangle spanned by two corners (both inclusive).
    void XorFrame(QPoint a, QPoint b);
    // Repaints an area of the window from the canvas (and the mode's labels).
    void RepaintArea(const QRect &r);

    // The pointer in desktop-relative coordinates, and moving it.
    QPoint CursorPoint() const;
    void MoveCursorTo(QPoint p);

    // The ending every selecting mode shares: with UseCaption the tips go and the caption
    // is asked for over the overlay; then the key colour (the fill a shaped capture read
    // back, else the standard one), the automatic effects and the caption band; then the
    // overlay closes with the picture.
    // `noTornEdge`: the decoration leaves torn edges out (freehand regions).
    void FinishWithCapture(TPxBitmap &&picture, TRGB keyColor = kEffectKeyColor, bool noTornEdge = false);
    // Closes without a result.
    void Cancel();
    // Lets go of the keyboard and the pointer (before the overlay hides for a while, or
    // before input is made up for other windows).
    void ReleaseInput() { ReleaseGrabs(); }
    // Takes the keyboard and the pointer back after ReleaseInput (a dialog over the overlay).
    void ResumeInput();

    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    TOverlayBase(TMainPanel &panel, QWidget *keptWindow);
    // The overlay's window: its own, or the kept one it fills.
    QWidget *Window() const { return window(); }
    void PlaceWindow();
    void PrepareCanvas();
    void TryGrabs();
    void Activate();
    void ReleaseGrabs();
    void EndLoop();
    QPoint LocalPoint(const QMouseEvent *e) const;
    template <class F> void Guarded(F &&f);

    x11::TRect Desktop_;
    bool InKeptWindow_ = false;
    // The canvas's pixels (Canvas_ is a view of them), handed on to the next overlay.
    std::vector<uint32_t> CanvasMemory_;
    QImage Canvas_;
    QPoint ZoomPoint_{-1, -1};
    bool Active_ = false;
    bool Grabbed_ = false;
    bool Closing_ = false;
    int GrabTries_ = 0;
    QEventLoop *Loop_ = nullptr;
    TTipsPanel *Panel1_ = nullptr;
    TTipsPanel *Panel2_ = nullptr;
    TTipsShown Shown_ = TTipsShown::None;
};
