#include "capture/CaptureFreeHand.h"

#include "capture/ShapedCapture.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kTipsMargin = 50;

TTipsLayout FreehandTips()
{
    TTipsLayout l;
    l.Width = 244;
    l.Height = 360;
    l.ZoomPane = true;
    l.LabelX = 9;
    l.LabelWidth = 229;
    l.Lines = {
        {26, 20, QStringLiteral("- 按下 F1 键隐藏/显示此窗口")},
        {45, 30, QStringLiteral("- 点击并/或拖曳鼠标左键定义任意区域")},
        {76, 17, QStringLiteral("- 按下空格键确认路径中的点")},
        {95, 30, QStringLiteral("- 按下回车键或双击鼠标关闭路径")},
        {114, 17, QStringLiteral("- 使用方向键移动光标")},
        {133, 17, QStringLiteral("- 按下 Esc 键取消")},
    };
    return l;
}

// The pixels of the line from a to b, both ends included.
std::vector<QPoint> LinePixels(x11::TPoint a, x11::TPoint b)
{
    std::vector<QPoint> out;
    int x = a.X, y = a.Y;
    const int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        out.push_back({x, y});
        if (x == b.X && y == b.Y)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return out;
}

} // namespace

TCaptureFreeHand::TCaptureFreeHand(TMainPanel &panel) : TOverlayBase(panel, TOverlayWindow::Kept)
{
    setCursor(TMainPanel::CustomCursor(1231)); // crMyFreeHand
    SetTipsLayout(FreehandTips());
}

bool TCaptureFreeHand::TipsOn() const
{
    const TProgramSettings *s = Panel.Settings();
    return !s || s->TipsOnFreehand;
}

void TCaptureFreeHand::XorSegment(x11::TPoint a, x11::TPoint b)
{
    std::vector<QPoint> px = LinePixels(a, b);
    px.erase(px.begin());
    XorPixels(px);
}

void TCaptureFreeHand::XorStartCross(x11::TPoint p)
{
    std::vector<QPoint> px;
    for (int d = -4; d <= 4; ++d) {
        px.push_back({p.X + d, p.Y});
        if (d != 0)
            px.push_back({p.X, p.Y + d});
    }
    XorPixels(px);
}

void TCaptureFreeHand::EraseBand()
{
    if (HasBand_)
        XorSegment(BandFrom_, BandTo_);
    HasBand_ = false;
}

void TCaptureFreeHand::OverlayActivated(QPoint cursor)
{
    OverlayMouseMove(cursor);
}

// Draws what the path gained since it had `before` points.
void TCaptureFreeHand::AfterPathChange(size_t before)
{
    const std::vector<x11::TPoint> &pts = State_.Points();
    if (before == 0 && !pts.empty()) {
        XorPixels({QPoint(pts[0].X, pts[0].Y)});
        before = 1;
    }
    for (size_t i = std::max<size_t>(before, 1); i < pts.size(); ++i)
        XorSegment(pts[i - 1], pts[i]);
}

void TCaptureFreeHand::OverlayMouseMove(QPoint q)
{
    if (State_.Finishing())
        return;
    const x11::TPoint p{q.x(), q.y()};
    UpdateTips(q, TipsOn(), kTipsMargin, TTipsShown::First);
    EraseBand();
    if (HasCross_) {
        XorStartCross(Cross_);
        HasCross_ = false;
    }
    const size_t before = State_.Points().size();
    if (State_.MouseMove(p))
        AfterPathChange(before);
    else if (!State_.Points().empty() && !(State_.Points().back() == p)) {
        BandFrom_ = State_.Points().back();
        BandTo_ = p;
        HasBand_ = true;
        XorSegment(BandFrom_, BandTo_);
    }
    if (State_.Points().empty()) {
        Cross_ = p;
        HasCross_ = true;
        XorStartCross(p);
    }
    SetCoordinateLine(QStringLiteral("X , Y = %1 , %2").arg(q.x()).arg(q.y()));
    SetZoomPoint(q);
    const bool zoom = State_.NearStart(p);
    if (zoom != ZoomCursor_) {
        ZoomCursor_ = zoom;
        setCursor(TMainPanel::CustomCursor(zoom ? 1228 : 1231)); // crMyZoom / crMyFreeHand
    }
}

