#pragma once
// The zoomable image view every picture window rests on: one bitmap shown at a zoom in
// percent, scrolled in zoomed pixels, with a selection in picture pixels, mouse modes,
// a paint hook for layers drawn over the picture, and the picture's captioned undo lists.

#include "formats/PxView.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"
#include "view/PicProc.h"
#include "view/PicSelection.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

// Mouse modes; a view may hold several bits (select modes exclude each other).
enum TPicMouseInteract : unsigned {
    miNone = 0,
    miScroll = 1,           // left drag pans
    miSelect = 2,           // rectangle selection
    miSelectCircle = 4,     // ellipse selection
    miSelectPolygon = 8,    // polygon by clicks, freehand while dragging
    miSelectZoom = 16,      // drag a rectangle, the view zooms to it
};
inline constexpr unsigned miAnySelect = miSelect | miSelectCircle | miSelectPolygon;

enum TPicBackgroundStyle : int {
    bsSolid = 0,
    bsChessboard = 1, // grey and white squares, also under transparent pixels
    bsCropShadow = 2, // solid, with a soft grey shadow right of and below the picture
};

enum TPicWheelAction : int {
    mwNone = 0,   // only the wheel signals
    mwScroll = 1, // scroll (Shift: horizontally); Ctrl zooms about the mouse
    mwZoom = 2,   // zoom about the mouse by WheelZoomStep percent of the zoom
};

// Cursor numbers of the screen's cursor table. 0 is the arrow; negative numbers are
// the standard shapes; windows register their own numbers (PxSetScreenCursor).
enum : int {
    crDefault = 0,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crHourGlass = -11,
    crDrag = -12,
    crNo = -18,
    crHandPoint = -21,
    crSizeAll = -22,
    crAddPoint = 1791,    // view's own: over a polyline segment
    crRemovePoint = 1792, // view's own: over a polyline vertex with Ctrl
};
void PxSetScreenCursor(int id, const QCursor &cursor);
QCursor PxScreenCursor(int id);

class TPicView : public QAbstractScrollArea, public TPxView {
    Q_OBJECT
public:
    explicit TPicView(QWidget *parent = nullptr);
    ~TPicView() override;

    // The picture. After changing its pixels in place, call Update().
    TPxBitmap &Bitmap() { return Bmp_; }
    const TPxBitmap &Bitmap() const { return Bmp_; }
    // Replaces the picture (selection dropped when the size changes), then Update().
    void SetBitmap(const TPxBitmap &bmp);
    void SetBitmap(TPxBitmap &&bmp);
    // An empty picture; undo lists kept.
    void Clear();
    // Less than 2 pixels wide and also less than 2 pixels high.
    bool IsEmpty() const { return Bmp_.Width() < 2 && Bmp_.Height() < 2; }
    int ImageWidth() const { return Bmp_.Width(); }
    int ImageHeight() const { return Bmp_.Height(); }
    // Picture, resolution, zoom, scroll position, background and filter of another view.
    virtual void Assign(const TPicView &source);

    // The picture may have changed: drop cached drawing, repaint.
    void Update() override;
    // Repaint only (the picture is unchanged; layers over it may have moved).
    void Repaint();
    // Update() plus the image-change notification.
    void ImageChange();
    // Nested; while held nothing repaints. The last unlock repaints.
    void LockPaint();
    void UnlockPaint();
    bool PaintLocked() const { return PaintLock_ > 0; }

    // Zoom in percent, kept within ZoomMin..ZoomMax.
    static constexpr double ZoomMin = 2;
    static constexpr double ZoomMax = 5000;
    double Zoom() const { return Zoom_; }
    double ZoomFactor() const { return Zoom_ / 100.0; }
    // About the centre of the client area: the view stays centred.
    void SetZoom(double zoom);
    // Keeps the picture point under the client point (x, y) in place.
    void ZoomAt(int x, int y, double zoom);
    // Zoom that shows the whole picture in the client area, never above 100.
    double FitZoom() const;
    // Zoom := FitZoom(), centred.
    void Fit();

