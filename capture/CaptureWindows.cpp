#include "capture/CaptureWindows.h"

#include "capture/Regrab.h"
#include "capture/ShapedCapture.h"
#include "platform/x11/WindowInfo.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kFrameWidth = 4;
constexpr int kTipsMargin = 50;

TTipsLayout WindowTips()
{
    TTipsLayout l;
    l.Width = 248;
    l.Height = 100;
    l.ZoomPane = false;
    l.CoordinateLine = false;
    l.LabelX = 14;
    l.LabelWidth = 227;
    l.CornerMargin = 40;
    l.Lines = {
        {6, 20, QStringLiteral("- 按下 F1 键隐藏/显示此窗口")},
        {25, 20, QStringLiteral("- 点击鼠标左键选择窗口")},
        {43, 20, QStringLiteral("- 按下 Ctrl 键并单击鼠标进行多重选择")},
        {61, 20, QStringLiteral("- 按下 Shift 键突出显示捕捉内容")},
        {79, 20, QStringLiteral("- 按下回车键确认，Esc 键取消")},
    };
    return l;
}

QRegion ToQRegion(const TPxRegion &r)
{
    const std::vector<x11::TRect> rects = r.Rects();
    std::vector<QRect> q;
    q.reserve(rects.size());
    for (const x11::TRect &x : rects)
        q.push_back(x11::ToQRect(x));
    QRegion out;
    out.setRects(q.data(), int(q.size()));
    return out;
}

// Our own windows are looked through: the panel and any editor are hidden, but a
// window on its way out may still be mapped.
std::vector<x11::TWindowHandle> OwnWindows()
{
    std::vector<x11::TWindowHandle> own;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->handle() && w->isVisible())
            own.push_back(x11::TWindowHandle(w->winId()));
    return own;
}

} // namespace

void RememberWindowSet(TLastCaptureInfo &memo, const std::vector<x11::TWindowIdentity> &windows)
{
    memo.Windows = {};
    for (size_t i = 0; i < windows.size() && i < size_t(TLastCaptureInfo::kMaxWindows); ++i)
        memo.Windows[i] = windows[i];
}

bool ComposeWindowSet(TPxBitmap &picture, const std::vector<const TMyWinObject *> &selected, TRGB fill,
                      TClipRegions &clips, TRGB *keyColor)
{
    x11::TRect box;
    std::vector<TPxRegion> regions;
    for (const TMyWinObject *o : selected) {
        box = box.United(o->Rect);
        regions.push_back(o->Region);
    }
    if (box.IsEmpty())
        return false;
    return ComposeShapedCapture(picture, box, regions, fill, clips, keyColor);
}

TCaptureWindows::TCaptureWindows(TMainPanel &panel) : TOverlayBase(panel, TOverlayWindow::Kept)
{
    setCursor(Qt::PointingHandCursor);
    SetTipsLayout(WindowTips());
}

void WithWindowTree(const std::function<void(const x11::TWindowTree &, const std::vector<x11::TMonitorInfo> &)> &use)
{
    x11::TWindowTree tree;
    std::vector<x11::TMonitorInfo> mons;
    try {
        if (tree.Build())
            mons = x11::GetMonitors();
    } catch (...) {
    }
    use(tree, mons);
}

void TCaptureWindows::BuildObjects()
{
    WithWindowTree([this](const auto &tree, const auto &mons) { BuildObjects(tree, mons); });
}

void BuildWindowObjects(const x11::TWindowTree &tree, const std::vector<x11::TMonitorInfo> &monitors,
                        const x11::TRect &desk, TWindowGrid &grid, std::vector<TMyWinObject> &objects)
{
    objects.clear();
    const std::vector<x11::TWindowHandle> own = OwnWindows();
    // Every probe point's window, found in one sweep over the tree. A point inside no
    // monitor has no window; elsewhere only the root is the desktop.
    const std::vector<int> xs = TWindowGrid::ProbeCoordinates(desk.Left, desk.Width());
    const std::vector<int> ys = TWindowGrid::ProbeCoordinates(desk.Top, desk.Height());
    std::vector<x11::TWindowHandle> lattice;
    tree.WindowsAtLattice(xs, ys, own, lattice);
    std::vector<uint8_t> inMonitor(lattice.size(), 0);
    for (const x11::TMonitorInfo &m : monitors) {
        const size_t i0 = size_t(std::lower_bound(xs.begin(), xs.end(), m.Bounds.Left) - xs.begin());
        const size_t i1 = size_t(std::lower_bound(xs.begin(), xs.end(), m.Bounds.Right) - xs.begin());
        for (size_t j = 0; j < ys.size(); ++j)
            if (ys[j] >= m.Bounds.Top && ys[j] < m.Bounds.Bottom && i0 < i1)
                std::fill(inMonitor.begin() + long(i0 + xs.size() * j), inMonitor.begin() + long(i1 + xs.size() * j),
                          uint8_t(1));
    }
    for (size_t k = 0; k < lattice.size(); ++k)
        if (!inMonitor[k])
            lattice[k] = 0;
    // The grid notes the windows in the order met; their objects are then made together,
    // so that what the server must still tell comes in one round trip.
    std::vector<x11::TWindowHandle> met;
    auto make = [&](x11::TWindowHandle h) -> int {
        met.push_back(h);
        return int(met.size()) - 1;
    };
    grid.Build(desk, lattice, make);
    try {
        objects = MakeObjectsFromTree(tree, met, desk);
    } catch (...) {
        objects.assign(met.size(), TMyWinObject{});
    }
}

