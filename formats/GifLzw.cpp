#include "formats/GifLzw.h"

#include <algorithm>
#include <cstring>

#include "formats/ProgressRec.h"
#include "platform/bitmap/PxStream.h"

namespace {
constexpr int kMaxCodes = 4096;
constexpr int kHashSize = 5003; // prime a little above the table, as GIF encoders use
constexpr uint16_t kNoPrefix = 0xFFFF;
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

std::vector<uint8_t> GIFLZWEncodeBuffer(const uint8_t *pixels, size_t count, int minCodeSize)
{
    if (minCodeSize < 2)
        minCodeSize = 2;
    if (minCodeSize > 8)
        minCodeSize = 8;
    // Room for the worst case: every pixel a code of 12 bits, with the clear codes between
    // tables, so that the codes are stored without a size check each.
    std::vector<uint8_t> out(count * 2 + 64);
    uint8_t *o = out.data();
    const int clear = 1 << minCodeSize, eoi = clear + 1;
    int nbits = minCodeSize + 1;
    int maxcode = (1 << nbits) - 1;
    int freeEnt = clear + 2;
    uint64_t acc = 0;
    int nacc = 0;
    auto put = [&](int code) {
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
    static thread_local int32_t htab[kHashSize];
    static thread_local uint16_t codetab[kHashSize];
    std::memset(htab, 0xFF, sizeof htab);
    put(clear);
    const uint8_t mask = uint8_t(clear - 1);
    if (count > 0) {
        int ent = pixels[0] & mask;
        for (size_t i = 1; i < count; ++i) {
            const int c = pixels[i] & mask;
            const int32_t fcode = (int32_t(c) << 12) + ent;
            int h = (c << 4) ^ ent;
            if (htab[h] == fcode) {
                ent = codetab[h];
                continue;
            }
            if (htab[h] >= 0) {
                const int disp = h == 0 ? 1 : kHashSize - h;
                bool found = false;
                do {
                    h -= disp;
                    if (h < 0)
                        h += kHashSize;
                    if (htab[h] == fcode) {
                        ent = codetab[h];
                        found = true;
                        break;
                    }
                } while (htab[h] >= 0);
                if (found)
                    continue;
            }
            put(ent);
            widen();
            ent = c;
            if (freeEnt < kMaxCodes) {
                codetab[h] = uint16_t(freeEnt++);
                htab[h] = fcode;
            } else {
                std::memset(htab, 0xFF, sizeof htab);
                put(clear);
                freeEnt = clear + 2;
                nbits = minCodeSize + 1;
                maxcode = (1 << nbits) - 1;
            }
        }
        put(ent);
        widen();
    }
    put(eoi);
    for (; nacc > 0; nacc -= 8) {
        *o++ = uint8_t(acc);
        acc >>= 8;
    }
    out.resize(size_t(o - out.data()));
    return out;
}

bool GIFLZWDecode(TPxStream &stream, int minCodeSize, uint8_t *pixels, size_t count,
                  TPxProgressRec &)
{
    const int64_t start = stream.Position();
    if (minCodeSize < 2 || minCodeSize > 8)
        return false;
    std::vector<uint8_t> data;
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
    const std::vector<uint8_t> codes = GIFLZWEncodeBuffer(pixels, count, minCodeSize);
    std::vector<uint8_t> blocks;
    blocks.reserve(codes.size() + codes.size() / 254 + 2);
    for (size_t i = 0; i < codes.size(); i += 254) {
        const size_t n = std::min<size_t>(254, codes.size() - i);
        blocks.push_back(uint8_t(n));
        blocks.insert(blocks.end(), codes.begin() + int64_t(i), codes.begin() + int64_t(i + n));
    }
    blocks.push_back(0);
    return stream.WriteChecked(blocks.data(), int64_t(blocks.size()));
}
