#pragma once
// Variables a test folder asks for (blc_test ENV / WIDGETS), set before the run starts.

#include <cstdlib>
#include <string>

inline void BlcApplyTestEnv(const char *env)
{
    std::string all(env ? env : "");
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string pair = all.substr(start, end - start);
        size_t eq = pair.find('=');
        if (eq != std::string::npos)
            setenv(pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str(), 1);
        start = end + 1;
    }
}

// Set by a test whose process drives the SANE test backend. That backend cancels its reader
// thread when a scan ends early, which can leave one of the sanitizer allocator's locks held;
// LeakSanitizer's check at exit takes every such lock and would then wait for ever (the test
// has passed, but the process never ends). Such a process skips the check at exit.
inline bool &BlcSkipLeakCheckAtExit()
{
    static bool skip = false;
    return skip;
}
