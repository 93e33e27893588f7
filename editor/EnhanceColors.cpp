#include "editor/EnhanceColors.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "platform/imaging/ColorOps.h"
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
#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QString GammaText(double g) { return QString::asprintf("%.2f", g); }

// The three rows of the control strip: 84 of its 113 pixels, so that a bottom panel that
// reserves no room on the desktop still leaves the last row free.
constexpr int kRow0 = 2, kRow1 = 30, kRow2 = 58;
constexpr int crMyOpenHand = 1225;

// Copies the inclusive rectangle `r` of `from` into `to` (one size, 24-bit).
void CopyRect(const TPxBitmap &from, TPxBitmap &to, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(to.Row24(y) + r.left(), from.Row24(y) + r.left(), size_t(r.width()) * 3);
}

// Copies the pixels of `from` into `to` (one size, 24-bit) outside the inclusive rectangle.
void CopyOutside(const TPxBitmap &from, TPxBitmap &to, const QRect &skip)
{
    for (int y = 0; y < to.Height(); ++y) {
        if (y < skip.top() || y > skip.bottom()) {
            std::memcpy(to.Row24(y), from.Row24(y), size_t(to.Width()) * 3);
            continue;
        }
        if (skip.left() > 0)
            std::memcpy(to.Row24(y), from.Row24(y), size_t(skip.left()) * 3);
        if (skip.right() + 1 < to.Width())
            std::memcpy(to.Row24(y) + skip.right() + 1, from.Row24(y) + skip.right() + 1,
                        size_t(to.Width() - skip.right() - 1) * 3);
    }
}

} // namespace

