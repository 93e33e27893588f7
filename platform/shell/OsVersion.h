#pragma once
// The operating system's version record as the program's version tests read it.
// Linux answers as the newest Windows family the program knows (NT 6.1), so every
// feature gated on a modern system is on.

#include <string>

inline constexpr int VER_PLATFORM_WIN32_WINDOWS = 1; // the 9x family
inline constexpr int VER_PLATFORM_WIN32_NT = 2;

struct TOsVersionRecord {
    int PlatformId = 0;
    int MajorVersion = 0;
    int MinorVersion = 0;
    std::string CSDVersion; // service-pack text
    bool Valid = false;     // false when the record could not be read
};

// The record of the running system.
TOsVersionRecord OsVersionRecord();

// The program's version code of a record: 0 Windows 95, 1 Windows 98, 2 Windows 98 SE,
// 3 Windows Me, 4 NT 4 or older, 5 Windows 2000, 6 XP / Server 2003, 7 NT 6.x, -1 else.
int OsVersionCode(const TOsVersionRecord &v);
