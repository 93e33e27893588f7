#include "formats/TiffLzw.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr int kClear = 256;
constexpr int kEOI = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;
// Open hashing of (prefix, byte) pairs; more slots than the classic 5,003 keep probes short.
constexpr int kHashSize = 9001;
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

struct TIFFLZWEncodeState {
    TPxStream *Stream = nullptr;
    bool *Aborting = nullptr;
    int Width = 9;
    int MaxCode = 511;
    int Next = kFirstFree;
    bool ClearPending = false;
    uint32_t Acc = 0;
    int AccBits = 0;
    uint8_t Buf[254];
    int BufFill = 0;
    int Ent = -1;
    int32_t HashKey[kHashSize];
    uint16_t HashCode[kHashSize];

    void ClearHash() { std::fill(std::begin(HashKey), std::end(HashKey), -1); }

    void FlushBuf()
    {
        if (BufFill && !*Aborting && !Stream->WriteChecked(Buf, BufFill))
            *Aborting = true;
        BufFill = 0;
    }

    void Output(int code)
    {
        Acc = (Acc << Width) | uint32_t(code);
        AccBits += Width;
        while (AccBits >= 8) {
            AccBits -= 8;
            Buf[BufFill++] = uint8_t(Acc >> AccBits);
            if (BufFill == int(sizeof Buf))
                FlushBuf();
        }
        Acc &= (1u << AccBits) - 1;
        if (ClearPending) {
            Width = 9;
            MaxCode = 511;
            ClearPending = false;
        } else if (Next >= MaxCode && Width < 12) {
            ++Width;
            MaxCode = Width == 12 ? 4095 : (1 << Width) - 1;
        }
    }

    void Byte(int c)
    {
        if (Ent < 0) {
            Ent = c;
            return;
        }
        int32_t key = (int32_t(c) << 12) + Ent;
        int i = (c << 5) ^ Ent;
        if (HashKey[i] == key) {
            Ent = HashCode[i];
            return;
        }
        if (HashKey[i] >= 0) {
            int step = i == 0 ? 1 : kHashSize - i;
            do {
                i -= step;
                if (i < 0)
                    i += kHashSize;
                if (HashKey[i] == key) {
                    Ent = HashCode[i];
                    return;
                }
            } while (HashKey[i] >= 0);
        }
        Output(Ent);
        Ent = c;
        if (Next > 4093) {
            ClearHash();
            Next = kFirstFree;
            ClearPending = true;
            Output(kClear);
        } else {
            HashCode[i] = uint16_t(Next++);
            HashKey[i] = key;
        }
    }

    void Finish()
    {
        if (Ent >= 0)
            Output(Ent);
        Output(kEOI);
        if (AccBits > 0) {
            Buf[BufFill++] = uint8_t(Acc << (8 - AccBits));
            AccBits = 0;
            if (BufFill == int(sizeof Buf))
                FlushBuf();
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
    for (int64_t i = 0; i < length; ++i)
        state->Byte(row[i]);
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
    std::vector<size_t> offs(kTableSize);
    std::vector<uint16_t> lens(kTableSize);
    uint64_t acc = 0;
    int nbits = 0;
    int64_t pos = 0;
    int width = 9, next = kFirstFree, prev = -1;
    size_t prevOff = 0, prevLen = 0;
    while (fill < cap) {
        while (nbits < width && pos < length) {
            acc = acc << 8 | data[pos++];
            nbits += 8;
        }
        if (nbits < width)
            break; // out of codes: as the end of information
        int code = int((acc >> (nbits - width)) & ((1u << width) - 1));
        nbits -= width;
        if (code == kEOI)
            break;
        if (code == kClear) {
            width = 9;
            next = kFirstFree;
            prev = -1;
            continue;
        }
        size_t at = fill;
        size_t len;
        if (prev < 0) {
            if (code >= 256) {
                ok = false;
                break;
            }
            o[fill++] = uint8_t(code);
            len = 1;
        } else {
            if (code > next || next >= kTableSize) {
                ok = false;
                break;
            }
            if (code == next) {
                // The previous string and its own first byte.
                len = prevLen + 1;
                size_t n = std::min(prevLen, cap - fill);
                CopyString(o + fill, o + prevOff, n);
                fill += n;
                if (fill < cap)
                    o[fill++] = o[prevOff];
            } else if (code < 256) {
                len = 1;
                o[fill++] = uint8_t(code);
            } else {
                len = lens[size_t(code)];
                size_t n = std::min(len, cap - fill);
                CopyString(o + fill, o + offs[size_t(code)], n);
                fill += n;
            }
            // New entry: the previous string and the first byte of this one, which follows it.
            offs[size_t(next)] = prevOff;
            lens[size_t(next)] = uint16_t(prevLen + 1);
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
