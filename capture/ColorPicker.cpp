#include "capture/ColorPicker.h"

#include "capture/ColorPickerShow.h"
#include "editor/MainWin.h"
#include "platform/x11/Monitors.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kTipW = 284, kTipH = 328;
constexpr int kZoomW = 280, kZoomH = 224, kZoomFactor = 14;
constexpr int kTipNear = 50;

QFont Tahoma(int px, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

void XorPixel(QImage &img, int x, int y)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        reinterpret_cast<uint32_t *>(img.scanLine(y))[x] ^= 0x0000FFFFu; // RGB(0,255,255)
}

// Lines from the first point up to, not including, the second (horizontal or vertical).
void XorLine(QImage &img, int x1, int y1, int x2, int y2)
{
    if (y1 == y2)
        for (int x = x1; x < x2; ++x)
            XorPixel(img, x, y1);
    else
        for (int y = y1; y < y2; ++y)
            XorPixel(img, x1, y);
}

// The zoom view: 20 x 16 snapshot pixels round the zoom centre, fourteen times, with the
// marks round the centre pixel.
class TPickerZoom : public QWidget {
public:
    TPickerZoom(TColorPicker &picker, QWidget *parent) : QWidget(parent), Picker_(picker)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (Painting_)
            return;
        Painting_ = true;
        QImage view(kZoomW, kZoomH, QImage::Format_RGB32);
        view.fill(Qt::black);
        const QImage &canvas = Picker_.Canvas();
        const QPoint c = Picker_.ZoomCentre;
        {
            QPainter p(&view);
            const QRect src(c.x() - 10, c.y() - 8, kZoomW / kZoomFactor, kZoomH / kZoomFactor);
            const QRect have = src.intersected(canvas.rect());
            if (!have.isEmpty())
                p.drawImage(QRect((have.x() - src.x()) * kZoomFactor, (have.y() - src.y()) * kZoomFactor,
                                  have.width() * kZoomFactor, have.height() * kZoomFactor),
                            canvas, have);
        }
        XorLine(view, 123, 118, 140, 118);
        XorLine(view, 154, 118, 171, 118);
        XorLine(view, 147, 95, 147, 112);
        XorLine(view, 147, 126, 147, 143);
        XorLine(view, 140, 112, 154, 112);
        XorLine(view, 140, 125, 154, 125);
        XorLine(view, 140, 113, 140, 125);
        XorLine(view, 153, 113, 153, 125);
        QPainter(this).drawImage(0, 0, view);
        Painting_ = false;
    }

private:
    TColorPicker &Picker_;
    bool Painting_ = false;
};

class TPickerTip : public QWidget {
public:
    explicit TPickerTip(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(51, 103, 155));
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QColor(128, 128, 128));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QLabel *TipLabel(const QString &text, QWidget *parent, int x, int y, int w)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 18);
    l->setFont(Tahoma(11));
    l->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    return l;
}

QLineEdit *TipEdit(QWidget *parent, int x, int y, int w)
{
    auto *e = new QLineEdit(parent);
    e->setGeometry(x, y, w, 18);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFont(Tahoma(11));
    return e;
}

// The editor's modal flag while the result window is up over a visible editor.
class TVisibleEditorModal {
public:
    TVisibleEditorModal() : Win_(MainWin && MainWin->isVisible() ? MainWin : nullptr)
    {
        if (Win_) {
            Old_ = Win_->ModalDialogUp;
            Win_->ModalDialogUp = true;
        }
    }
    ~TVisibleEditorModal()
    {
        if (Win_)
            Win_->ModalDialogUp = Old_;
    }
    TVisibleEditorModal(const TVisibleEditorModal &) = delete;
    TVisibleEditorModal &operator=(const TVisibleEditorModal &) = delete;

private:
    QPointer<TMainWin> Win_;
    bool Old_ = false;
};

} // namespace

QString ColorRGBText(TColor c)
{
    return QStringLiteral("%1,%2,%3").arg(RedOf(c)).arg(GreenOf(c)).arg(BlueOf(c));
}

QString ColorDecimalText(TColor c)
{
    return QString::number(c);
}

QString ColorHexText(TColor c)
{
    return ColorToHexRGB(c);
}

TColor ColorOfRGB(int r, int g, int b)
{
    return TColor(std::clamp(r, 0, 255) | std::clamp(g, 0, 255) << 8 | std::clamp(b, 0, 255) << 16);
}

