// GIF reader on arbitrary files: the first three frames and the frame count; what reads
// must write and read back to the same pixels.
#include "formats/GifCodec.h"
#include "formats/IOParams.h"
#include "formats/PicIO.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (int frame = 0; frame < 3; ++frame) {
        TPxReadOnlyMemoryStream s(data, size);
        TPxBitmap b;
        TIOParams p;
        p.GIFImageIndex = frame;
        p.NativePixelFormat = frame == 1;
        bool ab = false;
        TPxProgressRec pr = PxSilentProgress(&ab);
        int frames = 0;
        ReadGIFImage(s, b, frames, p, pr, false, false);
        TPxReadOnlyMemoryStream c(data, size);
        if (CountGIFFramesInStream(c) < frames)
            __builtin_trap();
        if (ab || b.Empty() || int64_t(b.Width()) * b.Height() > 1 << 16)
            continue;
        if (b.Width() != p.Width || b.Height() != p.Height)
            __builtin_trap();
        if (frame != 0)
            continue;
        TIOParams w;
        b.RemoveAlphaChannel();
        TPxMemoryStream out;
        WriteGIFImage(out, b, w, pr);
        TPxBitmap back;
        TIOParams r;
        out.SetPosition(0);
        ReadGIFImage(out, back, frames, r, pr, false, false);
        if (ab || back.Width() != b.Width() || back.Height() != b.Height())
            __builtin_trap();
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (!(back.GetPixel(x, y) == b.GetPixel(x, y)))
                    __builtin_trap();
    }
    return 0;
}
