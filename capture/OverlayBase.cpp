#include "capture/OverlayBase.h"

#include "formats/ParallelDeflate.h"

#include "capture/ShapedCapture.h"
#include "platform/x11/CursorImage.h"
#include "platform/x11/Monitors.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

constexpr uint32_t kXorPen = 0x0000FFFFu; // RGB(0,255,255)
constexpr int kZoomW = 240, kZoomH = 200, kZoomFactor = 5;

QFont PixelFont(const char *family, int px, bool bold = false)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The zoom pane: five times the 48 x 40 pixels of the canvas around the zoom point.
class TZoomPane : public QWidget {
public:
    TZoomPane(TOverlayBase &overlay, QWidget *parent) : QWidget(parent), Overlay_(overlay)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const QImage &img = Overlay_.Canvas();
        const QPoint z = Overlay_.ZoomPoint();
        if (img.isNull() || z.x() < 0)
            return;
        const QRect src(z.x() - kZoomW / kZoomFactor / 2, z.y() - kZoomH / kZoomFactor / 2, kZoomW / kZoomFactor,
                        kZoomH / kZoomFactor);
        const QRect have = src.intersected(img.rect());
        if (have.isEmpty())
            return;
        const QRect target((have.x() - src.x()) * kZoomFactor, (have.y() - src.y()) * kZoomFactor,
                           have.width() * kZoomFactor, have.height() * kZoomFactor);
        p.drawImage(target, img, have);
    }

private:
    TOverlayBase &Overlay_;
};

void Bevel(QPainter &p, const QRect &r, bool raised)
{
    const QColor light(255, 255, 255), dark(128, 128, 128);
    p.setPen(raised ? light : dark);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? dark : light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

// ---- Tips panel ---------------------------------------------------------------------

TTipsPanel::TTipsPanel(TOverlayBase &overlay, const TTipsLayout &layout, const std::vector<TTipsLine> &lines)
    : QWidget(&overlay)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
    resize(layout.Width, layout.Height);
    QWidget *text = this;
    if (layout.ZoomPane) {
        Zoom_ = new TZoomPane(overlay, this);
        Zoom_->setGeometry(2, 2, kZoomW, kZoomH);
        TextTop_ = 2 + kZoomH;
    }
    auto *area = new QWidget(this);
    area->setAttribute(Qt::WA_TransparentForMouseEvents);
    area->setGeometry(2, TextTop_ ? TextTop_ : 2, layout.Width - 4, layout.Height - (TextTop_ ? TextTop_ : 2) - 2);
    text = area;
    if (layout.CoordinateLine) {
        XYValue_ = new QLabel(text);
        XYValue_->setGeometry(2, 2, 236, 18);
        XYValue_->setFont(PixelFont("Tahoma", 11, true));
        XYValue_->setStyleSheet(QStringLiteral("QLabel { background: rgb(200,200,200); color: navy; }"));
        XYValue_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    for (const TTipsLine &line : lines) {
        auto *l = new QLabel(line.Text, text);
        l->setGeometry(layout.LabelX, line.Y, layout.LabelWidth, line.Height);
        l->setWordWrap(true);
        l->setFont(PixelFont("Tahoma", 11));
        l->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: white; }"));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    hide();
}

void TTipsPanel::SetCoordinateLine(const QString &text)
{
    if (XYValue_)
        XYValue_->setText(text);
}

QString TTipsPanel::CoordinateLineText() const
{
    return XYValue_ ? XYValue_->text() : QString();
}

void TTipsPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor blue(51, 103, 155);
    p.fillRect(rect(), Zoom_ ? QColor(Qt::white) : blue);
    Bevel(p, rect(), false);
    if (Zoom_) {
        const QRect text(2, TextTop_, width() - 4, height() - TextTop_ - 2);
        p.fillRect(text, blue);
        Bevel(p, text, true);
    }
}

// ---- Overlay ------------------------------------------------------------------------

