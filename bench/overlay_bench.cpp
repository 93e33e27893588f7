// How soon the rectangle overlay is on the screen: from the call to its first paint
// being done (the event loop back after the window's first paint event), on the test
// desktop (3200x1080, two monitors). Two starting points:
// - the driver (TMainPanel::CaptureRectangle): desktop grab, overlay made, shown, painted;
// - the panel's command (BntRectangleClick), which also hides the panel and waits the
//   fixed time that lets the windows beneath repaint before the grab.
// The overlay is closed right after its first paint; that part is not timed.
#include "capture/RectangleCapture.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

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
            if (auto *overlay = dynamic_cast<TRectangleCapture *>(o)) {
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
        QDir().mkpath(Home.filePath("config"));
        QDir().mkpath(Home.filePath("data"));
        Panel = std::make_unique<TMainPanel>();
        Panel->CaptureEditorReady = true;
        Panel->CaptureMessageHook = [](const QString &) {};
        TProgramSettings &s = *Panel->Settings();
        s.AudioNotification = false;
        s.DisplayMouseCursor = true;
        s.DelayBeforeCapture = 0;
    }
};

void Run(benchmark::State &state, bool fromCommand)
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
            b.Panel->CaptureRectangle();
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

} // namespace

BENCHMARK(BM_RectangleOverlayFromDriver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RectangleOverlayFromCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
