#pragma once
// A number box with up and down arrows. Typing takes digits only, and refuses a digit
// that would take the number above the maximum (or, without a selection, below the
// minimum); the arrows step within the bounds. OnChange follows the user's changes,
// never a change made by code.

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

// Whether typing `ch` into an edit holding `text` with the selection
// [selStart, selStart + selLength) is let through.
bool SpinEditKeyAccepted(const QString &text, int selStart, int selLength, QChar ch, int minValue,
                         int maxValue);

// The up-down control: a 16-bit position within a range, stepped by its two arrows.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget *parent = nullptr);
    int Min = 0;
    int Max = 100;
    int Position() const { return Pos; }
    void SetPosition(int position) { Pos = int16_t(position); }
    // One arrow step (+1 up, -1 down) within Min..Max, then OnClick.
    void Step(int delta);
    std::function<void()> OnClick;
    QToolButton *UpButton = nullptr;
    QToolButton *DownButton = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int Pos = 0;
};

class TMySpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit TMySpinEdit(QWidget *parent = nullptr);
    ~TMySpinEdit() override;

    int MaxValue() const { return FMaxValue; }
    int MinValue() const { return FMinValue; }
    int Value() const { return FValue; }
    void SetMaxValue(int value);
    void SetMinValue(int value);
    void SetValue(int value);
    std::function<void()> OnChange;

    QLineEdit *Edit = nullptr;
    TUpDown *UpDown = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int EditNumber() const;
    void EditChange();
    void UpDownClick();
    int FMaxValue = 100;
    int FMinValue = 0;
    int FValue = 0;
};
