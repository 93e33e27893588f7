#include "shell/ScreenRecorder.h"

#include "shell/KorvexUtils.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

QString RecorderProgramPath(const QString &programFolder)
{
    return AddTrailingBackslash(programFolder) + QString::fromLatin1(kRecorderProgramName);
}

QStringList RecorderArguments(int year, int month, int monitorIndex, const QString &file)
{
    QStringList args{QString::number(kRecorderCheckNumber), QString::number(RecorderDateNumber(year, month)),
                     QString::number(monitorIndex + kRecorderMonitorOffset)};
    if (!file.isEmpty() && QFileInfo(file).suffix().toUpper() == QLatin1String("WMV"))
        args << file;
    return args;
}

TRecorderRun RunScreenRecorder(const QString &programFolder, int monitorIndex, const QString &file)
{
    const QString program = RecorderProgramPath(programFolder);
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return TRecorderRun::Missing;
    const QDate today = QDate::currentDate();
    const int kShowNormal = 1;
    return RunProgramAndWait(program, RecorderArguments(today.year(), today.month(), monitorIndex, file), kShowNormal, true)
        ? TRecorderRun::Finished
        : TRecorderRun::Failed;
}