TEnhanceColors::TEnhanceColors(TimgFrame &frame, TProgramSettings &settings)
    : QDialog(frame.Owner()), Frame_(frame), Settings_(settings)
{
    setWindowTitle(QStringLiteral("调整颜色")); // FormShow names the lighting mode
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    TPicView &v = *Frame_.Pic;
    HasSelection = v.Selected();
    if (HasSelection) {
        SelRect_ = QRect(QPoint(v.SelX1(), v.SelY1()), QPoint(v.SelX2(), v.SelY2()));
        Target_ = PxCrop(v.Bitmap(), PxRectInclusive(v.SelX1(), v.SelY1(), v.SelX2(), v.SelY2()));
    } else {
        Target_ = v.Bitmap();
    }
    // A picture in another format is adjusted as 24-bit, inside OK's one step.
    if (Target_.PixelFormat() != px24bit)
        Target_.ConvertTo24Bit();
    Target_.RemoveAlphaChannel();

    Panel1 = new QWidget(this);
    Pic0 = new TPicView(Panel1);
    Pic = new TPicView(Panel1);
    for (TPicView *p : {Pic0, Pic}) {
        p->setFrameShape(QFrame::NoFrame);
        p->SetBackgroundColor(v.BackgroundColor());
        p->SetBackgroundStyle(v.BackgroundStyle());
        p->SetMouseInteract(miScroll);
        p->SetWheelAction(mwNone);
        p->Proc().SetAutoUndo(false);
        p->Proc().SetUndoLimit(0);
    }
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic0->SetZoomFilter(rfFastLinear);
    Pic0->hide();
    ProcessPanel = new QLabel(QStringLiteral("正在处理..."), Pic);
    ProcessPanel->setStyleSheet(QStringLiteral("background: #ffffe0; border: 1px solid gray; font-weight: bold;"));
    ProcessPanel->setFixedSize(200, 30);
    ProcessPanel->setAlignment(Qt::AlignCenter);
    PBar = new TMyProgressBar(ProcessPanel);
    PBar->setGeometry(4, 6, 192, 18);
    PBar->hide();
    ProcessPanel->hide();

    CP2 = new QWidget(this);
    B = MakeRow(CP2, QStringLiteral("明暗度："), -100, 100, 0, kRow0);
    C = MakeRow(CP2, QStringLiteral("对比度："), -100, 100, 0, kRow1);
    Label3 = new QLabel(QStringLiteral("灰度："), CP2);
    Label3->setGeometry(0, kRow2 + 2, 60, 22);
    GSlider = new TKorvexTrackBar(CP2);
    GSlider->setRange(0, 1800);
    GSlider->setValue(900);
    GSlider->setGeometry(60, kRow2, 150, 26);
    GEdit = new QLineEdit(QStringLiteral("1.00"), CP2);
    GEdit->setGeometry(214, kRow2 + 2, 44, 22);
    GUD = new TUpDown(CP2);
    GUD->setGeometry(258, kRow2 + 2, 17, 22);
    GReset = new QPushButton(QStringLiteral("X"), CP2);
    GReset->setGeometry(278, kRow2 + 2, 22, 22);
    GReset->hide();
    Red = MakeRow(CP2, QStringLiteral("红色："), -255, 255, 310, kRow0);
    Gr = MakeRow(CP2, QStringLiteral("绿色："), -255, 255, 310, kRow1);
    Blue = MakeRow(CP2, QStringLiteral("蓝色："), -255, 255, 310, kRow2);
    H = MakeRow(CP2, QStringLiteral("色相："), -180, 180, 620, kRow0);
    S = MakeRow(CP2, QStringLiteral("饱和度："), -100, 100, 620, kRow1);
    BntReset = new QPushButton(QStringLiteral("全部重置"), CP2);
    BntReset->setGeometry(680, kRow2, 90, 26);
    BntOriginalSize1 = new QToolButton(CP2);
    BntOriginalSize1->setText(QStringLiteral("1:1"));
    BntOriginalSize1->setToolTip(QStringLiteral("实际大小"));
    BntBestFit1 = new QToolButton(CP2);
    BntBestFit1->setText(QStringLiteral("适合"));
    BntBestFit1->setToolTip(QStringLiteral("最佳缩放"));
    BntSideBySide = new QToolButton(CP2);
    BntSideBySide->setText(QStringLiteral("并排"));
    BntSideBySide->setToolTip(QStringLiteral("并排"));
    auto *group = new QButtonGroup(this);
    int bx = 940;
    for (QToolButton *b : {BntOriginalSize1, BntBestFit1, BntSideBySide}) {
        b->setCheckable(true);
        b->setGeometry(bx, kRow0, 40, 24);
        bx += 42;
        group->addButton(b);
    }
    Label9 = new QLabel(QStringLiteral("100%"), CP2);
    Label9->setGeometry(1070, kRow0, 60, 24);
    TipLabel = new QLabel(QStringLiteral("提示：在滚动条上滚动鼠标滚轮可进行细微的调整。"), CP2);
    TipLabel->setGeometry(940, kRow1 + 3, 360, 20);
    ChkKeepSettings = new QCheckBox(QStringLiteral("保存设置"), CP2);
    ChkKeepSettings->setToolTip(QStringLiteral("记录设置以便下次使用"));
    ChkKeepSettings->setGeometry(940, kRow2 + 2, 100, 22);
    BntPreview = new QPushButton(QStringLiteral("按下可查看原始图像"), CP2);
    BntPreview->setGeometry(1046, kRow2, 150, 26);
    BntOK = new QPushButton(QStringLiteral("确定"), CP2);
    BntOK->setDefault(true);
    BntOK->setGeometry(1204, kRow2, 80, 26);
    BntCancel = new QPushButton(QStringLiteral("取消"), CP2);
    BntCancel->setGeometry(1290, kRow2, 80, 26);

    SliderTimer = new QTimer(this);
    SliderTimer->setSingleShot(true);
    WholeTimer = new QTimer(this);
    WholeTimer->setSingleShot(true);
    UpdatePicTimer = new QTimer(this);
    UpdatePicTimer->setInterval(100);
    connect(SliderTimer, &QTimer::timeout, this, [this] {
        StopWorker();
        ComputeVisible();
    });
    connect(WholeTimer, &QTimer::timeout, this, [this] {
        StopWorker();
        StartWorker();
    });
    connect(UpdatePicTimer, &QTimer::timeout, this, [this] { UpdatePicTimerTimer(); });
    UpdatePicTimer->start();

    connect(GSlider, &QSlider::valueChanged, this, [this](int p) {
        const double g = SliderToGamma(p);
        if (std::abs(StrToFloatDefault(GEdit->text(), 1) - g) > 1e-9)
            GEdit->setText(GammaText(g));
        GReset->setVisible(p != 900);
        if (Activated)
            RestartPreviewTimer();
    });
    connect(GEdit, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int p = GammaToSlider(StrToFloatDefault(t, 1));
        if (p != GSlider->value())
            GSlider->setValue(p);
    });
    connect(GUD->UpButton, &QToolButton::clicked, this,
            [this] {
                GEdit->setText(GammaText(std::min(Gamma() + 0.01, 10.0)));
                GSlider->setValue(GammaToSlider(Gamma()));
            });
    connect(GUD->DownButton, &QToolButton::clicked, this,
            [this] {
                GEdit->setText(GammaText(std::max(Gamma() - 0.01, 0.0)));
                GSlider->setValue(GammaToSlider(Gamma()));
            });
    connect(GReset, &QPushButton::clicked, this, [this] { GSlider->setValue(900); });
    connect(BntReset, &QPushButton::clicked, this, [this] { ResetAll(); });
    connect(BntOriginalSize1, &QToolButton::clicked, this, [this] { SetLayout(1); });
    connect(BntBestFit1, &QToolButton::clicked, this, [this] { SetLayout(2); });
    connect(BntSideBySide, &QToolButton::clicked, this, [this] { SetLayout(3); });
    connect(BntPreview, &QPushButton::pressed, this, [this] { PeekPressed(); });
    connect(BntPreview, &QPushButton::released, this, [this] { PeekReleased(); });
    // A button held on the preview shows the original; the wheel zooms; a plain move sets
    // the cursor and brings the keys to the preview.
    connect(Pic, &TPicView::OnMouseDown, this, [this](QMouseEvent *) { PicMouseDown(); });
    connect(Pic, &TPicView::OnMouseUp, this, [this](QMouseEvent *e) {
        if (e->buttons() == Qt::NoButton)
            PicMouseUp();
    });
    connect(Pic, &TPicView::OnMouseMove, this, [this](QMouseEvent *e) {
        if (e->buttons() != Qt::NoButton)
            return;
        UpdateViewCursor();
        if (!IsEditFocused() && !Pic->hasFocus())
            Pic->setFocus();
    });
    connect(Pic, &TPicView::OnMouseWheelUp, this, [this](Qt::KeyboardModifiers, QPoint, bool *handled) {
        *handled = true;
        ZoomInBy(50);
    });
    connect(Pic, &TPicView::OnMouseWheelDown, this, [this](Qt::KeyboardModifiers, QPoint, bool *handled) {
        *handled = true;
        ZoomOutBy(50);
    });
    // The captions of the side-by-side layout.
    connect(Pic0, &TPicView::OnDrawBackBuffer, this, [this](QImage *b) { DrawCaption(*b, true); });
    connect(Pic, &TPicView::OnDrawBackBuffer, this, [this](QImage *b) { DrawCaption(*b, ShowingOriginal); });
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TEnhanceColors::~TEnhanceColors()
{
    StopWorker();
}

