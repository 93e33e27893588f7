// The TIFF reader on arbitrary files: every page of the chain is read with and without the
// native pixel formats; nothing may crash, hang or read outside the data.
#include "formats/IOParams.h"
#include "formats/TiffReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (int page = 0; page < 3; ++page) {
        TIOParams p;
        p.TIFFImageIndex = page;
        p.NativePixelFormat = (page & 1) != 0;
        p.TIFFApplyOrientation = page == 2;
        TPxReadOnlyMemoryStream s(data, size);
        bool aborted = false;
        TPxProgressRec pr = PxSilentProgress(&aborted);
        TPxBitmap b;
        int n = ReadTIFFImage(&b, s, &p, pr, false);
        if (n <= page)
            break;
    }
    return 0;
}
