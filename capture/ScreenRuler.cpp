#include "capture/ScreenRuler.h"

#include "capture/ColorPicker.h"
#include "capture/RulerScale.h"
#include "platform/x11/CursorImage.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowState.h"
#include "shell/InputQuery.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kThick = 100;
constexpr int kMinDragLength = 250, kMinDragHeight = 200, kMinKeyLength = 300;
constexpr int kMagW = 206, kMagH = 300, kViewW = 200, kViewH = 200;
const QColor kCyan(0, 255, 255);

QFont RulerFont(int px, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QColor QColorOf(TColor c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QPoint GlobalCursor()
{
    x11::TPoint p;
    if (OnX11() && x11::GetCursorPos(p))
        return {p.X, p.Y};
    return QCursor::pos();
}

x11::TRect DesktopRect()
{
    x11::TRect d;
    try {
        d = x11::GetDesktopRect();
    } catch (...) {
    }
    if (d.IsEmpty() && QGuiApplication::primaryScreen())
        d = x11::FromQRect(QGuiApplication::primaryScreen()->virtualGeometry());
    return d;
}

x11::TRect MonitorAt(QPoint p)
{
    try {
        const std::vector<x11::TMonitorInfo> m = x11::GetMonitors();
        const int i = x11::MonitorIndexAt(m, {p.x(), p.y()});
        if (i >= 0)
            return m[size_t(i)].Bounds;
        if (!m.empty())
            return m.front().Bounds;
    } catch (...) {
    }
    return DesktopRect();
}

QImage ToImage(const TPxBitmap &b)
{
    QImage img(b.Width(), b.Height(), QImage::Format_RGB32);
    for (int y = 0; y < b.Height(); ++y) {
        const TRGB *s = b.Row24(y);
        auto *d = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = 0; x < b.Width(); ++x)
            d[x] = 0xFF000000u | uint32_t(s[x].r) << 16 | uint32_t(s[x].g) << 8 | s[x].b;
    }
    return img;
}

// The live screen's rectangle (40 x 40 round the ruler's edge); grey where nothing could be read.
QImage LiveScreen(const QRect &r)
{
    QImage img(r.size(), QImage::Format_RGB32);
    img.fill(QColor(100, 100, 100));
    if (!OnX11())
        return img;
    try {
        x11::TScreenGrabber grabber;
        TPxBitmap b(r.width(), r.height(), px24bit);
        if (grabber.GrabInto(x11::FromQRect(r), b, 0, 0))
            img = ToImage(b);
    } catch (...) {
    }
    return img;
}

void XorFill(QImage &img, const QRect &r)
{
    const QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = c.left(); x <= c.right(); ++x)
            line[x] ^= 0x0000FFFFu;
    }
}

void RaisedBorder(QPainter &p, const QRect &r)
{
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Qt::black);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

// ---- Magnifier window ---------------------------------------------------------------

TRulerMagnifier::TRulerMagnifier(TScreenRuler &ruler)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus),
      Ruler_(ruler)
{
    setObjectName(QStringLiteral("RulerMagnifier"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kMagW, kMagH);
    View = QImage(kViewW, 240, QImage::Format_RGB32);
    View.fill(QColor(100, 100, 100));
}

void TRulerMagnifier::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(200, 200, 200));
    p.drawImage(3, 3, View, 0, 0, kViewW, kViewH);
    p.setFont(RulerFont(13, true));
    const int top = PointMode ? 210 : 206;
    p.fillRect(QRect(QPoint(5, top), QPoint(200, PointMode ? 227 : 230)), QColor(200, 200, 200));
    p.setPen(Qt::black);
    const QFontMetrics fm(p.font());
    p.drawText((kMagW - fm.horizontalAdvance(Readout)) / 2 + 2, (PointMode ? 210 : 211) + fm.ascent(), Readout);
    p.setFont(RulerFont(11));
    const QFontMetrics small(p.font());
    auto line = [&](int y, const char *text) { p.drawText(10, y + small.ascent(), QString::fromUtf8(text)); };
    if (PointMode) {
        line(231, "- 点击并拖动鼠标左键");
        line(246, " 获取两点间距离");
        line(265, "- 同时按下 Ctrl 键可按水平或");
        line(280, "  垂直对齐");
    } else {
        line(235, "- 双击可在此设定起点");
        line(258, "- 点击并拖动鼠标左键");
        line(273, "  获取两刻度间距离");
    }
    RaisedBorder(p, rect().adjusted(0, 0, -1, -1));
}

void TRulerMagnifier::keyPressEvent(QKeyEvent *e)
{
    Ruler_.RulerKey(e);
}

// ---- Point-to-point mode --------------------------------------------------------------

TRulerPointMode::TRulerPointMode(TMainPanel &panel, TScreenRuler &ruler) : TOverlayBase(panel), Ruler_(ruler)
{
    setObjectName(QStringLiteral("RulerPointMode"));
    setCursor(TMainPanel::CustomCursor(1780));
}

QString TRulerPointMode::DistanceLabel() const
{
    if (Distance < 0)
        return {};
    return QStringLiteral(" D=") + RulerFormatLength(Distance, Ruler_.S.RulerUnit, Ruler_.S.RulerPPI, true) +
           QStringLiteral(" ");
}

