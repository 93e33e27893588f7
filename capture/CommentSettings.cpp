#include "capture/CommentSettings.h"

#include "capture/CaptionBand.h"
#include "editor/EditUpDown.h"
#include "editor/MainWin.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace {

const char *const kSampleCaption = "简单捕捉";

TColor ToTColor(const QColor &c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

void ShowSwatch(QPushButton *b, const QColor &c)
{
    b->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(c.name()));
}

// The edit's number, `fallback` when it is not one, clamped.
int EditNumber(const TEditUpDown *e, int fallback, int lo, int hi)
{
    return std::clamp(StrToIntDefault(e->Edit->text().trimmed(), fallback), lo, hi);
}

} // namespace

QString CaptionFontLabelText(const QFont &f)
{
    QString t = f.family() + QStringLiteral(" , ") + QString::number(f.pointSize());
    if (f.bold())
        t += QStringLiteral(" ，粗体");
    if (f.italic())
        t += QStringLiteral(" ，斜体");
    if (f.underline())
        t += QStringLiteral(" ，下划线");
    if (f.strikeOut())
        t += QStringLiteral(" ，删除线");
    return t;
}

TCommentSettings::TCommentSettings(TMainPanel &panel, QWidget *parent) : QDialog(parent), Panel_(panel)
{
    setObjectName(QStringLiteral("TCommentSettings"));
    setWindowTitle(QStringLiteral("标题"));
    OpenedAt = QDateTime::currentDateTime();
    ChkUseCaption = new QCheckBox(QStringLiteral("捕获完成后自动提示输入标题"), this);
    ChkUseCaption->setObjectName(QStringLiteral("ChkUseCaption"));
    ChkUseCaption->setGeometry(12, 8, 400, 20);
    QFont bold = ChkUseCaption->font();
    bold.setBold(true);
    ChkUseCaption->setFont(bold);
    ChkNoUserInput = new QCheckBox(QStringLiteral("不要求用户输入。只添加标题。"), this);
    ChkNoUserInput->setObjectName(QStringLiteral("ChkNoUserInput"));
    ChkNoUserInput->setGeometry(30, 32, 400, 20);

    GroupBox1 = new QGroupBox(QStringLiteral("选项"), this);
    GroupBox1->setGeometry(8, 58, 533, 170);
    ChkComputerName = new QCheckBox(QStringLiteral("计算机名"), GroupBox1);
    ChkComputerName->setGeometry(12, 22, 120, 20);
    ChkUserName = new QCheckBox(QStringLiteral("用户名"), GroupBox1);
    ChkUserName->setGeometry(140, 22, 120, 20);
    ChkDateTime = new QCheckBox(QStringLiteral("日期时间"), GroupBox1);
    ChkDateTime->setGeometry(268, 22, 120, 20);
    PosTop = new QRadioButton(QStringLiteral("图像上方"), GroupBox1);
    PosTop->setGeometry(12, 50, 120, 20);
    PosBott = new QRadioButton(QStringLiteral("图像下方"), GroupBox1);
    PosBott->setGeometry(140, 50, 120, 20);
    const char *hints[3] = {"边框颜色", "背景颜色", "文字颜色"};
    QPushButton **panels[3] = {&CaptionBorderColor, &CaptionBKColor, &CaptionFontColor};
    const char *names[3] = {"CaptionBorderColor", "CaptionBKColor", "CaptionFontColor"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(GroupBox1);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setToolTip(QString::fromUtf8(hints[i]));
        b->setGeometry(12 + i * 40, 80, 32, 24);
        connect(b, &QPushButton::clicked, this, [this, i] { ColorPanelClick(i); });
        *panels[i] = b;
    }
    FontColorCover = new QWidget(GroupBox1);
    FontColorCover->setGeometry(CaptionFontColor->geometry());
    FontColorCover->setAutoFillBackground(true);
    FontColorCover->hide();
    auto *l1 = new QLabel(QStringLiteral("边框："), GroupBox1);
    l1->setGeometry(140, 84, 50, 18);
    BorderSizeOwner_ = std::make_unique<TEditUpDown>(GroupBox1, 0, 10);
    BorderSize = BorderSizeOwner_.get();
    BorderSize->SetGeometry(190, 80, 60, 24);
    BorderSize->Edit->setObjectName(QStringLiteral("BorderSize"));
    auto *l2 = new QLabel(QStringLiteral("间距："), GroupBox1);
    l2->setGeometry(268, 84, 50, 18);
    GapOwner_ = std::make_unique<TEditUpDown>(GroupBox1, 0, 100);
    Gap = GapOwner_.get();
    Gap->SetGeometry(318, 80, 60, 24);
    Gap->Edit->setObjectName(QStringLiteral("Gap"));
    BntFont = new QPushButton(QStringLiteral("字体"), GroupBox1);
    BntFont->setObjectName(QStringLiteral("BntFont"));
    BntFont->setGeometry(12, 116, 70, 26);
    AlignGroup = new QButtonGroup(this);
    AlignGroup->setExclusive(true);
    const char *alignText[3] = {"左", "中", "右"};
    QToolButton **aligns[3] = {&AlignLeft, &AlignCenter, &AlignRight};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(GroupBox1);
        b->setText(QString::fromUtf8(alignText[i]));
        b->setCheckable(true);
        b->setGeometry(92 + i * 26, 116, 24, 26);
        AlignGroup->addButton(b, i);
        *aligns[i] = b;
    }
    FontLabel = new QLabel(GroupBox1);
    FontLabel->setObjectName(QStringLiteral("FontLabel"));
    FontLabel->setGeometry(180, 120, 340, 18);
    SampleText = new QLabel(this);
    SampleText->hide();

    GroupBox2 = new QGroupBox(QStringLiteral("预览"), this);
    GroupBox2->setGeometry(8, 232, 533, 224);
    Preview = new QLabel(GroupBox2);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setGeometry(10, 20, 513, 194);
    Preview->setAlignment(Qt::AlignCenter);

    BntReset = new QPushButton(QStringLiteral("重置"), this);
    BntReset->setGeometry(8, 466, 80, 28);
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setDefault(true);
    BntOK->setGeometry(370, 466, 80, 28);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setGeometry(460, 466, 80, 28);

    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });
    connect(BntFont, &QPushButton::clicked, this, [this] { BntFontClick(); });
    connect(ChkUseCaption, &QCheckBox::clicked, this, [this] { UpdateVisibility(); });
    connect(ChkNoUserInput, &QCheckBox::clicked, this, [this] { ChkNoUserInputClick(); });
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ChkComputerName), static_cast<QAbstractButton *>(ChkUserName),
                               static_cast<QAbstractButton *>(ChkDateTime), static_cast<QAbstractButton *>(PosTop),
                               static_cast<QAbstractButton *>(PosBott)})
        connect(b, &QAbstractButton::toggled, this, [this] { DrawPreview(); });
    connect(AlignGroup, &QButtonGroup::idClicked, this, [this] { DrawPreview(); });
    for (TEditUpDown *e : {BorderSize, Gap})
        connect(e->Edit, &QLineEdit::textChanged, this, [this] { DrawPreview(); });
}

