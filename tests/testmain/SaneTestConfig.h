#pragma once
// A private SANE configuration that lists only the "test" backend (devices test:0 and
// test:1) with its stock settings; SANE_CONFIG_DIR points at it while the object lives.

#include "TestEnv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// The test backend keeps its option values while the process runs: a test sets these
// first (an inactive one is refused, which does no harm) to start from the stock device.
inline const std::vector<std::pair<std::string, std::string>> &SaneTestDefaults()
{
    static const std::vector<std::pair<std::string, std::string>> d = {
        {"mode", "Color"}, {"three-pass", "no"}, {"mode", "Gray"}, {"depth", "8"}, {"hand-scanner", "no"},
        {"resolution", "50"}, {"test-picture", "Solid black"}, {"read-limit", "no"},
        {"read-return-value", "Default"}, {"ppl-loss", "0"}, {"source", "Flatbed"}, {"tl-x", "0"}, {"tl-y", "0"},
        {"br-x", "80"}, {"br-y", "100"}};
    return d;
}

class TSaneTestConfig {
public:
    TSaneTestConfig()
    {
        BlcSkipLeakCheckAtExit() = true;
        char templ[] = "/tmp/blc-sane-XXXXXX";
        const char *d = mkdtemp(templ);
        Dir_ = d ? d : "/tmp";
        std::ofstream(Dir_ + "/dll.conf") << "test\n";
        std::ofstream(Dir_ + "/test.conf") << "number_of_devices 2\nmode Gray\ndepth 8\nhand-scanner false\n"
                                              "three-pass false\nthree-pass-order RGB\nresolution_min 1.0\n"
                                              "resolution_max 1200.0\nresolution_quant 1.0\nresolution 50.0\n"
                                              "test-picture \"Solid black\"\nread-limit false\nread-limit-size 1\n"
                                              "read-delay false\nread-delay-duration 1000\n"
                                              "read-status-code \"Default\"\nppl-loss 0\nfuzzy-parameters false\n"
                                              "non-blocking false\nselect-fd false\nenable-test-options false\n"
                                              "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\n"
                                              "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n";
        setenv("SANE_CONFIG_DIR", Dir_.c_str(), 1);
    }
    ~TSaneTestConfig()
    {
        unsetenv("SANE_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(Dir_, ec);
    }
    const std::string &Dir() const { return Dir_; }
    // A configuration whose dll.conf lists no backend: no scanner at all.
    void ListNoBackend() { std::ofstream(Dir_ + "/dll.conf") << "\n"; }

private:
    std::string Dir_;
};