void TRulerPointMode::OverlayActivated(QPoint cursor)
{
    Last_ = cursor;
    Ruler_.ShowMagnifierWindow(cursor + QPoint(Desktop().Left, Desktop().Top));
}

QRect TRulerPointMode::LabelRect(QPoint end) const
{
    QFont f = font();
    f.setBold(true);
    const QFontMetrics fm(f);
    const QSize size(fm.horizontalAdvance(DistanceLabel()) + 2, fm.height() + 2);
    QPoint at;
    if (end.x() < PointStart.x() && end.y() < PointStart.y()) {
        at = end - QPoint(15, 15) - QPoint(size.width(), size.height());
        if (at.x() < 0)
            at.setX(end.x() + 15);
        if (at.y() < 0)
            at.setY(end.y() + 15);
    } else {
        at = end + QPoint(15, 15);
        if (at.x() + size.width() > width())
            at.setX(end.x() - 15 - size.width());
        if (at.y() + size.height() > height())
            at.setY(end.y() - 15 - size.height());
    }
    return QRect(at, size);
}

void TRulerPointMode::XorSegment(QPoint a, QPoint b)
{
    // The line with its end pixel (the line and the dot at its end).
    std::vector<QPoint> pts;
    int x0 = a.x(), y0 = a.y();
    const int dx = std::abs(b.x() - x0), dy = -std::abs(b.y() - y0);
    const int sx = x0 < b.x() ? 1 : -1, sy = y0 < b.y() ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        pts.push_back({x0, y0});
        if (x0 == b.x() && y0 == b.y())
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    XorPixels(pts);
}

void TRulerPointMode::Follow(QPoint p)
{
    const QRect old = Label_;
    Label_ = {};
    if (!old.isNull())
        RepaintArea(old.adjusted(-4, -4, 4, 4));
    if (LineEnd_.x() >= 0)
        XorSegment(PointStart, LineEnd_);
    LineEnd_ = p;
    XorSegment(PointStart, LineEnd_);
    PointEnd = p;
    Distance = RulerPointDistance(PointStart.x(), PointStart.y(), p.x(), p.y());
    Label_ = LabelRect(p);
    RepaintArea(Label_.adjusted(-1, -1, 1, 1));
}

void TRulerPointMode::OverlayMouseMove(QPoint p)
{
    if (PointStart.x() >= 0 && p != Last_)
        Follow(p);
    Last_ = p;
    Ruler_.ShowMagnifierWindow(p + QPoint(Desktop().Left, Desktop().Top));
}

void TRulerPointMode::OverlayMouseDown(Qt::MouseButton b, QPoint p)
{
    if (b != Qt::LeftButton)
        return;
    if (PointStart.x() < 0) {
        PointStart = PointEnd = p;
        Distance = 0;
        return;
    }
    PointEnd = p;
    Follow(p);
}

void TRulerPointMode::OverlayMouseUp(Qt::MouseButton b, QPoint p)
{
    if (b != Qt::LeftButton) {
        Finish();
        return;
    }
    if (PointStart.x() < 0)
        return;
    if (p == PointStart) {
        PointEnd = QPoint(-1, -1); // a click sets the start; the next press and release measures
        return;
    }
    PointEnd = p;
    Distance = RulerPointDistance(PointStart.x(), PointStart.y(), p.x(), p.y());
    Finish();
}

void TRulerPointMode::OverlayKeyDown(QKeyEvent *e)
{
    const QPoint at = CursorPoint();
    QPoint to = at;
    switch (e->key()) {
    case Qt::Key_Escape: Finish(); return;
    case Qt::Key_Left: to.rx() -= 1; break;
    case Qt::Key_Right: to.rx() += 1; break;
    case Qt::Key_Up: to.ry() -= 1; break;
    case Qt::Key_Down: to.ry() += 1; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OverlayMouseDown(Qt::LeftButton, at);
        OverlayMouseUp(Qt::LeftButton, at);
        return;
    case Qt::Key_Control:
        if (PointStart.x() < 0)
            return;
        // Snap to the start's row or column, whichever is nearer.
        if (std::abs(at.y() - PointStart.y()) < std::abs(at.x() - PointStart.x()))
            to.setY(PointStart.y());
        else
            to.setX(PointStart.x());
        break;
    default: return;
    }
    to = QPoint(std::clamp(to.x(), 0, width() - 1), std::clamp(to.y(), 0, height() - 1));
    MoveCursorTo(to);
    OverlayMouseMove(to);
}

void TRulerPointMode::PaintOverSnapshot(QPainter &p, const QRect &)
{
    if (Label_.isNull() || Distance < 0)
        return;
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.fillRect(Label_.adjusted(0, 0, -1, -1), Qt::white);
    p.setPen(Qt::black);
    p.drawText(Label_.adjusted(0, 0, -1, -1), Qt::AlignLeft | Qt::AlignVCenter, DistanceLabel());
    p.setPen(QColor(150, 150, 150));
    p.drawLine(Label_.left(), Label_.bottom(), Label_.right(), Label_.bottom());
    p.drawLine(Label_.right(), Label_.top(), Label_.right(), Label_.bottom());
}