TCommentSettings::~TCommentSettings() = default;

void TCommentSettings::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TCommentSettings::SetPanelColor(int which, const QColor &c)
{
    QPushButton *b[3] = {CaptionBorderColor, CaptionBKColor, CaptionFontColor};
    Colors_[which] = c;
    ShowSwatch(b[which], c);
}

int TCommentSettings::PressedAlign() const
{
    const int id = AlignGroup->checkedId();
    return id >= 0 && id <= 2 ? id : 0;
}

void TCommentSettings::FormShow()
{
    try {
        if (OptionsMode) {
            ChkUseCaption->hide();
            ChkNoUserInput->hide();
            for (QWidget *w : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox2),
                               static_cast<QWidget *>(BntReset), static_cast<QWidget *>(BntOK),
                               static_cast<QWidget *>(BntCancel)})
                w->move(w->x(), w->y() - 53);
        }
        TMainWin::SetFormClientSize(this, 549, OptionsMode ? 450 : 503);
        auto *ed = qobject_cast<TMainWin *>(Panel_.EditorWin.data());
        if (ed && ed->isVisible())
            ed->CenterFormOnMonitor(this);
        else
            Panel_.CenterFormOnMonitor(this);
        TProgramSettings &s = *Panel_.Settings();
        if (s.CaptionBorderSize < 0 || s.CaptionBorderSize > 10)
            s.CaptionBorderSize = 3;
        if (s.CaptionSp < 0 || s.CaptionSp > 100)
            s.CaptionSp = 0;
        ChkUseCaption->setChecked(s.UseCaption);
        ChkNoUserInput->setChecked(s.NotAskForInput);
        ChkComputerName->setChecked(s.CaptionComputerName);
        ChkUserName->setChecked(s.CaptionUsername);
        ChkDateTime->setChecked(s.CaptionDateTime);
        PosTop->setChecked(!s.CaptionBottom);
        PosBott->setChecked(s.CaptionBottom);
        SetPanelColor(0, ColorFromTColor(s.CaptionBorderColor));
        SetPanelColor(1, ColorFromTColor(s.CaptionBKColor));
        SetPanelColor(2, ColorFromTColor(s.CaptionFontColor));
        BorderSize->SetPosition(s.CaptionBorderSize);
        Gap->SetPosition(s.CaptionSp);
        SampleText->setFont(CaptionSettingsFont(s));
        AlignGroup->button(std::clamp(s.CaptionAlign, 0, 2))->setChecked(true);
        UpdateVisibility();
        if (!OptionsMode)
            ChkNoUserInputClick();
        UpdateFontLabel();
    } catch (...) {
    }
    Ready = true;
    DrawPreview();
}

