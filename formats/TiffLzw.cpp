#include "formats/TiffLzw.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr int kClear = 256;
constexpr int kEOI = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;
constexpr int kHashSize = 5003;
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
        int i = (c << 4) ^ Ent;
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

std::vector<uint8_t> TIFFLZWDecodeBuffer(const uint8_t *data, int64_t length, int64_t maxOut, bool &ok)
{
    ok = true;
    std::vector<uint8_t> out;
    if (!data || length <= 0 || maxOut <= 0)
        return out;
    constexpr int64_t chunk = 4096;
    TIFFLZWDecodeState *st = nullptr;
    while (int64_t(out.size()) < maxOut) {
        const uint8_t *r = TIFFLZWDecode(data, length, chunk, st);
        if (!r) {
            ok = false;
            break;
        }
        // Only what the codes produced counts, not the zero fill after the end.
        int64_t real = st->Produced;
        out.insert(out.end(), r, r + std::min<int64_t>(real, maxOut - int64_t(out.size())));
        if (real < chunk)
            break;
    }
    TIFFLZWDecode(nullptr, 0, 0, st);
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