    // Scroll position in zoomed pixels, clamped to 0 .. extent - client size.
    int ViewX() const { return ViewX_; }
    int ViewY() const { return ViewY_; }
    void SetViewX(int x) { SetViewXY(x, ViewY_); }
    void SetViewY(int y) { SetViewXY(ViewX_, y); }
    void SetViewXY(int x, int y);
    int MaxViewX() const;
    int MaxViewY() const;

    int ClientWidth() const;
    int ClientHeight() const;
    // The zoomed picture's size on screen, and where it starts when it is centred
    // (smaller than the client area).
    int ExtentX() const;
    int ExtentY() const;
    int OffsetX() const;
    int OffsetY() const;

    // Picture pixel x starts at client column XBmp2Scr(x); XScr2Bmp is its inverse
    // (the picture pixel under a client column; outside the picture it goes on linearly).
    int XBmp2Scr(int x) const;
    int YBmp2Scr(int y) const;
    int XScr2Bmp(int x) const;
    int YScr2Bmp(int y) const;
    double XBmp2ScrF(double x) const;
    double YBmp2ScrF(double y) const;
    double XScr2BmpF(double x) const;
    double YScr2BmpF(double y) const;
    // Picture pixels at least partly visible, clipped to the picture.
    QRect VisibleBitmapRect() const;

    // Filter of the zoomed drawing (rfNone: nearest pixel); NoZoomFilterWhenZoomIn draws
    // pixels as squares above 100 %.
    TResampleFilter ZoomFilter() const { return ZoomFilter_; }
    void SetZoomFilter(TResampleFilter filter);
    bool NoZoomFilterWhenZoomIn() const { return NoFilterZoomIn_; }
    void SetNoZoomFilterWhenZoomIn(bool on);

    QColor BackgroundColor() const { return Background_; }
    void SetBackgroundColor(const QColor &c);
    TPicBackgroundStyle BackgroundStyle() const { return BackStyle_; }
    void SetBackgroundStyle(TPicBackgroundStyle style);
    // Transparent pixels are blended over the background (on by default).
    bool EnableAlphaChannel() const { return EnableAlpha_; }
    void SetEnableAlphaChannel(bool on);

    // Resolution in dots per inch.
    int DpiX() const { return DpiX_; }
    int DpiY() const { return DpiY_; }
    virtual void SetDpiX(int dpi);
    virtual void SetDpiY(int dpi);
    void SetDpi(int dpi);

    // Mouse modes (TPicMouseInteract bits).
    unsigned MouseInteract() const { return MouseInteract_; }
    virtual void SetMouseInteract(unsigned modes);
    // The right button drags the picture in every mode.
    bool RightClickToDrag() const { return RightDrag_; }
    void SetRightClickToDrag(bool on) { RightDrag_ = on; }
    TPicWheelAction WheelAction() const { return WheelAction_; }
    void SetWheelAction(TPicWheelAction a) { WheelAction_ = a; }
    double WheelZoomStep() const { return WheelZoomStep_; }
    void SetWheelZoomStep(double percent) { WheelZoomStep_ = percent; }

    // Cursor number of the view (see PxSetScreenCursor).
    int Cursor() const { return Cursor_; }
    void SetCursor(int id);

