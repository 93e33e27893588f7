#include "editor/RotateAnyDegree.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "formats/PixelHelpers.h"
#include "platform/imaging/Geometry.h"
#include "platform/imaging/Resample.h"
#include "view/PicView.h"
#include "shell/KorvexTrackBar.h"
#include "shell/KorvexUtils.h"
#include "shell/MyProgressBar.h"
#include "shell/MySpinEdit.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

TColor ToTColor(const QColor &c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }
TRGB ToRGB(const QColor &c) { return PxRGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

// Five lines each way through `centre`, `dx` and `dy` apart, merged with the inverted
// picture so that they show on any colour.
void PaintGrid(QImage &img, QPoint centre, int dx, int dy, const QColor &colour)
{
    QPainter p(&img);
    p.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
    p.setPen(QPen(colour, 1));
    for (int k = -2; k <= 2; ++k) {
        const int x = centre.x() + k * dx;
        const int y = centre.y() + k * dy;
        p.drawLine(x, 0, x, img.height());
        p.drawLine(0, y, img.width(), y);
    }
}

// The full-screen preview: a frameless window over one monitor, closed by Esc, by any
// mouse-button release and by its button.
class TFullPreviewWin : public QDialog {
public:
    explicit TFullPreviewWin(QWidget *owner) : QDialog(owner) {}

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape)
            reject();
        else
            QDialog::keyPressEvent(e);
    }
};

} // namespace

double RotateAngleOfText(const QString &text)
{
    return std::nearbyint(StrToFloatDefault(text, 0) * 10) / 10;
}

TRotateOutcome RotatePicture(TPxBitmap &bmp, double angle, bool autoCrop, TRGB background, bool quality,
                             const TPxProgress &progress)
{
    TRotateOutcome out;
    if (bmp.Empty())
        return out;
    const TRotateQuality q = quality ? rqBicubic : rqBilinear;
    try {
        if (bmp.HasAlphaChannel())
            FlattenAlphaChannel(bmp, background);
        if (angle == 0) {
            out.Ok = true;
            return out;
        }
        // The imaging layer turns counter-clockwise for positive angles.
        if (autoCrop && angle != -90 && angle != 90 && angle != 180 && angle != -180) {
            out.CropAttempted = true;
            TPxBitmap work = bmp;
            out.Cropped = PxRotateAndCrop(work, -angle, background, q, progress);
            if (work.Empty())
                return out;
            bmp = std::move(work);
        } else {
            TPxBitmap r = PxRotate(bmp, -angle, background, q, progress);
            if (r.Empty())
                return out;
            bmp = std::move(r);
        }
        out.Ok = true;
    } catch (...) {
        out.Ok = false;
    }
    return out;
}

