#include "platform/x11/ScreenGrabber.h"

#include "platform/x11/Monitors.h"
#include "platform/x11/X11Connection.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BLC_GRAB_SSSE3 1
#endif
#include <mutex>
#include <utility>
#include <vector>

namespace x11 {
using namespace detail;

namespace {

// How the server lays out pixels of the root window's depth and visual.
struct TPixelLayout {
    int BitsPerPixel = 0;
    int ScanlinePad = 32;
    bool LsbFirst = true;
    uint32_t Mask[3] = {0, 0, 0}; // red, green, blue
    bool Valid() const { return BitsPerPixel > 0 && Mask[0] && Mask[1] && Mask[2]; }
    // Blue, green, red bytes then one pad byte, as 24-bit visuals normally are.
    bool IsBgrx() const
    {
        return BitsPerPixel == 32 && Mask[0] == 0xff0000 && Mask[1] == 0xff00 && Mask[2] == 0xff &&
               LsbFirst;
    }
    size_t Stride(int width) const
    {
        size_t bits = size_t(width) * size_t(BitsPerPixel);
        size_t pad = size_t(ScanlinePad);
        return (bits + pad - 1) / pad * pad / 8;
    }
};

TPixelLayout LayoutOf(xcb_connection_t *c, xcb_screen_t *s)
{
    TPixelLayout l;
    const xcb_setup_t *setup = xcb_get_setup(c);
    l.LsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == s->root_depth) {
            l.BitsPerPixel = it.data->bits_per_pixel;
            l.ScanlinePad = it.data->scanline_pad ? it.data->scanline_pad : 32;
        }
    for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != s->root_depth)
            continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == s->root_visual &&
                (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                 v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)) {
                l.Mask[0] = v.data->red_mask;
                l.Mask[1] = v.data->green_mask;
                l.Mask[2] = v.data->blue_mask;
            }
    }
    return l;
}

// One channel taken out of a pixel value and spread to 0..255.
inline uint8_t Channel(uint32_t v, uint32_t mask, int shift, int bits)
{
    uint32_t x = (v & mask) >> shift;
    if (bits >= 8)
        return uint8_t(x >> (bits - 8));
    uint32_t max = (1u << bits) - 1;
    return uint8_t((x * 255 + max / 2) / max);
}

// Blue, green, red, pad pixels to blue, green, red ones; returns the pixels done (the
// caller finishes the row). Four pixels a step; each 16-byte store reaches 4 bytes into the
// next pixel, which a later step or the caller writes, so one pixel more must follow.
#ifdef BLC_GRAB_SSSE3
__attribute__((target("ssse3"))) int BgrxToBgrSsse3(const uint8_t *s, uint8_t *d, int w)
{
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 5 <= w; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + size_t(x) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + size_t(x) * 3), _mm_shuffle_epi8(v, pack));
    }
    return x;
}
#endif

void BgrxToBgr(const uint8_t *s, uint8_t *d, int w)
{
    int x = 0;
#ifdef BLC_GRAB_SSSE3
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3)
        x = BgrxToBgrSsse3(s, d, w);
#endif
    for (s += size_t(x) * 4, d += size_t(x) * 3; x < w; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

// Server rows (width w, h rows, `stride` bytes each) into target at (dx, dy).
void ConvertRows(const TPixelLayout &l, const uint8_t *data, size_t stride, int w, int h,
                 TPxBitmap &target, int dx, int dy)
{
    if (l.IsBgrx() && std::endian::native == std::endian::little) {
        for (int y = 0; y < h; ++y)
            BgrxToBgr(data + size_t(y) * stride, reinterpret_cast<uint8_t *>(target.Row24(dy + y) + dx), w);
        return;
    }
    int shift[3], bits[3];
    for (int i = 0; i < 3; ++i) {
        shift[i] = std::countr_zero(l.Mask[i]);
        bits[i] = std::popcount(l.Mask[i]);
    }
    const int bytes = l.BitsPerPixel / 8;
    for (int y = 0; y < h; ++y) {
        const uint8_t *s = data + size_t(y) * stride;
        TRGB *d = target.Row24(dy + y) + dx;
        for (int x = 0; x < w; ++x, s += bytes) {
            uint32_t v = 0;
            for (int b = 0; b < bytes; ++b)
                v |= uint32_t(l.LsbFirst ? s[b] : s[bytes - 1 - b]) << (8 * b);
            d[x].r = Channel(v, l.Mask[0], shift[0], bits[0]);
            d[x].g = Channel(v, l.Mask[1], shift[1], bits[1]);
            d[x].b = Channel(v, l.Mask[2], shift[2], bits[2]);
        }
    }
}

// Pixels from which a first grab skips shared memory.
constexpr int kPlainFirstGrab = 256 * 1024;

} // namespace

