#include "capture/FrameMatcher.h"

#include "capture/ScrollDesktop.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kStripBase = 10001;
constexpr int kStripSize = 5000;

// Last index of the main and low templates' columns, and their column step and start.
void CommonColumns(int w, int &colStep, int &x0, int &n)
{
    colStep = (w - 50) / 100;
    if (colStep > 0) {
        x0 = 20;
        n = 4999;
    } else {
        colStep = 1;
        x0 = 10;
        n = std::min(100, w - 15) * 50 - 1;
    }
}

} // namespace

int MedianOfStrips(int r[10])
{
    for (int i = 0; i <= 8; ++i)
        for (int j = i + 1; j <= 9; ++j)
            if (r[i] < r[j])
                std::swap(r[i], r[j]);
    int c = 9;
    for (int i = 9; i >= 0; --i)
        if (r[i] > 0) {
            c = i;
            break;
        }
    return r[c / 2];
}

TFrameMatcher::TFrameMatcher() : Samples(60002, -1) {}

bool TFrameMatcher::GrabFrame(int which, TScrollDesktop &desktop)
{
    TPxBitmap &frame = which == 1 ? PrevFrame : CurFrame;
    try {
        TPxBitmap fresh;
        if (!desktop.Grab(Target.Screen(), fresh) || fresh.PixelFormat() != px24bit)
            return false;
        frame = std::move(fresh);
        return true;
    } catch (...) {
        return false;
    }
}

void TFrameMatcher::Pack(const TPxBitmap &frame, x11::TPoint origin, const x11::TRect &screen,
                         std::vector<int32_t> &out)
{
    const int w = frame.Width(), h = frame.Height();
    out.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        int32_t *dst = out.data() + size_t(y) * size_t(w);
        const int sy = origin.Y + y;
        if (sy < screen.Top || sy >= screen.Bottom) {
            std::fill(dst, dst + w, -1);
            continue;
        }
        // Columns inside the screen: [a, b).
        const int a = std::clamp(screen.Left - origin.X, 0, w);
        const int b = std::clamp(screen.Right - origin.X, a, w);
        std::fill(dst, dst + a, -1);
        std::fill(dst + b, dst + w, -1);
        const TRGB *src = frame.Row24(y);
        for (int x = a; x < b; ++x)
            dst[x] = int32_t(src[x].r) << 16 | int32_t(src[x].g) << 8 | int32_t(src[x].b);
    }
}

void TFrameMatcher::PackFrame(int which, const x11::TRect &screen)
{
    const TPxBitmap &frame = which == 1 ? PrevFrame : CurFrame;
    std::vector<int32_t> &out = which == 1 ? PrevPixels : CurPixels;
    Pack(frame, {Target.Left, Target.Top}, screen, out);
    (which == 1 ? PrevW : CurW) = frame.Width();
    (which == 1 ? PrevH : CurH) = frame.Height();
}

void TFrameMatcher::CurrentToPrevious()
{
    std::swap(PrevFrame, CurFrame);
    // The current pixels are packed afresh before they are read again.
    std::swap(PrevPixels, CurPixels);
    PrevW = CurW;
    PrevH = CurH;
}

int TFrameMatcher::S0() const { return ScrollPosAfter > ScrollPosBefore && LastShift == 0 ? 1 : 0; }

void TFrameMatcher::BuildFrom(const TGeometry &g, int32_t *samples, bool stopOutside) const
{
    for (int i = 0; i <= g.N; ++i) {
        const int run = i / g.RunLen, at = i % g.RunLen;
        const int c = g.X0 + g.ColStep * run + g.DX * at;
        const int r = g.Y0 + g.RowStep * run + g.DY * at;
        const bool inside = c >= 0 && c < PrevW && r >= 0 && r < PrevH;
        if (!inside && stopOutside) {
            samples[0] = -1;
            return;
        }
        samples[i] = inside ? PrevPixels[size_t(r) * size_t(PrevW) + size_t(c)] : -1;
    }
}

bool TFrameMatcher::MatchesAt(const TGeometry &g, const int32_t *samples, int dx, int dy) const
{
    if (g.N < 0)
        return false;
    const int32_t *cur = CurPixels.data();
    int i = 0;
    for (int run = 0; i <= g.N; ++run) {
        int c = g.X0 + g.ColStep * run - dx;
        int r = g.Y0 + g.RowStep * run - dy;
        const int end = std::min(g.N + 1, i + g.RunLen);
        for (; i < end; ++i, c += g.DX, r += g.DY) {
            if (c < 0 || c >= CurW || r < 0 || r >= CurH)
                return false;
            // A sample without a pixel matches nothing, not even a pixel off the screen.
            if (samples[i] < 0 || cur[size_t(r) * size_t(CurW) + size_t(c)] != samples[i])
                return false;
        }
    }
    return true;
}

