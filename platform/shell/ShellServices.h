#pragma once
// Handing files and addresses to the desktop: open with the user's chosen program,
// show a file selected in the file manager. Nothing here goes through a shell.

#include <QString>
#include <QStringList>

#include <functional>

class QDBusConnection;

// Show commands, kept so callers can say what they mean; the desktop decides how a
// window appears.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;

// Opens a local file or folder (an existing path) or an address with a scheme
// (http:, mailto:, ...) with the desktop's handler. False when the path does not
// exist or no handler could be started.
bool ShellOpenDocument(const QString &pathOrUrl);

// Opens as ShellOpenDocument does, through the desktop's xdg-open, and tells when the
// desktop has no program for it: `noHandler` runs later, on the thread that called (it
// needs that thread's event loop), when xdg-open ends with an error within a few seconds.
// A program that starts runs on, however it ends later. False at once (and `noHandler`
// not run) when the path does not exist or xdg-open could not be started.
bool ShellOpenDocumentOrTell(const QString &pathOrUrl, std::function<void()> noHandler);

// Asks the file manager on `bus` (org.freedesktop.FileManager1.ShowItems) to show the
// files selected; false when no file manager answers or it reports an error.
bool FileManagerShowItems(const QDBusConnection &bus, const QStringList &paths,
                          const QString &startupId = {});

// Shows an existing file selected in its folder through the session bus's file
// manager, else opens the folder itself. A missing file opens its folder when that
// exists. False when neither could be done. With `noHandler`, opening the folder is
// watched as ShellOpenDocumentOrTell watches it.
bool ShowFileInFolder(const QString &path, std::function<void()> noHandler = {});