namespace {

// The memory of the last overlay's canvas. Pages freshly mapped for a 10-30 MB desktop cost
// 10-20 ms of faults before the first paint; an overlay takes this memory over instead
// (one at a time: one shown while another is up gets memory of its own).
std::vector<uint32_t> &SpareCanvasMemory()
{
    static std::vector<uint32_t> spare;
    return spare;
}

// The last overlay's snapshot, whose memory the next desktop grab of the same size writes
// into (a fresh 10 MB picture costs its pages' mapping and clearing, 3-5 ms).
TPxBitmap &SpareSnapshot()
{
    static TPxBitmap spare;
    return spare;
}

// The window the selecting overlays show in, kept hidden between captures: a top-level
// window over the virtual desktop that paints nothing itself (its overlay covers it). It
// lives as long as the panel: the keeper, a child of the panel, deletes it.
class TKeptOverlayWindow : public QObject {
public:
    explicit TKeptOverlayWindow(TMainPanel &panel) : QObject(&panel) {}
    ~TKeptOverlayWindow() override { delete Window_; }

    // The window, made on first use; null while an overlay is in it.
    QWidget *Take()
    {
        if (InUse_)
            return nullptr;
        if (!Window_) {
            Window_ = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                               Qt::X11BypassWindowManagerHint);
            Window_->setAttribute(Qt::WA_OpaquePaintEvent);
            Window_->setAttribute(Qt::WA_NoSystemBackground);
        }
        InUse_ = true;
        return Window_;
    }
    void GiveBack()
    {
        InUse_ = false;
        if (Window_)
            Window_->hide();
    }
    static TKeptOverlayWindow &Of(TMainPanel &panel)
    {
        for (QObject *c : panel.children())
            if (auto *k = dynamic_cast<TKeptOverlayWindow *>(c))
                return *k;
        return *new TKeptOverlayWindow(panel);
    }

private:
    QWidget *Window_ = nullptr;
    bool InUse_ = false;
};

} // namespace

TOverlayBase::TOverlayBase(TMainPanel &panel, TOverlayWindow window)
    : TOverlayBase(panel, window == TOverlayWindow::Kept ? TKeptOverlayWindow::Of(panel).Take() : nullptr)
{
}

TOverlayBase::TOverlayBase(TMainPanel &panel, QWidget *keptWindow)
    : QWidget(keptWindow, keptWindow ? Qt::Widget
                                     : Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                           Qt::X11BypassWindowManagerHint),
      Panel(panel), InKeptWindow_(keptWindow != nullptr)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(PixelFont("Arial", 11));
    try {
        Desktop_ = x11::GetDesktopRect();
    } catch (...) {
        Desktop_ = {};
    }
    if (Desktop_.IsEmpty() && QGuiApplication::primaryScreen())
        Desktop_ = x11::FromQRect(QGuiApplication::primaryScreen()->virtualGeometry());
    PlaceWindow();
    Snapshot = std::move(SpareSnapshot());
}

// The window over the virtual desktop; an overlay in the kept window fills it.
void TOverlayBase::PlaceWindow()
{
    Window()->setGeometry(x11::ToQRect(Desktop_));
    if (InKeptWindow_)
        setGeometry(0, 0, Desktop_.Width(), Desktop_.Height());
}

TOverlayBase::~TOverlayBase()
{
    ReleaseGrabs();
    if (InKeptWindow_)
        TKeptOverlayWindow::Of(Panel).GiveBack();
    Canvas_ = QImage();
    if (CanvasMemory_.capacity() > SpareCanvasMemory().capacity())
        SpareCanvasMemory() = std::move(CanvasMemory_);
    if (!Snapshot.FileBacked() && int64_t(Snapshot.Width()) * Snapshot.Height() >=
                                      int64_t(SpareSnapshot().Width()) * SpareSnapshot().Height())
        SpareSnapshot() = std::move(Snapshot);
}