TRotateAnyDegree::TRotateAnyDegree(QWidget *owner, TimgFrame &frame, TProgramSettings &settings)
    : QDialog(owner), Frame_(frame), Settings_(settings)
{
    setWindowTitle(QStringLiteral("任意角度旋转"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    Label6 = new QLabel(QStringLiteral("旋转前"), this);
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setGeometry(8, 6, 360, 18);
    Label1 = new QLabel(QStringLiteral("旋转后"), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(372, 6, 360, 18);
    for (TPicView **v : {&Pic1, &Pic2}) {
        *v = new TPicView(this);
        (*v)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*v)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*v)->setFrameShape(QFrame::NoFrame);
        (*v)->SetZoomFilter(rfFastLinear);
        (*v)->SetEnableAlphaChannel(true);
        (*v)->SetMouseInteract(miNone);
        (*v)->SetWheelAction(mwNone);
        (*v)->SetBackgroundColor(frame.Pic->BackgroundColor());
        (*v)->SetBackgroundStyle(frame.Pic->BackgroundStyle());
        (*v)->Proc().SetAutoUndo(false);
    }
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic2->setObjectName(QStringLiteral("Pic2"));
    Pic1->setGeometry(8, 26, 360, 270);
    Pic2->setGeometry(372, 26, 360, 270);
    PBar = new TMyProgressBar(Pic2);
    PBar->setGeometry(40, 125, 280, 20);
    PBar->hide();
    Label2 = new QLabel(QStringLiteral("旋转："), this);
    Label2->setGeometry(8, 312, 50, 20);
    BrightSlide = new TKorvexTrackBar(this);
    BrightSlide->setObjectName(QStringLiteral("BrightSlide"));
    BrightSlide->setRange(-180, 180);
    BrightSlide->setPageStep(1);
    BrightSlide->setGeometry(58, 308, 460, 28);
    BrightEdit = new QLineEdit(QStringLiteral("0.0"), this);
    BrightEdit->setObjectName(QStringLiteral("BrightEdit"));
    BrightEdit->setGeometry(526, 310, 60, 22);
    GUD = new TUpDown(this);
    GUD->Min = -32000;
    GUD->Max = 32000;
    GUD->setGeometry(586, 310, 17, 22);
    BntReset = new QPushButton(QStringLiteral("X"), this);
    BntReset->setGeometry(608, 310, 22, 22);
    BntReset->hide();
    ChkAutoCrop = new QCheckBox(QStringLiteral("自动裁剪"), this);
    ChkAutoCrop->setObjectName(QStringLiteral("ChkAutoCrop"));
    ChkAutoCrop->setGeometry(8, 362, 100, 22);
    ColorSelector = new QPushButton(QStringLiteral("背景"), this);
    ColorSelector->setObjectName(QStringLiteral("ColorSelector"));
    ColorSelector->setCursor(Qt::PointingHandCursor);
    ColorSelector->setGeometry(112, 360, 60, 26);
    BntFullPreview = new QPushButton(QStringLiteral("全屏预览"), this);
    BntFullPreview->setGeometry(476, 360, 84, 28);
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setDefault(true);
    BntOK->setGeometry(564, 360, 80, 28);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setGeometry(648, 360, 80, 28);

    connect(BrightEdit, &QLineEdit::textChanged, this, [this] { BrightEditChange(); });
    connect(BrightSlide, &QSlider::valueChanged, this, [this] { BrightSlideChange(); });
    connect(BrightSlide, &TKorvexTrackBar::MouseWheelDown, this, [this] { StepAngle(-1); });
    connect(BrightSlide, &TKorvexTrackBar::MouseWheelUp, this, [this] { StepAngle(1); });
    connect(BrightSlide, &TKorvexTrackBar::MouseMoved, this, [this](QPoint) {
        if (!BrightSlide->hasFocus())
            SafeSetFocus(BrightSlide);
    });
    disconnect(GUD->UpButton, nullptr, GUD, nullptr);
    disconnect(GUD->DownButton, nullptr, GUD, nullptr);
    connect(GUD->UpButton, &QToolButton::clicked, this, [this] { StepAngle(1); });
    connect(GUD->DownButton, &QToolButton::clicked, this, [this] { StepAngle(-1); });
    connect(BntReset, &QPushButton::clicked, this, [this] { BrightEdit->setText(QStringLiteral("0.0")); });
    connect(ChkAutoCrop, &QCheckBox::clicked, this, [this] { ChkAutoCropClick(); });
    connect(ColorSelector, &QPushButton::clicked, this, [this] { ColorSelectorClick(); });
    connect(BntFullPreview, &QPushButton::clicked, this, [this] { BntFullPreviewClick(); });
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Pic2, &TPicView::OnDrawBackBuffer, this, [this](QImage *b) { DrawGrid(b); });
    connect(Pic2, &TPicView::OnMouseDown, this, [this](QMouseEvent *e) { MoveGrid(e->position().toPoint()); });
    connect(Pic2, &TPicView::OnMouseMove, this, [this](QMouseEvent *e) {
        if (e->buttons() & (Qt::LeftButton | Qt::RightButton))
            MoveGrid(e->position().toPoint());
        else
            SafeSetFocus(BrightSlide);
    });
    connect(Pic1, &TPicView::OnMouseMove, this, [this](QMouseEvent *e) {
        if (!(e->buttons() & (Qt::LeftButton | Qt::RightButton)))
            SafeSetFocus(BrightSlide);
    });

    SetBackgroundColor(ColorFromTColor(Settings_.RotateBKColor));
    ChkAutoCrop->setChecked(Settings_.RotateCrop);
    ColorSelector->setVisible(!ChkAutoCrop->isChecked());
}

TRotateAnyDegree::~TRotateAnyDegree() = default;

void TRotateAnyDegree::SetBackgroundColor(const QColor &c)
{
    Color_ = c;
    ColorSelector->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

double TRotateAnyDegree::Angle() const { return RotateAngleOfText(BrightEdit->text()); }

void TRotateAnyDegree::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (Shown_)
        return;
    Shown_ = true;
    try {
        GridCentre = QPoint(Pic2->ClientWidth() / 2, Pic2->ClientHeight() / 2);
        TMainWin::SetFormClientSize(this, 736, 403);
        setFixedSize(size());
        if (MainWin)
            MainWin->CenterFormOnMonitor(this);
        Pic1->SetCursor(crDefault);
        PrepareRotatePreview();
        Pic1->Fit();
        Pic2->Fit();
        Pic2->SetCursor(crCross);
    } catch (...) {
    }
}

void TRotateAnyDegree::done(int r)
{
    Settings_.RotateBKColor = ToTColor(Color_);
    Settings_.RotateCrop = ChkAutoCrop->isChecked();
    Frame_.Pic->Proc().SetAutoUndo(true);
    QDialog::done(r);
}

