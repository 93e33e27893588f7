#include "shell/KorvexUtils.h"

#include "platform/shell/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(KorvexUtilsVersion, ThisSystemCountsAsTheNewestFamily)
{
    EXPECT_EQ(GetWindowsVersionCode(), 7);
    EXPECT_FALSE(IsOldWindows());
    EXPECT_TRUE(IsWindowsXPOrLater());
    EXPECT_TRUE(IsWindowsNT6());
    EXPECT_FALSE(IsWindows8());
}

TEST(KorvexUtilsVersion, NamesOfUserAndComputer)
{
    const QString user = GetUserNameText();
    EXPECT_FALSE(user.isEmpty());
    EXPECT_FALSE(user.contains(u'/'));
    const QString host = GetComputerNameText();
    EXPECT_FALSE(host.isEmpty());
    EXPECT_FALSE(host.contains(u'.')) << host.toStdString();
    EXPECT_TRUE(GetSystemFolder().endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(GetSystemFolder()).isDir());
}

TEST(KorvexUtilsFolders, SpecialFoldersOnTemporaryXdgFolders)
{
    TTempHome t;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(t.Root() + "/cfg"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(t.Root() + "/data"));
    QDir().mkpath(t.Home + "/Bureau");
    QDir().mkpath(t.Home + "/Documents");
    TTempHome::Write(t.Root() + "/cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");

    EXPECT_EQ(GetAppDataFolder(), t.Root() + "/cfg");
    EXPECT_EQ(GetLocalAppDataFolder(), t.Root() + "/data");
    EXPECT_TRUE(QFileInfo(t.Root() + "/data").isDir());
    EXPECT_EQ(GetDesktopFolder(), t.Home + "/Bureau");
    EXPECT_EQ(GetSpecialFolder(CSIDL_PERSONAL), t.Home + "/Documents");
    EXPECT_EQ(GetStartupFolder(1), t.Root() + "/cfg/autostart");
    EXPECT_EQ(GetStartupFolder(0), QStringLiteral("/etc/xdg/autostart"));
    EXPECT_EQ(GetStartupFolder(2), QStringLiteral("/etc/xdg/autostart"));
    EXPECT_EQ(GetSpecialFolder(0x0002), QString());
}

TEST(KorvexUtilsPaths, ExpandPathTemplate)
{
    TTempHome t;
    QDir().mkpath(t.Home + "/Docs");
    QDir().mkpath(t.Home + "/Desk");
    TTempHome::Write(t.Home + "/.config/user-dirs.dirs",
                     "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/Desk/\"\n");
    const QString docs = t.Home + "/Docs", desk = t.Home + "/Desk";
    const QString user = GetUserNameText(), host = GetComputerNameText();
    const struct {
        QString In, Want;
    } cases[] = {
        {"%MYDOCUMENTS%/shots", docs + "/shots"},
        {"%mydocuments%/shots", docs + "/shots"},
        {"%MyDesktop%", desk},                       // no trailing separator
        {"%MYDESKTOP%/%MYDESKTOP%", desk + "/" + desk},
        {"/srv/%UserName%@%computername%/x", "/srv/" + user + "@" + host + "/x"},
        {"/plain/path", "/plain/path"},
        {"", ""},
        {"50% of %MYDOCS% %", "50% of %MYDOCS% %"},  // unknown and lone '%' stay
        {"%%MYDESKTOP%%", "%" + desk + "%"},
        {"%MYDESKTOP", "%MYDESKTOP"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandPathTemplate(c.In), c.Want) << c.In.toStdString();
}

TEST(KorvexUtilsPaths, ValuesAreNotExpandedAgain)
{
    TTempHome t;
    QDir().mkpath(t.Home + "/%USERNAME%");
    TTempHome::Write(t.Home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/%USERNAME%\"\n");
    EXPECT_EQ(ExpandPathTemplate("%MYDOCUMENTS%/x"), t.Home + "/%USERNAME%/x");
}

TEST(KorvexUtilsPaths, Separators)
{
    const struct {
        QString In, Added, Removed;
    } cases[] = {
        {"", "", ""},
        {"/", "/", "/"},        // the root keeps its separator
        {"/tmp", "/tmp/", "/tmp"},
        {"/tmp/", "/tmp/", "/tmp"},
        {"a/", "a/", "a"},
        {"ab/", "ab/", "ab"},
        {"a", "a/", "a"},
        {"/tmp//", "/tmp//", "/tmp/"}, // one separator at a time
        {"c:\\x\\", "c:\\x\\/", "c:\\x\\"}, // a backslash is a name character here
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AddTrailingBackslash(c.In), c.Added) << c.In.toStdString();
        EXPECT_EQ(RemoveTrailingBackslash(c.In), c.Removed) << c.In.toStdString();
    }
}

TEST(KorvexUtilsPaths, ExtractFileNameNoExt)
{
    const struct {
        QString In, Want;
    } cases[] = {
        {"/a/b/shot.png", "shot"},
        {"shot.png", "shot"},
        {"/a/b/archive.tar.gz", "archive.tar"}, // cut at the last dot
        {"/a/.hidden", ".hidden"},              // a leading dot is no extension
        {"/a/.hidden.png", ".hidden"},
        {"/a.dir/noext", "noext"},              // a dot in a folder name is not the file's
        {"/a/b/", ""},
        {"trailing.", "trailing"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractFileNameNoExt(c.In), c.Want) << c.In.toStdString();
}

TEST(KorvexUtilsPaths, LastCharPos)
{
    const struct {
        QString Text;
        QChar C;
        int Want;
    } cases[] = {
        {"a.b.c", u'.', 4}, {".", u'.', 1}, {"abc", u'.', 0}, {"", u'.', 0}, {"截图.png", u'.', 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LastCharPos(c.Text, c.C), c.Want) << c.Text.toStdString();
}

TEST(KorvexUtilsPaths, CleanFileName)
{
    const struct {
        QString In, Want;
    } cases[] = {
        {"plain name.png", "plain name.png"},
        {"a\\b/c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"\\/:*?\"<>|", ""},
        {"??x??", "x"},
        {"2026-12-27 12:00:01", "2026-12-27 120001"},
        {"截图：<1>", "截图：1"},      // the full-width colon is a name character
        {"$;'%#&()", "$;'%#&()"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanFileName(c.In), c.Want) << c.In.toStdString();
}

TEST(KorvexUtilsPaths, IntToStrZeroPad)
{
    const struct {
        int64_t N;
        int Width;
        QString Want;
    } cases[] = {
        {7, 4, "0007"}, {12345, 3, "12345"}, {0, 1, "0"}, {0, 3, "000"}, {42, 0, "42"},
        {42, -5, "42"}, {5000000000LL, 12, "005000000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IntToStrZeroPad(c.N, c.Width), c.Want) << c.N << " " << c.Width;
}

} // namespace