void TRulerPointMode::Finish()
{
    Cancel();
}

// ---- The ruler --------------------------------------------------------------------

TScreenRuler::TScreenRuler(TMainPanel &panel, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), S(*panel.Settings()), Panel_(panel)
{
    setObjectName(QStringLiteral("ScreenRuler"));
    setWindowTitle(QStringLiteral("屏幕标尺"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(RulerFont(13));
    if (S.RulerTopMost)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ClearMeasure();
    BuildTickTables();
    Color_ = QColorOf(S.RulerColor);
    BuildButtons();
    BuildMenu();
    MagnifierWindow = new TRulerMagnifier(*this);
    Timer1.setInterval(250);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    setGeometry((DesktopRect().Width() - 510) / 2, (DesktopRect().Height() - kThick) / 2, 510, kThick);
}

TScreenRuler::~TScreenRuler()
{
    delete MagnifierWindow;
}

bool TScreenRuler::Horizontal() const
{
    return S.RulerHori;
}

void TScreenRuler::BuildTickTables()
{
    const x11::TRect d = DesktopRect();
    const int len = std::max(d.Width(), d.Height());
    InchTicks = RulerInchTicks(S.RulerPPI, RulerInchTickCount(S.RulerPPI, len));
    MillimetreTicks = RulerMillimetreTicks(S.RulerPPI, RulerMillimetreTickCount(S.RulerPPI, len));
}

void TScreenRuler::ClearMeasure()
{
    MeasureStart = MeasureEnd = -1;
    MeasureZone = -1;
}

void TScreenRuler::BuildButtons()
{
    auto make = [this](const char *name, const QString &hint, const QString &glyph) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setText(glyph);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(RulerFont(11, true));
        b->resize(20, 20);
        return b;
    };
    BntVertical = make("BntVertical", QStringLiteral("垂直"), QStringLiteral("↕"));
    BntHorizontal = make("BntHorizontal", QStringLiteral("水平"), QStringLiteral("↔"));
    BntP2P = make("BntP2P", QStringLiteral("点到点距离"), QStringLiteral("/"));
    BntOptions = make("BntOptions", QStringLiteral("选项"), QStringLiteral("≡"));
    BntMini = make("BntMini", QStringLiteral("最小化"), QStringLiteral("_"));
    BntClose = make("BntClose", QStringLiteral("关闭"), QStringLiteral("×"));
    connect(BntVertical, &QToolButton::clicked, this, [this] { SetOrientation(false); });
    connect(BntHorizontal, &QToolButton::clicked, this, [this] { SetOrientation(true); });
    connect(BntP2P, &QToolButton::clicked, this, [this] { EnterPointMode(); });
    connect(BntOptions, &QToolButton::clicked, this,
            [this] { PopupOptions(BntOptions->mapToGlobal(QPoint(0, BntOptions->height()))); });
    connect(BntMini, &QToolButton::clicked, this, [this] { showMinimized(); });
    connect(BntClose, &QToolButton::clicked, this, [this] { close(); });
}

void TScreenRuler::BuildMenu()
{
    PopupMenu1 = new QMenu(this);
    auto item = [this](const QString &text, auto &&slot) {
        QAction *a = PopupMenu1->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    Horizontal1 = item(QStringLiteral("水平\tH"), [this] { SetOrientation(true); });
    Vertical1 = item(QStringLiteral("垂直\tV"), [this] { SetOrientation(false); });
    Resetrulerposition1 = item(QStringLiteral("重置位置"), [this] { ResetRulerPosition(); });
    PopupMenu1->addSeparator();
    Pixel1 = item(QStringLiteral("像素\tP"), [this] { SetUnit(ruPixels); });
    Centimeter1 = item(QStringLiteral("厘米\tC"), [this] { SetUnit(ruCentimetres); });
    Inch1 = item(QStringLiteral("英寸\tI"), [this] { SetUnit(ruInches); });
    PixelsperInch1 = item(QStringLiteral("校准标尺（像素/英寸）"), [this] { Calibrate(); });
    PopupMenu1->addSeparator();
    StayMenu = item(QStringLiteral("窗口置顶"), [this] {
        S.RulerTopMost = !S.RulerTopMost;
        ApplyTopMost();
    });
    ColorMenu = item(QStringLiteral("颜色"), [this] {
        // Comes up above the ruler in whatever layer the ruler is.
        QColorDialog dialog(Color_, this);
        if (Panel_.ExecuteColorDialog(dialog)) {
            const QColor c = dialog.selectedColor();
            S.RulerColor = ColorOfRGB(c.red(), c.green(), c.blue());
            Color_ = c;
            update();
        }
    });
    OpacityMenu = PopupMenu1->addMenu(QStringLiteral("不透明度"));
    for (int op = 100; op >= 40; op -= 5) {
        QAction *a = OpacityMenu->addAction(QStringLiteral("%1%").arg(op));
        a->setData(op);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, op] {
            S.RulerOpacity = op;
            ApplyOpacity();
        });
    }
    OpacityMenu->addSeparator();
    connect(OpacityMenu->addAction(QStringLiteral("放大  +")), &QAction::triggered, this, [this] { StepOpacity(5); });
    connect(OpacityMenu->addAction(QStringLiteral("缩小  －")), &QAction::triggered, this, [this] { StepOpacity(-5); });
    AutopopupMagnifier1 = item(QStringLiteral("显示放大镜窗口"), [this] {
        S.RulerMagnifier = !S.RulerMagnifier;
        if (!S.RulerMagnifier)
            HideMagnifierWindow();
    });
    PopupMenu1->addSeparator();
    Minimize1 = item(QStringLiteral("最小化"), [this] { showMinimized(); });
    Close1 = item(QStringLiteral("关闭\tEsc"), [this] { close(); });
    for (QAction *a : {Horizontal1, Vertical1, Pixel1, Centimeter1, Inch1, StayMenu, AutopopupMagnifier1})
        a->setCheckable(true);
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { UpdateMenuChecks(); });
}