void TOverlayBase::PrepareCanvas()
{
    TPxBitmap copy;
    const TPxBitmap *src = &Snapshot;
    if (Snapshot.PixelFormat() != px24bit) {
        copy = Snapshot;
        copy.ConvertTo24Bit();
        src = &copy;
    }
    const size_t pixels = size_t(src->Width()) * size_t(src->Height());
    if (pixels == 0)
        return;
    if (CanvasMemory_.capacity() < pixels && SpareCanvasMemory().capacity() >= pixels)
        CanvasMemory_ = std::move(SpareCanvasMemory());
    try {
        CanvasMemory_.resize(pixels); // every pixel is written below
    } catch (const std::bad_alloc &) {
        Canvas_ = QImage();
        return;
    }
    Canvas_ = QImage(reinterpret_cast<uchar *>(CanvasMemory_.data()), src->Width(), src->Height(),
                     qsizetype(src->Width()) * 4, QImage::Format_RGB32);
    if (Canvas_.isNull())
        return;
    // A desktop of several monitors is 10 to 30 MB: its rows are converted side by side, so
    // that the overlay's first paint does not wait for one core to walk them all.
    const int w = src->Width();
    uchar *bits = Canvas_.bits();
    const size_t stride = size_t(Canvas_.bytesPerLine());
    PxParallelFor(size_t(src->Height()), 0, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y) {
            const TRGB *s = src->Row24(int(y));
            auto *d = reinterpret_cast<uint32_t *>(bits + y * stride);
            for (int x = 0; x < w; ++x)
                d[x] = 0xFF000000u | uint32_t(s[x].r) << 16 | uint32_t(s[x].g) << 8 | s[x].b;
        }
    });
}

bool TOverlayBase::RunModal()
{
    Result.reset();
    if (Snapshot.Empty())
        return false;
    PrepareCanvas();
    if (Canvas_.isNull())
        return false;
    Closing_ = false;
    Active_ = false;
    PlaceWindow();
    show();
    Window()->show();
    Window()->raise();
    QEventLoop loop;
    Loop_ = &loop;
    if (!Closing_)
        loop.exec();
    Loop_ = nullptr;
    ReleaseGrabs();
    Window()->hide();
    return Result.has_value();
}

void TOverlayBase::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    GrabTries_ = 0;
    QTimer::singleShot(0, this, [this] { TryGrabs(); });
}

// An override-redirect window gets no focus from the window manager: the grabs bring it
// every key and click. They succeed only once the server has mapped the window.
void TOverlayBase::TryGrabs()
{
    if (Closing_ || Active_ || !isVisible())
        return;
    QWindow *w = Window()->windowHandle();
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (w && x11) {
        const bool keys = w->setKeyboardGrabEnabled(true);
        const bool mouse = w->setMouseGrabEnabled(true);
        if (!(keys && mouse) && ++GrabTries_ < 200) {
            QTimer::singleShot(10, this, [this] { TryGrabs(); });
            return;
        }
        Grabbed_ = keys && mouse;
        if (!Grabbed_) {
            // Another program holds the keyboard or the pointer: at least ask for the focus,
            // so that Esc can still reach the overlay.
            Window()->activateWindow();
            setFocus(Qt::OtherFocusReason);
        }
    }
    grabKeyboard();
    grabMouse();
    Grabbed_ = true;
    Activate();
}

void TOverlayBase::Activate()
{
    if (Active_ || Closing_)
        return;
    DiscardPendingInput();
    if (Closing_)
        return;
    Active_ = true;
    Guarded([&] { OverlayActivated(CursorPoint()); });
}

void TOverlayBase::ReleaseGrabs()
{
    if (!Grabbed_)
        return;
    Grabbed_ = false;
    releaseKeyboard();
    releaseMouse();
    if (QWindow *w = Window()->windowHandle()) {
        w->setKeyboardGrabEnabled(false);
        w->setMouseGrabEnabled(false);
    }
}

void TOverlayBase::ResumeInput()
{
    if (Closing_ || !isVisible())
        return;
    if (QWindow *w = Window()->windowHandle(); w && QGuiApplication::platformName() == QLatin1String("xcb")) {
        w->setKeyboardGrabEnabled(true);
        w->setMouseGrabEnabled(true);
    }
    grabKeyboard();
    grabMouse();
    Grabbed_ = true;
}

void TOverlayBase::EndLoop()
{
    Closing_ = true;
    Active_ = false;
    ReleaseGrabs();
    Window()->hide();
    if (Loop_)
        Loop_->quit();
}

void TOverlayBase::Cancel()
{
    Result.reset();
    EndLoop();
}

