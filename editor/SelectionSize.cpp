#include "editor/SelectionSize.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/MySpinEdit.h"
#include "shell/ProgramSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

const char *const kLastUsed = " (上次使用)";

QString MsgBadWidth() { return QStringLiteral("宽度无效！"); }
QString MsgBadHeight() { return QStringLiteral("高度无效！"); }

} // namespace

bool ParseStandardSize(QString text, int defaultW, int defaultH, int &w, int &h)
{
    text.remove(QString::fromUtf8(kLastUsed), Qt::CaseInsensitive);
    const qsizetype x = text.indexOf(QLatin1Char('x'));
    if (x < 0)
        return false;
    const QString ws = text.left(x).trimmed();
    w = IsIntegerText(ws) ? StrToIntDefault(ws, defaultW) : defaultW;
    const QString hs = text.mid(x + 1, 10).trimmed();
    h = IsIntegerText(hs) ? StrToIntDefault(hs, defaultH) : defaultH;
    return true;
}

TSelectionSize::TSelectionSize(QWidget *owner, TPicView &view, TProgramSettings &settings)
    : QDialog(owner), View_(view), Settings_(settings)
{
    setWindowTitle(QStringLiteral("设置选择区域大小"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    Label1 = new QLabel(QStringLiteral("选择区域大小："), this);
    Label1->setGeometry(12, 14, 120, 18);
    Width = std::make_unique<TEditUpDown>(this, 0, 0);
    Height = std::make_unique<TEditUpDown>(this, 0, 0);
    PixelWidth = Width->Edit;
    PixelHeight = Height->Edit;
    PixelWidth->setObjectName(QStringLiteral("PixelWidth"));
    PixelHeight->setObjectName(QStringLiteral("PixelHeight"));
    Width->SetGeometry(12, 36, 90, 22);
    Label2 = new QLabel(QStringLiteral("x"), this);
    Label2->setGeometry(108, 38, 12, 18);
    Height->SetGeometry(124, 36, 90, 22);
    Label5 = new QLabel(QStringLiteral("（像素）"), this);
    Label5->setGeometry(220, 38, 60, 18);
    Label3 = new QLabel(QStringLiteral("宽度"), this);
    Label3->setGeometry(12, 60, 60, 16);
    Label4 = new QLabel(QStringLiteral("高度"), this);
    Label4->setGeometry(124, 60, 60, 16);
    StandardSize = new QComboBox(this);
    StandardSize->setObjectName(QStringLiteral("StandardSize"));
    StandardSize->setMaxVisibleItems(20);
    StandardSize->addItems({QStringLiteral("<选取一个标准大小>"), QStringLiteral("120 x 90"), QStringLiteral("160 x 120"),
                            QStringLiteral("200 x 150"), QStringLiteral("320 x 240"), QStringLiteral("640 x 480"),
                            QStringLiteral("800 x 600"), QStringLiteral("1024 x 768"), QStringLiteral("1200 x 900"),
                            QStringLiteral("1280 x 1024"), QStringLiteral("1600 x 1200")});
    StandardSize->setGeometry(12, 84, 262, 22);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button1->setGeometry(112, 120, 78, 25);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setGeometry(196, 120, 78, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(StandardSize, qOverload<int>(&QComboBox::activated), this, [this](int) { StandardSizeChange(); });
}

TSelectionSize::~TSelectionSize() = default;

void TSelectionSize::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TSelectionSize::FormShow()
{
    try {
        Width->SetMax(View_.ImageWidth());
        Height->SetMax(View_.ImageHeight());
        if (View_.Selected()) {
            Width->SetPosition(View_.SelX2() - View_.SelX1() + 1);
            Height->SetPosition(View_.SelY2() - View_.SelY1() + 1);
        } else {
            Width->SetPosition(0);
            Height->SetPosition(0);
        }
        TMainWin::SetFormClientSize(this, 286, 153);
        setFixedSize(size()); // a single border: no resizing, no maximise button
        if (MainWin)
            MainWin->CenterFormOnMonitor(this);
        const int lw = Settings_.LastSelectionW, lh = Settings_.LastSelectionH;
        if (lw > 0 && lh > 0) {
            if (Width->UpDown->Position() == 0 && Height->UpDown->Position() == 0) {
                Width->SetPosition(lw);
                Height->SetPosition(lh);
            }
            StandardSize->insertItem(1, QString::number(lw) + QStringLiteral(" x ") + QString::number(lh) +
                                            QString::fromUtf8(kLastUsed));
        }
    } catch (...) {
    }
}

void TSelectionSize::StandardSizeChange()
{
    try {
        int w = 0, h = 0;
        if (ParseStandardSize(StandardSize->currentText(), 800, 600, w, h)) {
            Width->SetPosition(w);
            Height->SetPosition(h);
        }
        StandardSize->setCurrentIndex(0);
        PixelWidth->setFocus();
    } catch (...) {
    }
}

void TSelectionSize::Button1Click()
{
    auto bad = [this](const QString &text, QLineEdit *edit) {
        if (TimgFrame *f = MainWin ? MainWin->EditorFrame : nullptr)
            f->ShowMessageDialog(text, QMessageBox::Information, QMessageBox::Ok);
        edit->setFocus();
    };
    if (!IsIntegerText(PixelWidth->text()) || StrToIntDefault(PixelWidth->text(), 0) <= 0) {
        bad(MsgBadWidth(), PixelWidth);
        return;
    }
    if (!IsIntegerText(PixelHeight->text()) || StrToIntDefault(PixelHeight->text(), 0) <= 0) {
        bad(MsgBadHeight(), PixelHeight);
        return;
    }
    try {
        const int w = StrToIntDefault(PixelWidth->text(), 0);
        const int h = StrToIntDefault(PixelHeight->text(), 0);
        const int W = View_.ImageWidth(), H = View_.ImageHeight();
        int left, top, right, bottom;
        if (View_.Selected()) {
            right = std::min(View_.SelX1() + w, W);
            left = std::max(0, right - w);
            bottom = std::min(View_.SelY1() + h, H);
            top = std::max(0, bottom - h);
        } else {
            const int cx = View_.XScr2Bmp(View_.ClientWidth() / 2);
            const int cy = View_.YScr2Bmp(View_.ClientHeight() / 2);
            left = std::max(0, cx - w / 2);
            top = std::max(0, cy - h / 2);
            right = left + w;
            bottom = top + h;
        }
        // The view keeps only the part inside the picture.
        View_.Select(left, top, std::min(right, W), std::min(bottom, H));
        Settings_.LastSelectionW = w;
        Settings_.LastSelectionH = h;
    } catch (...) {
    }
    accept();
}
