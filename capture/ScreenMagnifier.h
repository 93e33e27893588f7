#pragma once
// The screen magnifier: the frozen desktop under a lens that follows the pointer. The
// lens picture is made for each position from the snapshot area under it (only that area
// is scaled), so no magnified copy of whole monitors is kept.

#include "capture/MagnifierGeometry.h"
#include "capture/OverlayBase.h"

#include <QImage>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class TMainPanel;
struct TProgramSettings;

// The lens picture for a lens of lensW x lensH centred at `centre` on `monitor`
// (desktop-relative, inside the snapshot): the magnified monitor's part the lens shows,
// the cross-hair XOR-drawn into it; what lies beyond the monitor's edge stays black.
QImage BuildLensImage(const TPxBitmap &snapshot, const x11::TRect &monitor, const TLensOptions &o,
                      x11::TPoint centre, int lensW, int lensH);
// The same into `lens`, whose memory is reused while the size stays.
void BuildLensImage(QImage &lens, const TPxBitmap &snapshot, const x11::TRect &monitor, const TLensOptions &o,
                    x11::TPoint centre, int lensW, int lensH);

// The magnifier's lens options from the settings.
TLensOptions LensOptionsOf(const TProgramSettings &s);

class TScreenMagnifier : public TOverlayBase {
public:
    TScreenMagnifier(TMainPanel &panel, bool byHotKey);
    ~TScreenMagnifier() override;

    TLensOptions Options;
    bool ByHotKey = false;
    bool SelectMagArea = false;
    // Six animation frames (every supported system counts as a new one).
    bool NewWindows = true;
    // Milliseconds of a steady clock; tests may set their own.
    std::function<int64_t()> Clock;

    bool LensActive() const { return LensActive_; }
    x11::TPoint LensCentre() const { return LensCentre_; }
    int LensMonitor() const { return LensMonitor_; }
    x11::TRect LensMonitorRect() const;
    // The lens window (its shape is the lens shape) and the picture it shows.
    QWidget *PaintPanel = nullptr;
    const QImage &LensImage() const { return Lens_; }
    bool ClickTimerArmed() const { return ClickTimer.isActive(); }

    // Lens control (the mouse and the click timer use these).
    void OpenLens(QPoint at);
    void CloseLens(bool animate = true);
    void CloseMagnifier();

protected:
    void OverlayActivated(QPoint cursor) override;
    void OverlayMouseMove(QPoint p) override;
    void OverlayMouseDown(Qt::MouseButton b, QPoint p) override;
    void OverlayMouseUp(Qt::MouseButton b, QPoint p) override;
    void OverlayKeyDown(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    friend class TLensPanel;
    void ClickTimerTimer();
    void FollowCursor(QPoint p);
    void RebuildLens();
    void PlaceLensPanel();
    void Animate(bool opening);
    void MoveCursorClamped(QPoint p);
    std::vector<x11::TRect> Monitors() const;

    QTimer ClickTimer;
    bool LensActive_ = false;
    bool Confined_ = false;
    x11::TPoint LensCentre_;
    int LensMonitor_ = 0;
    int64_t LensOpenedAt_ = 0;
    x11::TRect LensRect_;
    QImage Lens_;
    // During the animation: the snapshot area stretched into the lens (empty otherwise).
    x11::TRect AnimSource_;
    bool Animating_ = false;
};
