#include "formats/CcittFax.h"

#include <algorithm>
#include <cstring>

namespace {

// Terminating codes 0..63, make-up codes 64..1728, then the extended make-up codes
// 1792..2560 shared by both colours; as bit strings.
const char *const kWhite[] = {
    "00110101", "000111", "0111", "1000", "1011", "1100", "1110", "1111", "10011", "10100", "00111", "01000",
    "001000", "000011", "110100", "110101", "101010", "101011", "0100111", "0001100", "0001000", "0010111",
    "0000011", "0000100", "0101000", "0101011", "0010011", "0100100", "0011000", "00000010", "00000011",
    "00011010", "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010", "00001011",
    "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000", "01011001", "01011010",
    "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
    // make-up 64..1728
    "11011", "10010", "010111", "0110111", "00110110", "00110111", "01100100", "01100101", "01101000",
    "01100111", "011001100", "011001101", "011010010", "011010011", "011010100", "011010101", "011010110",
    "011010111", "011011000", "011011001", "011011010", "011011011", "010011000", "010011001", "010011010",
    "011000", "010011011"};
const char *const kBlack[] = {
    "0000110111", "010", "11", "10", "011", "0011", "0010", "00011", "000101", "000100", "0000100", "0000101",
    "0000111", "00000100", "00000111", "000011000", "0000010111", "0000011000", "0000001000", "00001100111",
    "00001101000", "00001101100", "00000110111", "00000101000", "00000010111", "00000011000", "000011001010",
    "000011001011", "000011001100", "000011001101", "000001101000", "000001101001", "000001101010",
    "000001101011", "000011010010", "000011010011", "000011010100", "000011010101", "000011010110",
    "000011010111", "000001101100", "000001101101", "000011011010", "000011011011", "000001010100",
    "000001010101", "000001010110", "000001010111", "000001100100", "000001100101", "000001010010",
    "000001010011", "000000100100", "000000110111", "000000111000", "000000100111", "000000101000",
    "000001011000", "000001011001", "000000101011", "000000101100", "000001011010", "000001100110",
    "000001100111",
    // make-up 64..1728
    "0000001111", "000011001000", "000011001001", "000001011011", "000000110011", "000000110100",
    "000000110101", "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};
const char *const kExtended[] = {"00000001000", "00000001100", "00000001101", "000000010010", "000000010011",
                                 "000000010100", "000000010101", "000000010110", "000000010111",
                                 "000000011100", "000000011101", "000000011110", "000000011111"};
static_assert(sizeof kWhite / sizeof *kWhite == 91 && sizeof kBlack / sizeof *kBlack == 91);
static_assert(sizeof kExtended / sizeof *kExtended == 13);

// Two-dimensional mode codes in matching order.
const char *const kModes[13] = {"000000000000", "0001", "001", "0000010", "000010", "010", "1",
                                "011", "000011", "0000011", "0000001111", "000000001111", "000000000001"};

enum { kModeFill = 0, kModePass = 1, kModeHoriz = 2, kModeExt2D = 10, kModeExt1D = 11, kModeEOL = 12 };

struct TCode {
    uint16_t Len = 0;
    uint16_t Bits = 0;
};

TCode Parse(const char *s)
{
    TCode c;
    for (; *s; ++s) {
        c.Bits = uint16_t(c.Bits << 1 | (*s == '1'));
        ++c.Len;
    }
    return c;
}

constexpr int kLookBits = 13;
constexpr uint16_t kNone = 0xFFFF;

struct TTables {
    TCode Run[2][104];              // 0 white, 1 black; entries 0..103
    uint16_t Look[2][1 << kLookBits]; // entry | length << 8, kNone when no code
    TCode Mode[13];
    uint8_t ModeLook[1 << 12];      // mode entry by the next 12 bits
    uint8_t ModeLen[13];
    uint8_t Rev[256];
    // Run codes by the next 13 bits for the common case: run << 8 | terminating << 5 | length;
    // 0 where the slow path decides (no code, or eight leading zeros).
    uint32_t Fast[2][1 << kLookBits];
    bool Consistent = true;

    TTables()
    {
        for (int col = 0; col < 2; ++col) {
            const char *const *t = col ? kBlack : kWhite;
            for (int i = 0; i < 91; ++i)
                Run[col][i] = Parse(t[i]);
            for (int i = 0; i < 13; ++i)
                Run[col][91 + i] = Parse(kExtended[i]);
            std::fill(std::begin(Look[col]), std::end(Look[col]), kNone);
            for (int e = 0; e < 104; ++e) {
                TCode c = Run[col][e];
                int shift = kLookBits - c.Len;
                for (int s = 0; s < (1 << shift); ++s) {
                    uint16_t &slot = Look[col][(c.Bits << shift) | s];
                    if (slot != kNone)
                        Consistent = false;
                    slot = uint16_t(e | c.Len << 8);
                }
            }
        }
        for (int col = 0; col < 2; ++col)
            for (int i = 0; i < (1 << kLookBits); ++i) {
                uint16_t v = Look[col][i];
                int e = v & 0xFF;
                Fast[col][i] = v == kNone || (i >> (kLookBits - 8)) == 0
                                   ? 0
                                   : uint32_t(e < 64 ? e : (e - 63) * 64) << 8 | uint32_t(e < 64) << 5 | (v >> 8);
            }
        for (int m = 0; m < 13; ++m) {
            Mode[m] = Parse(kModes[m]);
            ModeLen[m] = uint8_t(Mode[m].Len);
        }
        std::fill(std::begin(ModeLook), std::end(ModeLook), uint8_t(kModeFill));
        // Later entries first so that the earlier ones win where patterns overlap.
        for (int m = 12; m >= 0; --m) {
            int shift = 12 - Mode[m].Len;
            for (int s = 0; s < (1 << shift); ++s)
                ModeLook[(Mode[m].Bits << shift) | s] = uint8_t(m);
        }
        for (int i = 0; i < 256; ++i) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b))
                    r |= 0x80 >> b;
            Rev[i] = uint8_t(r);
        }
    }
};