void TCaptureWindows::BuildObjects(const x11::TWindowTree &tree, const std::vector<x11::TMonitorInfo> &monitors)
{
    Shapes_.clear();
    Current_ = -1;
    SeveralMonitors_ = monitors.size() >= 2;
    BuildWindowObjects(tree, monitors, Desktop(), Grid_, Objects_);
    Shapes_.resize(Objects_.size());
}

const TMyWinObject *TCaptureWindows::WindowAt(QPoint p) const
{
    try {
        const int i = Grid_.ObjectAt(p.x(), p.y(), SeveralMonitors_);
        // A window whose object could not be made is no window.
        return i < 0 || Objects_[size_t(i)].Region.IsEmpty() ? nullptr : &Objects_[size_t(i)];
    } catch (...) {
        return nullptr;
    }
}

int TCaptureWindows::SelectedCount() const
{
    return int(std::count_if(Objects_.begin(), Objects_.end(), [](const TMyWinObject &o) { return o.Selected; }));
}

const TCaptureWindows::TShape &TCaptureWindows::ShapeOf(int index)
{
    std::optional<TShape> &s = Shapes_[size_t(index)];
    if (!s) {
        const TPxRegion &r = Objects_[size_t(index)].Region;
        s = TShape{ToQRegion(r), ToQRegion(r.Frame(kFrameWidth, kFrameWidth))};
    }
    return *s;
}

bool TCaptureWindows::TipsOn() const
{
    const TProgramSettings *s = Panel.Settings();
    return !s || s->TipsOnWindows;
}

void TCaptureWindows::UpdateWindowTips(QPoint p)
{
    UpdateTips(p, TipsOn(), kTipsMargin, TTipsShown::Second);
}

void TCaptureWindows::OverlayActivated(QPoint cursor)
{
    OverlayMouseMove(cursor);
}

void TCaptureWindows::OverlayMouseMove(QPoint p)
{
    if (Highlight_)
        return;
    UpdateWindowTips(p);
    const TMyWinObject *o = WindowAt(p);
    if (!o || o->Region.IsEmpty())
        return;
    const int index = int(o - Objects_.data());
    if (index == Current_)
        return;
    // The old frame's area is painted again from the snapshot; the snapshot itself never
    // carries a frame.
    if (Current_ >= 0)
        update(ShapeOf(Current_).Frame);
    Current_ = index;
    update(ShapeOf(Current_).Frame);
}

void TCaptureWindows::OverlayMouseUp(Qt::MouseButton b, QPoint p)
{
    MouseUpStep(b, QGuiApplication::keyboardModifiers(), p);
}

void TCaptureWindows::MouseUpStep(Qt::MouseButton b, Qt::KeyboardModifiers mods, QPoint p)
{
    if (Highlight_)
        return;
    mods &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (mods == Qt::ShiftModifier)
        return;
    if (b != Qt::LeftButton) {
        Cancel();
        return;
    }
    // The frame stays on the last window while the pointer crosses a point where none
    // was found (a gap between monitors), but a click there takes nothing.
    TMyWinObject *current = Current_ < 0 || !WindowAt(p) ? nullptr : &Objects_[size_t(Current_)];
    if (mods == Qt::ControlModifier) {
        if (current && !current->Selected) {
            current->Selected = true;
            MultiSelect_ = true;
            update(ShapeOf(Current_).Region);
        }
        return;
    }
    if (MultiSelect_) {
        if (current)
            current->Selected = true;
        MakeWindowSetResult();
        return;
    }
    if (current)
        MakeSingleResult(*current);
}

