#include "formats/CcittFax.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Bits as text ("0101...") of the bytes, most significant first.
std::string BitsOf(const std::vector<uint8_t> &b, size_t count)
{
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += (b[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return s;
}

std::vector<uint8_t> BytesOfBits(const std::string &bits)
{
    std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            out[i / 8] |= uint8_t(0x80 >> (i % 8));
    return out;
}

// A row (encoder polarity, 1 = black) with black pixels at the given ranges.
std::vector<uint8_t> Row(int width, std::vector<std::pair<int, int>> black)
{
    std::vector<uint8_t> r(size_t((width + 7) / 8), 0);
    for (auto [from, to] : black)
        for (int i = from; i < to; ++i)
            r[size_t(i / 8)] |= uint8_t(0x80 >> (i % 8));
    return r;
}

// Decoder polarity; the bits past the width read white, as the decoders fill them.
std::vector<uint8_t> Invert(std::vector<uint8_t> r)
{
    for (auto &b : r)
        b = uint8_t(~b);
    return r;
}

std::vector<uint8_t> OneRow1D(const std::vector<uint8_t> &row, int width)
{
    TPxMemoryStream s;
    bool abort = false;
    TCCITTCarry c;
    EncodeCCITT1DRow(row.data(), width, s, 1, abort, c);
    // Flush the partial byte for inspection.
    std::vector<uint8_t> out = s.Data();
    if (c.Bits)
        out.push_back(c.Byte);
    return out;
}

TEST(CcittFax, CodeTablesArePrefixFree)
{
    EXPECT_TRUE(CCITTTablesConsistent());
}

TEST(CcittFax, OneDimensionalRunCodes)
{
    struct Case {
        const char *name;
        int width;
        std::vector<std::pair<int, int>> black;
        std::string bits;
    } cases[] = {
        {"white row narrower than 64", 30, {}, "00000011"},
        {"white row of 1728: make-up plus terminating 0", 1728, {}, "010011011" "00110101"},
        {"white row of 2600: extended 2560 then 40", 2600, {}, "000000011111" "00101001"},
        {"white row of 5200: 2560 twice then 80 as 64 + 16", 5200, {},
         "000000011111" "000000011111" "11011" "101010"},
        {"starts black: a white run of 0 first", 10, {{0, 3}}, "00110101" "10" "1111"},
        {"black run of 64 then white", 70, {{2, 66}}, "0111" "0000001111" "0000110111" "1011"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out = OneRow1D(Row(c.width, c.black), c.width);
        EXPECT_EQ(BitsOf(out, c.bits.size()), c.bits);
        EXPECT_EQ(out.size(), (c.bits.size() + 7) / 8);
    }
}

TEST(CcittFax, Group3StripLayout)
{
    // Two white rows of 8: EOL, tag 1, white 8; EOL, tag 0, vertical 0; closing EOL; padding.
    std::vector<uint8_t> rows(2, 0);
    std::vector<uint8_t> enc = EncodeCCITTStrip(rows.data(), 8, 2, 3, 1);
    EXPECT_EQ(enc, (std::vector<uint8_t>{0x00, 0x1C, 0xC0, 0x05, 0x00, 0x10}));
}

TEST(CcittFax, Group4StripEndsWithEndOfBlock)
{
    // One white row of 8: vertical 0, then two EOLs and zero padding.
    std::vector<uint8_t> rows(1, 0);
    std::vector<uint8_t> enc = EncodeCCITTStrip(rows.data(), 8, 1, 4, 1);
    EXPECT_EQ(enc, (std::vector<uint8_t>{0x80, 0x08, 0x00, 0x80}));
}

TEST(CcittFax, RowEqualToReferenceIsVerticalZeroOnly)
{
    int w = 40;
    std::vector<uint8_t> r = Row(w, {{3, 9}, {20, 33}});
    std::vector<uint8_t> rows = r;
    rows.insert(rows.end(), r.begin(), r.end());
    TPxMemoryStream s;
    bool abort = false;
    TCCITTCarry c;
    EncodeCCITTG4(rows.data(), w, s, 1, abort, c);
    size_t first = s.Data().size();
    int firstBits = c.Bits;
    EncodeCCITTG4(rows.data() + r.size(), w, s, 1, abort, c);
    // Four changes plus the row end: five vertical-zero codes of one bit each.
    int64_t bits = int64_t(s.Data().size() - first) * 8 + c.Bits - firstBits;
    EXPECT_EQ(bits, 5);
    std::vector<uint8_t> all = s.Data();
    all.push_back(c.Byte);
    size_t start = first * 8 + size_t(firstBits);
    std::string tail = BitsOf(all, start + 5).substr(start);
    EXPECT_EQ(tail, "11111");
}

// Rows that exercise pass, horizontal and all vertical modes, long runs and edges.
std::vector<std::vector<uint8_t>> TestPage(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> rows;
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < h; ++y) {
        int kind = int(rng() % 5);
        if (kind == 0 || runs.empty()) {
            runs.clear();
            int x = int(rng() % 5);
            while (x < w) {
                int len = 1 + int(rng() % (rng() % 4 == 0 ? 300 : 12));
                runs.push_back({x, std::min(w, x + len)});
                x += len + 1 + int(rng() % 40);
            }
        } else {
            // Shift edges a little against the row above.
            for (auto &[a, b] : runs) {
                a = std::clamp(a + int(rng() % 7) - 3, 0, w);
                b = std::clamp(b + int(rng() % 7) - 3, a, w);
            }
        }
        if (y % 17 == 3)
            rows.push_back(Row(w, {{0, w}}));
        else if (y % 13 == 5)
            rows.push_back(Row(w, {}));
        else
            rows.push_back(Row(w, runs));
    }
    return rows;
}

TEST(CcittFax, RoundTripEveryCodingAndFillOrder)
{
    for (int compression : {2, 3, 4}) {
        for (int fill : {1, 2}) {
            for (int w : {1, 7, 8, 9, 100, 1728, 2600}) {
                SCOPED_TRACE(testing::Message() << "compression " << compression << " fill " << fill << " width " << w);
                auto page = TestPage(w, 40, unsigned(w * 7 + compression));
                std::vector<uint8_t> flat;
                for (auto &r : page)
                    flat.insert(flat.end(), r.begin(), r.end());
                std::vector<uint8_t> enc = EncodeCCITTStrip(flat.data(), w, 40, compression, fill);
                std::vector<uint8_t> dec = DecodeCCITTStrip(enc.data(), int64_t(enc.size()), compression,
                                                            compression == 3 ? 1 : 0, fill, w, 40);
                ASSERT_EQ(dec.size(), flat.size());
                for (int y = 0; y < 40; ++y) {
                    size_t n = page[size_t(y)].size();
                    std::vector<uint8_t> got(dec.begin() + long(size_t(y) * n), dec.begin() + long(size_t(y + 1) * n));
                    ASSERT_EQ(got, Invert(page[size_t(y)])) << "row " << y;
                }
            }
        }
    }
}

TEST(CcittFax, Group3OneDimensionalDecoding)
{
    const int w = 16;
    // EOL, white 4 (1011), black 8 (000101), white 4; then EOL, white 16 (101010).
    std::string bits = "000000000001" "1011" "000101" "1011" "000000000001" "101010";
    std::vector<uint8_t> data = BytesOfBits(bits);
    std::vector<uint8_t> out = DecodeCCITTStrip(data.data(), int64_t(data.size()), 3, 0, 1, w, 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xF0, 0x0F, 0xFF, 0xFF}));

    // An end of line after some pixels ends the row; the next row starts after it.
    std::string cut = "1011" "000000000001" "101010";
    data = BytesOfBits(cut);
    out = DecodeCCITTStrip(data.data(), int64_t(data.size()), 3, 0, 1, w, 2);
    // The row ended while black: the rest of it is black.
    EXPECT_EQ(out, (std::vector<uint8_t>{0xF0, 0x00, 0xFF, 0xFF}));

    // A 10-bit fill pattern inside a row is skipped and keeps the colour.
    std::string fill = "1011" "0000000001" "000101" "1011";
    data = BytesOfBits(fill);
    std::vector<uint8_t> row(2);
    DecodeMHRow(row.data(), data.data(), int64_t(data.size()), 1, 0, w);
    EXPECT_EQ(row, (std::vector<uint8_t>{0xF0, 0x0F}));
}

