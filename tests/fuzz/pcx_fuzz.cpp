// PCX and DCX readers on arbitrary files; what reads as PCX must write and read back to the
// same pixels, and a page inserted into a DCX that reads must come back out.
#include "formats/IOParams.h"
#include "formats/PcxCodec.h"
#include "formats/PicIO.h"

#include <cstddef>
#include <cstdint>

namespace {
bool Same(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.GetPixel(x, y) == b.GetPixel(x, y)))
                return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ab = false;
    TPxProgressRec pr = PxSilentProgress(&ab);
    {
        TPxReadOnlyMemoryStream s(data, size);
        TPxBitmap b;
        TIOParams p;
        ReadPCXImage(s, b, p, false, pr, int64_t(size));
        if (!ab && !b.Empty() && int64_t(b.Width()) * b.Height() <= 1 << 16) {
            b.RemoveAlphaChannel();
            TIOParams w;
            if (b.PixelFormat() == px1bit)
                w.BitsPerSample = 1;
            TPxMemoryStream out;
            WritePCXImage(out, b, w, pr);
            out.SetPosition(0);
            TPxBitmap back;
            TIOParams r;
            ReadPCXImage(out, back, r, false, pr, out.Size());
            if (ab || !Same(b, back))
                __builtin_trap();
        }
    }
    ab = false;
    TPxMemoryStream dcx(data, size);
    TPxBitmap page;
    TIOParams p;
    ReadDCXPage(dcx, page, p, false, pr);
    if (!ab && !page.Empty() && int64_t(page.Width()) * page.Height() <= 1 << 16) {
        page.RemoveAlphaChannel();
        TPxBitmap mark(3, 2);
        mark.Fill(PxRGB(1, 2, 3));
        TIOParams w;
        w.DCXImageIndex = 0;
        dcx.SetPosition(0);
        const int before = CountDCXPages(dcx);
        WriteDCXPage(dcx, mark, w, pr);
        if (ab)
            return 0; // a full table
        dcx.SetPosition(0);
        if (CountDCXPages(dcx) != before + 1)
            __builtin_trap();
        TPxBitmap first;
        TIOParams r;
        ReadDCXPage(dcx, first, r, false, pr);
        if (ab || !Same(first, mark))
            __builtin_trap();
    }
    return 0;
}
