// The TIFF writer: the layout it picks for each request, the tags it writes, round trips
// through the reader, page insertion that never breaks the file, and failed writes.
#include "formats/TiffReader.h"
#include "formats/TiffTags.h"
#include "formats/TiffWriter.h"

#include "formats/PicIO.h"
#include "formats/TiffPixels.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TPxBitmap Picture(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 7), uint8_t(y * 13), uint8_t((x ^ y) * 5));
    return b;
}

std::vector<uint8_t> Write(const TPxBitmap &b, TIOParams &p, bool *abortedOut = nullptr)
{
    TPxMemoryStream s;
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    WriteTIFFImage(s, false, &b, p, pr);
    if (abortedOut)
        *abortedOut = aborted;
    return s.Data();
}

TPxBitmap Read(const std::vector<uint8_t> &f, bool &aborted, int index = 0)
{
    TIOParams p;
    p.TIFFImageIndex = index;
    TPxMemoryStream s(f);
    aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    TPxBitmap b;
    ReadTIFFImage(&b, s, &p, pr, false);
    return b;
}

TIFFTagDirectory Dir(TPxMemoryStream &s)
{
    TIFFTagDirectory d;
    uint32_t first = 0;
    s.SetPosition(0);
    EXPECT_TRUE(ReadTIFFHeader(s, d.Intel, first));
    d.Stream = &s;
    EXPECT_TRUE(d.ReadEntries(first));
    return d;
}

bool SamePixels(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.GetPixel(x, y) == b.GetPixel(x, y)))
                return false;
    return true;
}

