#include "capture/StitchEngine.h"

#include "capture/ScrollDesktop.h"
#include "platform/x11/SyntheticInput.h"

#include <algorithm>
#include <map>

int ScrollStepDelay(int setting)
{
    static const int table[] = {25, 50, 100, 150, 200, 250, 300, 500, 1000, 1500, 2000, 3000, 5000};
    return setting >= 0 && setting <= 12 ? table[setting] : 50;
}

TStitchBand StitchBandFor(int h)
{
    if (h < 150)
        return {30, 20, 50};
    if (h < 300)
        return {50, 30, 50};
    if (h < 500)
        return {150, 50, 150};
    if (h < 600)
        return {250, 50, 250};
    return {300, 50, 300};
}

int ArrowClicksFor(int h, int m)
{
    if (h <= 50 || m <= 0)
        return 1;
    if (h > 20 * m)
        return 5;
    if (h > 16 * m)
        return 4;
    if (h > 12 * m)
        return 3;
    if (h > 6 * m)
        return 2;
    return 1;
}

int MostFrequentProbe(const std::vector<int> &probes)
{
    std::map<int, int> count;
    for (int p : probes)
        if (p >= -1 && p <= 149)
            ++count[p];
    int t = -1, most = 0;
    for (auto [value, n] : count)
        if (n > most) {
            most = n;
            t = value;
        }
    return t;
}

namespace {

// The pointer is let go on every road out of an engine.
class TClipRelease {
public:
    explicit TClipRelease(TScrollDesktop &d) : D(d) {}
    ~TClipRelease()
    {
        try {
            D.ClipCursor(nullptr);
        } catch (...) {
        }
    }
    TClipRelease(const TClipRelease &) = delete;
    TClipRelease &operator=(const TClipRelease &) = delete;

private:
    TScrollDesktop &D;
};

} // namespace

TStitchEngine::TStitchEngine(TScrollDesktop &desktop) : D(desktop) {}

bool TStitchEngine::GrabInto(const x11::TRect &src, TPxBitmap &out)
{
    try {
        return D.Grab(src, out) && out.PixelFormat() == px24bit;
    } catch (...) {
        return false;
    }
}

bool TStitchEngine::GrowRows(int rows) { return Result.Resize(Result.Width(), Result.Height() + rows); }

void TStitchEngine::CopyBand(const TPxBitmap &src, int sx, int sy, int w, int h, int dx, int dy)
{
    Result.CopyFrom(src, sx, sy, w, h, dx, dy);
}

void TStitchEngine::PaceSince(int64_t tick, int j, int unit)
{
    const int64_t want = int64_t(std::min(4, std::max(1, j))) * unit;
    const int64_t spent = D.Ticks() - tick;
    if (spent < want)
        D.Pause(int(want - spent));
}

x11::TPoint TStitchEngine::WheelPoint()
{
    const TStitchRect &t = F.Target;
    // Inner: the target shrunk by one pixel on each side.
    const int il = t.Left + 1, it = t.Top + 1, ir = t.Right - 1, ib = t.Bottom - 1;
    x11::TPoint p;
    if (D.CursorPos(p) && p.X > il && p.X < ir && p.Y > it && p.Y < ib)
        return p;
    const int mid = (it + ib) / 2, ih = ib - it;
    int y = mid;
    if (BrowserKind == -1)
        y = std::min(mid, ih >= 500 ? it + 100 : ih < 300 ? it + 10 : it + 50);
    else if (BrowserKind == 1 && !TopPaneProbe)
        y = std::min(mid, ih < 500 ? it + 150 : it + 180);
    return {ir - 6, y};
}

void TStitchEngine::EnsureWheelScrollLines()
{
    // The value is this program's own on X11; the capture driver restores it.
    const int lines = x11::GetWheelScrollLines();
    if (lines == 0 || lines > 6) {
        x11::SetWheelScrollLines(3);
        D.Pause(50);
    }
}