TEST(CcittFax, FillOrderTwoReadsReversedBytes)
{
    const int w = 300;
    auto page = TestPage(w, 10, 99);
    std::vector<uint8_t> flat;
    for (auto &r : page)
        flat.insert(flat.end(), r.begin(), r.end());
    std::vector<uint8_t> msb = EncodeCCITTStrip(flat.data(), w, 10, 4, 1);
    std::vector<uint8_t> lsb = EncodeCCITTStrip(flat.data(), w, 10, 4, 2);
    ASSERT_EQ(msb.size(), lsb.size());
    for (size_t i = 0; i < msb.size(); ++i) {
        uint8_t r = 0;
        for (int b = 0; b < 8; ++b)
            if (msb[i] & (1 << b))
                r |= uint8_t(0x80 >> b);
        ASSERT_EQ(lsb[i], r);
    }
    EXPECT_EQ(DecodeCCITTStrip(lsb.data(), int64_t(lsb.size()), 4, 0, 2, w, 10),
              DecodeCCITTStrip(msb.data(), int64_t(msb.size()), 4, 0, 1, w, 10));
}

TEST(CcittFax, GarbageAndShortDataStayInsideTheRow)
{
    std::mt19937 rng(5);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<uint8_t> junk(size_t(rng() % 64));
        for (auto &b : junk)
            b = uint8_t(rng());
        int w = 1 + int(rng() % 100);
        for (int compression : {2, 3, 4}) {
            std::vector<uint8_t> out = DecodeCCITTStrip(junk.data(), int64_t(junk.size()), compression,
                                                        rng() % 2 ? 1 : 5, 1, w, 5);
            ASSERT_EQ(out.size(), size_t((w + 7) / 8) * 5);
        }
    }
    // Rows after the data ends stay white.
    std::vector<uint8_t> none;
    std::vector<uint8_t> out = DecodeCCITTStrip(none.data(), 0, 4, 0, 1, 12, 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(CcittFax, ColourChangeSearch)
{
    std::vector<uint8_t> r = {0xFF, 0xFF, 0xF0, 0x00, 0x0F};
    EXPECT_EQ(FindNextColorChange(r.data(), 0, 40, 0), 20);
    EXPECT_EQ(FindNextColorChange(r.data(), 20, 40, 1), 36);
    EXPECT_EQ(FindNextColorChange(r.data(), -1, 40, 1), -1);
    EXPECT_EQ(FindNextColorChange(r.data(), -1, 40, 0), 20);
    EXPECT_EQ(FindNextColorChange(r.data(), 37, 38, 0), 38);
    std::vector<uint8_t> w(5, 0xFF);
    SetRowBitsBlack(w.data(), 3, 30, 20);
    EXPECT_EQ(w, (std::vector<uint8_t>{0xE0, 0x00, 0x0F, 0xFF, 0xFF}));
}

} // namespace