struct TScreenGrabber::TImpl {
    TMethod Method = gmAuto;
    std::string Error;
    bool UsedShm = false;
    bool ShmBroken = false; // shared memory failed once on this connection: stay plain
    bool Grabbed = false;   // a grab has been made through this grabber
    xcb_connection_t *ShmConn = nullptr;
    xcb_shm_seg_t Seg = 0;
    void *Mem = nullptr;
    size_t MemSize = 0;

    ~TImpl() { FreeShm(); }

    void FreeShm()
    {
        if (Seg && ShmConn && PeekConn() == ShmConn) {
            xcb_shm_detach(ShmConn, Seg);
            xcb_flush(ShmConn);
        }
        if (Mem)
            shmdt(Mem);
        Seg = 0;
        Mem = nullptr;
        MemSize = 0;
        ShmConn = nullptr;
    }

    bool EnsureShm(xcb_connection_t *c, size_t size)
    {
        if (ShmConn != c)
            FreeShm();
        if (Mem && MemSize >= size)
            return true;
        FreeShm();
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_shm_id);
        if (!ext || !ext->present)
            return false;
        int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0)
            return false;
        void *mem = shmat(id, nullptr, 0);
        if (mem == reinterpret_cast<void *>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        xcb_shm_seg_t seg = xcb_generate_id(c);
        TReply<xcb_generic_error_t> err(
            xcb_request_check(c, xcb_shm_attach_checked(c, seg, uint32_t(id), 0)));
        // Once the server holds it, the segment goes away with the last detach.
        shmctl(id, IPC_RMID, nullptr);
        if (err) {
            shmdt(mem);
            return false;
        }
        ShmConn = c;
        Seg = seg;
        Mem = mem;
        MemSize = size;
        return true;
    }

    bool GrabShm(xcb_connection_t *c, xcb_window_t root, const TPixelLayout &l, const TRect &r,
                 TPxBitmap &target, int dx, int dy)
    {
        size_t stride = l.Stride(r.Width());
        if (!EnsureShm(c, stride * size_t(r.Height())))
            return false;
        xcb_generic_error_t *e = nullptr;
        TReply<xcb_shm_get_image_reply_t> rep(xcb_shm_get_image_reply(
            c,
            xcb_shm_get_image(c, root, int16_t(r.Left), int16_t(r.Top), uint16_t(r.Width()),
                              uint16_t(r.Height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, Seg, 0),
            &e));
        TReply<xcb_generic_error_t> err(e);
        if (!rep)
            return false;
        ConvertRows(l, static_cast<const uint8_t *>(Mem), stride, r.Width(), r.Height(), target, dx, dy);
        UsedShm = true;
        return true;
    }

    bool GrabPlain(xcb_connection_t *c, xcb_window_t root, const TPixelLayout &l, const TRect &r,
                   TPxBitmap &target, int dx, int dy)
    {
        // Bands of about a megabyte, all asked for at once: the server fills the next while
        // this one is converted, and each reply is a small buffer the allocator reuses.
        const size_t stride = l.Stride(r.Width());
        const int band = std::max(1, int((1u << 20) / std::max<size_t>(stride, 1)));
        std::vector<xcb_get_image_cookie_t> cookies;
        for (int y = r.Top; y < r.Bottom; y += band)
            cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(r.Left), int16_t(y),
                                            uint16_t(r.Width()), uint16_t(std::min(band, r.Bottom - y)), ~0u));
        bool ok = true;
        for (size_t i = 0; i < cookies.size(); ++i) {
            const int y = r.Top + int(i) * band;
            const int h = std::min(band, r.Bottom - y);
            // Every reply is taken, even after a failure, so none is left queued.
            xcb_generic_error_t *e = nullptr;
            TReply<xcb_get_image_reply_t> rep(xcb_get_image_reply(c, cookies[i], &e));
            TReply<xcb_generic_error_t> err(e);
            if (!ok)
                continue;
            if (!rep || size_t(xcb_get_image_data_length(rep.get())) < stride * size_t(h)) {
                Error = err ? "the X server refused the screen image (error " +
                                  std::to_string(err->error_code) + ")"
                            : "the X server sent no screen image";
                ok = false;
                continue;
            }
            ConvertRows(l, xcb_get_image_data(rep.get()), stride, r.Width(), h, target, dx,
                        dy + (y - r.Top));
        }
        return ok;
    }
};

TScreenGrabber::TScreenGrabber(TMethod method) : Impl_(std::make_unique<TImpl>())
{
    Impl_->Method = method;
}

TScreenGrabber::~TScreenGrabber() = default;

bool TScreenGrabber::UsedSharedMemory() const { return Impl_->UsedShm; }
const std::string &TScreenGrabber::LastError() const { return Impl_->Error; }

