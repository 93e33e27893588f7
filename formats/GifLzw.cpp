#include "formats/GifLzw.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "formats/ProgressRec.h"
#include "platform/bitmap/PxStream.h"

namespace {
constexpr int kMaxCodes = 4096;
constexpr uint16_t kNoPrefix = 0xFFFF;

// The worst case of the code stream: every pixel a code of 12 bits, with the clear codes
// between tables, so that the codes are stored without a size check each.
size_t MostCodeBytes(size_t count) { return count * 2 + 64; }
} // namespace

bool GIFLZWDecodeBuffer(const uint8_t *data, size_t size, int minCodeSize, uint8_t *pixels,
                        size_t count)
{
    if (minCodeSize < 2 || minCodeSize > 8)
        return false;
    if (count == 0)
        return true;
    uint16_t prefix[kMaxCodes];
    uint8_t suffix[kMaxCodes];
    uint8_t first[kMaxCodes];
    uint16_t len[kMaxCodes];
    const int clear = 1 << minCodeSize, eoi = clear + 1;
    for (int i = 0; i < clear; ++i) {
        prefix[i] = kNoPrefix;
        suffix[i] = first[i] = uint8_t(i);
        len[i] = 1;
    }
    int width = minCodeSize + 1, next = clear + 2, prev = -1;
    uint64_t acc = 0;
    int bits = 0;
    size_t in = 0, op = 0;
    while (op < count) {
        while (bits < width) {
            if (in >= size)
                return false;
            acc |= uint64_t(data[in++]) << bits;
            bits += 8;
        }
        int code = int(acc & ((1u << width) - 1));
        acc >>= width;
        bits -= width;
        if (code == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == eoi)
            break;
        if (prev < 0) {
            // First code after a clear: only a root makes sense; others count as index 0.
            if (code >= clear)
                code = 0;
            pixels[op++] = uint8_t(code);
            prev = code;
            continue;
        }
        if (code < next) {
            if (next < kMaxCodes) {
                prefix[next] = uint16_t(prev);
                suffix[next] = first[code];
                first[next] = first[prev];
                len[next] = uint16_t(len[prev] + 1);
                ++next;
            }
        } else if (code == next && next < kMaxCodes) {
            prefix[next] = uint16_t(prev);
            suffix[next] = first[prev];
            first[next] = first[prev];
            len[next] = uint16_t(len[prev] + 1);
            ++next;
        } else {
            return false;
        }
        if (next == (1 << width) && width < 12)
            ++width;
        // Write the string backwards from its end; what passes the buffer is dropped.
        size_t L = len[code];
        int c = code;
        size_t pos = op + L;
        if (pos > count) {
            for (size_t drop = pos - count; drop; --drop)
                c = prefix[c];
            pos = count;
        }
        while (pos > op) {
            pixels[--pos] = suffix[c];
            c = prefix[c];
        }
        op += L;
        prev = code;
    }
    return op >= count;
}

