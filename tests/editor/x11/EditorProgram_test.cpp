// The program started with a picture on its command line, on the test desktop.

#include "platform/bitmap/PxBitmap.h"
#include "formats/PicIO.h"
#include "platform/x11/X11Connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Window ids whose name matches, as xdotool finds them.
QStringList FindWindows(const QString &name)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), name});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Asks the window manager to close the window, as its close button does.
void CloseThroughWindowManager(uint32_t window)
{
    using namespace x11::detail;
    xcb_connection_t *c = Conn();
    if (!c)
        return;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = Atom("_NET_CLOSE_WINDOW");
    ev.data.data32[0] = XCB_CURRENT_TIME;
    ev.data.data32[1] = 2; // from a pager
    xcb_send_event(c, 0, Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
}

bool WaitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

TEST(EditorProgram, APictureOnTheCommandLineOpensInTheEditorAndClosingItEndsTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A picture written by the program's own codec.
    const QString pic = dir.filePath(QStringLiteral("cmdline-pic.png"));
    {
        TPxBitmap b(90, 60, px24bit);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 90; ++x)
                b.Row24(y)[x] = TRGB{uint8_t(x), uint8_t(y), 200};
        TPicIO io(&b);
        io.SaveToFile(pic.toStdString());
        ASSERT_FALSE(io.Aborting);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *d : {"run", "config", "data", "home"})
        QDir().mkpath(dir.filePath(QString::fromLatin1(d)));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(BLC_PROGRAM), {pic});
    ASSERT_TRUE(program.waitForStarted(10000));

    // xdotool matches the plain window name; the editor's title starts with the file name.
    const QString title = QStringLiteral("^cmdline-pic\\.png - Brisklane");
    QStringList ids;
    EXPECT_TRUE(WaitFor([&] { return !(ids = FindWindows(title)).isEmpty(); }, 20000)) << "no editor window";
    if (!ids.isEmpty()) {
        // An unchanged picture closes without a question, and the program ends with it.
        QThread::msleep(300);
        for (const QString &id : ids)
            CloseThroughWindowManager(id.toUInt());
    }
    EXPECT_TRUE(program.waitForFinished(20000)) << program.readAllStandardError().constData();
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(5000);
    }
}

} // namespace
