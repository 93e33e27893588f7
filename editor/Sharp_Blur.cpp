#include "editor/Sharp_Blur.h"

#include "editor/EditorGeometry.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "editor/SharpBlurFullScreen.h"
#include "editor/effects/SharpBlur.h"
#include "platform/imaging/Geometry.h"
#include "platform/imaging/Resample.h"
#include "view/PicView.h"
#include "shell/KorvexTrackBar.h"
#include "shell/MyProgressBar.h"
#include "shell/MySpinEdit.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr int kMaxWorking = 1200;
constexpr int kRadiusSlider = 10; // the hidden radius slider's position

// Copies rows x1..x2 of `src` into `dst` (both 24-bit, one size), rows y1..y2.
void CopyRegion(const TPxBitmap &src, TPxBitmap &dst, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(dst.Row24(y) + r.left(), src.Row24(y) + r.left(), size_t(r.width()) * 3);
}

} // namespace

double SharpBlurZoomIn(double z)
{
    if (z >= 2000)
        return z;
    if (z >= 100 && z < 1000 && std::fmod(z, 100) == 0)
        return z + 100;
    if (z == 1000)
        return 1500;
    if (z == 1500)
        return 2000;
    return std::min(2000.0, z + 100);
}

double SharpBlurZoomOut(double z)
{
    if (z <= 100)
        return z;
    if (z == 2000)
        return 1500;
    if (z == 1500)
        return 1000;
    return std::max(100.0, z - 100);
}

int SharpBlurDebounce(int mode, bool fullScreen)
{
    if (fullScreen)
        return 1000;
    return mode == 0 ? 10 : 500;
}

