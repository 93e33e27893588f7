#include "formats/TiffLzw.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr int kClear = 256;
constexpr int kEOI = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;
} // namespace

// Strings are kept as (prefix code, last byte) chains with their length and first byte,
// and written backwards into the output, which needs no per-entry allocation.
struct TIFFLZWDecodeState {
    const uint8_t *Data = nullptr;
    int64_t Length = 0;
    uint64_t BitPos = 0;
    int64_t RowLen = 0;
    std::vector<uint8_t> Out;
    int64_t Fill = 0;
    bool Returned = false; // a row was handed out and must be dropped on the next call
    bool Ended = false;
    int64_t Produced = 0; // bytes of the current row that came from codes
    int Width = 9;
    int Next = kFirstFree;
    int Prev = -1;
    uint16_t Prefix[kTableSize];
    uint16_t Len[kTableSize];
    uint8_t Suffix[kTableSize];
    uint8_t First[kTableSize];

    void Reset()
    {
        Width = 9;
        Next = kFirstFree;
        Prev = -1;
    }

    int ReadCode()
    {
        uint64_t totalBits = uint64_t(Length) * 8;
        if (BitPos + uint64_t(Width) > totalBits)
            return -1;
        uint64_t byte = BitPos >> 3;
        uint32_t w = uint32_t(Data[byte]) << 16;
        if (byte + 1 < uint64_t(Length))
            w |= uint32_t(Data[byte + 1]) << 8;
        if (byte + 2 < uint64_t(Length))
            w |= Data[byte + 2];
        int shift = 24 - int(BitPos & 7) - Width;
        BitPos += uint64_t(Width);
        return int((w >> shift) & ((1u << Width) - 1));
    }

    // Appends the string of `code` (defined) to the output.
    void Emit(int code)
    {
        int n = code < 256 ? 1 : Len[code];
        uint8_t *p = Out.data() + Fill + n - 1;
        while (code >= 256) {
            *p-- = Suffix[code];
            code = Prefix[code];
        }
        *p = uint8_t(code);
        Fill += n;
    }
    int FirstOf(int code) const { return code < 256 ? code : First[code]; }
    int LenOf(int code) const { return code < 256 ? 1 : Len[code]; }

    // False on table overflow.
    bool Add(int prefix, int byte)
    {
        if (Next >= kTableSize)
            return false;
        Prefix[Next] = uint16_t(prefix);
        Suffix[Next] = uint8_t(byte);
        First[Next] = uint8_t(FirstOf(prefix));
        Len[Next] = uint16_t(LenOf(prefix) + 1);
        ++Next;
        if (Next == 511)
            Width = 10;
        else if (Next == 1023)
            Width = 11;
        else if (Next == 2047)
            Width = 12;
        return true;
    }

    // Decodes until a row is available; false on corrupt data.
    bool FillRow()
    {
        while (Fill < RowLen && !Ended) {
            int code = ReadCode();
            if (code < 0 || code == kEOI) {
                Ended = true;
                break;
            }
            if (code == kClear) {
                Reset();
                continue;
            }
            if (Prev < 0) {
                // First code after a Clear, or of a strip that has none (some writers
                // leave it out): a plain byte, nothing to add.
                if (code >= 256)
                    return false;
                Emit(code);
                Prev = code;
                continue;
            }
            if (code < Next) {
                Emit(code);
                if (!Add(Prev, FirstOf(code)))
                    return false;
            } else if (code == Next) {
                if (!Add(Prev, FirstOf(Prev)))
                    return false;
                Emit(code);
            } else {
                return false;
            }
            Prev = code;
        }
        Produced = std::min(Fill, RowLen);
        if (Fill < RowLen) {
            // The strip ran out: the rest of the row stays zero.
            std::memset(Out.data() + Fill, 0, size_t(RowLen - Fill));
            Fill = RowLen;
        }
        return true;
    }
};

const uint8_t *TIFFLZWDecode(const uint8_t *data, int64_t stripLength, int64_t rowLength,
                             TIFFLZWDecodeState *&state)
{
    if (state && !data) {
        delete state;
        state = nullptr;
        return nullptr;
    }
    if (!state) {
        if (!data || rowLength <= 0 || stripLength < 0)
            return nullptr;
        state = new TIFFLZWDecodeState;
        state->Data = data;
        state->Length = stripLength;
        state->RowLen = rowLength;
        // One row plus the longest string a code can add.
        state->Out.resize(size_t(rowLength) + kTableSize + 4);
    } else if (state->Returned) {
        int64_t left = state->Fill - state->RowLen;
        if (left > 0)
            std::memmove(state->Out.data(), state->Out.data() + state->RowLen, size_t(left));
        state->Fill = std::max<int64_t>(left, 0);
    }
    state->Returned = false;
    if (!state->FillRow())
        return nullptr;
    state->Returned = true;
    return state->Out.data();
}

