#include "editor/ExpandCanvas.h"

#include "editor/EdgeSettings.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "platform/imaging/Geometry.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/MySpinEdit.h"
#include "shell/ProgramSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kMaxSide = 20000;

TColor ToTColor(const QColor &c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

} // namespace

TPxAlign CanvasAlignOfButton(int b)
{
    TPxAlign a;
    a.Horz = (b == 1 || b == 4 || b == 7) ? 0 : (b == 3 || b == 6 || b == 9) ? 2 : 1;
    a.Vert = (b >= 1 && b <= 3) ? 0 : (b >= 7 && b <= 9) ? 2 : 1;
    return a;
}

TExpandCanvas::TExpandCanvas(QWidget *owner, TProgramSettings &settings) : QDialog(owner), Settings_(settings)
{
    setWindowTitle(QStringLiteral("扩展画布"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 4, 330, 129);
    Label7 = new QLabel(QStringLiteral("新的画布大小： "), GroupBox1);
    Label7->setGeometry(10, 12, 100, 18);
    SizeLabel = new QLabel(GroupBox1);
    SizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    SizeLabel->setGeometry(110, 12, 110, 18);
    Label1 = new QLabel(QStringLiteral("扩展："), GroupBox1);
    Label1->setGeometry(10, 40, 60, 18);
    UpDown1 = std::make_unique<TEditUpDown>(GroupBox1, 0, kMaxSide);
    UpDown2 = std::make_unique<TEditUpDown>(GroupBox1, 0, kMaxSide);
    PixelWidth = UpDown1->Edit;
    PixelHeight = UpDown2->Edit;
    PixelWidth->setObjectName(QStringLiteral("PixelWidth"));
    PixelHeight->setObjectName(QStringLiteral("PixelHeight"));
    UpDown1->SetGeometry(10, 60, 70, 22);
    Label2 = new QLabel(QStringLiteral("x"), GroupBox1);
    Label2->setGeometry(84, 62, 10, 18);
    UpDown2->SetGeometry(96, 60, 70, 22);
    Label3 = new QLabel(QStringLiteral("宽度"), GroupBox1);
    Label3->setGeometry(10, 84, 50, 16);
    Label4 = new QLabel(QStringLiteral("高度"), GroupBox1);
    Label4->setGeometry(96, 84, 50, 16);
    Label5 = new QLabel(QStringLiteral("（像素）"), GroupBox1);
    Label5->setGeometry(10, 102, 70, 16);
    CanvasBK = new QPushButton(QStringLiteral("背景"), GroupBox1);
    CanvasBK->setObjectName(QStringLiteral("CanvasBK"));
    CanvasBK->setToolTip(QStringLiteral("背景色"));
    CanvasBK->setGeometry(176, 60, 50, 22);
    SpeedButton10 = new QToolButton(GroupBox1);
    SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
    SpeedButton10->setToolTip(QStringLiteral("选择屏幕颜色作为背景色"));
    SpeedButton10->setText(QStringLiteral("+"));
    SpeedButton10->setGeometry(228, 60, 22, 22);
    Panel1 = new QWidget(GroupBox1);
    Panel1->setGeometry(258, 40, 66, 66);
    Grid = new QButtonGroup(this);
    Grid->setExclusive(true);
    for (int i = 0; i < 9; ++i) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QStringLiteral("SpeedButton") + QString::number(i + 1));
        b->setCheckable(true);
        b->setGeometry((i % 3) * 22, (i / 3) * 22, 22, 22);
        Grid->addButton(b, i + 1);
        SpeedButtons[i] = b;
    }
    SpeedButtons[4]->setChecked(true);
    UseDropShadow = new QCheckBox(QStringLiteral("应用边缘效果"), this);
    UseDropShadow->setObjectName(QStringLiteral("UseDropShadow"));
    UseDropShadow->setToolTip(QStringLiteral("扩展画面前应用边缘效果"));
    Button3 = new QPushButton(QStringLiteral("..."), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setToolTip(QStringLiteral("边缘效果选项"));
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button1->setGeometry(178, 161, 78, 25);
    // The "..." button right after the box's text, clear of OK whatever the font.
    {
        const int boxW = std::min(UseDropShadow->sizeHint().width(), Button1->x() - 12 - 6 - 26 - 4);
        UseDropShadow->setGeometry(12, 162, boxW, 20);
        Button3->setGeometry(12 + boxW + 4, 160, 26, 24);
    }
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setGeometry(260, 161, 78, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(CanvasBK, &QPushButton::clicked, this, [this] { CanvasBKClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
    connect(PixelWidth, &QLineEdit::textChanged, this, [this] { PixelWidthChange(); });
    connect(PixelHeight, &QLineEdit::textChanged, this, [this] { PixelWidthChange(); });
    SetCanvasColor(Qt::white);
}

TExpandCanvas::~TExpandCanvas() = default;

void TExpandCanvas::SetCanvasColor(const QColor &c)
{
    Color_ = c;
    CanvasBK->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

int TExpandCanvas::PressedButton() const
{
    const int id = Grid->checkedId();
    return id >= 1 && id <= 9 ? id : 5;
}

void TExpandCanvas::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TExpandCanvas::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TExpandCanvas::FormShow()
{
    try {
        if (TargetView) {
            OrigW_ = TargetView->ImageWidth();
            OrigH_ = TargetView->ImageHeight();
        }
        if (ExpandMode) {
            UpDown1->SetPosition(std::max(0, Settings_.ExpandCanvasW));
            UpDown2->SetPosition(std::max(0, Settings_.ExpandCanvasH));
        } else {
            UpDown1->SetPosition(OrigW_);
            UpDown2->SetPosition(OrigH_);
        }
        UseDropShadow->setChecked(Settings_.ExpandCanvasUseEdgeEffects);
        PixelWidthChange();
        const int pos = Settings_.ExpandCanvasPos;
        if (pos >= 1 && pos <= 9)
            SpeedButtons[pos - 1]->setChecked(true);
        SetCanvasColor(ColorFromTColor(Settings_.ExpandCanvasColor));
        if (ExpandMode) {
            TMainWin::SetFormClientSize(this, 346, 195);
        } else {
            UseDropShadow->hide();
            Button3->hide();
            GroupBox1->setGeometry(8, 4, 330, 125);
            Button1->move(Button1->x(), 141);
            Button2->move(Button2->x(), 141);
            TMainWin::SetFormClientSize(this, 346, 175);
            setWindowTitle(QStringLiteral("画布大小"));
            Label7->setText(QStringLiteral("原尺寸："));
            Label1->setText(QStringLiteral("新尺寸："));
        }
        setFixedSize(size()); // a single border: no resizing, no maximise button
        if (MainWin)
            MainWin->CenterFormOnMonitor(this);
    } catch (...) {
    }
}

void TExpandCanvas::PixelWidthChange()
{
    if (ExpandMode)
        SizeLabel->setText(QString::number(OrigW_ + UpDown1->UpDown->Position()) + QStringLiteral(" x ") +
                           QString::number(OrigH_ + UpDown2->UpDown->Position()));
    else
        SizeLabel->setText(QString::number(OrigW_) + QStringLiteral(" x ") + QString::number(OrigH_));
}

void TExpandCanvas::Button3Click()
{
    try {
        TEdgeSettings dlg(Settings_, MainWin ? static_cast<QWidget *>(MainWin) : this);
        dlg.FromEditor = true;
        dlg.FromExpandCanvas = true;
        const bool up = MainWin ? MainWin->ModalDialogUp : false;
        if (MainWin)
            MainWin->ModalDialogUp = true;
        if (EdgeSettingsHook)
            EdgeSettingsHook(dlg);
        dlg.exec();
        if (MainWin)
            MainWin->ModalDialogUp = up;
    } catch (...) {
    }
}

void TExpandCanvas::CanvasBKClick()
{
    QColor c = Color_;
    if (TimgFrame::PickColor(this, c))
        SetCanvasColor(c);
}

void TExpandCanvas::Button1Click()
{
    TimgFrame *frame = MainWin ? MainWin->EditorFrame : nullptr;
    auto bad = [&](const QString &text, QLineEdit *edit) {
        if (frame)
            frame->ShowMessageDialog(text, QMessageBox::Information, QMessageBox::Ok);
        edit->setFocus();
    };
    for (QLineEdit *e : {PixelWidth, PixelHeight})
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("0"));
    auto valid = [](const QString &t) {
        const int v = StrToIntDefault(t, -1);
        return IsIntegerText(t) && v >= 0 && v <= kMaxSide;
    };
    if (!valid(PixelWidth->text())) {
        bad(QStringLiteral("宽度无效！"), PixelWidth);
        return;
    }
    if (!valid(PixelHeight->text())) {
        bad(QStringLiteral("高度无效！"), PixelHeight);
        return;
    }
    const int w = StrToIntDefault(PixelWidth->text(), 0);
    const int h = StrToIntDefault(PixelHeight->text(), 0);
    if (!TargetView) {
        reject();
        return;
    }
    const int W = TargetView->ImageWidth(), H = TargetView->ImageHeight();
    const bool edge = ExpandMode && UseDropShadow->isEnabled() && UseDropShadow->isChecked();
    const bool change = ExpandMode ? (w > 0 || h > 0 || edge) : (w != W || h != H);
    if (!change) {
        accept();
        if (OnAfterResize)
            OnAfterResize();
        return;
    }
    // The new canvas is made before anything changes, so that a canvas too large for
    // memory leaves the picture and its undo list as they were.
    const TPxAlign align = CanvasAlignOfButton(PressedButton());
    const TRGB fill = PxRGB(uint8_t(Color_.red()), uint8_t(Color_.green()), uint8_t(Color_.blue()));
    TPxBitmap canvas;
    bool resize = false;
    bool failed = false;
    int grownW = 0, grownH = 0;
    try {
        if (edge && frame) {
            // The edge effects first, on a copy; the canvas then grows around their result.
            canvas = TargetView->Bitmap();
            frame->ApplyShadowAndWatermark(canvas);
            grownW = canvas.Width() - W;
            grownH = canvas.Height() - H;
            resize = true;
        }
        if (ExpandMode && (w > 0 || h > 0)) {
            if (!edge || !frame)
                canvas = TargetView->Bitmap();
            resize = ::ImageResize(canvas, canvas.Width() + w, canvas.Height() + h, align, fill);
            failed = !resize;
        } else if (!ExpandMode && w > 0 && h > 0) {
            canvas = TargetView->Bitmap();
            resize = ::ImageResize(canvas, w, h, align, fill);
            failed = !resize;
        }
    } catch (...) {
        failed = true;
    }
    if (failed) {
        if (frame)
            frame->ShowMessageDialog(TimgFrame::NoMemoryText(), QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    try {
        if (SaveUndo) {
            TargetView->Proc().SetAutoUndo(false);
            TargetView->Proc().SaveUndo("更改画布大小");
        }
        if (OnBeforeResize)
            OnBeforeResize();
        Settings_.ExpandCanvasPos = PressedButton();
        if (ExpandMode) {
            Settings_.ExpandCanvasW = w;
            Settings_.ExpandCanvasH = h;
        }
        Settings_.ExpandCanvasColor = ToTColor(Color_);
        if (UseDropShadow->isEnabled())
            Settings_.ExpandCanvasUseEdgeEffects = UseDropShadow->isChecked();
        if (resize) {
            if (edge && frame) {
                // The effects grow the picture about equally on both sides.
                OffsetX = (grownW - (grownW & 1)) / 2;
                OffsetY = (grownH - (grownH & 1)) / 2;
            }
            if (ExpandMode) {
                OffsetX += align.Horz == 1 ? w / 2 : align.Horz == 2 ? w : 0;
                OffsetY += align.Vert == 1 ? h / 2 : align.Vert == 2 ? h : 0;
            }
            TargetView->Deselect();
            TargetView->SetBitmap(std::move(canvas));
        }
    } catch (...) {
    }
    if (SaveUndo)
        TargetView->Proc().SetAutoUndo(true);
    if (OnAfterResize)
        OnAfterResize();
    accept();
}