TSharp_Blur::TSharp_Blur(TimgFrame &frame, TProgramSettings &settings, int mode)
    : QDialog(frame.Owner()), Mode(mode), Frame_(frame), Settings_(settings)
{
    // 1. A stored choice of the never-offered third operation becomes sharpen.
    if (Settings_.LastSharpFun == 1)
        Settings_.LastSharpFun = 0;
    setWindowTitle(Mode == 1 ? QStringLiteral("油画") : Mode == 2 ? QStringLiteral("素描") : QStringLiteral("锐化 / 模糊"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // 2. The source: a copy, so that the picture stays untouched until OK.
    TPicView &v = *Frame_.Pic;
    IsSelection = Mode == 0 && v.Selected();
    if (IsSelection) {
        SelRect_ = QRect(QPoint(v.SelX1(), v.SelY1()), QPoint(v.SelX2(), v.SelY2()));
        Source_ = PxCrop(v.Bitmap(), PxRectInclusive(v.SelX1(), v.SelY1(), v.SelX2(), v.SelY2()));
    } else {
        Source_ = v.Bitmap();
    }
    // A picture in another format is worked on as 24-bit (OK stores it so, inside the step).
    if (Source_.PixelFormat() != px24bit)
        Source_.ConvertTo24Bit();
    BuildControls();
}

TSharp_Blur::~TSharp_Blur()
{
    StopFullWorker();
    delete FullScreen;
}

void TSharp_Blur::BuildControls()
{
    Pic = new TPicView(this);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFrameShape(QFrame::NoFrame);
    Pic->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Pic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Pic->SetBackgroundColor(QColor(192, 192, 192));
    Pic->SetEnableAlphaChannel(true);
    Pic->SetMouseInteract(miScroll);
    Pic->SetRightClickToDrag(true);
    Pic->SetWheelAction(mwNone);
    Pic->Proc().SetAutoUndo(false);
    Pic->Proc().SetUndoLimit(0);

    PAN2 = new QGroupBox(QStringLiteral("导航器"), this);
    NavPic = new TPicView(PAN2);
    NavPic->setObjectName(QStringLiteral("NavPic"));
    NavPic->setFrameShape(QFrame::NoFrame);
    NavPic->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NavPic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NavPic->SetMouseInteract(miSelect);
    NavPic->SetSelectionSizeable(false);
    NavPic->SetWheelAction(mwNone);
    NavPic->Proc().SetAutoUndo(false);
    NavPic->setGeometry(9, 20, 300, 203);
    BntZI = new QToolButton(PAN2);
    BntZI->setText(QStringLiteral("+"));
    BntZI->setToolTip(QStringLiteral("放大"));
    BntZI->setGeometry(9, 226, 24, 22);
    ZoomTxt = new QLabel(QStringLiteral("100%"), PAN2);
    ZoomTxt->setAlignment(Qt::AlignCenter);
    ZoomTxt->setGeometry(36, 226, 60, 22);
    BntZO = new QToolButton(PAN2);
    BntZO->setText(QStringLiteral("-"));
    BntZO->setToolTip(QStringLiteral("缩小"));
    BntZO->setGeometry(99, 226, 24, 22);
    BntFullSreen = new QToolButton(PAN2);
    BntFullSreen->setText(QStringLiteral("全屏"));
    BntFullSreen->setToolTip(QStringLiteral("全屏预览"));
    BntFullSreen->setGeometry(250, 226, 59, 22);

    PAN1 = new QWidget(this);
    ChkSharpen = new QRadioButton(QStringLiteral("锐化"), PAN1);
    ChkSharpen->setGeometry(9, 4, 90, 22);
    ChkSharpen->setChecked(true);
    ChkBlur = new QRadioButton(QStringLiteral("模糊"), PAN1);
    ChkBlur->setGeometry(110, 4, 90, 22);
    Label6 = new QLabel(QStringLiteral("数量："), PAN1);
    Label6->setGeometry(9, 36, 50, 22);
    ASlider = new TKorvexTrackBar(PAN1);
    ASlider->setObjectName(QStringLiteral("ASlider"));
    ASlider->setRange(0, 100);
    ASlider->setGeometry(55, 34, 170, 26);
    AEdit = new TMySpinEdit(PAN1);
    AEdit->SetMinValue(0);
    AEdit->SetMaxValue(100);
    AEdit->setGeometry(230, 36, 50, 22);
    AReset = new QPushButton(QStringLiteral("X"), PAN1);
    AReset->setGeometry(284, 36, 22, 22);
    AReset->hide();
    BntPreview = new QPushButton(QStringLiteral("按下以查看原始图像"), PAN1);
    BntPreview->setGeometry(9, 72, 180, 26);
    ChkKeepSettings = new QCheckBox(QStringLiteral("保存设置"), PAN1);
    ChkKeepSettings->setToolTip(QStringLiteral("记录设置以方便下次使用"));
    ChkKeepSettings->setGeometry(9, 108, 150, 22);
    BntOK = new QPushButton(QStringLiteral("确定"), PAN1);
    BntOK->setDefault(true);
    BntOK->setGeometry(136, 146, 80, 26);
    BntCancel = new QPushButton(QStringLiteral("取消"), PAN1);
    BntCancel->setGeometry(222, 146, 80, 26);

    ProcessPanel = new QWidget(Pic);
    ProcessPanel->setGeometry(0, 0, 300, 17);
    PBar = new TMyProgressBar(ProcessPanel);
    PBar->setGeometry(0, 0, 300, 17);
    ProcessPanel->hide();

    SliderTimer = new QTimer(this);
    SliderTimer->setSingleShot(true);
    // While the full-screen preview is up, the whole picture is recomputed instead.
    connect(SliderTimer, &QTimer::timeout, this, [this] {
        SliderTimer->stop();
        if (FullScreenActive)
            StartFullComputation();
        else
            ComputePreview();
    });
    FullScreenTimer = new QTimer(this);
    FullScreenTimer->setSingleShot(true);
    connect(FullScreenTimer, &QTimer::timeout, this, [this] {
        FullScreenTimer->stop();
        if (FullScreen)
            FullScreen->reject();
        else
            BntFullSreenClick();
    });
    FullPoll_ = new QTimer(this);
    FullPoll_->setInterval(30);
    connect(FullPoll_, &QTimer::timeout, this, [this] { FullPollTimer(); });

    connect(ASlider, &QSlider::valueChanged, this, [this](int v) {
        if (!Ready)
            return;
        AEdit->SetValue(v);
        AReset->setVisible(v != 0);
        RestartSliderTimer();
    });
    AEdit->OnChange = [this] {
        if (Ready && ASlider->value() != AEdit->Value())
            ASlider->setValue(AEdit->Value());
    };
    connect(AReset, &QPushButton::clicked, this, [this] { ASlider->setValue(0); });
    connect(ASlider, &TKorvexTrackBar::MouseWheelUp, this, [this] { ASlider->setValue(ASlider->value() + 1); });
    connect(ASlider, &TKorvexTrackBar::MouseWheelDown, this, [this] { ASlider->setValue(ASlider->value() - 1); });
    for (QRadioButton *r : {ChkSharpen, ChkBlur})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && Ready)
                RestartSliderTimer();
        });
    connect(BntPreview, &QPushButton::pressed, this, [this] {
        RestoreVisibleOriginal();
        OriginalShown = true;
    });
    connect(BntPreview, &QPushButton::released, this, [this] {
        OriginalShown = false;
        ComputePreview();
    });
    connect(Pic, &TPicView::OnMouseDown, this, [this](QMouseEvent *) {
        RestoreVisibleOriginal();
        OriginalShown = true;
    });
    connect(Pic, &TPicView::OnMouseUp, this, [this](QMouseEvent *) {
        OriginalShown = false;
        ComputePreview();
    });
    connect(Pic, &TPicView::OnViewChange, this, [this] { SyncNavigator(); });
    connect(Pic, &TPicView::OnDblClick, this, [this](QMouseEvent *) { FullScreenTimer->start(200); });
    connect(BntFullSreen, &QToolButton::clicked, this, [this] { BntFullSreenClick(); });
    connect(NavPic, &TPicView::OnSelectionChanging, this, [this] {
        if (SyncingNav_ || !NavPic->Selected() || NavPic->ImageWidth() < 1)
            return;
        const double ratio = double(Pic->ImageWidth()) / NavPic->ImageWidth();
        RestoreVisibleOriginal();
        Pic->SetViewXY(int(std::lround(NavPic->SelX1() * ratio * Pic->ZoomFactor())),
                       int(std::lround(NavPic->SelY1() * ratio * Pic->ZoomFactor())));
        ComputePreview();
    });
    connect(NavPic, &TPicView::OnSelectionChange, this, [this] { SyncNavigator(); });
    connect(BntZI, &QToolButton::clicked, this, [this] { ZoomPreview(SharpBlurZoomIn(Pic->Zoom())); });
    connect(BntZO, &QToolButton::clicked, this, [this] { ZoomPreview(SharpBlurZoomOut(Pic->Zoom())); });
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSharp_Blur::ApplyLayout()
{
    QRect monitor(0, 0, 1920, 1080);
    if (MainWin) {
        const TEditorScreens screens = TMainWin::CurrentScreens();
        monitor = MonitorOfPoint(screens.Monitors, MainWin->frameGeometry().center());
    }
    if (monitor.width() < 1001) {
        PAN1->setGeometry(755 - 318, 447 - 180, 318, 180);
        PAN2->setGeometry(PAN1->x(), PAN1->y() - 20 - 252, 318, 252);
        Pic->setGeometry(4, 4, PAN1->x() - 2 - 4, 436);
        TMainWin::SetFormClientSize(this, 760, 450);
    } else {
        Pic->setGeometry(8, 8, 618, 520);
        PAN2->setGeometry(634, 8, 318, 252);
        PAN1->setGeometry(634, 348, 318, 180);
        TMainWin::SetFormClientSize(this, 960, 536);
    }
    setFixedSize(size());
    if (MainWin)
        MainWin->CenterFormOnMonitor(this);
}

