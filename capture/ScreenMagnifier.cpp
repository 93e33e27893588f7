#include "capture/ScreenMagnifier.h"

#include "platform/imaging/Parallel.h"
#include "platform/imaging/Resample.h"
#include "platform/x11/CursorImage.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/SyntheticInput.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kCornerRound = 18;
const QColor kBorderColor(128, 128, 128);

// Monitors' distance to a point, for points no monitor holds (the desktop's corners
// beside a smaller monitor).
int NearestMonitor(const std::vector<x11::TRect> &monitors, x11::TPoint p)
{
    int best = 0;
    long bestD = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const x11::TRect &m = monitors[i];
        if (m.Contains(p))
            return int(i);
        const long dx = p.X < m.Left ? m.Left - p.X : p.X >= m.Right ? p.X - m.Right + 1 : 0;
        const long dy = p.Y < m.Top ? m.Top - p.Y : p.Y >= m.Bottom ? p.Y - m.Bottom + 1 : 0;
        if (bestD < 0 || dx * dx + dy * dy < bestD) {
            bestD = dx * dx + dy * dy;
            best = int(i);
        }
    }
    return best;
}

void XorRows(QImage &img, int x0, int x1, int y0, int rows)
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, img.width());
    for (int y = std::max(y0, 0); y < std::min(y0 + rows, img.height()); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = x0; x < x1; ++x)
            line[x] ^= 0x0000FFFFu; // RGB(0,255,255)
    }
}

void XorColumns(QImage &img, int y0, int y1, int x0, int cols)
{
    y0 = std::max(y0, 0);
    y1 = std::min(y1, img.height());
    const int xa = std::max(x0, 0), xb = std::min(x0 + cols, img.width());
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = xa; x < xb; ++x)
            line[x] ^= 0x0000FFFFu;
    }
}

} // namespace

// The lens window: the lens picture, or an animation frame, and the outline.
class TLensPanel : public QWidget {
public:
    explicit TLensPanel(TScreenMagnifier &m) : QWidget(&m), M_(m)
    {
        setAttribute(Qt::WA_NativeWindow); // its own X window, so the lens shape is a window shape
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::BlankCursor);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (M_.Animating_) {
            p.drawImage(rect(), M_.Canvas(), x11::ToQRect(M_.AnimSource_));
            return;
        }
        p.fillRect(rect(), Qt::black);
        p.drawImage(0, 0, M_.Lens_);
        if (!M_.Options.Border || M_.Options.Kind() == TLensKind::WholeMonitor)
            return;
        p.setPen(kBorderColor);
        p.setBrush(Qt::NoBrush);
        const int w = width(), h = height();
        switch (M_.Options.Shape) {
        case TLensShape::Rectangle: p.drawRect(0, 0, w - 1, h - 1); break;
        case TLensShape::RoundRect:
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawRoundedRect(QRect(0, 0, w - 2, h - 2), kCornerRound / 2, kCornerRound / 2);
            break;
        case TLensShape::Ellipse: p.drawEllipse(0, 0, w - 2, h - 2); break;
        case TLensShape::Band:
            p.drawLine(0, 0, w - 1, 0);
            p.drawLine(0, h - 1, w - 1, h - 1);
            break;
        }
    }

private:
    TScreenMagnifier &M_;
};

TLensOptions LensOptionsOf(const TProgramSettings &s)
{
    TLensOptions o;
    o.Smooth = s.SmoothMagnifier;
    o.CrossHair = s.MagnifierCrossHair;
    o.Ratio = EffectiveMagnifierRatio(MagnifierRatioOf(s.MagnifierRatio), o.CrossHair, o.Smooth);
    o.Size = MagnifierSizeOf(s.MagnifierSize);
    o.Shape = s.MagnifierShape >= 0 && s.MagnifierShape <= 3 ? TLensShape(s.MagnifierShape) : TLensShape::Rectangle;
    o.HalfHeight = s.MagnifierHalfHeight;
    o.HairType = s.MagnifierHairType;
    o.HairThin = s.MagnifierHairThin;
    o.Border = s.MagnifierBorder;
    o.PixelMove = s.MagnifierPixelMove;
    return o;
}