const TTables &T()
{
    static const TTables t;
    return t;
}

// Entry numbers past the standard codes.
enum { kEntryEOL = 104, kEntryNone = 128, kEntryEnd = 129 };

int RunOf(int e)
{
    if (e < 64)
        return e;
    if (e < 104)
        return (e - 63) * 64;
    if (e >= 105 && e <= 107)
        return -1;
    return -3;
}

// The next 32 bits at a bit position (inlined form of ReadCCITTWord).
inline uint32_t Peek(const uint8_t *data, int64_t length, int64_t bitPos, int fillOrder)
{
    int64_t byte = bitPos >> 3;
    int shift = int(bitPos & 7);
    if (fillOrder == 1 && byte >= 0 && byte + 8 <= length) {
        uint64_t v;
        std::memcpy(&v, data + byte, 8);
        v = __builtin_bswap64(v);
        return uint32_t((v << shift) >> 32);
    }
    uint64_t w = 0;
    const uint8_t *rev = fillOrder == 1 ? nullptr : T().Rev;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = byte + i < length && byte + i >= 0 ? data[byte + i] : 0;
        w = w << 8 | (rev ? rev[b] : b);
    }
    return uint32_t(w >> (8 - shift));
}

// A 64-bit window on the data, reloaded only when a read runs past it; reads as Peek.
struct TBits {
    const uint8_t *Data;
    int64_t Length;
    int FillOrder;
    uint64_t Win = 0;
    int64_t Base = 0; // bit position of the window's top bit, a multiple of 8

    TBits(const uint8_t *data, int64_t length, int fillOrder, int64_t pos)
        : Data(data), Length(length), FillOrder(fillOrder)
    {
        Load(pos);
    }
    void Load(int64_t pos)
    {
        int64_t byte = pos >> 3;
        Base = byte * 8;
        if (FillOrder == 1 && byte >= 0 && byte + 8 <= Length) {
            std::memcpy(&Win, Data + byte, 8);
            Win = __builtin_bswap64(Win);
            return;
        }
        const uint8_t *rev = FillOrder == 1 ? nullptr : T().Rev;
        Win = 0;
        for (int i = 0; i < 8; ++i) {
            uint8_t b = byte + i < Length && byte + i >= 0 ? Data[byte + i] : 0;
            Win = Win << 8 | (rev ? rev[b] : b);
        }
    }
    // The next 32 bits at a bit position.
    uint32_t Peek(int64_t pos)
    {
        uint64_t d = uint64_t(pos) - uint64_t(Base);
        if (d > 32) {
            Load(pos);
            d = uint64_t(pos) - uint64_t(Base);
        }
        return uint32_t((Win << d) >> 32);
    }
};

