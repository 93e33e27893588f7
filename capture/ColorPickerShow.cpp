#include "capture/ColorPickerShow.h"

#include "shell/MainPanel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kSquare = 200, kBarX = 210, kBarW = 20;

QLineEdit *ValueEdit(QWidget *parent, int x, int y, int w, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setGeometry(x, y, w, 22);
    e->setReadOnly(readOnly);
    return e;
}

void Caption(const QString &text, QWidget *parent, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, 80, 22);
}

} // namespace

// ---- HSV box ----------------------------------------------------------------------

THSVBox::THSVBox(QWidget *parent) : QWidget(parent)
{
    setCursor(TMainPanel::CustomCursor(1232));
}

TColor THSVBox::Color() const
{
    const QColor c = QColor::fromHsv(H_, S_, V_);
    return ColorOfRGB(c.red(), c.green(), c.blue());
}

void THSVBox::SetColor(TColor c)
{
    const QColor q(RedOf(c), GreenOf(c), BlueOf(c));
    // A grey keeps the hue it had.
    if (q.hsvHue() >= 0)
        H_ = q.hsvHue();
    S_ = q.hsvSaturation();
    V_ = q.value();
    update();
}

void THSVBox::paintEvent(QPaintEvent *)
{
    QImage sv(kSquare, kSquare, QImage::Format_RGB32);
    for (int y = 0; y < kSquare; ++y) {
        auto *line = reinterpret_cast<QRgb *>(sv.scanLine(y));
        for (int x = 0; x < kSquare; ++x)
            line[x] = QColor::fromHsv(H_, x * 255 / (kSquare - 1), 255 - y * 255 / (kSquare - 1)).rgb();
    }
    QPainter p(this);
    p.drawImage(0, 0, sv);
    for (int y = 0; y < kSquare; ++y) {
        p.setPen(QColor::fromHsv(359 - y * 359 / (kSquare - 1), 255, 255));
        p.drawLine(kBarX, y, kBarX + kBarW - 1, y);
    }
    // The marks: a ring at the colour, a bar at the hue.
    const int mx = S_ * (kSquare - 1) / 255, my = (255 - V_) * (kSquare - 1) / 255;
    p.setPen(V_ > 128 ? Qt::black : Qt::white);
    p.drawEllipse(QPoint(mx, my), 4, 4);
    const int hy = (359 - H_) * (kSquare - 1) / 359;
    p.setPen(Qt::black);
    p.drawRect(kBarX - 2, hy - 1, kBarW + 3, 2);
}

void THSVBox::Track(QPoint p, bool start)
{
    if (start)
        OnHueBar_ = p.x() >= kBarX - 4;
    const int y = std::clamp(p.y(), 0, kSquare - 1);
    if (OnHueBar_) {
        H_ = 359 - y * 359 / (kSquare - 1);
    } else {
        S_ = std::clamp(p.x(), 0, kSquare - 1) * 255 / (kSquare - 1);
        V_ = 255 - y * 255 / (kSquare - 1);
    }
    update();
    if (OnChange)
        OnChange();
}

void THSVBox::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        Track(e->position().toPoint(), true);
}

void THSVBox::mouseMoveEvent(QMouseEvent *e)
{
    if (e->buttons() & Qt::LeftButton)
        Track(e->position().toPoint(), false);
}

// ---- Result window ----------------------------------------------------------------

