// One full-screen capture of the monitor under the pointer saved as PNG, as a process of its
// own beside `scrot` and `maim` (capture_compare.sh): the capture routines' grab and the image
// I/O component's PNG writer at the program's default (level 9, no row filter). Built from the
// grab's sources without Qt, so that the process loads what the capture needs, as scrot does,
// and not the toolkit the running program has loaded long before its hot key is pressed.
//   capture_png FILE      BLC_CAPTURE_TRACE set: the time of each step on stderr
#include "capture/DesktopGrab.h"
#include "formats/PicIO.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: capture_png FILE\n");
        return 1;
    }
    const bool trace = std::getenv("BLC_CAPTURE_TRACE") != nullptr;
    auto t0 = std::chrono::steady_clock::now();
    auto step = [&](const char *what) {
        if (!trace)
            return;
        const auto t = std::chrono::steady_clock::now();
        std::fprintf(stderr, "%-8s %7.1f ms\n", what, std::chrono::duration<double, std::milli>(t - t0).count());
        t0 = t;
    };
    TPxBitmap bmp;
    x11::TRect monitor;
    x11::TPoint drawnAt;
    if (!GrabCurrentMonitor(bmp, false, monitor, drawnAt)) {
        std::fprintf(stderr, "capture_png: no screen to grab\n");
        return 2;
    }
    step("grab");
    TPicIO io(&bmp);
    io.SaveToFile(argv[1]);
    step("png");
    return io.Aborting ? 3 : 0;
}
