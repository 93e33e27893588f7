#include "platform/shell/ShellFolders.h"
#include "platform/shell/TempHome.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(ShellFolders, BaseFoldersFollowTheEnvironment)
{
    TTempHome t;
    const QString root = t.Root();
    struct Case {
        const char *ConfigHome; // nullptr: unset
        const char *DataHome;
        QString Config, Data;
    } cases[] = {
        {nullptr, nullptr, t.Home + "/.config", t.Home + "/.local/share"},
        {"", "", t.Home + "/.config", t.Home + "/.local/share"},
        {"relative/cfg", "rel", t.Home + "/.config", t.Home + "/.local/share"}, // relative: ignored
        {"ABS/cfg/", "ABS/data", root + "/cfg", root + "/data"},
    };
    for (const Case &c : cases) {
        auto set = [&](const char *name, const char *v) {
            if (!v)
                qunsetenv(name);
            else if (QByteArray(v).startsWith("ABS"))
                qputenv(name, QFile::encodeName(root + QString::fromUtf8(v + 3)));
            else
                qputenv(name, v);
        };
        set("XDG_CONFIG_HOME", c.ConfigHome);
        set("XDG_DATA_HOME", c.DataHome);
        EXPECT_EQ(XdgConfigHome(), c.Config) << (c.ConfigHome ? c.ConfigHome : "(unset)");
        EXPECT_EQ(XdgDataHome(), c.Data) << (c.DataHome ? c.DataHome : "(unset)");
        EXPECT_EQ(ShellFolderPath(CSIDL_STARTUP), c.Config + "/autostart");
    }
}

TEST(ShellFolders, DataFoldersAreCreatedPrivateWhenMissing)
{
    TTempHome t;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(t.Root() + "/new/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(t.Root() + "/new/data"));
    for (int id : {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA}) {
        const QString p = ShellFolderPath(id);
        ASSERT_FALSE(p.isEmpty()) << id;
        EXPECT_TRUE(QFileInfo(p).isDir()) << p.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p.toStdString();
    }
    EXPECT_EQ(ShellFolderPath(CSIDL_APPDATA), t.Root() + "/new/config");
    EXPECT_EQ(ShellFolderPath(CSIDL_LOCAL_APPDATA), t.Root() + "/new/data");
}

TEST(ShellFolders, DataFolderThatIsAFileGivesNothing)
{
    TTempHome t;
    TTempHome::Write(t.Root() + "/plainfile", "x");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(t.Root() + "/plainfile"));
    EXPECT_EQ(ShellFolderPath(CSIDL_APPDATA), QString());
}

TEST(ShellFolders, CommonStartupIsTheFirstSystemConfigFolder)
{
    TTempHome t;
    EXPECT_EQ(ShellFolderPath(CSIDL_COMMON_STARTUP), QStringLiteral("/etc/xdg/autostart"));
    qputenv("XDG_CONFIG_DIRS", "relative:/opt/xdg:/etc/xdg");
    EXPECT_EQ(ShellFolderPath(CSIDL_COMMON_STARTUP), QStringLiteral("/opt/xdg/autostart"));
}

TEST(ShellFolders, UserDirsFileIsRead)
{
    TTempHome t;
    const QString h = t.Home;
    QDir().mkpath(h + "/Schreibtisch");
    QDir().mkpath(h + "/My \"Docs\" $x");
    QDir().mkpath(t.Root() + "/abs pics");
    QDir().mkpath(h + "/Desktop");
    TTempHome::Write(h + "/.config/user-dirs.dirs",
                     "# written by xdg-user-dirs-update\n"
                     "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                     "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n" // the last line wins
                     "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\" \\$x\"\n"
                     "XDG_PICTURES_DIR=\"" + QFile::encodeName(t.Root()) + "/abs pics\"\n"
                     "XDG_MUSIC_DIR=\"$HOME/NoSuchFolder\"\n"
                     "XDG_VIDEOS_DIR=relative/not/quoted\n");
    struct Case {
        const char *Key, *Fallback;
        QString Want;
    } cases[] = {
        {"DESKTOP", "Desktop", h + "/Schreibtisch"},
        {"DOCUMENTS", "Documents", h + "/My \"Docs\" $x"},
        {"PICTURES", "Pictures", t.Root() + "/abs pics"},
        {"MUSIC", "Music", h},          // the folder is missing: home, as the desktop does
        {"VIDEOS", "Desktop", h + "/Desktop"}, // bad line: ignored, the fallback exists
        {"TEMPLATES", "Templates", h},  // no entry, no fallback folder
    };
    for (const Case &c : cases)
        EXPECT_EQ(XdgUserDir(c.Key, c.Fallback), c.Want) << c.Key;
    EXPECT_EQ(ShellFolderPath(CSIDL_DESKTOPDIRECTORY), h + "/Schreibtisch");
    EXPECT_EQ(ShellFolderPath(CSIDL_DESKTOP), h + "/Schreibtisch");
    EXPECT_EQ(ShellFolderPath(CSIDL_PERSONAL), h + "/My \"Docs\" $x");
}

TEST(ShellFolders, WithoutUserDirsFileTheUsualNamesAreUsed)
{
    TTempHome t;
    QDir().mkpath(t.Home + "/Documents");
    EXPECT_EQ(ShellFolderPath(CSIDL_PERSONAL), t.Home + "/Documents");
    EXPECT_EQ(ShellFolderPath(CSIDL_DESKTOPDIRECTORY), t.Home); // no Desktop folder
}

TEST(ShellFolders, UnknownIdGivesNothing)
{
    TTempHome t;
    for (int id : {-1, 0x0002, 0x0026, 0x7fff})
        EXPECT_EQ(ShellFolderPath(id), QString()) << id;
}

} // namespace
