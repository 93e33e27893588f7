#pragma once
// The colour picker's result window: the picked colour beside the edited one, an HSV box
// and the component edits to change it, and the three text forms to copy.

#include "capture/ColorPicker.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QLineEdit;
class QToolButton;
class QPushButton;
class TMainPanel;

// Hue bar and saturation/value square; changes by the user only are announced.
class THSVBox : public QWidget {
public:
    explicit THSVBox(QWidget *parent);
    TColor Color() const;
    void SetColor(TColor c); // no change announced
    std::function<void()> OnChange;
    int Hue() const { return H_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void Track(QPoint p, bool start);
    int H_ = 0, S_ = 0, V_ = 0;
    bool OnHueBar_ = false;
};

class TColorPickerShow : public QDialog {
public:
    TColorPickerShow(TMainPanel *panel, QWidget *owner);

    TColor OriginalColor = 0;
    TColor CurrentColor = 0;
    QString ChangeSource;
    int Tag = 0;

    THSVBox *HSVBox1 = nullptr;
    TColorSwatch *ColorPanel1 = nullptr, *ColorPanel2 = nullptr;
    QLineEdit *RedText = nullptr, *GreenText = nullptr, *BlueText = nullptr;
    QLineEdit *RGBText = nullptr, *DecText = nullptr, *HexText = nullptr;
    QToolButton *BntPaste_1 = nullptr, *BntPaste_2 = nullptr, *BntPaste_3 = nullptr;
    QPushButton *BntPick = nullptr, *BntClose = nullptr;
    QTimer *Timer1 = nullptr;

    void ResetToPickedColor();
    void UpdateValueTexts();
    void ApplyTextColor();
    // Copies the text the button's tag names to the clipboard and closes.
    void BntPasteClick(int tag);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void Changed(const QString &source);
    void Timer1Timer();
    void SetComponentTexts(TColor c);
    TMainPanel *Panel_ = nullptr;
    bool InTimer_ = false;
    bool Updating_ = false;
};
