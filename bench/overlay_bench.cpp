// How soon the rectangle overlay (and the fixed-size and freehand overlays, from their
// drivers) is on the screen: from the call to its first paint
// being done (the event loop back after the window's first paint event), on the test
// desktop (3200x1080, two monitors). Two starting points:
// - the driver (TMainPanel::CaptureRectangle): desktop grab, overlay made, shown, painted;
// - the panel's command (BntRectangleClick), which also hides the panel and waits the
//   fixed time that lets the windows beneath repaint before the grab.
// The overlay is closed right after its first paint; that part is not timed.
//
// The window-or-object overlay, over 60 windows of another client (20 of them holding 10
// child windows each): the window-tree snapshot with the grid and the objects beside
// `xwininfo -root -tree` reading the same tree, and its driver to the first paint.
#include "capture/CaptureWindows.h"
#include "capture/RectangleCapture.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <memory>

namespace {

// Notes when the overlay's first paint is done, then closes the overlay.
class TFirstPaintWatch : public QObject {
public:
    QElapsedTimer Clock;
    double Seconds = -1;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && Seconds < 0 && !Pending_) {
            if (auto *overlay = dynamic_cast<TOverlayBase *>(o)) {
                Pending_ = true;
                QTimer::singleShot(0, overlay, [this, overlay] {
                    Seconds = double(Clock.nsecsElapsed()) / 1e9;
                    Pending_ = false;
                    overlay->close();
                });
            }
        }
        return false;
    }

private:
    bool Pending_ = false;
};

struct TBenchPanel {
    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
    TBenchPanel()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Home.filePath("data")));
        // No hot keys: the keys the window manager holds would stop the start at a message.
        WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data"));
        Panel = std::make_unique<TMainPanel>();
        Panel->CaptureEditorReady = true;
        Panel->CaptureMessageHook = [](const QString &) {};
        TProgramSettings &s = *Panel->Settings();
        s.AudioNotification = false;
        s.DisplayMouseCursor = true;
        s.DelayBeforeCapture = 0;
    }
};

void Run(benchmark::State &state, bool fromCommand, void (TMainPanel::*driver)() = &TMainPanel::CaptureRectangle)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X display (DISPLAY=:99 from scripts/test-desktop.sh)");
        return;
    }
    TBenchPanel b;
    TFirstPaintWatch watch;
    qApp->installEventFilter(&watch);
    for (auto _ : state) {
        if (fromCommand) {
            b.Panel->ShowPanel();
            QCoreApplication::processEvents();
        }
        watch.Seconds = -1;
        watch.Clock.start();
        if (fromCommand)
            b.Panel->BntRectangleClick(nullptr);
        else
            (b.Panel.get()->*driver)();
        if (watch.Seconds < 0) {
            state.SkipWithError("the overlay never painted");
            break;
        }
        state.SetIterationTime(watch.Seconds);
    }
    qApp->removeEventFilter(&watch);
}

void BM_RectangleOverlayFromDriver(benchmark::State &state) { Run(state, false); }
void BM_RectangleOverlayFromCommand(benchmark::State &state) { Run(state, true); }
void BM_FixedOverlayFromDriver(benchmark::State &state) { Run(state, false, &TMainPanel::CaptureFixedRegion); }
void BM_FreehandOverlayFromDriver(benchmark::State &state) { Run(state, false, &TMainPanel::CaptureFreehand); }

// 60 mapped windows of another client, 20 with 10 children each, kept for the process.
class TManyWindows {
public:
    TManyWindows()
    {
        Conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(Conn_))
            return;
        xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(Conn_)).data;
        for (int i = 0; i < 60; ++i) {
            const int x = 40 + (i % 10) * 300, y = 60 + (i / 10) * 160;
            const xcb_window_t w = Make(s->root, x, y, 260, 140, uint32_t(0x203040 + i * 0x010203), true);
            if (i % 3 == 0)
                for (int k = 0; k < 10; ++k)
                    Make(w, 5 + (k % 5) * 50, 10 + (k / 5) * 60, 45, 50, uint32_t(0x805020 + k * 0x0a0a0a), false);
        }
        xcb_flush(Conn_);
        QThread::msleep(500);
    }
    ~TManyWindows() { xcb_disconnect(Conn_); }
    bool Ok() const { return Conn_ && !xcb_connection_has_error(Conn_); }

private:
    xcb_window_t Make(xcb_window_t parent, int x, int y, int w, int h, uint32_t colour, bool top)
    {
        const xcb_window_t id = xcb_generate_id(Conn_);
        const uint32_t values[] = {colour, top ? 1u : 0u};
        xcb_create_window(Conn_, XCB_COPY_FROM_PARENT, id, parent, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(Conn_, id);
        return id;
    }
    xcb_connection_t *Conn_ = nullptr;
};

TManyWindows &ManyWindows()
{
    static TManyWindows w;
    return w;
}

bool NeedsDisplay(benchmark::State &state)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb") && ManyWindows().Ok())
        return true;
    state.SkipWithError("needs an X display (DISPLAY=:99 from scripts/test-desktop.sh)");
    return false;
}

void BM_WindowTreeGridAndObjects(benchmark::State &state)
{
    if (!NeedsDisplay(state))
        return;
    TBenchPanel b;
    TCaptureWindows form(*b.Panel);
    size_t objects = 0;
    for (auto _ : state) {
        x11::TWindowTree tree;
        tree.Build();
        form.BuildObjects(tree, x11::GetMonitors());
        objects = form.Objects().size();
    }
    state.counters["objects"] = double(objects);
}

void BM_WindowTreeOnly(benchmark::State &state)
{
    if (!NeedsDisplay(state))
        return;
    for (auto _ : state) {
        x11::TWindowTree tree;
        tree.Build();
    }
}

void BM_XwininfoRootTree(benchmark::State &state)
{
    if (!NeedsDisplay(state))
        return;
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("xwininfo"), {"-root", "-tree"});
        if (!p.waitForFinished(10000) || p.exitCode() != 0) {
            state.SkipWithError("xwininfo did not run");
            break;
        }
    }
}

void BM_WindowOverlayFromDriver(benchmark::State &state)
{
    if (!NeedsDisplay(state))
        return;
    TBenchPanel b;
    TFirstPaintWatch watch;
    qApp->installEventFilter(&watch);
    for (auto _ : state) {
        watch.Seconds = -1;
        watch.Clock.start();
        b.Panel->CaptureWindowObject();
        if (watch.Seconds < 0) {
            state.SkipWithError("the overlay never painted");
            break;
        }
        state.SetIterationTime(watch.Seconds);
    }
    qApp->removeEventFilter(&watch);
}

} // namespace

BENCHMARK(BM_RectangleOverlayFromDriver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RectangleOverlayFromCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FixedOverlayFromDriver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FreehandOverlayFromDriver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WindowTreeGridAndObjects)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WindowTreeOnly)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_XwininfoRootTree)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WindowOverlayFromDriver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    // For window_overlay_compare.sh: `--hold-windows` makes the 60 windows of another client
    // and keeps them until its standard input closes.
    if (argc == 2 && std::string(argv[1]) == "--hold-windows") {
        TManyWindows w;
        if (!w.Ok())
            return 1;
        std::puts("ready");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