void TStitchEngine::ScrollOneStep()
{
    try {
        const x11::TPoint p = WheelPoint();
        EnsureWheelScrollLines();
        D.WatchRepaints(F.Target.Screen());
        ScrolledAt = D.Ticks();
        D.Wheel(p, 1, false);
        D.Pump();
    } catch (...) {
    }
}

bool TStitchEngine::WaitAfterScroll(int64_t sent, int pause)
{
    if (!D.CanWatchRepaints()) {
        const int64_t left = sent + pause - D.Ticks();
        if (left > 0)
            D.Pause(int(left));
        return true;
    }
    // The pause is kept; past it the wait goes on only while the target is still
    // drawing (until it has been quiet a moment), or, when nothing was drawn yet, for as
    // long as its repaints have taken so far (three times over).
    constexpr int kQuiet = 10, kLongest = 1000;
    const int64_t minEnd = sent + pause;
    const int64_t firstBy = sent + std::max(pause, Latency < 0 ? 250 : std::min(kLongest, 3 * Latency + 20));
    const int64_t cap = minEnd + kLongest;
    bool seen = false;
    while (true) {
        const int64_t now = D.Ticks();
        const TScrollDesktop::TDrawnTimes d = D.Repaints();
        if (d.First >= 0 && !seen) {
            seen = true;
            Latency = std::max(Latency, int(std::min<int64_t>(kLongest, d.First - sent)));
        }
        int64_t wake = minEnd;
        if (now >= minEnd) {
            if (d.First >= 0 ? now - d.Last >= kQuiet : now >= firstBy)
                return d.First >= 0;
            if (now >= cap)
                return d.First >= 0;
            wake = d.First >= 0 ? d.Last + kQuiet : firstBy;
        }
        D.WaitForRepaints(int(std::clamp<int64_t>(std::min(wake, cap) - now, 1, kLongest)));
    }
}

void TStitchEngine::WaitUntilQuiet(int pause)
{
    if (!D.CanWatchRepaints()) {
        D.Pause(pause);
        return;
    }
    // Until nothing has been drawn in the target for a moment, at most the pause.
    constexpr int kQuiet = 40;
    const int64_t start = D.Ticks();
    D.WatchRepaints(F.Target.Screen());
    while (true) {
        const int64_t now = D.Ticks();
        const TScrollDesktop::TDrawnTimes d = D.Repaints();
        const int64_t calm = d.Last < 0 ? start : d.Last;
        if (now - calm >= kQuiet || now - start >= pause)
            return;
        D.WaitForRepaints(int(std::min<int64_t>(calm + kQuiet, start + pause) - now));
    }
}

namespace {

// The w x h pixels of `src` from (x, y).
TPxBitmap Crop(const TPxBitmap &src, int x, int y, int w, int h)
{
    TPxBitmap out;
    if (src.Empty() || !out.Allocate(w, h, px24bit))
        return out;
    for (int r = 0; r < h; ++r)
        std::copy_n(src.Row24(y + r) + x, w, out.Row24(r));
    return out;
}

} // namespace

bool TStitchEngine::NarrowToScrolledArea(int shift)
{
    const int w = F.Target.W() + 1, h = F.Target.H() + 1;
    if (F.PrevW != w || F.CurW != w || F.PrevH != h || F.CurH != h)
        return false;
    x11::TPoint seed = WheelPoint();
    seed = {seed.X - F.Target.Left, seed.Y - F.Target.Top};
    TStitchRect a;
    if (!FindScrolledArea(F.PrevPixels.data(), F.CurPixels.data(), w, h, shift, seed, a))
        return false;
    const int aw = a.Right - a.Left + 1, ah = a.Bottom - a.Top + 1;
    if (!F.PrevFrame.Empty())
        F.PrevFrame = Crop(F.PrevFrame, a.Left, a.Top, aw, ah);
    if (!F.CurFrame.Empty())
        F.CurFrame = Crop(F.CurFrame, a.Left, a.Top, aw, ah);
    if (LastGood.Width() == w && LastGood.Height() == h)
        LastGood = Crop(LastGood, a.Left, a.Top, aw, ah);
    F.Target = {F.Target.Left + a.Left, F.Target.Top + a.Top, F.Target.Left + a.Right, F.Target.Top + a.Bottom};
    const x11::TRect screen = D.Bounds();
    F.PackFrame(1, screen);
    F.PackFrame(2, screen);
    AreaFound = true;
    return true;
}