    // Selection, in picture pixels with inclusive bounds.
    const TPicSelection &Selection() const { return Sel_; }
    bool Selected() const { return Sel_.Selected(); }
    int SelX1() const { return Sel_.SelX1(); }
    int SelY1() const { return Sel_.SelY1(); }
    int SelX2() const { return Sel_.SelX2(); }
    int SelY2() const { return Sel_.SelY2(); }
    const TPxMask &SelectionMask() const { return Sel_.Mask(); }
    bool SelectionMaskEmpty() const { return Sel_.MaskEmpty(); }
    // Rectangle (x1, y1) .. (x2, y2) with the end exclusive, as "select all" passes
    // (0, 0, width, height).
    virtual void Select(int x1, int y1, int x2, int y2);
    // Ellipse inscribed in the exclusive-end rectangle.
    void SelectEllipse(int x1, int y1, int x2, int y2);
    // Polygons of picture points (kPolySeparator between them).
    void SelectPolygon(const std::vector<TPicPoint> &points);
    void Deselect();
    void InvertSelection();
    void MoveSelection(int dx, int dy);
    bool IsPointInsideSelection(int bx, int by) const { return Sel_.Contains(bx, by); }
    // The client point lies in the selection.
    bool IsMouseInSelection(QPoint client) const;

    // The polygon being drawn or last drawn, in picture pixels, and whether it is closed.
    const std::vector<TPicPoint> &PolySel() const { return PolyPts_; }
    int PolySelCount() const { return int(PolyPts_.size()); }
    bool PolySelFinished() const { return PolyDone_; }
    // Starts or continues the polygon with a point; EndSelect closes it.
    virtual void AddSelPoint(int bx, int by);
    void EndSelect();

    // Selection drawing.
    bool SelectionAnimated() const { return Animated_; }
    void SetSelectionAnimated(bool on);
    void SetSelectionGrips(const QColor &outline, const QColor &fill, int size, bool extra);
    int GripSize() const { return GripSize_; }
    bool ExtraGrips() const { return ExtraGrips_; }
    QColor GripOutline() const { return GripPen_; }
    QColor GripFill() const { return GripBrush_; }
    bool SelectionSizeable() const { return Sizeable_; }
    void SetSelectionSizeable(bool on) { Sizeable_ = on; }
    bool SelectionMovable() const { return Movable_; }
    void SetSelectionMovable(bool on) { Movable_ = on; }
    // Outside the selection is drawn with each channel scaled by this percentage
    // (100: unchanged).
    int MarkOuter() const { return MarkOuter_; }
    void SetMarkOuter(int percent);

    // The image I/O component of this view, made on first use and attached to it.
    TPicIO &GetIO();

    // What the image I/O component sees of the view.
    TPxBitmap *ViewBitmap() override { return &Bmp_; }
    int ViewDpiX() const override { return DpiX_; }
    int ViewDpiY() const override { return DpiY_; }
    void SetViewDpiX(int dpi) override { SetDpiX(dpi); }
    void SetViewDpiY(int dpi) override { SetDpiY(dpi); }
    void ImageChanged() override { emit OnImageChange(); }
    TRGB ViewBackground() const override;
    void SetViewBackground(TRGB c) override;
    void RegisterIO(TPicIO *io) override;
    void UnregisterIO(TPicIO *io) override;

    // The image processor: undo lists and the operations that keep undo steps.
    TPicProc &Proc() { return *Proc_; }
    const TPicProc &Proc() const { return *Proc_; }

    // The control-sized buffer of the last paint (picture, background, selection and
    // whatever the paint hook drew).
    const QImage &BackBuffer() const { return Back_; }
    // Press point of the last button press, client coordinates.
    QPoint MouseDownPos() const { return PressPos_; }
    // Scrolls when a drag reaches past the client edge (called while dragging).
    void DoDragScroll(QPoint client);

signals:
    void OnViewChange();
    void OnImageChange();
    void OnSelectionChanging();
    void OnSelectionChange();
    // After the picture is drawn into the back buffer, before the selection marks.
    void OnDrawBackBuffer(QImage *backBuffer);
    void OnMouseDown(QMouseEvent *e);
    void OnMouseMove(QMouseEvent *e);
    void OnMouseUp(QMouseEvent *e);
    void OnDblClick(QMouseEvent *e);
    void OnKeyDown(QKeyEvent *e);
    void OnKeyUp(QKeyEvent *e);
    // Set *handled to stop the view's own wheel action.
    void OnMouseWheelDown(Qt::KeyboardModifiers shift, QPoint client, bool *handled);
    void OnMouseWheelUp(Qt::KeyboardModifiers shift, QPoint client, bool *handled);

protected:
    // Draws the picture and background into the back buffer, then the hook.
    virtual void PaintBackBuffer(QImage &buffer);
    // Called after each change of zoom or scroll position.
    virtual void DoViewChange();
    // The view scrolled by (dx, dy): client points kept from earlier moves shift by
    // (-dx, -dy) so they stay on the same picture spot.
    virtual void OffsetStoredPoints(int dx, int dy);

    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    enum class Drag { None, Scroll, RightScroll, NewShape, MoveSel, Grip, Polygon, ZoomBox };

