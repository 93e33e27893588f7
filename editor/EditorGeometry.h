#pragma once
// Where an editor window opens and what of its place is remembered: pure rules over
// the desktop, the monitors and the stored geometry, so that they can be checked
// without screens.

#include <QList>
#include <QRect>
#include <QSize>

class TProgramSettings;

// What the placement looks at.
struct TEditorScreens {
    QRect VirtualDesktop; // the union of all monitors
    QRect PanelMonitor;   // the monitor that shows the capture panel
    QList<QRect> Monitors;
    int PrimaryWidth = 0; // width of the primary screen
    int LogicalDpi = 96;
};

// Default client size for a monitor of that size: 770/990/1050/1200 wide by the
// monitor's width (below 1024/1280/1600/else), 480/500/800 high (below 768/1200/else).
QSize EditorDefaultClientSize(const QSize &monitor);

// The rectangle centred on the monitor, halves rounded to the nearest pixel (even on a tie).
QRect CenterRectOnMonitor(const QSize &size, const QRect &monitor);

// The monitor whose area holds the point (the first in list order); the first monitor
// when none does.
QRect MonitorOfPoint(const QList<QRect> &monitors, const QPoint &p);

struct TEditorPlacement {
    QRect Rect;              // client rectangle
    bool Remembered = false; // Rect comes from the stored geometry (also the normal placement)
    bool Maximized = false;
    QRect EditorMonitor;     // the monitor that then holds the window
};

// The window's place at creation from the stored geometry and the screens.
TEditorPlacement PlanEditorPlacement(const TEditorScreens &screens, const TProgramSettings &s);

// Whether the resize and e-mail buttons fit on the editor's monitor.
bool EditorWideButtonsFit(const QRect &editorMonitor, int logicalDpi);

// Stores the window's state at closing: Maximized always, the normal rectangle only
// when it lies at most 100 pixels left of or above the desktop and is over 100 pixels
// in both directions.
void StoreEditorGeometry(TProgramSettings &s, bool maximized, const QRect &normal,
                         const QRect &virtualDesktop);
