#pragma once
// The dialog that sets a rectangular selection of an exact size: it keeps the top-left
// corner of the selection there is, or centres a new one on the middle of the view, and
// remembers the last size it set.

#include "editor/EditUpDown.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TPicView;
class TProgramSettings;

class TSelectionSize : public QDialog {
    Q_OBJECT
public:
    TSelectionSize(QWidget *owner, TPicView &view, TProgramSettings &settings);
    ~TSelectionSize() override;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    std::unique_ptr<TEditUpDown> Width, Height;
    QLineEdit *PixelWidth = nullptr, *PixelHeight = nullptr;
    QComboBox *StandardSize = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    void FormShow();
    void StandardSizeChange();
    void Button1Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    TPicView &View_;
    TProgramSettings &Settings_;
    bool Shown_ = false;
};

// "W x H" of a standard-size item: true with the pair when the text holds an "x";
// a side that is not a number takes its default.
bool ParseStandardSize(QString text, int defaultW, int defaultH, int &w, int &h);
