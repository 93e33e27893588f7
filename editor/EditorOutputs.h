#pragma once
// The output windows the editor hands its picture to. Each is built in its own place and
// fills its call here at start-up; while a call is empty, its editor commands are shown
// disabled and the capture road does not offer that destination.

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;
class TPxBitmap;

struct TEditorOutputs {
    // A printer can be chosen.
    std::function<bool()> HasPrinter;
    // The print window over `owner` for `picture` at its resolution; true when it printed.
    std::function<bool(QWidget *owner, const TPxBitmap &picture, int dpiX, int dpiY, bool ownTaskbarButton)> Print;
    // The e-mail window; it reads the editor's picture itself.
    std::function<void(QWidget *owner, bool ownTaskbarButton, bool &sent, bool &sendFailed)> Email;
    // The FTP window; it saves the editor's picture itself. True when the upload succeeded,
    // with the public address in `url` (may be empty).
    std::function<bool(QWidget *owner, QString &url)> Ftp;
    // The picture is on the clipboard: into Word or PowerPoint; false after their own
    // message, else `window` is the application's window (0 when none was found).
    std::function<bool(bool activate, uint32_t &window)> Word;
    std::function<bool(bool activate, uint32_t &window)> PowerPoint;
};

TEditorOutputs &EditorOutputs();
