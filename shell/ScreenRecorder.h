#pragma once
// The separate screen recorder "BLRecorder": its command line and its launch. The
// panel's recorder command (hiding the panel, the busy and ready flags) calls these.

#include <QString>
#include <QStringList>

inline constexpr const char *kRecorderProgramName = "BLRecorder";
// The recorder checks these to know that this program started it.
inline constexpr int kRecorderCheckNumber = 5181733;
inline constexpr int kRecorderMonitorOffset = 1200;
inline int RecorderDateNumber(int year, int month) { return year * 13 + month * 7 + 1951; }

// The recorder beside the program.
QString RecorderProgramPath(const QString &programFolder);

// The recorder's arguments: the check number, the date number, the monitor number
// plus the offset, then the file when it is a ".WMV" file.
QStringList RecorderArguments(int year, int month, int monitorIndex, const QString &file);

// The recorder command's information message for Windows versions without it.
inline constexpr const char *kRecorderIncompatibleText =
    "屏幕录像机与您的系统不兼容。\r它工作于 Windows XP, Vista 及之后版本。\r很抱歉给您带来不便。";

// The tip of the recorder command while the recorder is not beside the program.
inline constexpr const char *kRecorderMissingTip = "屏幕录像机程序 BLRecorder 不在本程序所在的文件夹中，此命令不可用。";

enum class TRecorderRun { Missing, Finished, Failed };

// Runs the recorder for the panel's monitor and waits (serving events) until it ends.
// Missing when there is no recorder program in the program folder.
TRecorderRun RunScreenRecorder(const QString &programFolder, int monitorIndex, const QString &file);
