#include "formats/TiffTags.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

int TIFFTypeSize(uint16_t type)
{
    static const int sizes[13] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type <= 12 ? sizes[type] : 1;
}

namespace {

// Stream size without letting an exception out of a broken stream.
int64_t SafeSize(TPxStream &s)
{
    try {
        return s.Size();
    } catch (...) {
        return 0;
    }
}

// Reads at an absolute position; returns bytes read, the rest of `out` zeroed.
int64_t ReadAbs(TPxStream &s, int64_t pos, void *out, int64_t size)
{
    if (size <= 0)
        return 0; // also keeps an empty buffer's null pointer away from memset
    std::memset(out, 0, size_t(size));
    if (pos < 0)
        return 0;
    int64_t total = SafeSize(s);
    if (pos >= total)
        return 0;
    s.SetPosition(pos);
    int64_t want = std::min(size, total - pos);
    int64_t got = s.Read(out, want);
    return got < 0 ? 0 : got;
}

} // namespace

uint16_t TIFFTagDirectory::U16(const uint8_t *p) const
{
    return Intel ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}

uint32_t TIFFTagDirectory::U32(const uint8_t *p) const
{
    return Intel ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                 : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool TIFFTagDirectory::ReadAt(uint64_t offset, void *out, uint64_t size) const
{
    if (!Stream) {
        std::memset(out, 0, size_t(size));
        return false;
    }
    uint64_t pos = uint64_t(Base) + offset;
    if (pos > uint64_t(INT64_MAX)) {
        std::memset(out, 0, size_t(size));
        return false;
    }
    return ReadAbs(*Stream, int64_t(pos), out, int64_t(size)) > 0;
}

bool TIFFTagDirectory::ReadEntries(uint32_t offset)
{
    Entries.clear();
    if (!Stream)
        return false;
    uint8_t cnt[2];
    int64_t pos = Base + int64_t(offset);
    if (ReadAbs(*Stream, pos, cnt, 2) != 2)
        return false;
    uint16_t n = U16(cnt);
    std::vector<uint8_t> raw(size_t(n) * 12);
    if (n && ReadAbs(*Stream, pos + 2, raw.data(), int64_t(raw.size())) != int64_t(raw.size()))
        return false;
    Entries.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t *p = raw.data() + i * 12;
        TIFFTagEntry &e = Entries[i];
        e.Tag = U16(p);
        e.Type = U16(p + 2);
        e.Count = U32(p + 4);
        e.Value = U32(p + 8);
        std::memcpy(e.Raw, p + 8, 4);
    }
    return true;
}

const TIFFTagEntry *TIFFTagDirectory::Find(uint16_t tag) const
{
    int i = FindTIFFTag(tag);
    return i < 0 ? nullptr : &Entries[size_t(i)];
}

int TIFFTagDirectory::FindTIFFTag(uint16_t tag) const
{
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i].Tag == tag)
            return int(i);
    return -1;
}

uint32_t TIFFTagDirectory::GetTIFFTagCount(uint16_t tag) const
{
    const TIFFTagEntry *e = Find(tag);
    return e ? e->Count : 0;
}

uint16_t TIFFTagDirectory::GetTIFFTagType(uint16_t tag) const
{
    const TIFFTagEntry *e = Find(tag);
    return e ? e->Type : 0;
}

uint32_t TIFFTagDirectory::GetTIFFTagValue(uint16_t tag, uint32_t def) const
{
    const TIFFTagEntry *e = Find(tag);
    if (!e)
        return def;
    if (e->Type == tiffSHORT || e->Type == tiffSSHORT)
        return U16(e->Raw);
    if ((e->Type == tiffBYTE || e->Type == tiffUNDEFINED || e->Type == tiffSBYTE) && e->Count >= 1 && e->Count <= 4)
        return e->Raw[0];
    return e->Value;
}