void TStitchEngine::RewindToStart(bool alsoLeft, bool findArea)
{
    // One notch first (a step small enough to measure), twice as many each time the
    // document still moves.
    const int64_t start = D.Ticks();
    int notches = 1, still = 0;
    TPxBitmap before, after;
    const x11::TRect screen = D.Bounds();
    try {
        if (!GrabInto(F.Target.Screen(), before))
            return;
        while (!D.StopRequested()) {
            D.KeepNoteOnTop();
            const x11::TPoint at = WheelPoint();
            D.WatchRepaints(F.Target.Screen());
            const int64_t sent = D.Ticks();
            D.Wheel(at, -notches, false);
            if (alsoLeft)
                D.Wheel(at, -notches, true);
            D.Pump();
            // Stillness is believed only after a second, longer look: a busy program
            // may be late with its repaint.
            const int pause = still == 0 ? 0 : (Latency < 0 ? 500 : std::min(1000, 6 * Latency + 50));
            if (D.CanWatchRepaints())
                WaitAfterScroll(sent, pause);
            else
                D.Pause(std::max(Delay, 150) * (still + 1));
            if (!GrabInto(F.Target.Screen(), after))
                return;
            if (!PicturesMoved(before, after)) {
                if (++still >= 2)
                    break;
                continue;
            }
            still = 0;
            notches = std::min(notches * 2, 64);
            // Content that moved down between the two: `before` shows it `shift` rows
            // higher, as a step forwards would.
            if (findArea && !AreaFound) {
                F.PrevFrame = after;
                F.CurFrame = before;
                F.PackFrame(1, screen);
                F.PackFrame(2, screen);
                const int shift = F.CombinedVerticalShift(0, -1, 0, 3);
                if (shift > 0 && NarrowToScrolledArea(shift)) {
                    // From now on only the area is watched.
                    before = F.PrevFrame;
                    continue;
                }
            }
            before = std::move(after);
        }
    } catch (...) {
    }
    RewindMs += D.Ticks() - start;
}

void TStitchEngine::ParkCursor()
{
    if (BrowserKind < 1)
        return;
    const TStitchRect &t = F.Target;
    const int it = t.Top + 1, ib = t.Bottom - 1, ih = ib - it;
    int y = (it + ib) / 2;
    if (BrowserKind == 1 && !TopPaneProbe)
        y = std::min(y, ih < 500 ? it + 150 : it + 180);
    D.SetCursorPos({t.Right - 1 - 6, y});
}

int TStitchEngine::MeasureHorizontalStep(int delay)
{
    if (BrowserKind == 1 || BrowserKind == 3 || BrowserKind == 4)
        return 0;
    const int w = F.Target.W();
    const int wait = BrowserKind == 2 ? std::max(delay, 200) : std::max(delay, 150);
    int goal = 0, sum = 0, best = 0, steps = 0, fails = 0;
    const x11::TRect screen = D.Bounds();
    while (fails < 3) {
        if (fails == 1) {
            D.Pause(wait);
        } else {
            F.GrabFrame(1, D);
            F.PackFrame(1, screen);
            HScrollPosBefore = -1;
            D.Wheel(WheelPoint(), 1, true);
            D.Pump();
            D.Pause(wait);
            D.Pump();
        }
        F.GrabFrame(2, D);
        F.PackFrame(2, screen);
        HScrollPosAfter = -1;
        const int c = F.CombinedHorizontalShift(steps, best);
        if (c <= 0) {
            ++fails;
        } else {
            LastHShift = c;
            if (goal == 0)
                goal = std::max(w / 2, w - 3 * c);
            sum += c;
            if (sum >= goal)
                return sum;
            fails = 0;
            best = std::max(best, c);
            ++steps;
        }
        if (D.StopRequested())
            return 0;
    }
    return sum;
}