int TFrameMatcher::SearchVertical(const TGeometry &g, const int32_t *samples, int s0, int limit, bool record) const
{
    for (int s = s0; s <= limit; ++s) {
        if (record && TriedShifts)
            TriedShifts->push_back(s);
        if (MatchesAt(g, samples, 0, s))
            return s > 0 && s < limit ? s : -1;
    }
    return -1;
}

// ---- main template ----

namespace {

TFrameMatcher::TGeometry MainGeometry(const TStitchRect &t, int attempt)
{
    TFrameMatcher::TGeometry g;
    const int w = t.W(), h = t.H();
    int colStep, x0, n;
    CommonColumns(w, colStep, x0, n);
    int rows, y0;
    if (h >= 150) {
        rows = 50;
        y0 = std::max((t.Top + t.Bottom) / 2, t.Top + 120) - t.Top;
        if (attempt == 1 || attempt == 2)
            y0 -= attempt * (h / 8);
    } else if (h >= 100) {
        rows = 25;
        y0 = h - 10;
        n /= 2;
    } else {
        rows = 15;
        y0 = h - 10;
        n /= 4;
    }
    g.N = n < 0 ? -1 : n;
    g.RunLen = rows;
    g.X0 = x0;
    g.Y0 = y0;
    g.ColStep = colStep;
    g.DY = -1;
    return g;
}

TFrameMatcher::TGeometry LowGeometry(const TStitchRect &t)
{
    TFrameMatcher::TGeometry g;
    const int w = t.W(), h = t.H();
    int colStep, x0, n;
    CommonColumns(w, colStep, x0, n);
    int rows, y0;
    if (h >= 150) {
        rows = 50;
        y0 = h - 25;
    } else if (h >= 100) {
        rows = 25;
        y0 = h - 25;
        n /= 2;
    } else {
        rows = 15;
        y0 = h - 15;
        n /= 4;
    }
    g.N = n < 0 ? -1 : n;
    g.RunLen = rows;
    g.X0 = x0;
    g.Y0 = y0;
    g.ColStep = colStep;
    g.DY = -2;
    return g;
}

} // namespace

void TFrameMatcher::BuildMainTemplate(int attempt)
{
    try {
        BuildFrom(MainGeometry(Target, attempt), Samples.data(), false);
    } catch (...) {
    }
}

int TFrameMatcher::FindMainShift(int hint, int attempt)
{
    try {
        const TGeometry g = MainGeometry(Target, attempt);
        if (g.N < 0)
            return -1;
        const int limit = hint > 0 ? hint + 1 : std::min(300, Target.H() / 2);
        const int s0 = S0();
        // First pass: with a hint only s0 .. 1, the hint and one beyond.
        for (int s = s0; s <= limit;) {
            if (TriedShifts)
                TriedShifts->push_back(s);
            if (MatchesAt(g, Samples.data(), 0, s)) {
                if (s > 0 && s < limit)
                    return s;
                break;
            }
            ++s;
            if (hint > 0 && s == 2 && 2 < hint)
                s = hint;
        }
        return SearchVertical(g, Samples.data(), s0, limit, true);
    } catch (...) {
        return -1;
    }
}

void TFrameMatcher::BuildLowTemplate()
{
    try {
        BuildFrom(LowGeometry(Target), Samples.data(), false);
    } catch (...) {
    }
}

int TFrameMatcher::FindLowShift(int hint)
{
    try {
        const TGeometry g = LowGeometry(Target);
        if (g.N < 0)
            return -1;
        int limit = std::min(300, Target.H() / 2);
        if (hint > 0)
            limit = std::min(2 * hint, limit);
        return SearchVertical(g, Samples.data(), S0(), limit, false);
    } catch (...) {
        return -1;
    }
}

// ---- strips ----

