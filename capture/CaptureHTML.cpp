#include "capture/CaptureHTML.h"

#include "capture/CaptureWindows.h"
#include "capture/StitchEngine.h"
#include "capture/X11ScrollDesktop.h"
#include "platform/x11/HotKeys.h"
#include "platform/x11/SyntheticInput.h"
#include "platform/x11/WindowInfo.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <chrono>

namespace {

constexpr unsigned kVkEscape = 27;
constexpr unsigned kVkSpace = 32;
const QString kArrowHint = QStringLiteral(" 点击滚动条上的向下箭头");

TTipsLayout AutomaticTips()
{
    TTipsLayout l;
    l.Width = 280;
    l.Height = 68;
    l.ZoomPane = false;
    l.CoordinateLine = false;
    l.CornerMargin = 40;
    l.LabelX = 12;
    l.LabelWidth = 256;
    l.Lines = {{14, 17, QStringLiteral("自动滚动模式:   点击鼠标左键")},
               {36, 17, QStringLiteral("自定义滚动模式:   按住 Ctrl 键")}};
    return l;
}

TTipsLayout CustomTips()
{
    TTipsLayout l;
    l.Width = 244;
    l.Height = 321;
    l.ZoomPane = true;
    l.CoordinateLine = false;
    l.CornerMargin = 0;
    l.LabelX = 11;
    l.LabelWidth = 226;
    l.Lines = {{8, 17, QStringLiteral("自定义滚动模式")},
               {30, 17, QStringLiteral("步骤：")},
               {50, 17, QStringLiteral("1. 选择垂直滚动区域")},
               {70, 17, QStringLiteral("2. 单击滚动条上的向下箭头")}};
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

TScrollKey KeyOf(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return TScrollKey::Enter;
    case Qt::Key_Space: return TScrollKey::Space;
    case Qt::Key_Escape: return TScrollKey::Escape;
    case Qt::Key_Control: return TScrollKey::Control;
    case Qt::Key_Up: return TScrollKey::Up;
    case Qt::Key_Down: return TScrollKey::Down;
    case Qt::Key_Left: return TScrollKey::Left;
    case Qt::Key_Right: return TScrollKey::Right;
    default: return TScrollKey::Other;
    }
}

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

x11::TPoint Pt(QPoint p) { return {p.x(), p.y()}; }
QPoint QPt(x11::TPoint p) { return {p.X, p.Y}; }

// The hourglass for the whole capture, put back on every way out.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

} // namespace

// ---- the note ----------------------------------------------------------------------

TScrollingNote::TScrollingNote(std::function<void()> onStop)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      OnStop_(std::move(onStop))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 0));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Label_ = new QLabel(Text(), this);
    Label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label_);
}

QString TScrollingNote::Text() { return QStringLiteral("正在滚动... 按下 ESC 键手工停止。"); }

void TScrollingNote::Place(const x11::TRect &targetIncl, const x11::TRect &desktop)
{
    const QFontMetrics fm(Label_->font());
    const x11::TRect r = ScrollingNoteRect(targetIncl, fm.horizontalAdvance(Text()), fm.height(), desktop);
    setGeometry(x11::ToQRect(r));
}

void TScrollingNote::TakeKeyboard()
{
    // X11's way of keeping the note in front for the keys: every key comes to it.
    grabKeyboard();
    Grabbed_ = true;
}

void TScrollingNote::ReleaseKeyboard()
{
    if (Grabbed_)
        releaseKeyboard();
    Grabbed_ = false;
}

void TScrollingNote::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Escape || e->key() == Qt::Key_Space) && OnStop_)
        OnStop_();
}

// ---- the overlay -------------------------------------------------------------------

TCaptureHTML::TCaptureHTML(TMainPanel &panel)
    : TOverlayBase(panel), State_({Desktop().Width(), Desktop().Height()})
{
    setCursor(Qt::PointingHandCursor);
    SetTipsLayout(AutomaticTips());
}

