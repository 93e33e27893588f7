#pragma once
// The dialog that resamples the editor's whole picture to a new size, always keeping
// its proportions.

#include "editor/EditUpDown.h"

#include <QDialog>
#include <QSize>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TimgFrame;

// (w, h) fitted inside the box w x h with the proportions of W0 x H0; neither side
// below 1.
QSize FitToAspect(int w, int h, int W0, int H0);

class TResizeImage : public QDialog {
    Q_OBJECT
public:
    TResizeImage(QWidget *owner, TimgFrame &frame);
    ~TResizeImage() override;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    std::unique_ptr<TEditUpDown> Width, Height;
    QLineEdit *PixelWidth = nullptr, *PixelHeight = nullptr;
    QComboBox *StandardSize = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    void FormShow();
    void PixelWidthChange();
    void PixelHeightChange();
    void StandardSizeChange();
    void Button1Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    TimgFrame &Frame_;
    int W0_ = 0;
    int H0_ = 0;
    QString Guard_;
    bool Shown_ = false;
};
