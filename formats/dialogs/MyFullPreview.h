#pragma once
// The save-options dialog's full-screen comparison: before and after side by side over a
// whole monitor, zoomed and scrolled together, handing its zoom and centre back on close.

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QWidget;
class TPicView;
class TPreviewPair;

class TMyFullPreview : public QDialog {
    Q_OBJECT
public:
    // Covers the monitor `monitorIndex` (clamped to the monitors there are).
    TMyFullPreview(QWidget *owner, int monitorIndex);
    ~TMyFullPreview() override;

    // Set by the opener before the show.
    double CenterX = 0, CenterY = 0; // picture point at the centre
    double ZoomValue = 100;
    int64_t SourceSize = 0, NewSize = 0;
    QString LeftCaption;
    TPicView *OpenerLeft = nullptr, *OpenerRight = nullptr;

    QWidget *Panel1 = nullptr;
    QLabel *Label3 = nullptr, *oldFileSizeText = nullptr, *Label24 = nullptr, *NewFileSizeText = nullptr;
    QPushButton *BntClose = nullptr;
    QWidget *ControlPanel = nullptr;
    QToolButton *BntOriginalSize = nullptr, *BestFit = nullptr, *BntOverPreview = nullptr, *BntZoomIn = nullptr,
                *BntZoomOut = nullptr;
    QWidget *Panel3 = nullptr;
    QLabel *LabelLeft = nullptr, *LabelRight = nullptr, *ZoomLabel = nullptr;
    TPicView *Pic1 = nullptr, *Pic2 = nullptr, *Pic3 = nullptr;
    QTimer *MouseInteractTimer = nullptr;
    TPreviewPair *Pair = nullptr;
    int MonitorIndex = 0;

    void FormActivate();
    // On close: the centre point and max(zoom, 100) to hand back.
    void FormCloseQuery();
    // Places the opener's views there (once they show their pictures again).
    void ApplyToOpener();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    void Panel1Resize();
    void Panel3Resize();
    bool Activated_ = false;
};