struct TDecoded {
    int Entry;
    int Len;
};

// The next run code of a colour at the bit position.
inline TDecoded DecodeRun(TBits &bits, int64_t pos, int colour)
{
    if (pos >= bits.Length * 8)
        return {kEntryEnd, 0};
    uint32_t w = bits.Peek(pos);
    if ((w >> 24) == 0) {
        // Eight or more zeros: fill and end-of-line patterns, never a run code.
        int lz = w ? __builtin_clz(w) : 32;
        if (lz >= 32)
            return {kEntryNone, 0};
        if (lz <= 10)
            return {105 + (lz - 8), lz + 1};
        if (lz == 11)
            return {kEntryEOL, 12};
        return {108 + (lz - 12), lz + 1};
    }
    uint16_t v = T().Look[colour][w >> (32 - kLookBits)];
    if (v == kNone)
        return {kEntryNone, 0};
    return {v & 0xFF, v >> 8};
}


} // namespace

uint32_t ReadCCITTWord(const uint8_t *data, int64_t length, int64_t bitPos, int fillOrder)
{
    return Peek(data, length, bitPos, fillOrder);
}

int FindNextColorChange(const uint8_t *row, int from, int width, int bit)
{
    if (from < 0) {
        if (bit == 1)
            return from;
        from = 0;
    }
    if (from >= width)
        return width;
    // Pixels of the wanted bit become 1 bits; whole 64-bit words are tested at once.
    const uint64_t flip = bit ? 0 : ~uint64_t(0);
    const int bytes = (width + 7) >> 3;
    int byte = from >> 3;
    uint64_t keep = ~uint64_t(0) >> (from & 7);
    while (byte + 8 <= bytes) {
        uint64_t v;
        std::memcpy(&v, row + byte, 8);
        v = (__builtin_bswap64(v) ^ flip) & keep;
        if (v) {
            int r = byte * 8 + __builtin_clzll(v);
            return r < width ? r : width;
        }
        keep = ~uint64_t(0);
        byte += 8;
    }
    uint8_t k8 = uint8_t(keep >> 56);
    for (; byte < bytes; ++byte) {
        uint8_t v = uint8_t((row[byte] ^ uint8_t(flip)) & k8);
        if (v) {
            int r = byte * 8 + __builtin_clz(uint32_t(v) << 24);
            return r < width ? r : width;
        }
        k8 = 0xFF;
    }
    return width;
}

void SetRowBitsBlack(uint8_t *row, int from, int count, int width)
{
    if (from < 0) {
        count += from;
        from = 0;
    }
    int end = int(std::min<int64_t>(int64_t(from) + count, width));
    if (end <= from)
        return;
    int fb = from >> 3, lb = (end - 1) >> 3;
    uint8_t first = uint8_t(0xFF >> (from & 7));
    uint8_t last = uint8_t(0xFF << (7 - ((end - 1) & 7)));
    if (fb == lb) {
        row[fb] &= uint8_t(~(first & last));
        return;
    }
    row[fb] &= uint8_t(~first);
    if (lb > fb + 1)
        std::memset(row + fb + 1, 0, size_t(lb - fb - 1));
    row[lb] &= uint8_t(~last);
}