void TCaptureHTML::BuildObjects()
{
    WithWindowTree([this](const auto &tree, const auto &mons) { BuildObjects(tree, mons); });
}

void TCaptureHTML::BuildObjects(const x11::TWindowTree &tree, const std::vector<x11::TMonitorInfo> &monitors)
{
    SeveralMonitors_ = monitors.size() >= 2;
    try {
        BuildWindowObjects(tree, monitors, Desktop(), Grid_, Objects_);
    } catch (...) {
        Objects_.clear();
    }
}

TCaptureHTML::~TCaptureHTML()
{
    try {
        UnregisterStopKeys();
        FreeScrollingNote();
    } catch (...) {
    }
}

bool TCaptureHTML::TipsOn() const
{
    const TProgramSettings *s = Panel.Settings();
    return !s || s->TipsOnRectangle;
}

const TMyWinObject *TCaptureHTML::WindowAt(QPoint p) const
{
    try {
        const int i = Grid_.ObjectAt(p.x(), p.y(), SeveralMonitors_);
        return i < 0 || Objects_[size_t(i)].Region.IsEmpty() ? nullptr : &Objects_[size_t(i)];
    } catch (...) {
        return nullptr;
    }
}

void TCaptureHTML::PrepareBrowserTarget(TMyWinObject &win)
{
    BrowserKind = DetectBrowserKind(x11::GetWindowClassName(win.Handle), x11::GetWindowInstanceName(win.Handle));
    TopPaneProbe = false;
    if (BrowserKind != 1 && BrowserKind != 3)
        return;
    x11::TRect client;
    if (x11::GetWindowRectNoFrame(win.Handle, client)) {
        client = client.Translated(-Desktop().Left, -Desktop().Top);
        if (!client.IsEmpty() && client.Intersected(win.Rect) == client) {
            win.Rect = client;
            win.Rect.Left += 1;
        }
    }
    TopPaneProbe = true;
}

void TCaptureHTML::OverlayActivated(QPoint cursor)
{
    State_.Activate();
    OverlayMouseMove(cursor);
}

void TCaptureHTML::PlaceTipPanels(QPoint p)
{
    TTipsPanel *a = TipsPanel(1), *b = TipsPanel(2);
    if (!a || !b)
        return;
    ShowTips(NextScrollTipsShown(State_.CustomMode(), TipsOn(), TipsShown(), x11::FromQRect(a->geometry()),
                                      x11::FromQRect(b->geometry()), Pt(p)));
}

void TCaptureHTML::FrameTarget(const std::optional<TMyWinObject> &old)
{
    const std::optional<TMyWinObject> *both[] = {&old, &Target_};
    for (const std::optional<TMyWinObject> *w : both) {
        if (!*w)
            continue;
        const QRect r = x11::ToQRect((*w)->Rect);
        // The four bands the frame lies in.
        RepaintArea(QRect(r.left(), r.top(), r.width(), 6));
        RepaintArea(QRect(r.left(), r.top(), 6, r.height()));
        RepaintArea(QRect(r.right() - 5, r.top(), 6, r.height()));
        RepaintArea(QRect(r.left(), r.bottom() - 5, r.width(), 6));
    }
}

void TCaptureHTML::OverlayMouseMove(QPoint p)
{
    if (!State_.Active() || Busy_)
        return;
    if (!State_.CustomMode()) {
        PlaceTipPanels(p);
        const TMyWinObject *w = WindowAt(p);
        if (w && (!Target_ || Target_->Handle != w->Handle)) {
            std::optional<TMyWinObject> old = std::move(Target_);
            Target_ = *w;
            FrameTarget(old);
        }
        return;
    }
    if (!State_.CustomArmed())
        PlaceTipPanels(p);
    const TScrollPickState before = State_;
    State_.MouseMove(Pt(p));
    SyncFigures(before);
    SetZoomPoint(p);
}

