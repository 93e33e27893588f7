#pragma once
// The user's special folders, looked up the freedesktop way: XDG base directories for
// application data and autostart, the xdg-user-dirs file for desktop and documents.
// Every lookup reads the environment afresh (nothing is cached).

#include <QString>

// Shell folder ids the program asks for (the values the program's settings store).
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005; // documents
inline constexpr int CSIDL_STARTUP = 0x0007;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_COMMON_STARTUP = 0x0018;
inline constexpr int CSIDL_APPDATA = 0x001a;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
inline constexpr int CSIDL_MYPICTURES = 0x0027;

// $HOME (the password database when it is unset); empty when neither answers.
QString ShellHomeFolder();
// $XDG_CONFIG_HOME, or ~/.config when unset, empty or relative.
QString XdgConfigHome();
// $XDG_DATA_HOME, or ~/.local/share.
QString XdgDataHome();
// The first entry of $XDG_CONFIG_DIRS, or /etc/xdg.
QString XdgSystemConfigFolder();
// An xdg-user-dirs folder ("DESKTOP", "DOCUMENTS", "PICTURES", ...): the entry of
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/<Fallback>; the home folder when the
// resolved folder does not exist (as the desktop itself does).
QString XdgUserDir(const QString &key, const QString &fallback);

// The folder of a shell folder id, without a trailing separator; empty for an id
// this system has no folder for. The data folders are created (0700) when missing,
// as the base-directory rules ask of a program that writes there.
QString ShellFolderPath(int csidl);
