#include "platform/x11/RepaintWatch.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>

namespace x11 {

namespace {

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

struct TRepaintWatch::TImpl {
    xcb_connection_t *C = nullptr;
    xcb_damage_damage_t Damage = 0;
    uint8_t FirstEvent = 0;
    TRect Area;
    TDrawn Seen;

    ~TImpl()
    {
        if (C) {
            if (Damage)
                xcb_damage_destroy(C, Damage);
            xcb_disconnect(C);
        }
    }

    void Take(xcb_generic_event_t *ev, int64_t now)
    {
        if ((ev->response_type & 0x7f) == FirstEvent + XCB_DAMAGE_NOTIFY) {
            const auto *d = reinterpret_cast<const xcb_damage_notify_event_t *>(ev);
            // On the root window the area is in screen coordinates.
            const TRect r = RectFromSize(d->area.x, d->area.y, d->area.width, d->area.height);
            if (!r.Intersected(Area).IsEmpty()) {
                if (Seen.First < 0)
                    Seen.First = now;
                Seen.Last = now;
            }
        }
        std::free(ev);
    }

    // Reads every report that has arrived; true when there was any.
    bool Read()
    {
        bool any = false;
        const int64_t now = NowMs();
        while (xcb_generic_event_t *ev = xcb_poll_for_event(C)) {
            Take(ev, now);
            any = true;
        }
        return any;
    }
};

TRepaintWatch::TRepaintWatch() : Impl_(std::make_unique<TImpl>())
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return;
    }
    Impl_->C = c;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present)
        return;
    // The version must be asked before the extension is used.
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_damage_damage_t d = xcb_generate_id(c);
    if (xcb_generic_error_t *err =
            xcb_request_check(c, xcb_damage_create_checked(c, d, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES))) {
        std::free(err);
        return;
    }
    Impl_->Damage = d;
    Impl_->FirstEvent = ext->first_event;
}

TRepaintWatch::~TRepaintWatch() = default;

bool TRepaintWatch::Available() const { return Impl_->Damage != 0 && !xcb_connection_has_error(Impl_->C); }

void TRepaintWatch::Watch(const TRect &area)
{
    if (!Available())
        return;
    Impl_->Read();
    Impl_->Area = area;
    Impl_->Seen = {};
}

TRepaintWatch::TDrawn TRepaintWatch::Drawn()
{
    if (Available())
        Impl_->Read();
    return Impl_->Seen;
}

bool TRepaintWatch::Wait(int ms)
{
    if (!Available())
        return false;
    if (Impl_->Read())
        return true;
    pollfd p{xcb_get_file_descriptor(Impl_->C), POLLIN, 0};
    if (::poll(&p, 1, ms < 0 ? 0 : ms) <= 0)
        return false;
    return Impl_->Read();
}

} // namespace x11