QImage BuildLensImage(const TPxBitmap &snapshot, const x11::TRect &mon, const TLensOptions &o, x11::TPoint centre,
                      int lensW, int lensH)
{
    QImage lens;
    BuildLensImage(lens, snapshot, mon, o, centre, lensW, lensH);
    return lens;
}

void BuildLensImage(QImage &lens, const TPxBitmap &snapshot, const x11::TRect &mon, const TLensOptions &o,
                    x11::TPoint centre, int lensW, int lensH)
{
    // The picture of the last move is reused when the size stays: no fresh pages per move.
    const QSize size(std::max(1, lensW), std::max(1, lensH));
    if (lens.size() != size || lens.format() != QImage::Format_RGB32)
        lens = QImage(size, QImage::Format_RGB32);
    if (lens.isNull())
        return;
    const x11::TRect inside = mon.Intersected(x11::RectFromSize(0, 0, snapshot.Width(), snapshot.Height()));
    const TLensPlan p = PlanLens(o.Ratio, o.Kind(), mon, centre, lensW, lensH);
    if (inside != mon || mon.IsEmpty() || p.CopyW <= 0 || p.CopyH <= 0) {
        lens.fill(Qt::black);
        return;
    }
    const TPxRect window{p.SrcLeft, p.SrcTop, p.SrcLeft + p.CopyW, p.SrcTop + p.CopyH};
    const TPxBitmap part = PxResampleWindow(snapshot, {mon.Left, mon.Top, mon.Right, mon.Bottom}, p.U, p.V, window,
                                            o.Smooth ? rfFastLinear : rfNone);
    if (part.Empty()) {
        lens.fill(Qt::black);
        return;
    }
    const int w = std::min(part.Width(), lensW - p.DrawX), h = std::min(part.Height(), lensH - p.DrawY);
    // What lies beyond the monitor's edge stays black.
    if (p.DrawX > 0 || p.DrawY > 0 || w < lensW || h < lensH)
        lens.fill(Qt::black);
    pximaging::ParallelBands(h, pximaging::MinRowsPerBand(w, 16), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const TRGB *s = part.Row24(y);
            auto *d = reinterpret_cast<uint32_t *>(lens.scanLine(y + p.DrawY)) + p.DrawX;
            for (int x = 0; x < w; ++x)
                d[x] = 0xFF000000u | uint32_t(s[x].r) << 16 | uint32_t(s[x].g) << 8 | s[x].b;
        }
    });
    if (o.CrossHair) {
        // The lines as they run through the magnified monitor, moved into the lens.
        const TCrossHair hair = CrossHairOf(o.Ratio, o.HairThin, o.Smooth);
        const int dx = p.DrawX - p.SrcLeft, dy = p.DrawY - p.SrcTop;
        const int first = -(hair.Width / 2);
        if (o.HairType != 2)
            XorRows(lens, std::max(p.SrcLeft, 0) + dx, std::min(p.SrcLeft + p.CopyW, p.U) + dx,
                    p.Oy + hair.D + first + dy, hair.Width);
        if (o.HairType != 1)
            XorColumns(lens, std::max(p.SrcTop, 0) + dy, std::min(p.SrcTop + p.CopyH, p.V) + dy,
                       p.Ox + hair.D + first + dx, hair.Width);
    }
}

// ---- The form ---------------------------------------------------------------------

