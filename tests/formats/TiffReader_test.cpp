// The TIFF reader on files built entry by entry: byte orders, resolutions, the fax aspect,
// refusals of pages that cannot be shown, and hostile layouts.
#include "formats/TiffReader.h"
#include "tests/formats/TiffBuilder.h"

#include "formats/CcittFax.h"
#include "formats/TiffTags.h"
#include "formats/TiffWriter.h"

#include <gtest/gtest.h>

namespace {

struct TPage {
    uint32_t Width = 4, Height = 2, Bits = 8, Samples = 1, Photometric = 1, Compression = 1;
    std::vector<uint8_t> Data; // one strip
    std::vector<uint32_t> BitsList; // several BitsPerSample values when given
    std::vector<std::pair<uint16_t, std::vector<uint32_t>>> Shorts, Longs;
    std::vector<std::pair<uint16_t, std::pair<uint32_t, uint32_t>>> Rationals;
    bool NoStrips = false;
    uint32_t StripCount = 0; // byte count to state (0: the data size)
};

std::vector<uint8_t> Build(const TPage &pg, bool intel = true)
{
    TTiffBuilder b(intel);
    uint32_t strip = b.Here();
    b.Append(pg.Data.data(), pg.Data.size());
    b.Long(256, {pg.Width});
    b.Short(257, {pg.Height});
    if (!pg.BitsList.empty())
        b.Short(258, pg.BitsList);
    else
        b.Short(258, {pg.Bits});
    b.Short(259, {pg.Compression});
    b.Short(262, {pg.Photometric});
    b.Short(277, {pg.Samples});
    if (!pg.NoStrips) {
        b.Long(273, {strip});
        b.Long(279, {pg.StripCount ? pg.StripCount : uint32_t(pg.Data.size())});
    }
    for (auto &[t, v] : pg.Shorts)
        b.Short(t, v);
    for (auto &[t, v] : pg.Longs)
        b.Long(t, v);
    for (auto &[t, r] : pg.Rationals)
        b.Rational(t, r.first, r.second);
    uint32_t at = b.Directory();
    b.Set32(4, at);
    return b.Bytes;
}

TPxBitmap Read(const std::vector<uint8_t> &file, bool &aborted, TIOParams *params = nullptr, int index = 0,
               int *pages = nullptr)
{
    TIOParams own;
    TIOParams &p = params ? *params : own;
    p.TIFFImageIndex = index;
    TPxMemoryStream s(file);
    aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    TPxBitmap b;
    int n = ReadTIFFImage(&b, s, &p, pr, false);
    if (pages)
        *pages = n;
    return b;
}

TEST(TiffReader, MotorolaAndIntelReadAlike)
{
    TPage pg;
    pg.Data = {0, 50, 100, 150, 200, 250, 255, 1};
    bool a1, a2;
    TPxBitmap i = Read(Build(pg, true), a1), m = Read(Build(pg, false), a2);
    ASSERT_FALSE(a1);
    ASSERT_FALSE(a2);
    EXPECT_EQ(i.Width(), 4);
    EXPECT_EQ(m.Width(), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(i.GetPixel(x, y), m.GetPixel(x, y));
            EXPECT_EQ(i.GetPixel(x, y).g, pg.Data[size_t(y * 4 + x)]);
        }
}

TEST(TiffReader, Resolutions)
{
    struct Case {
        const char *name;
        uint32_t unit, xnum, xden;
        int dpi;
    } cases[] = {
        {"inches", 2, 300, 1, 300},
        {"80 per centimetre", 3, 80, 1, 203},
        {"a fraction truncated", 2, 1441, 10, 144},
        {"none stated", 2, 0, 1, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPage pg;
        pg.Data.assign(8, 0);
        pg.Shorts = {{296, {c.unit}}};
        pg.Rationals = {{282, {c.xnum, c.xden}}, {283, {c.xnum, c.xden}}};
        TIOParams p;
        bool aborted;
        Read(Build(pg), aborted, &p);
        EXPECT_EQ(p.DpiX, c.dpi);
        EXPECT_EQ(p.DpiY, c.dpi);
    }
}

TEST(TiffReader, FaxPagesAtHalfVerticalResolutionAreStretched)
{
    struct Case {
        uint32_t xdpi, ydpi;
        int height, dpiY;
    } cases[] = {{204, 98, 2290, 204}, {200, 200, 1100, 200}, {204, 196, 1100, 196}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ydpi);
        TPage pg;
        pg.Width = 1728;
        pg.Height = 1100;
        pg.Bits = 1;
        pg.Photometric = 0;
        pg.Data.assign(size_t(1728 / 8) * 1100, 0);
        // A black line on row 10 becomes two rows when stretched.
        std::fill(pg.Data.begin() + 10 * 216, pg.Data.begin() + 11 * 216, 0xFF);
        pg.Rationals = {{282, {c.xdpi, 1}}, {283, {c.ydpi, 1}}};
        TIOParams p;
        bool aborted;
        TPxBitmap b = Read(Build(pg), aborted, &p);
        ASSERT_FALSE(aborted);
        EXPECT_EQ(b.Width(), 1728);
        EXPECT_EQ(b.Height(), c.height);
        EXPECT_EQ(p.Height, c.height);
        EXPECT_EQ(p.DpiY, c.dpiY);
        EXPECT_EQ(b.PixelFormat(), px1bit);
        EXPECT_EQ(b.Scanline((10 * c.height + 1099) / 1100)[0], 0) << "the black line";
        EXPECT_EQ(b.Scanline(0)[0], 0xFF);
    }
}

TEST(TiffReader, PagesThatCannotBeShownAreRefused)
{
    struct Case {
        const char *name;
        TPage page;
    } cases[6];
    cases[0].name = "bits per sample 8,8,16";
    cases[0].page.Samples = 3;
    cases[0].page.Photometric = 2;
    cases[0].page.BitsList = {8, 8, 16};
    cases[0].page.Data.assign(30, 0);
    cases[1].name = "palette without colour map";
    cases[1].page.Photometric = 3;
    cases[1].page.Data.assign(8, 0);
    cases[2].name = "unknown compression";
    cases[2].page.Compression = 34712;
    cases[2].page.Data.assign(8, 0);
    cases[3].name = "YCbCr without JPEG";
    cases[3].page.Photometric = 6;
    cases[3].page.Samples = 3;
    cases[3].page.Data.assign(24, 0);
    cases[4].name = "no strips";
    cases[4].page.NoStrips = true;
    cases[5].name = "65535 samples a pixel";
    cases[5].page.Samples = 65535;
    cases[5].page.Width = 3000;
    cases[5].page.Data.assign(8, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool aborted;
        Read(Build(c.page), aborted);
        EXPECT_TRUE(aborted);
    }
}

TEST(TiffReader, HostileGeometry)
{
    struct Case {
        const char *name;
        std::vector<std::pair<uint16_t, std::vector<uint32_t>>> longs;
        uint32_t width, height;
        bool aborts;
    } cases[] = {
        {"zero tile width", {{322, {0}}, {323, {16}}, {324, {8}}}, 4, 2, true},
        {"tile of 2^32 pixels", {{322, {65536}}, {323, {65536}}, {324, {8}}}, 4, 2, true},
        {"picture too large to allocate", {}, 100000, 100000, true},
        {"more tiles than the page needs", {{322, {16}}, {323, {16}}, {324, {8, 8, 8, 8, 8}}}, 4, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPage pg;
        pg.Width = c.width;
        pg.Height = c.height;
        pg.Data.assign(256, 7);
        pg.Longs = c.longs;
        bool aborted;
        Read(Build(pg), aborted);
        EXPECT_EQ(aborted, c.aborts);
    }
}

TEST(TiffReader, CutStripsAreFailedReads)
{
    // 4 x 2 grey, 8 bytes of pixels; each case cuts or misplaces them.
    const std::vector<uint8_t> whole = {10, 20, 30, 40, 50, 60, 70, 80};
    struct Case {
        const char *Name;
        TPage Page;
        bool Fails;
    };
    std::vector<Case> cases;
    auto add = [&](const char *name, bool fails, auto edit) {
        TPage pg;
        pg.Data = whole;
        edit(pg);
        cases.push_back({name, pg, fails});
    };
    add("whole", false, [](TPage &) {});
    add("count past the end", true, [](TPage &pg) { pg.StripCount = 4000; });
    add("fewer bytes than rows", true, [](TPage &pg) { pg.Data.resize(5); });
    add("height past the data", true, [](TPage &pg) { pg.Height = 3; });
    add("width past the data", true, [](TPage &pg) { pg.Width = 5; });
    add("strip past the end", true, [](TPage &pg) {
        pg.NoStrips = true;
        pg.Longs = {{273, {9999}}, {279, {8}}};
    });
    add("second strip missing", true, [](TPage &pg) { pg.Shorts = {{278, {1}}}; });
    add("PackBits whole", false, [](TPage &pg) {
        pg.Compression = 32773;
        pg.Data = {3, 10, 20, 30, 40, 0xFE, 50, 0, 80}; // a literal row; a run of three and a literal
    });
    add("PackBits cut", true, [](TPage &pg) {
        pg.Compression = 32773;
        pg.Data = {3, 10, 20, 30, 40, 0xFE};
    });
    for (const Case &c : cases) {
        bool aborted;
        TPxBitmap b = Read(Build(c.Page), aborted);
        EXPECT_EQ(aborted, c.Fails) << c.Name;
        // A failed read leaves no picture (never pixels that were not written).
        if (c.Fails) {
            EXPECT_TRUE(b.Empty()) << c.Name;
        } else {
            ASSERT_EQ(b.Width(), 4) << c.Name;
            EXPECT_EQ(b.GetPixel(0, 1).g, 50) << c.Name;
            EXPECT_EQ(b.GetPixel(3, 1).g, 80) << c.Name;
        }
    }
}

TEST(TiffReader, SubByteSamples)
{
    // 4-bit grey of odd width: 3 bytes a row, 15 is white.
    TPage g4;
    g4.Width = 5;
    g4.Height = 1;
    g4.Bits = 4;
    g4.Data = {0x01, 0x2F, 0x80};
    bool aborted;
    TPxBitmap b = Read(Build(g4), aborted);
    ASSERT_FALSE(aborted);
    std::vector<int> want = {0, 17, 34, 255, 136};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(b.GetPixel(x, 0).g, want[size_t(x)]) << x;

    // 2-bit palette of width 5: rows of 2 bytes.
    TPage pal;
    pal.Width = 5;
    pal.Height = 2;
    pal.Bits = 2;
    pal.Photometric = 3;
    pal.Data = {0x1B, 0x00, 0xE4, 0xC0};
    std::vector<uint32_t> cm = {0, 255 * 257, 0, 0, 0, 0, 255 * 257, 0, 0, 0, 0, 255 * 257};
    pal.Shorts = {{320, cm}};
    b = Read(Build(pal), aborted);
    ASSERT_FALSE(aborted);
    EXPECT_EQ(b.GetPixel(0, 0), PxRGB(0, 0, 0));
    EXPECT_EQ(b.GetPixel(1, 0), PxRGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(2, 0), PxRGB(0, 255, 0));
    EXPECT_EQ(b.GetPixel(3, 0), PxRGB(0, 0, 255));
    EXPECT_EQ(b.GetPixel(0, 1), PxRGB(0, 0, 255));
    EXPECT_EQ(b.GetPixel(4, 1), PxRGB(0, 0, 255));
}

TEST(TiffReader, FaxPolarityFollowsThePhotometric)
{
    const int w = 64;
    std::vector<uint8_t> rows(8 * 4, 0);
    rows[0] = 0xF0; // four black pixels (encoder: 1 = black)
    std::vector<uint8_t> g4 = EncodeCCITTStrip(rows.data(), w, 4, 4, 1);
    for (uint32_t photo : {0u, 1u}) {
        SCOPED_TRACE(photo);
        TPage pg;
        pg.Width = w;
        pg.Height = 4;
        pg.Bits = 1;
        pg.Compression = 4;
        pg.Photometric = photo;
        pg.Data = g4;
        bool aborted;
        TPxBitmap b = Read(Build(pg), aborted);
        ASSERT_FALSE(aborted);
        // White is 1 in the bitmap: photometric 0 keeps the fax colours, 1 inverts them.
        EXPECT_EQ(b.Scanline(0)[0], photo == 0 ? 0x0F : 0xF0);
        EXPECT_EQ(b.Scanline(1)[0], photo == 0 ? 0xFF : 0x00);
    }
}

TEST(TiffReader, PageCountAndIndexPastTheEnd)
{
    TTiffBuilder b(true);
    std::vector<size_t> next;
    std::vector<uint32_t> dirs;
    for (int i = 0; i < 3; ++i) {
        uint32_t strip = b.Here();
        b.Put8(uint8_t(i * 100));
        b.Long(256, {1});
        b.Long(257, {1});
        b.Short(258, {8});
        b.Short(262, {1});
        b.Long(273, {strip});
        b.Long(279, {1});
        size_t na;
        dirs.push_back(b.Directory(&na));
        next.push_back(na);
    }
    b.Set32(4, dirs[0]);
    b.Set32(next[0], dirs[1]);
    b.Set32(next[1], dirs[2]);
    b.Set32(next[2], dirs[0]); // loops back to the first page
    bool aborted;
    int pages = 0;
    TPxBitmap p1 = Read(b.Bytes, aborted, nullptr, 1, &pages);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(p1.GetPixel(0, 0).g, 100);
    TPxBitmap p5 = Read(b.Bytes, aborted, nullptr, 5, &pages);
    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(p5.Empty());
    EXPECT_FALSE(aborted);
}

TEST(TiffReader, ExifDirectoryInAMotorolaStream)
{
    TTiffBuilder b(false);
    b.Raw(36864, 7, 4, {'0', '2', '1', '0'});
    b.Short(34855, {400});
    b.Rational(33434, 1, 250);
    uint32_t exif = b.Directory();
    b.Ascii(271, "Maker");
    b.Long(34665, {exif});
    b.Rational(282, 72, 1);
    b.Rational(283, 72, 1);
    uint32_t at = b.Directory();
    b.Set32(4, at);
    TIOParams p;
    TPxMemoryStream s(b.Bytes);
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    // No width: a parameters-only read of an EXIF block still fills the fields.
    ReadTIFFImage(nullptr, s, &p, pr, true, true, true, false);
    EXPECT_TRUE(p.EXIFPresent);
    EXPECT_EQ(p.EXIFVersion, "0210");
    EXPECT_EQ(p.EXIFMake, "Maker");
    EXPECT_EQ(p.EXIFISOSpeedRatings[0], 400);
    EXPECT_DOUBLE_EQ(p.EXIFExposureTime, 0.004);
    EXPECT_EQ(p.DpiX, 72);
}

} // namespace

namespace {

// The JPEG stream of a page written with JPEG compression.
std::vector<uint8_t> SomeJPEG(int w, int h)
{
    TPxBitmap pic(w, h, px24bit);
    pic.Fill(PxRGB(200, 40, 40));
    TIOParams p;
    p.TIFFCompression = 7;
    TPxMemoryStream s;
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    WriteTIFFImage(s, false, &pic, p, pr);
    TIFFTagDirectory d;
    uint32_t first;
    s.SetPosition(0);
    ReadTIFFHeader(s, d.Intel, first);
    d.Stream = &s;
    d.ReadEntries(first);
    uint32_t off = d.GetTIFFTagValue(273, 0), len = d.GetTIFFTagValue(279, 0);
    return std::vector<uint8_t>(s.Data().begin() + off, s.Data().begin() + off + len);
}

TEST(TiffReader, ExifThumbnailAsOldStyleJPEG)
{
    struct Case {
        const char *name;
        int w, h;
        bool aborts;
    } cases[] = {{"small thumbnail", 160, 120, false}, {"too large for a thumbnail", 480, 120, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> jpg = SomeJPEG(c.w, c.h);
        TTiffBuilder b(false);
        uint32_t at = b.Here();
        b.Append(jpg.data(), jpg.size());
        b.Short(259, {6});
        b.Long(513, {at});
        b.Long(514, {uint32_t(jpg.size())});
        size_t unused;
        uint32_t thumb = b.Directory(&unused);
        b.Ascii(271, "Maker");
        size_t next;
        uint32_t ifd0 = b.Directory(&next);
        b.Set32(4, ifd0);
        b.Set32(next, thumb);
        TIOParams p;
        p.TIFFImageIndex = 1;
        TPxMemoryStream s(b.Bytes);
        bool aborted = false;
        TPxProgressRec pr = PxSilentProgress(&aborted);
        TPxBitmap t;
        EXPECT_EQ(ReadTIFFImage(&t, s, &p, pr, false, true, true, true), 2);
        EXPECT_EQ(aborted, c.aborts);
        if (!c.aborts) {
            EXPECT_EQ(t.Width(), c.w);
            EXPECT_EQ(t.Height(), c.h);
            TRGB px = t.GetPixel(5, 5);
            EXPECT_NEAR(px.r, 200, 6);
            EXPECT_NEAR(px.g, 40, 6);
        }
    }
}

} // namespace
