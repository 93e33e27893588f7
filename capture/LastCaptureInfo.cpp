#include "capture/LastCaptureInfo.h"

void TLastCaptureInfo::RememberDesktopRect(const x11::TRect &desktop)
{
    DesktopRect = {desktop.Left, desktop.Top, desktop.Width(), desktop.Height()};
}

bool TLastCaptureInfo::IsDesktopUnchanged(const x11::TRect &desktop) const
{
    return DesktopRect == x11::TRect{desktop.Left, desktop.Top, desktop.Width(), desktop.Height()};
}

int TLastCaptureInfo::WindowSetCount() const
{
    int n = 0;
    while (n < kMaxWindows && Windows[size_t(n)].Handle)
        ++n;
    return n;
}

bool TLastCaptureInfo::LastWindowSetExists() const
{
    const int n = WindowSetCount();
    if (n == 0)
        return false;
    for (int i = 0; i < n; ++i)
        if (!x11::IsSameWindow(Windows[size_t(i)]))
            return false;
    return true;
}

bool TLastCaptureInfo::CanRepeat(const x11::TRect &desktop) const
{
    if (Kind <= 0 || !IsDesktopUnchanged(desktop))
        return false;
    if (Kind == 1)
        return Window.Handle && x11::IsSameWindow(Window);
    if (Kind == 4)
        return LastWindowSetExists();
    return true;
}
