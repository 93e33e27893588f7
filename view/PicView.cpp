#include "view/PicView.h"

#include "formats/PicIO.h"
#include "platform/imaging/Resample.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kEps = 1e-9;

std::map<int, QCursor> &CursorTable()
{
    static std::map<int, QCursor> table;
    return table;
}

// An arrow with a small plus or minus beside it, for the point-editing cursors.
QCursor PointCursor(bool add)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon arrow({QPoint(0, 0), QPoint(0, 15), QPoint(4, 11), QPoint(7, 17),
                          QPoint(9, 16), QPoint(6, 10), QPoint(11, 10)});
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(14, 20, 22, 20);
    if (add)
        p.drawLine(18, 16, 18, 24);
    p.end();
    return QCursor(pm, 0, 0);
}

// Screen coordinates stay far inside int even for a huge picture at 5000 %.
constexpr double kCoordLimit = 1e9;
int CeilZ(double v) { return int(std::clamp(std::ceil(v - kEps), -kCoordLimit, kCoordLimit)); }
int FloorZ(double v) { return int(std::clamp(std::floor(v + kEps), -kCoordLimit, kCoordLimit)); }

} // namespace

void PxSetScreenCursor(int id, const QCursor &cursor) { CursorTable()[id] = cursor; }

QCursor PxScreenCursor(int id)
{
    auto &t = CursorTable();
    if (auto it = t.find(id); it != t.end())
        return it->second;
    switch (id) {
    case crCross:
    case 1780:
    case 1231:
        return QCursor(Qt::CrossCursor);
    case crIBeam:
        return QCursor(Qt::IBeamCursor);
    case crSizeNESW:
        return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS:
        return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE:
        return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE:
        return QCursor(Qt::SizeHorCursor);
    case crHourGlass:
        return QCursor(Qt::WaitCursor);
    case crDrag:
        return QCursor(Qt::DragMoveCursor);
    case crNo:
        return QCursor(Qt::ForbiddenCursor);
    case crHandPoint:
        return QCursor(Qt::PointingHandCursor);
    case crSizeAll:
        return QCursor(Qt::SizeAllCursor);
    case 1225:
        return QCursor(Qt::OpenHandCursor);
    case 1782:
        return QCursor(Qt::ClosedHandCursor);
    case crAddPoint:
    case crRemovePoint: {
        QCursor c = PointCursor(id == crAddPoint);
        t[id] = c;
        return c;
    }
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

TPicView::TPicView(QWidget *parent) : QAbstractScrollArea(parent), Proc_(std::make_unique<TPicProc>(*this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    AntsTimer_.setInterval(120);
    connect(&AntsTimer_, &QTimer::timeout, this, [this] {
        AntsPhase_ = (AntsPhase_ + 1) % 8;
        if (Sel_.Selected() && !PaintLocked())
            viewport()->update();
    });
    SyncScrollBars();
}

TPicView::~TPicView()
{
    // Every attached component forgets the view before it goes.
    const std::vector<TPicIO *> ios = IOs_;
    IOs_.clear();
    for (TPicIO *io : ios)
        io->OnViewBitmapChanged(true);
    IO_.reset();
}

TPicIO &TPicView::GetIO()
{
    if (!IO_) {
        IO_ = std::make_unique<TPicIO>();
        IO_->SetAttachedPic(this);
    }
    return *IO_;
}

TRGB TPicView::ViewBackground() const
{
    return PxRGB(uint8_t(Background_.red()), uint8_t(Background_.green()), uint8_t(Background_.blue()));
}

void TPicView::SetViewBackground(TRGB c) { SetBackgroundColor(QColor(c.r, c.g, c.b)); }

void TPicView::RegisterIO(TPicIO *io)
{
    if (io && std::find(IOs_.begin(), IOs_.end(), io) == IOs_.end())
        IOs_.push_back(io);
}

void TPicView::UnregisterIO(TPicIO *io) { IOs_.erase(std::remove(IOs_.begin(), IOs_.end(), io), IOs_.end()); }

// ---- picture -------------------------------------------------------------------------

void TPicView::SetBitmap(const TPxBitmap &bmp)
{
    Bmp_ = bmp;
    ImageChange();
}

void TPicView::SetBitmap(TPxBitmap &&bmp)
{
    Bmp_ = std::move(bmp);
    ImageChange();
}

void TPicView::Clear()
{
    Bmp_.Free();
    ImageChange();
}

void TPicView::Assign(const TPicView &source)
{
    if (&source == this)
        return;
    TPicViewLock lock(*this);
    Bmp_ = source.Bmp_;
    DpiX_ = source.DpiX_;
    DpiY_ = source.DpiY_;
    Background_ = source.Background_;
    BackStyle_ = source.BackStyle_;
    ZoomFilter_ = source.ZoomFilter_;
    NoFilterZoomIn_ = source.NoFilterZoomIn_;
    EnableAlpha_ = source.EnableAlpha_;
    PictureChanged(true);
    Zoom_ = source.Zoom_;
    SyncScrollBars();
    SetViewXY(source.ViewX_, source.ViewY_);
    ViewChanged();
    emit OnImageChange();
}

void TPicView::PictureChanged(bool)
{
    if (Sel_.ImageWidth() != Bmp_.Width() || Sel_.ImageHeight() != Bmp_.Height()) {
        const bool had = Sel_.Selected() || !PolyPts_.empty();
        Sel_.SetImageSize(Bmp_.Width(), Bmp_.Height());
        PolyPts_.clear();
        PolyDone_ = false;
        if (had)
            emit OnSelectionChange();
    }
    Scaled_.Free();
    Display24_.Free();
    ScaledZoom_ = 0;
    SyncScrollBars();
    // Keep the scroll position inside the new extent.
    const int x = std::clamp(ViewX_, 0, MaxViewX()), y = std::clamp(ViewY_, 0, MaxViewY());
    if (x != ViewX_ || y != ViewY_) {
        ViewX_ = x;
        ViewY_ = y;
        SyncScrollBars();
        DoViewChange();
        emit OnViewChange();
    }
}

void TPicView::Update()
{
    PictureChanged(true);
    Repaint();
}

void TPicView::Repaint()
{
    if (PaintLock_ > 0) {
        PendingRepaint_ = true;
        return;
    }
    PendingRepaint_ = false;
    Back_ = QImage(); // rebuilt at the next paint
    viewport()->update();
}

void TPicView::ImageChange()
{
    Update();
    emit OnImageChange();
}

void TPicView::LockPaint() { ++PaintLock_; }

void TPicView::UnlockPaint()
{
    if (PaintLock_ == 0)
        return;
    if (--PaintLock_ == 0)
        Repaint();
}

// ---- geometry ------------------------------------------------------------------------

int TPicView::ClientWidth() const { return viewport()->width(); }
int TPicView::ClientHeight() const { return viewport()->height(); }
int TPicView::ExtentX() const { return CeilZ(Bmp_.Width() * ZoomFactor()); }
int TPicView::ExtentY() const { return CeilZ(Bmp_.Height() * ZoomFactor()); }
int TPicView::OffsetX() const { return std::max(0, (ClientWidth() - ExtentX()) / 2); }
int TPicView::OffsetY() const { return std::max(0, (ClientHeight() - ExtentY()) / 2); }
int TPicView::MaxViewX() const { return std::max(0, ExtentX() - ClientWidth()); }
int TPicView::MaxViewY() const { return std::max(0, ExtentY() - ClientHeight()); }

int TPicView::XBmp2Scr(int x) const { return OffsetX() - ViewX_ + CeilZ(x * ZoomFactor()); }
int TPicView::YBmp2Scr(int y) const { return OffsetY() - ViewY_ + CeilZ(y * ZoomFactor()); }
int TPicView::XScr2Bmp(int x) const { return FloorZ((x - OffsetX() + ViewX_) / ZoomFactor()); }
int TPicView::YScr2Bmp(int y) const { return FloorZ((y - OffsetY() + ViewY_) / ZoomFactor()); }
double TPicView::XBmp2ScrF(double x) const { return OffsetX() - ViewX_ + x * ZoomFactor(); }
double TPicView::YBmp2ScrF(double y) const { return OffsetY() - ViewY_ + y * ZoomFactor(); }
double TPicView::XScr2BmpF(double x) const { return (x - OffsetX() + ViewX_) / ZoomFactor(); }
double TPicView::YScr2BmpF(double y) const { return (y - OffsetY() + ViewY_) / ZoomFactor(); }

QRect TPicView::VisibleBitmapRect() const
{
    if (Bmp_.Empty())
        return {};
    const int x1 = std::max(0, XScr2Bmp(0)), y1 = std::max(0, YScr2Bmp(0));
    const int x2 = std::min(Bmp_.Width() - 1, XScr2Bmp(ClientWidth() - 1));
    const int y2 = std::min(Bmp_.Height() - 1, YScr2Bmp(ClientHeight() - 1));
    if (x1 > x2 || y1 > y2)
        return {};
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// ---- zoom and scrolling --------------------------------------------------------------

void TPicView::SetZoom(double zoom) { ApplyZoom(zoom, ClientWidth() / 2.0, ClientHeight() / 2.0); }

void TPicView::ZoomAt(int x, int y, double zoom) { ApplyZoom(zoom, x, y); }

void TPicView::ApplyZoom(double zoom, double ax, double ay)
{
    if (!std::isfinite(zoom))
        return;
    zoom = std::clamp(zoom, ZoomMin, ZoomMax);
    if (zoom == Zoom_)
        return;
    const double bx = XScr2BmpF(ax), by = YScr2BmpF(ay);
    Zoom_ = zoom;
    Scaled_.Free();
    SyncScrollBars(); // the client size may change with the scroll bars
    const double z = ZoomFactor();
    const int nx = int(std::lround(bx * z - ax)), ny = int(std::lround(by * z - ay));
    ViewX_ = std::clamp(nx, 0, MaxViewX());
    ViewY_ = std::clamp(ny, 0, MaxViewY());
    SyncScrollBars();
    ViewChanged();
}

double TPicView::FitZoom() const
{
    const int w = Bmp_.Width(), h = Bmp_.Height();
    const int cw = ClientWidth(), ch = ClientHeight();
    if (w <= 0 || h <= 0 || (w <= cw && h <= ch))
        return 100;
    return std::min(ZoomMax, std::min(double(cw) / w, double(ch) / h) * 100.0);
}

void TPicView::Fit()
{
    SetZoom(FitZoom());
    SetViewXY(0, 0);
}

void TPicView::SetViewXY(int x, int y)
{
    x = std::clamp(x, 0, MaxViewX());
    y = std::clamp(y, 0, MaxViewY());
    if (x == ViewX_ && y == ViewY_)
        return;
    const int dx = x - ViewX_, dy = y - ViewY_;
    ViewX_ = x;
    ViewY_ = y;
    SyncScrollBars();
    OffsetStoredPoints(dx, dy);
    ViewChanged();
}

void TPicView::OffsetStoredPoints(int dx, int dy) { LastPos_ -= QPoint(dx, dy); }

void TPicView::SyncScrollBars()
{
    if (SyncingBars_)
        return;
    SyncingBars_ = true;
    for (int pass = 0; pass < 2; ++pass) { // a bar that appears shrinks the client area
        QScrollBar *h = horizontalScrollBar(), *v = verticalScrollBar();
        h->setRange(0, MaxViewX());
        h->setPageStep(std::max(1, ClientWidth()));
        h->setValue(std::clamp(ViewX_, 0, MaxViewX()));
        h->setEnabled(MaxViewX() > 0);
        v->setRange(0, MaxViewY());
        v->setPageStep(std::max(1, ClientHeight()));
        v->setValue(std::clamp(ViewY_, 0, MaxViewY()));
        v->setEnabled(MaxViewY() > 0);
    }
    SyncingBars_ = false;
}

void TPicView::ViewChanged()
{
    Repaint();
    DoViewChange();
    emit OnViewChange();
}

void TPicView::DoViewChange() {}

void TPicView::scrollContentsBy(int, int)
{
    if (SyncingBars_)
        return;
    SetViewXY(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TPicView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    SyncScrollBars();
    const int x = std::clamp(ViewX_, 0, MaxViewX()), y = std::clamp(ViewY_, 0, MaxViewY());
    ViewX_ = x;
    ViewY_ = y;
    SyncScrollBars();
    ViewChanged();
}

void TPicView::DoDragScroll(QPoint p)
{
    int dx = 0, dy = 0;
    if (p.x() < 0)
        dx = p.x();
    else if (p.x() >= ClientWidth())
        dx = p.x() - ClientWidth() + 1;
    if (p.y() < 0)
        dy = p.y();
    else if (p.y() >= ClientHeight())
        dy = p.y() - ClientHeight() + 1;
    if (dx || dy)
        SetViewXY(ViewX_ + dx, ViewY_ + dy);
}

// ---- settings ------------------------------------------------------------------------

void TPicView::SetZoomFilter(TResampleFilter filter)
{
    ZoomFilter_ = filter;
    Scaled_.Free();
    Repaint();
}

void TPicView::SetNoZoomFilterWhenZoomIn(bool on)
{
    NoFilterZoomIn_ = on;
    Repaint();
}

void TPicView::SetBackgroundColor(const QColor &c)
{
    Background_ = c;
    Repaint();
}

void TPicView::SetBackgroundStyle(TPicBackgroundStyle style)
{
    BackStyle_ = style;
    Repaint();
}

void TPicView::SetEnableAlphaChannel(bool on)
{
    EnableAlpha_ = on;
    Scaled_.Free();
    Repaint();
}

void TPicView::SetDpiX(int dpi) { DpiX_ = dpi; }
void TPicView::SetDpiY(int dpi) { DpiY_ = dpi; }
void TPicView::SetDpi(int dpi)
{
    SetDpiX(dpi);
    SetDpiY(dpi);
}

void TPicView::SetMouseInteract(unsigned modes)
{
    MouseInteract_ = modes;
    Drag_ = Drag::None;
}

void TPicView::SetCursor(int id)
{
    Cursor_ = id;
    viewport()->setCursor(PxScreenCursor(id));
}

void TPicView::SetSelectionAnimated(bool on)
{
    Animated_ = on;
    if (on)
        AntsTimer_.start();
    else
        AntsTimer_.stop();
    viewport()->update();
}

void TPicView::SetSelectionGrips(const QColor &outline, const QColor &fill, int size, bool extra)
{
    GripPen_ = outline;
    GripBrush_ = fill;
    GripSize_ = std::max(1, size);
    ExtraGrips_ = extra;
    viewport()->update();
}

void TPicView::SetMarkOuter(int percent)
{
    MarkOuter_ = std::clamp(percent, 0, 100);
    Repaint();
}

// ---- selection -----------------------------------------------------------------------

void TPicView::Select(int x1, int y1, int x2, int y2)
{
    PolyPts_.clear();
    PolyDone_ = false;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    Sel_.SetRect(x1, y1, x2 - 1, y2 - 1);
    Repaint();
    emit OnSelectionChange();
}

void TPicView::SelectEllipse(int x1, int y1, int x2, int y2)
{
    PolyPts_.clear();
    PolyDone_ = false;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    Sel_.SetEllipse(x1, y1, x2 - 1, y2 - 1);
    Repaint();
    emit OnSelectionChange();
}

void TPicView::SelectPolygon(const std::vector<TPicPoint> &points)
{
    PolyPts_ = points;
    PolyDone_ = true;
    Sel_.SetPolygon(points);
    Repaint();
    emit OnSelectionChange();
}

void TPicView::Deselect()
{
    const bool had = Sel_.Selected() || !PolyPts_.empty();
    Sel_.Clear();
    PolyPts_.clear();
    PolyDone_ = false;
    if (had) {
        Repaint();
        emit OnSelectionChange();
    }
}

void TPicView::InvertSelection()
{
    if (!Sel_.Selected())
        return;
    Sel_.Invert();
    Repaint();
    emit OnSelectionChange();
}

void TPicView::MoveSelection(int dx, int dy)
{
    if (!Sel_.Selected())
        return;
    Sel_.Offset(dx, dy);
    if (Sel_.Shape() == ssPolygon)
        PolyPts_ = Sel_.PolygonPoints();
    Repaint();
    emit OnSelectionChange();
}

bool TPicView::IsMouseInSelection(QPoint client) const
{
    return Sel_.Contains(XScr2Bmp(client.x()), YScr2Bmp(client.y()));
}

void TPicView::AddSelPoint(int bx, int by)
{
    if (PolyDone_ || PolyPts_.empty()) {
        Sel_.Clear();
        PolyPts_.clear();
        PolyDone_ = false;
    }
    const TPicPoint p{std::clamp(bx, 0, std::max(0, Bmp_.Width() - 1)),
                      std::clamp(by, 0, std::max(0, Bmp_.Height() - 1))};
    if (PolyPts_.empty() || !(PolyPts_.back() == p))
        PolyPts_.push_back(p);
    viewport()->update();
    emit OnSelectionChanging();
}

void TPicView::EndSelect()
{
    if (PolyDone_ || PolyPts_.empty())
        return;
    PolyDone_ = true;
    if (!Sel_.SetPolygon(PolyPts_)) {
        PolyPts_.clear();
        PolyDone_ = false;
    }
    Repaint();
    emit OnSelectionChange();
}

// ---- painting ------------------------------------------------------------------------

namespace {

inline QRgb Blend(TRGB p, uint8_t a, QRgb under)
{
    const int ia = 255 - a;
    return qRgb((p.r * a + qRed(under) * ia + 127) / 255, (p.g * a + qGreen(under) * ia + 127) / 255,
                (p.b * a + qBlue(under) * ia + 127) / 255);
}

} // namespace

void TPicView::paintEvent(QPaintEvent *)
{
    const QSize sz = viewport()->size();
    if (Back_.isNull() || Back_.size() != sz) {
        Back_ = QImage(sz, QImage::Format_RGB32);
        if (!sz.isEmpty())
            PaintBackBuffer(Back_);
    }
    {
        QPainter p(viewport());
        p.drawImage(0, 0, Back_);
    }
    // The marks go straight onto the control, so the ants move without a rebuild.
    DrawSelection();
}

void TPicView::PaintBackBuffer(QImage &buffer)
{
    DrawPicture(buffer);
    emit OnDrawBackBuffer(&buffer);
}

void TPicView::DrawPicture(QImage &buffer)
{
    const int cw = buffer.width(), ch = buffer.height();
    // Background.
    const QRgb bg = Background_.rgb();
    QRgb light = qRgb(255, 255, 255);
    if (qGray(bg) > 230)
        light = qRgb(204, 204, 204);
    const bool chess = BackStyle_ == bsChessboard;
    for (int y = 0; y < ch; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(buffer.scanLine(y));
        if (!chess) {
            std::fill(row, row + cw, bg);
        } else {
            for (int x = 0; x < cw; ++x)
                row[x] = (((x >> 3) + (y >> 3)) & 1) ? light : bg;
        }
    }
    if (Bmp_.Empty())
        return;

    const int x0 = XBmp2Scr(0), y0 = YBmp2Scr(0);
    const int x1 = XBmp2Scr(Bmp_.Width()), y1 = YBmp2Scr(Bmp_.Height());
    const int dx0 = std::max(0, x0), dy0 = std::max(0, y0);
    const int dx1 = std::min(cw, x1), dy1 = std::min(ch, y1);

    if (BackStyle_ == bsCropShadow) {
        QPainter sp(&buffer);
        for (int i = 6; i >= 1; --i) {
            QColor c(0, 0, 0, 18 * (7 - i));
            sp.fillRect(QRect(QPoint(x0 + i, y0 + i), QPoint(x1 - 1 + i, y1 - 1 + i)), c);
        }
    }
    if (dx0 >= dx1 || dy0 >= dy1)
        return;

    // Pictures in other formats are shown through a 24-bit copy.
    const TPxBitmap *src = &Bmp_;
    if (Bmp_.PixelFormat() != px24bit) {
        if (Display24_.Empty()) {
            Display24_ = Bmp_;
            if (!Display24_.ConvertTo24Bit())
                Display24_.Free();
        }
        if (Display24_.PixelFormat() != px24bit)
            return;
        src = &Display24_;
    }
    const TPxMask *alpha = (EnableAlpha_ && !Bmp_.IsAlphaFull()) ? Bmp_.AlphaChannelPtr() : nullptr;

    const double z = ZoomFactor();
    const bool filtered = ZoomFilter_ != rfNone && z != 1.0 && !(z > 1.0 && NoFilterZoomIn_);
    if (filtered) {
        // The visible part resampled with the filter, kept until the view moves.
        const QRect vis = VisibleBitmapRect();
        if (vis.isEmpty())
            return;
        const int tx = XBmp2Scr(vis.left()), ty = YBmp2Scr(vis.top());
        const int tw = XBmp2Scr(vis.right() + 1) - tx, th = YBmp2Scr(vis.bottom() + 1) - ty;
        if (tw <= 0 || th <= 0)
            return;
        if (Scaled_.Empty() || ScaledSrc_ != vis || ScaledZoom_ != Zoom_ || Scaled_.Width() != tw ||
            Scaled_.Height() != th) {
            Scaled_.Allocate(tw, th, px24bit);
            PxStretchRect(*src, PxRectInclusive(vis.left(), vis.top(), vis.right(), vis.bottom()), Scaled_,
                          PxRectOf(tw, th), ZoomFilter_);
            if (!alpha)
                Scaled_.RemoveAlphaChannel();
            ScaledSrc_ = vis;
            ScaledZoom_ = Zoom_;
        }
        const TPxMask *sa = Scaled_.AlphaChannelPtr();
        for (int y = std::max(0, -ty); y < th && ty + y < ch; ++y) {
            const TRGB *s = Scaled_.Row24(y);
            const uint8_t *a = sa ? sa->Row(y) : nullptr;
            QRgb *out = reinterpret_cast<QRgb *>(buffer.scanLine(ty + y));
            for (int x = std::max(0, -tx); x < tw && tx + x < cw; ++x) {
                const TRGB c = s[x];
                out[tx + x] = (!a || a[x] == 255) ? qRgb(c.r, c.g, c.b) : Blend(c, a[x], out[tx + x]);
            }
        }
    } else {
        // Nearest pixel, mapped with the same conversions the selection uses.
        std::vector<int> cols(size_t(dx1 - dx0));
        for (int x = dx0; x < dx1; ++x)
            cols[size_t(x - dx0)] = std::clamp(XScr2Bmp(x), 0, Bmp_.Width() - 1);
        int lastBy = -1;
        const QRgb *lastRow = nullptr;
        for (int y = dy0; y < dy1; ++y) {
            const int by = std::clamp(YScr2Bmp(y), 0, Bmp_.Height() - 1);
            QRgb *out = reinterpret_cast<QRgb *>(buffer.scanLine(y));
            if (by == lastBy && lastRow && !alpha) {
                std::copy(lastRow + dx0, lastRow + dx1, out + dx0);
                continue;
            }
            const TRGB *s = src->Row24(by);
            if (alpha) {
                const uint8_t *a = alpha->Row(by);
                for (int x = dx0; x < dx1; ++x) {
                    const int bx = cols[size_t(x - dx0)];
                    const TRGB c = s[bx];
                    out[x] = a[bx] == 255 ? qRgb(c.r, c.g, c.b) : Blend(c, a[bx], out[x]);
                }
            } else {
                for (int x = dx0; x < dx1; ++x) {
                    const TRGB c = s[cols[size_t(x - dx0)]];
                    out[x] = qRgb(c.r, c.g, c.b);
                }
            }
            lastBy = by;
            lastRow = out;
        }
    }

    // Outside the selection darkened.
    if (Sel_.Selected() && MarkOuter_ < 100) {
        const int f = MarkOuter_;
        for (int y = dy0; y < dy1; ++y) {
            const int by = YScr2Bmp(y);
            QRgb *out = reinterpret_cast<QRgb *>(buffer.scanLine(y));
            const bool rowOutside = by < Sel_.SelY1() || by > Sel_.SelY2();
            for (int x = dx0; x < dx1; ++x) {
                if (rowOutside || !Sel_.Contains(XScr2Bmp(x), by)) {
                    const QRgb c = out[x];
                    out[x] = qRgb(qRed(c) * f / 100, qGreen(c) * f / 100, qBlue(c) * f / 100);
                }
            }
        }
    }
}

QRect TPicView::SelScreenRect() const
{
    return QRect(QPoint(XBmp2Scr(Sel_.SelX1()), YBmp2Scr(Sel_.SelY1())),
                 QPoint(XBmp2Scr(Sel_.SelX2() + 1) - 1, YBmp2Scr(Sel_.SelY2() + 1) - 1));
}

void TPicView::DrawSelection()
{
    QPainter p(viewport());
    const bool haveSel = Sel_.Selected();
    const bool drawingPoly = !PolyDone_ && !PolyPts_.empty();
    if (!haveSel && !drawingPoly && Drag_ != Drag::ZoomBox)
        return;

    QPen white(Qt::white, 1);
    QPen ants(Qt::black, 1, Qt::CustomDashLine);
    ants.setDashPattern({4, 4});
    ants.setDashOffset(Animated_ ? AntsPhase_ : 0);
    auto stroke = [&](auto drawFn) {
        p.setBrush(Qt::NoBrush);
        p.setPen(white);
        drawFn();
        p.setPen(ants);
        drawFn();
    };

    if (haveSel) {
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRect shape(QPoint(XBmp2Scr(Sel_.ShapeX1()), YBmp2Scr(Sel_.ShapeY1())),
                          QPoint(XBmp2Scr(Sel_.ShapeX2() + 1) - 1, YBmp2Scr(Sel_.ShapeY2() + 1) - 1));
        switch (Sel_.Shape()) {
        case ssRect:
            stroke([&] { p.drawRect(shape.adjusted(0, 0, -1, -1)); });
            break;
        case ssEllipse: {
            const QRectF e(QPointF(XBmp2ScrF(Sel_.EllipseX1()), YBmp2ScrF(Sel_.EllipseY1())),
                           QPointF(XBmp2ScrF(Sel_.EllipseX2() + 1) - 1, YBmp2ScrF(Sel_.EllipseY2() + 1) - 1));
            p.setClipRect(QRect(XBmp2Scr(0), YBmp2Scr(0), ExtentX(), ExtentY()));
            stroke([&] { p.drawEllipse(e); });
            p.setClipping(false);
            break;
        }
        case ssPolygon: {
            QPolygonF poly;
            auto flush = [&] {
                if (poly.size() > 1)
                    stroke([&] { p.drawPolygon(poly); });
                poly.clear();
            };
            const double h = ZoomFactor() / 2;
            for (const TPicPoint &pt : Sel_.PolygonPoints()) {
                if (pt.x == kPolySeparator)
                    flush();
                else
                    poly << QPointF(XBmp2ScrF(pt.x) + h, YBmp2ScrF(pt.y) + h);
            }
            flush();
            break;
        }
        case ssNone:
            break;
        }
        if (Sel_.Inverted())
            stroke([&] { p.drawRect(QRect(XBmp2Scr(0), YBmp2Scr(0), ExtentX() - 1, ExtentY() - 1)); });

        if (Sizeable_ && !drawingPoly) {
            const QRect r = SelScreenRect();
            const int s = GripSize_;
            std::vector<QPoint> pts = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
            if (ExtraGrips_) {
                pts.push_back(QPoint(r.center().x(), r.top()));
                pts.push_back(QPoint(r.right(), r.center().y()));
                pts.push_back(QPoint(r.center().x(), r.bottom()));
                pts.push_back(QPoint(r.left(), r.center().y()));
            }
            p.setPen(GripPen_);
            p.setBrush(GripBrush_);
            for (const QPoint &c : pts) {
                if (s <= 1)
                    p.fillRect(QRect(c.x() - 1, c.y() - 1, 3, 3), GripPen_);
                else
                    p.drawRect(QRect(c.x() - s / 2, c.y() - s / 2, s - 1, s - 1));
            }
        }
    }
    if (drawingPoly) {
        const double h = ZoomFactor() / 2;
        QPolygonF line;
        for (const TPicPoint &pt : PolyPts_)
            line << QPointF(XBmp2ScrF(pt.x) + h, YBmp2ScrF(pt.y) + h);
        if (MouseInteract_ & miSelectPolygon)
            line << QPointF(LastPos_);
        stroke([&] { p.drawPolyline(line); });
    }
    if (Drag_ == Drag::ZoomBox && !ZoomBox_.isNull())
        stroke([&] {
            p.drawRect(QRect(QPoint(XBmp2Scr(ZoomBox_.left()), YBmp2Scr(ZoomBox_.top())),
                             QPoint(XBmp2Scr(ZoomBox_.right() + 1) - 1, YBmp2Scr(ZoomBox_.bottom() + 1) - 1)));
        });
}

// ---- mouse ---------------------------------------------------------------------------

QPoint TPicView::ClampToImage(QPoint b) const
{
    return QPoint(std::clamp(b.x(), 0, std::max(0, Bmp_.Width() - 1)),
                  std::clamp(b.y(), 0, std::max(0, Bmp_.Height() - 1)));
}

int TPicView::GripAt(QPoint c) const
{
    if (!Sel_.Selected() || (!PolyDone_ && !PolyPts_.empty()))
        return -1;
    const QRect r = SelScreenRect();
    const QPoint pts[8] = {r.topLeft(),
                           r.topRight(),
                           r.bottomRight(),
                           r.bottomLeft(),
                           QPoint(r.center().x(), r.top()),
                           QPoint(r.right(), r.center().y()),
                           QPoint(r.center().x(), r.bottom()),
                           QPoint(r.left(), r.center().y())};
    const int reach = std::max(3, GripSize_ / 2 + 1);
    const int n = ExtraGrips_ ? 8 : 4;
    for (int i = 0; i < n; ++i)
        if (std::abs(c.x() - pts[i].x()) <= reach && std::abs(c.y() - pts[i].y()) <= reach)
            return i;
    return -1;
}

void TPicView::ShapeFromDrag(QPoint a, QPoint b)
{
    if (MouseInteract_ & miSelectCircle) {
        // The ellipse may reach outside the picture; its pixels are clipped.
        Sel_.SetEllipse(a.x(), a.y(), b.x(), b.y());
    } else {
        a = ClampToImage(a);
        b = ClampToImage(b);
        Sel_.SetRect(a.x(), a.y(), b.x(), b.y());
    }
}

void TPicView::ResizeByGrip(QPoint b)
{
    int x1 = GripX1_, y1 = GripY1_, x2 = GripX2_, y2 = GripY2_;
    switch (DragGrip_) {
    case 0: x1 = b.x(); y1 = b.y(); break;
    case 1: x2 = b.x(); y1 = b.y(); break;
    case 2: x2 = b.x(); y2 = b.y(); break;
    case 3: x1 = b.x(); y2 = b.y(); break;
    case 4: y1 = b.y(); break;
    case 5: x2 = b.x(); break;
    case 6: y2 = b.y(); break;
    case 7: x1 = b.x(); break;
    default: return;
    }
    const bool inv = Sel_.Inverted();
    if (GripShape_ == ssEllipse) {
        Sel_.SetEllipse(x1, y1, x2, y2);
    } else if (GripShape_ == ssPolygon) {
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
        const double sx = double(x2 - x1) / std::max(1, GripX2_ - GripX1_);
        const double sy = double(y2 - y1) / std::max(1, GripY2_ - GripY1_);
        std::vector<TPicPoint> pts = GripPoly_;
        for (TPicPoint &p : pts)
            if (p.x != kPolySeparator) {
                p.x = x1 + int(std::lround((p.x - GripX1_) * sx));
                p.y = y1 + int(std::lround((p.y - GripY1_) * sy));
            }
        if (Sel_.SetPolygon(pts))
            PolyPts_ = Sel_.PolygonPoints();
    } else {
        const QPoint a = ClampToImage(QPoint(x1, y1)), c = ClampToImage(QPoint(x2, y2));
        Sel_.SetRect(a.x(), a.y(), c.x(), c.y());
    }
    if (inv && Sel_.Selected())
        Sel_.Invert();
}

void TPicView::UpdateMouseCursor(QPoint c)
{
    if (Drag_ != Drag::None)
        return;
    int shape = Cursor_;
    if (MouseInteract_ & miAnySelect) {
        const int g = Sizeable_ ? GripAt(c) : -1;
        if (g == 0 || g == 2)
            shape = crSizeNWSE;
        else if (g == 1 || g == 3)
            shape = crSizeNESW;
        else if (g == 4 || g == 6)
            shape = crSizeNS;
        else if (g == 5 || g == 7)
            shape = crSizeWE;
        else if (Movable_ && PolyDone_ == (Sel_.Shape() == ssPolygon) && IsMouseInSelection(c))
            shape = crSizeAll;
    }
    viewport()->setCursor(PxScreenCursor(shape));
}

void TPicView::mousePressEvent(QMouseEvent *e)
{
    emit OnMouseDown(e);
    const QPoint pos = e->position().toPoint();
    PressPos_ = pos;
    LastPos_ = pos;
    PressBmp_ = QPoint(XScr2Bmp(pos.x()), YScr2Bmp(pos.y()));
    PressViewX_ = ViewX_;
    PressViewY_ = ViewY_;
    setFocus(Qt::MouseFocusReason);
    Drag_ = Drag::None;
    if (e->button() == Qt::RightButton && RightDrag_) {
        Drag_ = Drag::RightScroll;
        return;
    }
    if (e->button() != Qt::LeftButton || Bmp_.Empty())
        return;
    if (MouseInteract_ & miAnySelect) {
        const bool polyOpen = !PolyDone_ && !PolyPts_.empty();
        const int g = (Sizeable_ && !polyOpen) ? GripAt(pos) : -1;
        if (g >= 0) {
            Drag_ = Drag::Grip;
            DragGrip_ = g;
            GripShape_ = Sel_.Shape();
            if (GripShape_ == ssEllipse) {
                GripX1_ = Sel_.EllipseX1();
                GripY1_ = Sel_.EllipseY1();
                GripX2_ = Sel_.EllipseX2();
                GripY2_ = Sel_.EllipseY2();
            } else {
                GripX1_ = Sel_.ShapeX1();
                GripY1_ = Sel_.ShapeY1();
                GripX2_ = Sel_.ShapeX2();
                GripY2_ = Sel_.ShapeY2();
            }
            GripPoly_ = Sel_.PolygonPoints();
        } else if (Movable_ && !polyOpen && Sel_.Selected() && Sel_.Contains(PressBmp_.x(), PressBmp_.y())) {
            Drag_ = Drag::MoveSel;
        } else if (MouseInteract_ & miSelectPolygon) {
            Drag_ = Drag::Polygon;
            PolyDragged_ = false;
            AddSelPoint(PressBmp_.x(), PressBmp_.y());
        } else {
            Drag_ = Drag::NewShape;
        }
    } else if (MouseInteract_ & miSelectZoom) {
        Drag_ = Drag::ZoomBox;
        ZoomBox_ = QRect();
    } else if (MouseInteract_ & miScroll) {
        Drag_ = Drag::Scroll;
    }
}

void TPicView::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const QPoint bmp(XScr2Bmp(pos.x()), YScr2Bmp(pos.y()));
    switch (Drag_) {
    case Drag::Scroll:
    case Drag::RightScroll:
        SetViewXY(PressViewX_ + PressPos_.x() - pos.x(), PressViewY_ + PressPos_.y() - pos.y());
        break;
    case Drag::NewShape:
        if (pos != PressPos_) {
            DoDragScroll(pos);
            const QPoint b(XScr2Bmp(pos.x()), YScr2Bmp(pos.y()));
            ShapeFromDrag(PressBmp_, b);
            PolyPts_.clear();
            PolyDone_ = false;
            Repaint();
            emit OnSelectionChanging();
        }
        break;
    case Drag::MoveSel: {
        DoDragScroll(pos);
        const QPoint b(XScr2Bmp(pos.x()), YScr2Bmp(pos.y()));
        const int dx = b.x() - PressBmp_.x(), dy = b.y() - PressBmp_.y();
        if (dx || dy) {
            const int ox = Sel_.ShapeX1(), oy = Sel_.ShapeY1();
            Sel_.Offset(dx, dy);
            if (Sel_.Shape() == ssPolygon)
                PolyPts_ = Sel_.PolygonPoints();
            PressBmp_ += QPoint(Sel_.ShapeX1() - ox, Sel_.ShapeY1() - oy);
            Repaint();
            emit OnSelectionChanging();
        }
        break;
    }
    case Drag::Grip:
        DoDragScroll(pos);
        ResizeByGrip(QPoint(XScr2Bmp(pos.x()), YScr2Bmp(pos.y())));
        Repaint();
        emit OnSelectionChanging();
        break;
    case Drag::Polygon:
        if (e->buttons() & Qt::LeftButton) {
            DoDragScroll(pos);
            const QPoint b = ClampToImage(QPoint(XScr2Bmp(pos.x()), YScr2Bmp(pos.y())));
            // A shaky click is no stroke: points follow only once the mouse has travelled.
            if (!PolyDragged_ && (pos - PressPos_).manhattanLength() <= 3)
                break;
            if (!PolyPts_.empty() && !(PolyPts_.back() == TPicPoint{b.x(), b.y()})) {
                PolyPts_.push_back({b.x(), b.y()});
                PolyDragged_ = true;
                emit OnSelectionChanging();
            }
        }
        break;
    case Drag::ZoomBox:
        ZoomBox_ = QRect(ClampToImage(PressBmp_), ClampToImage(bmp)).normalized();
        break;
    case Drag::None:
        break;
    }
    LastPos_ = pos;
    if (!PolyPts_.empty() && !PolyDone_)
        viewport()->update();
    else if (Drag_ == Drag::ZoomBox)
        viewport()->update();
    UpdateMouseCursor(pos);
    emit OnMouseMove(e);
}

void TPicView::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const Drag d = Drag_;
    Drag_ = Drag::None;
    switch (d) {
    case Drag::NewShape:
        if (pos == PressPos_)
            Deselect(); // a click without a drag removes the selection
        else
            emit OnSelectionChange();
        break;
    case Drag::MoveSel:
    case Drag::Grip:
        emit OnSelectionChange();
        break;
    case Drag::Polygon:
        if (PolyDragged_ && PolyPts_.size() >= 3) {
            EndSelect(); // a freehand stroke closes itself
        } else if (PolyPts_.size() >= 4) {
            // A click on the first point closes the polygon.
            const TPicPoint f = PolyPts_.front();
            const QPoint fs(XBmp2Scr(f.x), YBmp2Scr(f.y));
            if (std::abs(fs.x() - pos.x()) <= 4 && std::abs(fs.y() - pos.y()) <= 4) {
                PolyPts_.pop_back();
                EndSelect();
            }
        }
        break;
    case Drag::ZoomBox:
        if (ZoomBox_.width() >= 2 && ZoomBox_.height() >= 2) {
            const double zw = double(ClientWidth()) / ZoomBox_.width() * 100;
            const double zh = double(ClientHeight()) / ZoomBox_.height() * 100;
            SetZoom(std::min(zw, zh));
            const double z = ZoomFactor();
            SetViewXY(int(std::lround(ZoomBox_.center().x() * z - ClientWidth() / 2.0)),
                      int(std::lround(ZoomBox_.center().y() * z - ClientHeight() / 2.0)));
        }
        ZoomBox_ = QRect();
        viewport()->update();
        break;
    default:
        break;
    }
    UpdateMouseCursor(pos);
    emit OnMouseUp(e);
}

void TPicView::mouseDoubleClickEvent(QMouseEvent *e)
{
    Drag_ = Drag::None;
    if ((MouseInteract_ & miSelectPolygon) && !PolyDone_ && !PolyPts_.empty())
        EndSelect();
    emit OnDblClick(e);
}

void TPicView::wheelEvent(QWheelEvent *e)
{
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    if (delta == 0)
        return;
    bool handled = false;
    const QPoint pos = e->position().toPoint();
    if (delta > 0)
        emit OnMouseWheelUp(e->modifiers(), pos, &handled);
    else
        emit OnMouseWheelDown(e->modifiers(), pos, &handled);
    e->accept();
    if (handled)
        return;
    const bool up = delta > 0;
    const bool zoom = WheelAction_ == mwZoom || (WheelAction_ == mwScroll && (e->modifiers() & Qt::ControlModifier));
    if (WheelAction_ == mwNone)
        return;
    if (zoom) {
        const double step = 1 + WheelZoomStep_ / 100.0;
        ZoomAt(pos.x(), pos.y(), up ? Zoom_ * step : Zoom_ / step);
    } else if (e->modifiers() & Qt::ShiftModifier) {
        SetViewX(ViewX_ + (up ? -100 : 100));
    } else {
        SetViewY(ViewY_ + (up ? -100 : 100));
    }
}

void TPicView::keyPressEvent(QKeyEvent *e)
{
    // Keys nobody here handles go on to the window.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TPicView::OnKeyDown))) {
        e->ignore();
        return;
    }
    // Accepted unless a handler gives the key back (ignore), so that it reaches the window.
    e->accept();
    emit OnKeyDown(e);
}

void TPicView::keyReleaseEvent(QKeyEvent *e)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&TPicView::OnKeyUp))) {
        e->ignore();
        return;
    }
    e->accept();
    emit OnKeyUp(e);
}
