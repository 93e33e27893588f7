#pragma once
// A scrolling window for the stitch engines without a screen: a tall page behind a
// viewport, a fixed header above it and a footer below, on a plain desktop, with a fake
// clock. The wheel (or a click on its arrow point) moves the page by Step rows; the
// window shows the move RepaintLag milliseconds later, and with Damage on the desktop
// tells when it drew.

#include "capture/ScrollDesktop.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace stitchtest {

inline TRGB PageAt(int x, int y)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return PxRGB(uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16));
}
inline TRGB HeaderAt(int x, int y) { return PxRGB(uint8_t(200 + y % 50), uint8_t(x), 40); }
inline TRGB FooterAt(int x, int y) { return PxRGB(30, uint8_t(x * 3), uint8_t(100 + y)); }
inline TRGB DesktopAt(int x, int y) { return PxRGB(uint8_t(x / 7), 90, uint8_t(y / 5)); }

class TSimDesktop : public TScrollDesktop {
public:
    // Window geometry on the screen.
    int Left = 100, Top = 50;
    int Width = 400;
    int HeaderRows = 40, ViewRows = 500, FooterRows = 24;
    // Page behind the viewport, and where it is scrolled to.
    int PageW = 400, PageH = 3000;
    int ScrollX = 0, ScrollY = 0;
    int Step = 60, StepX = 60;
    bool Scrolls = true;
    bool Alive = true;
    x11::TPoint Arrow{-1, -1}; // a click here scrolls by ArrowStep
    int ArrowStep = 10;
    x11::TRect Screen{0, 0, 3200, 1080};
    bool CachePage = true; // off: every page pixel computed when grabbed (no page in memory)
    int BlankFrom = -1;    // page columns from this one on are blank (short lines)
    int BarColumns = 0;    // a scroll bar drawn over the view's right columns
    int RepaintLag = 0;
    bool Damage = false;

    int64_t Clock = 0;
    x11::TPoint Cursor{0, 0};
    // Where a user who picked the view would have the pointer.
    x11::TPoint InView() const { return {Left + Width / 3, Top + HeaderRows + ViewRows / 3}; }
    bool Clipped = false;
    int Wheels = 0, ClicksDone = 0, Grabs = 0;
    std::vector<int> PauseLog;
    std::vector<int> ClicksBetweenGrabs; // clicks since the previous grab, at each grab
    std::function<bool()> StopWhen;
    std::function<void()> OnGrab;

    int Height() const { return HeaderRows + ViewRows + FooterRows; }
    x11::TRect WindowRect() const { return x11::RectFromSize(Left, Top, Width, Height()); }

    TRGB ScreenAt(int x, int y) const
    {
        const int wx = x - Left, wy = y - Top;
        if (!Alive || wx < 0 || wx >= Width || wy < 0 || wy >= Height())
            return DesktopAt(x, y);
        if (wy < HeaderRows)
            return HeaderAt(wx, wy);
        if (wy >= HeaderRows + ViewRows)
            return FooterAt(wx, wy - HeaderRows - ViewRows);
        if (wx >= Width - BarColumns) {
            const int top = int(int64_t(ScrollY) * ViewRows / PageH), len = std::max(8, ViewRows * ViewRows / PageH);
            const int vy = wy - HeaderRows;
            return vy >= top && vy < top + len ? PxRGB(90, 90, 90) : PxRGB(220, 220, 220);
        }
        const int px = wx + ScrollX, py = wy - HeaderRows + ScrollY;
        return px < PageW ? Page(px, py) : PxRGB(255, 255, 255);
    }
    TRGB Page(int px, int py) const
    {
        return BlankFrom >= 0 && px >= BlankFrom ? PxRGB(255, 255, 255) : PageAt(px, py);
    }

