#include "editor/ReflectionWin.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "platform/imaging/Projective.h"
#include "platform/imaging/Resample.h"
#include "view/PicView.h"
#include "shell/KorvexTrackBar.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/MySpinEdit.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

const char *const kCaption = "倒影效果";
const char *const kReduceQuestion = "要减少图像大小以便获得更好的性能和质量吗？";

TColor ToTColor(const QColor &c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }
TRGB ToRGB(const QColor &c) { return PxRGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

struct TCursorScope {
    TCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorScope() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TReflectionWin::TReflectionWin(TimgFrame &frame, TProgramSettings &settings)
    : QDialog(frame.Owner()), Frame_(frame), S_(settings)
{
    setObjectName(QStringLiteral("TReflectionWin"));
    setWindowTitle(QString::fromUtf8(kCaption));
    struct Row {
        const char *label, *unit;
        int lo, hi;
        TKorvexTrackBar **slider;
        TMySpinEdit **edit;
    };
    const Row rows[] = {{"旋转：", "", -80, 80, &RotateS, &RotateE},
                        {"倒影大小：", "%", 0, 100, &SizeS, &SizeE},
                        {"距离：", "%", 0, 100, &DistanceS, &DistanceE},
                        {"不透明度：", "", 0, 100, &OpacityS, &OpacityE}};
    int y = 16;
    for (const Row &r : rows) {
        auto *l = new QLabel(QString::fromUtf8(r.label), this);
        l->setGeometry(12, y + 4, 90, 18);
        auto *s = new TKorvexTrackBar(this);
        s->setOrientation(Qt::Horizontal);
        s->setRange(r.lo, r.hi);
        s->setGeometry(100, y, 200, 26);
        auto *e = new TMySpinEdit(this);
        e->SetMinValue(r.lo);
        e->SetMaxValue(r.hi);
        e->setGeometry(306, y, 60, 24);
        if (*r.unit) {
            auto *u = new QLabel(QString::fromUtf8(r.unit), this);
            u->setGeometry(370, y + 4, 20, 18);
        }
        *r.slider = s;
        *r.edit = e;
        connect(s, &QSlider::valueChanged, this, [this, s, e] {
            if (!Ready)
                return;
            e->SetValue(s->value());
            RestartTimer();
        });
        e->OnChange = [this, s, e] {
            if (Ready)
                s->setValue(e->Value());
        };
        y += 44;
    }
    auto *bl = new QLabel(QStringLiteral("背景："), this);
    bl->setGeometry(12, y + 4, 90, 18);
    BackgroundBox = new QPushButton(this);
    BackgroundBox->setObjectName(QStringLiteral("BackgroundBox"));
    BackgroundBox->setToolTip(QStringLiteral("背景颜色"));
    BackgroundBox->setGeometry(100, y, 60, 24);
    connect(BackgroundBox, &QPushButton::clicked, this, [this] { BackgroundBoxClick(); });

    GroupBox2 = new QGroupBox(QStringLiteral("预览"), this);
    GroupBox2->setGeometry(392, 8, 372, 428);
    Pic2 = new TPicView(GroupBox2);
    Pic2->setGeometry(2, 18, 369, 405);
    Pic2->setFrameShape(QFrame::NoFrame);
    Pic2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Pic2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Pic2->SetEnableAlphaChannel(true);
    Pic2->SetZoomFilter(rfLanczos1);
    ProcessingTxt = new QLabel(QStringLiteral("正在处理 ..."), Pic2);
    ProcessingTxt->setAlignment(Qt::AlignCenter);
    ProcessingTxt->setAutoFillBackground(true);
    ProcessingTxt->setGeometry(110, 180, 150, 40);
    ProcessingTxt->hide();

    BntReset = new QPushButton(QStringLiteral("重置"), this);
    BntReset->setGeometry(12, 410, 80, 26);
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setDefault(true);
    BntOK->setGeometry(200, 410, 80, 26);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setGeometry(290, 410, 80, 26);
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });

    PreviewTimer = new QTimer(this);
    PreviewTimer->setSingleShot(true);
    connect(PreviewTimer, &QTimer::timeout, this, [this] { RenderReflection(); });
}

TReflectionWin::~TReflectionWin()
{
    // Cancel keeps the values too.
    S_.ReflectRotate = RotateS->value();
    S_.ReflectDist = DistanceS->value();
    S_.ReflectSize = SizeS->value();
    S_.ReflectOpac = OpacityS->value();
    S_.ReflectBK = ToTColor(Background);
}

const TPxBitmap &TReflectionWin::Source() const { return OwnsSource_ ? Owned_ : Frame_.Pic->Bitmap(); }

TReflection TReflectionWin::Values() const
{
    TReflection r;
    r.Rotate = RotateS->value();
    r.Size = SizeS->value();
    r.Distance = DistanceS->value();
    r.Opacity = OpacityS->value();
    r.Background = ToRGB(Background);
    return r;
}

void TReflectionWin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TReflectionWin::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TReflectionWin::ShowBackground()
{
    BackgroundBox->setStyleSheet(QStringLiteral("background-color: %1;").arg(Background.name()));
}

