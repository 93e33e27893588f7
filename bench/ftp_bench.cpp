// One 50 MB upload through our FTP client to a loopback server. ftp_compare.sh starts the
// server and runs `curl -T` on the same file. Reads BLC_FTP_PORT, BLC_FTP_PASSWORD and
// BLC_FTP_FILE from the environment.

#include <benchmark/benchmark.h>

#include "platform/net/FtpClient.h"

#include <cstdio>
#include <cstring>

#include <cstdlib>
#include <string>

namespace {

void BM_FtpUpload(benchmark::State &state)
{
    const char *port = std::getenv("BLC_FTP_PORT");
    const char *pw = std::getenv("BLC_FTP_PASSWORD");
    const char *file = std::getenv("BLC_FTP_FILE");
    if (!port || !pw || !file) {
        state.SkipWithError("BLC_FTP_PORT, BLC_FTP_PASSWORD and BLC_FTP_FILE are not set");
        return;
    }
    net::TFtpConfig c;
    c.Host = "127.0.0.1";
    c.Port = std::atoi(port);
    c.Passive = true;
    c.User = "user";
    c.Password = pw;
    for (auto _ : state) {
        const net::TFtpResult r = net::FtpUpload(c, file, "ours.bin", {});
        if (!r.Ok)
            state.SkipWithError(r.Error.c_str());
    }
}
BENCHMARK(BM_FtpUpload)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// `--upload`: one upload as a whole process, as ftp_compare.sh runs `curl -T` beside it.
int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--upload") == 0) {
        const char *port = std::getenv("BLC_FTP_PORT");
        const char *pw = std::getenv("BLC_FTP_PASSWORD");
        const char *file = std::getenv("BLC_FTP_FILE");
        if (!port || !pw || !file)
            return 2;
        net::TFtpConfig c;
        c.Host = "127.0.0.1";
        c.Port = std::atoi(port);
        c.Passive = true;
        c.User = "user";
        c.Password = pw;
        const net::TFtpResult r = net::FtpUpload(c, file, "ours.bin", {});
        if (!r.Ok)
            std::fprintf(stderr, "%s\n", r.Error.c_str());
        return r.Ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
