#include "editor/SharpBlurFullScreen.h"

#include "editor/Sharp_Blur.h"
#include "view/PicView.h"
#include "shell/MyProgressBar.h"
#include "shell/MySpinEdit.h"
#include "shell/WindowUtils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

double FullScreenZoomIn(double z) { return z >= 2000 ? z : std::min(2000.0, z + 100); }

double FullScreenZoomOut(double z) { return std::max(100.0, z - 100); }

TSharpBlurFullScreen::TSharpBlurFullScreen(TSharp_Blur &dialog, const QRect &monitor)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint), Dlg_(dialog)
{
    setObjectName(QStringLiteral("SharpBlurFullScreen"));
    setWindowTitle(dialog.windowTitle());
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    View = new TPicView(this);
    View->setObjectName(QStringLiteral("FullScreenView"));
    View->setFrameShape(QFrame::NoFrame);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->SetEnableAlphaChannel(true);
    View->SetMouseInteract(miScroll);
    View->SetRightClickToDrag(true);
    View->SetWheelAction(mwNone);
    View->SetBackgroundColor(dialog.EditorBackground());
    View->Proc().SetAutoUndo(false);
    View->Proc().SetUndoLimit(0);
    View->setMouseTracking(true);

    ControlPanel = new QWidget(View);
    ControlPanel->setObjectName(QStringLiteral("FullScreenPanel"));
    ControlPanel->setAutoFillBackground(true);
    BntPreview = new QPushButton(dialog.BntPreview->text(), ControlPanel);
    BntZI = new QToolButton(ControlPanel);
    BntZI->setText(dialog.BntZI->text());
    BntZI->setToolTip(dialog.BntZI->toolTip());
    ZoomLabel = new QLabel(ControlPanel);
    ZoomLabel->setAlignment(Qt::AlignCenter);
    ZoomLabel->setFont(dialog.font());
    BntZO = new QToolButton(ControlPanel);
    BntZO->setText(dialog.BntZO->text());
    BntZO->setToolTip(dialog.BntZO->toolTip());
    BntClose = new QPushButton(QStringLiteral("关闭"), ControlPanel);

    ProgressPanel = new QWidget(View);
    PBar = new TMyProgressBar(ProgressPanel);
    ProgressPanel->hide();

    connect(BntZI, &QToolButton::clicked, this, [this] { ZoomIn(); });
    connect(BntZO, &QToolButton::clicked, this, [this] { ZoomOut(); });
    connect(BntClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BntPreview, &QPushButton::pressed, this, [this] { ShowOriginal(); });
    connect(BntPreview, &QPushButton::released, this, [this] { ShowResult(); });
    connect(View, &TPicView::OnMouseDown, this, [this](QMouseEvent *e) {
        if (Dlg_.Mode == 0 && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton))
            ShowOriginal();
    });
    connect(View, &TPicView::OnMouseUp, this, [this](QMouseEvent *) {
        if (Dlg_.Mode == 0)
            ShowResult();
    });
    connect(View, &TPicView::OnMouseMove, this, [this](QMouseEvent *) {
        if (!View->hasFocus() && !KeysBlocked())
            View->setFocus();
        if (!Dlg_.FullRunning())
            HideProgress();
        UpdateCursor();
    });
    connect(View, &TPicView::OnDblClick, this, [this](QMouseEvent *) { Dlg_.FullScreenTimer->start(200); });
    connect(View, &TPicView::OnMouseWheelUp, this, [this](Qt::KeyboardModifiers, QPoint, bool *handled) {
        ZoomIn();
        *handled = true;
    });
    connect(View, &TPicView::OnMouseWheelDown, this, [this](Qt::KeyboardModifiers, QPoint, bool *handled) {
        ZoomOut();
        *handled = true;
    });
    setGeometry(monitor);
    PlacePanels();
}

