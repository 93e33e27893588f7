#include "platform/shell/ShellServices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

bool HasScheme(const QString &s)
{
    // "c:/x" style paths do not occur here; a scheme is letters then ':' (2+ letters).
    const qsizetype colon = s.indexOf(u':');
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = s[i];
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.') || c.unicode() > 127)
            return false;
    }
    return s[0].isLetter();
}

// A failure xdg-open reports after this long is a program it started, not the lack of one.
constexpr int kNoHandlerWindowMs = 4000;

// xdg-open started as our child, watched until it ends (so that it is reaped).
void WatchChild(pid_t pid, std::function<void()> noHandler)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, clock, noHandler] {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == 0) {
            // Still running: a program took it over; looked at now and then to reap it.
            if (clock->elapsed() > kNoHandlerWindowMs)
                timer->setInterval(1000);
            return;
        }
        timer->deleteLater();
        const bool failed = done == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0);
        if (failed && clock->elapsed() <= kNoHandlerWindowMs && noHandler)
            noHandler();
    });
    timer->start();
}

// The argument xdg-open gets: an existing path made absolute, else the address.
QString OpenTarget(const QString &pathOrUrl)
{
    if (pathOrUrl.isEmpty())
        return {};
    const QFileInfo fi(pathOrUrl);
    if (fi.exists())
        return fi.absoluteFilePath();
    if (!HasScheme(pathOrUrl))
        return {};
    const QUrl url(pathOrUrl, QUrl::TolerantMode);
    if (!url.isValid() || (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())))
        return {};
    return pathOrUrl;
}

} // namespace

bool ShellOpenDocumentOrTell(const QString &pathOrUrl, std::function<void()> noHandler)
{
    const QString target = OpenTarget(pathOrUrl);
    if (target.isEmpty() || !QCoreApplication::instance())
        return false;
    QByteArray program("xdg-open"), arg = QFile::encodeName(target);
    char *argv[] = {program.data(), arg.data(), nullptr};
    // Nothing reads the terminal the program may have been started from.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    WatchChild(pid, std::move(noHandler));
    return true;
}

bool ShellOpenDocument(const QString &pathOrUrl)
{
    const QString target = OpenTarget(pathOrUrl);
    if (target.isEmpty())
        return false;
    return QDesktopServices::openUrl(QFileInfo::exists(target) ? QUrl::fromLocalFile(target)
                                                               : QUrl(target, QUrl::TolerantMode));
}

bool FileManagerShowItems(const QDBusConnection &bus, const QStringList &paths,
                          const QString &startupId)
{
    if (!bus.isConnected() || paths.isEmpty())
        return false;
    QStringList uris;
    for (const QString &p : paths)
        uris << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << startupId;
    // A file manager that is not running is started by the bus; give it time.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool ShowFileInFolder(const QString &path, std::function<void()> noHandler)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    if (fi.exists() && FileManagerShowItems(QDBusConnection::sessionBus(), {fi.absoluteFilePath()}))
        return true;
    const QString folder = fi.absolutePath();
    if (!QFileInfo(folder).isDir())
        return false;
    if (noHandler)
        return ShellOpenDocumentOrTell(folder, std::move(noHandler));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
