#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JpegTestUtil.h"
#include "formats/IPTCInfoList.h"
#include "formats/MarkerList.h"
#include "formats/PicIO.h"

using namespace jpegtest;

namespace {
std::vector<uint8_t> V(std::initializer_list<int> b)
{
    std::vector<uint8_t> v;
    for (int x : b)
        v.push_back(uint8_t(x));
    return v;
}
} // namespace

TEST(IptcRecords, EncodeWithAndWithoutPhotoshopHead)
{
    TPxIPTCInfoList l;
    l.AddRecord(2, 120, 3, "abc");
    const std::vector<uint8_t> head = l.EncodeRecords(true);
    std::vector<uint8_t> want = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0,
                                 '8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 8,
                                 0x1C, 2, 120, 0, 3, 'a', 'b', 'c'};
    EXPECT_EQ(head, want);

    l.AddRecord(2, 0, 2, "\0\2"); // the version record is always ours, never copied
    const std::vector<uint8_t> bare = l.EncodeRecords(false);
    EXPECT_EQ(bare, V({0x1C, 2, 0, 0, 2, 0, 2, 0x1C, 2, 120, 0, 3, 'a', 'b', 'c', 0}));
    EXPECT_TRUE(TPxIPTCInfoList().EncodeRecords(true).empty());
}

TEST(IptcRecords, LongRecordUsesTheExtendedLength)
{
    std::vector<uint8_t> big(40000, 'z');
    big[39999] = 'y';
    TPxIPTCInfoList l;
    l.AddRecord(2, 120, int(big.size()), big.data());
    l.AddRecord(2, 25, 2, "kw");
    const std::vector<uint8_t> b = l.EncodeRecords(false);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 7, b.begin() + 16), V({0x1C, 2, 120, 0x80, 4, 0, 0, 0x9C, 0x40}));
    TPxIPTCInfoList r;
    r.DecodeRecords(b.data(), b.size());
    ASSERT_EQ(r.GetCount(), 3);
    EXPECT_EQ(r.GetData(1), big);
    EXPECT_EQ(r.GetDataSet(2), 25);
    EXPECT_FALSE(r.UserChanged);
}

TEST(IptcRecords, DecodeSkipsJunkAndStopsAtBrokenRecords)
{
    struct {
        const char *Name;
        std::vector<uint8_t> Data;
        std::vector<std::string> Records;
    } cases[] = {
        {"junk first", V({'x', 'y', 0x1C, 2, 5, 0, 2, 'h', 'i'}), {"hi"}},
        {"two", V({0x1C, 2, 5, 0, 1, 'a', 0x1C, 2, 25, 0, 2, 'b', 'c'}), {"a", "bc"}},
        {"truncated last", V({0x1C, 2, 5, 0, 1, 'a', 0x1C, 2, 25, 0, 9, 'b', 'c'}), {"a"}},
        {"garbage after", V({0x1C, 2, 5, 0, 1, 'a', 7, 0x1C, 2, 25, 0, 1, 'b'}), {"a"}},
        {"short header", V({0x1C, 2, 5, 0}), {}},
        {"huge extended length", V({0x1C, 2, 5, 0x80, 4, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}), {}},
        {"empty", {}, {}},
    };
    for (const auto &c : cases) {
        TPxIPTCInfoList l;
        l.AddRecord(1, 1, 1, "old");
        l.DecodeRecords(c.Data.data(), c.Data.size());
        ASSERT_EQ(l.GetCount(), int(c.Records.size())) << c.Name;
        for (size_t i = 0; i < c.Records.size(); ++i)
            EXPECT_EQ(std::string(l.GetData(int(i)).begin(), l.GetData(int(i)).end()), c.Records[i]) << c.Name;
        EXPECT_FALSE(l.UserChanged) << c.Name;
    }
}

TEST(IptcRecords, MarkerListKeepsOrderAndKinds)
{
    TPxMarkerList m;
    m.AppendMarker(0xE1, "one", 3);
    m.AppendMarker(0xFE, "c", 1);
    m.AppendMarker(0xE1, "two", 3);
    EXPECT_EQ(m.FindMarkerKind(0xE1), 0);
    EXPECT_EQ(m.FindMarkerKind(0xED), -1);
    std::vector<uint8_t> big(65536, 1);
    EXPECT_FALSE(m.AppendMarker(0xE2, big.data(), int(big.size())));
    EXPECT_EQ(m.GetCount(), 3);
    m.ReplaceMarker(0, 0xED, 2, "xy");
    m.RemoveMarker(1);
    TPxMarkerList copy;
    copy.AppendMarker(0xE0, "gone", 4);
    copy.CopyFrom(&m);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetMarkerKind(0), 0xED);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(copy.GetMarkerData(1)), 3), "two");
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.GetCount(), 2);
}

// The records a JPEG carries are read into the list, and a changed list replaces the
// block on save while an untouched one is written back as it was.
TEST(IptcRecords, TravelThroughJpegSaves)
{
    TPxBitmap pic = imgtest::TestPicture(24, 16);
    const fs::path f = Dir() / "iptc.jpg";
    {
        TPicIO io(&pic);
        io.Params.IPTCInfo.AddRecord(2, 105, 8, "headline");
        io.SaveToFile(f.string());
        ASSERT_FALSE(io.Aborting);
    }
    TPxBitmap back;
    TPicIO rd(&back);
    rd.LoadFromFile(f.string());
    ASSERT_FALSE(rd.Aborting);
    ASSERT_EQ(rd.Params.IPTCInfo.GetCount(), 1);
    EXPECT_EQ(rd.Params.IPTCInfo.GetDataSet(0), 105);
    EXPECT_FALSE(rd.Params.IPTCInfo.UserChanged);

    rd.Params.IPTCInfo.AddRecord(2, 80, 3, "bob");
    const fs::path g = Dir() / "iptc2.jpg";
    rd.SaveToFile(g.string());
    ASSERT_FALSE(rd.Aborting);
    if (Tool({"sh", "-c", "command -v exiftool >/dev/null"})) {
        const std::string out = RunOutput({"exiftool", "-S", "-Headline", "-By-line", g.string()});
        EXPECT_NE(out.find("Headline: headline"), std::string::npos) << out;
        EXPECT_NE(out.find("By-line: bob"), std::string::npos) << out;
    }
    TPxBitmap again;
    TPicIO rd2(&again);
    rd2.LoadFromFile(g.string());
    EXPECT_EQ(rd2.Params.IPTCInfo.GetCount(), 2);
    // One APP13 only: the changed block replaced the old one.
    int app13 = 0;
    for (int i = 0; i < rd2.Params.JPEGMarkers.GetCount(); ++i)
        app13 += rd2.Params.JPEGMarkers.GetMarkerKind(i) == 0xED;
    EXPECT_EQ(app13, 1);
}