bool TFrameMatcher::StripGeometry(int k, int attempt, bool upper, TGeometry &g) const
{
    const int w = Target.W(), h = Target.H();
    if (w < 110 || h < (upper ? 150 : 110))
        return false;
    int n = (w - 50) / 100 > 0 ? 4999 : std::min(100, w - 15) * 50 - 1;
    int rows, y0;
    if (h >= 250) {
        rows = 50;
        y0 = h - 30;
    } else if (h >= 200) {
        rows = 50;
        y0 = h - 20;
    } else if (h >= 150) {
        rows = 50;
        y0 = h - 10;
    } else {
        rows = 25;
        y0 = h - 10;
        n /= 2;
    }
    const int stripStep = std::max(0, (w - 35 - n / rows) / 9);
    const int hp = h - 30;
    int u;
    switch (attempt) {
    case 0: u = ((hp / 3) * 2 - rows) / 4; break;
    case 1: u = ((hp / 4) * 3 - rows) / 4; break;
    case 2: u = (hp / 2 - rows) / 4; break;
    case 3: u = (hp / 3 - rows) / 4; break;
    case 4: u = (hp / 5 - rows) / 4; break;
    default: u = upper ? ((hp / 6) * 5 - rows) / 4 : ((hp / 8) * 7 - rows) / 4; break;
    }
    const int d = u * (k < 5 ? k % 5 : (9 - k) % 5);
    g.N = n;
    g.RunLen = rows;
    g.X0 = 5 + k * stripStep;
    g.ColStep = 1;
    if (upper) {
        g.Y0 = PrevH - y0 + d + (PrevH - 30) / 6;
        g.DY = 1;
    } else {
        g.Y0 = y0 - d;
        g.DY = -1;
    }
    return true;
}

void TFrameMatcher::BuildStripSet(int attempt, bool upper)
{
    try {
        for (int k = 0; k < 10; ++k) {
            TGeometry g;
            if (!StripGeometry(k, attempt, upper, g))
                return;
            BuildFrom(g, Samples.data() + kStripBase + k * kStripSize, true);
        }
    } catch (...) {
    }
}

int TFrameMatcher::FindStripSet(int hint, int attempt, bool upper)
{
    try {
        int limit = std::min(300, Target.H() / 2);
        if (hint > 0)
            limit = std::min(2 * hint, limit);
        const int s0 = S0();
        int r[10];
        for (int k = 0; k < 10; ++k) {
            TGeometry g;
            if (!StripGeometry(k, attempt, upper, g))
                return -1;
            const int32_t *strip = Samples.data() + kStripBase + k * kStripSize;
            r[k] = strip[0] == -1 ? -1 : SearchVertical(g, strip, s0, limit, false);
        }
        return MedianOfStrips(r);
    } catch (...) {
        return -1;
    }
}

void TFrameMatcher::BuildStrips(int attempt) { BuildStripSet(attempt, false); }
int TFrameMatcher::FindStripShift(int hint, int attempt) { return FindStripSet(hint, attempt, false); }
void TFrameMatcher::BuildUpperStrips(int attempt) { BuildStripSet(attempt, true); }
int TFrameMatcher::FindUpperStripShift(int hint, int attempt) { return FindStripSet(hint, attempt, true); }

// ---- horizontal ----

namespace {

TFrameMatcher::TGeometry HorzGeometry(const TStitchRect &t, char which)
{
    TFrameMatcher::TGeometry g;
    const int w = t.W(), h = t.H();
    switch (which) {
    case 'A': {
        const int len = std::max(30, (w / 4) * 3 - 10);
        g.N = std::min(4999, 15 * len);
        g.RunLen = len;
        g.X0 = w - len - 10;
        g.Y0 = 5;
        g.RowStep = 1;
        g.DX = 1;
        break;
    }
    case 'B': {
        int rowStep = (h - 100) / 100, n = 9998;
        if (rowStep <= 0) {
            rowStep = 1;
            n = std::min(100, h - 15) * 50 - 1;
        }
        const bool wide = w > 250;
        g.N = n < 0 ? -1 : n;
        g.RunLen = 100;
        g.X0 = (t.Left + t.Right) / 2 + (wide ? 100 : 50) - t.Left;
        g.Y0 = 5;
        g.RowStep = rowStep;
        g.DX = wide ? -2 : -1;
        break;
    }
    case 'C': {
        const int len = std::max(10, h - 50);
        g.N = std::min(4999, 15 * len);
        g.RunLen = len;
        g.X0 = 50;
        g.Y0 = 40;
        g.ColStep = 1;
        g.DY = 1;
        break;
    }
    default: {
        const int len = std::max(30, (w / 3) * 2 - 30);
        g.N = std::min(4999, 15 * len);
        g.RunLen = len;
        g.X0 = w - len - 30;
        g.Y0 = h - 25;
        g.RowStep = -2;
        g.DX = 1;
        break;
    }
    }
    return g;
}

} // namespace

