#pragma once
// The four skins of the panel's toolbars and menus, and the editor's own, as Qt style
// sheets for the toolbar buttons and menus of the whole program.

#include "shell/SettingsTypes.h"

#include <QColor>
#include <QString>

enum class TSkinTheme { Athen, Office11Adaptive, Dream, OfficeC };

struct TSkinChoice {
    TSkinTheme Theme = TSkinTheme::Athen;
    QColor Base;   // OfficeC only
    QColor Second; // OfficeC only
};

// The theme of a SkinNO (1 and any unknown value: Athen; 5 uses the custom colour).
TSkinChoice SkinOfNumber(int skinNo, TColor customColor);
// The theme every editor window is shown with.
inline TSkinChoice EditorSkin() { return {TSkinTheme::Dream, {}, {}}; }
QString SkinStyleSheet(const TSkinChoice &skin);
// Applies a skin to the application's toolbars and menus.
void ApplySkinToApplication(const TSkinChoice &skin);
