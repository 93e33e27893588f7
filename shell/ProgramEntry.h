#pragma once
// The process's outer shell: the first argument decides between uninstall, opening
// one file, a silent start and a normal start; one copy a user; the panel's message
// window. The capture panel itself comes from the factory main() passes in.

#include "shell/PanelMessages.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

enum class TStartMode { Uninstall, OpenFile, Silent, Normal };

struct TProgramStart {
    TStartMode Mode = TStartMode::Normal;
    QString StartupFile; // the file to open (OpenFile only)
    QStringList Arguments; // every argument after the program's own name
};

// The start of `arguments` (without the program's name): only the first one counts.
// "-Unstall" exactly; an existing file; "-SILENT" in any letter case; else normal.
TProgramStart StartOfArguments(const QStringList &arguments);

// Makes the capture panel (the main window); null when this build has none.
using TPanelFactory = std::function<std::unique_ptr<TPanelHost>(const TProgramStart &)>;

// Loads Qt's own Simplified Chinese texts (file chooser, message box buttons, colour
// dialog, key names) into the application, so that the standard dialogs speak the
// program's language, with the few texts that translation lacks (owned by the one
// returned). Null when the translation file is not installed.
class QTranslator;
QTranslator *InstallQtTranslations();

// The interface is Chinese, so dates and numbers follow the Chinese locale whatever LANG
// says: in the program's own texts, which use the default locale, and in Qt's dialogs,
// which use the system locale. Call it before the application object exists; the
// environment that programs started later inherit stays as it was. Numbers keep '.' as
// their decimal point (the Chinese one too).
void UseChineseLocale();

// Runs the program; returns the process's exit code.
int RunProgram(int argc, char **argv, const TPanelFactory &createPanel);

// The uninstall clean-up: the files (not subfolders) of both settings folders and the
// start-up entries. The program folder is never touched.
void RemoveUserData();

// How long the uninstaller waits for a running copy to finish its last save.
inline constexpr int kUninstallWaitMs = 15000;