TEnhanceColors::TRow TEnhanceColors::MakeRow(QWidget *parent, const QString &label, int min, int max, int x, int y)
{
    TRow r;
    r.Label = new QLabel(label, parent);
    r.Label->setGeometry(x, y + 2, 60, 22);
    r.Slider = new TKorvexTrackBar(parent);
    r.Slider->setRange(min, max);
    r.Slider->setGeometry(x + 60, y, 150, 26);
    r.Edit = new TMySpinEdit(parent);
    r.Edit->SetMinValue(min);
    r.Edit->SetMaxValue(max);
    r.Edit->setGeometry(x + 214, y + 2, 60, 22);
    r.Reset = new QPushButton(QStringLiteral("X"), parent);
    r.Reset->setGeometry(x + 278, y + 2, 22, 22);
    r.Reset->hide();
    TKorvexTrackBar *s = r.Slider;
    TMySpinEdit *e = r.Edit;
    QPushButton *x0 = r.Reset;
    connect(s, &QSlider::valueChanged, this, [this, e, x0](int v) {
        if (e->Value() != v)
            e->SetValue(v);
        x0->setVisible(v != 0);
        if (Activated)
            RestartPreviewTimer();
    });
    e->OnChange = [s, e] {
        if (s->value() != e->Value())
            s->setValue(e->Value());
    };
    connect(x0, &QPushButton::clicked, s, [s] { s->setValue(0); });
    connect(s, &TKorvexTrackBar::MouseWheelUp, s, [s] { s->setValue(s->value() + 1); });
    connect(s, &TKorvexTrackBar::MouseWheelDown, s, [s] { s->setValue(s->value() - 1); });
    return r;
}

double TEnhanceColors::Gamma() const { return std::max(0.0, StrToFloatDefault(GEdit->text(), 1)); }

TColorAdjustParams TEnhanceColors::CurrentParams() const
{
    TColorAdjustParams p;
    p.Red = Red.Slider->value();
    p.Green = Gr.Slider->value();
    p.Blue = Blue.Slider->value();
    p.Brightness = B.Slider->value();
    p.Contrast = C.Slider->value();
    p.Hue = H.Slider->value();
    p.Saturation = S.Slider->value();
    p.Gamma = std::max(0.01, SliderToGamma(GSlider->value()));
    if (MeansKnown_) {
        p.MeanR = Means_.r;
        p.MeanG = Means_.g;
        p.MeanB = Means_.b;
    }
    return p;
}

TLightingParams TEnhanceColors::CurrentLighting() const
{
    return TLightingParams{B.Slider->value(), H.Slider->value(), C.Slider->value(), S.Slider->value()};
}

bool TEnhanceColors::AllNeutral() const
{
    if (Mode == 1)
        return CurrentLighting().Neutral();
    for (const TRow *r : {&B, &C, &H, &S, &Red, &Gr, &Blue})
        if (r->Slider->value() != 0)
            return false;
    return GSlider->value() == 900;
}

