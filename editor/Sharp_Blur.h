#pragma once
// The dialog behind sharpen / blur (mode 0), oil painting (mode 1) and sketch (mode 2): a
// live preview of the visible part, a navigator, keep-settings, and OK that computes the
// whole picture on a worker thread and stores it as one "SB" step. Nothing is written into
// the editor's picture before OK.

#include "platform/bitmap/PxBitmap.h"

#include <QColor>
#include <QDialog>
#include <QPointF>
#include <QRect>

#include <atomic>
#include <thread>
#include <vector>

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
class TSharpBlurFullScreen;
class TimgFrame;

// The preview's zoom ladder: the next step in and out (the same zoom when at the end).
double SharpBlurZoomIn(double zoom);
double SharpBlurZoomOut(double zoom);
// The debounce interval of a mode (1000 while the full-screen preview is up).
int SharpBlurDebounce(int mode, bool fullScreen);

// What a whole result was computed with: operation (0 sharpen, 2 blur; modes 1 and 2 their
// mode), amount and radius, each a field of its own.
struct TFullScreenKey {
    bool Valid = false;
    int Operation = 0;
    int Amount = 0;
    int Radius = 0;
    friend bool operator==(const TFullScreenKey &, const TFullScreenKey &) = default;
};

class TSharp_Blur : public QDialog {
    Q_OBJECT
public:
    TSharp_Blur(TimgFrame &frame, TProgramSettings &settings, int mode);
    ~TSharp_Blur() override;

    int Mode = 0;
    bool IsSelection = false;
    bool Ready = false;
    bool OriginalShown = false;
    bool FullScreenActive = false;
    // The zoom the full-screen preview was left at (0: fitted) and the picture point at its centre.
    double LastZoom = 0;
    QPointF LastCenter;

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
    QTimer *SliderTimer = nullptr, *FullScreenTimer = nullptr;
    TSharpBlurFullScreen *FullScreen = nullptr;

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

    // The full-screen preview: opened over the dialog's monitor, closed back into the dialog.
    void BntFullSreenClick();
    void CloseFullScreen();
    // The whole result for the current values: from the cache, or computed on a worker.
    void StartFullComputation();
    bool FullRunning() const { return FullWorker_.joinable(); }
    TFullScreenKey CurrentKey() const;
    const TFullScreenKey &FullKey() const { return FullKey_; }
    const TPxBitmap &FullResult() const { return FullResult_; }
    TPxBitmap &FullResultCache() { return FullResult_; }
    const TPxBitmap &FitOriginal() const { return FitOriginal_; }
    const TPxBitmap &FitResult() const { return FitResult_; }
    QColor EditorBackground() const;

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
    // Takes a finished whole result in (UI thread).
    void FullPollTimer();
    void StopFullWorker();
    void LendAmountControls(bool toWindow);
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
    // The full-screen cache and its worker.
    TPxBitmap FullResult_, FitOriginal_, FitResult_;
    TFullScreenKey FullKey_;
    QSize FittedSize_;
    std::thread FullWorker_;
    std::atomic<bool> FullCancel_{false}, FullDone_{false};
    std::atomic<int> FullProgress_{0};
    TPxBitmap FullOut_, FitOut_;
    bool FullFailed_ = false;
    TFullScreenKey FullRunKey_;
    QTimer *FullPoll_ = nullptr;
    struct TLent {
        QWidget *Widget;
        QRect Geometry;
        bool Visible;
    };
    std::vector<TLent> Lent_;
};