void TScreenRuler::UpdateMenuChecks()
{
    Horizontal1->setChecked(Horizontal());
    Vertical1->setChecked(!Horizontal());
    Pixel1->setChecked(S.RulerUnit == ruPixels);
    Centimeter1->setChecked(S.RulerUnit == ruCentimetres);
    Inch1->setChecked(S.RulerUnit == ruInches);
    StayMenu->setChecked(S.RulerTopMost);
    AutopopupMagnifier1->setChecked(S.RulerMagnifier);
    for (QAction *a : OpacityMenu->actions())
        if (a->isCheckable())
            a->setChecked(a->data().toInt() == S.RulerOpacity);
}

void TScreenRuler::PopupOptions(QPoint global)
{
    MenuOpen_ = true;
    PopupMenu1->exec(global);
    MenuOpen_ = false;
}

void TScreenRuler::LayoutButtons()
{
    BntVertical->setVisible(Horizontal() && !PointMode);
    BntHorizontal->setVisible(!Horizontal() && !PointMode);
    QToolButton *first = Horizontal() ? BntVertical : BntHorizontal;
    first->move(40, 40);
    int k = 1;
    for (QToolButton *b : {BntP2P, BntOptions, BntMini, BntClose}) {
        b->move(Horizontal() ? QPoint(40 + 20 * k, 40) : QPoint(40, 40 + 20 * k));
        b->setVisible(!PointMode);
        ++k;
    }
}

x11::TRect TScreenRuler::MonitorOfRuler() const
{
    return MonitorAt(geometry().topLeft());
}

void TScreenRuler::PlaceRuler(bool keepOnMonitor)
{
    const x11::TRect d = DesktopRect();
    QRect r;
    if (long(d.Width()) * d.Height() == long(S.RulerDTSize)) {
        r = Horizontal() ? QRect(S.RulerX, S.RulerY, std::max(S.RulerW, kMinDragLength), kThick)
                         : QRect(S.RulerX, S.RulerY, kThick, std::max(S.RulerH, kMinDragHeight));
        if (keepOnMonitor) {
            const x11::TRect m = MonitorAt(r.topLeft());
            r.moveTop(std::clamp(r.top(), m.Top, m.Bottom - 1));
            r.moveLeft(std::clamp(r.left(), m.Left, m.Right - 1));
        }
    } else {
        const QRect m = x11::ToQRect(MonitorAt(Panel_.geometry().center()));
        r = Horizontal() ? QRect(0, 0, 500, kThick) : QRect(0, 0, kThick, 500);
        r.moveCenter(m.center());
        r.moveTopLeft(QPoint(m.left() + (m.width() - r.width()) / 2, m.top() + (m.height() - r.height()) / 2));
    }
    setGeometry(r);
    LayoutButtons();
    update();
}

void TScreenRuler::SaveRulerPlace()
{
    if (PointMode || isMinimized())
        return;
    const x11::TRect d = DesktopRect();
    S.RulerX = x();
    S.RulerY = y();
    if (Horizontal())
        S.RulerW = width();
    else
        S.RulerH = height();
    S.RulerDTSize = int(long(d.Width()) * d.Height());
}

void TScreenRuler::SetOrientation(bool horizontal)
{
    if (horizontal == Horizontal())
        return;
    ClearMeasure();
    SaveRulerPlace();
    S.RulerHori = horizontal;
    PlaceRuler(true);
}

void TScreenRuler::SetUnit(int unit)
{
    S.RulerUnit = unit;
    update();
    CursorMoved(mapFromGlobal(GlobalCursor()));
}

void TScreenRuler::ApplyOpacity()
{
    if (S.RulerOpacity < 40 || S.RulerOpacity > 100)
        S.RulerOpacity = 100;
    const int alpha = int(std::lround(S.RulerOpacity * 255 / 100.0));
    setWindowOpacity(alpha >= 255 ? 1.0 : alpha / 255.0);
    if (!PointMode && MagnifierWindow->isVisible())
        MagnifierWindow->update();
}

void TScreenRuler::StepOpacity(int delta)
{
    S.RulerOpacity = std::clamp(S.RulerOpacity + delta, 40, 100);
    ApplyOpacity();
}

void TScreenRuler::ApplyTopMost()
{
    if (OnX11() && isVisible())
        x11::SetWindowAbove(x11::TWindowHandle(winId()), S.RulerTopMost);
}