// Row by row two ways: the reference row kept in one buffer, as the strip readers do, and
// moved to a fresh buffer before each row, so that nothing remembered about it can be used.
// `edit` changes the reference row between rows, as a caller may.
std::vector<uint8_t> DecodeRows(const std::vector<uint8_t> &data, int w, int rows, bool fresh, bool edit)
{
    size_t n = size_t((w + 7) / 8);
    std::vector<uint8_t> out(n * size_t(rows)), row(n);
    std::vector<std::vector<uint8_t>> refs(2, std::vector<uint8_t>(n, 0xFF));
    int64_t pos = 0;
    for (int y = 0; y < rows; ++y) {
        std::vector<uint8_t> &ref = refs[fresh ? size_t(y & 1) : 0];
        if (fresh)
            ref = refs[size_t((y + 1) & 1)];
        if (edit && y % 3 == 1)
            ref[size_t(y) % n] ^= uint8_t(0x81);
        pos = DecodeCCITT2DRow(row.data(), data.data(), int64_t(data.size()), false, 1, pos, ref.data(), w);
        if (fresh)
            refs[size_t((y + 1) & 1)] = ref;
        std::copy(row.begin(), row.end(), out.begin() + long(size_t(y) * n));
    }
    return out;
}

TEST(CcittFax, KeptReferenceRowDecodesAsAFreshOne)
{
    std::mt19937 rng(21);
    struct TCase {
        const char *Name;
        int Width;
        bool Garbage;
    };
    const TCase cases[] = {{"page", 300, false}, {"narrow page", 9, false}, {"wide page", 2600, false},
                           {"garbage", 200, true}, {"narrow garbage", 5, true}};
    for (const TCase &c : cases) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(testing::Message() << c.Name << " trial " << trial);
            std::vector<uint8_t> data;
            if (c.Garbage) {
                // Mostly vertical-left codes and runs, which move backwards and overlap.
                data.resize(64 + rng() % 64);
                for (auto &b : data)
                    b = uint8_t(rng() % 2 ? 0x12 | (rng() & 0x6C) : rng());
            } else {
                auto page = TestPage(c.Width, 30, rng());
                std::vector<uint8_t> flat;
                for (auto &r : page)
                    flat.insert(flat.end(), r.begin(), r.end());
                data = EncodeCCITTStrip(flat.data(), c.Width, 30, 4, 1);
            }
            // A kept row's coded changes are its pixels' changes, unless it holds runs of no
            // length (garbage, or a row decoded against an edited reference), which the coded
            // changes keep and the pixels cannot: then only the rows up to that one agree.
            const std::vector<uint8_t> keptPlain = DecodeRows(data, c.Width, 30, false, false);
            if (!c.Garbage) {
                ASSERT_EQ(keptPlain, DecodeRows(data, c.Width, 30, true, false));
            }
            // An edited reference row is seen as edited: row 1, decoded against an edited row 0,
            // is the fresh decode's.
            const std::vector<uint8_t> kept = DecodeRows(data, c.Width, 30, false, true);
            const std::vector<uint8_t> fresh = DecodeRows(data, c.Width, 30, true, true);
            const long two = long(2 * size_t((c.Width + 7) / 8));
            ASSERT_TRUE(std::equal(kept.begin(), kept.begin() + two, fresh.begin()));
        }
    }
}