bool TScreenGrabber::GrabInto(const TRect &source, TPxBitmap &target, int dx, int dy)
{
    TImpl &m = *Impl_;
    m.Error.clear();
    xcb_connection_t *c = Conn();
    xcb_screen_t *s = Screen();
    if (!c || !s || xcb_connection_has_error(c)) {
        m.Error = "no X server";
        return false;
    }
    if (target.PixelFormat() != px24bit || target.Empty()) {
        m.Error = "the target is not a 24-bit bitmap";
        return false;
    }
    // The part of the source that is both on the screen and, once moved, in the target.
    TRect r = source.Intersected(RectFromSize(0, 0, s->width_in_pixels, s->height_in_pixels));
    r = r.Intersected(RectFromSize(0, 0, target.Width(), target.Height())
                          .Translated(source.Left - dx, source.Top - dy));
    if (r.IsEmpty()) {
        m.Error = "the rectangle lies off the screen";
        return false;
    }
    const int tx = dx + (r.Left - source.Left);
    const int ty = dy + (r.Top - source.Top);
    TPixelLayout l = LayoutOf(c, s);
    if (!l.Valid() || (l.BitsPerPixel != 16 && l.BitsPerPixel != 24 && l.BitsPerPixel != 32)) {
        m.Error = "the screen's pixel format is not a true-colour one";
        return false;
    }
    // A fresh segment costs more to set up and fault in than it saves on one grab, so a
    // large first grab (a one-shot capture, say) goes plain; later ones use the segment.
    const bool first = !m.Grabbed;
    m.Grabbed = true;
    if (m.Method == gmAuto && !m.ShmBroken && !(first && !m.Mem && r.Width() * r.Height() >= kPlainFirstGrab)) {
        if (m.GrabShm(c, s->root, l, r, target, tx, ty))
            return true;
        // A server that attached the segment but cannot fill it (another machine, say)
        // will not do so later either.
        m.ShmBroken = true;
        m.FreeShm();
    }
    return m.GrabPlain(c, s->root, l, r, target, tx, ty);
}

bool TScreenGrabber::Grab(const TRect &source, TPxBitmap &out)
{
    // A rectangle wholly on the screen has every pixel written by the grab, so it is not
    // cleared first (a failed grab frees it); one reaching off the screen keeps black there.
    xcb_screen_t *s = Conn() ? Screen() : nullptr;
    const bool whole = s && RectFromSize(0, 0, s->width_in_pixels, s->height_in_pixels).Intersected(source) == source;
    if (source.IsEmpty() || !(whole ? out.AllocateForWriting(source.Width(), source.Height(), px24bit)
                                    : out.Allocate(source.Width(), source.Height(), px24bit))) {
        Impl_->Error = "empty or oversized rectangle";
        return false;
    }
    if (GrabInto(source, out, 0, 0))
        return true;
    if (whole)
        out.Free();
    return false;
}

namespace {
std::mutex gGrabMutex;
TScreenGrabber &SharedGrabber()
{
    static TScreenGrabber g;
    return g;
}
} // namespace

bool GrabDesktopBitmap(TPxBitmap &out)
{
    std::vector<TMonitorInfo> mons = GetMonitors();
    TRect desk;
    for (const TMonitorInfo &m : mons)
        desk = desk.United(m.Bounds);
    // The grabs write every pixel of the monitors; only what no monitor shows (the corners of
    // the desktop's bounding box beside smaller monitors) is made white here, so the picture
    // is written once (clearing and whitening it all first took two more passes over it).
    if (desk.IsEmpty() || !out.AllocateForWriting(desk.Width(), desk.Height(), px24bit))
        return false;
    const TRGB white = PxRGB(255, 255, 255);
    std::vector<std::pair<int, int>> spans;
    for (int y = 0; y < desk.Height(); ++y) {
        spans.clear();
        for (const TMonitorInfo &m : mons)
            if (y >= m.Bounds.Top - desk.Top && y < m.Bounds.Bottom - desk.Top)
                spans.emplace_back(m.Bounds.Left - desk.Left, m.Bounds.Right - desk.Left);
        std::sort(spans.begin(), spans.end());
        TRGB *row = out.Row24(y);
        int x = 0;
        for (const auto &[from, to] : spans) {
            if (from > x)
                std::fill(row + x, row + from, white);
            x = std::max(x, to);
        }
        if (x < desk.Width())
            std::fill(row + x, row + desk.Width(), white);
    }
    std::lock_guard lock(gGrabMutex);
    bool any = false;
    for (const TMonitorInfo &m : mons) {
        if (!SharedGrabber().GrabInto(m.Bounds, out, m.Bounds.Left - desk.Left, m.Bounds.Top - desk.Top)) {
            out.Free(); // no half-written picture
            return false;
        }
        any = true;
    }
    return any;
}

bool GrabScreenRect(const TRect &source, TPxBitmap &out)
{
    std::lock_guard lock(gGrabMutex);
    return SharedGrabber().Grab(source, out);
}

} // namespace x11