void TScreenRuler::Calibrate()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const double system = screen ? screen->logicalDotsPerInch() : 96.0;
    const QString prompt = QStringLiteral("屏幕每英寸像素值 (默认值：") + QString::number(system, 'f', 1) +
                           QStringLiteral(")");
    QString value = QString::number(S.RulerPPI / 10.0, 'f', 1);
    if (!InputQuery(this, QStringLiteral("校准标尺"), prompt, value))
        return;
    if (const std::optional<int> ppi = RulerCalibration(value)) {
        S.RulerPPI = *ppi;
        BuildTickTables();
        update();
    }
}

void TScreenRuler::ResetRulerPosition()
{
    S.RulerDTSize = -1;
    S.RulerHori = true;
    S.RulerX = S.RulerY = 0;
    S.RulerW = 500;
    S.RulerH = 300;
    ClearMeasure();
    PlaceRuler(true);
}

void TScreenRuler::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (Shown_ || PointMode)
        return;
    Shown_ = true;
    const x11::TRect d = DesktopRect();
    setGeometry((d.Width() - 510) / 2, (d.Height() - kThick) / 2, 510, kThick);
    PlaceRuler(true);
    ApplyOpacity();
    QTimer::singleShot(0, this, [this] {
        ApplyTopMost();
        activateWindow();
        raise();
    });
    Timer1.start();
}

void TScreenRuler::closeEvent(QCloseEvent *e)
{
    SaveRulerPlace();
    HideMagnifierWindow();
    Timer1.stop();
    QWidget::closeEvent(e);
}

// ---- Painting -------------------------------------------------------------------------

void TScreenRuler::DrawScales(QPainter &p)
{
    const bool hori = Horizontal();
    const int W = width(), H = height(), L = hori ? W : H, T = hori ? H : W;
    const QFontMetrics fm(p.font());
    const int unit = S.RulerUnit;
    p.setPen(Qt::black);
    auto tick = [&](int pos, int len) {
        if (hori) {
            p.drawLine(pos, 0, pos, len - 1);
            p.drawLine(pos, T - 1, pos, T - len);
        } else {
            p.drawLine(0, pos, len - 1, pos);
            p.drawLine(T - 1, pos, T - len, pos);
        }
    };
    auto label = [&](int pos, const QString &text) {
        const int tw = fm.horizontalAdvance(text), th = fm.height();
        if (hori) {
            p.drawText(pos - tw / 2, 16 + fm.ascent(), text);
            p.drawText(pos - tw / 2, T - th - 17 + fm.ascent(), text);
        } else {
            const int y = pos - th / 2 + (unit == ruPixels ? 0 : 1);
            p.drawText(17, y + fm.ascent(), text);
            p.drawText(T - tw - (unit == ruPixels ? 17 : 18), y + fm.ascent(), text);
        }
    };
    if (unit == ruInches) {
        for (size_t k = 0; k < InchTicks.size() && InchTicks[k] <= L; ++k) {
            const int i = int(k) + 1;
            const int len = i % 8 == 0 ? 17 : i % 4 == 0 ? 9 : 6;
            tick(InchTicks[k], len);
            if (i % 4 == 0)
                label(InchTicks[k], QLocale::c().toString(i / 8.0, 'f', 1));
        }
    } else if (unit == ruCentimetres) {
        for (size_t k = 0; k < MillimetreTicks.size() && MillimetreTicks[k] <= L; ++k) {
            const int i = int(k) + 1;
            const int len = i % 10 == 0 ? 17 : i % 5 == 0 ? 9 : 6;
            tick(MillimetreTicks[k], len);
            if (i % 10 == 0)
                label(MillimetreTicks[k], QString::number(i / 10));
        }
    } else {
        for (int i = 0; i <= L / 2 + 1; ++i) {
            const int len = RulerPixelTickLength(i);
            tick(2 * i - 1, len);
            if (len >= 13 && i > 0)
                label(2 * i - 1, QString::number(2 * i));
        }
    }
    // Grips at both ends.
    for (int k = 0; k < 3; ++k) {
        for (int at : {5 + 2 * k, L - 6 - 2 * k}) {
            if (hori)
                p.drawLine(at, 48 - k, at, 52 + k);
            else
                p.drawLine(48 - k, at, 52 + k, at);
        }
    }
}

QString TScreenRuler::ReadoutText() const
{
    if (MeasureStart >= 0 && MeasureEnd >= 0 && MeasureStart != MeasureEnd)
        return QStringLiteral("D=") +
               RulerFormatLength(std::abs(MeasureEnd - MeasureStart) + 1, S.RulerUnit, S.RulerPPI, true);
    if (CursorPos < 0)
        return (Horizontal() ? QStringLiteral("W=") : QStringLiteral("H=")) +
               RulerFormatLength(Length(), S.RulerUnit, S.RulerPPI, true);
    return RulerFormatLength(CursorPos, S.RulerUnit, S.RulerPPI, true);
}

