#include "formats/dialogs/MyFullPreview.h"

#include "formats/dialogs/PreviewPair.h"
#include "formats/dialogs/SaveOptionsLogic.h"
#include "view/PicView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

QToolButton *SpeedButton(QWidget *parent, const QString &glyph)
{
    auto *b = new QToolButton(parent);
    b->setText(glyph);
    b->setAutoRaise(true);
    b->setFixedSize(28, 26);
    return b;
}

} // namespace

TMyFullPreview::TMyFullPreview(QWidget *owner, int monitorIndex) : QDialog(owner)
{
    setObjectName(QStringLiteral("MyFullPreview"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    const QList<QScreen *> screens = QGuiApplication::screens();
    MonitorIndex = std::clamp(monitorIndex, 0, int(screens.size()) - 1);
    if (!screens.isEmpty()) {
        setScreen(screens[MonitorIndex]);
        setGeometry(screens[MonitorIndex]->geometry());
    }

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(37);
    Label3 = new QLabel(QStringLiteral("原文件大小："), Panel1);
    oldFileSizeText = new QLabel(Panel1);
    Label24 = new QLabel(QStringLiteral("新文件大小："), Panel1);
    NewFileSizeText = new QLabel(Panel1);
    BntClose = new QPushButton(QStringLiteral("关闭"), Panel1);
    ControlPanel = new QWidget(Panel1);
    BntOriginalSize = SpeedButton(ControlPanel, QStringLiteral("1:1"));
    BestFit = SpeedButton(ControlPanel, QStringLiteral("▭"));
    BntOverPreview = SpeedButton(ControlPanel, QStringLiteral("◧"));
    BntZoomIn = SpeedButton(ControlPanel, QStringLiteral("+"));
    BntZoomOut = SpeedButton(ControlPanel, QStringLiteral("−"));
    int x = 0;
    for (QToolButton *b : {BntOriginalSize, BestFit, BntOverPreview, BntZoomIn, BntZoomOut}) {
        b->move(x, 0);
        x += b->width() + 2;
    }
    ControlPanel->setFixedSize(x, 26);

    Panel3 = new QWidget(this);
    LabelLeft = new QLabel(Panel3);
    LabelRight = new QLabel(Panel3);
    ZoomLabel = new QLabel(QStringLiteral("100%"), Panel3);
    Pic1 = new TPicView(Panel3);
    Pic2 = new TPicView(Panel3);
    Pic3 = new TPicView(Panel3);
    Pic3->hide();
    MouseInteractTimer = new QTimer(this);
    MouseInteractTimer->setSingleShot(true);
    Pair = new TPreviewPair(Pic1, Pic2, Pic3, ZoomLabel, this);
    for (TPicView *v : {Pic1, Pic2, Pic3})
        v->SetMouseInteract(miNone); // until the timer gives them scrolling

    connect(BntClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(Pair, &TPreviewPair::CompareRequested, this, &QDialog::accept);
    connect(BntOriginalSize, &QToolButton::clicked, Pair, &TPreviewPair::OriginalSize);
    connect(BestFit, &QToolButton::clicked, Pair, &TPreviewPair::BestFit);
    connect(BntZoomIn, &QToolButton::pressed, this, [this] { Pair->ZoomIn(Pic1); });
    connect(BntZoomOut, &QToolButton::pressed, this, [this] { Pair->ZoomOut(Pic1); });
    connect(BntOverPreview, &QToolButton::pressed, this,
            [this] { Pair->HoldDown(LabelLeft, LabelRight->text(), BntOverPreview); });
    connect(BntOverPreview, &QToolButton::released, this, [this] { Pair->HoldUp(LabelLeft, LeftCaption); });
    connect(MouseInteractTimer, &QTimer::timeout, this, [this] { Pair->SetMouseScrolling(true); });
}

TMyFullPreview::~TMyFullPreview() = default;

void TMyFullPreview::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Activated_) {
        Activated_ = true;
        // Placed once the window has its full-screen size.
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TMyFullPreview::FormActivate()
{
    try {
        oldFileSizeText->setText(FormatFullPreviewSize(SourceSize));
        NewFileSizeText->setText(FormatFullPreviewSize(NewSize));
        Panel1Resize();
        Pair->Detach();
        TPicViewLock l1(*Pic1), l2(*Pic2);
        for (TPicView *v : {Pic1, Pic2})
            TPreviewPair::PlaceCentre(*v, ZoomValue, CenterX, CenterY, Pic1->ClientWidth(), Pic1->ClientHeight());
        Pair->Attach();
    } catch (...) {
        Pair->Attach();
    }
    ZoomLabel->setText(QString::number(std::lround(ZoomValue)) + QLatin1Char('%'));
    Pair->Ready = true;
    MouseInteractTimer->start(200);
}

void TMyFullPreview::FormCloseQuery()
{
    try {
        TPreviewPair::CentrePoint(*Pic1, CenterX, CenterY);
        ZoomValue = std::max(Pic1->Zoom(), 100.0);
    } catch (...) {
    }
}

void TMyFullPreview::ApplyToOpener()
{
    try {
        if (!OpenerLeft || !OpenerRight)
            return;
        const int cw = OpenerLeft->ClientWidth(), ch = OpenerLeft->ClientHeight();
        TPicViewLock l1(*OpenerLeft), l2(*OpenerRight);
        for (TPicView *v : {OpenerLeft, OpenerRight})
            TPreviewPair::PlaceCentre(*v, ZoomValue, CenterX, CenterY, cw, ch);
    } catch (...) {
    }
}

void TMyFullPreview::done(int r)
{
    FormCloseQuery();
    Pair->Ready = false;
    QDialog::done(r);
}

void TMyFullPreview::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    if (!Pair->HandleKey(e))
        QDialog::keyPressEvent(e);
}

void TMyFullPreview::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    Panel1->setGeometry(0, 0, width(), 37);
    Panel3->setGeometry(0, 37, width(), height() - 37);
    Panel1Resize();
    Panel3Resize();
}

void TMyFullPreview::Panel1Resize()
{
    const int w = Panel1->width(), h = Panel1->height();
    BntClose->adjustSize();
    BntClose->move(w - 6 - BntClose->width(), (h - BntClose->height()) / 2);
    const int cx = (w - ControlPanel->width()) / 2;
    ControlPanel->move(cx, (h - ControlPanel->height()) / 2);
    for (QLabel *l : {Label3, oldFileSizeText, Label24, NewFileSizeText})
        l->adjustSize();
    int right = cx - 20;
    oldFileSizeText->move(right - oldFileSizeText->width(), (h - oldFileSizeText->height()) / 2);
    Label3->move(oldFileSizeText->x() - Label3->width(), (h - Label3->height()) / 2);
    const int left = cx + ControlPanel->width() + 20;
    Label24->move(left, (h - Label24->height()) / 2);
    NewFileSizeText->move(left + Label24->width(), (h - NewFileSizeText->height()) / 2);
}

void TMyFullPreview::Panel3Resize()
{
    const int w = Panel3->width(), h = Panel3->height();
    ZoomLabel->adjustSize();
    ZoomLabel->move((w - ZoomLabel->width()) / 2, 0);
    const int vw = (w - 2) / 2, vh = h - 18;
    Pic1->setGeometry(1, 18, vw, vh);
    Pic3->setGeometry(1, 18, vw, vh);
    Pic2->setGeometry(1 + vw, 18, vw, vh);
    LabelLeft->adjustSize();
    LabelRight->adjustSize();
    LabelLeft->move(1 + (vw - LabelLeft->width()) / 2, 0);
    LabelRight->move(1 + vw + (vw - LabelRight->width()) / 2, 0);
}