void TRotateAnyDegree::PrepareRotatePreview()
{
    const TPxBitmap &src = Frame_.Pic->Bitmap();
    if (src.Empty())
        return;
    const int w = src.Width(), h = src.Height();
    int tw, th;
    if (4 * h < 3 * w) {
        tw = std::max(1, Pic1->ClientWidth());
        th = std::max(1, int(std::lround(double(h) * tw / w)));
    } else {
        th = std::max(1, Pic1->ClientHeight());
        tw = std::max(1, int(std::lround(double(w) * th / h)));
    }
    TPxBitmap small = PxResample(src, tw, th, rfFastLinear);
    if (small.Empty())
        return;
    if (HasTransparency || HasTransparentPixels(small)) {
        HasTransparency = true;
        FlattenAlphaChannel(small, ToRGB(Color_));
    } else if (small.HasAlphaChannel()) {
        FlattenAlphaChannel(small, PxRGB(255, 255, 255));
    }
    Pic1->SetBitmap(small);
    Unrotated_ = small;
    Pic2->SetBitmap(std::move(small));
    Pic1->Repaint();
}

void TRotateAnyDegree::RotateView(TPicView &view, bool quality, double angle)
{
    TPxBitmap b = view.Bitmap();
    const TRotateOutcome o = RotatePicture(b, angle, ChkAutoCrop->isChecked(), ToRGB(Color_), quality,
                                           [this](int p) { RotateProgress(p); });
    if (o.Ok)
        view.SetBitmap(std::move(b));
    const bool show = !ChkAutoCrop->isChecked() || (o.CropAttempted && !o.Cropped);
    if (show != ColorSelector->isVisible())
        ColorSelector->setVisible(show);
    if (&view == Pic2)
        Pic2->Fit();
    view.Repaint();
}

void TRotateAnyDegree::RotateProgress(int percent)
{
    if (percent != PBar->Position()) {
        PBar->SetPosition(percent);
        PokeMessageQueue();
    }
}

void TRotateAnyDegree::RecomputePreview()
{
    try {
        const double a = Angle();
        Pic2->SetBitmap(Unrotated_);
        BntReset->setVisible(a != 0);
        RotateView(*Pic2, false, a);
    } catch (...) {
    }
}

void TRotateAnyDegree::BrightEditChange()
{
    ++TextChanges_;
    const int before = TextChanges_;
    const double v = StrToFloatDefault(BrightEdit->text(), 0);
    const long r = std::lround(std::nearbyint(v));
    if (r != BrightSlide->value())
        BrightSlide->setValue(int(std::clamp<long>(r, -180, 180)));
    // The slider may have rewritten the text; that change drew the preview.
    if (TextChanges_ != before)
        return;
    RecomputePreview();
}

void TRotateAnyDegree::BrightSlideChange()
{
    const double v = StrToFloatDefault(BrightEdit->text(), 0);
    if (std::lround(std::nearbyint(v)) != BrightSlide->value())
        BrightEdit->setText(FloatToNumberText(BrightSlide->value(), 1));
}

void TRotateAnyDegree::StepAngle(int direction)
{
    const double v = std::clamp(Angle() + 0.1 * direction, -180.0, 180.0);
    BrightEdit->setText(FloatToNumberText(std::nearbyint(v * 10) / 10, 1));
}

void TRotateAnyDegree::ColorSelectorClick()
{
    QColor c = Color_;
    if (!TimgFrame::PickColor(this, c))
        return;
    SetBackgroundColor(c);
    if (HasTransparency)
        PrepareRotatePreview();
    RecomputePreview();
}

void TRotateAnyDegree::ChkAutoCropClick()
{
    if (HasTransparency)
        PrepareRotatePreview();
    RecomputePreview();
}

void TRotateAnyDegree::DrawGrid(QImage *buffer)
{
    if (!buffer)
        return;
    PaintGrid(*buffer, GridCentre, Pic2->ClientWidth() / 4, Pic2->ClientHeight() / 4, QColor(128, 128, 128));
}

void TRotateAnyDegree::MoveGrid(QPoint c)
{
    GridCentre = QPoint(std::clamp(c.x(), 0, std::max(0, Pic2->ClientWidth() - 1)),
                        std::clamp(c.y(), 0, std::max(0, Pic2->ClientHeight() - 1)));
    Pic2->Repaint();
}

