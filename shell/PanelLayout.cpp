#include "shell/PanelLayout.h"

#include <algorithm>
#include <cmath>

TPanelBarLayout LayoutOfButtonBar(const TPanelButtonSwitches &on)
{
    const int n = int(on.FileOpen) + int(on.Fixed) + int(on.Recorder) + int(on.Magnifier) +
                  int(on.Picker) + int(on.Ruler);
    const int a = kPanelOptionalButtonWidth * n;
    return {kPanelBaseWidth + a, a + 172, a + 190};
}

int PanelHeightOf(int dockHeight, int titleHeight)
{
    return dockHeight + titleHeight + 4;
}

int TaskbarAllowance(const QRect &taskbar)
{
    if (taskbar.isValid() && taskbar.width() > taskbar.height())
        return std::min(taskbar.height(), 100);
    return 30;
}

QPoint DefaultPanelPosition(const QRect &primaryScreen, int panelWidth, int panelHeight,
                            bool lowerRight, const QRect &taskbar)
{
    const int left = primaryScreen.x() + primaryScreen.width() - panelWidth - 18;
    const int top = primaryScreen.y() +
                    (lowerRight ? primaryScreen.height() - TaskbarAllowance(taskbar) - panelHeight - 3 : 150);
    return {left, top};
}

bool SavedPanelPosition(const TSavedPanelPosition &saved, const QRect &desktop, int panelWidth,
                        QPoint &position)
{
    const int dl = desktop.x(), dt = desktop.y(), dw = desktop.width(), dh = desktop.height();
    if (dw != saved.LastDeskWidth || dh != saved.LastDeskHeight)
        return false;
    if (!(dl - panelWidth + 10 < saved.LastMainX && saved.LastMainX < dl + dw - 10))
        return false;
    if (!(dt - 23 < saved.LastMainY && saved.LastMainY < dt + dh - 3))
        return false;
    int x = saved.LastMainX;
    if (x < dl)
        x = dl;
    if (x + panelWidth > dl + dw)
        x = dl + dw - panelWidth - 5;
    position = QPoint(x, saved.LastMainY);
    return true;
}

int TitleMenuTop(int pointY, int monitorTop, int monitorBottom)
{
    if (pointY + 440 > monitorBottom && pointY - 464 > monitorTop)
        return pointY - 24;
    if (pointY + 470 < monitorBottom)
        return pointY + 30;
    return pointY;
}

bool TTitleMenuGate::Press(int64_t nowMs)
{
    if (nowMs - Last >= 300)
        return true;
    Last = INT64_MIN / 2;
    return false;
}

int NextIdleInterval(int currentMs)
{
    if (currentMs < 5000)
        return 5000;
    if (currentMs < 10000)
        return 10000;
    return 30000;
}

bool PanelCloseAllowed(bool closeButtonOnly, int64_t altF4Ms, int64_t nowMs)
{
    return !(closeButtonOnly && nowMs - altF4Ms < 500 && nowMs >= altF4Ms);
}

TTrayClickAction TrayClickActionOf(bool ready, bool busy, bool panelVisible, bool trayAvailable)
{
    if (!ready)
        return TTrayClickAction::BringToFront;
    if (busy)
        return TTrayClickAction::ShowBusyWindow;
    if (panelVisible)
        return trayAvailable ? TTrayClickAction::HideToTray : TTrayClickAction::Minimize;
    return TTrayClickAction::ShowFromTray;
}

int CenteredOffset(int room, int size)
{
    return int(std::nearbyint((double(room) - double(size)) / 2.0));
}

QPoint CenteredOnMonitor(const QRect &monitor, const QSize &form)
{
    return {monitor.x() + CenteredOffset(monitor.width(), form.width()),
            monitor.y() + CenteredOffset(monitor.height(), form.height())};
}
