#pragma once
// The program's single-instance mutex: a lock file held for the life of the object
// plus a local socket of the same name that shows it to others. The lock is what
// decides; the system drops it when the process ends, however it ends.

#include <QString>

#include <memory>

class QLocalServer;

class TNamedMutex {
public:
    TNamedMutex();
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex &) = delete;
    TNamedMutex &operator=(const TNamedMutex &) = delete;

    // Creates (and owns) the mutex `name`. Returns false when another process holds it
    // ("already exists"); then nothing is owned.
    bool Create(const QString &name);
    bool Owned() const { return LockFd >= 0; }
    void Release();

    // True while some process holds the mutex `name`.
    static bool IsHeld(const QString &name);
    // Waits up to `timeoutMs` until nobody holds `name`; true when it was released.
    static bool WaitUntilReleased(const QString &name, int timeoutMs);

private:
    int LockFd = -1;
    std::unique_ptr<QLocalServer> Server;
};
