#pragma once
// The tests' scrolling Qt window (scroll_child), started with its options; it reports
// its window and the screen rectangles of its scrolled area and scroll bar.

#include "platform/x11/WindowInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

namespace scrolltest {

inline void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

// Starts a program that prints "READY ..." on its first line once its window is shown;
// the line's fields, empty when it did not come within 15 s.
inline QList<QByteArray> StartAndReadReady(QProcess &proc, const QString &program, const QStringList &args)
{
    proc.start(program, args);
    if (!proc.waitForStarted(5000))
        return {};
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (t.elapsed() < 15000 && !out.contains('\n')) {
        proc.waitForReadyRead(100);
        out += proc.readAllStandardOutput();
    }
    QList<QByteArray> f = out.trimmed().split(' ');
    return f.size() >= 6 && f[0] == "READY" ? f : QList<QByteArray>{};
}

struct TChild {
    QProcess Proc;
    x11::TWindowHandle Window = 0;
    x11::TRect Viewport, Bar, Client, Frame;

    bool Start(const QStringList &args)
    {
        const QList<QByteArray> f = StartAndReadReady(Proc, QStringLiteral(BLC_SCROLL_CHILD), args);
        if (f.size() != 10)
            return false;
        Window = x11::TWindowHandle(f[1].toULongLong());
        Viewport = x11::RectFromSize(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
        Bar = x11::RectFromSize(f[6].toInt(), f[7].toInt(), f[8].toInt(), f[9].toInt());
        Pump(300); // the window manager places and paints it
        return x11::GetWindowRectNoFrame(Window, Client) && x11::GetWindowRect(Window, Frame);
    }
    ~TChild()
    {
        Proc.kill();
        Proc.waitForFinished(3000);
    }
};

} // namespace scrolltest