namespace {
// The encoder's dictionary: open addressing with linear probing over a table four times the
// number of codes. A slot packs the (byte << 12 | prefix) key above the 12-bit code; all ones
// is empty (no key reaches it: codes stop at 4,093).
constexpr int kSlotBits = 14;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;
constexpr int kOutBuf = 4096;

// The byte's part is known before the prefix is, so a shift and one xor is all the lookup
// waits for; low prefix bits stay apart, the rest mix with the byte.
inline uint32_t SlotOf(uint32_t c, uint32_t ent) { return ((c << 12 | ent) * 2654435761u) >> (32 - kSlotBits); }

inline void PutBE32(uint8_t *p, uint32_t v)
{
    uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    std::memcpy(p, b, 4);
}
} // namespace

struct TIFFLZWEncodeState {
    TPxStream *Stream = nullptr;
    bool *Aborting = nullptr;
    int Width = 9;
    int MaxCode = 511;
    int Next = kFirstFree;
    uint64_t Acc = 0; // the low AccBits bits are pending, most significant first
    int AccBits = 0;
    int BufFill = 0;
    int Ent = -1;
    uint8_t Buf[kOutBuf + 8];
    uint32_t Slots[1u << kSlotBits];

    void ClearHash() { std::memset(Slots, 0xFF, sizeof Slots); }

    void FlushBuf()
    {
        if (BufFill && !*Aborting && !Stream->WriteChecked(Buf, BufFill))
            *Aborting = true;
        BufFill = 0;
    }

    // Writes one code at the current width, then moves the width: back to 9 after Clear,
    // one up when the next code would not fit.
    static inline void Put(uint32_t code, uint64_t &acc, int &bits, int &width, int &maxCode, int next,
                           uint8_t *buf, int &fill)
    {
        acc = (acc << width) | code;
        bits += width;
        if (bits >= 32) {
            bits -= 32;
            PutBE32(buf + fill, uint32_t(acc >> bits));
            fill += 4;
        }
        if (code == uint32_t(kClear)) {
            width = 9;
            maxCode = 511;
        } else if (next >= maxCode && width < 12) {
            ++width;
            maxCode = width == 12 ? 4095 : (1 << width) - 1;
        }
    }

    void Output(int code)
    {
        Put(uint32_t(code), Acc, AccBits, Width, MaxCode, Next, Buf, BufFill);
        if (BufFill >= kOutBuf)
            FlushBuf();
    }

    // The coding loop keeps everything in locals: stores to the byte buffer would otherwise
    // make the compiler reload the members after every byte.
    void Bytes(const uint8_t *p, const uint8_t *end)
    {
        if (p == end)
            return;
        int ent = Ent;
        if (ent < 0)
            ent = *p++;
        uint64_t acc = Acc;
        int bits = AccBits, width = Width, maxCode = MaxCode, next = Next, fill = BufFill;
        uint8_t *buf = Buf;
        uint32_t *slots = Slots;
        while (p < end) {
            uint32_t c = *p++;
            uint32_t key = (c << 12) | uint32_t(ent);
            uint32_t i = SlotOf(c, uint32_t(ent));
            uint32_t e;
            for (;;) {
                e = slots[i];
                if (e == kEmptySlot || (e >> 12) == key)
                    break;
                i = (i + 1) & kSlotMask;
            }
            if (e != kEmptySlot) {
                ent = int(e & 0xFFF);
                continue;
            }
            Put(uint32_t(ent), acc, bits, width, maxCode, next, buf, fill);
            ent = int(c);
            if (next > 4093) {
                ClearHash();
                next = kFirstFree;
                Put(uint32_t(kClear), acc, bits, width, maxCode, next, buf, fill);
            } else {
                slots[i] = key << 12 | uint32_t(next++);
            }
            if (fill >= kOutBuf) {
                BufFill = fill;
                FlushBuf();
                fill = 0;
            }
        }
        Ent = ent;
        Acc = acc;
        AccBits = bits;
        Width = width;
        MaxCode = maxCode;
        Next = next;
        BufFill = fill;
    }

    void Finish()
    {
        if (Ent >= 0)
            Output(Ent);
        Output(kEOI);
        while (AccBits >= 8) {
            AccBits -= 8;
            Buf[BufFill++] = uint8_t(Acc >> AccBits);
        }
        if (AccBits > 0) {
            Buf[BufFill++] = uint8_t(Acc << (8 - AccBits));
            AccBits = 0;
        }
        FlushBuf();
    }
};

void TIFFLZWEncode(const uint8_t *row, int64_t length, TPxStream &stream, TIFFLZWEncodeState *&state,
                   bool &aborting)
{
    if (!row) {
        if (!state) {
            // An empty strip still carries Clear and end of information.
            state = new TIFFLZWEncodeState;
            state->Stream = &stream;
            state->Aborting = &aborting;
            state->ClearHash();
            state->Output(kClear);
        }
        state->Aborting = &aborting;
        state->Finish();
        delete state;
        state = nullptr;
        return;
    }
    if (!state) {
        state = new TIFFLZWEncodeState;
        state->Stream = &stream;
        state->ClearHash();
        state->Aborting = &aborting;
        state->Output(kClear);
    }
    state->Aborting = &aborting;
    state->Stream = &stream;
    if (length > 0)
        state->Bytes(row, row + length);
}