TScreenMagnifier::TScreenMagnifier(TMainPanel &panel, bool byHotKey) : TOverlayBase(panel), ByHotKey(byHotKey)
{
    setObjectName(QStringLiteral("ScreenMagnifier"));
    if (const TProgramSettings *s = panel.Settings()) {
        Options = LensOptionsOf(*s);
        SelectMagArea = s->SelectMagArea;
    }
    Clock = [] {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
    PaintPanel = new TLensPanel(*this);
    ClickTimer.setSingleShot(true);
    connect(&ClickTimer, &QTimer::timeout, this, [this] { ClickTimerTimer(); });
    if (ByHotKey && !SelectMagArea)
        setCursor(Qt::BlankCursor);
    else
        setCursor(TMainPanel::CustomCursor(1226));
}

TScreenMagnifier::~TScreenMagnifier()
{
    ClickTimer.stop();
    if (Confined_)
        x11::ClipCursor(nullptr);
}

std::vector<x11::TRect> TScreenMagnifier::Monitors() const
{
    std::vector<x11::TRect> out;
    try {
        for (const x11::TMonitorInfo &m : x11::GetMonitors())
            out.push_back(m.Bounds.Translated(-Desktop().Left, -Desktop().Top));
    } catch (...) {
    }
    if (out.empty())
        out.push_back(x11::RectFromSize(0, 0, Snapshot.Width(), Snapshot.Height()));
    return out;
}

x11::TRect TScreenMagnifier::LensMonitorRect() const
{
    const std::vector<x11::TRect> m = Monitors();
    return m[size_t(std::clamp(LensMonitor_, 0, int(m.size()) - 1))];
}

void TScreenMagnifier::OverlayActivated(QPoint)
{
    if (ByHotKey && !SelectMagArea) {
        setCursor(Qt::BlankCursor);
        ClickTimer.start(50);
    }
}

void TScreenMagnifier::ClickTimerTimer()
{
    ClickTimer.stop();
    if (IsActive())
        OpenLens(CursorPoint());
}

void TScreenMagnifier::OpenLens(QPoint at)
{
    if (LensActive_)
        return;
    const std::vector<x11::TRect> monitors = Monitors();
    LensCentre_ = {at.x(), at.y()};
    LensMonitor_ = NearestMonitor(monitors, LensCentre_);
    const x11::TRect mon = monitors[size_t(LensMonitor_)];
    LensCentre_ = ClampToMonitor(LensCentre_, mon);
    LensRect_ = LensRect(Options, mon, LensCentre_);
    PaintPanel->setGeometry(x11::ToQRect(LensRect_));
    const int w = LensRect_.Width(), h = LensRect_.Height();
    if (Options.Kind() == TLensKind::Sized && Options.Shape == TLensShape::RoundRect) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, w, h), kCornerRound / 2.0, kCornerRound / 2.0);
        PaintPanel->setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else if (Options.Kind() == TLensKind::Sized && Options.Shape == TLensShape::Ellipse) {
        PaintPanel->setMask(QRegion(0, 0, w, h, QRegion::Ellipse));
    } else {
        PaintPanel->clearMask();
    }
    setCursor(Qt::BlankCursor);
    LensActive_ = true;
    const x11::TRect screenMon = mon.Translated(Desktop().Left, Desktop().Top);
    Confined_ = x11::ClipCursor(&screenMon);
    RebuildLens();
    PaintPanel->show();
    PaintPanel->raise();
    Animate(true);
    LensOpenedAt_ = Clock();
}

void TScreenMagnifier::CloseLens(bool animate)
{
    if (!LensActive_)
        return;
    if (animate && PaintPanel->isVisible())
        Animate(false);
    PaintPanel->hide();
    if (Confined_)
        x11::ClipCursor(nullptr);
    Confined_ = false;
    LensActive_ = false;
    update();
    setCursor(ByHotKey && !SelectMagArea ? QCursor(Qt::BlankCursor) : TMainPanel::CustomCursor(1226));
}

void TScreenMagnifier::CloseMagnifier()
{
    ClickTimer.stop();
    CloseLens();
    Cancel();
}

void TScreenMagnifier::closeEvent(QCloseEvent *e)
{
    // Every way out lets go of the pointer's confinement first.
    ClickTimer.stop();
    CloseLens(false);
    TOverlayBase::closeEvent(e);
}

