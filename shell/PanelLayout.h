#pragma once
// The capture panel's arithmetic, kept free of windows so a table can check it: the
// button-bar widths, the start position, the title-menu place, the idle-timer ladder,
// the close rule after Alt+F4, the icon-click decision and centring on a monitor.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

// The six optional toolbar buttons.
struct TPanelButtonSwitches {
    bool FileOpen = false;
    bool Fixed = true;
    bool Recorder = true;
    bool Magnifier = false;
    bool Picker = false;
    bool Ruler = false;
};

struct TPanelBarLayout {
    int Width = 0;     // the panel's width
    int MinimizeX = 0; // left of the minimise button in the title strip
    int CloseX = 0;    // left of the close button
};

inline constexpr int kPanelBaseWidth = 213;
inline constexpr int kPanelOptionalButtonWidth = 23;
inline constexpr int kPanelTitleHeight = 22;

TPanelBarLayout LayoutOfButtonBar(const TPanelButtonSwitches &on);
// Height of the dock plus the title strip plus the 4-pixel frame.
int PanelHeightOf(int dockHeight, int titleHeight);

// The height kept free for the taskbar below a lower-right panel: its height (at most
// 100) when it lies wider than high, 30 otherwise (also when there is none).
int TaskbarAllowance(const QRect &taskbar);

// Where the panel starts when no usable position is saved.
QPoint DefaultPanelPosition(const QRect &primaryScreen, int panelWidth, int panelHeight,
                            bool lowerRight, const QRect &taskbar);

struct TSavedPanelPosition {
    int LastMainX = 0;
    int LastMainY = 0;
    int LastDeskWidth = 0;
    int LastDeskHeight = 0;
};

// The saved position when it still fits the desktop (pulled inside at the left and
// right edges); false when it must not be used.
bool SavedPanelPosition(const TSavedPanelPosition &saved, const QRect &desktop, int panelWidth,
                        QPoint &position);

// Top of the tray menu opened from the title icon: `pointY` is the screen y of the
// panel's client point (0, 23), the monitor the one holding that point.
int TitleMenuTop(int pointY, int monitorTop, int monitorBottom);

// Presses on the title icon: the press that closes the menu must not reopen it.
class TTitleMenuGate {
public:
    // A press at `nowMs`: true when it opens the menu.
    bool Press(int64_t nowMs);
    // The menu has closed at `nowMs` (the time is taken then).
    void Opened(int64_t nowMs) { Last = nowMs; }

private:
    int64_t Last = INT64_MIN / 2;
};

// The next interval of the idle timer: 2000, 5000, 10000, then 30000 for good.
int NextIdleInterval(int currentMs);
inline constexpr int kIdleFirstInterval = 2000;

// False when a close must be refused (the panel minimises instead): with the close
// button only, less than 500 ms after Alt+F4 was pressed on the panel.
bool PanelCloseAllowed(bool closeButtonOnly, int64_t altF4Ms, int64_t nowMs);

// What a click on the notification-area icon does.
enum class TTrayClickAction {
    BringToFront,   // start-up has not finished
    ShowBusyWindow, // the editor or ruler that runs, then the application forward
    HideToTray,
    Minimize,       // visible panel, but no notification area to hide into
    ShowFromTray,
};
TTrayClickAction TrayClickActionOf(bool ready, bool busy, bool panelVisible, bool trayAvailable);

// Offset that centres `size` in `room`: half the difference, halves to the even one.
int CenteredOffset(int room, int size);
// Top-left of a form centred on a monitor.
QPoint CenteredOnMonitor(const QRect &monitor, const QSize &form);