void TEnhanceColors::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TEnhanceColors::FormShow()
{
    SetBusyCursor();
    try {
        // Maximised on the editor's monitor, not across the whole desktop.
        QScreen *screen = nullptr;
        if (MainWin)
            screen = QGuiApplication::screenAt(MainWin->frameGeometry().center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect avail = screen->availableGeometry();
            setGeometry(avail);
            // Once the window manager has framed it, the frame is kept inside the work area too.
            QTimer::singleShot(300, this, [this, avail] {
                const QRect f = frameGeometry(), g = geometry();
                if (f.size() != g.size())
                    setGeometry(avail.adjusted(g.left() - f.left(), g.top() - f.top(), g.right() - f.right(),
                                               g.bottom() - f.bottom()));
            });
        }
        if (Mode == 1)
            setWindowTitle(QStringLiteral("调整光线"));
        ApplyModeLayout();
        LayoutParts();
        TipLabel->setVisible(Mode == 0 && width() > 800);
        // The settings hold the box's opposite.
        ChkKeepSettings->setChecked(Mode == 1 ? !Settings_.FLKeepSettings : !Settings_.BCGKeepSettings);
        const int layout = std::clamp(Settings_.LastZoomSize, 1, 3);
        Means_ = PxChannelMeans(Target_);
        MeansKnown_ = true;
        SetLayout(layout);
        if (ChkKeepSettings->isChecked() && Mode == 1) {
            B.Slider->setValue(Settings_.LastFillLight);
            H.Slider->setValue(Settings_.LastFLHi);
            C.Slider->setValue(Settings_.LastFLCon);
            S.Slider->setValue(Settings_.LastFLSat);
        } else if (ChkKeepSettings->isChecked()) {
            B.Slider->setValue(Settings_.LastBrightness);
            C.Slider->setValue(Settings_.LastContrast);
            GSlider->setValue(GammaToSlider(Settings_.LastGamma / 1000.0));
            S.Slider->setValue(Settings_.LastSaturation);
            H.Slider->setValue(Settings_.LastHue);
            Red.Slider->setValue(Settings_.LastRed);
            Gr.Slider->setValue(Settings_.LastGreen);
            Blue.Slider->setValue(Settings_.LastBlue);
        }
        Activated = true;
        if (!AllNeutral())
            ComputeVisible();
    } catch (...) {
    }
    Activated = true;
    SetDefaultCursor();
    // The keys go to the preview from the start.
    QTimer::singleShot(0, this, [this] {
        if (!IsEditFocused())
            Pic->setFocus();
        UpdateViewCursor();
    });
}

void TEnhanceColors::ApplyModeLayout()
{
    if (Mode != 1)
        return;
    for (QWidget *w : {static_cast<QWidget *>(Label3), static_cast<QWidget *>(GSlider), static_cast<QWidget *>(GEdit),
                       static_cast<QWidget *>(GUD), static_cast<QWidget *>(GReset), static_cast<QWidget *>(TipLabel)})
        w->hide();
    for (TRow *r : {&Red, &Gr, &Blue}) {
        r->Label->hide();
        r->Slider->hide();
        r->Edit->hide();
        r->Reset->hide();
    }
    H.Slider->setRange(-100, 100);
    H.Edit->SetMinValue(-100);
    H.Edit->SetMaxValue(100);
    B.Label->setText(QStringLiteral("阴影："));
    H.Label->setText(QStringLiteral("高光："));
    // Two columns of two rows; the layout buttons and the keep box follow the first column.
    auto place = [](TRow &r, int x, int y) {
        r.Label->move(x, y + 2);
        r.Slider->move(x + 60, y);
        r.Edit->move(x + 214, y + 2);
        r.Reset->move(x + 278, y + 2);
    };
    place(B, 0, 4);
    place(H, 0, 34);
    place(C, 310, 4);
    place(S, 310, 34);
    int bx = 620;
    for (QToolButton *b : {BntOriginalSize1, BntBestFit1, BntSideBySide}) {
        b->move(bx, 4);
        bx += 42;
    }
    Label9->move(bx + 4, 4);
    ChkKeepSettings->move(620, 36);
    BntReset->setGeometry(730, 34, 90, 26);
    // Taller than the two rows need, so that a bottom panel without a strut leaves OK free.
    CP2Height_ = 92;
    // OK shows a progress bar instead of the busy text.
    ProcessPanel->setText(QString());
    ProcessPanel->setFixedSize(200, 30);
    PBar->show();
}

const TEnhanceColors::TLayers *TEnhanceColors::PreviewLayers()
{
    if (Mode != 1)
        return nullptr;
    const TLightingParams lp = CurrentLighting();
    TLayers &l = Source_ == &FitCopy_ ? FitLayers_ : Source_ == &SideCopy_ ? SideLayers_ : TargetLayers_;
    // Only the shadows and highlights read the masks; no worker runs while they are made.
    if (!l.Built && (lp.Shadows || lp.Highlights)) {
        StopWorker();
        l.Built = BuildLightingLayers(*Source_, l.Coarse, l.Fine);
    }
    return &l;
}

void TEnhanceColors::RunAdjustment(const TPxBitmap &src, TPxBitmap &dst, const QRect &r, const TColorAdjustParams &cp,
                                   const TLightingParams &lp, const TLayers *layers, const std::atomic<bool> *cancel,
                                   const TPxProgress &progress) const
{
    if (Mode == 1) {
        const bool masks = layers && layers->Built;
        BlendShadowsHighlights(src, dst, masks ? &layers->Coarse : nullptr, masks ? &layers->Fine : nullptr, lp, r.left(),
                               r.top(), r.right(), r.bottom(), cancel, progress);
    } else {
        ApplyColorAdjustment(src, dst, cp, r.left(), r.top(), r.right(), r.bottom(), cancel, progress);
    }
}

