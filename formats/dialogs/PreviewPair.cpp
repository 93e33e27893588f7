#include "formats/dialogs/PreviewPair.h"

#include "view/PicView.h"
#include "view/ZoomLadder.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>

TPreviewPair::TPreviewPair(TPicView *left, TPicView *right, TPicView *hold, QLabel *zoomLabel, QObject *parent)
    : QObject(parent), Left_(left), Right_(right), Hold_(hold), ZoomLabel_(zoomLabel)
{
    for (TPicView *v : {Left_, Right_, Hold_}) {
        v->SetWheelAction(mwNone);
        v->SetMouseInteract(miScroll);
    }
    connect(Left_, &TPicView::OnViewChange, this, [this] { Follow(Left_, Right_, 1); });
    connect(Right_, &TPicView::OnViewChange, this, [this] { Follow(Right_, Left_, 2); });
    Wire(Left_);
    Wire(Right_);
}

void TPreviewPair::Wire(TPicView *v)
{
    connect(v, &TPicView::OnMouseWheelUp, this, [this, v](Qt::KeyboardModifiers, QPoint, bool *handled) {
        *handled = true;
        ZoomIn(v);
    });
    connect(v, &TPicView::OnMouseWheelDown, this, [this, v](Qt::KeyboardModifiers, QPoint, bool *handled) {
        *handled = true;
        ZoomOut(v);
    });
    connect(v, &TPicView::OnMouseMove, this, [this, v](QMouseEvent *) {
        v->setFocus();
        if (HoldButton_)
            HoldButton_->setToolTip(HoldHint);
    });
    connect(v, &TPicView::OnDblClick, this, [this](QMouseEvent *) { emit CompareRequested(); });
    connect(v, &TPicView::OnMouseDown, this, [this](QMouseEvent *e) {
        if (e->button() == Qt::MiddleButton)
            emit CompareRequested();
    });
    // Keys the pair does not use (Esc, Enter) go on to the dialog.
    connect(v, &TPicView::OnKeyDown, this, [this](QKeyEvent *e) {
        if (!HandleKey(e))
            e->ignore();
    });
}

void TPreviewPair::Attach()
{
    Attached_ = true;
}

void TPreviewPair::Detach()
{
    Attached_ = false;
}

void TPreviewPair::Follow(TPicView *from, TPicView *to, int lock)
{
    if (!Attached_ || !Ready)
        return;
    if (Lock_ == 0 || Lock_ == lock) {
        const int old = Lock_;
        Lock_ = lock;
        if (to->Zoom() != from->Zoom())
            to->SetZoom(from->Zoom());
        to->SetViewXY(from->ViewX(), from->ViewY());
        Lock_ = old;
    }
    UpdateZoomLabel();
}

void TPreviewPair::UpdateZoomLabel()
{
    if (ZoomLabel_)
        ZoomLabel_->setText(QString::number(std::lround(Left_->Zoom())) + QLatin1Char('%'));
}

double TPreviewPair::FitZoomOf(const TPicView &v)
{
    const int w = v.ImageWidth(), h = v.ImageHeight();
    const int cw = v.ClientWidth(), ch = v.ClientHeight();
    if (w <= 0 || h <= 0 || (w <= cw && h <= ch))
        return 100;
    return std::min(5000.0, std::min(double(cw) / w, double(ch) / h) * 100);
}

void TPreviewPair::ZoomAboutCentre(TPicView &v, double zoom)
{
    if (zoom != v.Zoom())
        v.ZoomAt(v.ClientWidth() / 2, v.ClientHeight() / 2, zoom);
}

void TPreviewPair::CentrePoint(const TPicView &v, double &x, double &y)
{
    x = v.XScr2BmpF(v.ClientWidth() / 2.0);
    y = v.YScr2BmpF(v.ClientHeight() / 2.0);
}

void TPreviewPair::PlaceCentre(TPicView &v, double zoom, double x, double y, int clientWidth, int clientHeight)
{
    v.SetZoom(zoom);
    v.SetViewXY(int(std::lround(x * zoom / 100)) - clientWidth / 2, int(std::lround(y * zoom / 100)) - clientHeight / 2);
}

void TPreviewPair::OriginalSize()
{
    ZoomAboutCentre(*Left_, 100);
    ZoomAboutCentre(*Right_, 100);
}

void TPreviewPair::BestFit()
{
    ZoomAboutCentre(*Left_, std::min(FitZoomOf(*Left_), 100.0));
}

void TPreviewPair::ZoomIn(TPicView *v)
{
    ZoomAboutCentre(*v, NextZoomIn(kPreviewZoomLadder, FitZoomOf(*v), v->Zoom()));
}

void TPreviewPair::ZoomOut(TPicView *v)
{
    ZoomAboutCentre(*v, NextZoomOut(kPreviewZoomLadder, FitZoomOf(*v), v->Zoom()));
}

bool TPreviewPair::HandleKey(QKeyEvent *e)
{
    const int k = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (k == Qt::Key_A) {
        OriginalSize();
    } else if (k == Qt::Key_B || k == Qt::Key_Space) {
        BestFit();
    } else if (k == Qt::Key_Plus) {
        ZoomIn(Left_);
    } else if (k == Qt::Key_Minus) {
        ZoomOut(Left_);
    } else if (mods == Qt::NoModifier && k >= Qt::Key_1 && k <= Qt::Key_9) {
        ZoomAboutCentre(*Left_, (k - Qt::Key_0) * 100.0);
    } else if (mods == Qt::NoModifier && k == Qt::Key_0) {
        BestFit();
    } else {
        return false;
    }
    return true;
}

void TPreviewPair::HoldDown(QLabel *leftCaption, const QString &rightCaption, QToolButton *holdButton)
{
    HoldButton_ = holdButton;
    Hold_->SetBitmap(Right_->Bitmap());
    Hold_->SetZoom(Right_->Zoom());
    Hold_->SetViewXY(Right_->ViewX(), Right_->ViewY());
    Hold_->show();
    Hold_->raise();
    if (holdButton)
        holdButton->setToolTip(QString());
    if (leftCaption)
        leftCaption->setText(rightCaption);
}

void TPreviewPair::HoldUp(QLabel *leftCaption, const QString &ownCaption)
{
    Hold_->hide();
    Hold_->Clear();
    if (leftCaption)
        leftCaption->setText(ownCaption);
}

void TPreviewPair::SetMouseScrolling(bool on)
{
    for (TPicView *v : {Left_, Right_, Hold_})
        v->SetMouseInteract(on ? miScroll : miNone);
}