TColorPickerShow::TColorPickerShow(TMainPanel *panel, QWidget *owner) : QDialog(owner), Panel_(panel)
{
    setObjectName(QStringLiteral("ColorPickerShow"));
    setWindowTitle(QStringLiteral("屏幕取色器"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    TMainPanel::SetFormClientSize(this, 408, 357);
    HSVBox1 = new THSVBox(this);
    HSVBox1->setGeometry(10, 10, kBarX + kBarW, kSquare);
    HSVBox1->OnChange = [this] { Changed(QStringLiteral("HSV")); };
    new QLabel(QStringLiteral("原始"), this);
    findChildren<QLabel *>().last()->setGeometry(252, 8, 68, 18);
    new QLabel(QStringLiteral("新建"), this);
    findChildren<QLabel *>().last()->setGeometry(326, 8, 68, 18);
    ColorPanel1 = new TColorSwatch(this);
    ColorPanel1->setGeometry(252, 28, 68, 50);
    ColorPanel1->setCursor(TMainPanel::CustomCursor(1232));
    ColorPanel1->installEventFilter(this);
    ColorPanel2 = new TColorSwatch(this);
    ColorPanel2->setGeometry(326, 28, 68, 50);
    const QString names[3] = {QStringLiteral("红色："), QStringLiteral("绿色："), QStringLiteral("蓝色：")};
    QLineEdit **edits[3] = {&RedText, &GreenText, &BlueText};
    for (int i = 0; i < 3; ++i) {
        const int y = 96 + i * 30;
        Caption(names[i], this, 252, y);
        QLineEdit *e = ValueEdit(this, 300, y, 56, false);
        *edits[i] = e;
        connect(e, &QLineEdit::textEdited, this, [this] { Changed(QStringLiteral("TEXT")); });
        // The up-down: 0..255 in steps of one.
        for (int dir : {1, -1}) {
            auto *b = new QToolButton(this);
            b->setArrowType(dir > 0 ? Qt::UpArrow : Qt::DownArrow);
            b->setGeometry(358, y + (dir > 0 ? 0 : 11), 18, 11);
            b->setAutoRepeat(true);
            connect(b, &QToolButton::clicked, this, [this, e, dir] {
                bool ok = false;
                const int v = e->text().trimmed().toInt(&ok);
                e->setText(QString::number(std::clamp((ok ? v : 255) + dir, 0, 255)));
                Changed(QStringLiteral("TEXT"));
            });
        }
    }
    const QString texts[3] = {QStringLiteral("RGB："), QStringLiteral("十进制："), QStringLiteral("十六进制：")};
    const QString hints[3] = {QStringLiteral("复制 RGB 数值到剪贴板"), QStringLiteral("复制十进制数值到剪贴板"),
                              QStringLiteral("复制十六进制数值到剪贴板")};
    QLineEdit **outs[3] = {&RGBText, &DecText, &HexText};
    QToolButton **pastes[3] = {&BntPaste_1, &BntPaste_2, &BntPaste_3};
    for (int i = 0; i < 3; ++i) {
        const int y = 222 + i * 30;
        Caption(texts[i], this, 10, y);
        *outs[i] = ValueEdit(this, 90, y, 250, true);
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("BntPaste_%1").arg(i + 1));
        b->setText(QStringLiteral("复制"));
        b->setToolTip(hints[i]);
        b->setGeometry(346, y, 50, 22);
        const int tag = i + 1;
        connect(b, &QToolButton::clicked, this, [this, tag] { BntPasteClick(tag); });
        *pastes[i] = b;
    }
    BntPick = new QPushButton(QStringLiteral("拾取其他颜色"), this);
    BntPick->setObjectName(QStringLiteral("BntPick"));
    BntPick->setGeometry(176, 318, 124, 28);
    BntPick->setAutoDefault(false);
    connect(BntPick, &QPushButton::clicked, this, [this] {
        Tag = 1;
        accept();
    });
    BntClose = new QPushButton(QStringLiteral("关闭"), this);
    BntClose->setObjectName(QStringLiteral("BntClose"));
    BntClose->setGeometry(310, 318, 86, 28);
    BntClose->setAutoDefault(false);
    connect(BntClose, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(408, 357);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

bool TColorPickerShow::eventFilter(QObject *o, QEvent *e)
{
    if (o == ColorPanel1 && e->type() == QEvent::MouseButtonPress) {
        // The original colour becomes the current one again.
        CurrentColor = OriginalColor;
        ColorPanel2->SetColor(CurrentColor);
        HSVBox1->SetColor(CurrentColor);
        UpdateValueTexts();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TColorPickerShow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    try {
        TMainPanel::SetFormClientSize(this, 408, 357);
        if (Panel_)
            Panel_->CenterFormOnMonitor(this);
        ResetToPickedColor();
        if (BntPick->property("Tag").toInt() == 1)
            BntPick->setFocus(Qt::OtherFocusReason);
        else
            BntClose->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

void TColorPickerShow::ResetToPickedColor()
{
    ChangeSource.clear();
    CurrentColor = OriginalColor;
    ColorPanel1->SetColor(OriginalColor);
    ColorPanel2->SetColor(OriginalColor);
    HSVBox1->SetColor(OriginalColor);
    UpdateValueTexts();
}

void TColorPickerShow::SetComponentTexts(TColor c)
{
    RedText->setText(QString::number(RedOf(c)));
    GreenText->setText(QString::number(GreenOf(c)));
    BlueText->setText(QString::number(BlueOf(c)));
}

void TColorPickerShow::UpdateValueTexts()
{
    SetComponentTexts(CurrentColor);
    RGBText->setText(RedText->text() + QLatin1Char(',') + GreenText->text() + QLatin1Char(',') + BlueText->text());
    DecText->setText(ColorDecimalText(CurrentColor));
    HexText->setText(ColorHexText(CurrentColor));
}

void TColorPickerShow::ApplyTextColor()
{
    auto value = [](const QLineEdit *e) {
        bool ok = false;
        const int v = e->text().trimmed().toInt(&ok);
        return ok ? std::clamp(v, 0, 255) : 255; // not a number counts as 255
    };
    CurrentColor = ColorOfRGB(value(RedText), value(GreenText), value(BlueText));
}

void TColorPickerShow::Changed(const QString &source)
{
    if (!ChangeSource.isEmpty())
        return;
    ChangeSource = source;
    Timer1->start(50);
}

void TColorPickerShow::Timer1Timer()
{
    if (InTimer_)
        return;
    InTimer_ = true;
    Timer1->stop();
    if (ChangeSource == QLatin1String("HSV")) {
        CurrentColor = HSVBox1->Color();
        ColorPanel2->SetColor(CurrentColor);
        UpdateValueTexts();
    } else if (ChangeSource == QLatin1String("TEXT")) {
        ApplyTextColor();
        ColorPanel2->SetColor(CurrentColor);
        HSVBox1->SetColor(CurrentColor);
        UpdateValueTexts();
    }
    ChangeSource.clear();
    InTimer_ = false;
}

void TColorPickerShow::BntPasteClick(int tag)
{
    const QLineEdit *e = tag == 1 ? RGBText : tag == 2 ? DecText : HexText;
    QGuiApplication::clipboard()->setText(e->text(), QClipboard::Clipboard);
    accept();
}