int64_t DecodeMHRow(uint8_t *row, const uint8_t *data, int64_t length, int fillOrder, int64_t startBit,
                    int width)
{
    int bytes = (width + 7) / 8;
    std::memset(row, 0xFF, size_t(bytes));
    int colour = 0;
    int64_t d = 0;
    int64_t pos = startBit;
    int64_t mark = startBit;
    bool makeup = false;
    const int64_t endBit = length * 8;
    TBits bits(data, length, fillOrder, startBit);
    while (d < width || makeup) {
        TDecoded c = DecodeRun(bits, pos, colour);
        if (c.Entry == kEntryEnd) {
            // Out of data: the row ends as at an end of line.
            if (colour == 1 && d < width)
                SetRowBitsBlack(row, int(d), int(width - d), width);
            break;
        }
        if (c.Entry == kEntryNone) {
            ++pos;
            mark = pos;
            continue;
        }
        int run = RunOf(c.Entry);
        if (run == -3) {
            if (pos == mark) {
                pos += c.Len;
                mark = pos;
                continue;
            }
            if (colour == 1 && d < width)
                SetRowBitsBlack(row, int(d), int(width - d), width);
            pos += c.Len;
            break;
        }
        pos += c.Len;
        if (run >= 0) {
            if (colour == 1 && d < width)
                SetRowBitsBlack(row, int(d), int(std::min<int64_t>(run, width - d)), width);
            d += run;
        }
        if (c.Entry >= 64) {
            makeup = true;
        } else {
            makeup = false;
            colour ^= 1;
        }
        if (pos > endBit)
            pos = endBit;
    }
    return pos;
}

int64_t DecodeMHRowAligned(uint8_t *row, const uint8_t *data, int64_t length, int fillOrder, int width)
{
    int64_t bits = DecodeMHRow(row, data, length, fillOrder, 0, width);
    return std::min((bits + 7) / 8, length);
}