void TCaptureHTML::OverlayMouseDown(Qt::MouseButton b, QPoint p)
{
    if (!State_.Active() || Busy_)
        return;
    if (b == Qt::LeftButton) {
        // A scrolling capture cannot be repeated.
        Panel.RememberDesktopRect();
        Panel.LastCaptureInfo.Kind = -1;
        Panel.LastCaptureInfo.Points.clear();
    }
    const TScrollPickState before = State_;
    const TScrollPickStep step = State_.MouseDown(ButtonOf(b), Pt(p));
    if (step.Outcome == TScrollPickStep::CaptureWindow) {
        // The capture starts when the button comes up: released after we let go of the
        // pointer, it would reach the captured window (a terminal selects on it).
        CaptureOnRelease_ = true;
        return;
    }
    Apply(step, before);
}

void TCaptureHTML::OverlayMouseUp(Qt::MouseButton b, QPoint p)
{
    if (!State_.Active() || Busy_)
        return;
    if (CaptureOnRelease_ && b == Qt::LeftButton) {
        CaptureOnRelease_ = false;
        CaptureScrolling();
        return;
    }
    const TScrollPickState before = State_;
    Apply(State_.MouseUp(ButtonOf(b), Pt(p), true, NowMs()), before);
}

void TCaptureHTML::OverlayKeyDown(QKeyEvent *e)
{
    const TScrollKey k = KeyOf(e->key());
    if (Busy_) {
        if (k == TScrollKey::Escape || k == TScrollKey::Space)
            StopRequested_ = true;
        return;
    }
    if (k == TScrollKey::Other)
        return;
    const TScrollPickState before = State_;
    Apply(State_.KeyDown(k, Pt(CursorPoint()), NowMs()), before);
}

void TCaptureHTML::OverlayKeyUp(QKeyEvent *e)
{
    if (Busy_ || e->isAutoRepeat() || KeyOf(e->key()) != TScrollKey::Control)
        return;
    const TScrollPickState before = State_;
    Apply(State_.KeyUp(TScrollKey::Control, Pt(CursorPoint())), before);
}

void TCaptureHTML::Apply(const TScrollPickStep &step, const TScrollPickState &before)
{
    switch (step.Outcome) {
    case TScrollPickStep::Cancel:
        Cancel();
        return;
    case TScrollPickStep::CaptureWindow:
        CaptureScrolling();
        return;
    case TScrollPickStep::CaptureArea:
        CaptureArea();
        return;
    default:
        break;
    }
    if (step.ModeChanged)
        SetModeLook();
    SyncFigures(before);
    if (step.Armed) {
        HideTips();
        OverlayMouseMove(CursorPoint()); // the hint appears
    }
    if (step.MoveCursorTo)
        MoveCursorTo(QPt(*step.MoveCursorTo));
}

void TCaptureHTML::SetModeLook()
{
    if (State_.CustomMode()) {
        std::optional<TMyWinObject> old = std::move(Target_);
        Target_.reset();
        FrameTarget(old);
        setCursor(TMainPanel::CustomCursor(1780)); // crMyCross
        SetTipsLayout(CustomTips());
    } else {
        setCursor(Qt::PointingHandCursor);
        SetTipsLayout(AutomaticTips());
    }
    HideTips();
}

