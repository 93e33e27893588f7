#pragma once
// A scrolling window for the stitch engines without a screen: a tall page behind a
// viewport, a fixed header above it and a footer below, on a plain desktop, with a fake
// clock. The wheel (or a click on its arrow point) moves the page by Step rows.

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

    int64_t Clock = 0;
    x11::TPoint Cursor{0, 0};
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
        const int px = wx + ScrollX, py = wy - HeaderRows + ScrollY;
        return px < PageW ? PageAt(px, py) : PxRGB(255, 255, 255);
    }

    x11::TRect Bounds() override { return Screen; }
    bool Grab(const x11::TRect &src, TPxBitmap &out) override
    {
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
        if (Page.Width() != PageW || Page.Height() != PageH) {
            Page.Allocate(PageW, PageH);
            for (int y = 0; y < PageH; ++y)
                for (int x = 0; x < PageW; ++x)
                    Page.Row24(y)[x] = PageAt(x, y);
        }
        for (int y = 0; y < src.Height(); ++y) {
            TRGB *row = out.Row24(y);
            const int wy = src.Top + y - Top - HeaderRows, py = wy + ScrollY;
            for (int x = 0; x < src.Width(); ++x) {
                const int wx = src.Left + x - Left, px = wx + ScrollX;
                // The view straight from the page; everything else pixel by pixel.
                if (Alive && wx >= 0 && wx < Width && wy >= 0 && wy < ViewRows && px < PageW && py < PageH)
                    row[x] = Page.Row24(py)[px];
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
        if (horizontal)
            ScrollX = std::clamp(ScrollX + notches * StepX, 0, std::max(0, PageW - Width));
        else
            ScrollY = std::clamp(ScrollY + notches * Step, 0, std::max(0, PageH - ViewRows));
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
    }
    int64_t Ticks() override { return Clock; }
    bool StopRequested() override { return StopWhen && StopWhen(); }

    // What the stitched picture should be: the header, the whole page and the footer,
    // `cols` columns wide.
    TRGB ExpectedAt(int x, int y, bool header = true) const
    {
        const int h0 = header ? HeaderRows : 0;
        if (y < h0)
            return HeaderAt(x, y);
        if (y < h0 + PageH)
            return PageAt(x, y - h0);
        return FooterAt(x, y - h0 - PageH);
    }

private:
    int ClicksSinceGrab = 0;
    TPxBitmap Page;
};

} // namespace stitchtest
