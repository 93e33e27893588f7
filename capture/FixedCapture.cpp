#include "capture/FixedCapture.h"

#include "capture/Regrab.h"
#include "shell/MainPanel.h"
#include "shell/MySpinEdit.h"
#include "shell/PanelLayout.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

int ClampFixedSize(int v)
{
    return std::clamp(v, kFixedSizeMin, kFixedSizeMax);
}

x11::TRect FixedFrame(x11::TPoint c, int w, int h)
{
    const int left = c.X - w / 2, top = c.Y - h / 2;
    return {left, top, left + w - 1, top + h - 1};
}

bool FixedSizeHidesPointer(int w, int h)
{
    return (w < 50 && h < 50) || w < 25 || h < 25;
}

x11::TPoint FixedLabelPosition(const x11::TRect &f, int textWidth, int textHeight, int areaHeight)
{
    const int x = (f.Left + f.Right - textWidth) / 2;
    int y = f.Bottom + 15;
    if (y + textHeight - 3 >= areaHeight && f.Top - textHeight - 15 > 0)
        y = f.Top - textHeight - 15;
    return {x, y};
}

QString FixedLabelText(int w, int h)
{
    return QStringLiteral(" %1x%2 ，按下 F2 更改大小。").arg(w).arg(h);
}

namespace {

QFont Tahoma8()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    return f;
}

} // namespace

TChangeSizePanel::TChangeSizePanel(QWidget *parent) : QWidget(parent)
{
    resize(265, 106);
    setFont(Tahoma8());
    auto *label = new QLabel(QStringLiteral("固定区域大小："), this);
    label->move(20, 29);
    FixedSizeW = new TMySpinEdit(this);
    FixedSizeW->setGeometry(122, 25, 50, 21);
    FixedSizeW->SetMinValue(1);
    FixedSizeW->SetMaxValue(10000);
    auto *x = new QLabel(QStringLiteral("x"), this);
    x->move(179, 29);
    FixedSizeH = new TMySpinEdit(this);
    FixedSizeH->setGeometry(192, 25, 50, 21);
    FixedSizeH->SetMinValue(1);
    FixedSizeH->SetMaxValue(10000);
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setGeometry(80, 63, 75, 24);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setGeometry(167, 63, 75, 24);
    hide();
}

TFixedCapture::TFixedCapture(TMainPanel &panel) : TOverlayBase(panel, TOverlayWindow::Kept)
{
    if (TProgramSettings *s = Panel.Settings()) {
        s->FixedSizeW = ClampFixedSize(s->FixedSizeW);
        s->FixedSizeH = ClampFixedSize(s->FixedSizeH);
    }
    ChangeSizePanel = new TChangeSizePanel(this);
    UpdateMouseCursor();
}

int TFixedCapture::W() const
{
    const TProgramSettings *s = Panel.Settings();
    return s ? ClampFixedSize(s->FixedSizeW) : 400;
}

int TFixedCapture::H() const
{
    const TProgramSettings *s = Panel.Settings();
    return s ? ClampFixedSize(s->FixedSizeH) : 300;
}

void TFixedCapture::UpdateMouseCursor()
{
    const bool hide = FixedSizeHidesPointer(W(), H());
    if (CursorSet_ && hide == PointerHidden_)
        return;
    CursorSet_ = true;
    PointerHidden_ = hide;
    setCursor(hide ? Qt::BlankCursor : Qt::PointingHandCursor);
}

void TFixedCapture::OverlayActivated(QPoint cursor)
{
    OverlayMouseMove(cursor);
}

// The frame XOR-drawn on the display canvas (drawing it twice removes it), and the
// label beside it repainted; the snapshot never carries either.
void TFixedCapture::DrawFrame(bool draw)
{
    if (!HasCentre_)
        return;
    XorFrame({Frame_.Left, Frame_.Top}, {Frame_.Right, Frame_.Bottom});
    if (!LabelRect_.isEmpty())
        RepaintArea(LabelRect_.adjusted(-4, -4, 4, 4));
    if (!draw) {
        LabelRect_ = {};
        return;
    }
    LabelText_ = FixedLabelText(W(), H());
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(LabelText_), th = fm.height();
    const x11::TPoint at = FixedLabelPosition(Frame_, tw, th, height());
    LabelRect_ = QRect(at.X, at.Y, tw, th);
    RepaintArea(LabelRect_.adjusted(-4, -4, 4, 4));
}

void TFixedCapture::OverlayMouseMove(QPoint p)
{
    DrawFrame(false);
    HasCentre_ = true;
    Frame_ = FixedFrame({p.x(), p.y()}, W(), H());
    DrawFrame(true);
}