void TCaptureHTML::SyncFigures(const TScrollPickState &before)
{
    if (!(before.CrossHair() == State_.CrossHair())) {
        if (!(before.CrossHair() == TScrollPickState::kUnset))
            XorCrossHair(QPt(before.CrossHair()));
        if (!(State_.CrossHair() == TScrollPickState::kUnset))
            XorCrossHair(QPt(State_.CrossHair()));
    }
    // The area's outline: it follows the pointer until the area is fixed, then stays.
    auto frame = [this](const x11::TRect &r) { XorFrame({r.Left, r.Top}, {r.Right, r.Bottom}); };
    const bool wasArmed = before.CustomArmed();
    if (!wasArmed && !(before.RubberRect() == State_.RubberRect())) {
        if (!(before.RubberRect() == TScrollPickState::kNone))
            frame(before.RubberRect());
        if (!(State_.RubberRect() == TScrollPickState::kNone))
            frame(State_.RubberRect());
    }
    // The arrow hint beside the pointer while armed.
    if (!HintRect_.isEmpty()) {
        const QRect old = HintRect_;
        HintRect_ = {};
        RepaintArea(old.adjusted(-4, -4, 4, 4));
    }
    if (State_.CustomArmed() && !(State_.RubberRect() == TScrollPickState::kNone)) {
        const QFontMetrics fm(font());
        const int tw = fm.horizontalAdvance(kArrowHint), th = fm.height();
        x11::TRect r = State_.RubberRect();
        const TArrowHintPlace at = ArrowHintPlace(r, tw, th, width(), height());
        HintRect_ = QRect(at.At.X, at.At.Y, tw, th);
        if (at.RightSide != HintRight_ || wasArmed != State_.CustomArmed()) {
            HintRight_ = at.RightSide;
            setCursor(TMainPanel::CustomCursor(at.RightSide ? 1240 : 1239));
        }
        RepaintArea(HintRect_.adjusted(-4, -4, 4, 4));
    }
}

void TCaptureHTML::PaintOverSnapshot(QPainter &p, const QRect &area)
{
    if (!State_.CustomMode() && Target_) {
        const QRect r = x11::ToQRect(Target_->Rect);
        if (r.adjusted(-1, -1, 1, 1).intersects(area)) {
            const QColor red(255, 0, 0);
            p.fillRect(QRect(r.left(), r.top(), r.width(), 4), red);
            p.fillRect(QRect(r.left(), r.bottom() - 3, r.width(), 4), red);
            p.fillRect(QRect(r.left(), r.top(), 4, r.height()), red);
            p.fillRect(QRect(r.right() - 3, r.top(), 4, r.height()), red);
        }
    }
    if (!HintRect_.isEmpty() && HintRect_.adjusted(-1, -1, 1, 1).intersects(area)) {
        p.fillRect(HintRect_, QColor(255, 255, 0));
        p.setPen(Qt::black);
        p.setFont(font());
        p.drawText(HintRect_, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, kArrowHint);
        const QColor shadow(150, 150, 150);
        const QRect r = HintRect_;
        p.fillRect(QRect(r.left(), r.top() + r.height(), r.width(), 1), shadow);
        p.fillRect(QRect(r.left() + r.width(), r.top(), 1, r.height() + 1), shadow);
    }
}

// ---- capturing ----------------------------------------------------------------------

void TCaptureHTML::ShowScrollingNote(const x11::TRect &targetIncl)
{
    Note_ = std::make_unique<TScrollingNote>([this] { StopRequested_ = true; });
    Note_->Place(targetIncl, Desktop());
    Note_->show();
    KeepNoteOnTop();
}

void TCaptureHTML::KeepNoteOnTop()
{
    if (Note_ && Note_->isVisible())
        Note_->raise();
}

void TCaptureHTML::FreeScrollingNote()
{
    if (!Note_)
        return;
    Note_->ReleaseKeyboard();
    Note_->hide();
    Note_.reset();
}

bool TCaptureHTML::RegisterStopKeys()
{
    StopRequested_ = false;
    try {
        StopKeys_ = std::make_unique<x11::THotKeys>();
        QObject::connect(StopKeys_.get(), &x11::THotKeys::HotKeyPressed, StopKeys_.get(),
                         [this](int, unsigned mods, unsigned) {
                             if (mods == 0)
                                 StopRequested_ = true;
                         });
        const bool esc = StopKeys_->Register(1, 0, kVkEscape) == x11::THotKeys::hkOk;
        const bool space = StopKeys_->Register(2, 0, kVkSpace) == x11::THotKeys::hkOk;
        return esc || space;
    } catch (...) {
        return false;
    }
}

