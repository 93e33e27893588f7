#include "shell/MySpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace {

// The number of a text; false when it is not a valid 32-bit integer.
bool ParseInt(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

bool SpinEditKeyAccepted(const QString &text, int selStart, int selLength, QChar ch, int minValue,
                         int maxValue)
{
    if (ch == QChar(8))
        return true;
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
        return false;
    int number = 0;
    if (selLength > 0) {
        const QString would = text.left(selStart) + ch + text.mid(selStart + selLength);
        if (!ParseInt(would, number))
            return true;
        return number <= maxValue;
    }
    if (!ParseInt(text + ch, number))
        return true;
    return number <= maxValue && number >= minValue;
}

TUpDown::TUpDown(QWidget *parent) : QWidget(parent)
{
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {UpButton, DownButton}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(UpButton, &QToolButton::clicked, this, [this] { Step(1); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::Step(int delta)
{
    const int lo = std::min(Min, Max), hi = std::max(Min, Max);
    SetPosition(std::clamp(Pos + delta, lo, hi));
    if (OnClick)
        OnClick();
}

void TUpDown::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = height() / 2;
    UpButton->setGeometry(0, 0, width(), h);
    DownButton->setGeometry(0, h, width(), height() - h);
}

TMySpinEdit::TMySpinEdit(QWidget *parent) : QWidget(parent)
{
    Edit = new QLineEdit(this);
    Edit->setText(QStringLiteral("0"));
    Edit->setGeometry(0, 0, 40, 21);
    Edit->installEventFilter(this);
    UpDown = new TUpDown(this);
    UpDown->Min = 0;
    UpDown->Max = 100;
    UpDown->setGeometry(41, 0, 14, 21);
    UpDown->OnClick = [this] { UpDownClick(); };
    connect(Edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    resize(57, 21);
}

TMySpinEdit::~TMySpinEdit() = default;

int TMySpinEdit::EditNumber() const
{
    int n = 0;
    return ParseInt(Edit->text(), n) ? n : 0;
}

void TMySpinEdit::SetMaxValue(int value)
{
    FMaxValue = value;
    UpDown->Max = value;
    if (EditNumber() > value) {
        UpDown->SetPosition(value);
        Edit->setText(QString::number(value));
        FValue = UpDown->Position();
    }
}

void TMySpinEdit::SetMinValue(int value)
{
    FMinValue = value;
    UpDown->Min = value;
    if (EditNumber() < value) {
        UpDown->SetPosition(value);
        Edit->setText(QString::number(value));
        FValue = UpDown->Position();
    }
}

void TMySpinEdit::SetValue(int value)
{
    FValue = value;
    UpDown->SetPosition(value);
    Edit->setText(QString::number(value));
}

void TMySpinEdit::EditChange()
{
    const int before = UpDown->Position();
    UpDown->SetPosition(EditNumber());
    FValue = UpDown->Position();
    if (UpDown->Position() != before && OnChange)
        OnChange();
}

void TMySpinEdit::UpDownClick()
{
    const int noted = EditNumber();
    if (FMaxValue == 0) {
        FMaxValue = 100;
        UpDown->Max = 100;
    }
    UpDown->Min = FMinValue;
    // The text follows the arrows; the edit's own change then sees no difference.
    const QSignalBlocker block(Edit);
    Edit->setText(QString::number(UpDown->Position()));
    if (Edit->hasFocus())
        Edit->selectAll();
    FValue = UpDown->Position();
    if (UpDown->Position() != noted && OnChange)
        OnChange();
}

void TMySpinEdit::resizeEvent(QResizeEvent *event)
{
    const int w = std::max(0, width() - 15);
    Edit->setGeometry(0, 0, w, height());
    UpDown->setGeometry(w + 1, 0, 14, height());
    QWidget::resizeEvent(event);
}

bool TMySpinEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        if (e->key() == Qt::Key_Backspace)
            return false;
        const QString t = e->text();
        if (t.size() == 1 && t.at(0).isPrint()) {
            const int selStart = Edit->hasSelectedText() ? Edit->selectionStart() : Edit->cursorPosition();
            const int selLength = Edit->hasSelectedText() ? int(Edit->selectedText().size()) : 0;
            if (!SpinEditKeyAccepted(Edit->text(), selStart, selLength, t.at(0), FMinValue, FMaxValue))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