void TStitchEngine::StitchWindow(const x11::TRect &window)
{
    Stitched = Captured = HScrolled = TargetLost = AreaFound = false;
    ScrollMode = 0;
    History.clear();
    Probes.clear();
    Result.Clear();
    Columns = 0;
    FixedTopCut = 0;
    ColOffset = Overlap = 0;
    ScrollSteps = 0;
    RewindMs = 0;
    Latency = -1;
    ScrolledAt = -1;
    Delay = ScrollStepDelay(DelayBeforeScroll);
    // Scroll bars that are windows of their own are left out by their places; bars drawn
    // inside the window go with the rest of what does not scroll once the first step
    // shows what does.
    BarTrims = ChildScrollBarTrims(window, ChildWindows);
    HBarSize = BarTrims.Bottom;
    VBarSize = std::max(BarTrims.Left, BarTrims.Right);
    F.Target = {window.Left + BarTrims.Left, window.Top, window.Right - BarTrims.Right - 1,
                window.Bottom - BarTrims.Bottom - 1};
    if (BrowserKind == 2)
        EnsureWheelScrollLines();
    F.ScrollPosBefore = F.ScrollPosAfter = -1;
    if (F.Target.W() < 3 || F.Target.H() < 2)
        return;
    TClipRelease release(D);
    try {
        ParkCursor();
        // Our overlay has just left the screen: the window repaints what it covered.
        WaitUntilQuiet(300);
        // Every kind of window goes back to the start of its document, judged by its
        // picture: X11 has no scroll-bar message that would take it there.
        RewindToStart(true, FindArea);
        Captured = true;
        Columns = 1;
        RunWindowLoop();
    } catch (...) {
    }
    try {
        // Fixed top rows: the most frequent probe, the smallest on a tie.
        if (TopPaneProbe && !Probes.empty()) {
            const int t = MostFrequentProbe(Probes);
            if (t > 0 && t < 150 && Result.Height() > 150 && Result.Width() > 100) {
                Result.DropTop(t + 1);
                F.Target.Top += t + 1;
                FixedTopCut = t + 1;
            }
        }
    } catch (...) {
    }
}

void TStitchEngine::StillPicture(const x11::TRect &window)
{
    Stitched = Captured = HScrolled = TargetLost = AreaFound = false;
    History.clear();
    Result.Clear();
    Columns = 0;
    F.Target = {window.Left, window.Top, window.Right - 1, window.Bottom - 1};
    TPxBitmap b;
    if (!GrabInto(window, b) || !Result.Resize(b.Width(), b.Height()))
        return;
    Result.CopyFrom(b, 0, 0, b.Width(), b.Height(), 0, 0);
    Captured = true;
    Columns = 1;
}