void TCaptureWindows::OverlayKeyDown(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (Highlight_)
            return;
        if (MultiSelect_)
            MakeWindowSetResult();
        else
            MouseUpStep(Qt::LeftButton, Qt::NoModifier, CursorPoint());
        // Enter and Space end the overlay, with or without a picture.
        if (IsActive())
            Cancel();
        return;
    case Qt::Key_Escape:
        Cancel();
        return;
    case Qt::Key_Shift:
        if (!Highlight_ && !e->isAutoRepeat())
            SetHighlight(true);
        return;
    case Qt::Key_F1:
        if (TProgramSettings *s = Panel.Settings())
            s->TipsOnWindows = !s->TipsOnWindows;
        if (!Highlight_)
            UpdateWindowTips(CursorPoint());
        return;
    default:
        return;
    }
}

void TCaptureWindows::OverlayKeyUp(QKeyEvent *)
{
    if (Highlight_)
        SetHighlight(false);
}

void TCaptureWindows::SetHighlight(bool on)
{
    Highlight_ = on;
    if (on) {
        SavedTips_ = TipsShown();
        HideTips();
        update();
        return;
    }
    update();
    ShowTips(SavedTips_);
    OverlayMouseMove(CursorPoint());
}

const QImage &TCaptureWindows::Inverted()
{
    if (Inverted_.isNull()) {
        Inverted_ = Canvas().copy();
        Inverted_.invertPixels();
    }
    return Inverted_;
}

void TCaptureWindows::PaintOverSnapshot(QPainter &p, const QRect &area)
{
    const QRegion dirty(area);
    auto drawThrough = [&](const QImage &from, const QRegion &region) {
        for (const QRect &r : region.intersected(dirty))
            p.drawImage(r.topLeft(), from, r);
    };
    if (Highlight_) {
        // Only what would be captured, on white.
        p.fillRect(area, Qt::white);
        if (MultiSelect_) {
            for (size_t i = 0; i < Objects_.size(); ++i)
                if (Objects_[i].Selected)
                    drawThrough(Canvas(), ShapeOf(int(i)).Region);
        } else if (Current_ >= 0) {
            drawThrough(Canvas(), ShapeOf(Current_).Region);
        }
        return;
    }
    if (MultiSelect_)
        for (size_t i = 0; i < Objects_.size(); ++i)
            if (Objects_[i].Selected)
                drawThrough(Inverted(), ShapeOf(int(i)).Region);
    if (Current_ >= 0)
        for (const QRect &r : ShapeOf(Current_).Frame.intersected(dirty))
            p.fillRect(r, QColor(255, 0, 0));
}

void TCaptureWindows::MakeSingleResult(const TMyWinObject &o)
{
    Panel.RememberDesktopRect();
    Panel.LastCaptureInfo.Kind = 1;
    Panel.LastCaptureInfo.Window = x11::GetWindowIdentity(o.Handle);
    Panel.LastCaptureInfo.Points.clear();
    TPxBitmap picture = Snapshot;
    if (picture.PixelFormat() != px24bit)
        picture.ConvertTo24Bit();
    TRGB key = kEffectKeyColor;
    if (!ComposeShapedCapture(picture, o.Rect, {o.Region}, Panel.ShapeFillColor(false), Panel.ClipRegions, &key)) {
        Cancel();
        return;
    }
    FinishWithCapture(std::move(picture), key);
}

void TCaptureWindows::MakeWindowSetResult()
{
    std::vector<const TMyWinObject *> selected;
    std::vector<x11::TWindowIdentity> ids;
    for (const TMyWinObject &o : Objects_)
        if (o.Selected) {
            selected.push_back(&o);
            if (ids.size() < size_t(TLastCaptureInfo::kMaxWindows))
                ids.push_back(x11::GetWindowIdentity(o.Handle));
        }
    if (selected.empty()) {
        Cancel();
        return;
    }
    RememberWindowSet(Panel.LastCaptureInfo, ids);
    Panel.RememberDesktopRect();
    Panel.LastCaptureInfo.Points.clear();
    Panel.LastCaptureInfo.Kind = 4;
    TPxBitmap picture = Snapshot;
    if (picture.PixelFormat() != px24bit)
        picture.ConvertTo24Bit();
    TRGB key = kEffectKeyColor;
    if (!ComposeWindowSet(picture, selected, Panel.ShapeFillColor(false), Panel.ClipRegions, &key)) {
        Cancel();
        return;
    }
    FinishWithCapture(std::move(picture), key);
}