int RedOf(TColor c) { return c & 0xFF; }
int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
int BlueOf(TColor c) { return (c >> 16) & 0xFF; }

x11::TRect PickerTipRect(TPickerTipCorner corner, const x11::TRect &m)
{
    if (corner == TPickerTipCorner::TopLeft)
        return x11::RectFromSize(m.Left, m.Top, kTipW, kTipH);
    return x11::RectFromSize(m.Right - kTipW, m.Bottom - kTipH, kTipW, kTipH);
}

TPickerTipCorner NextPickerTipCorner(TPickerTipCorner now, const x11::TRect &tip, x11::TPoint p)
{
    const bool near = p.X >= tip.Left - kTipNear && p.X < tip.Right + kTipNear && p.Y >= tip.Top - kTipNear &&
                      p.Y < tip.Bottom + kTipNear;
    if (!near)
        return now;
    return now == TPickerTipCorner::TopLeft ? TPickerTipCorner::BottomRight : TPickerTipCorner::TopLeft;
}

// ---- Swatch -----------------------------------------------------------------------

TColorSwatch::TColorSwatch(QWidget *parent) : QWidget(parent) {}

void TColorSwatch::SetColor(TColor c)
{
    if (c == Color_)
        return;
    Color_ = c;
    repaint();
}

void TColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(RedOf(Color_), GreenOf(Color_), BlueOf(Color_)));
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- Overlay ----------------------------------------------------------------------

TColorPicker::TColorPicker(TMainPanel &panel) : TOverlayBase(panel)
{
    setObjectName(QStringLiteral("ColorPicker"));
    setCursor(TMainPanel::CustomCursor(1232));
    PaintPanel = new TPickerTip(this);
    PaintPanel->resize(kTipW, kTipH);
    PaintBox = new TPickerZoom(*this, PaintPanel);
    PaintBox->setGeometry(2, 2, kZoomW, kZoomH);
    TipLabel(QStringLiteral("单击鼠标选择颜色或按 Esc 键取消"), PaintPanel, 8, 230, 270);
    XYValue = TipLabel(QStringLiteral("X,Y=(0,0)"), PaintPanel, 8, 248, 270);
    XYValue->setFont(Tahoma(11, true));
    ColorPanel = new TColorSwatch(PaintPanel);
    ColorPanel->setGeometry(8, 270, 50, 50);
    TipLabel(QStringLiteral("红色："), PaintPanel, 64, 268, 40);
    TipLabel(QStringLiteral("绿色："), PaintPanel, 64, 287, 40);
    TipLabel(QStringLiteral("蓝色："), PaintPanel, 64, 306, 40);
    RedText = TipEdit(PaintPanel, 102, 268, 36);
    GreenText = TipEdit(PaintPanel, 102, 287, 36);
    BlueText = TipEdit(PaintPanel, 102, 306, 36);
    TipLabel(QStringLiteral("十进制："), PaintPanel, 146, 268, 60);
    TipLabel(QStringLiteral("十六进制："), PaintPanel, 146, 287, 64);
    DecText = TipEdit(PaintPanel, 210, 268, 68);
    HexText = TipEdit(PaintPanel, 210, 287, 68);
    PaintPanel->hide();
}

x11::TRect TColorPicker::TipMonitor() const
{
    x11::TRect m;
    try {
        const std::vector<x11::TMonitorInfo> monitors = x11::GetMonitors();
        const QPoint c = Panel.geometry().center();
        int i = x11::MonitorIndexAt(monitors, {c.x(), c.y()});
        if (i < 0)
            i = 0;
        if (!monitors.empty())
            m = monitors[size_t(i)].Bounds;
    } catch (...) {
    }
    if (m.IsEmpty())
        m = x11::RectFromSize(0, 0, Snapshot.Width(), Snapshot.Height());
    return m.Translated(-Desktop().Left, -Desktop().Top);
}

void TColorPicker::PlaceTip(QPoint p)
{
    const x11::TRect mon = TipMonitor();
    const TPickerTipCorner next = NextPickerTipCorner(Corner_, PickerTipRect(Corner_, mon), {p.x(), p.y()});
    if (next != Corner_) {
        // Hidden first, so the frozen picture under it is drawn again.
        PaintPanel->hide();
        repaint(x11::ToQRect(PickerTipRect(Corner_, mon)));
        Corner_ = next;
    } else if (!PaintPanel->isVisible()) {
        Corner_ = TPickerTipCorner::TopLeft;
        if (NextPickerTipCorner(Corner_, PickerTipRect(Corner_, mon), {p.x(), p.y()}) != Corner_)
            Corner_ = TPickerTipCorner::BottomRight;
    } else {
        return;
    }
    PaintPanel->move(x11::ToQRect(PickerTipRect(Corner_, mon)).topLeft());
    PaintPanel->show();
}