void TCommentSettings::UpdateVisibility()
{
    if (OptionsMode)
        return;
    // Greyed out, not hidden, while captions are off: the dialog shows all it offers.
    const bool on = ChkUseCaption->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(ChkNoUserInput), static_cast<QWidget *>(GroupBox1),
                       static_cast<QWidget *>(GroupBox2), static_cast<QWidget *>(BntReset)})
        w->setEnabled(on);
}

void TCommentSettings::ChkNoUserInputClick()
{
    if (OptionsMode)
        return;
    const bool off = ChkNoUserInput->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(BntFont), static_cast<QWidget *>(CaptionFontColor),
                       static_cast<QWidget *>(AlignLeft), static_cast<QWidget *>(AlignCenter),
                       static_cast<QWidget *>(AlignRight), static_cast<QWidget *>(FontLabel)})
        w->setEnabled(!off);
    FontColorCover->setVisible(off);
    DrawPreview();
}

void TCommentSettings::ColorPanelClick(int which)
{
    try {
        QColor c = Colors_[which];
        bool chosen = false;
        if (PickColorHook) {
            chosen = PickColorHook(c);
        } else {
            QColorDialog dlg(c, this);
            chosen = Panel_.ExecuteColorDialog(dlg);
            c = dlg.selectedColor();
        }
        if (chosen && c.isValid()) {
            SetPanelColor(which, c);
            DrawPreview();
        }
    } catch (...) {
    }
}

void TCommentSettings::BntFontClick()
{
    try {
        QFont f = SampleText->font();
        bool chosen = false;
        if (PickFontHook)
            chosen = PickFontHook(f);
        else
            f = QFontDialog::getFont(&chosen, f, this);
        if (chosen) {
            SampleText->setFont(f);
            UpdateFontLabel();
            DrawPreview();
        }
    } catch (...) {
    }
}

