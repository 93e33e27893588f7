#pragma once
// Rotation of the editor's whole picture by an angle between -180 and 180 degrees in
// steps of 0.1, with an optional crop of the background corners and a chosen background
// colour; a small before/after preview with a movable alignment grid and a full-screen
// preview of the result.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QPointF>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKorvexTrackBar;
class TMyProgressBar;
class TPicView;
class TProgramSettings;
class TUpDown;
class TimgFrame;

// The angle of an angle text: its number (0 when it is none) to one decimal, halves to
// the even neighbour.
double RotateAngleOfText(const QString &text);

struct TRotateOutcome {
    bool Ok = false;           // false: the turned picture could not be made (unchanged)
    bool CropAttempted = false;
    bool Cropped = false;
};
// Turns `bmp` clockwise by `angle` degrees on `background` (transparency laid over it
// first); with `autoCrop` the background corners are cut off where the proportions allow.
TRotateOutcome RotatePicture(TPxBitmap &bmp, double angle, bool autoCrop, TRGB background, bool quality,
                             const TPxProgress &progress = {});

class TRotateAnyDegree : public QDialog {
    Q_OBJECT
public:
    TRotateAnyDegree(QWidget *owner, TimgFrame &frame, TProgramSettings &settings);
    ~TRotateAnyDegree() override;

    QLabel *Label6 = nullptr, *Label1 = nullptr, *Label2 = nullptr;
    TPicView *Pic1 = nullptr, *Pic2 = nullptr;
    TMyProgressBar *PBar = nullptr;
    TKorvexTrackBar *BrightSlide = nullptr;
    QLineEdit *BrightEdit = nullptr;
    TUpDown *GUD = nullptr;
    QPushButton *BntReset = nullptr;
    QCheckBox *ChkAutoCrop = nullptr;
    QPushButton *ColorSelector = nullptr;
    QPushButton *BntFullPreview = nullptr, *BntOK = nullptr, *BntCancel = nullptr;

    bool HasTransparency = false;
    QPoint GridCentre;
    QPointF GridFraction;

    QColor BackgroundColor() const { return Color_; }
    void SetBackgroundColor(const QColor &c);
    double Angle() const;

    void PrepareRotatePreview();
    void RotateView(TPicView &view, bool quality, double angle);
    void RotateProgress(int percent);
    void BrightEditChange();
    void BrightSlideChange();
    // +1 or -1: a tenth of a degree up or down.
    void StepAngle(int direction);
    void ColorSelectorClick();
    void ChkAutoCropClick();
    void BntFullPreviewClick();
    void BntOKClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void DrawGrid(QImage *buffer);
    void MoveGrid(QPoint client);
    void RecomputePreview();

    TimgFrame &Frame_;
    TProgramSettings &Settings_;
    QColor Color_ = Qt::white;
    TPxBitmap Unrotated_;
    bool Shown_ = false;
    bool Syncing_ = false;
    int TextChanges_ = 0;
};
