// Fax decoders on arbitrary data: the first bytes choose the coding, fill order and width.
#include "formats/CcittFax.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    int compression = 2 + data[0] % 3;
    uint32_t t4 = data[1] & 5;
    int fill = (data[1] & 0x80) ? 2 : 1;
    int width = 1 + ((data[2] << 8 | data[3]) % 4000);
    const uint8_t *strip = data + 4;
    int64_t length = int64_t(size - 4);
    int rows = 1 + int(length % 64);
    std::vector<uint8_t> out = DecodeCCITTStrip(strip, length, compression, t4, fill, width, rows);
    if (out.size() != size_t((width + 7) / 8) * size_t(rows))
        __builtin_trap();
    return 0;
}
