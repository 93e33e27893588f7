// One scrolling capture of the window under a screen point, as the scrolling capture's
// click would start it (the pointer there, the window object and its child windows read
// from the window tree), timed. Prints one line of key=value pairs:
//   steps rows wall_ms cpu_ms rewind_ms pauses_ms own_ms_per_step grab_ms delay_ms area
// pauses_ms is the sum of the pauses the engine is set to wait (the step pause per wheel
// turn of the stitching loop); own_ms_per_step is (wall - pauses) / steps, so it holds
// everything the capture does beyond them: the rewind, grabs, matching, copies and any
// wait for a late repaint. grab_ms is the median of 15 grabs of the final target.
// Usage: scroll_drive X Y [--delay SETTING] [--out PICTURE.png]
#include "capture/MyWinObject.h"
#include "capture/StitchEngine.h"
#include "capture/X11ScrollDesktop.h"
#include "platform/x11/CursorImage.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/SyntheticInput.h"
#include "platform/x11/WindowTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

bool SavePicture(TStitchCanvas &c, const char *path)
{
    TPxBitmap b;
    if (!c.TakeBitmap(b))
        return false;
    QImage img(b.Width(), b.Height(), QImage::Format_RGB888);
    for (int y = 0; y < b.Height(); ++y) {
        uchar *line = img.scanLine(y);
        const TRGB *row = b.Row24(y);
        for (int x = 0; x < b.Width(); ++x) {
            line[3 * x] = row[x].r;
            line[3 * x + 1] = row[x].g;
            line[3 * x + 2] = row[x].b;
        }
    }
    return img.save(QString::fromLocal8Bit(path), "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (argc < 3) {
        std::fprintf(stderr, "usage: scroll_drive X Y [--delay SETTING] [--out PICTURE.png]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const x11::TPoint at{std::atoi(argv[1]), std::atoi(argv[2])};
    int delay = 2;
    const char *out = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--delay") == 0 && i + 1 < argc)
            delay = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
    }
    x11::TWindowTree tree;
    if (!tree.Build()) {
        std::fprintf(stderr, "scroll_drive: no X server\n");
        return 1;
    }
    const x11::TWindowHandle h = tree.WindowAt(at);
    TMyWinObject win;
    try {
        win = MakeObjectFromTree(tree, h, x11::GetDesktopRect());
    } catch (...) {
        std::fprintf(stderr, "scroll_drive: no window at %d,%d\n", at.X, at.Y);
        return 1;
    }
    const x11::TRect desk = x11::GetDesktopRect();
    const x11::TRect screen = win.Rect.Translated(desk.Left, desk.Top);
    x11::SetCursorPos(at);
    QThread::msleep(100);

    TX11ScrollDesktop desktop;
    TStitchEngine e(desktop);
    e.DelayBeforeScroll = delay;
    e.ChildWindows = tree.DescendantRects(h);
    QElapsedTimer t;
    const double cpu0 = CpuMs();
    t.start();
    e.StitchWindow(screen);
    const double wall = double(t.nsecsElapsed()) / 1e6, cpu = CpuMs() - cpu0;
    if (!e.Captured) {
        std::fprintf(stderr, "scroll_drive: nothing was captured\n");
        return 1;
    }
    x11::TScreenGrabber g;
    std::vector<double> grabs;
    TPxBitmap b;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer gt;
        gt.start();
        g.Grab(e.F.Target.Screen(), b);
        grabs.push_back(double(gt.nsecsElapsed()) / 1e6);
    }
    std::sort(grabs.begin(), grabs.end());
    const int steps = std::max(1, e.ScrollSteps);
    const double pauses = double(e.ScrollSteps) * ScrollStepDelay(delay);
    std::printf("steps=%d rows=%d wall_ms=%.0f cpu_ms=%.0f rewind_ms=%lld pauses_ms=%.0f own_ms_per_step=%.1f "
                "grab_ms=%.2f delay_ms=%d area=%dx%d+%d+%d stitched=%d\n",
                e.ScrollSteps, e.Result.Height(), wall, cpu, static_cast<long long>(e.RewindMs), pauses,
                (wall - pauses) / steps, grabs[grabs.size() / 2], ScrollStepDelay(delay), e.F.Target.W() + 1,
                e.F.Target.H() + 1, e.F.Target.Left, e.F.Target.Top, int(e.Stitched));
    if (out && !SavePicture(e.Result, out)) {
        std::fprintf(stderr, "scroll_drive: the picture could not be written\n");
        return 1;
    }
    return 0;
}