void TCaptureFreeHand::OverlayMouseDown(Qt::MouseButton b, QPoint q)
{
    if (b != Qt::LeftButton || State_.Finishing())
        return;
    EraseBand();
    if (HasCross_) {
        XorStartCross(Cross_);
        HasCross_ = false;
    }
    const size_t before = State_.Points().size();
    if (State_.MouseDown({q.x(), q.y()}))
        AfterPathChange(before);
}

void TCaptureFreeHand::OverlayMouseUp(Qt::MouseButton b, QPoint)
{
    Apply(State_.MouseUp(b == Qt::LeftButton));
}

void TCaptureFreeHand::OverlayDoubleClick(Qt::MouseButton b, QPoint)
{
    if (b == Qt::LeftButton)
        Apply(State_.DoubleClick());
}

void TCaptureFreeHand::OverlayKeyDown(QKeyEvent *e)
{
    if (State_.Finishing() || !IsActive())
        return;
    const QPoint c = CursorPoint();
    auto moveBy = [&](int dx, int dy) {
        MoveCursorTo({std::clamp(c.x() + dx, 0, std::max(0, width() - 1)),
                      std::clamp(c.y() + dy, 0, std::max(0, height() - 1))});
    };
    auto corner = [&](bool enter) {
        EraseBand();
        if (HasCross_) {
            XorStartCross(Cross_);
            HasCross_ = false;
        }
        const size_t before = State_.Points().size();
        bool appended = false;
        const TFreehandOutcome o = enter ? State_.Enter({c.x(), c.y()}, appended) : State_.Space({c.x(), c.y()}, appended);
        if (appended)
            AfterPathChange(before);
        Apply(o);
    };
    switch (e->key()) {
    case Qt::Key_Up: moveBy(0, -1); return;
    case Qt::Key_Down: moveBy(0, 1); return;
    case Qt::Key_Left: moveBy(-1, 0); return;
    case Qt::Key_Right: moveBy(1, 0); return;
    case Qt::Key_Space: corner(false); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: corner(true); return;
    case Qt::Key_Escape: Cancel(); return;
    case Qt::Key_F1:
        if (TProgramSettings *s = Panel.Settings())
            s->TipsOnFreehand = !s->TipsOnFreehand;
        UpdateTips(c, TipsOn(), kTipsMargin, TTipsShown::First);
        return;
    default: return;
    }
}

void TCaptureFreeHand::Apply(TFreehandOutcome o)
{
    if (o == TFreehandOutcome::Cancel)
        Cancel();
    else if (o == TFreehandOutcome::Finish)
        // The double click's trailing events come in this time and are ignored.
        QTimer::singleShot(100, this, [this] { Finish(); });
}

void TCaptureFreeHand::Finish()
{
    const std::vector<x11::TPoint> points = State_.Points();
    Panel.RememberDesktopRect();
    Panel.LastCaptureInfo.Kind = 3;
    Panel.LastCaptureInfo.Points = points;
    const TPxRegion region = TPxRegion::Polygon(points);
    TPxBitmap picture = Snapshot;
    if (picture.PixelFormat() != px24bit)
        picture.ConvertTo24Bit();
    TRGB key = kEffectKeyColor;
    if (region.IsEmpty() || !ComposeShapedCapture(picture, region.Bounds(), {region}, Panel.ShapeFillColor(false),
                                                  Panel.ClipRegions, &key)) {
        Cancel();
        return;
    }
    // A freehand region never gets torn edges.
    FinishWithCapture(std::move(picture), key, true);
}