void TScreenRuler::DrawReadout(QPainter &p)
{
    p.save();
    p.setFont(RulerFont(13, true));
    const QFontMetrics fm(p.font());
    const QString text = ReadoutText();
    const int th = fm.height(), tw = fm.horizontalAdvance(text);
    int cx = 0, top = 0;
    if (Horizontal()) {
        cx = std::max(200, width() / 2);
        top = (height() - th) / 2 - 1;
    } else {
        cx = 50;
        const double p96 = S.RulerPPI / 10.0;
        const int s = S.RulerUnit == ruCentimetres ? int(std::lround(p96 / 2.54))
                      : S.RulerUnit == ruInches   ? int(std::lround(p96 / 2))
                                                  : 50;
        const int step = std::max(1, s);
        top = ((std::max(height(), 350) / 2) / step) * step + (step - th) / 2 - 1;
    }
    p.fillRect(QRect(cx - 36, top, 72, th), Color_);
    p.setPen(Qt::black);
    p.drawText(cx - tw / 2, top + fm.ascent(), text);
    p.restore();
}

void TScreenRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Color_);
    DrawScales(p);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    DrawReadout(p);
    if (MeasureStart >= 0 && MeasureEnd >= 0 && MeasureStart != MeasureEnd) {
        const int a = std::min(MeasureStart, MeasureEnd), len = std::abs(MeasureEnd - MeasureStart) + 1;
        QRect band;
        switch (MeasureZone) {
        case 1: band = QRect(a, 0, len, 31); break;
        case 2: band = QRect(a, height() - 31, len, 31); break;
        case 5: band = QRect(0, a, 31, len); break;
        case 6: band = QRect(width() - 31, a, 31, len); break;
        default: break;
        }
        if (!band.isNull()) {
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(band, QColor(0, 0, 255));
        }
    }
}

// ---- Mouse ----------------------------------------------------------------------------

void TScreenRuler::UpdateCursorShape(int zone)
{
    switch (zone) {
    case 1:
    case 2:
    case 5:
    case 6: setCursor(Qt::CrossCursor); break;
    case 3:
    case 4: setCursor(Qt::SizeHorCursor); break;
    case 7:
    case 8: setCursor(Qt::SizeVerCursor); break;
    default: setCursor(TMainPanel::CustomCursor(1225)); break;
    }
}

void TScreenRuler::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() != Qt::LeftButton)
        return;
    Dragging = true;
    DragZone = RulerHitZone(Horizontal(), width(), height(), p.x(), p.y());
    DragStartCursor_ = e->globalPosition().toPoint();
    DragStartRect_ = geometry();
    if (RulerStripZone(DragZone)) {
        MeasureStart = MeasureEnd = std::clamp(PositionAlong(p), 0, Length() - 1);
        MeasureZone = DragZone;
        MeasureScreenStart_ = Horizontal() ? DragStartCursor_.x() : DragStartCursor_.y();
        update();
    }
}

void TScreenRuler::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    const QPoint g = e->globalPosition().toPoint();
    if (Dragging) {
        const QPoint d = g - DragStartCursor_;
        const x11::TRect desk = DesktopRect();
        QRect r = DragStartRect_;
        switch (DragZone) {
        case 0: r.moveTopLeft(DragStartRect_.topLeft() + d); break;
        case 3: {
            const int left = std::max(desk.Left, DragStartRect_.left() + d.x());
            const int w = RulerDraggedLength(DragStartRect_.width(), DragStartRect_.left() - left, kMinDragLength);
            r.setLeft(DragStartRect_.right() + 1 - w);
            break;
        }
        case 4: {
            const int right = std::min(desk.Right, DragStartRect_.right() + 1 + d.x());
            r.setWidth(RulerDraggedLength(DragStartRect_.width(), right - DragStartRect_.right() - 1, kMinDragLength));
            break;
        }
        case 7: {
            const int top = std::max(desk.Top, DragStartRect_.top() + d.y());
            const int h = RulerDraggedLength(DragStartRect_.height(), DragStartRect_.top() - top, kMinDragHeight);
            r.setTop(DragStartRect_.bottom() + 1 - h);
            break;
        }
        case 8: {
            const int bottom = std::min(desk.Bottom, DragStartRect_.bottom() + 1 + d.y());
            r.setHeight(
                RulerDraggedLength(DragStartRect_.height(), bottom - DragStartRect_.bottom() - 1, kMinDragHeight));
            break;
        }
        default:
            if (RulerStripZone(DragZone)) {
                const int screenNow = Horizontal() ? g.x() : g.y();
                MeasureEnd = screenNow == MeasureScreenStart_ ? MeasureStart
                                                              : std::clamp(PositionAlong(p), 0, Length() - 1);
                update();
            }
            break;
        }
        if (r != geometry() && !RulerStripZone(DragZone)) {
            setGeometry(r);
            LayoutButtons();
        }
    } else {
        UpdateCursorShape(RulerHitZone(Horizontal(), width(), height(), p.x(), p.y()));
    }
    CursorMoved(p);
}

void TScreenRuler::CursorMoved(QPoint p)
{
    const int zone = RulerHitZone(Horizontal(), width(), height(), p.x(), p.y());
    const bool measuring = Dragging && RulerStripZone(DragZone);
    if (RulerStripZone(zone) || measuring) {
        const int pos = std::clamp(PositionAlong(p), 0, Length() - 1);
        CursorPos = pos + 1;
        update();
        if (S.RulerMagnifier) {
            ShowMagnifierWindow(mapToGlobal(p));
            DrawMagnifierView(pos, measuring ? DragZone : zone);
        }
    } else {
        CursorPos = -1;
        update();
        HideMagnifierWindow();
    }
}