template <class F> void TOverlayBase::Guarded(F &&f)
{
    try {
        f();
    } catch (...) {
        // A failing step never leaves the desktop covered and held.
        Cancel();
    }
}

void TOverlayBase::FinishWithCapture(TPxBitmap &&picture, TRGB keyColor, bool noTornEdge)
{
    Active_ = false;
    TPxBitmap pic = std::move(picture);
    TProgramSettings *s = Panel.Settings();
    if (s && s->UseCaption) {
        HideTips();
        // The caption dialog needs the keyboard and the pointer the overlay holds; it
        // comes up above the overlay, which stays over the desktop meanwhile.
        ReleaseGrabs();
        Panel.AskCaptionText(false, false, false);
    }
    Panel.EffectKeyColor = keyColor;
    Panel.ApplyAutoEffects(pic, false, noTornEdge);
    Panel.StampCaption(pic, false);
    Result = std::move(pic);
    EndLoop();
}

void TOverlayBase::closeEvent(QCloseEvent *e)
{
    if (!Closing_)
        Cancel();
    e->accept();
}

QPoint TOverlayBase::LocalPoint(const QMouseEvent *e) const
{
    return e->position().toPoint();
}

QPoint TOverlayBase::CursorPoint() const
{
    x11::TPoint p;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && x11::GetCursorPos(p))
        return {p.X - Desktop_.Left, p.Y - Desktop_.Top};
    return QCursor::pos() - QPoint(Desktop_.Left, Desktop_.Top);
}

void TOverlayBase::MoveCursorTo(QPoint p)
{
    const x11::TPoint at{p.x() + Desktop_.Left, p.y() + Desktop_.Top};
    if (QGuiApplication::platformName() == QLatin1String("xcb") && x11::SetCursorPos(at))
        return;
    QCursor::setPos(at.X, at.Y);
}

void TOverlayBase::mouseMoveEvent(QMouseEvent *e)
{
    if (Active_)
        Guarded([&] { OverlayMouseMove(LocalPoint(e)); });
}

void TOverlayBase::mousePressEvent(QMouseEvent *e)
{
    if (Active_)
        Guarded([&] { OverlayMouseDown(e->button(), LocalPoint(e)); });
}

void TOverlayBase::mouseReleaseEvent(QMouseEvent *e)
{
    if (Active_)
        Guarded([&] { OverlayMouseUp(e->button(), LocalPoint(e)); });
}

void TOverlayBase::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (Active_)
        Guarded([&] { OverlayDoubleClick(e->button(), LocalPoint(e)); });
}

void TOverlayBase::keyPressEvent(QKeyEvent *e)
{
    if (!Closing_)
        Guarded([&] { OverlayKeyDown(e); });
}

void TOverlayBase::keyReleaseEvent(QKeyEvent *e)
{
    if (!Closing_ && !e->isAutoRepeat())
        Guarded([&] { OverlayKeyUp(e); });
}

void TOverlayBase::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    for (const QRect &r : e->region())
        p.drawImage(r.topLeft(), Canvas_, r);
    PaintOverSnapshot(p, e->rect());
}

// ---- Tips ---------------------------------------------------------------------------

void TOverlayBase::SetTipsLayout(const TTipsLayout &layout)
{
    delete Panel1_;
    delete Panel2_;
    Panel1_ = new TTipsPanel(*this, layout, layout.Lines);
    Panel2_ = new TTipsPanel(*this, layout, layout.Lines2.empty() ? layout.Lines : layout.Lines2);
    Shown_ = TTipsShown::None;
    // The monitor that shows the capture panel, desktop-relative.
    x11::TRect mon;
    try {
        const std::vector<x11::TMonitorInfo> mons = x11::GetMonitors();
        const QPoint c = Panel.geometry().center();
        const int i = x11::MonitorIndexAt(mons, {c.x(), c.y()});
        if (i >= 0)
            mon = mons[size_t(i)].Bounds;
        else if (!mons.empty())
            mon = mons.front().Bounds;
    } catch (...) {
    }
    if (mon.IsEmpty())
        mon = Desktop_;
    mon = mon.Translated(-Desktop_.Left, -Desktop_.Top);
    const int m = layout.CornerMargin;
    Panel1_->move(mon.Left + m, mon.Top + m);
    Panel2_->move(mon.Right - m - layout.Width, mon.Bottom - m - layout.Height);
}