void TStitchEngine::RunWindowLoop()
{
    const x11::TRect screen = D.Bounds();
    TStitchBand band = StitchBandFor(F.Target.H());
    K = 0;
    J = 0;
    M = -1;
    ResultY = 0;
    F.LastShift = 0;
    LastHShift = 0;
    if (BrowserKind == 2)
        Delay = std::max(100, Delay + 100);
    const int stepPause = BrowserKind == 1 ? std::max(100, Delay) : Delay;
    bool first = true;
    size_t replay = 0;
    bool finished = false; // the current column's remainder is in
    LastGood = TPxBitmap();

    // The result starts as the first frame, whole.
    auto startResult = [&] {
        const TPxBitmap &f = F.PrevFrame;
        if (!Result.Resize(f.Width(), f.Height()))
            return false;
        Result.CopyFrom(f, 0, 0, f.Width(), f.Height(), 0, 0);
        return true;
    };

    // The rest of the view below row o' goes in at the end of a column.
    auto finishColumn = [&] {
        const int w = Result.Width() - ColOffset - Overlap;
        if (ColOffset == 0) {
            const TPxBitmap &src = J == 0 && Stitched ? F.CurFrame : LastGood;
            CopyBand(src, Overlap, band.Last, w, src.Height() - band.Last, ColOffset + Overlap, ResultY + band.Last);
        } else {
            TPxBitmap live;
            const x11::TRect r{F.Target.Left + Overlap, F.Target.Top + band.Last, F.Target.Left + Overlap + w,
                               F.Target.Bottom + 1};
            if (GrabInto(r, live))
                CopyBand(live, 0, 0, live.Width(), live.Height(), ColOffset + Overlap, ResultY + band.Last);
        }
        finished = true;
    };

    while (J < 5 && !D.StopRequested()) {
        finished = false;
        D.KeepNoteOnTop();
        // Passes with j 1 or 2 match the same frames again with other sample rows: no
        // new picture, nothing to wait for.
        if (J != 1 && J != 2) {
            if (ColOffset == 0) {
                if (first) {
                    F.GrabFrame(1, D);
                    F.PackFrame(1, screen);
                    LastGood = F.PrevFrame;
                    if (!startResult())
                        return;
                } else if (J != 3) {
                    F.CurrentToPrevious();
                }
            }
            D.Pump();
            if (first || ColOffset > 0) {
                ScrollOneStep();
                ++ScrollSteps;
            }
            // The step's pause runs from the turn of the wheel, which came before the
            // last matching: the window repaints while we match.
            WaitAfterScroll(ScrolledAt, stepPause);
            D.Pump();
        }
        first = false;

        int shift = 0;
        if (ColOffset > 0) {
            shift = replay < History.size() ? History[replay] : -1;
            ++replay;
        } else {
            if (J != 1 && J != 2) {
                F.GrabFrame(2, D);
                ScrollOneStep(); // the window scrolls on while this step is matched
                ++ScrollSteps;
                D.Pump();
                F.PackFrame(2, screen);
            }
            shift = F.CombinedVerticalShift(K, M, J, 3);
            // The first step shows what scrolls: the target becomes that area, and the
            // picture starts again as the area of the first frame.
            if (shift > 0 && FindArea && !AreaFound && K == 0 && NarrowToScrolledArea(shift)) {
                band = StitchBandFor(F.Target.H());
                if (!Result.Resize(LastGood.Width(), LastGood.Height()))
                    return;
                Result.CopyFrom(LastGood, 0, 0, LastGood.Width(), LastGood.Height(), 0, 0);
            }
            if (shift > 0) {
                History.push_back(shift);
                ++K;
                Stitched = true;
                F.LastShift = shift;
                M = std::max(M, shift);
            }
        }

        if (shift > 0) {
            if (ColOffset == 0 && TopPaneProbe && Probes.size() < 100)
                Probes.push_back(F.FindFixedTopRows(shift));
            J = 0;
            if (ColOffset == 0) {
                if (!GrowRows(shift))
                    return; // out of memory: keep what is stitched
                ResultY += shift;
                CopyBand(F.CurFrame, Overlap, band.O, Result.Width() - ColOffset - Overlap, 2 * M + band.E,
                         ColOffset + Overlap, ResultY + band.O);
            } else {
                ResultY += shift;
                const int w = Result.Width() - ColOffset - Overlap;
                TPxBitmap live;
                const x11::TRect r = x11::RectFromSize(F.Target.Left + Overlap, F.Target.Top + band.O, w, 2 * M + band.E);
                if (GrabInto(r.Intersected(F.Target.Screen()), live))
                    CopyBand(live, 0, 0, live.Width(), live.Height(), ColOffset + Overlap, ResultY + band.O);
            }
        } else {
            // The first failure after accepted steps: the last accepted frame is the
            // previous one now, and the rest of the column comes from it in the end.
            if (J == 0 && Stitched && ColOffset == 0)
                LastGood = F.PrevFrame;
            ++J;
        }

        if (J >= 5) {
            finishColumn();
            const int h = MeasureHorizontalStep(Delay);
            if (h > 0) {
                HScrolled = true;
                J = 0;
                ColOffset += h;
                Overlap = 3;
                if (!Result.Resize(Result.Width() + h, Result.Height()))
                    return;
                ++Columns;
                RewindToStart(false, false);
                ResultY = 0;
                K = 0;
                replay = 0;
                finished = false;
                TPxBitmap live;
                if (GrabInto(F.Target.Screen(), live))
                    CopyBand(live, Overlap, 0, Result.Width() - ColOffset - Overlap, live.Height(), ColOffset + Overlap, 0);
            }
        }
    }
    if (!finished && D.StopRequested())
        finishColumn();
}

