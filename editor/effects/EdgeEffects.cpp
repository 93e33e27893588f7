#include "editor/effects/EdgeEffects.h"

#include "platform/imaging/ColorOps.h"
#include "platform/imaging/Filters.h"
#include "platform/imaging/Geometry.h"
#include "platform/imaging/Layers.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <numbers>

int RoundHalfEven(long double v)
{
    // The default rounding mode is to nearest, ties to even.
    return int(std::nearbyintl(v));
}

TPxPoint NextTearPoint(TTearRandom &rnd, TTearWalk &w, TPxPoint last, bool &ended)
{
    const int b = last.x, c = last.y, s = w.Direction, L = w.Length, D = w.Depth;
    int a = int(rnd.Random(2)) + 3;
    int t = int(rnd.Random(125));
    if (t <= 25)
        t = s * t;
    else
        t = -s * RoundHalfEven((t - 25) / 4.0L);
    t = t > 0 ? t + 40 : t - 40;
    if (b + 3 > L) { // the last step overshoots the end
        t = std::clamp(t, -50, 50);
        a = 20;
    }
    const long double e = t * std::numbers::pi_v<long double> / 180.0L;
    int nx = b + RoundHalfEven(a * std::cos(e));
    int ny = c + RoundHalfEven(a * std::sin(e));
    const int lo = std::min(w.Margin, c), hi = std::max(c, D - w.Margin - 6);
    if (ny < lo || ny > hi) {
        ny = ny < lo ? lo : hi;
        nx = b + RoundHalfEven((ny - c) / std::tan(e));
        w.Direction = -w.Direction;
        w.Margin = int(rnd.Random(3));
    }
    ended = false;
    if (nx > L) {
        ended = true;
        nx = L;
        ny = c + RoundHalfEven(std::tan(e) * (L - b));
    }
    return {nx, ny};
}

std::vector<TPxPoint> TearOutline(TTearRandom &rnd, int depth, int length)
{
    TTearWalk w;
    w.Depth = depth;
    w.Length = length;
    std::vector<TPxPoint> pts;
    pts.push_back({0, depth / 2});
    w.Margin = int(rnd.Random(3));
    bool ended = false;
    // Every step moves at least one pixel along the edge (the angles stay within 40..65
    // degrees of it), so the walk ends; the bound only guards against a broken length.
    for (int64_t guard = int64_t(length) * 4 + 100; !ended && guard > 0; --guard)
        pts.push_back(NextTearPoint(rnd, w, pts.back(), ended));
    pts.push_back({length, depth});
    pts.push_back({0, depth});
    return pts;
}

TPxPoint WatermarkOrigin(int W, int H, int w, int h, int anchor, int dx, int dy)
{
    TPxPoint p;
    switch (anchor) {
    case 0: p = {0, 0}; break;
    case 1: p = {W / 2 - w / 2, 0}; break;
    case 2: p = {W - w, 0}; break;
    case 3: p = {W / 2 - w / 2, H / 2 - h / 2}; break;
    case 4: p = {0, H - h}; break;
    case 5: p = {W / 2 - w / 2, H - h}; break;
    default: p = {W - w, H - h}; break;
    }
    return {p.x + dx, p.y + dy};
}

int WatermarkOpacity(int tenths) { return RoundHalfEven(tenths * 255 / 10.0L); }

void FlattenOnto256(TPxBitmap &bmp, TRGB color)
{
    if (bmp.Empty())
        return;
    bmp.ConvertTo24Bit();
    if (const TPxMask *a = bmp.AlphaChannelPtr()) {
        auto blend = [](int p, int c, int alpha) {
            const int num = (p - c) * alpha;
            // Division rounding toward minus infinity.
            const int q = num >= 0 ? num / 256 : -((-num + 255) / 256);
            return uint8_t(c + q);
        };
        for (int y = 0; y < bmp.Height(); ++y) {
            TRGB *row = bmp.Row24(y);
            const uint8_t *ar = a->Row(y);
            for (int x = 0; x < bmp.Width(); ++x) {
                const int al = ar[x];
                if (al == 255 && color == PxRGB(255, 255, 255))
                    continue; // exact already: (p - 255) x 255 / 256 floors back to p - 255
                row[x] = TRGB{blend(row[x].b, color.b, al), blend(row[x].g, color.g, al),
                              blend(row[x].r, color.r, al)};
            }
        }
    }
    bmp.RemoveAlphaChannel();
}

