#pragma once
// Tells when a part of the screen has been drawn, from the X server's damage reports for
// the whole screen, read on a connection of its own (so that no report reaches Qt). The
// scrolling capture uses it to grab a window as soon as it has repainted after a scroll,
// instead of guessing how long the repaint takes.

#include "platform/x11/ScreenTypes.h"

#include <cstdint>
#include <memory>

namespace x11 {

class TRepaintWatch {
public:
    TRepaintWatch();
    ~TRepaintWatch();
    TRepaintWatch(const TRepaintWatch &) = delete;
    TRepaintWatch &operator=(const TRepaintWatch &) = delete;

    // False when the server has no damage extension (or no server answers).
    bool Available() const;

    // From now on drawing in `area` (screen coordinates) counts; what was drawn before
    // is forgotten.
    void Watch(const TRect &area);

    // Drawing in the area since Watch, on the monotonic clock in milliseconds (the
    // clock of std::chrono::steady_clock): the first and the last report read, -1 when
    // none came. Reads what has arrived.
    struct TDrawn {
        int64_t First = -1;
        int64_t Last = -1;
    };
    TDrawn Drawn();

    // Waits up to `ms` for reports to arrive; true when some did.
    bool Wait(int ms);

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl_;
};

} // namespace x11