void TScreenRuler::mouseReleaseEvent(QMouseEvent *e)
{
    Dragging = false;
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        UpdateCursorShape(RulerHitZone(Horizontal(), width(), height(), p.x(), p.y()));
    else if (e->button() == Qt::RightButton)
        PopupOptions(e->globalPosition().toPoint());
}

void TScreenRuler::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    const int zone = RulerHitZone(Horizontal(), width(), height(), p.x(), p.y());
    Dragging = false;
    if (zone == 0) {
        SetOrientation(!Horizontal());
    } else if (RulerStripZone(zone)) {
        // The ruler's zero goes where the click was.
        move(Horizontal() ? pos() + QPoint(p.x(), 0) : pos() + QPoint(0, p.y()));
        ClearMeasure();
        update();
    }
}

void TScreenRuler::Timer1Timer()
{
    if (PointMode || !isVisible())
        return;
    if (!geometry().contains(GlobalCursor())) {
        if (CursorPos != -1) {
            CursorPos = -1;
            update();
        }
        if (!Dragging && !MenuOpen_)
            HideMagnifierWindow();
    }
}

// ---- Magnifier window -------------------------------------------------------------------

void TScreenRuler::HideMagnifierWindow()
{
    if (MagnifierWindow && MagnifierWindow->isVisible())
        MagnifierWindow->hide();
}

void TScreenRuler::ShowMagnifierWindow(QPoint screenPoint)
{
    if (!S.RulerMagnifier) {
        HideMagnifierWindow();
        return;
    }
    TRulerMagnifier &w = *MagnifierWindow;
    const x11::TRect mon = PointMode && PointOverlay ? MonitorAt(screenPoint) : MonitorOfRuler();
    const QRect m = x11::ToQRect(mon);
    if (MonitorAt(w.geometry().center()) != mon)
        w.Tag = -1;
    const QRect right(m.right() + 1 - kMagW, m.top(), kMagW, kMagH), left(m.left(), m.top(), kMagW, kMagH);
    const QPoint pt = PointMode ? screenPoint : QPoint(screenPoint.x(), y());
    const bool nearRight = pt.x() > right.left() - 100 && pt.x() < right.right() + 1 + 100 &&
                           pt.y() > m.top() - 50 && pt.y() < right.bottom() + 1 + 30;
    if (w.Tag == 0 && nearRight)
        w.Tag = 1;
    else if (w.Tag == 1 && !nearRight)
        w.Tag = 0;
    else if (w.Tag == -1)
        w.Tag = nearRight ? 1 : 0;
    w.move((w.Tag == 1 ? left : right).topLeft());
    w.PointMode = PointMode;
    if (PointMode && PointOverlay) {
        // The frozen desktop round the cursor, five times, with a small cross.
        const QPoint c = screenPoint - QPoint(PointOverlay->Desktop().Left, PointOverlay->Desktop().Top);
        QImage part = PointOverlay->Canvas().copy(c.x() - 20, c.y() - 20, 40, 40);
        w.View.fill(QColor(100, 100, 100));
        {
            QPainter vp(&w.View);
            vp.drawImage(QRect(0, 0, kViewW, kViewH), part);
        }
        XorFill(w.View, QRect(100, 90, 5, 25));
        XorFill(w.View, QRect(90, 100, 25, 5));
        w.Readout = PointOverlay->Distance >= 0 ? PointOverlay->DistanceLabel().trimmed()
                                                : RulerFormatLength(0, S.RulerUnit, S.RulerPPI, true);
    }
    if (!w.isVisible())
        w.show();
    w.raise();
    w.update();
}

void TScreenRuler::DrawMagnifierView(int a, int zone)
{
    TRulerMagnifier &w = *MagnifierWindow;
    const QPoint g = mapToGlobal(QPoint(0, 0));
    const QPoint cursor = GlobalCursor();
    QImage screen, own;
    const QImage ruler = grab().toImage().convertToFormat(QImage::Format_RGB32);
    w.View.fill(QColor(100, 100, 100));
    QPainter vp(&w.View);
    switch (zone) {
    case 1:
        screen = LiveScreen(QRect(cursor.x() - 20, g.y() - 30, 40, 40));
        own = ruler.copy(a - 20, 0, 40, 10);
        vp.drawImage(QRect(0, 0, kViewW, kViewH), screen);
        vp.drawImage(QRect(0, kViewH - 50, kViewW, 50), own);
        break;
    case 2:
        screen = LiveScreen(QRect(cursor.x() - 20, g.y() + 90, 40, 40));
        own = ruler.copy(a - 20, 90, 40, 10);
        vp.drawImage(QRect(0, 0, kViewW, kViewH), screen);
        vp.drawImage(QRect(0, 0, kViewW, 50), own);
        break;
    case 5:
        screen = LiveScreen(QRect(g.x() - 30, cursor.y() - 20, 40, 40));
        own = ruler.copy(0, a - 20, 10, 40);
        vp.drawImage(QRect(0, 0, kViewW, kViewH), screen);
        vp.drawImage(QRect(kViewW - 50, 0, 50, kViewH), own);
        break;
    case 6:
        screen = LiveScreen(QRect(g.x() + 90, cursor.y() - 20, 40, 40));
        own = ruler.copy(90, a - 20, 10, 40);
        vp.drawImage(QRect(0, 0, kViewW, kViewH), screen);
        vp.drawImage(QRect(0, 0, 50, kViewH), own);
        break;
    default: break;
    }
    vp.end();
    if (zone == 1 || zone == 2)
        XorFill(w.View, QRect(100, 0, 5, kViewH));
    else
        XorFill(w.View, QRect(0, 100, kViewW, 5));
    const bool measured = MeasureStart >= 0 && MeasureEnd >= 0 && MeasureStart != MeasureEnd;
    w.Readout = measured ? QStringLiteral("D=") + RulerFormatLength(std::abs(MeasureEnd - MeasureStart) + 1,
                                                                      S.RulerUnit, S.RulerPPI, true)
                         : RulerFormatLength(a + 1, S.RulerUnit, S.RulerPPI, true);
    w.update();
}

