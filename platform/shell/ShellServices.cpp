#include "platform/shell/ShellServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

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

} // namespace

bool ShellOpenDocument(const QString &pathOrUrl)
{
    if (pathOrUrl.isEmpty())
        return false;
    QFileInfo fi(pathOrUrl);
    if (fi.exists())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
    if (!HasScheme(pathOrUrl))
        return false;
    const QUrl url(pathOrUrl, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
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

bool ShowFileInFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    if (fi.exists() && FileManagerShowItems(QDBusConnection::sessionBus(), {fi.absoluteFilePath()}))
        return true;
    const QString folder = fi.absolutePath();
    if (!QFileInfo(folder).isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
