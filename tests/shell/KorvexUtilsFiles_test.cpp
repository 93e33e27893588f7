#include "shell/KorvexUtils.h"

#include "platform/shell/DesktopEntry.h"
#include "platform/shell/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString &p) { return QFile::encodeName(p); }

TEST(KorvexUtilsFiles, IsFileLockedOnQuietFiles)
{
    TTempHome t;
    TTempHome::Write(t.Root() + "/done.png", "finished");
    TTempHome::Write(t.Root() + "/empty", "");
    const struct {
        QString Path;
        bool Locked;
    } cases[] = {
        {t.Root() + "/done.png", false},
        {t.Root() + "/empty", false},
        {t.Root() + "/missing.png", true},  // cannot be opened
        {t.Root(), true},                   // a folder is not a readable file
        {"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsFileLocked(c.Path), c.Locked) << c.Path.toStdString();
}

TEST(KorvexUtilsFiles, IsFileLockedSeesWritersLocks)
{
    TTempHome t;
    const QString path = t.Root() + "/held.png";
    TTempHome::Write(path, "being written");
    {   // a record lock for writing, as many writers take one
        const int fd = ::open(Native(path).constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
        EXPECT_TRUE(IsFileLocked(path));
        ::close(fd);
    }
    EXPECT_FALSE(IsFileLocked(path));
    {   // an exclusive whole-file lock
        const int fd = ::open(Native(path).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        EXPECT_TRUE(IsFileLocked(path));
        ::close(fd);
    }
    EXPECT_FALSE(IsFileLocked(path));
}

// Appends to a file every 20 ms until told to stop.
class TGrowingFile {
public:
    explicit TGrowingFile(const QString &path) : Path_(Native(path))
    {
        Thread_ = std::thread([this] {
            while (!Stop_) {
                const int fd = ::open(Path_.constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
                if (fd >= 0) {
                    (void)!::write(fd, "0123456789", 10);
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    void Stop()
    {
        Stop_ = true;
        if (Thread_.joinable())
            Thread_.join();
    }
    ~TGrowingFile() { Stop(); }

private:
    QByteArray Path_;
    std::atomic<bool> Stop_{false};
    std::thread Thread_;
};

TEST(KorvexUtilsFiles, AFileStillGrowingCountsAsLocked)
{
    TTempHome t;
    const QString path = t.Root() + "/growing.png";
    TTempHome::Write(path, "start");
    TGrowingFile writer(path);
    EXPECT_TRUE(IsFileLocked(path));
    writer.Stop();
    EXPECT_FALSE(IsFileLocked(path));
}

TEST(KorvexUtilsFiles, WaitWhileFileLockedWaitsForTheWriter)
{
    TTempHome t;
    const QString path = t.Root() + "/handoff.png";
    TTempHome::Write(path, "start");
    auto writer = std::make_unique<TGrowingFile>(path);
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        writer->Stop();
        stopped = true;
    });
    WaitWhileFileLocked(path);
    EXPECT_TRUE(stopped.load()); // it did not give up while the file was still moving
    stopper.join();
    WaitWhileFileLocked(t.Root() + "/missing.png"); // returns at once, nothing to wait for
    WaitWhileFileLocked(t.Root());                  // nor for a folder
}

TEST(KorvexUtilsFiles, GetFileDateTime)
{
    TTempHome t;
    const QString path = t.Root() + "/dated.png";
    TTempHome::Write(path, "x");
    const QDateTime when = QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15), Qt::UTC);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(GetFileDateTime(path).toUTC(), when);
    EXPECT_FALSE(GetFileDateTime(t.Root() + "/missing").isValid());
    EXPECT_FALSE(GetFileDateTime("").isValid());
}

TEST(KorvexUtilsFiles, GetFileSizeByName)
{
    TTempHome t;
    TTempHome::Write(t.Root() + "/empty", "");
    TTempHome::Write(t.Root() + "/small", QByteArray(12345, 'x'));
    {   // larger than 32 bits can hold (sparse, takes no space)
        QFile f(t.Root() + "/huge");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(5368709120LL));
    }
    ASSERT_EQ(::symlink("nowhere", Native(t.Root() + "/dangling").constData()), 0);
    ASSERT_EQ(::symlink(Native(t.Root() + "/small").constData(), Native(t.Root() + "/link").constData()), 0);
    const struct {
        QString Path;
        int64_t Want;
    } cases[] = {
        {t.Root() + "/empty", 0},
        {t.Root() + "/small", 12345},
        {t.Root() + "/huge", 5368709120LL},
        {t.Root() + "/link", 12345},
        {t.Root() + "/dangling", 0},
        {t.Root(), 0},
        {t.Root() + "/missing", -1},
        {"", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetFileSizeByName(c.Path), c.Want) << c.Path.toStdString();
}

TEST(KorvexUtilsFiles, DeleteFilesInFolderKeepsSubfolders)
{
    TTempHome t;
    const QString d = t.Root() + "/work", outside = t.Root() + "/outside.png";
    for (const char *f : {"/a.png", "/b c.jpg", "/.hidden", "/sub/keep.png", "/sub/deeper/keep2.png"})
        TTempHome::Write(d + f, "x");
    TTempHome::Write(outside, "target of a link");
    QDir().mkpath(t.Root() + "/linked");
    TTempHome::Write(t.Root() + "/linked/inside.png", "x");
    ASSERT_EQ(::symlink(Native(outside).constData(), Native(d + "/filelink").constData()), 0);
    ASSERT_EQ(::symlink(Native(t.Root() + "/linked").constData(), Native(d + "/dirlink").constData()), 0);

    DeleteFilesInFolder(d);

    const struct {
        QString Path;
        bool Exists;
    } after[] = {
        {d + "/a.png", false},
        {d + "/b c.jpg", false},
        {d + "/.hidden", false},
        {d + "/filelink", false},
        {outside, true},                          // a link goes, not what it points to
        {d + "/sub/keep.png", true},
        {d + "/sub/deeper/keep2.png", true},
        {d + "/dirlink/inside.png", true},        // a link to a folder counts as a folder
        {t.Root() + "/linked/inside.png", true},
    };
    for (const auto &c : after)
        EXPECT_EQ(QFileInfo::exists(c.Path), c.Exists) << c.Path.toStdString();
    DeleteFilesInFolder(t.Root() + "/missing"); // nothing to do, no failure
    DeleteFilesInFolder("");
}

TEST(KorvexUtilsFiles, AutostartLinkIsCreatedReadAndRemoved)
{
    TTempHome t;
    qputenv("XDG_CONFIG_HOME", Native(t.Root() + "/cfg"));
    const QString folder = t.Root() + "/My $Apps; it's \"odd\" \\x";
    const QString target = folder + "/blc capture";
    TTempHome::Write(target, "#!/bin/true\n");
    const QString link = AddTrailingBackslash(GetStartupFolder(1)) + "Brisklane Capture.desktop";
    ASSERT_EQ(link, t.Root() + "/cfg/autostart/Brisklane Capture.desktop");
    ASSERT_FALSE(QFileInfo::exists(link));

    ASSERT_TRUE(CreateShellLink(target, link, {"-Silent"}, "Brisklane Capture"));
    TDesktopEntry e;
    ASSERT_TRUE(ReadDesktopEntry(link, e));
    EXPECT_EQ(e.Exec, (QStringList{target, "-Silent"}));
    EXPECT_EQ(e.Path, folder);
    EXPECT_EQ(e.Name, "Brisklane Capture");

    // Written again over the old one (the program's path may have changed).
    ASSERT_TRUE(CreateShellLink("/usr/bin/blc", link, {"-Silent", "a b"}, "Brisklane Capture"));
    ASSERT_TRUE(ReadDesktopEntry(link, e));
    EXPECT_EQ(e.Exec, (QStringList{"/usr/bin/blc", "-Silent", "a b"}));
    EXPECT_TRUE(QFile::remove(link));
    EXPECT_FALSE(QFileInfo::exists(link));
}

TEST(KorvexUtilsFiles, AutostartLinkFailures)
{
    TTempHome t;
    TTempHome::Write(t.Root() + "/file", "a file, not a folder");
    EXPECT_FALSE(CreateShellLink("/usr/bin/blc", t.Root() + "/file/x.desktop", {}, "d"));
    EXPECT_FALSE(CreateShellLink("", t.Root() + "/x.desktop", {}, "d"));
    EXPECT_FALSE(CreateShellLink("/usr/bin/blc", "", {}, "d"));
    EXPECT_FALSE(QFileInfo::exists(t.Root() + "/x.desktop"));
}

TEST(KorvexUtilsProcesses, ProgramsGetTheirArgumentsUntouched)
{
    TTempHome t;
    // A name a shell would split, expand or run: it must arrive as one argument.
    const QString odd = t.Root() + "/a b;touch pwned $(id) `x` 'q' \"d\" \\e *";
    ASSERT_TRUE(RunProgramAndWait("/usr/bin/touch", {odd}, SW_SHOWNORMAL, true));
    EXPECT_TRUE(QFileInfo::exists(odd));
    EXPECT_FALSE(QFileInfo::exists(t.Root() + "/pwned"));
    EXPECT_EQ(QDir(t.Root()).entryList(QDir::Files).size(), 1);
}

TEST(KorvexUtilsProcesses, WaitingKeepsServingEvents)
{
    bool fired = false;
    QTimer::singleShot(100, [&] { fired = true; });
    ASSERT_TRUE(RunProgramAndWait("/bin/sleep", {"0.6"}, SW_SHOWNORMAL, true));
    EXPECT_TRUE(fired); // the timer ran while the program was being waited for
}

TEST(KorvexUtilsProcesses, StartWithoutWaitingAndFailures)
{
    TTempHome t;
    const QString made = t.Root() + "/made later";
    ASSERT_TRUE(RunProgramAndWait("/usr/bin/touch", {made}, SW_SHOWNORMAL, false));
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(made) && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_FALSE(RunProgramAndWait(t.Root() + "/no such program", {}, SW_SHOWNORMAL, true));
    EXPECT_FALSE(RunProgramAndWait("", {}, SW_SHOWNORMAL, true));
    EXPECT_EQ(ShellOpenQuoted(nullptr, t.Root() + "/missing.pdf", SW_SHOWNORMAL), 0);
    EXPECT_EQ(ShellOpenQuoted(nullptr, "", SW_SHOWNORMAL), 0);
}

} // namespace
