#include "formats/TiffTags.h"
#include "tests/formats/TiffBuilder.h"

#include <gtest/gtest.h>

namespace {

// One directory with every kind of value, in the given byte order.
std::vector<uint8_t> SampleFile(bool intel)
{
    TTiffBuilder b(intel);
    b.Short(256, {1728});
    b.Long(257, {2290});
    b.Short(258, {8, 8, 8});         // three SHORTs: out of line
    b.Short(297, {2, 5});            // two SHORTs: inline
    b.Rational(282, 204, 1);
    b.Rational(283, 392, 2);
    b.Ascii(269, "ab");              // inline text
    b.Ascii(270, "a longer description");
    b.Long(273, {100, 200, 300, 400});
    b.Raw(50706, 1, 4, {1, 4, 0, 0});
    b.Raw(40091, 1, 6, {'H', 0, 'i', 0, 0, 0});
    uint32_t at = b.Directory();
    b.Set32(4, at);
    return b.Bytes;
}

TIFFTagDirectory Open(TPxMemoryStream &s)
{
    TIFFTagDirectory d;
    uint32_t first = 0;
    s.SetPosition(0);
    EXPECT_TRUE(ReadTIFFHeader(s, d.Intel, first));
    d.Stream = &s;
    d.Base = 0;
    EXPECT_TRUE(d.ReadEntries(first));
    return d;
}

class TagOrder : public ::testing::TestWithParam<bool> {};

TEST_P(TagOrder, EveryAccessorReadsTheSameInBothByteOrders)
{
    TPxMemoryStream s(SampleFile(GetParam()));
    TIFFTagDirectory d = Open(s);
    EXPECT_EQ(d.Intel, GetParam());
    EXPECT_EQ(d.GetTIFFTagValue(256, 0), 1728u);
    EXPECT_EQ(d.GetTIFFTagValue(257, 0), 2290u);
    EXPECT_EQ(d.GetTIFFTagValue(999, 77), 77u);
    EXPECT_EQ(d.GetTIFFTagCount(258), 3u);
    EXPECT_EQ(d.GetTIFFTagInteger(258, 2), 8u);
    EXPECT_EQ(d.GetTIFFTagInteger(258, 3), 0u) << "index past the count";
    EXPECT_EQ(d.GetTIFFTagInteger(297, 0), 2u);
    EXPECT_EQ(d.GetTIFFTagInteger(297, 1), 5u);
    EXPECT_DOUBLE_EQ(d.GetTIFFTagRational(282), 204.0);
    EXPECT_DOUBLE_EQ(d.GetTIFFTagRational(283), 196.0);
    EXPECT_DOUBLE_EQ(d.GetTIFFTagRationalAt(283, 1), 0.0);
    EXPECT_EQ(d.GetTIFFTagString(269), "ab");
    EXPECT_EQ(d.GetTIFFTagString(270), "a longer description");
    EXPECT_EQ(d.GetTIFFTagString(271), "");
    EXPECT_EQ(d.GetTIFFTagArray(273), (std::vector<uint32_t>{100, 200, 300, 400}));
    EXPECT_EQ(d.GetTIFFTagArray(258), (std::vector<uint32_t>{8, 8, 8}));
    EXPECT_EQ(d.GetTIFFTagBytes(50706), (std::vector<uint8_t>{1, 4, 0, 0}));
    EXPECT_EQ(d.GetTIFFTagWideString(40091), u"Hi");
    s.SetPosition(0);
    EXPECT_TRUE(IsTIFFStream(s));
    EXPECT_TRUE(IsDNGStream(s));
}

INSTANTIATE_TEST_SUITE_P(Tiff, TagOrder, ::testing::Values(true, false));

TEST(TiffTags, HostileCountsAreCutToTheStream)
{
    TTiffBuilder b(true);
    b.Raw(273, 4, 0x40000000, {});
    uint32_t at = b.Directory();
    b.Set32(4, at);
    // Point the array's offset at the header, so it lies inside the stream.
    b.Bytes[at + 2 + 8] = 0;
    TPxMemoryStream s(b.Bytes);
    TIFFTagDirectory d = Open(s);
    std::vector<uint32_t> a = d.GetTIFFTagArray(273);
    EXPECT_LE(a.size(), b.Bytes.size() / 4);
    EXPECT_FALSE(a.empty());
    EXPECT_LE(d.GetTIFFTagBytes(273).size(), b.Bytes.size());
    // A value past the end reads as zero, never from outside the stream.
    EXPECT_EQ(d.GetTIFFTagInteger(273, 0x3FFFFFFF), 0u);
}

// Builds n pages; `link` maps page i to the index its next pointer goes to (-1: end).
std::vector<uint8_t> Chain(int n, std::vector<int> link)
{
    TTiffBuilder b(true);
    std::vector<uint32_t> at;
    std::vector<size_t> nextAt;
    for (int i = 0; i < n; ++i) {
        b.Short(256, {uint32_t(10 + i)});
        size_t na;
        at.push_back(b.Directory(&na));
        nextAt.push_back(na);
    }
    b.Set32(4, at[0]);
    for (int i = 0; i < n; ++i)
        b.Set32(nextAt[size_t(i)], link[size_t(i)] < 0 ? 0 : at[size_t(link[size_t(i)])]);
    return b.Bytes;
}

TEST(TiffTags, ChainWalk)
{
    struct Case {
        const char *name;
        int pages;
        std::vector<int> link;
        int want;
        int count;
        int width; // of the found page, 0 when not found
    } cases[] = {
        {"three pages, second", 3, {1, 2, -1}, 1, 3, 11},
        {"index past the last", 3, {1, 2, -1}, 5, 3, 0},
        {"points to itself", 2, {1, 1}, 1, 2, 11},
        {"loops back to the first", 3, {1, 2, 0}, 2, 3, 12},
        {"loops back, wanted page beyond", 3, {1, 2, 1}, 3, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPxMemoryStream s(Chain(c.pages, c.link));
        TIFFTagDirectory d;
        uint32_t first;
        ASSERT_TRUE(ReadTIFFHeader(s, d.Intel, first));
        d.Stream = &s;
        int count = -1;
        bool found = ReadTIFFDirectory(c.want, first, d, count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(found, c.width != 0);
        if (found) {
            EXPECT_EQ(d.GetTIFFTagValue(256, 0), uint32_t(c.width));
        }
        s.SetPosition(0);
        EXPECT_EQ(GetTIFFPageCount(s), c.count);
    }
}

TEST(TiffTags, NextPointerPastTheEndEndsTheChain)
{
    std::vector<uint8_t> f = Chain(1, {-1});
    TTiffBuilder b(true);
    b.Bytes = f;
    b.Set32(f.size() - 4, 0x7FFFFFF0);
    TPxMemoryStream s(b.Bytes);
    EXPECT_EQ(GetTIFFPageCount(s), 1);
}

TEST(TiffTags, CutOffDirectoryIsNotCounted)
{
    std::vector<uint8_t> f = Chain(2, {1, -1});
    f.erase(f.end() - 8, f.end()); // second directory loses its entry
    TPxMemoryStream s(f);
    EXPECT_EQ(GetTIFFPageCount(s), 1);
}

TEST(TiffTags, SignatureTests)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool tiff;
    } cases[] = {
        {"II offset inside", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, true},
        {"II offset at the size", {'I', 'I', 42, 0, 10, 0, 0, 0, 0, 0}, false},
        {"MM offset inside", {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0}, true},
        {"MM then 0xBA", {'M', 'M', 0, 42, 0, 0, 0, 8, 0xBA, 0}, false},
        {"eight bytes only", {'I', 'I', 42, 0, 4, 0, 0, 0}, false},
        {"no byte order", {'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPxMemoryStream s(c.bytes);
        s.SetPosition(0);
        EXPECT_EQ(IsTIFFStream(s), c.tiff);
        EXPECT_EQ(s.Position(), 0);
    }
}

TEST(TiffTags, WrittenDirectoryReadsBack)
{
    TPxMemoryStream s;
    bool abort = false;
    uint8_t header[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
    s.WriteBuffer(header, 8);
    TTIFFTagList t(s, abort);
    t.AddTIFFAscii(269, "ab");
    t.AddTIFFLong(257, 70000);
    t.AddTIFFShort(256, 300);
    t.AddTIFFShorts(258, {8, 8, 8});
    t.AddTIFFRational(282, 72);
    t.AddTIFFRational(37380, -0.5);
    t.AddTIFFRational(283, 5000.5);
    t.AddTIFFWideString(40092, u"x");
    t.AddTIFFAscii(270, "long enough text");
    uint8_t und[3] = {'0', '2', '1'};
    t.AddTIFFUndefined(36864, und, 3);
    uint32_t at = t.WriteDirectory(0);
    ASSERT_FALSE(abort);
    EXPECT_EQ(at % 2, 0u);
    s.SetPosition(4);
    s.WriteU32LE(at);

    // Sorted by tag, and the short texts sit in their entries.
    std::vector<uint16_t> tags;
    for (const TIFFTagEntry &e : t.Entries())
        tags.push_back(e.Tag);
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    TIFFTagDirectory d = Open(s);
    const TIFFTagEntry &dn = d.Entries[size_t(d.FindTIFFTag(269))];
    EXPECT_EQ(dn.Count, 3u);
    EXPECT_EQ(dn.Raw[0], 'a');
    EXPECT_EQ(dn.Raw[2], 0);
    EXPECT_EQ(d.GetTIFFTagString(269), "ab");
    EXPECT_EQ(d.GetTIFFTagString(270), "long enough text");
    EXPECT_EQ(d.GetTIFFTagValue(256, 0), 300u);
    EXPECT_EQ(d.GetTIFFTagValue(257, 0), 70000u);
    EXPECT_EQ(d.GetTIFFTagArray(258), (std::vector<uint32_t>{8, 8, 8}));
    EXPECT_DOUBLE_EQ(d.GetTIFFTagRational(282), 72.0);
    EXPECT_DOUBLE_EQ(d.GetTIFFTagRational(37380), -0.5);
    EXPECT_EQ(d.GetTIFFTagType(37380), tiffSRATIONAL);
    EXPECT_DOUBLE_EQ(d.GetTIFFTagRational(283), 5000.5);
    EXPECT_EQ(d.GetTIFFTagWideString(40092), u"x");
    EXPECT_EQ(d.GetTIFFTagCount(40092), 4u);
    EXPECT_EQ(d.GetTIFFTagString(36864), "021");

    // 72 is stored over the denominator 1,000,000; 5000.5 over a smaller power of ten.
    std::vector<uint8_t> r = d.GetTIFFTagBytes(282);
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(d.U32(&r[4]), 1000000u);
    EXPECT_EQ(d.U32(&r[0]), 72000000u);
    r = d.GetTIFFTagBytes(283);
    EXPECT_EQ(d.U32(&r[4]), 100000u);
}

TEST(TiffTags, ShortWriteSetsAborting)
{
    TPxMemoryStream s;
    s.SetLimit(20);
    bool abort = false;
    TTIFFTagList t(s, abort);
    t.AddTIFFAscii(270, "a text that does not fit in twenty bytes");
    EXPECT_TRUE(abort);
    EXPECT_EQ(t.WriteDirectory(0), 0u);
}

} // namespace
