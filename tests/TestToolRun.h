#pragma once
// Another program run by a Qt test (xdotool for the keys and the pointer, xclip for the
// clipboard) while the test's own events keep flowing: the program under test has to
// answer the events the tool causes, or the tool would wait on it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace testtool {

// Runs `tool` with `args` in `p`; true when it ended by itself with exit code 0. A run
// still going after `ms` is ended and fails the test, naming the tool and its arguments.
inline bool Run(QProcess &p, const QString &tool, const QStringList &args, int ms = 10000)
{
    p.start(tool, args);
    if (!p.waitForStarted(5000))
        return false;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning) {
        if (t.elapsed() > ms) {
            p.kill();
            p.waitForFinished(1000);
            ADD_FAILURE() << tool.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString()
                          << ": still running after " << ms / 1000 << " s, ended";
            return false;
        }
        QCoreApplication::processEvents();
        p.waitForFinished(5);
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool XDoTool(const QStringList &args)
{
    QProcess p;
    return Run(p, QStringLiteral("xdotool"), args);
}

} // namespace testtool