TEST(TiffWriter, LayoutChosenForTheRequest)
{
    TPxBitmap colour = Picture(40, 30);
    TPxBitmap grey = colour;
    grey.ConvertTo(px8gray);
    grey.ConvertTo24Bit();
    struct Case {
        const char *name;
        const TPxBitmap *bmp;
        int compression, bits, samples, photometric, fill;
        uint32_t tiffCompression, tiffPhotometric, tiffBits, t4Options, colourMap;
        bool planarAndClean;
    } cases[] = {
        {"G4 from colour", &colour, 4, 8, 3, 2, 2, 4, 0, 1, 0, 0, true},
        {"compression 2 writes Group 3 2-D", &colour, 2, 8, 3, 2, 1, 3, 0, 1, 1, 0, true},
        {"JPEG with one bit writes LZW", &colour, 7, 1, 1, 0, 1, 5, 1, 1, 0, 0, false},
        {"one 8-bit sample of colour: palette", &colour, 5, 8, 1, 2, 1, 5, 3, 8, 0, 768, false},
        {"one 8-bit sample of grey: grey", &grey, 5, 8, 1, 2, 1, 5, 1, 8, 0, 0, false},
        {"one 4-bit sample of colour: 16 colours", &colour, 8, 4, 1, 2, 1, 32773, 3, 4, 0, 48, false},
        {"PackBits RGB", &colour, 8, 8, 3, 2, 1, 32773, 2, 8, 0, 0, false},
        {"CMYK", &colour, 0, 8, 4, 5, 1, 1, 5, 8, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TIOParams p;
        p.TIFFCompression = uint8_t(c.compression);
        p.BitsPerSample = c.bits;
        p.SamplesPerPixel = c.samples;
        p.TIFFPhotometric = uint8_t(c.photometric);
        p.TIFFFillOrder = c.fill;
        TPxMemoryStream s(Write(*c.bmp, p));
        TIFFTagDirectory d = Dir(s);
        EXPECT_EQ(d.GetTIFFTagValue(259, 0), c.tiffCompression);
        EXPECT_EQ(d.GetTIFFTagValue(262, 99), c.tiffPhotometric);
        EXPECT_EQ(d.GetTIFFTagInteger(258, 0), c.tiffBits);
        EXPECT_EQ(d.GetTIFFTagValue(292, 0), c.t4Options);
        EXPECT_EQ(d.GetTIFFTagCount(320), c.colourMap);
        if (c.planarAndClean) {
            EXPECT_EQ(d.GetTIFFTagValue(266, 0), uint32_t(c.fill));
            EXPECT_EQ(d.GetTIFFTagValue(284, 0), 1u);
            EXPECT_TRUE(d.HasTag(327));
            EXPECT_EQ(d.GetTIFFTagValue(327, 9), 0u);
        }
        // The caller's choices are given back as they were.
        EXPECT_EQ(p.TIFFCompression, c.compression);
        EXPECT_EQ(p.BitsPerSample, c.bits);
        EXPECT_EQ(p.SamplesPerPixel, c.samples);
        bool aborted;
        TPxBitmap back = Read(s.Data(), aborted);
        EXPECT_FALSE(aborted);
        EXPECT_EQ(back.Width(), 40);
    }
}

TEST(TiffWriter, RoundTrips)
{
    TPxBitmap colour = Picture(37, 23);
    TPxBitmap mono = colour;
    mono.ConvertTo1Bit();
    TPxBitmap grey(37, 23, px8gray);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            grey.Scanline(y)[x] = uint8_t(x * 6 + y);
    TPxBitmap few(37, 23, px24bit);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            few.Row24(y)[x] = PxRGB(uint8_t((x / 5) * 30), uint8_t((y / 6) * 60), 9);
    TPxBitmap deep(37, 23, pxRGB48);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            reinterpret_cast<TRGB48 *>(deep.Scanline(y))[x] = TRGB48{uint16_t(x * 1000), uint16_t(y * 2000), 7};
    struct Case {
        const char *name;
        const TPxBitmap *bmp;
        int compression, bits, samples, fill;
    } cases[] = {
        {"RGB none", &colour, 0, 8, 3, 1},          {"RGB LZW predictor", &colour, 5, 8, 3, 1},
        {"RGB PackBits", &colour, 8, 8, 3, 1},      {"1-bit none", &mono, 0, 1, 1, 1},
        {"1-bit modified Huffman", &mono, 1, 1, 1, 1}, {"1-bit G3", &mono, 3, 1, 1, 1},
        {"1-bit G4", &mono, 4, 1, 1, 1},            {"1-bit G4 low bit first", &mono, 4, 1, 1, 2},
        {"1-bit LZW", &mono, 5, 1, 1, 1},           {"1-bit PackBits", &mono, 8, 1, 1, 1},
        {"grey LZW", &grey, 5, 8, 1, 1},            {"palette of 28 colours", &few, 5, 8, 1, 1},
        {"48-bit", &deep, 5, 16, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TIOParams p;
        p.TIFFCompression = uint8_t(c.compression);
        p.BitsPerSample = c.bits;
        p.SamplesPerPixel = c.samples;
        p.TIFFFillOrder = c.fill;
        bool aborted;
        std::vector<uint8_t> f = Write(*c.bmp, p, &aborted);
        ASSERT_FALSE(aborted);
        TPxBitmap back = Read(f, aborted);
        ASSERT_FALSE(aborted);
        EXPECT_TRUE(SamePixels(back, *c.bmp));
    }
}

TEST(TiffWriter, StripsOfAboutHalfAMegabyte)
{
    // Rows of 2,000 bytes (666 pixels padded) and 1,000 rows: three strips of 333 rows and one of 1.
    TPxBitmap b(666, 1000, px24bit);
    ASSERT_EQ(b.RowLen(), 2000u);
    TIOParams p;
    TPxMemoryStream s(Write(b, p));
    TIFFTagDirectory d = Dir(s);
    EXPECT_EQ(d.GetTIFFTagValue(278, 0), 333u);
    EXPECT_EQ(d.GetTIFFTagCount(273), 4u);
    EXPECT_EQ(d.GetTIFFTagInteger(279, 3), 666u * 3);
}

TEST(TiffWriter, TagValues)
{
    TIOParams p;
    p.TIFFDocumentName = "ab";
    p.IPTCInfo.AddRecord(2, 120, 1, "x");
    p.XMPPacket = "<x:xmpmeta/>";
    TPxBitmap b = Picture(8, 8);
    TPxMemoryStream s(Write(b, p));
    TIFFTagDirectory d = Dir(s);
    const TIFFTagEntry &dn = d.Entries[size_t(d.FindTIFFTag(269))];
    EXPECT_EQ(dn.Count, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(dn.Raw)), "ab") << "held in the entry";
    std::vector<uint8_t> iptc = p.IPTCInfo.EncodeRecords(false);
    EXPECT_EQ(d.GetTIFFTagType(33723), tiffLONG);
    EXPECT_EQ(d.GetTIFFTagCount(33723), (iptc.size() + 3) / 4);
    EXPECT_EQ(d.GetTIFFTagString(700), p.XMPPacket);
    EXPECT_EQ(d.Entries[size_t(d.FindTIFFTag(700))].Value % 2, 0u) << "XMP starts on an even position";
    TIOParams q;
    TPxMemoryStream again(s.Data());
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    TPxBitmap back;
    ReadTIFFImage(&back, again, &q, pr, false);
    EXPECT_EQ(q.TIFFDocumentName, "ab");
    EXPECT_EQ(q.XMPPacket, p.XMPPacket);
    // The record-version dataset comes first, then ours.
    ASSERT_EQ(q.IPTCInfo.GetCount(), 2);
    EXPECT_EQ(q.IPTCInfo.GetDataSet(1), 120);
}

TEST(TiffWriter, PackBitsRows)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> row, coded;
    } cases[] = {
        {"200 equal bytes", std::vector<uint8_t>(200, 9), {129, 9, 185, 9}},
        {"three equal bytes stay literal", {1, 1, 1, 2}, {3, 1, 1, 1, 2}},
        {"literal then run", {5, 6, 7, 7, 7, 7}, {1, 5, 6, 253, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out;
        EncodePackBits(c.row.data(), int64_t(c.row.size()), out);
        EXPECT_EQ(out, c.coded);
        std::vector<uint8_t> back(c.row.size(), 0);
        DecodePackBits(out.data(), int64_t(out.size()), back.data(), int64_t(back.size()));
        EXPECT_EQ(back, c.row);
    }
    // 300 distinct bytes: literal runs of at most 128.
    std::vector<uint8_t> row(300);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(i * 37);
    std::vector<uint8_t> out;
    EncodePackBits(row.data(), 300, out);
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[129], 127);
    EXPECT_EQ(out.size(), 303u);
    // A run that claims more input than there is stops at the end.
    std::vector<uint8_t> bad = {120, 1, 2};
    std::vector<uint8_t> dst(200, 0);
    EXPECT_EQ(DecodePackBits(bad.data(), 3, dst.data(), 200), 3);
}