void TEnhanceColors::PreparePreviewSource()
{
    if (Layout == 1) {
        Source_ = &Target_;
    } else {
        TPxBitmap &cache = Layout == 3 ? SideCopy_ : FitCopy_;
        if (cache.Width() <= 1) {
            const int cw = std::max(1, Pic->ClientWidth()), ch = std::max(1, Pic->ClientHeight());
            if (Target_.Width() <= cw && Target_.Height() <= ch) {
                cache = Target_;
            } else {
                const QSize s = FitSizeInBox(Target_.Width(), Target_.Height(), cw, ch);
                cache = PxResample(Target_, std::max(1, s.width()), std::max(1, s.height()), rfLanczos3);
                cache.RemoveAlphaChannel();
            }
        }
        Source_ = &cache;
    }
    Pic->SetBitmap(*Source_);
    Pic->SetZoom(100);
    if (Layout == 1) // the middle of the picture in view
        Pic->SetViewXY(std::max(0, (Source_->Width() - Pic->ClientWidth()) / 2),
                       std::max(0, (Source_->Height() - Pic->ClientHeight()) / 2));
    if (Pic0->isVisible())
        Pic0->SetBitmap(*Source_);
    UpdateZoomLabel();
}

void TEnhanceColors::LayoutParts()
{
    const int w = width(), h = height();
    CP2->setGeometry(8, h - CP2Height_, w - 16, CP2Height_);
    Panel1->setGeometry(0, 0, w, h - CP2Height_);
    if (Mode == 1) {
        // The peek button at the top right, OK and Cancel under it.
        const int right = CP2->width();
        BntPreview->setGeometry(right - 170, 4, 166, 26);
        BntOK->setGeometry(right - 170, 34, 80, 26);
        BntCancel->setGeometry(right - 84, 34, 80, 26);
    }
    const int pw = Panel1->width(), ph = Panel1->height();
    if (Layout == 3) {
        Pic0->setGeometry(0, 0, pw / 2 - 1, ph);
        Pic->setGeometry(pw / 2, 0, pw / 2 - 1, ph);
    } else {
        Pic->setGeometry(0, 0, pw, ph);
    }
    ProcessPanel->move((Pic->width() - ProcessPanel->width()) / 2, Pic->height() / 2 + (Mode == 1 ? 15 : 0));
}

void TEnhanceColors::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    LayoutParts();
}

void TEnhanceColors::SetLayout(int layout)
{
    StopWorker();
    SliderTimer->stop();
    WholeTimer->stop();
    Layout = std::clamp(layout, 1, 3);
    (Layout == 1 ? BntOriginalSize1 : Layout == 2 ? BntBestFit1 : BntSideBySide)->setChecked(true);
    Pic0->setVisible(Layout == 3);
    LayoutParts();
    // The reduced layouts show a copy fitted to the view: bars would only take room from it.
    const Qt::ScrollBarPolicy bars = Layout == 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    Pic->setHorizontalScrollBarPolicy(bars);
    Pic->setVerticalScrollBarPolicy(bars);
    PreparePreviewSource();
    if (Activated && !AllNeutral()) {
        if (Layout == 1) {
            // Actual size: the visible part now, the rest by the worker.
            ComputeVisible();
        } else {
            // Reduced layouts are small enough to compute whole at once.
            RunAdjustment(*Source_, Pic->Bitmap(), QRect(0, 0, Source_->Width(), Source_->Height()), CurrentParams(),
                          CurrentLighting(), PreviewLayers(), nullptr);
            Pic->Update();
        }
    }
    UpdateViewCursor();
}

QRect TEnhanceColors::VisibleRegion(int margin) const
{
    const int w = Pic->ImageWidth(), h = Pic->ImageHeight();
    return QRect(QPoint(std::max(0, Pic->XScr2Bmp(0) - margin), std::max(0, Pic->YScr2Bmp(0) - margin)),
                 QPoint(std::min(w - 1, Pic->XScr2Bmp(Pic->ClientWidth() - 1) + margin),
                        std::min(h - 1, Pic->YScr2Bmp(Pic->ClientHeight() - 1) + margin)));
}

void TEnhanceColors::RestartPreviewTimer()
{
    CancelWorker_.store(true);
    NeedsRepaint_.store(false);
    WholeTimer->stop();
    SliderTimer->stop();
    SliderTimer->setInterval(0);
    SliderTimer->setInterval(Mode == 0 ? 10 : 250);
    SliderTimer->start();
}

void TEnhanceColors::ComputeVisible()
{
    if (ShowingOriginal || Running_)
        return;
    try {
        StopWorker();
        SliderTimer->stop();
        WholeTimer->stop();
        const TColorAdjustParams p = CurrentParams();
        const TLightingParams lp = CurrentLighting();
        const QRect r = VisibleRegion();
        if (r.isEmpty())
            return;
        const TLayers *layers = PreviewLayers();
        RunAdjustment(*Source_, Pic->Bitmap(), r, p, lp, layers, nullptr);
        Pic->Update();
        const QRect whole(0, 0, Source_->Width(), Source_->Height());
        if (r != whole) {
            Saved_ = p;
            Saved_.ExLeft = r.left();
            Saved_.ExTop = r.top();
            Saved_.ExRight = r.right();
            Saved_.ExBottom = r.bottom();
            SavedLighting_ = lp;
            SavedLayers_ = layers;
            SavedRect_ = r;
            WholeTimer->start(200);
        }
    } catch (...) {
    }
}

