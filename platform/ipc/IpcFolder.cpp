#include "platform/ipc/IpcFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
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

// `dir`, made 0700 when missing, if it is then a private folder of ours.
bool MakePrivateFolder(const QByteArray &dir)
{
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(dir);
}

} // namespace

QString IpcFolderAmong(const QByteArray &runtime, const QByteArray &tmpRoot, const QByteArray &cacheHome)
{
    if (runtime.startsWith('/') && IsPrivateFolder(runtime))
        return QFile::decodeName(runtime) + '/';
    const QByteArray uid = QByteArray::number(uint(::getuid()));
    const QByteArray own = tmpRoot + "/brisklane-" + uid;
    if (MakePrivateFolder(own))
        return QFile::decodeName(own) + '/';
    // Someone else's, or opened up: never talked through. The second place is one only we
    // can make, the same for every copy of ours.
    if (cacheHome.startsWith('/') && (IsPrivateFolder(cacheHome) || QDir().mkpath(QFile::decodeName(cacheHome)))) {
        const QByteArray cache = cacheHome + "/brisklane-ipc-" + uid;
        if (MakePrivateFolder(cache))
            return QFile::decodeName(cache) + '/';
    }
    std::fprintf(stderr, "Brisklane Capture: no private folder for its sockets (%s is not ours); other copies "
                         "of the program cannot be found\n",
                 own.constData());
    return QString();
}

QString IpcFolder()
{
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        cache = home.startsWith('/') ? home + "/.cache" : QByteArray();
    }
    return IpcFolderAmong(qgetenv("XDG_RUNTIME_DIR"), "/tmp", cache);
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
