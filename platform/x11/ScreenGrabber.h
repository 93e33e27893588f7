#pragma once
// Copies pixels of the screen (the root window, that is the whole virtual desktop) into
// 24-bit bitmaps. Shared memory is used where the X server offers it; a failed grab is
// reported, never handed on as a blank picture.

#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/ScreenTypes.h"

#include <memory>
#include <string>

namespace x11 {

class TScreenGrabber {
public:
    enum TMethod {
        gmAuto,  // shared memory where present (not for a large first grab), plain otherwise
        gmPlain, // plain requests only
    };
    explicit TScreenGrabber(TMethod method = gmAuto);
    ~TScreenGrabber();
    TScreenGrabber(const TScreenGrabber &) = delete;
    TScreenGrabber &operator=(const TScreenGrabber &) = delete;

    // Copies the screen rectangle `source` into the 24-bit `target` with its top-left
    // corner at (dx, dy). What lies outside the screen or the target is left as it was.
    // False, with LastError set, when nothing could be copied.
    bool GrabInto(const TRect &source, TPxBitmap &target, int dx, int dy);
    // `out` becomes a 24-bit bitmap of the rectangle's size holding it.
    bool Grab(const TRect &source, TPxBitmap &out);

    // True once a grab went through shared memory.
    bool UsedSharedMemory() const;
    const std::string &LastError() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl_;
};

// The whole virtual desktop at its full size, desktop-relative (its top-left corner at
// 0,0). Each monitor is copied on its own; with more than one monitor the parts no
// monitor covers are white.
bool GrabDesktopBitmap(TPxBitmap &out);
// One screen rectangle (a monitor's bounds, say) into a bitmap of its size.
bool GrabScreenRect(const TRect &source, TPxBitmap &out);

} // namespace x11
