#pragma once
// The full-screen preview of the sharpen / blur, oil and sketch dialog: a borderless window
// over the dialog's monitor showing the effect on the whole picture, with the dialog's amount
// controls lent to its control panel. The dialog computes and caches the whole result; this
// window only shows it (fitted to the monitor or at 100 % and more).

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;
class TMyProgressBar;
class TPicView;
class TSharp_Blur;
class TPxBitmap;

// The window's zoom steps: in by 100 up to 2000, out by 100 down to 100.
double FullScreenZoomIn(double zoom);
double FullScreenZoomOut(double zoom);

class TSharpBlurFullScreen : public QDialog {
    Q_OBJECT
public:
    TSharpBlurFullScreen(TSharp_Blur &dialog, const QRect &monitor);

    TPicView *View = nullptr;
    QWidget *ControlPanel = nullptr;
    QPushButton *BntPreview = nullptr, *BntClose = nullptr;
    QToolButton *BntZI = nullptr, *BntZO = nullptr;
    QLabel *ZoomLabel = nullptr;
    QWidget *ProgressPanel = nullptr;
    TMyProgressBar *PBar = nullptr;

    // The view holds the fitted picture (else the full-size one).
    bool Fitted() const { return Fitted_; }
    bool ShowingOriginal() const { return ShowingOriginal_; }
    double Zoom() const;

    // The full-size picture at `zoom` (at least 100) with picture point (cx, cy) at the centre.
    void ShowFull(double zoom, double cx, double cy);
    void ShowFitted();
    void ZoomIn();
    void ZoomOut();
    // "1".."9": that zoom, or the fitted picture when the zoom is already that.
    void ZoomToPercent(int percent);
    void ScrollBy(int dx, int dy);
    void ShowOriginal();
    void ShowResult();
    // The dialog has a new whole result (or lost it): the view takes it in.
    void ResultChanged();
    void ShowProgress(int percent);
    void HideProgress();
    void UpdateZoomLabel();
    // The picture point at the centre of the view.
    void ViewCentre(double &cx, double &cy) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // What the view should hold now: the original or the result, fitted or full.
    const TPxBitmap &Wanted() const;
    void Refill();
    bool KeysBlocked() const;
    void UpdateCursor();
    void PlacePanels();

    TSharp_Blur &Dlg_;
    bool Fitted_ = true;
    bool ShowingOriginal_ = false;
};