    x11::TRect Bounds() override { return Screen; }
    bool Grab(const x11::TRect &src, TPxBitmap &out) override
    {
        Settle();
        ++Grabs;
        ClicksBetweenGrabs.push_back(ClicksSinceGrab);
        ClicksSinceGrab = 0;
        if (OnGrab)
            OnGrab();
        if (!out.Allocate(src.Width(), src.Height(), px24bit))
            return false;
        if (!CachePage) {
            for (int y = 0; y < src.Height(); ++y)
                for (int x = 0; x < src.Width(); ++x)
                    out.Row24(y)[x] = ScreenAt(src.Left + x, src.Top + y);
            return true;
        }
        if (PageCache.Width() != PageW || PageCache.Height() != PageH) {
            PageCache.Allocate(PageW, PageH);
            for (int y = 0; y < PageH; ++y)
                for (int x = 0; x < PageW; ++x)
                    PageCache.Row24(y)[x] = Page(x, y);
        }
        for (int y = 0; y < src.Height(); ++y) {
            TRGB *row = out.Row24(y);
            const int wy = src.Top + y - Top - HeaderRows, py = wy + ScrollY;
            for (int x = 0; x < src.Width(); ++x) {
                const int wx = src.Left + x - Left, px = wx + ScrollX;
                // The view straight from the page; everything else pixel by pixel.
                if (Alive && wx >= 0 && wx < Width - BarColumns && wy >= 0 && wy < ViewRows && px < PageW && py < PageH)
                    row[x] = PageCache.Row24(py)[px];
                else
                    row[x] = ScreenAt(src.Left + x, src.Top + y);
            }
        }
        return true;
    }
    bool Inside(x11::TPoint p) const { return Alive && WindowRect().Contains(p); }
    void Wheel(x11::TPoint at, int notches, bool horizontal) override
    {
        Cursor = at;
        ++Wheels;
        if (!Inside(at) || !Scrolls)
            return;
        // From where the window will be once it has shown the turns before.
        int x = Pending.empty() ? ScrollX : Pending.back().X, y = Pending.empty() ? ScrollY : Pending.back().Y;
        if (horizontal)
            x = std::clamp(x + notches * StepX, 0, std::max(0, PageW - Width));
        else
            y = std::clamp(y + notches * Step, 0, std::max(0, PageH - ViewRows));
        Pending.push_back({Clock + RepaintLag, x, y});
        Settle();
    }
    void Click(x11::TPoint at) override
    {
        Cursor = at;
        ++ClicksDone;
        ++ClicksSinceGrab;
        if (Alive && Scrolls && at == Arrow)
            ScrollY = std::clamp(ScrollY + ArrowStep, 0, std::max(0, PageH - ViewRows));
    }
    bool CursorPos(x11::TPoint &out) override
    {
        out = Cursor;
        return true;
    }
    void SetCursorPos(x11::TPoint p) override { Cursor = p; }
    bool ClipCursor(const x11::TRect *r) override
    {
        Clipped = r != nullptr;
        return true;
    }
    x11::TWindowHandle WindowAt(x11::TPoint p) override { return Inside(p) ? 7 : 1; }
    void Pump() override {}
    void Pause(int ms) override
    {
        PauseLog.push_back(ms);
        Clock += ms;
        Settle();
    }
    int64_t Ticks() override { return Clock; }
    bool CanWatchRepaints() override { return Damage; }
    void WatchRepaints(const x11::TRect &) override
    {
        Settle();
        Mark = Clock;
        Watched = true;
    }
    TDrawnTimes Repaints() override
    {
        Settle();
        TDrawnTimes t;
        for (int64_t d : DrawnAt)
            if (Watched && d >= Mark) {
                t.First = t.First < 0 ? d : t.First;
                t.Last = d;
            }
        return t;
    }
    void WaitForRepaints(int ms) override
    {
        // Up to the next repaint, as a wait on the server's reports would.
        int64_t until = Clock + ms;
        for (const TPending &p : Pending)
            until = std::min(until, std::max(Clock, p.At));
        Waited += until - Clock;
        Clock = until;
        Settle();
    }
    int64_t Waited = 0; // in WaitForRepaints
    bool StopRequested() override { return StopWhen && StopWhen(); }

    // What the stitched picture should be: the header, the whole page and the footer,
    // `cols` columns wide.
    TRGB ExpectedAt(int x, int y, bool header = true) const
    {
        const int h0 = header ? HeaderRows : 0;
        if (y < h0)
            return HeaderAt(x, y);
        if (y < h0 + PageH)
            return Page(x, y - h0);
        return FooterAt(x, y - h0 - PageH);
    }

private:
    struct TPending {
        int64_t At;
        int X, Y;
    };
    // The window draws what it was told to before now.
    void Settle()
    {
        while (!Pending.empty() && Pending.front().At <= Clock) {
            const bool moved = Pending.front().X != ScrollX || Pending.front().Y != ScrollY;
            ScrollX = Pending.front().X;
            ScrollY = Pending.front().Y;
            if (moved)
                DrawnAt.push_back(Pending.front().At);
            Pending.erase(Pending.begin());
        }
    }
    std::vector<TPending> Pending;
    std::vector<int64_t> DrawnAt;
    int64_t Mark = 0;
    bool Watched = false;
    int ClicksSinceGrab = 0;
    TPxBitmap PageCache;
};

} // namespace stitchtest
