#include "platform/imaging/Layers.h"

#include "platform/imaging/Parallel.h"

#include <algorithm>
#include <cmath>

TPxBitmap PxMergeLayer(const TPxBitmap &picture, const TPxBitmap &layer, int x, int y, int opacity)
{
    if (picture.Empty())
        return {};
    if (layer.Empty())
        return picture;
    opacity = std::clamp(opacity, 0, 255);
    const int px = std::max(0, -x), py = std::max(0, -y); // picture origin in the result
    const int lx = std::max(0, x), ly = std::max(0, y);    // layer origin in the result
    const int W = std::max(px + picture.Width(), lx + layer.Width());
    const int H = std::max(py + picture.Height(), ly + layer.Height());
    TPxBitmap out;
    if (!out.Allocate(W, H, px24bit))
        return {};
    out.Fill(PxRGB(255, 255, 255));
    TPxMask &oa = out.AlphaChannel(0);
    const TPxMask *pa = picture.AlphaChannelPtr();
    const TPxMask *la = layer.AlphaChannelPtr();
    const bool p24 = picture.PixelFormat() == px24bit, l24 = layer.PixelFormat() == px24bit;
    auto picAt = [&](int x, int y) { return p24 ? picture.Row24(y)[x] : picture.GetPixel(x, y); };
    auto layAt = [&](int x, int y) { return l24 ? layer.Row24(y)[x] : layer.GetPixel(x, y); };
    pximaging::ParallelBands(H, 64, [&](int j0, int j1) {
        for (int j = j0; j < j1; ++j) {
            TRGB *o = out.Row24(j);
            uint8_t *ao = oa.Row(j);
            for (int i = 0; i < W; ++i) {
                const int sx = i - px, sy = j - py, wx = i - lx, wy = j - ly;
                const bool inP = sx >= 0 && sy >= 0 && sx < picture.Width() && sy < picture.Height();
                const bool inL = wx >= 0 && wy >= 0 && wx < layer.Width() && wy < layer.Height();
                if (!inP && !inL)
                    continue;
                if (inP && !inL) {
                    o[i] = picAt(sx, sy);
                    ao[i] = pa ? pa->At(sx, sy) : 255;
                    continue;
                }
                const TRGB lc = layAt(wx, wy);
                const int lav = std::min(la ? int(la->At(wx, wy)) : 255, opacity);
                if (!inP) {
                    o[i] = lc;
                    ao[i] = uint8_t(lav);
                    continue;
                }
                const TRGB pc = picAt(sx, sy);
                const double a = lav / 255.0;
                const double b = (1.0 - a) * (pa ? pa->At(sx, sy) : 255) / 255.0;
                if (a + b == 0.0) {
                    o[i] = lc;
                    ao[i] = 0;
                    continue;
                }
                auto mix = [&](int l, int p) {
                    return uint8_t(std::clamp(int(std::nearbyint((l * a + p * b) / (a + b))), 0, 255));
                };
                o[i] = TRGB{mix(lc.b, pc.b), mix(lc.g, pc.g), mix(lc.r, pc.r)};
                ao[i] = uint8_t(std::clamp(int(std::nearbyint((a + b) * 255.0)), 0, 255));
            }
        }
    });
    oa.SyncFull();
    return out;
}
