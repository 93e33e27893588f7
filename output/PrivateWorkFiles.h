#pragma once
// The working files this program hands to another of the user's programs (the mail client's
// attachment, the Office suite's document): the picture inside is the user's own, so the
// files are private to them (0600) in private folders (0700), as the settings file is.

#include <QString>

// Makes the folder with its missing parents and leaves it 0700; false when it cannot be made
// or is not a folder of ours (a link or another user's folder is never changed).
bool MakePrivateFolder(const QString &path);
// Makes a new folder 0700 inside an existing one; false when the name is taken or it fails.
bool MakeNewPrivateFolder(const QString &path);
// Writes a new file 0600 with `data`; false, leaving nothing, when the name is taken (a link
// included) or the write fails.
bool WritePrivateFile(const QString &path, const char *data, qint64 size);