TEST(TiffWriter, FailedWriteSetsAbortingAndThrowsNothing)
{
    TPxBitmap b = Picture(100, 100);
    TIOParams p;
    p.TIFFCompression = 5;
    TPxMemoryStream s;
    s.SetLimit(500);
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    EXPECT_EQ(WriteTIFFImage(s, false, &b, p, pr), 0);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(p.TIFFCompression, 5);
}

std::vector<uint8_t> TwoPages()
{
    TPxMemoryStream s;
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    TIOParams p;
    TPxBitmap a = Picture(10, 10), b = Picture(20, 5);
    WriteTIFFImage(s, false, &a, p, pr);
    p.TIFFImageIndex = 1;
    TIFFInsertPage(s, b, p, pr);
    EXPECT_FALSE(aborted);
    return s.Data();
}

TEST(TiffWriter, InsertKeepsTheFileReadable)
{
    std::vector<uint8_t> file = TwoPages();
    TPxBitmap page = Picture(7, 3);
    struct Case {
        int index, widthAt0, pages;
    } cases[] = {{0, 7, 3}, {1, 10, 3}, {5, 10, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        TPxMemoryStream s(file);
        TIOParams p;
        p.TIFFImageIndex = c.index;
        bool aborted = false;
        TPxProgressRec pr = PxSilentProgress(&aborted);
        EXPECT_EQ(TIFFInsertPage(s, page, p, pr), c.pages);
        EXPECT_EQ(Read(s.Data(), aborted, 0).Width(), c.widthAt0);
        EXPECT_EQ(Read(s.Data(), aborted, std::min(c.index, 2)).Width(), 7);
        TPxMemoryStream count(s.Data());
        EXPECT_EQ(GetTIFFPageCount(count), 3);
    }
    // A write that fails half-way leaves the two old pages as they were.
    for (int64_t room : {int64_t(10), int64_t(60), int64_t(120)}) {
        SCOPED_TRACE(room);
        TPxMemoryStream s(file);
        s.SetLimit(int64_t(file.size()) + room);
        TIOParams p;
        p.TIFFImageIndex = 0;
        bool aborted = false;
        TPxProgressRec pr = PxSilentProgress(&aborted);
        EXPECT_EQ(TIFFInsertPage(s, page, p, pr), 0);
        EXPECT_TRUE(aborted);
        TPxMemoryStream check(s.Data());
        EXPECT_EQ(GetTIFFPageCount(check), 2);
        bool a2;
        EXPECT_EQ(Read(s.Data(), a2, 0).Width(), 10);
        EXPECT_FALSE(a2);
    }
}

TEST(TiffWriter, BigEndianFilesAreNotTouched)
{
    std::vector<uint8_t> mm = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};
    TPxMemoryStream s(mm);
    TIOParams p;
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    EXPECT_EQ(TIFFInsertPage(s, Picture(4, 4), p, pr), 0);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(s.Data(), mm);
}

