#include "formats/TiffLzw.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Writes codes of given widths, most significant bit first, as a TIFF LZW strip would hold.
struct TCodeWriter {
    std::vector<uint8_t> Bytes;
    uint32_t Acc = 0;
    int N = 0;
    void Put(int code, int width)
    {
        Acc = (Acc << width) | uint32_t(code);
        N += width;
        while (N >= 8) {
            N -= 8;
            Bytes.push_back(uint8_t(Acc >> N));
        }
        Acc &= (1u << N) - 1;
    }
    std::vector<uint8_t> Done()
    {
        if (N)
            Bytes.push_back(uint8_t(Acc << (8 - N)));
        N = 0;
        return Bytes;
    }
};

// Decodes a strip row by row through the hook interface.
std::vector<uint8_t> DecodeRows(const std::vector<uint8_t> &strip, int64_t rowLen, int rows, bool *failed = nullptr)
{
    std::vector<uint8_t> out;
    TIFFLZWDecodeState *st = nullptr;
    if (failed)
        *failed = false;
    for (int r = 0; r < rows; ++r) {
        const uint8_t *row = TIFFLZWDecode(strip.data(), int64_t(strip.size()), rowLen, st);
        if (!row) {
            if (failed)
                *failed = true;
            break;
        }
        out.insert(out.end(), row, row + rowLen);
    }
    TIFFLZWDecode(nullptr, 0, 0, st);
    EXPECT_EQ(st, nullptr);
    return out;
}

std::vector<uint8_t> EncodeRows(const std::vector<uint8_t> &data, int64_t rowLen)
{
    TPxMemoryStream s;
    bool abort = false;
    TIFFLZWEncodeState *st = nullptr;
    for (int64_t at = 0; at < int64_t(data.size()); at += rowLen)
        TIFFLZWEncode(data.data() + at, std::min<int64_t>(rowLen, int64_t(data.size()) - at), s, st, abort);
    TIFFLZWEncode(nullptr, 0, s, st, abort);
    EXPECT_FALSE(abort);
    EXPECT_EQ(st, nullptr);
    return s.Data();
}

TEST(TiffLzw, RoundTrips)
{
    std::mt19937 rng(7);
    struct Case {
        const char *name;
        std::vector<uint8_t> data;
        int64_t rowLen;
    };
    std::vector<Case> cases;
    cases.push_back({"one row of equal bytes", std::vector<uint8_t>(1000, 0x55), 1000});
    std::vector<uint8_t> noise(300000);
    for (auto &b : noise)
        b = uint8_t(rng());
    cases.push_back({"noise filling the table many times", noise, 3000});
    std::vector<uint8_t> text;
    for (int i = 0; i < 50000; ++i)
        text.push_back(uint8_t("the quick brown fox "[i % 20] + (i / 997) % 3));
    cases.push_back({"repetitive text, rows of 7", text, 7});
    std::vector<uint8_t> ramp;
    for (int i = 0; i < 65536; ++i)
        ramp.push_back(uint8_t(i * 31 / 257));
    cases.push_back({"ramp in rows of 1", std::vector<uint8_t>(ramp.begin(), ramp.begin() + 500), 1});
    cases.push_back({"ramp", ramp, 4096});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> enc = EncodeRows(c.data, c.rowLen);
        int rows = int((c.data.size() + size_t(c.rowLen) - 1) / size_t(c.rowLen));
        std::vector<uint8_t> dec = DecodeRows(enc, c.rowLen, rows);
        dec.resize(c.data.size());
        EXPECT_EQ(dec, c.data);
        bool ok;
        EXPECT_EQ(TIFFLZWDecodeBuffer(enc.data(), int64_t(enc.size()), int64_t(c.data.size()) + 100, ok), c.data);
        EXPECT_TRUE(ok);
    }
}

TEST(TiffLzw, EncoderStartsWithClearAndEndsWithEndOfInformation)
{
    std::vector<uint8_t> enc = EncodeRows(std::vector<uint8_t>(10, 'a'), 10);
    // Clear = 256 in 9 bits: 1000 0000 0, then 'a' = 0 0110 0001.
    ASSERT_GE(enc.size(), 3u);
    EXPECT_EQ(enc[0], 0x80);
    EXPECT_EQ(enc[1], 0x18);
    // 'a', 258 "aa", 259 "aaa", 260 "aaaa" cover 10 bytes; then EOI: 6 codes of 9 bits.
    EXPECT_EQ(enc.size(), size_t((6 * 9 + 7) / 8));
    std::vector<uint8_t> empty = TIFFLZWEncodeBuffer(nullptr, 0);
    EXPECT_EQ(empty, (std::vector<uint8_t>{0x80, 0x40, 0x40})); // Clear, EOI, padding
}