uint32_t TIFFTagDirectory::GetTIFFTagInteger(uint16_t tag, uint32_t index) const
{
    const TIFFTagEntry *e = Find(tag);
    if (!e || index >= e->Count)
        return 0;
    int size;
    switch (e->Type) {
    case tiffBYTE: case tiffSBYTE: case tiffUNDEFINED: size = 1; break;
    case tiffSHORT: case tiffSSHORT: size = 2; break;
    case tiffLONG: case tiffSLONG: size = 4; break;
    default: return 0;
    }
    uint8_t buf[4];
    const uint8_t *p;
    if (e->Inline()) {
        p = e->Raw + index * uint32_t(size);
    } else {
        ReadAt(uint64_t(e->Value) + uint64_t(index) * uint64_t(size), buf, uint64_t(size));
        p = buf;
    }
    return size == 1 ? p[0] : size == 2 ? U16(p) : U32(p);
}

double TIFFTagDirectory::GetTIFFTagRationalAt(uint16_t tag, uint32_t index) const
{
    const TIFFTagEntry *e = Find(tag);
    if (!e || index >= e->Count)
        return 0;
    if (e->Type != tiffRATIONAL && e->Type != tiffSRATIONAL) {
        // Writers sometimes store resolutions as integers; take them as they are.
        if (e->Type == tiffSHORT || e->Type == tiffLONG || e->Type == tiffBYTE)
            return double(GetTIFFTagInteger(tag, index));
        return 0;
    }
    uint8_t buf[8];
    ReadAt(uint64_t(e->Value) + uint64_t(index) * 8, buf, 8);
    int32_t num = int32_t(U32(buf));
    int32_t den = int32_t(U32(buf + 4));
    if (e->Type == tiffRATIONAL) {
        // Unsigned halves: a value above 2^31 is not negative.
        uint32_t un = U32(buf), ud = U32(buf + 4);
        return double(un) / double(ud ? ud : 1);
    }
    return double(num) / double(den ? den : 1);
}

std::vector<uint32_t> TIFFTagDirectory::GetTIFFTagArray(uint16_t tag, uint32_t maxCount) const
{
    std::vector<uint32_t> out;
    const TIFFTagEntry *e = Find(tag);
    if (!e || e->Count == 0)
        return out;
    int size;
    switch (e->Type) {
    case tiffBYTE: case tiffSBYTE: case tiffUNDEFINED: size = 1; break;
    case tiffSHORT: case tiffSSHORT: size = 2; break;
    case tiffLONG: case tiffSLONG: size = 4; break;
    default: return out;
    }
    uint64_t count = std::min<uint64_t>(e->Count, maxCount);
    if (e->Inline()) {
        out.resize(size_t(count));
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t *p = e->Raw + i * uint32_t(size);
            out[i] = size == 1 ? p[0] : size == 2 ? U16(p) : U32(p);
        }
        return out;
    }
    // Only what lies inside the stream can be real; cut the count before allocating.
    int64_t total = Stream ? SafeSize(*Stream) : 0;
    int64_t start = Base + int64_t(e->Value);
    if (start >= total)
        return out;
    count = std::min<uint64_t>(count, uint64_t(total - start) / uint64_t(size));
    std::vector<uint8_t> raw(size_t(count) * size_t(size));
    ReadAbs(*Stream, start, raw.data(), int64_t(raw.size()));
    out.resize(size_t(count));
    for (size_t i = 0; i < count; ++i) {
        const uint8_t *p = raw.data() + i * size_t(size);
        out[i] = size == 1 ? p[0] : size == 2 ? U16(p) : U32(p);
    }
    return out;
}

std::vector<uint8_t> TIFFTagDirectory::GetTIFFTagBytes(uint16_t tag, uint64_t maxBytes) const
{
    std::vector<uint8_t> out;
    const TIFFTagEntry *e = Find(tag);
    if (!e || e->Count == 0)
        return out;
    uint64_t size = std::min(e->DataSize(), maxBytes);
    if (e->Inline()) {
        out.assign(e->Raw, e->Raw + size);
        return out;
    }
    int64_t total = Stream ? SafeSize(*Stream) : 0;
    int64_t start = Base + int64_t(e->Value);
    if (start >= total)
        return out;
    size = std::min<uint64_t>(size, uint64_t(total - start));
    out.resize(size_t(size));
    ReadAbs(*Stream, start, out.data(), int64_t(size));
    return out;
}

