#pragma once
// Driving an overlay on the test desktop as a user would: xdotool for the pointer and
// the keys while the program's events keep flowing, and checks that nothing is left
// holding the keyboard, the pointer or a button.

#include "platform/x11/CursorImage.h"
#include "platform/x11/TestWindows.h"
#include "TestToolRun.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace overlaytest {

inline void Pump(int ms)
{
    for (int t = 0; t < ms; t += 10) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

// Waits for a condition on the program's own state while its events keep flowing.
inline bool Until(const std::function<bool()> &cond, int ms = 4000)
{
    for (int t = 0; t < ms && !cond(); t += 10)
        Pump(10);
    return cond();
}

using testtool::XDoTool;

// The pointer to (x, y) as the user moves it, waited for (xdotool's --sync never
// returns when the pointer is there already).
inline bool MovePointer(int x, int y)
{
    if (!XDoTool({"mousemove", QString::number(x), QString::number(y)}))
        return false;
    for (int i = 0; i < 200; ++i) {
        x11::TPoint p;
        if (x11::GetCursorPos(p) && p == x11::TPoint{x, y})
            return true;
        Pump(10);
    }
    return false;
}

// A button a script left down would turn the next press into nothing.
inline void ReleaseButtons()
{
    XDoTool({"mouseup", "1", "mouseup", "3"});
}

// The visible overlay of that kind that takes input, null when none (a window of its own
// or inside the window the panel keeps for the selecting overlays).
template <class TOverlay> TOverlay *ActiveOverlay()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *o = dynamic_cast<TOverlay *>(w); o && o->isVisible() && o->IsActive())
            return o;
    return nullptr;
}

// Runs a command that shows the overlay (`start`); `script` runs once the overlay is up
// and takes input. An overlay the script leaves open is closed after a while.
// Returns false when the script never ran or the overlay had to be closed.
template <class TOverlay>
bool RunOverlay(const std::function<void()> &start, const std::function<void(TOverlay &)> &script,
                bool closeLeftOpen = false)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TOverlay *o = ran ? nullptr : ActiveOverlay<TOverlay>();
        if (!o)
            return;
        ran = true;
        poll.stop();
        Pump(100); // the first paint is on the screen
        script(*o);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *o = dynamic_cast<TOverlay *>(w); o && o->isVisible())
                o->close();
    });
    poll.start();
    watchdog.start(closeLeftOpen ? 3000 : 30000);
    start();
    return ran && (closeLeftOpen || watchdog.isActive());
}

// Nobody holds the keyboard or the pointer any more.
inline bool GrabsReleased(x11test::TOtherClient &other)
{
    auto *k = xcb_grab_keyboard_reply(other.Conn,
                                      xcb_grab_keyboard(other.Conn, 0, other.Screen->root, XCB_CURRENT_TIME,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                      nullptr);
    auto *p = xcb_grab_pointer_reply(other.Conn,
                                     xcb_grab_pointer(other.Conn, 0, other.Screen->root, 0, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                     nullptr);
    const bool ok = k && k->status == XCB_GRAB_STATUS_SUCCESS && p && p->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(k);
    std::free(p);
    xcb_ungrab_keyboard(other.Conn, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(other.Conn, XCB_CURRENT_TIME);
    other.Sync();
    return ok;
}

} // namespace overlaytest
