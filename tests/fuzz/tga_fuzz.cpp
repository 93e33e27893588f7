// Targa reader on arbitrary files; what reads must write and read back to the same pixels.
#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "formats/TgaCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TPxReadOnlyMemoryStream s(data, size);
    TPxBitmap b;
    TIOParams p;
    bool ab = false;
    TPxProgressRec pr = PxSilentProgress(&ab);
    ReadTGAImage(s, b, p, pr, false, false);
    if (ab || b.Empty() || int64_t(b.Width()) * b.Height() > 1 << 16)
        return 0;
    if (b.Width() != p.Width || b.Height() != p.Height)
        __builtin_trap();
    b.RemoveAlphaChannel();
    TIOParams w;
    if (b.PixelFormat() == px1bit) {
        w.BitsPerSample = 1;
        w.SamplesPerPixel = 1;
    }
    TPxMemoryStream out;
    WriteTGAImage(out, b, w, pr);
    out.SetPosition(0);
    TPxBitmap back;
    TIOParams r;
    ReadTGAImage(out, back, r, pr, false, false);
    if (ab || back.Width() != b.Width() || back.Height() != b.Height())
        __builtin_trap();
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (!(back.GetPixel(x, y) == b.GetPixel(x, y)))
                __builtin_trap();
    return 0;
}