void TSharpBlurFullScreen::PlacePanels()
{
    View->setGeometry(0, 0, width(), height());
    // Two rows: the dialog's amount controls on top, the buttons under them.
    const QSize pv = Dlg_.BntPreview->size(), zi = Dlg_.BntZI->size(), cancel = Dlg_.BntCancel->size();
    const int panelH = 64;
    const int y = panelH - 5 - pv.height();
    BntPreview->setGeometry(7, y, pv.width(), pv.height());
    BntZI->setGeometry(BntPreview->geometry().right() + 1 + 5, y + (pv.height() - zi.height()) / 2, zi.width(),
                       zi.height());
    ZoomLabel->setGeometry(BntZI->geometry().right() + 1 + 2, BntZI->y(), zi.width() + 8, zi.height());
    BntZO->setGeometry(ZoomLabel->geometry().right() + 1 + 2, BntZI->y(), zi.width(), zi.height());
    BntClose->setGeometry(BntZO->geometry().right() + 1 + 6, y, 102, cancel.height());
    const int panelW = std::max({pv.width() + 120, 316, BntClose->geometry().right() + 1 + 7});
    ControlPanel->setGeometry((width() - panelW) / 2, height() - 30 - panelH, panelW, panelH);
    ProgressPanel->setGeometry(ControlPanel->x(), ControlPanel->geometry().bottom() + 1 + 2, panelW, 17);
    PBar->setGeometry(2, 0, panelW - 4, 17);
}

void TSharpBlurFullScreen::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    PlacePanels();
}

double TSharpBlurFullScreen::Zoom() const { return View->Zoom(); }

const TPxBitmap &TSharpBlurFullScreen::Wanted() const
{
    const bool result = !ShowingOriginal_ && Dlg_.FullKey().Valid;
    if (Fitted_)
        return result ? Dlg_.FitResult() : Dlg_.FitOriginal();
    return result ? Dlg_.FullResult() : Dlg_.Source();
}

void TSharpBlurFullScreen::Refill()
{
    const TPxBitmap &want = Wanted();
    if (want.Empty())
        return;
    View->SetBitmap(want);
}

void TSharpBlurFullScreen::ShowFull(double zoom, double cx, double cy)
{
    Fitted_ = false;
    TPicViewLock lock(*View);
    Refill();
    View->SetZoom(std::max(100.0, zoom));
    View->SetViewXY(int(std::lround(cx * View->Zoom() / 100 - View->ClientWidth() / 2.0)),
                    int(std::lround(cy * View->Zoom() / 100 - View->ClientHeight() / 2.0)));
    UpdateZoomLabel();
    UpdateCursor();
}

void TSharpBlurFullScreen::ShowFitted()
{
    Fitted_ = true;
    TPicViewLock lock(*View);
    Refill();
    View->SetZoom(100);
    UpdateZoomLabel();
    UpdateCursor();
}

void TSharpBlurFullScreen::ViewCentre(double &cx, double &cy) const
{
    cx = View->XScr2BmpF(View->ClientWidth() / 2.0);
    cy = View->YScr2BmpF(View->ClientHeight() / 2.0);
}

void TSharpBlurFullScreen::ZoomIn()
{
    if (!Dlg_.FullKey().Valid)
        return;
    if (Fitted_) {
        // The picture point under the centre of the fitted view stays there.
        double cx = 0, cy = 0;
        ViewCentre(cx, cy);
        const double r = double(Dlg_.Source().Width()) / std::max(1, Dlg_.FitOriginal().Width());
        ShowFull(100, cx * r, cy * r);
        return;
    }
    const double z = FullScreenZoomIn(View->Zoom());
    if (z != View->Zoom()) {
        View->ZoomAt(View->ClientWidth() / 2, View->ClientHeight() / 2, z);
        UpdateZoomLabel();
        UpdateCursor();
    }
}

void TSharpBlurFullScreen::ZoomOut()
{
    if (Fitted_ || Dlg_.FitResult().Empty())
        return;
    if (View->Zoom() >= 200) {
        View->ZoomAt(View->ClientWidth() / 2, View->ClientHeight() / 2, FullScreenZoomOut(View->Zoom()));
        UpdateZoomLabel();
        UpdateCursor();
    } else {
        ShowFitted();
    }
}