    void PictureChanged(bool sizeMayChange);
    void ApplyZoom(double zoom, double anchorX, double anchorY);
    void SyncScrollBars();
    void ViewChanged();
    void DrawPicture(QImage &buffer);
    void DrawSelection();
    int GripAt(QPoint client) const;
    QRect SelScreenRect() const;
    QPoint ClampToImage(QPoint bmp) const;
    void ShapeFromDrag(QPoint bmpA, QPoint bmpB);
    void ResizeByGrip(QPoint bmp);
    void UpdateMouseCursor(QPoint client);

    TPxBitmap Bmp_;
    std::unique_ptr<TPicProc> Proc_;
    std::unique_ptr<TPicIO> IO_;
    std::vector<TPicIO *> IOs_; // every component attached to this view
    TPicSelection Sel_;

    double Zoom_ = 100;
    int ViewX_ = 0;
    int ViewY_ = 0;
    int PaintLock_ = 0;
    bool PendingRepaint_ = false;
    bool SyncingBars_ = false;

    TResampleFilter ZoomFilter_ = rfNone;
    bool NoFilterZoomIn_ = false;
    QColor Background_ = QColor(128, 128, 128);
    TPicBackgroundStyle BackStyle_ = bsSolid;
    bool EnableAlpha_ = true;
    int DpiX_ = 96;
    int DpiY_ = 96;

    unsigned MouseInteract_ = miNone;
    bool RightDrag_ = false;
    TPicWheelAction WheelAction_ = mwScroll;
    double WheelZoomStep_ = 25;
    int Cursor_ = crDefault;

    bool Animated_ = false;
    int AntsPhase_ = 0;
    QTimer AntsTimer_;
    QColor GripPen_ = Qt::black;
    QColor GripBrush_ = Qt::white;
    int GripSize_ = 5;
    bool ExtraGrips_ = true;
    bool Sizeable_ = true;
    bool Movable_ = true;
    int MarkOuter_ = 100;

    std::vector<TPicPoint> PolyPts_;
    bool PolyDone_ = false;

    // Mouse state.
    Drag Drag_ = Drag::None;
    QPoint PressPos_{-1, -1};
    QPoint PressBmp_;
    QPoint LastPos_;
    int PressViewX_ = 0;
    int PressViewY_ = 0;
    int DragGrip_ = -1;
    int GripX1_ = 0, GripY1_ = 0, GripX2_ = 0, GripY2_ = 0; // shape corners at the press
    TPicSelShape GripShape_ = ssNone;
    std::vector<TPicPoint> GripPoly_;
    bool PolyDragged_ = false;
    QRect ZoomBox_;

    // A picture in another format, converted for drawing.
    TPxBitmap Display24_;
    // Cached filtered drawing of the visible part.
    TPxBitmap Scaled_;
    QRect ScaledSrc_;
    double ScaledZoom_ = 0;
    QImage Back_;
};

// Holds the view's paint lock for a scope.
class TPicViewLock {
public:
    explicit TPicViewLock(TPicView &v) : V_(v) { V_.LockPaint(); }
    ~TPicViewLock() { V_.UnlockPaint(); }
    TPicViewLock(const TPicViewLock &) = delete;
    TPicViewLock &operator=(const TPicViewLock &) = delete;

private:
    TPicView &V_;
};