namespace {
// Copies an earlier run of the output forward in 8-byte words. The source ends at or before
// the destination, so a word never reads a byte this copy has changed within the run; the
// bytes written past n are overwritten by what follows (the buffer has 8 bytes of slack).
inline void CopyString(uint8_t *dst, const uint8_t *src, size_t n)
{
    for (size_t i = 0; i < n; i += 8) {
        uint64_t w;
        std::memcpy(&w, src + i, 8);
        std::memcpy(dst + i, &w, 8);
    }
}
} // namespace

std::vector<uint8_t> TIFFLZWDecodeBuffer(const uint8_t *data, int64_t length, int64_t maxOut, bool &ok)
{
    // The whole output stays in memory, so every code's string is a run of earlier output:
    // a code is its (offset, length) there and decoding is a copy.
    ok = true;
    std::vector<uint8_t> out;
    if (!data || length <= 0 || maxOut <= 0)
        return out;
    // No strip gives more than 4,096 bytes a 9-bit code; a larger claim is never allocated.
    maxOut = std::min<int64_t>(maxOut, (length * 8 / 9 + 1) * 4096);
    // Eight bytes of slack let strings be copied in whole words.
    out.resize(size_t(maxOut) + 8);
    uint8_t *o = out.data();
    size_t fill = 0, cap = size_t(maxOut);
    // Only entries below `next` are ever read, and each is written before `next` passes it.
    size_t offs[kTableSize];
    uint16_t lens[kTableSize];
    const uint64_t totalBits = uint64_t(length) * 8;
    // Codes are read from a 32-bit big-endian window while four bytes remain, so the hot
    // path has no per-byte test.
    const uint64_t fastBits = length >= 4 ? uint64_t(length - 4) * 8 : 0;
    uint64_t bitPos = 0;
    int width = 9, next = kFirstFree, prev = -1;
    size_t prevOff = 0, prevLen = 0;
    while (fill < cap) {
        int code;
        if (bitPos <= fastBits && length >= 4) {
            const uint8_t *q = data + (bitPos >> 3);
            uint32_t win = uint32_t(q[0]) << 24 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | q[3];
            code = int((win << (bitPos & 7)) >> (32 - width));
        } else {
            if (bitPos + uint64_t(width) > totalBits)
                break; // out of codes: as the end of information
            uint64_t byte = bitPos >> 3;
            uint32_t win = 0;
            for (int k = 0; k < 4; ++k)
                win = win << 8 | (byte + uint64_t(k) < uint64_t(length) ? data[byte + uint64_t(k)] : 0);
            code = int((win << (bitPos & 7)) >> (32 - width));
        }
        bitPos += uint64_t(width);
        if (code == kEOI)
            break;
        if (code == kClear) {
            width = 9;
            next = kFirstFree;
            prev = -1;
            continue;
        }
        if (prev >= 0 && next >= kTableSize) {
            ok = false; // a full table takes no further entry: only Clear may follow
            break;
        }
        size_t at = fill;
        size_t len;
        if (code < 256) {
            len = 1;
            o[fill++] = uint8_t(code);
        } else if (prev < 0) {
            ok = false;
            break;
        } else if (code < next) {
            len = lens[code];
            size_t n = std::min(len, cap - fill);
            CopyString(o + fill, o + offs[code], n);
            fill += n;
        } else if (code == next) {
            // The previous string and its own first byte.
            len = prevLen + 1;
            size_t n = std::min(prevLen, cap - fill);
            CopyString(o + fill, o + prevOff, n);
            fill += n;
            if (fill < cap)
                o[fill++] = o[prevOff];
        } else {
            ok = false;
            break;
        }
        if (prev >= 0) {
            // New entry: the previous string and the first byte of this one, which follows it.
            offs[next] = prevOff;
            lens[next] = uint16_t(prevLen + 1);
            ++next;
            if (next == 511)
                width = 10;
            else if (next == 1023)
                width = 11;
            else if (next == 2047)
                width = 12;
        }
        prev = code;
        prevOff = at;
        prevLen = len;
    }
    out.resize(fill);
    return out;
}

std::vector<uint8_t> TIFFLZWEncodeBuffer(const uint8_t *data, int64_t length)
{
    TPxMemoryStream s;
    bool abort = false;
    TIFFLZWEncodeState *st = nullptr;
    if (length > 0)
        TIFFLZWEncode(data, length, s, st, abort);
    TIFFLZWEncode(nullptr, 0, s, st, abort);
    return s.Data();
}

bool TIFFLZWStripDecode(const uint8_t *in, size_t inSize, std::vector<uint8_t> &out, size_t expected)
{
    bool ok = true;
    out = TIFFLZWDecodeBuffer(in, int64_t(inSize), int64_t(expected), ok);
    return ok;
}

bool TIFFLZWStripEncode(const uint8_t *in, size_t inSize, std::vector<uint8_t> &out)
{
    out = TIFFLZWEncodeBuffer(in, int64_t(inSize));
    return true;
}