// ---- Point-to-point ---------------------------------------------------------------------

void TScreenRuler::EnterPointMode()
{
    if (PointMode)
        return;
    SaveRulerPlace();
    MagnifierWindow->Tag = -1;
    HideMagnifierWindow();
    ClearMeasure();
    PointMode = true;
    LayoutButtons();
    setProperty("HiddenForAWhile", true);
    hide();
    auto settle = [](int ms) {
        QThread::msleep(ms);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    settle(50);
    settle(200);
    try {
        TRulerPointMode overlay(Panel_, *this);
        PointOverlay = &overlay;
        if (Panel_.GrabDesktop(overlay.Snapshot, false))
            overlay.RunModal();
    } catch (...) {
    }
    PointOverlay = nullptr;
    LeavePointMode();
}

void TScreenRuler::LeavePointMode()
{
    PointMode = false;
    Color_ = QColorOf(S.RulerColor);
    HideMagnifierWindow();
    MagnifierWindow->Tag = -1;
    PlaceRuler(false);
    show();
    setProperty("HiddenForAWhile", false);
    ApplyOpacity();
    ApplyTopMost();
    activateWindow();
}

// ---- Keys -------------------------------------------------------------------------------

void TScreenRuler::MoveRulerBy(int dx, int dy)
{
    move(pos() + QPoint(dx, dy));
}

void TScreenRuler::AfterKeyMove(bool)
{
    LayoutButtons();
    update();
    if (S.RulerOpacity >= 100 && MagnifierWindow->isVisible()) {
        // Let the screen under the magnifier window be drawn again first.
        QThread::msleep(50);
        QCoreApplication::processEvents();
    }
    CursorMoved(mapFromGlobal(GlobalCursor()));
}

void TScreenRuler::keyPressEvent(QKeyEvent *e)
{
    RulerKey(e);
}

void TScreenRuler::RulerKey(QKeyEvent *e)
{
    if (PointMode)
        return;
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    const QRect mon = x11::ToQRect(MonitorOfRuler());
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
    switch (key) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: StepOpacity(5); return;
    case Qt::Key_Minus: StepOpacity(-5); return;
    case Qt::Key_P: SetUnit(ruPixels); return;
    case Qt::Key_C: SetUnit(ruCentimetres); return;
    case Qt::Key_I: SetUnit(ruInches); return;
    case Qt::Key_H: SetOrientation(true); return;
    case Qt::Key_V: SetOrientation(false); return;
    default: break;
    }
    if (!arrow)
        return;
    if (mods == Qt::ShiftModifier) {
        if (Horizontal() && dx != 0)
            resize(std::max(kMinKeyLength, width() + dx), height());
        else if (!Horizontal() && dy != 0)
            resize(width(), std::max(kMinKeyLength, height() + dy));
        AfterKeyMove(true);
        return;
    }
    if (mods == Qt::ControlModifier) {
        const bool ok = (dx < 0 && x() > mon.left()) || (dy < 0 && y() > mon.top()) ||
                        (dx > 0 && x() < mon.right() + 1 - 10) || (dy > 0 && y() < mon.bottom() + 1 - 50);
        if (ok)
            MoveRulerBy(dx, dy);
        AfterKeyMove(false);
        return;
    }
    if (mods != Qt::NoModifier)
        return;
    const QPoint local = mapFromGlobal(GlobalCursor());
    const int zone = RulerHitZone(Horizontal(), width(), height(), local.x(), local.y());
    const bool alongAxis = Horizontal() ? dx != 0 : dy != 0;
    const bool stripOrEnd = zone >= 1;
    if (zone < 0 || (alongAxis && stripOrEnd)) {
        const QPoint to = GlobalCursor() + QPoint(dx, dy);
        if (OnX11())
            x11::SetCursorPos({to.x(), to.y()});
        else
            QCursor::setPos(to);
        CursorMoved(mapFromGlobal(to));
        return;
    }
    const bool ok = dx < 0 || dy < 0 || (dx > 0 && x() < mon.right() + 1 - 100) ||
                    (dy > 0 && y() < mon.bottom() + 1 - 50);
    if (ok)
        MoveRulerBy(dx, dy);
    AfterKeyMove(false);
}