namespace {

// Clears the bits from..to-1 (0 <= from < to, in the row).
inline void ClearBits(uint8_t *row, int from, int to)
{
    int fb = from >> 3, lb = (to - 1) >> 3;
    uint8_t first = uint8_t(0xFF >> (from & 7));
    uint8_t last = uint8_t(0xFF << (7 - ((to - 1) & 7)));
    if (fb == lb) {
        row[fb] &= uint8_t(~(first & last));
        return;
    }
    row[fb] &= uint8_t(~first);
    row[lb] &= uint8_t(~last);
    // The whole bytes between; short runs (most of them) with two overlapping stores.
    uint8_t *m = row + fb + 1;
    int n = lb - fb - 1;
    static const uint64_t zero = 0;
    if (n >= 8 && n <= 16) {
        std::memcpy(m, &zero, 8);
        std::memcpy(m + n - 8, &zero, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(m, &zero, 4);
        std::memcpy(m + n - 4, &zero, 4);
    } else if (n > 16) {
        std::memset(m, 0, size_t(n));
    } else {
        for (int i = 0; i < n; ++i)
            m[i] = 0;
    }
}

// Writes the positions below width where a row (1 = white, white before the first pixel)
// changes colour, then width three times; returns how many changes there are.
// `out` holds width + 4 entries.
size_t ListColorChanges(const uint8_t *row, int width, int *out)
{
    size_t n = 0;
    const int bytes = (width + 7) >> 3;
    uint64_t prev = 1; // the pixel before each word
    for (int byte = 0; byte < bytes; byte += 8) {
        uint64_t v;
        if (byte + 8 <= bytes) {
            std::memcpy(&v, row + byte, 8);
            v = __builtin_bswap64(v);
        } else {
            v = 0;
            for (int i = 0; i < 8; ++i)
                v = v << 8 | (byte + i < bytes ? row[byte + i] : 0);
        }
        uint64_t t = v ^ (v >> 1 | prev << 63);
        prev = v & 1;
        const int base = byte * 8;
        if (width - base < 64)
            t &= width - base <= 0 ? 0 : ~(~uint64_t(0) >> (width - base));
        while (t) {
            int b = __builtin_clzll(t);
            out[n++] = base + b;
            t &= ~(uint64_t(1) << 63 >> b);
        }
    }
    out[n] = out[n + 1] = out[n + 2] = width;
    return n;
}

// The colour changes of the row a two-dimensional decode last wrote, so that the next
// row need not scan its reference row again. Trusted only for the row that follows it: the
// same reference buffer, unchanged, and the same data from the bit where that decode ended.
// A buffer alone says too little: a new strip's white reference row may be given memory the
// last strip's row had, with equal pixels but other coded changes.
struct TChangeCache {
    std::vector<int> Ref, Cur;      // -1, then a change list of width + 4 entries
    std::vector<uint8_t> Copy;      // the row the Cur list describes
    const uint8_t *Row = nullptr;
    int Width = -1;
    const uint8_t *Data = nullptr;  // the data that row was decoded from
    int64_t EndBit = -1;            // and the bit after it

    void Prepare(int width)
    {
        size_t n = size_t(std::max(width, 0)) + 5;
        if (Ref.size() < n) {
            Ref.resize(n);
            Cur.resize(n);
        }
        Ref[0] = Cur[0] = -1;
    }
    bool Matches(const uint8_t *row, int width, const uint8_t *data, int64_t startBit) const
    {
        return Row == row && Width == width && Data == data && EndBit == startBit &&
               std::memcmp(row, Copy.data(), Copy.size()) == 0;
    }
    void Invalidate() { Row = nullptr; }
    void Keep(const uint8_t *row, int bytes, int width, const uint8_t *data, int64_t endBit)
    {
        Copy.assign(row, row + bytes);
        Row = row;
        Width = width;
        Data = data;
        EndBit = endBit;
    }
};

// Reads one horizontal-mode run (make-up codes then a terminating code); -1 when a
// special or unknown code comes instead.
inline int64_t ReadHorizontalRun(const TTables &t, TBits &bits, int64_t &pos, int colour)
{
    int64_t total = 0;
    const int64_t endBit = bits.Length * 8;
    for (;;) {
        if (pos < endBit) {
            uint32_t f = t.Fast[colour][bits.Peek(pos) >> (32 - kLookBits)];
            if (f) {
                pos += f & 31;
                total += f >> 8;
                if (f & 32)
                    return total;
                continue;
            }
        }
        TDecoded c = DecodeRun(bits, pos, colour);
        if (c.Entry == kEntryEnd || c.Entry == kEntryNone)
            return -1;
        int run = RunOf(c.Entry);
        if (run == -3)
            return -1; // leave the end of line to end the row
        pos += c.Len;
        if (run < 0)
            return -1;
        total += run;
        if (c.Entry < 64)
            return total;
    }
}

} // namespace

int64_t DecodeCCITT2DRow(uint8_t *row, const uint8_t *data, int64_t length, bool eolMode, int fillOrder,
                         int64_t startBit, uint8_t *refRow, int width)
{
    const TTables &t = T();
    int bytes = (width + 7) / 8;
    std::memset(row, 0xFF, size_t(bytes));
    int a0 = -1;
    int colour = 0; // 0 white, 1 black
    int64_t pos = startBit;
    const int64_t endBit = length * 8;
    bool first = true;
    // Where the reference row changes colour, with the row end repeated after the last:
    // taken from the previous call when it decoded this very reference row, else scanned.
    thread_local TChangeCache cache;
    cache.Prepare(width);
    if (cache.Matches(refRow, width, data, startBit))
        std::swap(cache.Ref, cache.Cur);
    else
        ListColorChanges(refRow, width, cache.Ref.data() + 1);
    // changes[-1] is -1, below any a0, so that the search back needs no bound.
    const int *const changes = cache.Ref.data() + 1;
    cache.Invalidate();
    // The colour changes as coded, kept while they come left to right. Runs of no length stay
    // in the list: the next row's b1 and b2 count them, as every other decoder does, while a
    // list scanned from the pixels would lose them.
    int *const coded = cache.Cur.data() + 1;
    ptrdiff_t nCoded = 0; // coded[-1] is -1, below any change
    bool inOrder = true;
    // Without branches: changes past the list's room (runs of no length can repeat) overwrite
    // its last place and the list is not kept. Changes come in order but for the left
    // vertical codes, which check.
    const ptrdiff_t room = ptrdiff_t(width) + 1;
    auto change = [&](int x) { coded[std::min(nCoded++, room)] = x; };
    auto paint = [&](int64_t from, int64_t to) {
        if (from < 0)
            from = 0;
        if (to > width)
            to = width;
        if (to > from)
            ClearBits(row, int(from), int(to));
    };
    ptrdiff_t k = 0;
    TBits bits(data, length, fillOrder, pos);
    while (a0 < width && pos < endBit) {
        int64_t codeStart = pos;
        uint32_t w = bits.Peek(pos);
        int m = t.ModeLook[w >> 20];
        pos += t.ModeLen[m];
        bool eol = m == kModeEOL;
        if (m == kModeFill) {
            if (!eolMode)
                continue;
            // Fill zeros up to and including the next one bit make an end of line.
            while (pos < endBit && ((bits.Peek(pos) >> 31) & 1) == 0)
                ++pos;
            if (pos >= endBit)
                break;
            ++pos;
            eol = true;
        }
        if (eol) {
            if (first && eolMode) {
                if (pos >= endBit)
                    break;
                int tag = int(bits.Peek(pos) >> 31);
                ++pos;
                if (tag == 1) {
                    pos = DecodeMHRow(row, data, length, fillOrder, pos, width);
                    std::memcpy(refRow, row, size_t(bytes));
                    return pos;
                }
                first = false;
                continue;
            }
            if (colour == 1)
                paint(a0, width);
            pos = codeStart;
            break;
        }
        first = false;
        // b1: the first change of the reference row right of a0 to the other colour (even
        // entries of the change list turn black, odd ones white); b2 the change after it.
        // Horizontal mode needs neither.
        auto findB1 = [&] {
            while (changes[k - 1] > a0)
                --k;
            while (changes[k] <= a0) // stops at the row end after the last change, as a0 < width
                ++k;
            if (int(k & 1) != colour)
                ++k;
        };
        if (m == kModePass) {
            findB1();
            int b2 = changes[k + 1];
            if (colour == 1)
                paint(a0, b2);
            a0 = b2;
        } else if (m == kModeHoriz) {
            int64_t r1 = ReadHorizontalRun(t, bits, pos, colour);
            if (r1 < 0)
                continue;
            int64_t r2 = ReadHorizontalRun(t, bits, pos, colour ^ 1);
            if (r2 < 0)
                continue;
            int64_t s = std::max<int64_t>(a0, 0);
            if (colour == 1)
                paint(s, s + r1);
            else
                paint(s + r1, s + r1 + r2);
            a0 = int(std::min<int64_t>(s + r1 + r2, width));
            change(int(std::min<int64_t>(s + r1, width)));
            change(a0);
        } else if (m >= 3 && m <= 9) {
            findB1();
            int a1 = std::clamp(changes[k] + (m - 6), 0, width);
            if (colour == 1)
                paint(a0, a1);
            // V0 and the right codes land past a0, the last change; a left code may not.
            if (m < 6)
                inOrder &= a1 >= coded[std::min(nCoded - 1, room)];
            change(a1);
            a0 = a1;
            colour ^= 1;
        } else if (m == kModeExt2D || m == kModeExt1D) {
            // Uncompressed mode: pixels are passed over, none painted; the next row scans this one.
            inOrder = false;
            int64_t s = std::max<int64_t>(a0, 0);
            while (pos < endBit && s < width) {
                uint32_t u = bits.Peek(pos);
                int len = u ? __builtin_clz(u) + 1 : 33;
                if (len > 11) {
                    pos = std::min(pos + 11, endBit);
                    break;
                }
                pos += len;
                if (len <= 5) {
                    s += len;
                } else if (len == 6) {
                    s += 5;
                } else {
                    s += len - 7;
                    colour = pos < endBit ? int(bits.Peek(pos) >> 31) : 0;
                    ++pos;
                    break;
                }
            }
            a0 = int(std::min<int64_t>(s, width));
        }
    }
    std::memcpy(refRow, row, size_t(bytes));
    const int64_t end = std::min(pos, endBit);
    if (inOrder && nCoded <= room) {
        while (nCoded && coded[nCoded - 1] == width)
            --nCoded;
        coded[nCoded] = coded[nCoded + 1] = coded[nCoded + 2] = width;
        cache.Keep(refRow, bytes, width, data, end);
    }
    return end;
}

// ---- encoding ----

namespace {

struct TBitOut {
    std::vector<uint8_t> Buf;
    uint32_t Acc = 0;
    int N = 0;

