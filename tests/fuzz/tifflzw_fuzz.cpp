// TIFF LZW decoder on arbitrary strips, row by row and whole; re-encoding what decoded must
// give the same bytes back.
#include "formats/TiffLzw.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    int64_t rowLen = 1 + data[0] % 97;
    const uint8_t *strip = data + 1;
    int64_t length = int64_t(size - 1);
    TIFFLZWDecodeState *st = nullptr;
    for (int r = 0; r < 64; ++r) {
        const uint8_t *row = TIFFLZWDecode(strip, length, rowLen, st);
        if (!row)
            break;
        volatile uint8_t sink = row[rowLen - 1];
        (void)sink;
    }
    TIFFLZWDecode(nullptr, 0, 0, st);
    bool ok;
    std::vector<uint8_t> out = TIFFLZWDecodeBuffer(strip, length, 1 << 20, ok);
    std::vector<uint8_t> again = TIFFLZWEncodeBuffer(out.data(), int64_t(out.size()));
    std::vector<uint8_t> back = TIFFLZWDecodeBuffer(again.data(), int64_t(again.size()), 1 << 21, ok);
    if (!ok || back != out)
        __builtin_trap();
    return 0;
}
