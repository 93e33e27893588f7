#pragma once
// Builds small TIFF byte streams in either byte order for the tests, entry by entry,
// so that malformed layouts (loops, cut-off data, hostile counts) can be made on purpose.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TTiffBuilder {
    bool Intel = true;
    std::vector<uint8_t> Bytes;

    explicit TTiffBuilder(bool intel) : Intel(intel)
    {
        Bytes = {uint8_t(intel ? 'I' : 'M'), uint8_t(intel ? 'I' : 'M')};
        Put16(42);
        Put32(0);
    }
    void Put8(uint8_t v) { Bytes.push_back(v); }
    void Put16(uint16_t v)
    {
        if (Intel) { Bytes.push_back(uint8_t(v)); Bytes.push_back(uint8_t(v >> 8)); }
        else { Bytes.push_back(uint8_t(v >> 8)); Bytes.push_back(uint8_t(v)); }
    }
    void Put32(uint32_t v)
    {
        if (Intel) { Put16(uint16_t(v)); Put16(uint16_t(v >> 16)); }
        else { Put16(uint16_t(v >> 16)); Put16(uint16_t(v)); }
    }
    void Set32(size_t at, uint32_t v)
    {
        std::vector<uint8_t> save;
        save.swap(Bytes);
        Put32(v);
        std::vector<uint8_t> four = Bytes;
        Bytes.swap(save);
        std::memcpy(&Bytes[at], four.data(), 4);
    }
    uint32_t Here() const { return uint32_t(Bytes.size()); }
    void Append(const void *p, size_t n)
    {
        const uint8_t *b = static_cast<const uint8_t *>(p);
        Bytes.insert(Bytes.end(), b, b + n);
    }

    struct Entry {
        uint16_t Tag, Type;
        uint32_t Count;
        std::vector<uint8_t> Data; // in the builder's byte order
    };
    std::vector<Entry> Pending;

    static int TypeSize(uint16_t t)
    {
        static const int s[13] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
        return t <= 12 ? s[t] : 1;
    }
    std::vector<uint8_t> Enc16(const std::vector<uint32_t> &v)
    {
        std::vector<uint8_t> save;
        save.swap(Bytes);
        for (uint32_t x : v) Put16(uint16_t(x));
        std::vector<uint8_t> r;
        r.swap(Bytes);
        Bytes.swap(save);
        return r;
    }
    std::vector<uint8_t> Enc32(const std::vector<uint32_t> &v)
    {
        std::vector<uint8_t> save;
        save.swap(Bytes);
        for (uint32_t x : v) Put32(x);
        std::vector<uint8_t> r;
        r.swap(Bytes);
        Bytes.swap(save);
        return r;
    }
    void Short(uint16_t tag, std::vector<uint32_t> v) { Pending.push_back({tag, 3, uint32_t(v.size()), Enc16(v)}); }
    void Long(uint16_t tag, std::vector<uint32_t> v) { Pending.push_back({tag, 4, uint32_t(v.size()), Enc32(v)}); }
    void Rational(uint16_t tag, uint32_t n, uint32_t d) { Pending.push_back({tag, 5, 1, Enc32({n, d})}); }
    void Ascii(uint16_t tag, const std::string &s)
    {
        std::vector<uint8_t> b(s.begin(), s.end());
        b.push_back(0);
        Pending.push_back({tag, 2, uint32_t(b.size()), b});
    }
    void Raw(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> data)
    {
        Pending.push_back({tag, type, count, std::move(data)});
    }
    // Out-of-line data first, then the directory; returns the directory offset and the
    // position of its next pointer in `nextAt`.
    uint32_t Directory(size_t *nextAt = nullptr)
    {
        std::vector<uint32_t> offs;
        for (Entry &e : Pending) {
            if (e.Data.size() > 4) {
                if (Bytes.size() & 1) Put8(0);
                offs.push_back(Here());
                Append(e.Data.data(), e.Data.size());
            } else {
                offs.push_back(0);
            }
        }
        if (Bytes.size() & 1) Put8(0);
        uint32_t at = Here();
        Put16(uint16_t(Pending.size()));
        for (size_t i = 0; i < Pending.size(); ++i) {
            Entry &e = Pending[i];
            Put16(e.Tag);
            Put16(e.Type);
            Put32(e.Count);
            if (e.Data.size() > 4) {
                Put32(offs[i]);
            } else {
                std::vector<uint8_t> v = e.Data;
                v.resize(4, 0);
                Append(v.data(), 4);
            }
        }
        if (nextAt) *nextAt = Here();
        Put32(0);
        Pending.clear();
        return at;
    }
};