    void Start(const TCCITTCarry &c)
    {
        Buf.clear();
        N = c.Bits;
        Acc = N ? uint32_t(c.Byte >> (8 - N)) : 0;
    }
    void Put(uint32_t bits, int len)
    {
        Acc = (Acc << len) | (bits & ((1u << len) - 1));
        N += len;
        while (N >= 8) {
            N -= 8;
            Buf.push_back(uint8_t(Acc >> N));
        }
        Acc &= (1u << N) - 1;
    }
    void Code(TCode c) { Put(c.Bits, c.Len); }
    void PadByte()
    {
        if (N)
            Put(0, 8 - N);
    }
    // Writes the whole bytes and keeps the rest in the carry.
    void Flush(TPxStream &s, int fillOrder, bool &aborting, TCCITTCarry &c)
    {
        if (fillOrder == 2)
            for (uint8_t &b : Buf)
                b = T().Rev[b];
        if (!Buf.empty() && !aborting && !s.WriteChecked(Buf.data(), int64_t(Buf.size())))
            aborting = true;
        Buf.clear();
        c.Bits = N;
        c.Byte = N ? uint8_t(Acc << (8 - N)) : 0;
    }
};

void WriteRun(TBitOut &o, int64_t run, int colour)
{
    const TTables &t = T();
    while (run >= 64) {
        if (run <= 2560) {
            int e = 63 + int(run / 64);
            o.Code(t.Run[colour][e]);
            run -= (run / 64) * 64;
        } else {
            o.Code(t.Run[colour][103]);
            run -= 2560;
        }
    }
    o.Code(t.Run[colour][run]);
}

// Encoder polarity: 1 black; a position below 0 reads as white (0).
int FindBit(const uint8_t *row, int from, int width, int bit)
{
    if (from < 0) {
        if (bit == 0)
            return from;
        from = 0;
    }
    return FindNextColorChange(row, from, width, bit);
}

} // namespace

namespace {

void Encode1D(TBitOut &o, const uint8_t *row, int width)
{
    int pos = 0;
    int colour = 0;
    while (pos < width) {
        int next = FindBit(row, pos, width, colour ^ 1);
        WriteRun(o, next - pos, colour);
        pos = next;
        colour ^= 1;
    }
    if (width <= 0)
        WriteRun(o, 0, 0);
}

void Encode2D(TBitOut &o, const uint8_t *row, const uint8_t *ref, int width)
{
    // Indexed by a1 - b1 + 3: three to the left .. three to the right.
    static const TCode vert[7] = {Parse("0000010"), Parse("000010"), Parse("010"), Parse("1"),
                                  Parse("011"), Parse("000011"), Parse("0000011")};
    static const TCode pass = Parse("0001"), horiz = Parse("001");
    int a0 = -1;
    int colour = 0;
    while (a0 < width) {
        int a1 = FindBit(row, a0 + 1, width, colour ^ 1);
        int b1 = FindBit(ref, FindBit(ref, a0, width, colour) + 1, width, colour ^ 1);
        int b2 = b1 >= width ? width : FindBit(ref, b1 + 1, width, colour);
        if (b2 < a1) {
            o.Code(pass);
            a0 = b2;
        } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
            o.Code(vert[a1 - b1 + 3]);
            a0 = a1;
            colour ^= 1;
        } else {
            int a2 = a1 >= width ? width : FindBit(row, a1 + 1, width, colour);
            o.Code(horiz);
            WriteRun(o, a1 - std::max(a0, 0), colour);
            WriteRun(o, a2 - a1, colour ^ 1);
            a0 = a2;
        }
    }
}

const TCode kEOLCode = {12, 1};

} // namespace