void TCaptureHTML::UnregisterStopKeys()
{
    if (StopKeys_)
        StopKeys_->UnregisterAll();
    StopKeys_.reset();
}

void TCaptureHTML::CaptureScrolling()
{
    if (!State_.Active())
        return;
    TBusyCursor hourglass;
    if (!Target_)
        return;
    TMyWinObject win = *Target_;
    Target_.reset();
    Busy_ = true;
    StopRequested_ = false;
    HideTips();
    // Our grabs would take the wheel turns and the keys meant for the window.
    ReleaseInput();
    hide();
    QApplication::processEvents();
    PrepareBrowserTarget(win);
    TX11ScrollDesktop desktop;
    desktop.Stop = [this] { return StopRequested_; };
    desktop.KeepNote = [this] { KeepNoteOnTop(); };
    TStitchEngine engine(desktop);
    engine.BrowserKind = BrowserKind;
    engine.TopPaneProbe = TopPaneProbe;
    if (const TProgramSettings *s = Panel.Settings())
        engine.DelayBeforeScroll = s->DelayBeforeScroll;
    try {
        engine.ChildWindows = TX11ScrollDesktop::ChildWindowsOf(win.Handle);
    } catch (...) {
    }
    const x11::TRect screen = win.Rect.Translated(Desktop().Left, Desktop().Top);
    try {
        ShowScrollingNote({win.Rect.Left, win.Rect.Top, win.Rect.Right - 1, win.Rect.Bottom - 1});
        if (Note_) {
            desktop.Exclude.push_back(x11::TWindowHandle(Note_->winId()));
            Note_->TakeKeyboard();
        }
        desktop.Exclude.push_back(x11::TWindowHandle(winId()));
        if (win.Handle && win.Handle == x11::GetRootWindow())
            engine.StillPicture(screen);
        else
            engine.StitchWindow(screen);
    } catch (...) {
    }
    FreeScrollingNote();
    Finish(engine);
}

void TCaptureHTML::CaptureArea()
{
    const x11::TRect a = State_.CustomArea().Translated(Desktop().Left, Desktop().Top);
    const x11::TPoint arrow{State_.ArrowPoint().X + Desktop().Left, State_.ArrowPoint().Y + Desktop().Top};
    Busy_ = true;
    HideTips();
    ReleaseInput();
    hide();
    QApplication::processEvents();
    TX11ScrollDesktop desktop;
    desktop.Stop = [this] { return StopRequested_; };
    desktop.KeepNote = [this] { KeepNoteOnTop(); };
    desktop.Exclude.push_back(x11::TWindowHandle(winId()));
    TStitchEngine engine(desktop);
    if (const TProgramSettings *s = Panel.Settings())
        engine.DelayBeforeScroll = s->DelayBeforeScroll;
    try {
        // The clicked window has the focus: the stop keys are held desktop-wide.
        RegisterStopKeys();
        ShowScrollingNote(State_.CustomArea());
        if (Note_)
            desktop.Exclude.push_back(x11::TWindowHandle(Note_->winId()));
        engine.StitchByArrowClicks({a.Left, a.Top, a.Right, a.Bottom}, arrow);
    } catch (...) {
    }
    x11::ClipCursor(nullptr);
    UnregisterStopKeys();
    FreeScrollingNote();
    Finish(engine);
}

void TCaptureHTML::Finish(TStitchEngine &engine)
{
    Stitched = engine.Stitched;
    Captured = engine.Captured;
    Busy_ = false;
    TPxBitmap picture;
    if (engine.Captured && engine.Result.Width() > 0 && engine.Result.TakeBitmap(picture)) {
        FinishWithCapture(std::move(picture));
        return;
    }
    Cancel();
}
