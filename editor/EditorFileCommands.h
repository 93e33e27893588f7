#pragma once
// Small rules of the editor's save commands, kept free of any window so that tables of
// cases can test them.

#include <QString>
#include <QStringList>

// The file type a save writes for the file's extension (0 when none is known).
int SaveFileTypeOfExt(const QString &path);

// The save chooser's type list, in its fixed order. BMP only when `includeBMP`; PCX only
// when `includePCX` (a codec for it is there). PDF is left out until the page composer
// that writes it exists.
QStringList SaveDialogFilters(bool includeBMP, bool includePCX);

// `path` itself when no file of that name exists, else the first free "name(n).ext"
// with n = 2, 3, ...
QString FreeFileName(const QString &path);

class TPxBitmap;
// The picture in at most 256 colours (still 24-bit): what the clipboard gets when the
// 256-colour switch is on.
void ReduceTo256Colours(TPxBitmap &image);