std::string TIFFTagDirectory::GetTIFFTagString(uint16_t tag) const
{
    const TIFFTagEntry *e = Find(tag);
    if (!e || e->Count >= 0x100000)
        return {};
    std::vector<uint8_t> b = GetTIFFTagBytes(tag);
    if (e->Count <= 4)
        b.assign(e->Raw, e->Raw + std::min<uint32_t>(e->Count, 4));
    // Text ends at the first zero; what follows it is padding.
    auto z = std::find(b.begin(), b.end(), uint8_t(0));
    return std::string(b.begin(), z);
}

std::u16string TIFFTagDirectory::GetTIFFTagWideString(uint16_t tag) const
{
    const TIFFTagEntry *e = Find(tag);
    if (!e || e->Count >= 0xFFFFF)
        return {};
    std::vector<uint8_t> b = GetTIFFTagBytes(tag);
    if (e->Type != tiffBYTE && e->Type != tiffUNDEFINED && e->Type != tiffSHORT)
        return {};
    std::u16string s;
    size_t n = b.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        // The Windows fields are UTF-16 little-endian whatever the file's byte order.
        char16_t c = char16_t(b[2 * i] | b[2 * i + 1] << 8);
        if (e->Type == tiffSHORT)
            c = char16_t(U16(&b[2 * i]));
        if (c == 0)
            break;
        s.push_back(c);
    }
    return s;
}

bool ReadTIFFHeader(TPxStream &stream, bool &intel, uint32_t &firstOffset)
{
    uint8_t h[8];
    if (stream.Read(h, 8) != 8)
        return false;
    if (h[0] == 'I' && h[1] == 'I')
        intel = true;
    else if (h[0] == 'M' && h[1] == 'M')
        intel = false;
    else
        return false;
    firstOffset = intel ? uint32_t(h[4]) | uint32_t(h[5]) << 8 | uint32_t(h[6]) << 16 | uint32_t(h[7]) << 24
                        : uint32_t(h[4]) << 24 | uint32_t(h[5]) << 16 | uint32_t(h[6]) << 8 | uint32_t(h[7]);
    return true;
}

bool ReadTIFFDirectory(int pageIndex, uint32_t firstOffset, TIFFTagDirectory &dir, int &count)
{
    count = 0;
    bool found = false;
    if (!dir.Stream)
        return false;
    TPxStream &s = *dir.Stream;
    int64_t total = SafeSize(s);
    std::set<uint32_t> seen;
    uint32_t o = firstOffset;
    int n = 0;
    while (o != 0) {
        if (!seen.insert(o).second)
            break; // back to a directory already counted
        int64_t pos = dir.Base + int64_t(o);
        uint8_t cnt[2];
        if (ReadAbs(s, pos, cnt, 2) != 2)
            break;
        uint16_t entries = dir.U16(cnt);
        int64_t nextPos = pos + 2 + int64_t(entries) * 12;
        if (nextPos > total)
            break; // entries cut off: not a directory
        if (n == pageIndex) {
            if (!dir.ReadEntries(o))
                break;
            found = true;
        }
        uint8_t nb[4];
        bool haveNext = ReadAbs(s, nextPos, nb, 4) == 4;
        uint32_t next = haveNext ? dir.U32(nb) : 0;
        int64_t nextAbs = dir.Base + int64_t(next);
        if (next == o || nextAbs < dir.Base + 8 || nextAbs >= total)
            next = 0;
        ++n;
        o = next;
    }
    count = n;
    return found;
}

std::vector<uint32_t> ListTIFFDirectories(TPxStream &stream, int64_t base, bool intel, uint32_t firstOffset)
{
    std::vector<uint32_t> out;
    TIFFTagDirectory dir;
    dir.Stream = &stream;
    dir.Base = base;
    dir.Intel = intel;
    int64_t total = SafeSize(stream);
    std::set<uint32_t> seen;
    uint32_t o = firstOffset;
    while (o != 0 && seen.insert(o).second) {
        int64_t pos = base + int64_t(o);
        uint8_t cnt[2];
        if (ReadAbs(stream, pos, cnt, 2) != 2)
            break;
        int64_t nextPos = pos + 2 + int64_t(dir.U16(cnt)) * 12;
        if (nextPos > total)
            break;
        out.push_back(o);
        uint8_t nb[4];
        uint32_t next = ReadAbs(stream, nextPos, nb, 4) == 4 ? dir.U32(nb) : 0;
        int64_t nextAbs = base + int64_t(next);
        if (next == o || nextAbs < base + 8 || nextAbs >= total)
            next = 0;
        o = next;
    }
    return out;
}