void TOverlayBase::UpdateTips(QPoint pointer, bool tipsOn, int margin, TTipsShown whenNone)
{
    if (!Panel1_ || !Panel2_)
        return;
    ShowTips(NextTipsShown(tipsOn, Shown_, x11::FromQRect(Panel1_->geometry()), x11::FromQRect(Panel2_->geometry()),
                           {pointer.x(), pointer.y()}, margin, whenNone));
}

void TOverlayBase::ShowTips(TTipsShown next)
{
    if (!Panel1_ || !Panel2_ || next == Shown_)
        return;
    Shown_ = next;
    Panel1_->setVisible(next == TTipsShown::First);
    Panel2_->setVisible(next == TTipsShown::Second);
    if (TTipsPanel *p = next == TTipsShown::First ? Panel1_ : next == TTipsShown::Second ? Panel2_ : nullptr)
        p->raise();
}

void TOverlayBase::HideTips()
{
    if (Panel1_)
        Panel1_->hide();
    if (Panel2_)
        Panel2_->hide();
    Shown_ = TTipsShown::None;
}

void TOverlayBase::SetCoordinateLine(const QString &text)
{
    for (TTipsPanel *p : {Panel1_, Panel2_})
        if (p)
            p->SetCoordinateLine(text);
}

void TOverlayBase::SetZoomPoint(QPoint p)
{
    ZoomPoint_ = p;
    TTipsPanel *shown = Shown_ == TTipsShown::First ? Panel1_ : Shown_ == TTipsShown::Second ? Panel2_ : nullptr;
    if (shown && shown->ZoomPane())
        shown->ZoomPane()->update();
}

// ---- XOR figures --------------------------------------------------------------------

namespace {

inline void XorAt(QImage &img, int x, int y)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        reinterpret_cast<uint32_t *>(img.scanLine(y))[x] ^= kXorPen;
}

void XorRow(QImage &img, int y, int x0, int x1)
{
    if (y < 0 || y >= img.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, img.width() - 1);
    auto *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
    for (int x = x0; x <= x1; ++x)
        row[x] ^= kXorPen;
}

void XorColumn(QImage &img, int x, int y0, int y1)
{
    if (x < 0 || x >= img.width())
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, img.height() - 1);
    for (int y = y0; y <= y1; ++y)
        reinterpret_cast<uint32_t *>(img.scanLine(y))[x] ^= kXorPen;
}

} // namespace

void TOverlayBase::XorPixels(const std::vector<QPoint> &points)
{
    QRect dirty;
    for (const QPoint &p : points) {
        XorAt(Canvas_, p.x(), p.y());
        dirty |= QRect(p, QSize(1, 1));
    }
    if (!dirty.isEmpty())
        update(dirty);
}

void TOverlayBase::XorCrossHair(QPoint p)
{
    const int w = Canvas_.width(), h = Canvas_.height();
    XorRow(Canvas_, p.y(), 0, w - 1);
    XorColumn(Canvas_, p.x(), 0, p.y() - 1);
    XorColumn(Canvas_, p.x(), p.y() + 1, h - 1);
    update(QRect(0, p.y(), w, 1));
    update(QRect(p.x(), 0, 1, h));
}

void TOverlayBase::XorFrame(QPoint a, QPoint b)
{
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), bo = std::max(a.y(), b.y());
    XorRow(Canvas_, t, l, r);
    if (bo != t)
        XorRow(Canvas_, bo, l, r);
    XorColumn(Canvas_, l, t + 1, bo - 1);
    if (r != l)
        XorColumn(Canvas_, r, t + 1, bo - 1);
    update(QRect(l, t, r - l + 1, 1));
    update(QRect(l, bo, r - l + 1, 1));
    update(QRect(l, t, 1, bo - t + 1));
    update(QRect(r, t, 1, bo - t + 1));
}

void TOverlayBase::RepaintArea(const QRect &r)
{
    if (!r.isEmpty())
        update(r);
}