void TScreenMagnifier::Animate(bool opening)
{
    const std::vector<TLensFrame> frames = LensAnimation(opening, NewWindows ? 6 : 3);
    const x11::TRect mon = LensMonitorRect();
    QElapsedTimer clock;
    clock.start();
    for (size_t i = 0; i < frames.size(); ++i) {
        while (clock.elapsed() < frames[i].AtMs)
            QThread::msleep(2);
        // The opening's last frame is the lens itself.
        const bool last = opening && i + 1 == frames.size();
        Animating_ = !last;
        if (!last)
            AnimSource_ = AnimationSource(Options, mon, LensRect_, LensCentre_, frames[i].Fraction);
        PaintPanel->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    Animating_ = false;
}

void TScreenMagnifier::RebuildLens()
{
    BuildLensImage(Lens_, Snapshot, LensMonitorRect(), Options, LensCentre_, LensRect_.Width(), LensRect_.Height());
}

void TScreenMagnifier::PlaceLensPanel()
{
    const x11::TRect r = LensRect(Options, LensMonitorRect(), LensCentre_);
    LensRect_ = r;
    if (PaintPanel->geometry() != x11::ToQRect(r))
        PaintPanel->setGeometry(x11::ToQRect(r));
}

void TScreenMagnifier::FollowCursor(QPoint p)
{
    const x11::TPoint c = ClampToMonitor({p.x(), p.y()}, LensMonitorRect());
    if (c == LensCentre_)
        return;
    LensCentre_ = c;
    PlaceLensPanel();
    RebuildLens();
    PaintPanel->repaint();
}

void TScreenMagnifier::OverlayMouseMove(QPoint p)
{
    if (ClickTimer.isActive())
        return;
    if (LensActive_)
        FollowCursor(p);
}

void TScreenMagnifier::OverlayMouseDown(Qt::MouseButton b, QPoint p)
{
    if (ClickTimer.isActive())
        return;
    if (b == Qt::LeftButton) {
        if (!LensActive_)
            OpenLens(p);
        else
            CloseMagnifier();
    } else if (b == Qt::MiddleButton) {
        CloseMagnifier();
    }
}

void TScreenMagnifier::OverlayMouseUp(Qt::MouseButton b, QPoint)
{
    if (ClickTimer.isActive())
        return;
    if (b == Qt::RightButton)
        CloseMagnifier();
    else if (b == Qt::LeftButton && LensActive_ && LensReleaseCloses(LensOpenedAt_, Clock()))
        CloseMagnifier();
}

void TScreenMagnifier::MoveCursorClamped(QPoint p)
{
    const x11::TPoint c = ClampToMonitor({p.x(), p.y()}, LensMonitorRect());
    MoveCursorTo({c.X, c.Y});
    FollowCursor({c.X, c.Y});
}

void TScreenMagnifier::OverlayKeyDown(QKeyEvent *e)
{
    const TMagKey k = MagnifierKey(e->key(), Options.PixelMove);
    const QPoint at = CursorPoint();
    const x11::TRect mon = LensMonitorRect();
    switch (k.Action) {
    case TMagKeyAction::Nothing: return;
    case TMagKeyAction::Close: CloseMagnifier(); return;
    case TMagKeyAction::Move:
        if (LensActive_)
            MoveCursorClamped(at + QPoint(k.Dx, k.Dy));
        return;
    case TMagKeyAction::ToLeftEdge:
        if (LensActive_)
            MoveCursorClamped({mon.Left, at.y()});
        return;
    case TMagKeyAction::ToRightEdge:
        if (LensActive_)
            MoveCursorClamped({mon.Right - 1, at.y()});
        return;
    }
}

void TScreenMagnifier::wheelEvent(QWheelEvent *e)
{
    e->accept();
    if (!IsActive() || !LensActive_)
        return;
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    if (delta == 0)
        return;
    const int step = MagnifierWheelStep(Options.Ratio) * (delta < 0 ? 1 : -1);
    const bool horizontal = (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                                               Qt::MetaModifier)) == Qt::ControlModifier;
    const QPoint at = CursorPoint();
    MoveCursorClamped(horizontal ? at + QPoint(step, 0) : at + QPoint(0, step));
}
