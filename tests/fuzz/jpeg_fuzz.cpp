// JPEG reader on arbitrary bytes: parameters first, then the pixels (with the EXIF, IPTC
// and orientation steps), in 24-bit and native formats; what decodes is written again
// with the markers the file had, and that must read back at the same size.
#include "formats/IOParams.h"
#include "formats/JpegCodec.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

#include <cstddef>
#include <cstdint>

namespace {
// Larger pictures only run the parameter pass, so that each input stays quick.
constexpr int64_t kMaxFuzzPixels = 1 << 20;

bool Read(const uint8_t *data, size_t size, TPxBitmap &bmp, TIOParams &p, bool paramsOnly)
{
    TPxReadOnlyMemoryStream s(data, size);
    bool abort = false;
    TPxProgressRec pr = PxSilentProgress(&abort);
    JPEGReadStream(s, bmp, p, paramsOnly, pr);
    return !abort;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TIOParams p;
    TPxBitmap none;
    if (!Read(data, size, none, p, true) || int64_t(p.JPEGOriginalWidth) * p.JPEGOriginalHeight > kMaxFuzzPixels)
        return 0;
    const uint8_t pick = size ? data[size - 1] : 0;
    TIOParams full;
    full.JPEGApplyOrientation = true;
    full.JPEGScale = uint8_t(pick % 5);
    full.Width = 7;
    full.Height = 5;
    full.NativePixelFormat = (pick & 8) != 0;
    full.JPEGUseEXIFThumbnail = (pick & 16) != 0;
    full.JPEGDCTMethod = uint8_t((pick >> 5) % 3);
    TPxBitmap bmp;
    if (!Read(data, size, bmp, full, false))
        return 0;
    if (bmp.Empty())
        __builtin_trap(); // success must mean a picture
    TPxMemoryStream out;
    bool abort = false;
    TPxProgressRec pr = PxSilentProgress(&abort);
    try {
        WriteJPEGImage(out, bmp, full, pr);
    } catch (const EPxJpegException &) {
        return 0;
    }
    if (abort)
        return 0;
    TIOParams again;
    TPxBitmap back;
    if (!Read(out.Data().data(), out.Data().size(), back, again, false) || back.Width() != bmp.Width() ||
        back.Height() != bmp.Height())
        __builtin_trap();
    return 0;
}