void TEnhanceColors::StartWorker()
{
    StopWorker();
    CancelWorker_.store(false);
    NeedsRepaint_.store(false);
    // The worker writes only its own picture; the UI thread takes its rows in afterwards.
    WorkerOut_ = TPxBitmap(Source_->Width(), Source_->Height(), px24bit);
    const TPxBitmap *src = Source_;
    const TColorAdjustParams p = Saved_;
    const TLightingParams lp = SavedLighting_;
    const TLayers *layers = SavedLayers_;
    const TPxProgress row = WorkerRowHook ? TPxProgress([hook = WorkerRowHook](int) { hook(); }) : TPxProgress();
    Worker_ = std::thread([this, src, p, lp, layers, row] {
        try {
            // Colour mode skips the rectangle already computed; lighting computes it all.
            RunAdjustment(*src, WorkerOut_, QRect(0, 0, src->Width(), src->Height()), p, lp, layers, &CancelWorker_,
                          row);
        } catch (...) {
        }
        if (!CancelWorker_.load())
            NeedsRepaint_.store(true);
    });
}

void TEnhanceColors::StopWorker()
{
    CancelWorker_.store(true);
    if (Worker_.joinable())
        Worker_.join();
    NeedsRepaint_.store(false);
}

void TEnhanceColors::UpdatePicTimerTimer()
{
    if (!NeedsRepaint_.load())
        return;
    if (Worker_.joinable())
        Worker_.join();
    NeedsRepaint_.store(false);
    if (ShowingOriginal || WorkerOut_.Width() != Pic->ImageWidth() || WorkerOut_.Height() != Pic->ImageHeight())
        return;
    CopyOutside(WorkerOut_, Pic->Bitmap(), SavedRect_);
    Pic->Update();
}

void TEnhanceColors::ResetAll()
{
    const bool was = Activated;
    Activated = false;
    for (TRow *r : {&B, &C, &H, &S, &Red, &Gr, &Blue})
        r->Slider->setValue(0);
    GSlider->setValue(900);
    Activated = was;
    StopWorker();
    SliderTimer->stop();
    WholeTimer->stop();
    Pic->SetBitmap(*Source_);
}

void TEnhanceColors::keyPressEvent(QKeyEvent *e)
{
    if (Running_)
        return;
    const int k = e->key();
    // Keys the preview (or a slider) did not take; the edits keep theirs.
    if (k == Qt::Key_A) {
        SetLayout(1);
        return;
    }
    if (k == Qt::Key_Space || k == Qt::Key_B) {
        SetLayout(2);
        return;
    }
    if (IsEditFocused()) {
        QDialog::keyPressEvent(e);
        return;
    }
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        const int n = k - Qt::Key_0;
        if (n == 0) {
            if (Layout != 2)
                SetLayout(2);
        } else if (Layout == 1 && Pic->Zoom() == n * 100.0) {
            SetLayout(2);
        } else {
            ZoomToPercent(n * 100);
        }
    } else if (k == Qt::Key_Plus || k == Qt::Key_Equal) {
        ZoomInBy(100);
    } else if (k == Qt::Key_Minus) {
        ZoomOutBy(100);
    } else if (Layout == 1 && (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down)) {
        ScrollPreviewBy(k == Qt::Key_Left ? -60 : k == Qt::Key_Right ? 60 : 0,
                        k == Qt::Key_Up ? -60 : k == Qt::Key_Down ? 60 : 0);
    } else if (Layout == 1 && (k == Qt::Key_PageUp || k == Qt::Key_PageDown)) {
        ScrollPreviewBy(0, (k == Qt::Key_PageUp ? -1 : 1) * (Pic->ClientHeight() / 2));
    } else {
        QDialog::keyPressEvent(e);
    }
}

bool TEnhanceColors::IsEditFocused() const
{
    // The spin edits and the gamma edit take digits and signs themselves.
    for (const QWidget *w = focusWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const TMySpinEdit *>(w))
            return true;
        if (w == this)
            break;
    }
    return false;
}

double TEnhanceColors::PreviewFitZoom() const
{
    const int w = Pic->ImageWidth(), h = Pic->ImageHeight();
    if (w < 1 || h < 1)
        return 100;
    return std::min(Pic->ClientHeight() / (h / 100.0), Pic->ClientWidth() / (w / 100.0));
}

void TEnhanceColors::UpdateViewCursor()
{
    // The hand only where there is something to drag into view.
    const int c = Pic->Zoom() > PreviewFitZoom() + 2 ? crMyOpenHand : crDefault;
    if (Pic->Cursor() != c)
        Pic->SetCursor(c);
}

void TEnhanceColors::UpdateZoomLabel()
{
    Label9->setText(Layout == 1 ? QString::number(std::lround(Pic->Zoom())) + QLatin1Char('%')
                                : QString::number(std::lround(Source_->Width() * 100.0 / std::max(1, Target_.Width()))) +
                                      QLatin1Char('%'));
}

