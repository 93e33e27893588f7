#pragma once
// The colour adjustment dialog: brightness, contrast, gamma, red, green and blue offsets,
// hue and saturation (mode 0), or shadows, highlights, contrast and saturation weighted by
// luminance masks (mode 1), with a live preview. A slider change is debounced, the visible part of
// the preview computed at once on this thread, and the rest completed by a worker that the
// next change cancels. OK computes the whole picture on a worker into a copy and stores one
// "EnhanceColor" step; nothing touches the editor's picture before that.

#include "editor/effects/ColorAdjust.h"
#include "editor/effects/Lighting.h"
#include "platform/bitmap/PxBitmap.h"

#include <QDialog>
#include <QRect>

#include <atomic>
#include <functional>
#include <thread>

class QCheckBox;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TKorvexTrackBar;
class TMyProgressBar;
class TMySpinEdit;
class TPicView;
class TProgramSettings;
class TUpDown;
class TimgFrame;

class TEnhanceColors : public QDialog {
    Q_OBJECT
public:
    TEnhanceColors(TimgFrame &frame, TProgramSettings &settings);
    ~TEnhanceColors() override;

    int Mode = 0;
    bool Activated = false;
    bool HasSelection = false;
    bool ShowingOriginal = false;
    int Layout = 2; // 1 actual size, 2 best fit, 3 side by side

    // One row of a slider, its edit and its "X" button.
    struct TRow {
        QLabel *Label = nullptr;
        TKorvexTrackBar *Slider = nullptr;
        TMySpinEdit *Edit = nullptr;
        QPushButton *Reset = nullptr;
    };
    TRow B, C, Red, Gr, Blue, H, S;
    QLabel *Label3 = nullptr;
    TKorvexTrackBar *GSlider = nullptr;
    QLineEdit *GEdit = nullptr;
    TUpDown *GUD = nullptr;
    QPushButton *GReset = nullptr;
    TPicView *Pic = nullptr, *Pic0 = nullptr;
    QWidget *Panel1 = nullptr, *CP2 = nullptr;
    QLabel *ProcessPanel = nullptr;
    TMyProgressBar *PBar = nullptr; // the lighting mode's progress at OK
    QPushButton *BntReset = nullptr, *BntPreview = nullptr, *BntOK = nullptr, *BntCancel = nullptr;
    QToolButton *BntOriginalSize1 = nullptr, *BntBestFit1 = nullptr, *BntSideBySide = nullptr;
    QLabel *Label9 = nullptr, *TipLabel = nullptr;
    QCheckBox *ChkKeepSettings = nullptr;
    QTimer *SliderTimer = nullptr, *WholeTimer = nullptr, *UpdatePicTimer = nullptr;

    // The two masks of one preview source (lighting mode), built when first needed.
    struct TLayers {
        TPxBitmap Coarse, Fine;
        bool Built = false;
    };

    TColorAdjustParams CurrentParams() const;
    TLightingParams CurrentLighting() const;
    bool AllNeutral() const;
    double Gamma() const;
    const TPxBitmap &PreviewSource() const { return *Source_; }
    // The visible part of the preview plus 10 pixels, clipped (inclusive).
    QRect VisibleRegion(int margin = 10) const;
    bool WorkerRunning() const { return Worker_.joinable(); }
    bool NeedsRepaint() const { return NeedsRepaint_.load(); }
    // Called by the worker after rows (from its own thread); tests hold it there.
    std::function<void()> WorkerRowHook;
    // The masks of the picture itself (actual size and OK).
    const TLayers &TargetLayers() const { return TargetLayers_; }

    void FormShow();
    void RestartPreviewTimer();
    // The visible part now; the rest by the worker 200 ms later.
    void ComputeVisible();
    void StartWorker();
    void StopWorker();
    // Takes a finished worker's rows in and repaints.
    void UpdatePicTimerTimer();
    void SetLayout(int layout);
    void ResetAll();
    void BntOKClick();

    // Navigation of the preview. Nothing side by side; a step up from best fit switches to
    // actual size, a step down at 100 % back to best fit; zooms are about the view's centre.
    void ZoomInBy(int step);
    void ZoomOutBy(int step);
    void ZoomToPercent(int percent);
    void ScrollPreviewBy(int dx, int dy);
    // A spin edit or the gamma edit has the keys.
    bool IsEditFocused() const;
    // The open hand when the picture is larger than the view at this zoom, else the arrow.
    void UpdateViewCursor();
    // The peek button: the original in the part in view until it is let go.
    void PeekPressed();
    void PeekReleased();
    // A mouse button on the preview: the whole original until it is let go.
    void PicMouseDown();
    void PicMouseUp();
    QRect PeekRect() const { return PeekRect_; }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void done(int r) override;

private:
    TRow MakeRow(QWidget *parent, const QString &label, int min, int max, int x, int y);
    void PreparePreviewSource();
    // Mode 1: the gamma and channel rows hidden, the other four relabelled and rearranged.
    void ApplyModeLayout();
    // The masks of the current preview source, built when the blend will read them.
    const TLayers *PreviewLayers();
    // The current mode's routine over the inclusive rectangle `r` of `src` into `dst`.
    void RunAdjustment(const TPxBitmap &src, TPxBitmap &dst, const QRect &r, const TColorAdjustParams &cp,
                       const TLightingParams &lp, const TLayers *layers, const std::atomic<bool> *cancel,
                       const TPxProgress &progress = {}) const;
    // Places the image area, the views and the control strip for the current size.
    void LayoutParts();
    void WriteSettings();
    double PreviewFitZoom() const;
    void UpdateZoomLabel();
    void ZoomAboutCentre(double zoom);
    // Stops the preview's work and shows the original in `r` (the whole picture when empty),
    // keeping the adjusted pixels it covered when `keep`.
    void ShowOriginal(QRect r, bool keep);
    // "之前" / "之后" over a view of the side-by-side layout.
    void DrawCaption(QImage &buffer, bool before) const;

    TimgFrame &Frame_;
    TProgramSettings &Settings_;
    TPxBitmap Target_;     // the picture (or the selection's bounding rectangle) as 24-bit
    QRect SelRect_;
    TPxBitmap FitCopy_, SideCopy_;
    const TPxBitmap *Source_ = &Target_;
    TRGB Means_{};
    bool MeansKnown_ = false;
    // The worker: its own output, the rectangle the UI thread computed, its flags.
    std::thread Worker_;
    TPxBitmap WorkerOut_;
    TColorAdjustParams Saved_;
    TLightingParams SavedLighting_;
    const TLayers *SavedLayers_ = nullptr;
    QRect SavedRect_;
    TLayers FitLayers_, SideLayers_, TargetLayers_;
    int CP2Height_ = 113;
    std::atomic<bool> CancelWorker_{false};
    std::atomic<bool> NeedsRepaint_{false};
    // The part of the preview a peek replaced, and its adjusted pixels (empty rectangle: none).
    QRect PeekRect_;
    TPxBitmap PeekBackup_;
    bool RestartAfterPeek_ = true;
    bool Shown_ = false;
    bool Running_ = false;
};