int TFrameMatcher::HorzSearch(const TGeometry &g) const
{
    if (g.N < 0)
        return -1;
    const int limit = Target.W() / 2;
    for (int s = 0; s <= limit; ++s)
        if (MatchesAt(g, Samples.data(), s, 0))
            return s > 0 && s < limit ? s : -1;
    return -1;
}

#define BLC_HORZ(L)                                                                                \
    void TFrameMatcher::BuildHorzTemplate##L()                                                     \
    {                                                                                              \
        try {                                                                                      \
            BuildFrom(HorzGeometry(Target, #L[0]), Samples.data(), false);                         \
        } catch (...) {                                                                            \
        }                                                                                          \
    }                                                                                              \
    int TFrameMatcher::FindHorzShift##L()                                                          \
    {                                                                                              \
        try {                                                                                      \
            return HorzSearch(HorzGeometry(Target, #L[0]));                                        \
        } catch (...) {                                                                            \
            return -1;                                                                             \
        }                                                                                          \
    }
BLC_HORZ(A)
BLC_HORZ(B)
BLC_HORZ(C)
BLC_HORZ(D)
#undef BLC_HORZ

// ---- fixed top rows ----

int TFrameMatcher::FindFixedTopRows(int shift) const
{
    try {
        const int w = Target.W(), h = Target.H();
        if (shift <= 0 || shift + 150 > h || w - 60 < 160 || PrevW != CurW || PrevH != CurH)
            return -1;
        const int sw = (w - 60) / 20;
        int best = 150;
        for (int k = 0; k < 20; ++k) {
            const int c0 = 20 + k * sw, c1 = 20 + (k + 1) * sw;
            int bestK = 150, run = 0;
            for (int t = 150; t >= 0; --t) {
                int64_t cur = -1, prev = -1;
                const int pt = t + shift;
                for (int x = c0; x <= c1; ++x) {
                    if (x >= CurW || t >= CurH || pt >= PrevH)
                        continue;
                    cur += int64_t(CurPixels[size_t(t) * size_t(CurW) + size_t(x)]) + 1;
                    prev += int64_t(PrevPixels[size_t(pt) * size_t(PrevW) + size_t(x)]) + 1;
                }
                if (cur != prev) {
                    if (run >= 3) {
                        bestK = t;
                        break;
                    }
                    run = 0;
                } else if (cur != -1) {
                    ++run;
                }
            }
            best = std::min(best, bestK);
        }
        return best == 150 ? -1 : best;
    } catch (...) {
        return -1;
    }
}

// ---- combinations ----

int TFrameMatcher::CombinedVerticalShift(int k, int m, int attempt, int threshold)
{
    const int hint1 = k < 3 || m <= 0 ? 0 : m;
    BuildMainTemplate(attempt);
    const int s1 = FindMainShift(hint1, attempt);
    int s2 = -1, s3 = -1, s4 = -1;
    if (k <= threshold) {
        BuildLowTemplate();
        s2 = FindLowShift(0);
        BuildStrips(attempt);
        s3 = FindStripShift(0, attempt);
        BuildUpperStrips(attempt);
        s4 = FindUpperStripShift(0, attempt);
    } else {
        if (s1 < m) {
            BuildLowTemplate();
            s2 = FindLowShift(0);
        }
        if (s2 < m) {
            BuildStrips(attempt);
            s3 = FindStripShift(m, attempt);
        }
        if (s3 < m) {
            BuildUpperStrips(attempt);
            s4 = FindUpperStripShift(m, attempt);
        }
    }
    return std::max({s1, s2, s3, s4});
}

int TFrameMatcher::CombinedHorizontalShift(int accepted, int best)
{
    BuildHorzTemplateA();
    const int a = FindHorzShiftA();
    int b = -1, c = -1, d = -1;
    const bool all = accepted <= 2;
    if (all || a < best) {
        BuildHorzTemplateB();
        b = FindHorzShiftB();
    }
    if (all || b < best) {
        BuildHorzTemplateC();
        c = FindHorzShiftC();
    }
    if (all || c < best) {
        BuildHorzTemplateD();
        d = FindHorzShiftD();
    }
    return std::max({a, b, c, d});
}