void TEnhanceColors::ZoomAboutCentre(double zoom)
{
    if (zoom != Pic->Zoom())
        Pic->ZoomAt(Pic->ClientWidth() / 2, Pic->ClientHeight() / 2, zoom);
    UpdateZoomLabel();
    UpdateViewCursor();
}

void TEnhanceColors::ZoomInBy(int step)
{
    if (Running_ || Layout == 3 || Pic->Zoom() >= 5000)
        return;
    if (Layout == 2) {
        // A picture shown whole at best fit is already at 100 %: the step goes on from there.
        const bool unreduced = FitCopy_.Width() == Target_.Width();
        SetLayout(1);
        if (unreduced)
            ZoomAboutCentre(std::min(100.0 + step, 5000.0));
        return;
    }
    ZoomAboutCentre(std::min(Pic->Zoom() + step, 5000.0));
}

void TEnhanceColors::ZoomOutBy(int step)
{
    if (Running_ || Layout == 3)
        return;
    if (Pic->Zoom() > 100)
        ZoomAboutCentre(std::max(Pic->Zoom() - step, 100.0));
    else if (Layout != 2)
        SetLayout(2);
}

void TEnhanceColors::ZoomToPercent(int percent)
{
    if (Running_ || Layout == 3)
        return;
    if (Layout != 1)
        SetLayout(1);
    ZoomAboutCentre(std::clamp(double(percent), 100.0, 5000.0));
}

void TEnhanceColors::ScrollPreviewBy(int dx, int dy)
{
    Pic->SetViewXY(Pic->ViewX() + dx, Pic->ViewY() + dy);
}

void TEnhanceColors::ShowOriginal(QRect r, bool keep)
{
    StopWorker();
    SliderTimer->stop();
    WholeTimer->stop();
    PeekRect_ = QRect();
    TPxBitmap &shown = Pic->Bitmap();
    if (shown.Width() != Source_->Width() || shown.Height() != Source_->Height()) {
        Pic->SetBitmap(*Source_);
    } else {
        if (r.isEmpty())
            r = QRect(0, 0, shown.Width(), shown.Height());
        if (keep) {
            PeekBackup_ = PxCrop(shown, PxRectInclusive(r.left(), r.top(), r.right(), r.bottom()));
            PeekRect_ = r;
        }
        CopyRect(*Source_, shown, r);
    }
    ShowingOriginal = true;
    Pic->Update();
}

void TEnhanceColors::PeekPressed()
{
    if (Running_)
        return;
    RestartAfterPeek_ = SliderTimer->isActive() || WholeTimer->isActive() || WorkerRunning() || NeedsRepaint_.load();
    // Only the part in view (and a few pixels round it) is swapped for the original.
    ShowOriginal(VisibleRegion(5), true);
}

void TEnhanceColors::PeekReleased()
{
    if (!ShowingOriginal)
        return;
    ShowingOriginal = false;
    TPxBitmap &shown = Pic->Bitmap();
    if (PeekRect_.isValid() && PeekBackup_.Width() == PeekRect_.width() && PeekBackup_.Height() == PeekRect_.height() &&
        PeekRect_.right() < shown.Width() && PeekRect_.bottom() < shown.Height()) {
        for (int y = 0; y < PeekRect_.height(); ++y)
            std::memcpy(shown.Row24(PeekRect_.top() + y) + PeekRect_.left(), PeekBackup_.Row24(y),
                        size_t(PeekRect_.width()) * 3);
        Pic->Update();
        PeekRect_ = QRect();
        if (RestartAfterPeek_)
            RestartPreviewTimer();
    } else {
        PeekRect_ = QRect();
        Pic->Update();
        RestartPreviewTimer();
    }
    if (!IsEditFocused())
        Pic->setFocus();
}

void TEnhanceColors::PicMouseDown()
{
    if (Running_)
        return;
    // The whole original while a button is held; the release computes the preview again.
    ShowOriginal(QRect(), false);
}

void TEnhanceColors::PicMouseUp()
{
    if (!ShowingOriginal)
        return;
    ShowingOriginal = false;
    PeekRect_ = QRect();
    Pic->Update();
    RestartPreviewTimer();
    if (!IsEditFocused())
        Pic->setFocus();
}

void TEnhanceColors::DrawCaption(QImage &buffer, bool before) const
{
    if (!Pic0->isVisible())
        return;
    QPainter p(&buffer);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ContrastColor(Frame_.Pic->BackgroundColor()));
    const QRect r(QPoint(2, 10), QPoint(std::max(10, buffer.width() - 6) - 1, 39));
    p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               before ? QStringLiteral("之前") : QStringLiteral("之后"));
}

void TEnhanceColors::done(int r)
{
    if (Running_)
        return;
    SliderTimer->stop();
    WholeTimer->stop();
    UpdatePicTimer->stop();
    StopWorker();
    WriteSettings();
    QDialog::done(r);
}

