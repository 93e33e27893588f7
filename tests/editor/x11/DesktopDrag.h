#pragma once
// Desktop test helpers: events served while xdotool runs, and a file dragged from another
// program (a real drag between two X clients) onto a point of the screen.

#include "TestToolRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QThread>

#include <functional>

namespace desktoptest {

inline void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// xdotool, with this program's events served meanwhile (it is the drop target).
inline void Xdo(const QStringList &args)
{
    testtool::XDoTool(args);
    Pump(60);
}

inline bool WaitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        Pump(50);
    return done();
}

// Drags the file from another program onto the point; the drop action it reports
// (1 copy, 0 refused).
inline int DragFromAnotherProgram(const QString &file, QPoint onto)
{
    QProcess source;
    source.start(QStringLiteral(BLC_DRAG_SOURCE), {"60", "880", file});
    if (!source.waitForStarted(5000))
        return -1;
    Pump(1200); // mapped and placed by the window manager
    Xdo({"mousemove", "110", "915", "mousedown", "1"});
    const QPoint from(110, 915);
    for (int i = 1; i <= 6; ++i) {
        const QPoint p = from + (onto - from) * i / 6;
        Xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
    }
    Pump(300);
    Xdo({"mouseup", "1"});
    int action = -1;
    WaitFor([&] {
        const QByteArray out = source.readAllStandardOutput().trimmed();
        if (!out.isEmpty())
            action = out.toInt();
        return action >= 0;
    }, 4000);
    source.kill();
    source.waitForFinished(2000);
    return action;
}

} // namespace desktoptest
