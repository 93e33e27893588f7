#pragma once
// The per-user folder that holds the program's local sockets and locks:
// $XDG_RUNTIME_DIR, else a 0700 folder of our own under /tmp, else (when another user took
// that name) a 0700 folder of our own under $XDG_CACHE_HOME. A folder that another user owns
// or may enter is never used.

#include <QByteArray>
#include <QString>

// The folder with a trailing '/', or empty (said on standard error) when no safe folder is
// to be had.
QString IpcFolder();
// The same choice among given places (the runtime folder, the root for the shared fallback,
// the cache folder).
QString IpcFolderAmong(const QByteArray &runtime, const QByteArray &tmpRoot, const QByteArray &cacheHome);

// The full path of the socket (or lock, with a suffix) named `name`; empty without a folder.
QString IpcPath(const QString &name);

// True when `path` is a socket of this user that nobody else may open.
bool IsPrivateSocket(const QString &path);
