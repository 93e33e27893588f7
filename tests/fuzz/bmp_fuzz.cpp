// The BMP reader on arbitrary bytes: full reads, bare-DIB reads and parameter reads must
// end in a picture or the abort flag, never a crash or a leak.
#include <cstddef>
#include <cstdint>

#include "formats/BmpCodec.h"
#include "formats/PicIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        TPxReadOnlyMemoryStream s(data, size);
        TPxBitmap b;
        TPicIO io(&b);
        io.ReadParamsFromStreamFormat(s, pxftBMP);
        // Very large pictures cost time, not coverage: their rows go the same way.
        if (int64_t(io.Params.Width) * io.Params.Height > 4'000'000)
            return 0;
    }
    {
        TPxReadOnlyMemoryStream s(data, size);
        TPxBitmap b;
        TPicIO io(&b);
        io.LoadFromStreamFormat(s, pxftBMP);
        if (!io.Aborting && b.Empty())
            __builtin_trap(); // a read reported as done must give a picture
    }
    {
        TPxReadOnlyMemoryStream s(data, size);
        TPxBitmap b;
        TIOParams p;
        bool aborting = false;
        TPxProgressRec pr = PxSilentProgress(&aborting);
        ReadBMPImage(s, b, 0, p, pr, false, true, false);
    }
    return 0;
}