void TRotateAnyDegree::BntFullPreviewClick()
{
    SetBusyCursor();
    TFullPreviewWin form(this);
    form.setObjectName(QStringLiteral("FullPreview"));
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect mon = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    form.setGeometry(mon);
    auto *view = new TPicView(&form);
    view->setObjectName(QStringLiteral("FullView"));
    view->setGeometry(0, 0, mon.width(), mon.height());
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->SetBackgroundColor(Pic2->BackgroundColor());
    view->SetBackgroundStyle(Frame_.Pic->BackgroundStyle());
    view->SetMouseInteract(miNone);
    view->SetWheelAction(mwNone);
    view->SetEnableAlphaChannel(true);
    view->Proc().SetAutoUndo(false);
    connect(view, &TPicView::OnMouseUp, &form, [&form](QMouseEvent *) { form.reject(); });
    auto *close = new QPushButton(QStringLiteral("关闭"), &form);
    close->resize(102, BntOK->height());
    close->move((mon.width() - 102) / 2, mon.height() - 50 - close->height());
    connect(close, &QPushButton::clicked, &form, &QDialog::reject);
    try {
        TPxBitmap b = Frame_.Pic->Bitmap();
        const QSize formSize = mon.size();
        PBar->SetPosition(0);
        PBar->show();
        const bool quality = b.Width() <= formSize.width() + 10 && b.Height() <= formSize.height() + 10;
        const TRotateOutcome o = RotatePicture(b, Angle(), ChkAutoCrop->isChecked(), ToRGB(Color_), quality,
                                               [this](int p) { RotateProgress(p); });
        if (o.Ok) {
            QSize target(b.Width(), b.Height());
            if (b.Width() > formSize.width() || b.Height() > formSize.height())
                target = FitSizeInBox(b.Width(), b.Height(), formSize.width(), formSize.height());
            TPxBitmap shown = PxResample(b, target.width(), target.height(), rfLanczos1);
            view->SetBitmap(shown.Empty() ? b : shown);
        }
        if (PBar->Position() < 100) {
            PBar->SetPosition(100);
            QThread::msleep(50);
        }
    } catch (...) {
    }
    PBar->hide();
    PBar->SetPosition(0);
    Pic2->Repaint();
    SetDefaultCursor();
    PokeMessageQueue();
    GridFraction = QPointF(double(Pic2->XScr2Bmp(GridCentre.x())) / std::max(1, Pic2->ImageWidth()),
                           double(Pic2->YScr2Bmp(GridCentre.y())) / std::max(1, Pic2->ImageHeight()));
    connect(view, &TPicView::OnDrawBackBuffer, &form, [this, view](QImage *buf) {
        if (!buf)
            return;
        const QPoint c(view->XBmp2Scr(int(std::nearbyint(view->ImageWidth() * GridFraction.x()))),
                       view->YBmp2Scr(int(std::nearbyint(view->ImageHeight() * GridFraction.y()))));
        PaintGrid(*buf, c, view->ClientWidth() / 4 + 3, view->ClientHeight() / 4 + 3, QColor(192, 192, 192));
    });
    view->Repaint();
    Frame_.RunEditorDialog(form);
    BringApplicationToFront();
    BntOK->setFocus();
}

void TRotateAnyDegree::BntOKClick()
{
    SetBusyCursor();
    const double angle = Angle();
    if (angle == 0) {
        SetDefaultCursor();
        accept();
        return;
    }
    TPicView &v = *Frame_.Pic;
    bool ok = false;
    {
        TPicViewLock lock(v);
        PBar->SetPosition(0);
        PBar->show();
        for (QWidget *b : {static_cast<QWidget *>(BntOK), static_cast<QWidget *>(BntCancel),
                           static_cast<QWidget *>(BntFullPreview)})
            b->setEnabled(false);
        try {
            // Turned into a copy: a rotation that cannot be made leaves the picture and its
            // undo list as they were.
            TPxBitmap b = v.Bitmap();
            const TRotateOutcome o = RotatePicture(b, angle, ChkAutoCrop->isChecked(), ToRGB(Color_), true,
                                                   [this](int p) { RotateProgress(p); });
            if (o.Ok) {
                v.Proc().SetAutoUndo(false);
                v.Proc().SaveUndo();
                v.Deselect();
                v.SetBitmap(std::move(b));
                v.Proc().SetAutoUndo(true);
                ok = true;
            }
        } catch (...) {
        }
        PBar->SetPosition(100);
        PBar->repaint();
        QThread::msleep(30);
        PBar->hide();
        for (QWidget *b : {static_cast<QWidget *>(BntOK), static_cast<QWidget *>(BntCancel),
                           static_cast<QWidget *>(BntFullPreview)})
            b->setEnabled(true);
        if (ok)
            Frame_.ZoomToFit();
    }
    SetDefaultCursor();
    if (!ok) {
        Frame_.ShowMessageDialog(TimgFrame::NoMemoryText(), QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    accept();
}
