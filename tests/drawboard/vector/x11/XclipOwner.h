#pragma once
// The clipboard of the test desktop owned by another program: xclip serving a block under
// the "PIC VECT" target, and xclip reading what this program serves. Every run of xclip
// ends within 10 s.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>

// Runs xclip while this process keeps serving its own selection.
inline QByteArray RunXclip(const QStringList &args)
{
    QProcess p;
    p.start("xclip", args);
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(10);
    }
    if (p.state() != QProcess::NotRunning)
        p.kill();
    p.waitForFinished(1000);
    return p.readAllStandardOutput();
}

// Offers `data` on the clipboard from xclip; the process serves until it is ended.
struct XclipOwner {
    QTemporaryFile file;
    QProcess proc;
    explicit XclipOwner(const QByteArray &data)
    {
        file.open();
        file.write(data);
        file.flush();
        proc.start("xclip", {"-quiet", "-selection", "clipboard", "-t", "PIC VECT", "-i", file.fileName()});
        proc.waitForStarted(5000);
        // Wait until the clipboard names the new owner's target.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !RunXclip({"-selection", "clipboard", "-t", "TARGETS", "-o"}).contains("PIC VECT"))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ~XclipOwner()
    {
        proc.kill();
        proc.waitForFinished(2000);
    }
};