bool IsTIFFStream(TPxStream &stream)
{
    int64_t start = stream.Position();
    int64_t total = SafeSize(stream);
    bool ok = false;
    if (total - start > 8) {
        uint8_t h[9];
        if (stream.Read(h, 9) == 9) {
            if (h[0] == 'I' && h[1] == 'I') {
                uint32_t o = uint32_t(h[4]) | uint32_t(h[5]) << 8 | uint32_t(h[6]) << 16 | uint32_t(h[7]) << 24;
                ok = int64_t(o) < total;
            } else if (h[0] == 'M' && h[1] == 'M') {
                uint32_t o = uint32_t(h[4]) << 24 | uint32_t(h[5]) << 16 | uint32_t(h[6]) << 8 | uint32_t(h[7]);
                ok = int64_t(o) < total && h[8] != 0xBA;
            }
        }
    }
    stream.SetPosition(start);
    return ok;
}

bool IsDNGStream(TPxStream &stream)
{
    int64_t start = stream.Position();
    bool ok = false;
    stream.SetPosition(0);
    TIFFTagDirectory dir;
    uint32_t first = 0;
    if (ReadTIFFHeader(stream, dir.Intel, first) && first != 0) {
        dir.Stream = &stream;
        dir.Base = 0;
        if (dir.ReadEntries(first)) {
            int i = dir.FindTIFFTag(50706);
            ok = i >= 0 && dir.Entries[size_t(i)].Type == tiffBYTE && dir.Entries[size_t(i)].Count == 4;
        }
    }
    stream.SetPosition(start);
    return ok;
}

int GetTIFFPageCount(TPxStream &stream)
{
    int64_t base = stream.Position();
    TIFFTagDirectory dir;
    uint32_t first = 0;
    if (!ReadTIFFHeader(stream, dir.Intel, first) || first == 0)
        return 0;
    dir.Stream = &stream;
    dir.Base = base;
    int count = 0;
    ReadTIFFDirectory(-1, first, dir, count);
    return count;
}

// ---- writing ----

void TTIFFTagList::Write(const void *data, int64_t size)
{
    if (Aborting_ || size <= 0)
        return;
    if (!Stream_.WriteChecked(data, size))
        Aborting_ = true;
}

void TTIFFTagList::PadEven()
{
    if ((Stream_.Position() - Base) & 1) {
        uint8_t z = 0;
        Write(&z, 1);
    }
}

uint32_t TTIFFTagList::Offset()
{
    int64_t p = Stream_.Position() - Base;
    if (p < 0 || p > int64_t(UINT32_MAX)) {
        Aborting_ = true;
        return 0;
    }
    return uint32_t(p);
}

bool TTIFFTagList::Has(uint16_t tag) const
{
    for (const TIFFTagEntry &e : Entries_)
        if (e.Tag == tag)
            return true;
    return false;
}

void TTIFFTagList::AddTIFFData(uint16_t tag, uint16_t type, uint32_t count, const void *data, uint64_t size,
                               bool evenStart)
{
    TIFFTagEntry e;
    e.Tag = tag;
    e.Type = type;
    e.Count = count;
    if (size <= 4) {
        if (size)
            std::memcpy(e.Raw, data, size_t(size));
    } else {
        if (evenStart)
            PadEven();
        PutLE32(e.Raw, Offset());
        Write(data, int64_t(size));
    }
    e.Value = uint32_t(e.Raw[0]) | uint32_t(e.Raw[1]) << 8 | uint32_t(e.Raw[2]) << 16 | uint32_t(e.Raw[3]) << 24;
    Entries_.push_back(e);
}

void TTIFFTagList::AddTIFFShort(uint16_t tag, uint16_t v)
{
    AddTIFFShorts(tag, {v});
}