void TReflectionWin::FormShow()
{
    try {
        TMainWin::SetFormClientSize(this, 772, 447);
        if (Frame_.Owner())
            Frame_.Owner()->CenterFormOnMonitor(this);
        RotateS->setValue(S_.ReflectRotate);
        DistanceS->setValue(S_.ReflectDist);
        SizeS->setValue(S_.ReflectSize);
        OpacityS->setValue(S_.ReflectOpac);
        for (auto [s, e] : {std::pair{RotateS, RotateE}, {SizeS, SizeE}, {DistanceS, DistanceE}, {OpacityS, OpacityE}})
            e->SetValue(s->value());
        Background = ColorFromTColor(S_.ReflectBK);
        ShowBackground();
        RenderReflection();
    } catch (...) {
    }
    Ready = true;
}

void TReflectionWin::RestartTimer() { PreviewTimer->start(10); }

void TReflectionWin::PrepareReflectionSource()
{
    const TRGB bg = ToRGB(Background);
    if (!Cached_.Empty()) {
        Reduced_ = Cached_;
    } else {
        const TPxBitmap &pic = Frame_.Pic->Bitmap();
        OwnsSource_ = false;
        if (MainPanel && MainPanel->ClipRegions.Matches(pic.Width(), pic.Height())) {
            // A shaped capture: its outside becomes transparent in an owned copy.
            TPxBitmap key(pic.Width(), pic.Height(), px24bit);
            key.Fill(PxRGB(17, 77, 177));
            const TRGB ref = key.GetPixel(0, 0);
            TPxBitmap colour = pic;
            colour.ConvertTo24Bit();
            colour.RemoveAlphaChannel();
            if (MainPanel->ClipRegions.DrawThrough(colour, key)) {
                Owned_ = pic;
                Owned_.ConvertTo24Bit();
                TPxMask &a = Owned_.AlphaChannel(255);
                for (int y = 0; y < key.Height(); ++y)
                    for (int x = 0; x < key.Width(); ++x)
                        if (key.Row24(y)[x] == ref)
                            a.At(x, y) = 0;
                a.SyncFull();
                OwnsSource_ = true;
            }
        }
        const TPxBitmap &src = Source();
        const QSize fit = FitSizeInBox(src.Width(), src.Height(), Pic2->width() - 50, Pic2->height() / 4);
        Reduced_ = PxResample(src, std::max(1, 2 * fit.width()), std::max(1, 2 * fit.height()), rfLanczos3);
        Cached_ = Reduced_;
    }
    Reduced_.ConvertTo24Bit();
    BuiltForDistance = DistanceS->value();
    Gap = ReflectionGap(Reduced_.Height(), BuiltForDistance);
    AddReflectionGap(Reduced_, Gap, bg);
}

void TReflectionWin::RenderReflection()
{
    try {
        if (Reduced_.Empty() || BuiltForDistance != DistanceS->value())
            PrepareReflectionSource();
        const TReflection r = Values();
        TPxBitmap out = PxProjectiveDraw(Reduced_, ReflectionDrawOf(r, Reduced_.Height(), Gap));
        FlattenAlphaChannel(out, r.Background);
        out = PxResample(out, std::max(1, out.Width() / 2), std::max(1, out.Height() / 2), rfLanczos3);
        Pic2->SetBitmap(std::move(out));
        const double fit = std::min(100.0, 100.0 * std::min(double(Pic2->width() - 4) / Pic2->ImageWidth(),
                                                            double(Pic2->height() - 4) / Pic2->ImageHeight()));
        Pic2->SetZoom(fit);
        Pic2->update();
    } catch (...) {
    }
}

void TReflectionWin::BackgroundBoxClick()
{
    QColor c = Background;
    const bool chosen = PickColorHook ? PickColorHook(c) : TimgFrame::PickColor(this, c);
    if (!chosen || !c.isValid())
        return;
    Background = c;
    ShowBackground();
    // The gap is refilled with the new colour.
    Reduced_.Free();
    RestartTimer();
}

void TReflectionWin::BntResetClick()
{
    Ready = false;
    RotateS->setValue(0);
    DistanceS->setValue(0);
    SizeS->setValue(50);
    OpacityS->setValue(50);
    for (auto [s, e] : {std::pair{RotateS, RotateE}, {SizeS, SizeE}, {DistanceS, DistanceE}, {OpacityS, OpacityE}})
        e->SetValue(s->value());
    Background = Qt::white;
    ShowBackground();
    Reduced_.Free();
    Ready = true;
    RestartTimer();
}

void TReflectionWin::BntOKClick()
{
    if (Reduced_.Empty() && !OwnsSource_ && Frame_.Pic->IsEmpty())
        return;
    const TPxBitmap &src = Source();
    if (src.Empty())
        return;
    bool reduce = false;
    if (int64_t(src.Width()) * src.Height() > 3'000'000)
        reduce = Frame_.ShowMessageDialog(QString::fromUtf8(kReduceQuestion), QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    TCursorScope cursor;
    ProcessingTxt->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TPicProc &proc = Frame_.Pic->Proc();
    const bool autoUndo = proc.AutoUndo();
    try {
        TPxBitmap result = ReflectionApplied(src, Values(), reduce);
        if (!result.Empty()) {
            proc.SetAutoUndo(false);
            proc.SaveUndo(kCaption);
            Frame_.Pic->SetBitmap(std::move(result));
            Frame_.Pic->update();
        }
    } catch (...) {
    }
    proc.SetAutoUndo(autoUndo);
    ProcessingTxt->hide();
    accept();
}