void TSharp_Blur::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TSharp_Blur::FormShow()
{
    SetBusyCursor();
    try {
        // 3.
        Pic->SetBitmap(Source_);
        const QSize nav = FitSizeInBox(Source_.Width(), Source_.Height(), NavPic->ClientWidth(), NavPic->ClientHeight());
        NavPic->SetBitmap(PxResample(Source_, std::max(1, nav.width()), std::max(1, nav.height()),
                                     int64_t(Source_.Width()) * Source_.Height() > 4999999 ? rfFastLinear : rfLanczos1));
        // 4.
        ApplyLayout();
        Pic->SetZoom(100);
        // The picture centred in the preview.
        Pic->SetViewXY((Source_.Width() - Pic->ClientWidth()) / 2, (Source_.Height() - Pic->ClientHeight()) / 2);
        // 5.
        if (Mode == 0) {
            (Settings_.LastSharpFun == 0 ? ChkSharpen : ChkBlur)->setChecked(true);
        } else {
            ChkSharpen->hide();
            ChkBlur->hide();
            ASlider->setRange(0, 10);
            AEdit->SetMaxValue(10);
            // The effect is computed at most 1200 x 1200 and scaled back on OK.
            if (Source_.Width() > kMaxWorking || Source_.Height() > kMaxWorking) {
                const QSize r = FitSizeInBox(Source_.Width(), Source_.Height(), kMaxWorking, kMaxWorking);
                Working_ = PxResample(Source_, r.width(), r.height(), rfLanczos2);
            } else {
                Working_ = Source_;
            }
            if (Mode == 2)
                MakeSketchBase(Working_);
        }
        SyncNavigator();
        // 7.
        int amount = 0;
        if (Mode == 0 && Settings_.SBKeepSettings) {
            ChkKeepSettings->setChecked(true);
            Settings_.LastSharpBlur = std::clamp(Settings_.LastSharpBlur, 0, 100);
            Settings_.LastUnSharpAmt = std::clamp(Settings_.LastUnSharpAmt, 1, 500);
            amount = Settings_.LastSharpBlur;
        } else if (Mode == 1) {
            ChkKeepSettings->setChecked(Settings_.OilKeepSettings);
            if (Settings_.OilKeepSettings)
                Settings_.LastOilifyAmount = std::clamp(Settings_.LastOilifyAmount, 0, 10);
            amount = Settings_.OilKeepSettings ? Settings_.LastOilifyAmount : 4;
        } else if (Mode == 2) {
            ChkKeepSettings->setChecked(Settings_.EdgeKeepSettings);
            if (Settings_.EdgeKeepSettings)
                Settings_.LastEdgeAmount = std::clamp(Settings_.LastEdgeAmount, 0, 10);
            amount = Settings_.EdgeKeepSettings ? Settings_.LastEdgeAmount : 4;
        }
        SetAmount(amount);
        Ready = true;
        if (Mode != 0 || Settings_.SBKeepSettings)
            ComputePreview();
        Pic->SetCursor(1225);
    } catch (...) {
    }
    Ready = true;
    SetDefaultCursor();
}

