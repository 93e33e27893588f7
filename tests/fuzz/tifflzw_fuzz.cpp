// TIFF LZW decoder on arbitrary strips: the row-by-row decoder and the whole-strip decoder
// must agree, and re-encoding what decoded must give the same bytes back.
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
    std::vector<uint8_t> rows;
    bool rowsFailed = false;
    TIFFLZWDecodeState *st = nullptr;
    for (int r = 0; r < 64; ++r) {
        const uint8_t *row = TIFFLZWDecode(strip, length, rowLen, st);
        if (!row) {
            rowsFailed = true;
            break;
        }
        rows.insert(rows.end(), row, row + rowLen);
    }
    TIFFLZWDecode(nullptr, 0, 0, st);
    bool ok;
    std::vector<uint8_t> out = TIFFLZWDecodeBuffer(strip, length, 64 * rowLen, ok);
    // Rows past the end of the codes are zero-filled; the prefix both produced must match.
    size_t common = std::min(out.size(), rows.size());
    if (common && std::memcmp(out.data(), rows.data(), common) != 0)
        __builtin_trap();
    if (ok && rowsFailed && out.size() == size_t(64 * rowLen))
        __builtin_trap();
    std::vector<uint8_t> again = TIFFLZWEncodeBuffer(out.data(), int64_t(out.size()));
    std::vector<uint8_t> back = TIFFLZWDecodeBuffer(again.data(), int64_t(again.size()), 1 << 21, ok);
    if (!ok || back != out)
        __builtin_trap();
    return 0;
}
