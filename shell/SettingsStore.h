#pragma once
// Where the settings live and how the two settings objects are loaded and saved:
// the settings folder, its mirror, the program folder, the ini switches beside the
// program and the external-editor list. The capture panel owns one.

#include "shell/ExProgram.h"
#include "shell/ProgramSettings.h"
#include "shell/TextBoardSettings.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The folders the choice is made from (all may be empty when unknown).
struct TSettingsFolderSources {
    QString ProgramFolder;  // folder of the running program
    QString RoamingAppData; // the user's roaming application data ($XDG_CONFIG_HOME)
    QString LocalAppData;   // the user's local application data ($XDG_DATA_HOME)
    bool OldWindows = false;
};

class TSettingsStore {
public:
    TSettingsStore();

    // Folders, each with a trailing '/' when not empty.
    QString ProgramFolder;
    QString SettingsFolder;
    QString MirrorFolder;
    // Where the working folders of the outputs and external editors go: the mirror when
    // it exists, else the settings folder (empty when neither is set).
    QString WorkingFolderBase() const;

    std::unique_ptr<TProgramSettings> Settings;
    std::unique_ptr<TTextBoardSettings> TextBoardSettings; // null until first needed
    QList<TExProgram> ExPrograms;

    // The switches of "AdditionalSettings.ini".
    bool SupportBMP = true;
    bool DefaultScreenPositionLowerRight = false;
    bool DefaultDrawFunctionIsText = false;
    bool TABJumpingInDraw = false;
    bool UseActualFileNameInExternalEditor = false;

    // How FTPPW is kept in the files (the user's data protection by default).
    TPasswordCodec PasswordCodec;
    // Expands the path templates of an old AutoOutputFolder ("%MYDOCUMENTS%" ...).
    std::function<QString(const QString &)> ExpandPathTemplate;

    void ChooseSettingsFolders(const TSettingsFolderSources &sources);
    // Settings from the first readable file (a file that cannot be read is kept as
    // "<name>.bad" and the next place tried), else defaults; then the load repairs and
    // the external-editor list (the panel fills its recent-file list from the object next).
    void LoadSettings(const TSettingsRepairContext &ctx);
    // Writes "blc.db" to the settings folder and the mirror; true when every copy was written.
    bool SaveSettings();
    void LoadTextBoardSettings();
    // Writes "TBSettings.db" to both folders and frees the object in any case.
    bool SaveTextBoardSettings();
    void ReadAdditionalSettings();

    // The external-editor text for an empty list: "Paint" at the first of kolourpaint,
    // pinta or gimp on PATH, else one blank line (no entry, but not empty again).
    static QString DefaultExternalEditors();
    // Parses the external-editor text.
    static QList<TExProgram> ParseExternalEditors(const QString &text);
    // One line of that text (without its line break).
    static QString ExternalEditorLine(const TExProgram &program);

    static constexpr const char *SettingsFileName = "blc.db";
    static constexpr const char *TextBoardFileName = "TBSettings.db";

private:
    // The candidates for `fileName` in their order of trial.
    QStringList Candidates(const QString &fileName) const;
    bool MirrorDiffers() const;
};

// The program's own folders (the running program's folder, the XDG folders) and version.
TSettingsFolderSources DefaultSettingsFolderSources();
// The repair context of this system and screen.
TSettingsRepairContext DefaultRepairContext();

// Writes `data` to `path` through a temporary file renamed over it, readable only by the user.
bool WriteFileSafely(const QString &path, const QByteArray &data);