int TSharp_Blur::Amount() const { return ASlider->value(); }

void TSharp_Blur::SetAmount(int amount)
{
    ASlider->setValue(amount);
    AEdit->SetValue(ASlider->value());
    AReset->setVisible(ASlider->value() != 0);
}

void TSharp_Blur::RestartSliderTimer()
{
    SliderTimer->stop();
    SliderTimer->setInterval(0);
    SliderTimer->setInterval(SharpBlurDebounce(Mode, FullScreenActive));
    SliderTimer->start();
}

QRect TSharp_Blur::PreviewRegion() const
{
    const int w = Pic->ImageWidth(), h = Pic->ImageHeight();
    const int x1 = std::max(0, Pic->XScr2Bmp(0) - 10), y1 = std::max(0, Pic->YScr2Bmp(0) - 10);
    const int x2 = std::min(w - 1, Pic->XScr2Bmp(Pic->ClientWidth() - 1) + 10);
    const int y2 = std::min(h - 1, Pic->YScr2Bmp(Pic->ClientHeight() - 1) + 10);
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

void TSharp_Blur::RestoreVisibleOriginal()
{
    try {
        const QRect r = PreviewRegion();
        if (r.isEmpty() || Pic->Bitmap().PixelFormat() != px24bit)
            return;
        CopyRegion(Source_, Pic->Bitmap(), r);
        Pic->Update();
    } catch (...) {
    }
}

void TSharp_Blur::ComputePreview()
{
    if (!Ready || OriginalShown || Running_ || FullScreenActive)
        return;
    try {
        SliderTimer->stop();
        TPxBitmap &out = Pic->Bitmap();
        const QRect r = PreviewRegion();
        if (r.isEmpty() || out.PixelFormat() != px24bit || Source_.PixelFormat() != px24bit)
            return;
        const int a = Amount();
        if (Mode == 0) {
            if (ChkSharpen->isChecked()) {
                SharpenRect(Source_, out, r.left(), r.top(), r.right(), r.bottom(), 4, a);
            } else {
                CopyRegion(Source_, out, r);
                GaussianBlurRect(out, r.left(), r.top(), r.right(), r.bottom(), BlurRadiusOfAmount(a));
            }
        } else if (a == 0) {
            CopyRegion(Source_, out, r);
        } else {
            const double ratio = double(Working_.Width()) / Source_.Width();
            const QRect wr = QRect(QPoint(int(std::nearbyint(r.left() * ratio)), int(std::nearbyint(r.top() * ratio))),
                                   QPoint(int(std::nearbyint(r.right() * ratio)), int(std::nearbyint(r.bottom() * ratio))))
                                 .intersected(QRect(0, 0, Working_.Width(), Working_.Height()));
            TPxBitmap part = PxCrop(Working_, PxRectInclusive(wr.left(), wr.top(), wr.right(), wr.bottom()));
            if (part.Empty())
                return;
            if (Mode == 1)
                OilPaint(part, 0, 0, part.Width() - 1, part.Height() - 1, a, 50);
            else
                ApplyGammaToChannels(part, 7, SketchGammaOfAmount(a));
            const TPxBitmap big = PxResample(part, r.width(), r.height(), rfFastLinear);
            if (big.Empty())
                return;
            for (int y = 0; y < r.height(); ++y)
                std::memcpy(out.Row24(r.top() + y) + r.left(), big.Row24(y), size_t(r.width()) * 3);
        }
        Pic->Update();
    } catch (...) {
    }
}

void TSharp_Blur::SyncNavigator()
{
    if (SyncingNav_ || NavPic->ImageWidth() < 1 || Pic->ImageWidth() < 1)
        return;
    SyncingNav_ = true;
    try {
        const QRect v(QPoint(std::max(0, Pic->XScr2Bmp(0)), std::max(0, Pic->YScr2Bmp(0))),
                      QPoint(std::min(Pic->ImageWidth() - 1, Pic->XScr2Bmp(Pic->ClientWidth() - 1)),
                             std::min(Pic->ImageHeight() - 1, Pic->YScr2Bmp(Pic->ClientHeight() - 1))));
        const double rx = double(NavPic->ImageWidth()) / Pic->ImageWidth();
        const double ry = double(NavPic->ImageHeight()) / Pic->ImageHeight();
        NavPic->Select(int(std::lround(v.left() * rx)), int(std::lround(v.top() * ry)),
                       int(std::lround((v.right() + 1) * rx)), int(std::lround((v.bottom() + 1) * ry)));
    } catch (...) {
    }
    SyncingNav_ = false;
}

void TSharp_Blur::ZoomPreview(double zoom)
{
    if (zoom == Pic->Zoom())
        return;
    {
        TPicViewLock lock(*Pic);
        RestoreVisibleOriginal();
        Pic->ZoomAt(Pic->ClientWidth() / 2, Pic->ClientHeight() / 2, zoom);
        ComputePreview();
    }
    ZoomTxt->setText(QString::number(std::lround(Pic->Zoom())) + QStringLiteral(" %"));
}

void TSharp_Blur::keyPressEvent(QKeyEvent *e)
{
    if (Running_)
        return;
    const int k = e->key();
    if (k == Qt::Key_Plus || k == Qt::Key_Equal) {
        ZoomPreview(SharpBlurZoomIn(Pic->Zoom()));
    } else if (k == Qt::Key_Minus) {
        ZoomPreview(SharpBlurZoomOut(Pic->Zoom()));
    } else if (k >= Qt::Key_1 && k <= Qt::Key_9) {
        ZoomPreview((k - Qt::Key_0) * 100.0);
    } else if (k == Qt::Key_A || k == Qt::Key_Space) {
        ZoomPreview(100);
    } else if (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down ||
               k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
        RestoreVisibleOriginal();
        const int dx = k == Qt::Key_Left ? -100 : k == Qt::Key_Right ? 100 : 0;
        const int dy = k == Qt::Key_Up ? -100 : k == Qt::Key_Down ? 100 : k == Qt::Key_PageUp ? -500 : k == Qt::Key_PageDown ? 500 : 0;
        Pic->SetViewXY(Pic->ViewX() + dx, Pic->ViewY() + dy);
        ComputePreview();
    } else if (k == Qt::Key_Escape) {
        return; // on key up, as the dialog reacts to it
    } else {
        QDialog::keyPressEvent(e);
    }
}

void TSharp_Blur::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && !Running_) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(e);
}

