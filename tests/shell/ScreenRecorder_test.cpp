// The screen recorder's command line and launch from the program folder.

#include "shell/ScreenRecorder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(EntryRecorder, Arguments)
{
    struct {
        int Year, Month, Monitor;
        const char *File;
        QStringList Expected;
    } const table[] = {
        {2026, 12, 0, "", {"5181733", "28373", "1200"}},
        {2027, 1, 1, "", {"5181733", "28309", "1201"}},
        {2026, 12, 0, "/v/clip.wmv", {"5181733", "28373", "1200", "/v/clip.wmv"}},
        {2026, 12, 2, "/v/CLIP.WMV", {"5181733", "28373", "1202", "/v/CLIP.WMV"}},
        {2026, 12, 0, "/v/clip.avi", {"5181733", "28373", "1200"}},
        {2026, 12, 0, "/v/wmv", {"5181733", "28373", "1200"}},
        {2026, 12, 0, "/v/my clip \"1\".wmv", {"5181733", "28373", "1200", "/v/my clip \"1\".wmv"}},
    };
    for (const auto &c : table)
        EXPECT_EQ(RecorderArguments(c.Year, c.Month, c.Monitor, QString::fromUtf8(c.File)).join("|").toStdString(),
                  c.Expected.join("|").toStdString());
}

TEST(EntryRecorder, StartsOnlyARecorderBesideTheProgram)
{
    QTemporaryDir dir;
    EXPECT_EQ(RunScreenRecorder(dir.path(), 0, {}), TRecorderRun::Missing);
    const QString recorder = dir.path() + "/BLRecorder";
    QFile f(recorder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
    f.close();
    EXPECT_EQ(RunScreenRecorder(dir.path(), 1, {}), TRecorderRun::Missing) << "not executable";
    QFile::setPermissions(recorder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(RunScreenRecorder(dir.path() + "/", 1, dir.path() + "/a b.WMV"), TRecorderRun::Finished);
    QFile args(dir.path() + "/args.txt");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "5181733");
    EXPECT_EQ(lines[2], "1201");
    EXPECT_EQ(lines[3], dir.path() + "/a b.WMV");
}

} // namespace