TEST(TiffLzw, WidthGrowsWhenTheNextCodeReaches511)
{
    // After a Clear, k literal codes define k - 1 entries: the 255th code is 10 bits wide.
    TCodeWriter w;
    w.Put(256, 9);
    std::vector<uint8_t> want;
    for (int i = 0; i < 254; ++i) {
        w.Put(i, 9);
        want.push_back(uint8_t(i));
    }
    w.Put(7, 10);
    want.push_back(7);
    w.Put(258, 10); // entry 258 = bytes 0, 1
    want.push_back(0);
    want.push_back(1);
    w.Put(257, 10);
    bool ok;
    std::vector<uint8_t> strip = w.Done();
    EXPECT_EQ(TIFFLZWDecodeBuffer(strip.data(), int64_t(strip.size()), 10000, ok), want);
    EXPECT_TRUE(ok);
    // The encoder grows at the same point: its output decodes with the same reader.
    std::vector<uint8_t> distinct;
    for (int i = 0; i < 600; ++i)
        distinct.push_back(uint8_t((i * 7) ^ (i >> 3)));
    std::vector<uint8_t> enc = TIFFLZWEncodeBuffer(distinct.data(), int64_t(distinct.size()));
    EXPECT_EQ(TIFFLZWDecodeBuffer(enc.data(), int64_t(enc.size()), 10000, ok), distinct);
}

TEST(TiffLzw, RowsSplitInsideACodeString)
{
    // "abababab" through codes whose strings cross the 3-byte rows.
    std::vector<uint8_t> data = {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a'};
    std::vector<uint8_t> enc = EncodeRows(data, int64_t(data.size()));
    EXPECT_EQ(DecodeRows(enc, 3, 3), data);
}

TEST(TiffLzw, BadStrips)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> codes; // code, width
        int64_t rowLen;
        bool fails;
        std::vector<uint8_t> rows; // expected output when it does not fail
    } cases[] = {
        {"code beyond the table", {{256, 9}, {'a', 9}, {300, 9}}, 4, true, {}},
        {"first code after Clear not a byte", {{256, 9}, {260, 9}}, 2, true, {}},
        {"no leading Clear", {{'x', 9}, {'y', 9}, {258, 9}, {257, 9}}, 4, false, {'x', 'y', 'x', 'y'}},
        {"ends early: rest of the row is zero", {{256, 9}, {'q', 9}}, 4, false, {'q', 0, 0, 0}},
        {"Clear in the middle", {{256, 9}, {'a', 9}, {256, 9}, {'b', 9}, {258, 9}, {257, 9}}, 4, false,
         {'a', 'b', 'b', 'b'}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TCodeWriter w;
        for (auto [code, width] : c.codes)
            w.Put(code, width);
        std::vector<uint8_t> strip = w.Done();
        bool failed;
        std::vector<uint8_t> out = DecodeRows(strip, c.rowLen, 1, &failed);
        EXPECT_EQ(failed, c.fails);
        if (!c.fails) {
            EXPECT_EQ(out, c.rows);
        }
    }
}

TEST(TiffLzw, TableOverflowWithoutClearIsCorrupt)
{
    TCodeWriter w;
    w.Put(256, 9);
    int width = 9, next = 258;
    w.Put('a', 9);
    // Keep adding entries with literal codes and never send Clear.
    bool overflowed = false;
    for (int i = 0; i < 5000 && !overflowed; ++i) {
        w.Put('a', width);
        ++next;
        if (next == 511) width = 10;
        if (next == 1023) width = 11;
        if (next == 2047) width = 12;
        overflowed = next > 4096;
    }
    std::vector<uint8_t> strip = w.Done();
    bool ok;
    TIFFLZWDecodeBuffer(strip.data(), int64_t(strip.size()), 1 << 20, ok);
    EXPECT_FALSE(ok);
}

TEST(TiffLzw, EncoderClearsBeforeTheTableIsFull)
{
    // Noise makes a new entry almost every byte: the table fills after about 3,900 bytes
    // and the encoder must reset (the decoder refuses a table past 4,096 entries).
    std::mt19937 rng(3);
    std::vector<uint8_t> noise(20000);
    for (auto &b : noise)
        b = uint8_t(rng());
    std::vector<uint8_t> enc = TIFFLZWEncodeBuffer(noise.data(), int64_t(noise.size()));
    bool ok;
    EXPECT_EQ(TIFFLZWDecodeBuffer(enc.data(), int64_t(enc.size()), 1 << 20, ok), noise);
    EXPECT_TRUE(ok);
}

TEST(TiffLzw, ShortWriteSetsAborting)
{
    std::vector<uint8_t> noise(5000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 131 + (i >> 5));
    TPxMemoryStream s;
    s.SetLimit(100);
    bool abort = false;
    TIFFLZWEncodeState *st = nullptr;
    TIFFLZWEncode(noise.data(), int64_t(noise.size()), s, st, abort);
    TIFFLZWEncode(nullptr, 0, s, st, abort);
    EXPECT_TRUE(abort);
    EXPECT_EQ(st, nullptr);
}

} // namespace
