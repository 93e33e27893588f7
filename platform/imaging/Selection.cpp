#include "platform/imaging/Selection.h"

#include "platform/imaging/Geometry.h"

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
