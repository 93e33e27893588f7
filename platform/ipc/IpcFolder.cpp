#include "platform/ipc/IpcFolder.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real folder (not a link) of this user with no rights for anyone else.
bool IsPrivateFolder(const QByteArray &dir)
{
    struct stat st;
    return ::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

} // namespace

QString IpcFolder()
{
    const QByteArray run = qgetenv("XDG_RUNTIME_DIR");
    if (run.startsWith('/') && IsPrivateFolder(run))
        return QFile::decodeName(run) + '/';
    const QByteArray own = "/tmp/brisklane-" + QByteArray::number(uint(::getuid()));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    if (!IsPrivateFolder(own))
        return QString(); // someone else's, or opened up: do not talk through it
    return QFile::decodeName(own) + '/';
}

QString IpcPath(const QString &name)
{
    const QString dir = IpcFolder();
    return dir.isEmpty() ? QString() : dir + name;
}

bool IsPrivateSocket(const QString &path)
{
    struct stat st;
    const QByteArray p = QFile::encodeName(path);
    return ::lstat(p.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}
