#pragma once
// How every dialog of the program comes up, whoever opens it: it belongs to the window it
// was opened from (transient for it) and lies above it, whatever layer that window is in.
// A dialog opened from a window kept on top (the panel, a dialog over it) is kept on top
// too; one opened from an overlay, which the window manager does not stack, gets the
// overlay stepped down just below it while it is up. Message boxes are wide enough for
// their whole title, and message boxes and windows marked so show a close box alone.
// One filter on the application does it as each dialog shows, so no dialog carries code
// of its own for it.

#include <QString>

class QWidget;

// Installs the filter on the application; later calls do nothing.
void InstallDialogWindowRules();

// The window a dialog was opened from: its owner's window when that is visible; else the
// program's modal window, an overlay up on the desktop, the active window or a window kept
// on top, in that order. Null when there is none.
QWidget *DialogOpener(const QWidget *dialog);

// Marks a dialog (before it shows) to get a close box alone in its title bar.
void MarkCloseBoxOnly(QWidget *dialog);

// The least width of a message box whose title bar shows `title` whole, with the window
// manager's icon and boxes beside it.
int MessageBoxWidthForTitle(const QString &title);
