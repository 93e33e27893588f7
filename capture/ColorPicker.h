#pragma once
// The screen colour picker: over the frozen desktop it shows the colour under the
// pointer, fourteen times enlarged, with its values; a click picks it into the result
// window or onto the clipboard, or (for dialogs that want a colour only) just returns it.

#include "capture/OverlayBase.h"
#include "shell/SettingsTypes.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class TMainPanel;

// The three text forms of a colour (red in the low byte).
QString ColorRGBText(TColor c);     // "255,0,0"
QString ColorDecimalText(TColor c); // "255"
QString ColorHexText(TColor c);     // "FF0000"
TColor ColorOfRGB(int r, int g, int b);
int RedOf(TColor c);
int GreenOf(TColor c);
int BlueOf(TColor c);

// Where the tip panel stands on its monitor, and where it goes for a pointer at `p`.
enum class TPickerTipCorner { TopLeft, BottomRight };
TPickerTipCorner NextPickerTipCorner(TPickerTipCorner now, const x11::TRect &tipRect, x11::TPoint p);
x11::TRect PickerTipRect(TPickerTipCorner corner, const x11::TRect &monitor);

// A plain colour swatch.
class TColorSwatch : public QWidget {
public:
    explicit TColorSwatch(QWidget *parent);
    TColor Color() const { return Color_; }
    void SetColor(TColor c);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TColor Color_ = 0;
};

class TColorPicker : public TOverlayBase {
public:
    explicit TColorPicker(TMainPanel &panel);

    // The frozen desktop is the base's Snapshot (the caller grabs into it).
    TPxBitmap &Screenshot = Snapshot;
    bool ShowResult = true;
    bool Picked = false;
    bool AnotherPick = false;
    // 1 after the result window's "pick another colour", else 0.
    int Tag = 0;
    QPoint ZoomCentre;

    QWidget *PaintPanel = nullptr;
    QWidget *PaintBox = nullptr;
    QLabel *XYValue = nullptr;
    TColorSwatch *ColorPanel = nullptr;
    QLineEdit *RedText = nullptr, *GreenText = nullptr, *BlueText = nullptr, *DecText = nullptr,
              *HexText = nullptr;
    TPickerTipCorner TipCorner() const { return Corner_; }

    // Runs the overlay once: true when a colour was picked.
    bool RunOnce();

protected:
    void OverlayActivated(QPoint cursor) override;
    void OverlayMouseMove(QPoint p) override;
    void OverlayMouseDown(Qt::MouseButton b, QPoint p) override;
    void OverlayMouseUp(Qt::MouseButton b, QPoint p) override;
    void OverlayKeyDown(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void Pick();
    void PlaceTip(QPoint p);
    x11::TRect TipMonitor() const;
    TPickerTipCorner Corner_ = TPickerTipCorner::TopLeft;
};

// The panel's picker loop: a fresh snapshot, the overlay shown again with the same
// picture while the user asks for another colour.
void RunColorPickerLoop(TMainPanel &panel);

// For dialogs that only want a colour (the drawing board, the expand-canvas dialog): the
// picker over a fresh snapshot with no result window, no sound and no clipboard. True
// with `color` set when the user picked one; false when cancelled (or without a desktop).
bool PickScreenColor(TColor &color);
