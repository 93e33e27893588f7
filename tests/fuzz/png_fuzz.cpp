// The PNG reader on arbitrary bytes: every libpng error must come back as the abort flag.
#include <cstddef>
#include <cstdint>

#include "formats/PicIO.h"
#include "formats/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        TPxReadOnlyMemoryStream s(data, size);
        TPxBitmap b;
        TPicIO io(&b);
        io.ReadParamsFromStreamFormat(s, pxftPNG);
        // Very large pictures cost time, not coverage.
        if (int64_t(io.Params.Width) * io.Params.Height > 4'000'000)
            return 0;
    }
    for (bool native : {false, true}) {
        TPxReadOnlyMemoryStream s(data, size);
        TPxBitmap b;
        TPicIO io(&b);
        io.Params.NativePixelFormat = native;
        io.LoadFromStreamFormat(s, pxftPNG);
        if (!io.Aborting && b.Empty())
            __builtin_trap();
    }
    return 0;
}