namespace {

// A bit string ("0" and "1", spaces ignored) as bytes, first bit in the top bit.
std::vector<uint8_t> PackBits(const std::string &s)
{
    std::vector<uint8_t> out;
    int n = 0;
    for (char c : s) {
        if (c != '0' && c != '1')
            continue;
        if (n % 8 == 0)
            out.push_back(0);
        if (c == '1')
            out.back() |= uint8_t(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

// The black pixels of a decoded row (decoder polarity: a clear bit is black) as a string.
std::string Blacks(const std::vector<uint8_t> &row, int width)
{
    std::string s;
    for (int x = 0; x < width; ++x)
        s += (row[size_t(x) >> 3] >> (7 - (x & 7))) & 1 ? '.' : '#';
    return s;
}

} // namespace

TEST(CcittFax, RunsOfNoLengthCountInTheNextRowsReference)
{
    // Row 0 opens with a white and a black run of no length (H 0 0), then H 4 4 and H 8 0:
    // its changes are 0, 0, 4, 8. b1 and b2 of the next row count the empty pair, as other
    // decoders do: a pass code moves a0 to 0 (not to 8), a vertical code finds b1 at 0.
    const std::string row0 = "001 00110101 0000110111  001 1011 011  001 10011 0000110111";
    struct TCase {
        const char *Name;
        std::string Row1;
        const char *Want; // row 1
    } cases[] = {
        // P, H 2 3, H 11 0
        {"pass over the empty pair", "0001  001 0111 10  001 01000 0000110111", "..###..........."},
        // V0 (b1 = 0), V0 (b1 = 8), H 8 0
        {"vertical against the empty pair", "1 1  001 10011 0000110111", "########........"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> data = PackBits(row0 + c.Row1);
        std::vector<uint8_t> ref(2, 0xFF), row(2);
        int64_t pos = DecodeCCITT2DRow(row.data(), data.data(), int64_t(data.size()), false, 1, 0, ref.data(), 16);
        EXPECT_EQ(Blacks(row, 16), "....####........");
        DecodeCCITT2DRow(row.data(), data.data(), int64_t(data.size()), false, 1, pos, ref.data(), 16);
        EXPECT_EQ(Blacks(row, 16), c.Want);
    }
}

TEST(CcittFax, NewStripInTheLastStripsReferenceBufferStartsFromWhite)
{
    // The last strip ends on a row that is white but codes an empty pair first (H 0 0, then
    // H 16 0). A new strip (its own data, from bit 0) whose reference buffer is that row's,
    // filled white again as a strip reader does, reads V0 V0 against white: a white row. The
    // empty pair belongs to the other strip; taken as this row's reference it turns the row black.
    const std::vector<uint8_t> last = PackBits("001 00110101 0000110111  001 101010 0000110111");
    const std::vector<uint8_t> next = PackBits("1 1");
    std::vector<uint8_t> ref(2, 0xFF), row(2);
    DecodeCCITT2DRow(row.data(), last.data(), int64_t(last.size()), false, 1, 0, ref.data(), 16);
    ASSERT_EQ(Blacks(row, 16), "................");
    std::fill(ref.begin(), ref.end(), uint8_t(0xFF));
    DecodeCCITT2DRow(row.data(), next.data(), int64_t(next.size()), false, 1, 0, ref.data(), 16);
    EXPECT_EQ(Blacks(row, 16), "................");
}
