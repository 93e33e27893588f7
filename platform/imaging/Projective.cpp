#include "platform/imaging/Projective.h"

#include "platform/imaging/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TPxBitmap PxProjectiveDraw(const TPxBitmap &srcIn, const TProjectiveDraw &p)
{
    if (srcIn.Empty())
        return {};
    TPxBitmap conv;
    const TPxBitmap *src = &srcIn;
    if (srcIn.PixelFormat() != px24bit) {
        conv = srcIn;
        conv.ConvertTo24Bit();
        src = &conv;
    }
    const int W = src->Width(), H = src->Height();
    const int from = std::clamp(p.FromRow, 0, H - 1), to = std::clamp(p.ToRow, -1, H - 1);
    const int mirror = to >= from ? to - from + 1 : 0;
    const int opacity = std::clamp(p.Opacity, 0, 255);
    const TPxMask *sa = src->AlphaChannelPtr();

    // The flat drawing: picture rows, then the mirror rows with their alpha ramp.
    TPxBitmap flat(W, H + mirror, px24bit);
    if (flat.Empty())
        return {};
    TPxMask &fa = flat.AlphaChannel(0);
    for (int y = 0; y < H; ++y) {
        std::memcpy(flat.Scanline(y), src->Scanline(y), size_t(W) * 3);
        if (sa)
            std::memcpy(fa.Row(y), sa->Row(y), size_t(W));
        else
            std::memset(fa.Row(y), 255, size_t(W));
    }
    for (int m = 0; m < mirror; ++m) {
        const int sy = to - m;
        const int ramp = to == from ? opacity : opacity * (sy - from) / (to - from);
        std::memcpy(flat.Scanline(H + m), src->Scanline(sy), size_t(W) * 3);
        uint8_t *a = fa.Row(H + m);
        for (int x = 0; x < W; ++x)
            a[x] = uint8_t((sa ? sa->At(x, sy) : 255) * ramp / 255);
    }

    int outH = H + mirror;
    if (p.Size >= 0 && p.Size < 100)
        outH = std::clamp(H + H * p.Size / 100 - 1, 1, outH);

    const double angle = std::clamp(p.Angle, -89.0, 89.0) * M_PI / 180.0;
    if (std::fabs(angle) < 1e-9) {
        TPxBitmap out(W, outH, px24bit);
        if (out.Empty())
            return {};
        TPxMask &oa = out.AlphaChannel(0);
        for (int y = 0; y < outH; ++y) {
            std::memcpy(out.Scanline(y), flat.Scanline(y), size_t(W) * 3);
            std::memcpy(oa.Row(y), fa.Row(y), size_t(W));
            TRGB *o = out.Row24(y);
            for (int x = 0; x < W; ++x)
                if (oa.At(x, y) == 0)
                    o[x] = p.Background;
        }
        oa.SyncFull();
        return out;
    }

    // Inverse perspective per output column: u' = u cos * (d - z0) / (d + u sin), where the
    // nearest edge (depth -z0) keeps its size, so everything fits the canvas.
    const double c = std::cos(angle), s = std::sin(angle);
    const double d = W, cx = W / 2.0, cy = H / 2.0, z0 = cx * std::fabs(s);
    TPxBitmap out(W, outH, px24bit);
    if (out.Empty())
        return {};
    TPxMask &oa = out.AlphaChannel(0);
    const int FH = flat.Height();
    pximaging::ParallelBands(outH, 16, [&](int y0, int y1) {
        for (int Y = y0; Y < y1; ++Y) {
            TRGB *o = out.Row24(Y);
            uint8_t *ao = oa.Row(Y);
            for (int X = 0; X < W; ++X) {
                o[X] = p.Background;
                ao[X] = 0;
                const double up = X + 0.5 - cx;
                const double den = c * (d - z0) - up * s;
                if (den <= 1e-9)
                    continue;
                const double u = up * d / den;
                if (u < -cx || u > cx)
                    continue;
                const double scale = (d - z0) / (d + u * s);
                const double fx = u + cx - 0.5;
                const double fy = cy + (Y + 0.5 - cy) / scale - 0.5;
                if (fy < -0.5 || fy > FH - 0.5)
                    continue;
                // Bilinear on alpha-weighted colour.
                const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
                const double ax = fx - ix, ay = fy - iy;
                double acc[3] = {0, 0, 0}, accA = 0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i) {
                        const int xx = std::clamp(ix + i, 0, W - 1), yy = std::clamp(iy + j, 0, FH - 1);
                        const double w = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
                        const double al = fa.At(xx, yy) * w;
                        const TRGB q = flat.Row24(yy)[xx];
                        acc[0] += q.b * al;
                        acc[1] += q.g * al;
                        acc[2] += q.r * al;
                        accA += al;
                    }
                if (accA <= 0.5)
                    continue;
                o[X] = TRGB{uint8_t(std::min(255.0, acc[0] / accA + 0.5)), uint8_t(std::min(255.0, acc[1] / accA + 0.5)),
                            uint8_t(std::min(255.0, acc[2] / accA + 0.5))};
                ao[X] = uint8_t(std::min(255.0, accA + 0.5));
            }
        }
    });
    oa.SyncFull();
    return out;
}
