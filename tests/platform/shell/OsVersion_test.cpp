#include "platform/shell/OsVersion.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    int Platform, Major, Minor;
    const char *Csd;
    bool Valid;
    int Code;
};

TEST(OsVersion, CodesOfTheVersionTable)
{
    const VersionCase cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "", true, 0},       // 95
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "", true, 1},      // 98
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, " B", true, 1},    // 98, other service text
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "A", true, 1},     // 'A' first, not second
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, " A ", true, 2},   // 98 SE
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "", true, 3},      // Me
        {VER_PLATFORM_WIN32_WINDOWS, 4, 20, "", true, -1},
        {VER_PLATFORM_WIN32_WINDOWS, 5, 0, "", true, -1},
        {VER_PLATFORM_WIN32_NT, 3, 51, "", true, 4},
        {VER_PLATFORM_WIN32_NT, 4, 0, "", true, 4},
        {VER_PLATFORM_WIN32_NT, 5, 0, "", true, 5},            // 2000
        {VER_PLATFORM_WIN32_NT, 5, 1, "", true, 6},            // XP
        {VER_PLATFORM_WIN32_NT, 5, 2, "", true, 6},            // Server 2003
        {VER_PLATFORM_WIN32_NT, 5, 3, "", true, -1},
        {VER_PLATFORM_WIN32_NT, 6, 0, "", true, 7},            // Vista
        {VER_PLATFORM_WIN32_NT, 6, 1, "", true, 7},
        {VER_PLATFORM_WIN32_NT, 6, 2, "", true, 7},            // 8
        {VER_PLATFORM_WIN32_NT, 6, 3, "", true, 7},
        {VER_PLATFORM_WIN32_NT, 10, 0, "", true, -1},          // 10: unknown
        {0, 3, 1, "", true, -1},                               // Win32s
        {VER_PLATFORM_WIN32_NT, 6, 1, "", false, -1},          // unreadable
    };
    for (const VersionCase &c : cases) {
        TOsVersionRecord v;
        v.PlatformId = c.Platform;
        v.MajorVersion = c.Major;
        v.MinorVersion = c.Minor;
        v.CSDVersion = c.Csd;
        v.Valid = c.Valid;
        EXPECT_EQ(OsVersionCode(v), c.Code)
            << c.Platform << " " << c.Major << "." << c.Minor << " '" << c.Csd << "'";
    }
}

TEST(OsVersion, ThisSystemAnswersAsTheNewestFamily)
{
    const TOsVersionRecord v = OsVersionRecord();
    EXPECT_TRUE(v.Valid);
    EXPECT_EQ(v.PlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(v.MajorVersion, 6);
    EXPECT_EQ(OsVersionCode(v), 7);
}

} // namespace