namespace {

// The code stream of `count` indices into out (MostCodeBytes(count) bytes); returns its size.
// The table of strings is a hash of (string code, next index) -> code: 8192 slots of one
// word each (the key in the upper 20 bits, the code in the lower 12; 0 is a free slot, as no
// string gets code 0), at most half full, found by a multiplicative hash and linear probing:
// a noisy picture finds its strings in a probe or two (the 5003 slots of the classic coder,
// filled to 82 %, took a third more time on one).
size_t EncodeCodes(const uint8_t *pixels, size_t count, int minCodeSize, uint8_t *out)
{
    constexpr int kSlotBits = 13;
    constexpr uint32_t kSlots = 1u << kSlotBits;
    uint8_t *o = out;
    const int clear = 1 << minCodeSize, eoi = clear + 1;
    int nbits = minCodeSize + 1;
    int maxcode = (1 << nbits) - 1;
    int freeEnt = clear + 2;
    uint64_t acc = 0;
    int nacc = 0;
    auto put = [&](uint32_t code) {
        acc |= uint64_t(code) << nacc;
        nacc += nbits;
        if (nacc >= 32) {
            o[0] = uint8_t(acc); // the oldest bits first
            o[1] = uint8_t(acc >> 8);
            o[2] = uint8_t(acc >> 16);
            o[3] = uint8_t(acc >> 24);
            o += 4;
            acc >>= 32;
            nacc -= 32;
        }
    };
    // After each code the width grows once the next free code no longer fits.
    auto widen = [&] {
        if (freeEnt > maxcode) {
            ++nbits;
            maxcode = nbits == 12 ? kMaxCodes : (1 << nbits) - 1;
        }
    };
    static thread_local uint32_t slots[kSlots];
    std::memset(slots, 0, sizeof slots);
    put(uint32_t(clear));
    const uint8_t mask = uint8_t(clear - 1);
    if (count > 0) {
        uint32_t ent = pixels[0] & mask;
        for (size_t i = 1; i < count; ++i) {
            const uint32_t c = pixels[i] & mask;
            const uint32_t key = c << 12 | ent;
            uint32_t h = (key * 2654435761u) >> (32 - kSlotBits);
            uint32_t e;
            while ((e = slots[h]) != 0 && (e >> 12) != key)
                h = (h + 1) & (kSlots - 1);
            if (e != 0) {
                ent = e & 4095;
                continue;
            }
            put(ent);
            widen();
            ent = c;
            if (freeEnt < kMaxCodes) {
                slots[h] = key << 12 | uint32_t(freeEnt++);
            } else {
                std::memset(slots, 0, sizeof slots);
                put(uint32_t(clear));
                freeEnt = clear + 2;
                nbits = minCodeSize + 1;
                maxcode = (1 << nbits) - 1;
            }
        }
        put(ent);
        widen();
    }
    put(uint32_t(eoi));
    for (; nacc > 0; nacc -= 8) {
        *o++ = uint8_t(acc);
        acc >>= 8;
    }
    return size_t(o - out);
}

int CodeSizeIn(int minCodeSize) { return std::clamp(minCodeSize, 2, 8); }

} // namespace

std::vector<uint8_t> GIFLZWEncodeBuffer(const uint8_t *pixels, size_t count, int minCodeSize)
{
    // Not cleared: the coder writes what is kept, and the pages it never reaches stay unmapped.
    std::unique_ptr<uint8_t[]> out(new uint8_t[MostCodeBytes(count)]);
    const size_t n = EncodeCodes(pixels, count, CodeSizeIn(minCodeSize), out.get());
    return std::vector<uint8_t>(out.get(), out.get() + n);
}

bool GIFLZWDecode(TPxStream &stream, int minCodeSize, uint8_t *pixels, size_t count,
                  TPxProgressRec &)
{
    const int64_t start = stream.Position();
    if (minCodeSize < 2 || minCodeSize > 8)
        return false;
    std::vector<uint8_t> data;
    // The sub-blocks are joined into one buffer: room for what is left of the stream, up to
    // what `count` indices can take, saves growing it block by block.
    try {
        const int64_t left = stream.Size() - start;
        if (left > 0)
            data.reserve(size_t(std::min<int64_t>(left, int64_t(MostCodeBytes(count) + count / 254 + 2))));
    } catch (const EPxStreamError &) {
    }
    for (;;) {
        uint8_t n = 0;
        if (stream.Read(&n, 1) != 1 || n == 0)
            break;
        const size_t at = data.size();
        data.resize(at + n);
        const int64_t got = stream.Read(data.data() + at, n);
        if (got < n) {
            data.resize(at + size_t(got > 0 ? got : 0));
            break;
        }
    }
    if (data.empty() || !GIFLZWDecodeBuffer(data.data(), data.size(), minCodeSize, pixels, count)) {
        stream.Seek(start, TPxSeekOrigin::Begin);
        return false;
    }
    return true;
}

bool GIFLZWEncode(TPxStream &stream, int minCodeSize, const uint8_t *pixels, size_t count,
                  TPxProgressRec &)
{
    std::unique_ptr<uint8_t[]> codes(new uint8_t[MostCodeBytes(count)]);
    const size_t n = EncodeCodes(pixels, count, CodeSizeIn(minCodeSize), codes.get());
    std::unique_ptr<uint8_t[]> blocks(new uint8_t[n + n / 254 + 2]);
    uint8_t *o = blocks.get();
    for (size_t i = 0; i < n; i += 254) {
        const size_t k = std::min<size_t>(254, n - i);
        *o++ = uint8_t(k);
        std::memcpy(o, codes.get() + i, k);
        o += k;
    }
    *o++ = 0;
    return stream.WriteChecked(blocks.get(), int64_t(o - blocks.get()));
}