TEST(TiffWriter, ExifStreamReadsBack)
{
    TIOParams p;
    p.EXIFPresent = true;
    p.EXIFMake = "Brisk";
    p.EXIFModel = "Lane 1";
    p.EXIFVersion = "0220";
    p.EXIFExposureTime = 0.01;
    p.EXIFExposureBiasValue = -0.5;
    p.EXIFISOSpeedRatings[0] = 200;
    p.EXIFXPTitle = u"Title";
    p.EXIFUserCommentCode = std::string("ASCII\0\0\0", 8);
    p.EXIFUserComment = "hello";
    p.EXIFXResolution = 96;
    p.EXIFYResolution = 96;
    p.TIFFOrientation = 6;
    std::vector<uint8_t> t = BuildTIFFEXIFStream(p);
    ASSERT_FALSE(t.empty());
    TIOParams q;
    TPxMemoryStream s(t);
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    ReadTIFFImage(nullptr, s, &q, pr, true, true, true, false);
    EXPECT_TRUE(q.EXIFPresent);
    EXPECT_EQ(q.EXIFMake, "Brisk");
    EXPECT_EQ(q.EXIFModel, "Lane 1");
    EXPECT_EQ(q.EXIFVersion, "0220");
    EXPECT_DOUBLE_EQ(q.EXIFExposureTime, 0.01);
    EXPECT_DOUBLE_EQ(q.EXIFExposureBiasValue, -0.5);
    EXPECT_EQ(q.EXIFISOSpeedRatings[0], 200);
    EXPECT_EQ(q.EXIFXPTitle, u"Title");
    EXPECT_EQ(q.EXIFUserCommentCode, "ASCII");
    EXPECT_EQ(q.EXIFUserComment, "hello");
    EXPECT_EQ(q.EXIFOrientation, 6);
    EXPECT_EQ(q.DpiX, 96);
}

TEST(TiffWriter, ThroughTheImageComponent)
{
    std::string name = std::filesystem::temp_directory_path() / "blc-tiff-picio.tif";
    TPxBitmap pic = Picture(64, 48);
    {
        TPicIO io(&pic);
        io.Params.TIFFCompression = 5;
        EXPECT_TRUE(io.Params.TIFFLZWEncoder) << "LZW routines are in every parameter set";
        io.SaveToFile(name);
        EXPECT_FALSE(io.Aborting);
    }
    TPxBitmap back;
    TPicIO io(&back);
    io.LoadFromFile(name);
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params.FileType, pxftTIFF);
    EXPECT_EQ(io.Params.TIFFCompression, 5);
    EXPECT_TRUE(SamePixels(back, pic));
    std::filesystem::remove(name);
}

} // namespace

namespace {

TEST(TiffWriter, MakerNoteTravelsThroughReadAndWrite)
{
    // A camera's note: a SHORT held in its entry and three LONGs stored after the entries.
    TIOParams p;
    p.EXIFPresent = true;
    p.EXIFVersion = "0220";
    std::vector<uint8_t> note(2 + 2 * 12 + 12, 0);
    note[0] = 2;
    auto entry = [&](size_t i, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        uint8_t *e = &note[2 + i * 12];
        PutLE16(e, tag);
        PutLE16(e + 2, type);
        PutLE32(e + 4, count);
        PutLE32(e + 8, value);
    };
    entry(0, 1, tiffSHORT, 1, 77);
    entry(1, 2, tiffLONG, 3, 2 + 2 * 12);
    for (int i = 0; i < 3; ++i)
        PutLE32(&note[26 + size_t(i) * 4], uint32_t(1000 + i));
    p.EXIFMakerNote.Data.WriteBuffer(note.data(), int64_t(note.size()));
    p.EXIFMakerNote.LoadTagDirectory();
    ASSERT_EQ(p.EXIFMakerNote.GetIntegerAt(2, 2), 1002);

    std::vector<uint8_t> t = BuildTIFFEXIFStream(p);
    TIOParams q;
    TPxMemoryStream s(t);
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    ReadTIFFImage(nullptr, s, &q, pr, true, true, true, false);
    EXPECT_TRUE(q.EXIFMakerNote.HasTag(1));
    EXPECT_EQ(q.EXIFMakerNote.GetIntegerAt(1, 0), 77);
    EXPECT_EQ(q.EXIFMakerNote.GetValueCount(2), 3);
    EXPECT_EQ(q.EXIFMakerNote.GetIntegerAt(2, 0), 1000);
    EXPECT_EQ(q.EXIFMakerNote.GetIntegerAt(2, 2), 1002);
}

} // namespace
