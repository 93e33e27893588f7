#include "platform/ipc/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction gOld[3];

void OnSignal(int)
{
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(gPipe[1], &b, 1); // async-signal-safe
}

} // namespace

TQuitOnSignals::TQuitOnSignals(QObject *parent) : QObject(parent)
{
    if (gPipe[0] >= 0 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [] {
        char buf[16];
        while (::read(gPipe[0], buf, sizeof buf) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &sa, &gOld[i]);
}

TQuitOnSignals::~TQuitOnSignals()
{
    if (!Notifier)
        return;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &gOld[i], nullptr);
    delete Notifier;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}
