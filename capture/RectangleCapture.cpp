#include "capture/RectangleCapture.h"

#include "capture/Regrab.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

namespace {

TTipsLayout RectangleTips()
{
    TTipsLayout l;
    l.Width = 244;
    l.Height = 359;
    l.ZoomPane = true;
    l.LabelX = 11;
    l.LabelWidth = 226;
    l.Lines = {
        {25, 17, QStringLiteral("- 按下 F1 键隐藏 / 显示此窗口")},
        {44, 17, QStringLiteral("- 点击并拖动鼠标左键")},
        {63, 30, QStringLiteral("- 或： 点击一个角点，移动鼠标到另一个角点并点击")},
        {95, 17, QStringLiteral("- 按下回车或空格键确认角点")},
        {114, 17, QStringLiteral("- 使用方向键移动光标")},
        {133, 17, QStringLiteral("- 按下 Esc 键取消")},
    };
    l.Lines2 = l.Lines;
    l.Lines2[2].Text = QStringLiteral("- 或：点击一个角点，移动鼠标到另一个角点并点击");
    return l;
}

TSelectButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return TSelectButton::Left;
    case Qt::RightButton: return TSelectButton::Right;
    case Qt::MiddleButton: return TSelectButton::Middle;
    default: return TSelectButton::Other;
    }
}

TSelectKey KeyOf(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return TSelectKey::Enter;
    case Qt::Key_Space: return TSelectKey::Space;
    case Qt::Key_Up: return TSelectKey::Up;
    case Qt::Key_Down: return TSelectKey::Down;
    case Qt::Key_Left: return TSelectKey::Left;
    case Qt::Key_Right: return TSelectKey::Right;
    case Qt::Key_Escape: return TSelectKey::Escape;
    case Qt::Key_F1: return TSelectKey::F1;
    default: return TSelectKey::Other;
    }
}

x11::TPoint Pt(QPoint p) { return {p.x(), p.y()}; }
QPoint QPt(x11::TPoint p) { return {p.X, p.Y}; }

} // namespace

TRectangleCapture::TRectangleCapture(TMainPanel &panel)
    : TOverlayBase(panel, TOverlayWindow::Kept), State_({Desktop().Width(), Desktop().Height()})
{
    setCursor(TMainPanel::CustomCursor(1780)); // crMyCross
    SetTipsLayout(RectangleTips());
}

bool TRectangleCapture::TipsOn() const
{
    const TProgramSettings *s = Panel.Settings();
    return !s || s->TipsOnRectangle;
}

void TRectangleCapture::OverlayActivated(QPoint cursor)
{
    // With DisplayMouseCursor the grabbed pointer is part of the snapshot, painted whole.
    State_.Activate();
    OverlayMouseMove(cursor);
}

void TRectangleCapture::OverlayMouseMove(QPoint p)
{
    if (!State_.Active())
        return;
    UpdateTips(p, TipsOn());
    const TRectSelectState before = State_;
    State_.MouseMove(Pt(p));
    SyncFigures(before);
    SetCoordinateLine(QString::fromStdString(State_.CoordinateLine(Pt(p))));
    SetZoomPoint(p);
}

void TRectangleCapture::OverlayMouseDown(Qt::MouseButton b, QPoint p)
{
    const TRectSelectState before = State_;
    Apply(State_.MouseDown(ButtonOf(b), Pt(p)));
    SyncFigures(before);
}

void TRectangleCapture::OverlayMouseUp(Qt::MouseButton b, QPoint p)
{
    Apply(State_.MouseUp(ButtonOf(b), Pt(p)));
}

void TRectangleCapture::OverlayKeyDown(QKeyEvent *e)
{
    const TSelectKey k = KeyOf(e->key());
    if (k == TSelectKey::Other)
        return;
    const TRectSelectState before = State_;
    const TSelectStep step = State_.KeyDown(k, Pt(CursorPoint()));
    if (step.Outcome == TSelectStep::Continue)
        SyncFigures(before);
    Apply(step);
}

void TRectangleCapture::Apply(const TSelectStep &step)
{
    if (step.Outcome == TSelectStep::Cancel) {
        Cancel();
        return;
    }
    if (step.Outcome == TSelectStep::Done) {
        MakeResult(step.Rect);
        return;
    }
    if (step.MoveCursorTo)
        MoveCursorTo(QPt(*step.MoveCursorTo)); // the pointer's move redraws
    if (step.ToggleTips) {
        if (TProgramSettings *s = Panel.Settings())
            s->TipsOnRectangle = !s->TipsOnRectangle;
        UpdateTips(CursorPoint(), TipsOn());
    }
}

void TRectangleCapture::SyncFigures(const TRectSelectState &before)
{
    if (!(before.CrossHair() == State_.CrossHair())) {
        if (before.HasCrossHair())
            XorCrossHair(QPt(before.CrossHair()));
        if (State_.HasCrossHair())
            XorCrossHair(QPt(State_.CrossHair()));
    }
    if (before.Band() == State_.Band())
        return;
    auto corners = [](const x11::TRect &b) { return std::pair{QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom)}; };
    if (before.HasBand()) {
        const auto [a, c] = corners(before.Band());
        XorFrame(a, c);
    }
    if (!LabelRect_.isEmpty())
        RepaintArea(LabelRect_.adjusted(-4, -4, 4, 4));
    LabelRect_ = {};
    if (!State_.HasBand())
        return;
    const auto [a, c] = corners(State_.Band());
    XorFrame(a, c);
    // The label shows on the window only; the snapshot never carries it.
    LabelText_ = QString::fromStdString(State_.SizeLabel());
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(LabelText_), h = fm.height();
    const x11::TPoint at = SizeLabelPosition({c.x(), c.y()}, {a.x(), a.y()}, w, h, width(), height());
    LabelRect_ = QRect(at.X, at.Y, w, h);
    RepaintArea(LabelRect_.adjusted(-4, -4, 4, 4));
}

void TRectangleCapture::PaintOverSnapshot(QPainter &p, const QRect &area)
{
    if (LabelRect_.isEmpty() || !LabelRect_.adjusted(-1, -1, 1, 1).intersects(area))
        return;
    p.fillRect(LabelRect_, Qt::white);
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(LabelRect_, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, LabelText_);
    // The grey shadow along the bottom and the right.
    const QColor shadow(150, 150, 150);
    const QRect r = LabelRect_;
    p.fillRect(QRect(r.left(), r.top() + r.height(), r.width(), 1), shadow);
    p.fillRect(QRect(r.left() + r.width(), r.top(), 1, r.height() + 1), shadow);
}

void TRectangleCapture::MakeResult(const x11::TRect &r)
{
    Panel.RememberDesktopRect();
    Panel.LastCaptureInfo.Kind = 2;
    Panel.LastCaptureInfo.Rect = r;
    Panel.LastCaptureInfo.Points.clear();
    // The snapshot itself never carries the figures: the crop is the desktop as grabbed.
    TPxBitmap picture = Snapshot;
    if (picture.PixelFormat() != px24bit)
        picture.ConvertTo24Bit();
    if (!RegrabRectangle(picture, r)) {
        Cancel();
        return;
    }
    FinishWithCapture(std::move(picture));
}
