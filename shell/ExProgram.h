#pragma once
// One external editor of the editor's "edit with" list.

#include <QString>

struct TExProgram {
    QString Name;       // display name
    QString Path;       // program path
    int IconIndex = -1; // -1 until the editor looks the icon up
};
