#pragma once
// Points the settings and data folders into a test's own temporary folder, so that a panel
// or an editor made by the test reads and writes nobody else's settings.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline void UseSettingsFoldersIn(const QTemporaryDir &dir)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
}