void TColorPicker::OverlayActivated(QPoint cursor)
{
    OverlayMouseMove(cursor);
}

void TColorPicker::OverlayMouseMove(QPoint p)
{
    PlaceTip(p);
    XYValue->setText(QStringLiteral("X,Y=(%1,%2)").arg(p.x()).arg(p.y()));
    XYValue->repaint();
    TColor c = 0;
    if (p.x() >= 0 && p.y() >= 0 && p.x() < Snapshot.Width() && p.y() < Snapshot.Height()) {
        const QRgb rgb = Canvas().pixel(p);
        c = ColorOfRGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
    }
    ColorPanel->SetColor(c);
    RedText->setText(QString::number(RedOf(c)));
    GreenText->setText(QString::number(GreenOf(c)));
    BlueText->setText(QString::number(BlueOf(c)));
    DecText->setText(ColorDecimalText(c));
    HexText->setText(ColorHexText(c));
    ZoomCentre = p;
    PaintBox->update();
}

void TColorPicker::OverlayMouseDown(Qt::MouseButton b, QPoint p)
{
    if (b != Qt::LeftButton)
        return;
    OverlayMouseMove(p);
    Pick();
}

void TColorPicker::OverlayMouseUp(Qt::MouseButton b, QPoint)
{
    if (b == Qt::RightButton || b == Qt::MiddleButton)
        Cancel();
}

void TColorPicker::wheelEvent(QWheelEvent *e)
{
    e->accept();
}

void TColorPicker::OverlayKeyDown(QKeyEvent *e)
{
    if (!IsActive())
        return;
    const QPoint at = CursorPoint();
    QPoint to = at;
    switch (e->key()) {
    case Qt::Key_Escape: Cancel(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        OverlayMouseMove(at);
        Pick();
        return;
    case Qt::Key_Left: to.rx() -= 1; break;
    case Qt::Key_Right: to.rx() += 1; break;
    case Qt::Key_Up: to.ry() -= 1; break;
    case Qt::Key_Down: to.ry() += 1; break;
    default: return;
    }
    to = QPoint(std::clamp(to.x(), 0, Desktop().Width() - 1), std::clamp(to.y(), 0, Desktop().Height() - 1));
    MoveCursorTo(to);
    OverlayMouseMove(to);
}

void TColorPicker::Pick()
{
    if (!IsActive())
        return;
    PaintPanel->hide();
    Picked = true;
    if (ShowResult) {
        TColorPickerShow w(&Panel, nullptr);
        w.OriginalColor = ColorPanel->Color();
        if (AnotherPick)
            w.BntPick->setProperty("Tag", 1);
        ReleaseInput();
        hide();
        Panel.PlayNotifySound(0);
        w.ResetToPickedColor();
        const int dest = Panel.Settings() ? Panel.Settings()->PickerDest : 0;
        if (dest == 0) {
            TVisibleEditorModal modal;
            w.exec();
        } else {
            QString text = dest == 1 ? w.RGBText->text() : dest == 2 ? w.DecText->text() : w.HexText->text();
            QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
        }
        Tag = w.Tag;
        AnotherPick = Tag != 0;
    }
    Cancel();
}

bool TColorPicker::RunOnce()
{
    Picked = false;
    Tag = 0;
    RunModal();
    return Picked;
}

void RunColorPickerLoop(TMainPanel &panel)
{
    TColorPicker form(panel);
    if (!panel.GrabDesktop(form.Screenshot, false))
        return;
    do {
        form.RunOnce();
    } while (form.Tag == 1);
}

bool PickScreenColor(TColor &color)
{
    if (!MainPanel)
        return false;
    try {
        TColorPicker form(*MainPanel);
        if (!MainPanel->GrabDesktop(form.Screenshot, false))
            return false;
        form.ShowResult = false;
        if (!form.RunOnce())
            return false;
        color = form.ColorPanel->Color();
        return true;
    } catch (...) {
        return false;
    }
}