void TTIFFTagList::AddTIFFShorts(uint16_t tag, const std::vector<uint16_t> &v)
{
    std::vector<uint8_t> b(v.size() * 2);
    for (size_t i = 0; i < v.size(); ++i)
        PutLE16(&b[i * 2], v[i]);
    AddTIFFData(tag, tiffSHORT, uint32_t(v.size()), b.data(), b.size());
}

void TTIFFTagList::AddTIFFLong(uint16_t tag, uint32_t v)
{
    AddTIFFLongs(tag, {v});
}

void TTIFFTagList::AddTIFFLongs(uint16_t tag, const std::vector<uint32_t> &v)
{
    std::vector<uint8_t> b(v.size() * 4);
    for (size_t i = 0; i < v.size(); ++i)
        PutLE32(&b[i * 4], v[i]);
    AddTIFFData(tag, tiffLONG, uint32_t(v.size()), b.data(), b.size());
}

void TTIFFTagList::AddTIFFRationalND(uint16_t tag, int32_t num, int32_t den, uint16_t type)
{
    uint8_t b[8];
    PutLE32(b, uint32_t(num));
    PutLE32(b + 4, uint32_t(den));
    AddTIFFData(tag, type, 1, b, 8);
}

namespace {
void RationalOf(double v, int32_t &num, int32_t &den)
{
    if (!std::isfinite(v))
        v = 0;
    double d = 1000000;
    while (d > 1 && std::fabs(v * d) > 2147483640.0)
        d /= 10;
    double n = std::nearbyint(v * d);
    n = std::clamp(n, -2147483640.0, 2147483640.0);
    num = int32_t(n);
    den = int32_t(d);
}
} // namespace

void TTIFFTagList::AddTIFFRational(uint16_t tag, double v)
{
    AddTIFFRationals(tag, {v});
}

void TTIFFTagList::AddTIFFRationals(uint16_t tag, const std::vector<double> &v)
{
    std::vector<uint8_t> b(v.size() * 8);
    bool negative = false;
    for (size_t i = 0; i < v.size(); ++i) {
        int32_t n, d;
        RationalOf(v[i], n, d);
        negative |= n < 0;
        PutLE32(&b[i * 8], uint32_t(n));
        PutLE32(&b[i * 8 + 4], uint32_t(d));
    }
    AddTIFFData(tag, negative ? tiffSRATIONAL : tiffRATIONAL, uint32_t(v.size()), b.data(), b.size());
}

void TTIFFTagList::AddTIFFAscii(uint16_t tag, const std::string &s)
{
    std::string t = s.substr(0, std::min(s.find('\0'), s.size()));
    AddTIFFData(tag, tiffASCII, uint32_t(t.size() + 1), t.c_str(), t.size() + 1);
}

void TTIFFTagList::AddTIFFWideString(uint16_t tag, const std::u16string &s)
{
    std::vector<uint8_t> b;
    for (char16_t c : s) {
        if (c == 0)
            break;
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
    AddTIFFData(tag, tiffBYTE, uint32_t(b.size()), b.data(), b.size());
}

void TTIFFTagList::AddTIFFUndefined(uint16_t tag, const void *data, uint32_t size)
{
    AddTIFFData(tag, tiffUNDEFINED, size, data, size);
}

uint32_t TTIFFTagList::WriteDirectory(uint32_t nextOffset)
{
    PadEven();
    uint32_t at = Offset();
    std::stable_sort(Entries_.begin(), Entries_.end(),
                     [](const TIFFTagEntry &a, const TIFFTagEntry &b) { return a.Tag < b.Tag; });
    size_t n = std::min<size_t>(Entries_.size(), 0xFFFF);
    std::vector<uint8_t> b(2 + n * 12 + 4);
    PutLE16(b.data(), uint16_t(n));
    for (size_t i = 0; i < n; ++i) {
        uint8_t *p = b.data() + 2 + i * 12;
        PutLE16(p, Entries_[i].Tag);
        PutLE16(p + 2, Entries_[i].Type);
        PutLE32(p + 4, Entries_[i].Count);
        std::memcpy(p + 8, Entries_[i].Raw, 4);
    }
    PutLE32(b.data() + 2 + n * 12, nextOffset);
    Write(b.data(), int64_t(b.size()));
    return Aborting_ ? 0 : at;
}