void TFixedCapture::PaintOverSnapshot(QPainter &p, const QRect &area)
{
    if (LabelRect_.isEmpty() || !LabelRect_.adjusted(-1, -1, 1, 1).intersects(area))
        return;
    p.fillRect(LabelRect_, QColor(255, 255, 0));
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(LabelRect_, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, LabelText_);
    const QColor shadow(150, 150, 150);
    const QRect r = LabelRect_;
    p.fillRect(QRect(r.left(), r.top() + r.height(), r.width() + 1, 1), shadow);
    p.fillRect(QRect(r.left() + r.width(), r.top() - 1, 1, r.height() + 1), shadow);
}

void TFixedCapture::OverlayMouseUp(Qt::MouseButton b, QPoint)
{
    if (b == Qt::LeftButton && HasCentre_)
        MakeResult();
    else
        Cancel();
}

void TFixedCapture::OverlayKeyDown(QKeyEvent *e)
{
    if (!IsActive())
        return;
    const QPoint c = CursorPoint();
    auto moveBy = [&](int dx, int dy) {
        MoveCursorTo({std::clamp(c.x() + dx, 0, std::max(0, width() - 1)),
                      std::clamp(c.y() + dy, 0, std::max(0, height() - 1))});
    };
    switch (e->key()) {
    case Qt::Key_F2: RunSizeDialog(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: OverlayMouseUp(Qt::LeftButton, c); return;
    case Qt::Key_Up: moveBy(0, -1); return;
    case Qt::Key_Down: moveBy(0, 1); return;
    case Qt::Key_Left: moveBy(-1, 0); return;
    case Qt::Key_Right: moveBy(1, 0); return;
    case Qt::Key_Escape: Cancel(); return;
    default: return;
    }
}

bool TFixedCapture::RunSizeDialog()
{
    if (!isVisible() || !IsActive() || SizeDialog_)
        return false;
    TProgramSettings *s = Panel.Settings();
    if (!s)
        return false;
    const QPoint cursor = CursorPoint();
    const QPoint screenCursor = cursor + QPoint(Desktop().Left, Desktop().Top);
    bool changed = false;
    // Owned by the overlay, so that it comes up above it.
    QDialog dialog(this, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                                Qt::MSWindowsFixedSizeDialogHint);
    dialog.setWindowTitle(QStringLiteral("更改大小"));
    dialog.setFixedSize(ChangeSizePanel->width() + 20, ChangeSizePanel->height() + 20);
    QRect mon = MonitorRectOfPoint(screenCursor.x(), screenCursor.y());
    if (mon.isEmpty())
        mon = x11::ToQRect(Desktop());
    dialog.move(CenteredOnMonitor(mon, dialog.size()));
    ChangeSizePanel->setParent(&dialog);
    ChangeSizePanel->move(10, 10);
    ChangeSizePanel->show();
    ChangeSizePanel->BntOK->setDefault(true);
    ChangeSizePanel->FixedSizeW->SetValue(s->FixedSizeW);
    ChangeSizePanel->FixedSizeH->SetValue(s->FixedSizeH);
    const QMetaObject::Connection ok = connect(ChangeSizePanel->BntOK, &QPushButton::clicked, &dialog, [&] {
        s->FixedSizeW = ClampFixedSize(ChangeSizePanel->FixedSizeW->Value());
        s->FixedSizeH = ClampFixedSize(ChangeSizePanel->FixedSizeH->Value());
        changed = true;
        dialog.accept();
    });
    const QMetaObject::Connection cancel =
        connect(ChangeSizePanel->BntCancel, &QPushButton::clicked, &dialog, [&] { dialog.reject(); });
    SizeDialog_ = &dialog;
    // The dialog takes the keyboard and the pointer the overlay holds.
    DrawFrame(false);
    ReleaseInput();
    try {
        dialog.exec();
    } catch (...) {
    }
    disconnect(ok);
    disconnect(cancel);
    ChangeSizePanel->hide();
    ChangeSizePanel->BntOK->setDefault(false);
    ChangeSizePanel->setParent(this);
    SizeDialog_ = nullptr;
    if (changed) {
        UpdateMouseCursor();
        Panel.SaveSettings();
    }
    ResumeInput();
    if (cursor.x() != 0 && cursor.y() != 0)
        MoveCursorTo(cursor);
    HasCentre_ = false;
    OverlayMouseMove(cursor);
    update();
    return changed;
}

void TFixedCapture::MakeResult()
{
    Panel.RememberDesktopRect();
    Panel.LastCaptureInfo.Kind = 5;
    Panel.LastCaptureInfo.Rect = Frame_;
    Panel.LastCaptureInfo.Points.clear();
    // White where the frame reaches past the desktop; only the snapshot's own pixels are read.
    TPxBitmap picture = Snapshot;
    if (picture.PixelFormat() != px24bit)
        picture.ConvertTo24Bit();
    if (!RegrabRectangle(picture, Frame_)) {
        Cancel();
        return;
    }
    FinishWithCapture(std::move(picture));
}