void TCommentSettings::UpdateFontLabel() { FontLabel->setText(CaptionFontLabelText(SampleText->font())); }

void TCommentSettings::BntResetClick()
{
    const bool ready = Ready;
    Ready = false;
    ChkComputerName->setChecked(false);
    ChkUserName->setChecked(false);
    ChkDateTime->setChecked(true);
    SetPanelColor(0, Qt::red);
    SetPanelColor(1, Qt::white);
    BorderSize->SetPosition(3);
    Gap->SetPosition(0);
    PosTop->setChecked(true);
    SetPanelColor(2, Qt::blue);
    AlignLeft->setChecked(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(14);
    f.setBold(true);
    SampleText->setFont(f);
    if (!OptionsMode) {
        ChkNoUserInput->setChecked(false);
        ChkNoUserInputClick();
    }
    Ready = ready;
    UpdateFontLabel();
    DrawPreview();
}

void TCommentSettings::BntOKClick()
{
    TProgramSettings &s = *Panel_.Settings();
    if (!OptionsMode) {
        s.UseCaption = ChkUseCaption->isChecked();
        s.NotAskForInput = ChkNoUserInput->isChecked();
    }
    s.CaptionComputerName = ChkComputerName->isChecked();
    s.CaptionUsername = ChkUserName->isChecked();
    s.CaptionDateTime = ChkDateTime->isChecked();
    s.CaptionBorderColor = ToTColor(Colors_[0]);
    s.CaptionBKColor = ToTColor(Colors_[1]);
    s.CaptionBorderSize = EditNumber(BorderSize, 3, 0, 10);
    s.CaptionSp = EditNumber(Gap, 0, 0, 100);
    s.CaptionBottom = PosBott->isChecked();
    const QFont f = SampleText->font();
    s.CaptionFontName = f.family();
    s.CaptionFontSize = f.pointSize();
    s.CaptionFontStyle = TFontStyles((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) |
                                     (f.underline() ? fsUnderline : 0) | (f.strikeOut() ? fsStrikeOut : 0));
    s.CaptionFontColor = ToTColor(Colors_[2]);
    s.CaptionAlign = PressedAlign();
    accept();
}

void TCommentSettings::DrawPreview()
{
    if (!Ready)
        return;
    try {
        PreviewInfoLine = CaptionInfoLine(ChkComputerName->isChecked(), ChkUserName->isChecked(),
                                          ChkDateTime->isChecked(), OpenedAt);
        PreviewCaption = (!OptionsMode && ChkNoUserInput->isChecked()) ? QString() : QString::fromUtf8(kSampleCaption);
        const int W = std::max(1, Preview->width() - 10), H = std::max(1, Preview->height() - 10);
        QImage img(W, H, QImage::Format_RGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        img.fill(Qt::white);
        QPainter p(&img);
        p.fillRect(img.rect(), QBrush(QColor(240, 240, 240), Qt::DiagCrossPattern));
        const int b = EditNumber(BorderSize, 3, 0, 10);
        const int gap = EditNumber(Gap, 0, 0, 100);
        const TCaptionBandLayout l =
            LayoutCaptionBand(W, false, PreviewInfoLine, PreviewCaption, SampleText->font(), b, &img);
        const int t = PosTop->isChecked() ? 0 : H - l.BandH;
        if (b > 0 && gap > 0) {
            if (PosTop->isChecked())
                p.fillRect(QRect(0, t + l.BandH, W, gap), Qt::white);
            else
                p.fillRect(QRect(0, t - gap, W, gap), Qt::white);
        }
        PaintCaptionBand(p, l, t, b, Colors_[0], Colors_[1], PreviewInfoLine, SampleText->font(), Colors_[2],
                         PressedAlign());
        p.end();
        PreviewImage = img;
        Preview->setPixmap(QPixmap::fromImage(img));
    } catch (...) {
    }
}