void TSharp_Blur::closeEvent(QCloseEvent *e)
{
    if (Running_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TSharp_Blur::done(int r)
{
    if (Running_)
        return;
    SliderTimer->stop();
    FullScreenTimer->stop();
    StopFullWorker();
    WriteSettings();
    QDialog::done(r);
}

void TSharp_Blur::WriteSettings()
{
    const bool keep = ChkKeepSettings->isChecked();
    if (Mode == 0) {
        Settings_.LastSharpFun = ChkSharpen->isChecked() ? 0 : 2;
        Settings_.SBKeepSettings = keep;
        Settings_.LastSharpBlur = keep ? Amount() : 0;
        Settings_.LastUnSharpAmt = keep ? int(std::nearbyint(SliderToRadius(kRadiusSlider) * 10)) : 10;
    } else if (Mode == 1) {
        Settings_.OilKeepSettings = keep;
        Settings_.LastOilifyAmount = keep ? Amount() : 4;
    } else {
        Settings_.EdgeKeepSettings = keep;
        Settings_.LastEdgeAmount = keep ? Amount() : 4;
    }
}

TPxBitmap TSharp_Blur::ComputeWhole(int a, bool sharpen, const std::atomic<bool> &cancel,
                                     std::atomic<int> &progress) const
{
    auto report = [&progress](int p) { progress.store(std::clamp(p, 0, 100)); };
    if (Mode == 0) {
        TPxBitmap out = Source_;
        const int x2 = out.Width() - 1, y2 = out.Height() - 1;
        if (sharpen)
            SharpenRect(Source_, out, 0, 0, x2, y2, 4, a, &cancel, report);
        else
            GaussianBlurRect(out, 0, 0, x2, y2, BlurRadiusOfAmount(a), &cancel, report);
        return out;
    }
    TPxBitmap out = Working_;
    if (Mode == 1)
        OilPaint(out, 0, 0, out.Width() - 1, out.Height() - 1, a, 50, &cancel, report);
    else
        ApplyGammaToChannels(out, 7, SketchGammaOfAmount(a), &cancel);
    if (cancel.load())
        return {};
    if (out.Width() != Source_.Width() || out.Height() != Source_.Height())
        out = PxResample(out, Source_.Width(), Source_.Height(), rfLanczos2);
    return out;
}

void TSharp_Blur::BntOKClick()
{
    if (Running_)
        return;
    SetBusyCursor();
    SliderTimer->stop();
    if (Amount() == 0) {
        SetDefaultCursor();
        accept();
        return;
    }
    Running_ = true;
    ProcessPanel->move((Pic->width() - ProcessPanel->width()) / 2, (Pic->height() - ProcessPanel->height()) / 2);
    PBar->SetPosition(0);
    ProcessPanel->show();
    for (QWidget *w : {static_cast<QWidget *>(BntOK), static_cast<QWidget *>(BntCancel),
                       static_cast<QWidget *>(BntPreview), static_cast<QWidget *>(ChkKeepSettings)})
        w->setEnabled(false);
    // The whole picture is computed on a worker into a copy; this thread shows the progress
    // and takes the finished result in.
    std::atomic<bool> cancel{false}, finished{false};
    std::atomic<int> progress{0};
    TPxBitmap result;
    bool failed = false;
    const int amount = Amount();
    const bool sharpen = ChkSharpen->isChecked();
    StopFullWorker();
    // A whole result of the full-screen preview with these very values is used as it is.
    const bool cached = FullKey_.Valid && FullKey_ == CurrentKey() && FullResult_.Width() == Source_.Width() &&
                        FullResult_.Height() == Source_.Height();
    if (cached) {
        result = FullResult_;
        finished.store(true);
    }
    std::thread worker;
    if (!cached)
        worker = std::thread([&] {
        try {
            result = ComputeWhole(amount, sharpen, cancel, progress);
        } catch (...) {
            failed = true;
        }
        finished.store(true);
    });
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            const int p = progress.load();
            if (p != PBar->Position())
                PBar->SetPosition(p);
            if (finished.load())
                loop.quit();
        });
        poll.start(30);
        if (!finished.load())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (worker.joinable())
        worker.join();
    bool ok = false;
    if (!failed && !result.Empty()) {
        try {
            TPicView &v = *Frame_.Pic;
            TPicProc &proc = v.Proc();
            proc.SetAutoUndo(false);
            proc.SaveUndo("SB");
            if (IsSelection) {
                // Written back through the selection's shape.
                TPxBitmap &pic = v.Bitmap();
                if (pic.PixelFormat() != px24bit)
                    pic.ConvertTo24Bit();
                for (int y = 0; y < result.Height(); ++y)
                    for (int x = 0; x < result.Width(); ++x) {
                        const int px = SelRect_.left() + x, py = SelRect_.top() + y;
                        if (v.IsPointInsideSelection(px, py))
                            pic.Row24(py)[px] = result.Row24(y)[x];
                    }
                v.ImageChange();
            } else {
                if (const TPxMask *a = v.Bitmap().AlphaChannelPtr();
                    a && a->Width == result.Width() && a->Height == result.Height() && !result.HasAlphaChannel()) {
                    result.AlphaChannel() = *a;
                    result.AlphaChannelPtr()->SyncFull();
                }
                v.Bitmap() = std::move(result);
                v.ImageChange();
            }
            proc.SetAutoUndo(true);
            ok = true;
        } catch (...) {
            Frame_.Pic->Proc().SetAutoUndo(true);
        }
    }
    if (PBar->Position() == 0) {
        PBar->SetPosition(100);
        QThread::msleep(50);
    }
    ProcessPanel->hide();
    Running_ = false;
    for (QWidget *w : {static_cast<QWidget *>(BntOK), static_cast<QWidget *>(BntCancel),
                       static_cast<QWidget *>(BntPreview), static_cast<QWidget *>(ChkKeepSettings)})
        w->setEnabled(true);
    SetDefaultCursor();
    if (!ok) {
        Frame_.ShowMessageDialog(TimgFrame::NoMemoryText(), QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    BringApplicationToFront();
    accept();
}

// ---- Full-screen preview --------------------------------------------------------------

QColor TSharp_Blur::EditorBackground() const { return Frame_.Pic->BackgroundColor(); }

TFullScreenKey TSharp_Blur::CurrentKey() const
{
    const int op = Mode == 0 ? (ChkSharpen->isChecked() ? 0 : 2) : Mode;
    return TFullScreenKey{true, op, Amount(), kRadiusSlider};
}

void TSharp_Blur::StopFullWorker()
{
    FullCancel_.store(true);
    if (FullWorker_.joinable())
        FullWorker_.join();
    if (FullPoll_)
        FullPoll_->stop();
    FullOut_ = TPxBitmap();
}

void TSharp_Blur::StartFullComputation()
{
    StopFullWorker();
    const TFullScreenKey key = CurrentKey();
    auto fit = [this](const TPxBitmap &full) {
        return FittedSize_ == QSize(full.Width(), full.Height())
                   ? full
                   : PxResample(full, FittedSize_.width(), FittedSize_.height(), rfLanczos1);
    };
    if (FullKey_ == key && FullResult_.Width() == Source_.Width() && FullResult_.Height() == Source_.Height()) {
        if (FullScreen)
            FullScreen->ResultChanged();
        return;
    }
    // A new whole result is computed on a worker, which also makes its fitted copy; the poll
    // timer takes both in.
    FullCancel_.store(false);
    FullDone_.store(false);
    FullProgress_.store(0);
    FullFailed_ = false;
    FullRunKey_ = key;
    if (FullScreen)
        FullScreen->ShowProgress(0);
    FullWorker_ = std::thread([this, key, fit] {
        try {
            TPxBitmap out = key.Amount == 0 ? Source_ : ComputeWhole(key.Amount, key.Operation == 0, FullCancel_, FullProgress_);
            if (!FullCancel_.load() && !out.Empty()) {
                TPxBitmap fitted = fit(out);
                FullOut_ = std::move(out);
                FitOut_ = std::move(fitted);
            }
        } catch (...) {
            FullFailed_ = true;
        }
        FullDone_.store(true);
    });
    FullPoll_->start();
}

void TSharp_Blur::FullPollTimer()
{
    if (!FullWorker_.joinable()) {
        FullPoll_->stop();
        return;
    }
    if (FullScreen)
        FullScreen->ShowProgress(FullProgress_.load());
    if (!FullDone_.load())
        return;
    FullWorker_.join();
    FullPoll_->stop();
    if (FullCancel_.load() || FullFailed_ || FullOut_.Empty() || FitOut_.Empty()) {
        FullOut_ = TPxBitmap();
        FitOut_ = TPxBitmap();
        if (FullScreen)
            FullScreen->HideProgress();
        return;
    }
    FullResult_ = std::move(FullOut_);
    FitResult_ = std::move(FitOut_);
    FullOut_ = TPxBitmap();
    FitOut_ = TPxBitmap();
    FullKey_ = FullRunKey_;
    if (FullScreen) {
        FullScreen->ShowProgress(100);
        FullScreen->ResultChanged();
        QTimer::singleShot(50, this, [this, w = QPointer<TSharpBlurFullScreen>(FullScreen)] {
            if (w && !FullRunning())
                w->HideProgress();
        });
    }
}

void TSharp_Blur::LendAmountControls(bool toWindow)
{
    if (toWindow) {
        if (!FullScreen || !Lent_.empty())
            return;
        for (QWidget *w : {static_cast<QWidget *>(Label6), static_cast<QWidget *>(ASlider),
                           static_cast<QWidget *>(AEdit), static_cast<QWidget *>(AReset)}) {
            Lent_.push_back({w, w->geometry(), w->isVisibleTo(PAN1)});
            const QRect g = w->geometry();
            w->setParent(FullScreen->ControlPanel);
            w->move(g.x(), std::max(0, g.y() - 36));
            w->setVisible(Lent_.back().Visible);
        }
        return;
    }
    for (const TLent &l : Lent_) {
        l.Widget->setParent(PAN1);
        l.Widget->setGeometry(l.Geometry);
        l.Widget->setVisible(l.Widget == AReset ? Amount() != 0 : l.Visible);
    }
    Lent_.clear();
}

void TSharp_Blur::BntFullSreenClick()
{
    if (FullScreenActive || Running_ || !Ready)
        return;
    try {
        FullScreenActive = true;
        SetBusyCursor();
        SliderTimer->stop();
        QRect monitor;
        if (MainWin)
            monitor = MonitorOfPoint(TMainWin::CurrentScreens().Monitors, frameGeometry().center());
        if (monitor.isEmpty()) {
            QScreen *screen = QGuiApplication::screenAt(frameGeometry().center());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            monitor = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        }
        const int w = Source_.Width(), h = Source_.Height();
        FittedSize_ = w <= monitor.width() && h <= monitor.height() ? QSize(w, h)
                                                                    : FitSizeInBox(w, h, monitor.width(), monitor.height());
        if (FitOriginal_.Empty())
            FitOriginal_ = FittedSize_ == QSize(w, h) ? Source_
                                                      : PxResample(Source_, FittedSize_.width(), FittedSize_.height(), rfLanczos1);
        if (FitResult_.Width() != FittedSize_.width() || FitResult_.Height() != FittedSize_.height())
            FitResult_ = TPxBitmap();
        FullScreen = new TSharpBlurFullScreen(*this, monitor);
        // Mode 0 opens at the preview's zoom, centred on the same picture point.
        if (Mode == 0) {
            LastZoom = Pic->Zoom();
            LastCenter = QPointF(Pic->XScr2BmpF(Pic->ClientWidth() / 2.0), Pic->YScr2BmpF(Pic->ClientHeight() / 2.0));
        }
        LendAmountControls(true);
        connect(FullScreen, &QDialog::finished, this, [this] { CloseFullScreen(); });
        // Shown first, so that the view has its size when it is centred.
        FullScreen->show();
        StartFullComputation();
        if (LastZoom >= 100)
            FullScreen->ShowFull(LastZoom, LastCenter.x(), LastCenter.y());
        else
            FullScreen->ShowFitted();
        SetDefaultCursor();
        FullScreen->raise();
        FullScreen->activateWindow();
        FullScreen->View->setFocus();
    } catch (...) {
        SetDefaultCursor();
        CloseFullScreen();
    }
}

void TSharp_Blur::CloseFullScreen()
{
    if (!FullScreen) {
        FullScreenActive = false;
        return;
    }
    TSharpBlurFullScreen *w = FullScreen;
    FullScreenTimer->stop();
    SliderTimer->stop();
    StopFullWorker();
    const bool full = !w->Fitted() && w->Zoom() >= 100;
    double cx = 0, cy = 0;
    if (full) {
        LastZoom = w->Zoom();
        w->ViewCentre(cx, cy);
        LastCenter = QPointF(cx, cy);
    } else {
        LastZoom = 0;
        LastCenter = QPointF();
    }
    FullScreenActive = false;
    LendAmountControls(false);
    FullScreen = nullptr;
    w->hide();
    w->deleteLater();
    BringApplicationToFront();
    try {
        TPicViewLock lock(*Pic);
        Pic->SetBitmap(Source_);
        if (full) {
            // The preview shows the same zoom, centred on the same picture point.
            Pic->SetZoom(LastZoom);
            Pic->SetViewXY(int(std::lround(cx * LastZoom / 100 - Pic->ClientWidth() / 2.0)),
                           int(std::lround(cy * LastZoom / 100 - Pic->ClientHeight() / 2.0)));
            ZoomTxt->setText(QString::number(std::lround(Pic->Zoom())) + QStringLiteral(" %"));
        }
        ComputePreview();
    } catch (...) {
    }
    SyncNavigator();
    BntOK->setFocus();
}
