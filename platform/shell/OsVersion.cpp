#include "platform/shell/OsVersion.h"

TOsVersionRecord OsVersionRecord()
{
    TOsVersionRecord v;
    v.PlatformId = VER_PLATFORM_WIN32_NT;
    v.MajorVersion = 6;
    v.MinorVersion = 1;
    v.Valid = true;
    return v;
}

int OsVersionCode(const TOsVersionRecord &v)
{
    if (!v.Valid)
        return -1;
    if (v.PlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (v.MajorVersion != 4)
            return -1;
        switch (v.MinorVersion) {
        case 0:
            return 0;
        case 10:
            return (v.CSDVersion.size() >= 2 && v.CSDVersion[1] == 'A') ? 2 : 1;
        case 90:
            return 3;
        default:
            return -1;
        }
    }
    if (v.PlatformId == VER_PLATFORM_WIN32_NT) {
        if (v.MajorVersion <= 4)
            return 4;
        if (v.MajorVersion == 5) {
            if (v.MinorVersion == 0)
                return 5;
            if (v.MinorVersion == 1 || v.MinorVersion == 2)
                return 6;
            return -1;
        }
        if (v.MajorVersion == 6)
            return 7;
    }
    return -1;
}