void EncodeMHRow(const uint8_t *row, int width, TPxStream &stream, int fillOrder, bool &aborting)
{
    TCCITTCarry c;
    TBitOut o;
    o.Start(c);
    Encode1D(o, row, width);
    o.PadByte();
    o.Flush(stream, fillOrder, aborting, c);
}

void EncodeCCITT1DRow(const uint8_t *row, int width, TPxStream &stream, int fillOrder, bool &aborting,
                      TCCITTCarry &carry)
{
    TBitOut o;
    o.Start(carry);
    Encode1D(o, row, width);
    o.Flush(stream, fillOrder, aborting, carry);
}

void EncodeCCITTG3(const uint8_t *row, int width, TPxStream &stream, int fillOrder, bool &aborting,
                   TCCITTCarry &carry)
{
    TBitOut o;
    o.Start(carry);
    size_t bytes = size_t((width + 7) / 8);
    if (!row) {
        o.Code(kEOLCode);
        o.PadByte();
        o.Flush(stream, fillOrder, aborting, carry);
        carry.Reset();
        return;
    }
    o.Code(kEOLCode);
    if (carry.Ref.empty()) {
        o.Put(1, 1);
        Encode1D(o, row, width);
    } else {
        o.Put(0, 1);
        Encode2D(o, row, carry.Ref.data(), width);
    }
    carry.Ref.assign(row, row + bytes);
    o.Flush(stream, fillOrder, aborting, carry);
}

