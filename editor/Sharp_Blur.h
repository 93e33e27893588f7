#pragma once
// The dialog behind sharpen / blur (mode 0), oil painting (mode 1) and sketch (mode 2): a
// live preview of the visible part, a navigator, keep-settings, and OK that computes the
// whole picture on a worker thread and stores it as one "SB" step. Nothing is written into
// the editor's picture before OK.

#include "platform/bitmap/PxBitmap.h"

#include <QDialog>
#include <QRect>

#include <atomic>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class TKorvexTrackBar;
class TMyProgressBar;
class TMySpinEdit;
class TPicView;
class TProgramSettings;
class TimgFrame;

// The preview's zoom ladder: the next step in and out (the same zoom when at the end).
double SharpBlurZoomIn(double zoom);
double SharpBlurZoomOut(double zoom);
// The debounce interval of a mode (1000 while the full-screen preview is up).
int SharpBlurDebounce(int mode, bool fullScreen);

class TSharp_Blur : public QDialog {
    Q_OBJECT
public:
    TSharp_Blur(TimgFrame &frame, TProgramSettings &settings, int mode);
    ~TSharp_Blur() override;

    int Mode = 0;
    bool IsSelection = false;
    bool Ready = false;
    bool OriginalShown = false;

    TPicView *Pic = nullptr, *NavPic = nullptr;
    QWidget *PAN1 = nullptr, *PAN2 = nullptr;
    QRadioButton *ChkSharpen = nullptr, *ChkBlur = nullptr;
    QLabel *Label6 = nullptr, *ZoomTxt = nullptr;
    TKorvexTrackBar *ASlider = nullptr;
    TMySpinEdit *AEdit = nullptr;
    QPushButton *AReset = nullptr, *BntPreview = nullptr, *BntOK = nullptr, *BntCancel = nullptr;
    QToolButton *BntZI = nullptr, *BntZO = nullptr, *BntFullSreen = nullptr;
    QCheckBox *ChkKeepSettings = nullptr;
    QWidget *ProcessPanel = nullptr;
    TMyProgressBar *PBar = nullptr;
    QTimer *SliderTimer = nullptr;

    int Amount() const;
    void SetAmount(int amount);
    // The part of the picture the preview shows, widened by 10 and clipped (inclusive).
    QRect PreviewRegion() const;
    // The source the effect reads (the selected area, or the whole picture as 24-bit).
    const TPxBitmap &Source() const { return Source_; }
    const TPxBitmap &WorkingCopy() const { return Working_; }

    void FormShow();
    void RestartSliderTimer();
    void ComputePreview();
    void RestoreVisibleOriginal();
    void SyncNavigator();
    void ZoomPreview(double zoom);
    void BntOKClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

private:
    void BuildControls();
    void ApplyLayout();
    void WriteSettings();
    // The effect over the whole source (or working copy), for OK; runs on the worker.
    TPxBitmap ComputeWhole(int amount, bool sharpen, const std::atomic<bool> &cancel, std::atomic<int> &progress) const;

    TimgFrame &Frame_;
    TProgramSettings &Settings_;
    TPxBitmap Source_;
    TPxBitmap Working_; // modes 1 and 2: at most 1200 x 1200
    QRect SelRect_;     // the selection's bounding rectangle in the picture (IsSelection)
    bool Shown_ = false;
    bool Running_ = false;
    bool SyncingNav_ = false;
};
