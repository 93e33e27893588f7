#include "platform/imaging/Selection.h"

#include "platform/imaging/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TPxBitmap PxBeginProcessing(const TPxBitmap &picture, TPxRect sel)
{
    if (sel.Empty())
        return picture;
    return PxCrop(picture, sel);
}

bool PxEndProcessing(TPxBitmap &picture, const TPxBitmap &piece, TPxRect sel, const TPxMask *mask)
{
    if (sel.Empty()) {
        if (piece.Empty())
            return false;
        picture = piece;
        return true;
    }
    const TPxRect r = sel.Intersected(PxRectOf(picture.Width(), picture.Height()));
    if (r.Empty() || piece.Width() != r.Width() || piece.Height() != r.Height())
        return false;
    if (mask && (mask->Width != sel.Width() || mask->Height != sel.Height()))
        mask = nullptr;
    const bool direct = picture.PixelFormat() == px24bit;
    const TPxMask *pa = piece.AlphaChannelPtr();
    TPxMask *da = pa ? &picture.AlphaChannel(255) : nullptr;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
            const int px = r.Left + x, py = r.Top + y;
            const int m = mask ? mask->At(px - sel.Left, py - sel.Top) : 255;
            if (m == 0)
                continue;
            TRGB n = piece.GetPixel(x, y);
            if (m < 255) {
                TRGB o = direct ? picture.Row24(py)[px] : picture.GetPixel(px, py);
                n = TRGB{uint8_t(o.b + (n.b - o.b) * m / 255), uint8_t(o.g + (n.g - o.g) * m / 255),
                         uint8_t(o.r + (n.r - o.r) * m / 255)};
            }
            if (direct)
                picture.Row24(py)[px] = n;
            else
                picture.SetPixel(px, py, n);
            if (da) {
                const int o = da->At(px, py), v = pa->At(x, y);
                da->At(px, py) = uint8_t(o + (v - o) * m / 255);
            }
        }
    if (da)
        da->SyncFull();
    return true;
}

void PxFillPolygons(TPxMask &m, const std::vector<std::vector<TPxPoint>> &polys)
{
    std::vector<double> xs;
    for (int y = 0; y < m.Height; ++y) {
        const double yc = y + 0.0;
        xs.clear();
        for (const auto &poly : polys) {
            const size_t n = poly.size();
            for (size_t i = 0; i < n; ++i) {
                const TPxPoint a = poly[i], b = poly[(i + 1) % n];
                if (a.y == b.y)
                    continue;
                const double ya = a.y, yb = b.y;
                if ((yc >= ya && yc < yb) || (yc >= yb && yc < ya))
                    xs.push_back(a.x + (yc - ya) * (b.x - a.x) / (yb - ya));
            }
        }
        if (xs.size() < 2)
            continue;
        std::sort(xs.begin(), xs.end());
        uint8_t *row = m.Row(y);
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int xa = std::max(0, int(std::ceil(xs[i])));
            const int xb = std::min(m.Width - 1, int(std::floor(xs[i + 1])));
            if (xa <= xb)
                std::memset(row + xa, 255, size_t(xb - xa + 1));
        }
    }
    for (const auto &poly : polys) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            TPxPoint a = poly[i];
            const TPxPoint b = poly[(i + 1) % n];
            const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
            const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
            int err = dx + dy;
            for (;;) {
                if (a.x >= 0 && a.y >= 0 && a.x < m.Width && a.y < m.Height)
                    m.At(a.x, a.y) = 255;
                if (a.x == b.x && a.y == b.y)
                    break;
                const int e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    a.x += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    a.y += sy;
                }
            }
        }
    }
}