void TStitchEngine::StitchByCentreWheel(const x11::TRect &window)
{
    Stitched = Captured = HScrolled = TargetLost = false;
    ScrollMode = 0;
    History.clear();
    Result.Clear();
    Columns = 0;
    HBarSize = 0;
    VBarSize = D.ScrollBarExtent() + 1;
    F.Target = {window.Left, window.Top, window.Right - VBarSize - 1, window.Bottom - 1};
    F.ScrollPosBefore = F.ScrollPosAfter = -1;
    if (F.Target.W() < 3 || F.Target.H() < 2)
        return;
    TClipRelease release(D);
    const x11::TRect screen = D.Bounds();
    Delay = ScrollStepDelay(DelayBeforeScroll);
    Latency = -1;
    try {
        RewindToStart(false, false);
        const int rw = F.Target.W() - 1, rh = F.Target.H();
        if (!Result.Resize(rw, rh))
            return;
        TPxBitmap first;
        if (GrabInto(x11::RectFromSize(F.Target.Left, F.Target.Top, rw, rh), first))
            Result.CopyFrom(first, 0, 0, rw, rh, 0, 0);
        Captured = true;
        Columns = 1;
        const int b0 = F.Target.H() < 200 ? 50 : 100;
        const int il = F.Target.Left + 1, it = F.Target.Top + 1, ir = F.Target.Right - 1, ib = F.Target.Bottom - 1;
        // Six tenths down the window (the share of its height, not of its bottom edge).
        const x11::TPoint wheelAt{(il + ir) / 2, it + (ib - it) * 6 / 10};
        K = 0;
        J = 0;
        M = -1;
        F.LastShift = 0;
        Delay = ScrollStepDelay(DelayBeforeScroll);
        LastGood = TPxBitmap();
        while (J < 4 && !D.StopRequested()) {
            D.KeepNoteOnTop();
            if (J != 1 && J != 2) {
                F.GrabFrame(1, D);
                F.PackFrame(1, screen);
                if (LastGood.Empty())
                    LastGood = F.PrevFrame;
                D.Wheel(wheelAt, 1, false);
                D.Pump();
                D.Pause(50);
            }
            D.Pump();
            D.Pause(Delay);
            D.Pump();
            F.GrabFrame(2, D);
            F.PackFrame(2, screen);
            const int shift = F.CombinedVerticalShift(K, M, J, 2);
            if (shift > 0) {
                History.push_back(shift);
                ++K;
                Stitched = true;
                F.LastShift = shift;
                M = std::max(M, shift);
                J = 0;
                if (!GrowRows(shift))
                    break;
                LastGood = F.CurFrame;
                const int h = Result.Height();
                CopyBand(F.CurFrame, 0, F.Target.H() - shift - b0, Result.Width(), shift, 0, h - shift - b0);
            } else {
                ++J;
            }
        }
        if (J > 3 || (D.StopRequested() && M > 0)) {
            const TPxBitmap &src = LastGood.Empty() ? F.CurFrame : LastGood;
            const int rows = b0 + 10;
            CopyBand(src, 0, F.Target.H() - rows, Result.Width(), rows, 0, Result.Height() - rows);
        }
    } catch (...) {
    }
}