namespace {

const TRGB kWhite = PxRGB(255, 255, 255);

void KeyTransparent(TPxBitmap &work, TRGB key) { SetTransparentColors(work, key, key, 0); }

void FadeEdges(TPxBitmap &work, const TEdgeEffects &e)
{
    KeyTransparent(work, e.KeyColor);
    FlattenOnto256(work, kWhite);
    const int W = work.Width(), H = work.Height();
    const int d = std::min({26 * e.FadeSize, W - 1, H - 1});
    // Top, left, right, bottom; each side burnt in before the next.
    for (int side : {int(esTop), int(esLeft), int(esRight), int(esBottom)}) {
        if (!(e.FadeSides & side))
            continue;
        TPxMask &a = work.AlphaChannel(255);
        const bool horizontal = side == esTop || side == esBottom;
        const bool roundUp = side == esTop || side == esRight;
        auto setLine = [&](int k, int alpha) {
            if (horizontal) {
                const int y = side == esTop ? k : H - 1 - k;
                std::fill_n(a.Row(y), W, uint8_t(alpha));
            } else {
                const int x = side == esLeft ? k : W - 1 - k;
                for (int y = 0; y < H; ++y)
                    a.At(x, y) = uint8_t(alpha);
            }
        };
        for (int k = 0; k <= d; ++k) {
            const int v = roundUp ? (245 * k + d - 1) / d : 245 * k / d;
            setLine(k, std::min(245, v));
        }
        const int extent = horizontal ? H : W;
        if (extent > d + 15)
            for (int i = 1; i <= 10; ++i)
                setLine(d + i, 245 + i);
        a.Full = false;
        FlattenOnto256(work, kWhite);
    }
}

void TearEdges(TPxBitmap &work, const TEdgeEffects &e, int inW, int inH)
{
    TTearRandom rnd;
    auto seed = [&] { rnd.State = e.RandomTear ? e.TearSeed : 0; };
    int D = e.TornSize + 8;
    const bool big = inW >= 30 && inH >= 30;
    for (int side : {int(esBottom), int(esTop), int(esRight), int(esLeft)}) {
        if (side == esBottom || side == esTop)
            seed();
        if (!(e.TornSides & side) || !big)
            continue;
        const int W = work.Width(), H = work.Height();
        const bool horizontal = side == esBottom || side == esTop;
        D = std::min(D, (horizontal ? H : W) - 10);
        const int L = horizontal ? W : H;
        std::vector<TPxPoint> pts = TearOutline(rnd, D, L);
        for (TPxPoint &p : pts) {
            const TPxPoint q = p;
            switch (side) {
            case esBottom: p = {q.x, H - D + q.y}; break;
            case esTop: p = {q.x, D - q.y}; break;
            case esRight: p = {W - D + q.y, q.x}; break;
            default: p = {D - q.y, q.x}; break;
            }
        }
        TPxMask mask(W, H, 0);
        PxFillPolygons(mask, {pts});
        mask.SyncFull();
        ClearSel(work, PxRectOf(W, H), &mask, e.KeyColor);
    }
}

void DrawFrame(TPxBitmap &work, const TEdgeEffects &e)
{
    const int fw = e.FrameWidth;
    if (!ImageResize(work, work.Width() + 2 * fw, work.Height() + 2 * fw, {1, 1}, e.KeyColor))
        throw std::bad_alloc();
    KeyTransparent(work, e.KeyColor);
    const int W = work.Width(), H = work.Height();
    TPxMask &a = work.AlphaChannel(255);
    std::vector<uint8_t> m1(size_t(W) * H), m2, expanded(size_t(W) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            m1[size_t(y) * W + x] = a.At(x, y) != 0;
    m2 = m1;
    std::vector<uint8_t> *cur = &m1, *tgt = &m2;
    for (int r = 0; r < fw; ++r) {
        std::swap(cur, tgt);
        // The last column and row are not sources.
        for (int y = 0; y < H - 1; ++y)
            for (int x = 0; x < W - 1; ++x) {
                const size_t i = size_t(y) * W + x;
                if (!(*cur)[i] || expanded[i])
                    continue;
                for (int yy = std::max(0, y - 1); yy <= std::min(H - 1, y + 1); ++yy)
                    for (int xx = std::max(0, x - 1); xx <= std::min(W - 1, x + 1); ++xx)
                        (*tgt)[size_t(yy) * W + xx] = 1;
                expanded[i] = 1;
            }
    }
    for (int y = 0; y < H; ++y) {
        TRGB *row = work.Row24(y);
        for (int x = 0; x < W; ++x)
            if (a.At(x, y) == 0 && (*tgt)[size_t(y) * W + x]) {
                row[x] = e.FrameColor;
                a.At(x, y) = 255;
            }
    }
    a.SyncFull();
}

} // namespace

TPxBitmap EdgeEffectsApplied(const TPxBitmap &src, const TEdgeEffects &e)
{
    if (src.Empty())
        return {};
    TPxBitmap work = src;
    work.ConvertTo24Bit();
    const int inW = src.Width(), inH = src.Height();
    const bool torn = e.TornSize > 0 && (e.TornSides & 15) != 0;

    if (e.FadeSize > 0 && (e.FadeSides & 15) && inW >= 5 && inH >= 5) {
        FadeEdges(work, e);
        if (e.ReapplyShape && (e.ShadowBlur > 0 || torn) && e.MarkOutsideOfShape)
            e.MarkOutsideOfShape(work);
    }
    if (e.TornSize > 0)
        TearEdges(work, e, inW, inH);
    if (e.FrameWidth > 0 && inW >= 3 && inH >= 3)
        DrawFrame(work, e);
    if (e.ShadowBlur > 0 || torn) {
        KeyTransparent(work, e.KeyColor);
        TSoftShadow s;
        s.Color = TRGB{};
        s.Adapt = true;
        if (e.ShadowBlur > 0) {
            s.Radius = e.ShadowBlur;
            s.OffsetX = s.OffsetY = e.ShadowOffset;
            s.Intensity = 10 * e.ShadowDark;
        } else { // a torn edge without a chosen shadow still gets a thin one
            s.Radius = 1;
            s.OffsetX = s.OffsetY = 1;
            s.Intensity = 100;
        }
        AddSoftShadow(work, s);
    }
    if (e.Watermark && !e.Watermark->Empty() && e.WatermarkTrans >= 1 && e.WatermarkTrans <= 10) {
        const TPxPoint o = WatermarkOrigin(work.Width(), work.Height(), e.Watermark->Width(),
                                           e.Watermark->Height(), e.WatermarkPos, e.WatermarkX, e.WatermarkY);
        TPxBitmap merged = PxMergeLayer(work, *e.Watermark, o.x, o.y, WatermarkOpacity(e.WatermarkTrans));
        if (merged.Empty())
            throw std::bad_alloc();
        work = std::move(merged);
    }
    FlattenOnto256(work, kWhite);
    return work;
}