void TEnhanceColors::WriteSettings()
{
    Settings_.LastZoomSize = Layout;
    if (Mode == 1) {
        Settings_.FLKeepSettings = !ChkKeepSettings->isChecked();
        const bool keep = !Settings_.FLKeepSettings;
        Settings_.LastFillLight = keep ? B.Slider->value() : 0;
        Settings_.LastFLHi = keep ? H.Slider->value() : 0;
        Settings_.LastFLCon = keep ? C.Slider->value() : 0;
        Settings_.LastFLSat = keep ? S.Slider->value() : 0;
        return;
    }
    Settings_.BCGKeepSettings = !ChkKeepSettings->isChecked();
    if (Settings_.BCGKeepSettings) {
        Settings_.LastBrightness = Settings_.LastContrast = Settings_.LastSaturation = Settings_.LastHue = 0;
        Settings_.LastRed = Settings_.LastGreen = Settings_.LastBlue = 0;
        Settings_.LastGamma = 1000;
    } else {
        Settings_.LastBrightness = B.Slider->value();
        Settings_.LastContrast = C.Slider->value();
        Settings_.LastSaturation = S.Slider->value();
        Settings_.LastHue = H.Slider->value();
        Settings_.LastRed = Red.Slider->value();
        Settings_.LastGreen = Gr.Slider->value();
        Settings_.LastBlue = Blue.Slider->value();
        Settings_.LastGamma = int(std::nearbyint(StrToFloatDefault(GEdit->text(), 1) * 1000));
    }
}

void TEnhanceColors::BntOKClick()
{
    if (Running_)
        return;
    SetBusyCursor();
    StopWorker();
    if (AllNeutral()) {
        SetDefaultCursor();
        accept();
        return;
    }
    Running_ = true;
    for (QWidget *w : {static_cast<QWidget *>(BntOK), static_cast<QWidget *>(BntCancel),
                       static_cast<QWidget *>(BntPreview), static_cast<QWidget *>(BntReset),
                       static_cast<QWidget *>(ChkKeepSettings)})
        w->setEnabled(false);
    PBar->SetPosition(0);
    ProcessPanel->show();
    ProcessPanel->raise();
    // The whole picture on a worker, into a copy; the means are measured anew after the offsets.
    // The lighting mode makes the picture's masks there too when they are missing, as the
    // first 24 % of its progress.
    TColorAdjustParams p = CurrentParams();
    p.MeanR = p.MeanG = p.MeanB = -1;
    const TLightingParams lp = CurrentLighting();
    TPxBitmap result = Target_;
    std::atomic<bool> finished{false}, never{false};
    std::atomic<int> progress{0};
    bool failed = false;
    std::thread worker([&] {
        try {
            int base = 0;
            if (Mode == 1 && !TargetLayers_.Built && (lp.Shadows || lp.Highlights)) {
                base = 24;
                TargetLayers_.Built = BuildLightingLayers(Target_, TargetLayers_.Coarse, TargetLayers_.Fine,
                                                          [&](int v) { progress.store(std::clamp(v, 0, 100)); });
            }
            const TPxProgress report = [&](int v) {
                progress.store(std::clamp(int(std::nearbyint(base + v * (100 - base) / 100.0)), 0, 100));
            };
            RunAdjustment(result, result, QRect(0, 0, result.Width(), result.Height()), p, lp, &TargetLayers_, &never,
                          report);
        } catch (...) {
            failed = true;
        }
        finished.store(true);
    });
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            const int v = progress.load();
            if (Mode == 1 && v != PBar->Position())
                PBar->SetPosition(v);
            if (finished.load())
                loop.quit();
        });
        poll.start(30);
        if (!finished.load())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
    if (Mode == 1)
        PBar->SetPosition(progress.load());
    bool ok = false;
    if (!failed && !result.Empty()) {
        try {
            TPicView &v = *Frame_.Pic;
            v.Proc().SetAutoUndo(false);
            v.Proc().SaveUndo("EnhanceColor");
            if (HasSelection) {
                TPxBitmap &pic = v.Bitmap();
                if (pic.PixelFormat() != px24bit)
                    pic.ConvertTo24Bit();
                for (int y = 0; y < result.Height(); ++y)
                    for (int x = 0; x < result.Width(); ++x)
                        if (v.IsPointInsideSelection(SelRect_.left() + x, SelRect_.top() + y))
                            pic.Row24(SelRect_.top() + y)[SelRect_.left() + x] = result.Row24(y)[x];
            } else {
                if (const TPxMask *a = v.Bitmap().AlphaChannelPtr()) {
                    result.AlphaChannel() = *a;
                    result.AlphaChannelPtr()->SyncFull();
                }
                v.Bitmap() = std::move(result);
            }
            v.ImageChange();
            v.Proc().SetAutoUndo(true);
            ok = true;
        } catch (...) {
            Frame_.Pic->Proc().SetAutoUndo(true);
        }
    }
    ProcessPanel->hide();
    Running_ = false;
    for (QWidget *w : {static_cast<QWidget *>(BntOK), static_cast<QWidget *>(BntCancel),
                       static_cast<QWidget *>(BntPreview), static_cast<QWidget *>(BntReset),
                       static_cast<QWidget *>(ChkKeepSettings)})
        w->setEnabled(true);
    SetDefaultCursor();
    if (!ok) {
        Frame_.ShowMessageDialog(TimgFrame::NoMemoryText(), QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    BringApplicationToFront();
    accept();
}
