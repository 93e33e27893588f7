#pragma once
// Freedesktop desktop entries (.desktop files): what the program writes where another
// system would write a shell link, e.g. its autostart entry. The Exec line is built
// and read back by freedesktop.org's Desktop Entry quoting rules, so a path
// with blanks, quotes, '$', '\', '%' or ';' survives the round trip.

#include <QString>
#include <QStringList>

// One argument as the Exec key wants it (quoted only when it must be); '%' doubled.
QString DesktopExecQuoteArg(const QString &arg);
// The Exec value of an argument vector (program first).
QString DesktopExecLine(const QStringList &argv);
// The argument vector of an Exec value; false on unbalanced quotes or a bad escape.
// Field codes (%f, %u, ...) are dropped, "%%" becomes '%'.
bool DesktopExecSplit(const QString &exec, QStringList &argv);

// A string value escaped for a key file line (\s for a leading blank, \n \t \r \\).
QString DesktopEscapeValue(const QString &value);
QString DesktopUnescapeValue(const QString &value);

struct TDesktopEntry {
    QString Name;
    QString Comment;
    QStringList Exec;   // argument vector, program first
    QString Path;       // working folder; empty for none
};

// Writes an application entry (through a temporary file renamed over the target;
// the folder is created). False when it could not be written.
bool WriteDesktopEntry(const QString &file, const TDesktopEntry &entry);
// Reads the [Desktop Entry] group of a file; false when it is missing or unreadable,
// or its Exec line cannot be split.
bool ReadDesktopEntry(const QString &file, TDesktopEntry &entry);
