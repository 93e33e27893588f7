#include "platform/ipc/NamedMutex.h"

#include "platform/ipc/IpcFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the lock file of `name` and tries to take it; -1 when another holds it (or no folder).
int TakeLock(const QString &name, bool *heldByOther)
{
    *heldByOther = false;
    const QString path = IpcPath(name + QStringLiteral(".lock"));
    if (path.isEmpty())
        return -1;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *heldByOther = true;
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TNamedMutex::TNamedMutex() = default;

TNamedMutex::~TNamedMutex() { Release(); }

bool TNamedMutex::Create(const QString &name)
{
    Release();
    bool other = false;
    LockFd = TakeLock(name, &other);
    if (LockFd < 0)
        return !other; // no folder to lock in: run as the only copy we can know of
    // We hold the lock, so a socket file left here is stale.
    const QString path = IpcPath(name);
    QLocalServer::removeServer(path);
    Server = std::make_unique<QLocalServer>();
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!Server->listen(path))
        Server.reset();
    return true;
}

void TNamedMutex::Release()
{
    Server.reset();
    if (LockFd >= 0) {
        ::close(LockFd);
        LockFd = -1;
    }
}

bool TNamedMutex::IsHeld(const QString &name)
{
    bool other = false;
    const int fd = TakeLock(name, &other);
    if (fd >= 0)
        ::close(fd);
    return other;
}

bool TNamedMutex::WaitUntilReleased(const QString &name, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (IsHeld(name)) {
        if (t.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}