bool TStitchEngine::ClickForStep()
{
    if (K >= 2 && !Decided) {
        Decided = true;
        Clicks = ArrowClicksFor(F.Target.H(), M);
    }
    // No click may land on another window than the one marked.
    try {
        if (D.WindowAt(ArrowPoint) != ArrowWindow) {
            TargetLost = true;
            return false;
        }
    } catch (...) {
        TargetLost = true;
        return false;
    }
    if (K <= 1)
        ClickScrollArrow(1);
    else
        ClickScrollArrow(J > 0 ? 1 : Clicks);
    return true;
}

void TStitchEngine::ClickScrollArrow(int count)
{
    try {
        const x11::TRect clip{ArrowPoint.X - 1, ArrowPoint.Y - 1, ArrowPoint.X + 2, ArrowPoint.Y + 2};
        D.SetCursorPos(ArrowPoint);
        D.ClipCursor(&clip);
        for (int i = 0; i < count - 1; ++i) {
            D.Click(ArrowPoint);
            D.Pause(50);
        }
        D.Click(ArrowPoint);
        D.ClipCursor(&clip);
        D.KeepNoteOnTop();
        D.Pause(count == 1 ? 150 : 250);
    } catch (...) {
    }
}

void TStitchEngine::StitchByArrowClicks(const TStitchRect &area, x11::TPoint arrowPoint)
{
    Stitched = Captured = HScrolled = TargetLost = false;
    ScrollMode = 0;
    History.clear();
    Result.Clear();
    Columns = 0;
    HBarSize = VBarSize = 0;
    F.Target = area;
    F.ScrollPosBefore = F.ScrollPosAfter = -1;
    ArrowPoint = arrowPoint;
    Clicks = 1;
    Decided = false;
    if (area.W() < 1 || area.H() < 1)
        return;
    TClipRelease release(D);
    try {
        ArrowWindow = D.WindowAt(ArrowPoint);
        D.Pause(300);
        TPxBitmap first;
        if (!Result.Resize(area.W() + 1, area.H() + 1))
            return;
        if (GrabInto(area.Screen(), first))
            Result.CopyFrom(first, 0, 0, first.Width(), first.Height(), 0, 0);
        Captured = true;
        Columns = 1;
        RunArrowLoop();
    } catch (...) {
    }
}

void TStitchEngine::RunArrowLoop()
{
    const x11::TRect screen = D.Bounds();
    const TStitchBand band = StitchBandFor(F.Target.H());
    K = 0;
    J = 0;
    M = -1;
    ResultY = 0;
    F.LastShift = 0;
    Delay = ScrollStepDelay(DelayBeforeScroll);
    bool first = true;
    LastGood = TPxBitmap();
    while (J < 5 && !D.StopRequested()) {
        D.KeepNoteOnTop();
        if (first) {
            F.GrabFrame(1, D);
            F.PackFrame(1, screen);
            LastGood = F.PrevFrame;
            if (!ClickForStep())
                break;
            D.Pump();
            D.Pause(200);
        }
        if (J != 1 && J != 2) {
            if (!first && J != 3)
                F.CurrentToPrevious();
            D.Pump();
            D.Pause(std::max(100, Delay));
            D.Pump();
            F.GrabFrame(2, D);
            const bool clicked = ClickForStep();
            D.Pump();
            F.PackFrame(2, screen);
            if (!clicked)
                break;
        }
        first = false;
        const int64_t tick = D.Ticks();
        const int shift = F.CombinedVerticalShift(K, M, J, 3);
        if (shift > 0) {
            History.push_back(shift);
            ++K;
            Stitched = true;
            F.LastShift = shift;
            M = std::max(M, shift);
        }
        PaceSince(tick, J, 75);
        if (shift > 0) {
            J = 0;
            if (!GrowRows(shift))
                return;
            ResultY += shift;
            LastGood = F.CurFrame;
            CopyBand(F.CurFrame, 0, band.O, Result.Width(), 2 * M + band.E, 0, ResultY + band.O);
        } else {
            ++J;
        }
    }
    // The rest of the last good view.
    const TPxBitmap &src = LastGood.Empty() ? F.CurFrame : LastGood;
    CopyBand(src, 0, band.Last, Result.Width(), src.Height() - band.Last, 0, ResultY + band.Last);
}
