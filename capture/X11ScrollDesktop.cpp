#include "capture/X11ScrollDesktop.h"

#include "platform/x11/CursorImage.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/SyntheticInput.h"
#include "platform/x11/WindowTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStyle>
#include <QThread>

#include <chrono>

TX11ScrollDesktop::TX11ScrollDesktop() : Desktop(x11::GetDesktopRect()) {}

std::vector<x11::TRect> TX11ScrollDesktop::ChildWindowsOf(x11::TWindowHandle window)
{
    x11::TWindowTree tree;
    return window && tree.Build() ? tree.DescendantRects(window) : std::vector<x11::TRect>{};
}

x11::TRect TX11ScrollDesktop::Bounds() { return Desktop; }

bool TX11ScrollDesktop::Grab(const x11::TRect &source, TPxBitmap &out)
{
    if (source.IsEmpty())
        return false;
    if (out.Width() != source.Width() || out.Height() != source.Height() || out.PixelFormat() != px24bit)
        if (!out.Allocate(source.Width(), source.Height(), px24bit))
            return false;
    return Grabber.GrabInto(source, out, 0, 0);
}

void TX11ScrollDesktop::Wheel(x11::TPoint at, int notches, bool horizontal)
{
    if (notches != 0)
        x11::SendMouseWheel(at, -notches * x11::kWheelDelta, horizontal);
}

void TX11ScrollDesktop::Click(x11::TPoint at) { x11::SendMouseClickAt(at); }

bool TX11ScrollDesktop::CursorPos(x11::TPoint &out) { return x11::GetCursorPos(out); }

void TX11ScrollDesktop::SetCursorPos(x11::TPoint p) { x11::SetCursorPos(p); }

bool TX11ScrollDesktop::ClipCursor(const x11::TRect *rect) { return x11::ClipCursor(rect); }

x11::TWindowHandle TX11ScrollDesktop::WindowAt(x11::TPoint p) { return x11::WindowFromPoint(p, Exclude); }

void TX11ScrollDesktop::Pump()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TX11ScrollDesktop::Pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (true) {
        Pump();
        const qint64 left = ms - t.elapsed();
        if (left <= 0)
            break;
        QThread::msleep(std::min<qint64>(left, 5));
    }
}

int64_t TX11ScrollDesktop::Ticks()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool TX11ScrollDesktop::StopRequested() { return Stop && Stop(); }

void TX11ScrollDesktop::KeepNoteOnTop()
{
    if (KeepNote)
        KeepNote();
}

int TX11ScrollDesktop::ScrollBarExtent()
{
    return qApp && QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 17;
}

bool TX11ScrollDesktop::CanWatchRepaints() { return Watch.Available(); }

void TX11ScrollDesktop::WatchRepaints(const x11::TRect &area) { Watch.Watch(area); }

TScrollDesktop::TDrawnTimes TX11ScrollDesktop::Repaints()
{
    const x11::TRepaintWatch::TDrawn d = Watch.Drawn();
    return {d.First, d.Last};
}

void TX11ScrollDesktop::WaitForRepaints(int ms)
{
    // In slices, so that our own events (the stop keys) are served meanwhile.
    QElapsedTimer t;
    t.start();
    while (true) {
        Pump();
        const qint64 left = ms - t.elapsed();
        if (left <= 0 || Watch.Wait(int(std::min<qint64>(left, 4))))
            return;
    }
}
