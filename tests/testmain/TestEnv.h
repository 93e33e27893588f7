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