void EncodeCCITTG4(const uint8_t *row, int width, TPxStream &stream, int fillOrder, bool &aborting,
                   TCCITTCarry &carry)
{
    TBitOut o;
    o.Start(carry);
    size_t bytes = size_t((width + 7) / 8);
    if (!row) {
        o.Code(kEOLCode);
        o.Code(kEOLCode);
        o.PadByte();
        o.Flush(stream, fillOrder, aborting, carry);
        carry.Reset();
        return;
    }
    if (carry.Ref.empty())
        carry.Ref.assign(bytes, 0);
    Encode2D(o, row, carry.Ref.data(), width);
    std::memcpy(carry.Ref.data(), row, bytes);
    o.Flush(stream, fillOrder, aborting, carry);
}

std::vector<uint8_t> DecodeCCITTStrip(const uint8_t *data, int64_t length, int compression, uint32_t t4Options,
                                      int fillOrder, int width, int rows)
{
    std::vector<uint8_t> out;
    if (width <= 0 || rows <= 0)
        return out;
    size_t bytes = size_t((width + 7) / 8);
    out.assign(bytes * size_t(rows), 0xFF);
    std::vector<uint8_t> ref(bytes, 0xFF);
    int64_t pos = 0;
    for (int y = 0; y < rows; ++y) {
        uint8_t *row = out.data() + size_t(y) * bytes;
        if (compression == 2) {
            int64_t used = pos < length ? DecodeMHRowAligned(row, data + pos, length - pos, fillOrder, width) : 0;
            if (pos >= length)
                break;
            pos += std::max<int64_t>(used, 1);
        } else if (compression == 3) {
            if (pos >= length * 8)
                break;
            pos = (t4Options & 1) ? DecodeCCITT2DRow(row, data, length, true, fillOrder, pos, ref.data(), width)
                                  : DecodeMHRow(row, data, length, fillOrder, pos, width);
        } else if (compression == 4) {
            if (pos >= length * 8)
                break;
            pos = DecodeCCITT2DRow(row, data, length, (t4Options & 4) != 0, fillOrder, pos, ref.data(), width);
        } else {
            break;
        }
    }
    return out;
}

std::vector<uint8_t> EncodeCCITTStrip(const uint8_t *rows, int width, int height, int compression, int fillOrder)
{
    TPxMemoryStream s;
    bool aborting = false;
    TCCITTCarry carry;
    size_t bytes = size_t((width + 7) / 8);
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = rows + size_t(y) * bytes;
        if (compression == 2)
            EncodeMHRow(row, width, s, fillOrder, aborting);
        else if (compression == 3)
            EncodeCCITTG3(row, width, s, fillOrder, aborting, carry);
        else
            EncodeCCITTG4(row, width, s, fillOrder, aborting, carry);
    }
    if (compression == 3)
        EncodeCCITTG3(nullptr, width, s, fillOrder, aborting, carry);
    else if (compression == 4)
        EncodeCCITTG4(nullptr, width, s, fillOrder, aborting, carry);
    return s.Data();
}

bool CCITTTablesConsistent()
{
    return T().Consistent;
}
