#include "editor/ResizeImage.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "editor/SelectionSize.h"
#include "platform/imaging/Resample.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/MySpinEdit.h"
#include "shell/WindowUtils.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxSide = 20000;

int RoundInt(double v) { return int(std::nearbyint(v)); }

} // namespace

QSize FitToAspect(int w, int h, int W0, int H0)
{
    const double c = std::max(2, W0), b = std::max(2, H0);
    if (double(w) / c > double(h) / b)
        w = RoundInt(h * c / b);
    else
        h = RoundInt(w * b / c);
    // A thin picture must not come out with a side of 0.
    return QSize(std::max(1, w), std::max(1, h));
}

TResizeImage::TResizeImage(QWidget *owner, TimgFrame &frame) : QDialog(owner), Frame_(frame)
{
    setWindowTitle(QStringLiteral("调整大小"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    Label1 = new QLabel(QStringLiteral("新尺寸："), this);
    Label1->setGeometry(12, 14, 120, 18);
    Width = std::make_unique<TEditUpDown>(this, 0, kMaxSide);
    Height = std::make_unique<TEditUpDown>(this, 0, kMaxSide);
    PixelWidth = Width->Edit;
    PixelHeight = Height->Edit;
    PixelWidth->setObjectName(QStringLiteral("PixelWidth"));
    PixelHeight->setObjectName(QStringLiteral("PixelHeight"));
    Width->SetGeometry(12, 36, 80, 22);
    Label2 = new QLabel(QStringLiteral("x"), this);
    Label2->setGeometry(98, 38, 12, 18);
    Height->SetGeometry(112, 36, 80, 22);
    Label5 = new QLabel(QStringLiteral("（像素）"), this);
    Label5->setGeometry(196, 38, 60, 18);
    Label3 = new QLabel(QStringLiteral("宽度"), this);
    Label3->setGeometry(12, 60, 60, 16);
    Label4 = new QLabel(QStringLiteral("高度"), this);
    Label4->setGeometry(112, 60, 60, 16);
    StandardSize = new QComboBox(this);
    StandardSize->setObjectName(QStringLiteral("StandardSize"));
    StandardSize->setMaxVisibleItems(20);
    StandardSize->addItems({QStringLiteral("<选取一个标准大小>"), QStringLiteral("120 x 90"), QStringLiteral("160 x 120"),
                            QStringLiteral("200 x 150"), QStringLiteral("320 x 240"), QStringLiteral("640 x 480"),
                            QStringLiteral("800 x 600"), QStringLiteral("1024 x 768"), QStringLiteral("1200 x 900"),
                            QStringLiteral("1280 x 1024"), QStringLiteral("1600 x 1200"), QStringLiteral("50%"),
                            QStringLiteral("200%")});
    StandardSize->setGeometry(12, 84, 238, 22);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button1->setGeometry(88, 120, 78, 25);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setGeometry(172, 120, 78, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(PixelWidth, &QLineEdit::textChanged, this, [this] { PixelWidthChange(); });
    connect(PixelHeight, &QLineEdit::textChanged, this, [this] { PixelHeightChange(); });
    connect(StandardSize, qOverload<int>(&QComboBox::activated), this, [this](int) { StandardSizeChange(); });
}

TResizeImage::~TResizeImage() = default;

void TResizeImage::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TResizeImage::FormShow()
{
    try {
        W0_ = Frame_.Pic->ImageWidth();
        H0_ = Frame_.Pic->ImageHeight();
        Guard_ = QStringLiteral("StandardSize");
        Width->SetPosition(W0_);
        Height->SetPosition(H0_);
        Guard_.clear();
        TMainWin::SetFormClientSize(this, 262, 153);
        setFixedSize(size()); // a single border: no resizing, no maximise button
        if (MainWin)
            MainWin->CenterFormOnMonitor(this);
    } catch (...) {
    }
}

void TResizeImage::PixelWidthChange()
{
    if (!Guard_.isEmpty())
        return;
    Guard_ = QStringLiteral("PixelWidth");
    const int w = StrToIntDefault(PixelWidth->text(), 0);
    if (W0_ > 0)
        Height->SetPosition(RoundInt(double(w) * H0_ / W0_));
    Guard_.clear();
}

void TResizeImage::PixelHeightChange()
{
    if (!Guard_.isEmpty())
        return;
    Guard_ = QStringLiteral("PixelHeight");
    const int h = StrToIntDefault(PixelHeight->text(), 0);
    if (H0_ > 0)
        Width->SetPosition(RoundInt(double(h) * W0_ / H0_));
    Guard_.clear();
}

void TResizeImage::StandardSizeChange()
{
    try {
        const QString t = StandardSize->currentText();
        int w = 0, h = 0;
        if (ParseStandardSize(t, 800, 600, w, h)) {
            const double c = std::max(2, W0_), b = std::max(2, H0_);
            if (double(w) / c > double(h) / b)
                w = RoundInt(h * c / b);
            else
                h = RoundInt(w * b / c);
            Guard_ = QStringLiteral("StandardSize");
            Width->SetPosition(std::max(5, w));
            Height->SetPosition(std::max(5, h));
            Guard_.clear();
        } else if (t == QStringLiteral("50%")) {
            Width->SetPosition(W0_ / 2);
            Height->SetPosition(H0_ / 2);
        } else if (t == QStringLiteral("200%")) {
            Width->SetPosition(2 * W0_);
            Height->SetPosition(2 * H0_);
        }
        StandardSize->setCurrentIndex(0);
        PixelWidth->setFocus();
    } catch (...) {
    }
}

void TResizeImage::Button1Click()
{
    auto valid = [](const QString &t) {
        const int v = StrToIntDefault(t, 0);
        return IsIntegerText(t) && v > 0 && v <= kMaxSide;
    };
    if (!valid(PixelWidth->text())) {
        Frame_.ShowMessageDialog(QStringLiteral("宽度无效！"), QMessageBox::Information, QMessageBox::Ok);
        PixelWidth->setFocus();
        return;
    }
    if (!valid(PixelHeight->text())) {
        Frame_.ShowMessageDialog(QStringLiteral("高度无效！"), QMessageBox::Information, QMessageBox::Ok);
        PixelHeight->setFocus();
        return;
    }
    const QSize s = FitToAspect(StrToIntDefault(PixelWidth->text(), 0), StrToIntDefault(PixelHeight->text(), 0), W0_, H0_);
    SetBusyCursor();
    bool done = false;
    try {
        TPicView &v = *Frame_.Pic;
        TPxBitmap r = PxResample(v.Bitmap(), s.width(), s.height(), rfLanczos3);
        if (!r.Empty()) {
            v.Proc().SaveUndo("Resample " + std::to_string(s.width()) + "," + std::to_string(s.height()));
            v.Deselect();
            v.SetBitmap(std::move(r));
            done = true;
        }
    } catch (...) {
    }
    SetDefaultCursor();
    if (!done) {
        Frame_.ShowMessageDialog(TimgFrame::NoMemoryText(), QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    try {
        Frame_.Pic->SetZoom(100);
        Frame_.ApplySelectMode();
    } catch (...) {
    }
    accept();
}