void TSharpBlurFullScreen::ZoomToPercent(int percent)
{
    if (!Fitted_ && std::lround(View->Zoom()) == percent) {
        ShowFitted();
        return;
    }
    double cx = 0, cy = 0;
    ViewCentre(cx, cy);
    if (Fitted_) {
        const double r = double(Dlg_.Source().Width()) / std::max(1, Dlg_.FitOriginal().Width());
        cx *= r;
        cy *= r;
    }
    ShowFull(percent, cx, cy);
}

void TSharpBlurFullScreen::ScrollBy(int dx, int dy) { View->SetViewXY(View->ViewX() + dx, View->ViewY() + dy); }

void TSharpBlurFullScreen::ShowOriginal()
{
    if (ShowingOriginal_)
        return;
    ShowingOriginal_ = true;
    Refill();
}

void TSharpBlurFullScreen::ShowResult()
{
    if (!ShowingOriginal_)
        return;
    ShowingOriginal_ = false;
    Refill();
}

void TSharpBlurFullScreen::ResultChanged()
{
    if (!ShowingOriginal_)
        Refill();
    UpdateCursor();
}

void TSharpBlurFullScreen::ShowProgress(int percent)
{
    PBar->SetPosition(std::clamp(percent, 0, 100));
    if (!ProgressPanel->isVisible()) {
        ProgressPanel->show();
        ProgressPanel->raise();
    }
}

void TSharpBlurFullScreen::HideProgress()
{
    if (ProgressPanel->isVisible()) {
        ProgressPanel->hide();
        PBar->SetPosition(0);
    }
}

void TSharpBlurFullScreen::UpdateZoomLabel()
{
    const int full = std::max(1, Dlg_.Source().Width());
    ZoomLabel->setText(Fitted_ ? QString::number(std::lround(Dlg_.FitOriginal().Width() * 100.0 / full)) + QLatin1Char('%')
                               : QString::number(std::lround(View->Zoom())) + QLatin1Char('%'));
}

void TSharpBlurFullScreen::UpdateCursor()
{
    const int w = Dlg_.Source().Width(), h = Dlg_.Source().Height();
    const int cw = std::max(1, View->ClientWidth() - 4), ch = std::max(1, View->ClientHeight() - 4);
    const double fit = std::min(cw * 100.0 / std::max(1, w), ch * 100.0 / std::max(1, h));
    View->SetCursor(!Fitted_ && View->Zoom() > fit ? 1225 : 0);
}

bool TSharpBlurFullScreen::KeysBlocked() const
{
    // Keys belong to the amount edit while it has the focus.
    const QWidget *f = focusWidget();
    return f && (f == Dlg_.AEdit || Dlg_.AEdit->isAncestorOf(f));
}

void TSharpBlurFullScreen::keyPressEvent(QKeyEvent *e)
{
    const int k = e->key();
    if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter)
        return; // closes on key up
    if (KeysBlocked()) {
        QDialog::keyPressEvent(e);
        return;
    }
    const bool arrows = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down ||
                        k == Qt::Key_PageUp || k == Qt::Key_PageDown;
    if (k == Qt::Key_Plus || k == Qt::Key_Equal) {
        ZoomIn();
    } else if (k == Qt::Key_Minus) {
        ZoomOut();
    } else if (k == Qt::Key_Space || k == Qt::Key_B || k == Qt::Key_0) {
        ShowFitted();
    } else if (k >= Qt::Key_1 && k <= Qt::Key_9) {
        ZoomToPercent((k - Qt::Key_0) * 100);
    } else if (k == Qt::Key_A) {
        ZoomToPercent(100);
    } else if (arrows) {
        const int dx = k == Qt::Key_Left ? -100 : k == Qt::Key_Right ? 100 : 0;
        const int dy = k == Qt::Key_Up      ? -100
                       : k == Qt::Key_Down  ? 100
                       : k == Qt::Key_PageUp ? -500
                       : k == Qt::Key_PageDown ? 500
                                               : 0;
        ScrollBy(dx, dy);
    } else {
        QDialog::keyPressEvent(e);
    }
}

void TSharpBlurFullScreen::keyReleaseEvent(QKeyEvent *e)
{
    const int k = e->key();
    if ((k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) && !e->isAutoRepeat()) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(e);
}
