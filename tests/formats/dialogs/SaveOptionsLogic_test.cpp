// The save-options dialog's rules without a window.
#include "formats/dialogs/SaveOptionsLogic.h"

#include "formats/PicIO.h"

#include <gtest/gtest.h>

TEST(SaveOptionsLogic, FileSizeTexts)
{
    const struct {
        int64_t n;
        const char *dialog;
    } cases[] = {{48000, "46.8 KB"}, {250000, "245 KB"}, {900, "900字节"},    {0, "N/A"},
                 {10240, "10.0 KB"}, {102399, "99.9 KB"}, {102400, "100 KB"}, {2000000, "1,954 KB"},
                 {-1, "N/A"},        {10239, "10239字节"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatFileSize(c.n), QString::fromUtf8(c.dialog)) << c.n;
    const struct {
        int64_t n;
        const char *full;
    } full[] = {{0, "N/A"}, {9000, "9,000 bytes"}, {20000, "20KB"}, {10240, "10KB"}, {2000000, "1,954KB"}, {1, "1 bytes"}};
    for (const auto &c : full)
        EXPECT_EQ(FormatFullPreviewSize(c.n), QString::fromUtf8(c.full)) << c.n;
}

TEST(SaveOptionsLogic, TiffCompressionItemsWithAndWithoutLzw)
{
    EXPECT_EQ(TiffCompressionItems(true).join(','), QStringLiteral("未压缩,CCITT1D,G3FAX1D,G3FAX2D,G4FAX,LZW,JPEG,PACKBITS"));
    EXPECT_EQ(TiffCompressionItems(false).join(','), QStringLiteral("未压缩,CCITT1D,G3FAX1D,G3FAX2D,G4FAX,JPEG,PACKBITS"));
    const int withLzw[] = {0, 1, 2, 3, 4, 5, 7, 8};
    for (int item = 0; item < 8; ++item) {
        EXPECT_EQ(TiffCompressionOfItem(item, true), withLzw[item]);
        EXPECT_EQ(TiffItemOfCompression(withLzw[item], true), item);
    }
    const int withoutLzw[] = {0, 1, 2, 3, 4, 7, 8};
    for (int item = 0; item < 7; ++item) {
        EXPECT_EQ(TiffCompressionOfItem(item, false), withoutLzw[item]);
        EXPECT_EQ(TiffItemOfCompression(withoutLzw[item], false), item);
    }
    EXPECT_EQ(TiffItemOfCompression(5, false), 6); // stored LZW without the coder: PACKBITS
    EXPECT_EQ(TiffItemOfCompression(6, true), 0);  // no item: the first
    EXPECT_EQ(TiffItemOfCompression(99, false), 0);
    for (int item : {1, 2, 3, 4})
        EXPECT_FALSE(TiffColoursEnabled(item));
    for (int item : {0, 5, 6, 7})
        EXPECT_TRUE(TiffColoursEnabled(item));
}

TEST(SaveOptionsLogic, TiffColoursFromSamplesBitsAndPhotometric)
{
    const struct {
        int samples, bits, photometric;
        int colours, shownPhotometric;
    } cases[] = {
        {1, 1, tpBlackIsZero, tcBW, tpBlackIsZero},
        {1, 4, tpPalette, tc16, tpPalette},
        {1, 8, tpPalette, tc256, tpPalette},
        {1, 16, tpBlackIsZero, tc256, tpBlackIsZero},
        {3, 8, tpRGB, tc24, tpRGB},
        {3, 16, tpRGB, tc24, tpRGB},
        {4, 8, tpCMYK, tc24, tpCMYK},
        {1, 8, tpCMYK, tc24, tpCMYK},        // CMYK is always 24-bit
        {1, 1, tpRGB, tc24, tpRGB},          // b/w with a colour photometric
        {1, 8, tpRGB, tc256, tpPalette},     // 256 with RGB: the palette
        {1, 4, tpRGB, tc16, tpPalette},
        {3, 8, tpWhiteIsZero, tc256, tpWhiteIsZero}, // grey photometric, 8 bits
        {2, 8, tpRGB, tc24, tpRGB},          // no rule: 24-bit
    };
    for (const auto &c : cases) {
        TSaveOptionsWork w;
        w.TIFFSamples = c.samples;
        w.TIFFBits = c.bits;
        w.TIFFPhotometric = c.photometric;
        ShowTiffPageSettings(w);
        EXPECT_EQ(w.TIFFColours, c.colours) << c.samples << "/" << c.bits << "/" << c.photometric;
        EXPECT_EQ(w.TIFFPhotometric, c.shownPhotometric) << c.samples << "/" << c.bits << "/" << c.photometric;
    }
}

TEST(SaveOptionsLogic, TiffChoicesKeepTheListsConsistent)
{
    TSaveOptionsWork w;
    w.TIFFPhotometric = tpRGB;
    w.TIFFColours = tc24;
    TiffColoursChosen(w, tc16);
    EXPECT_EQ(w.TIFFPhotometric, tpPalette);
    EXPECT_EQ(w.TIFFSamples, 1);
    EXPECT_EQ(w.TIFFBits, 4);
    TiffColoursChosen(w, tc24);
    EXPECT_EQ(w.TIFFPhotometric, tpRGB);
    EXPECT_EQ(w.TIFFSamples, 3);
    TiffColoursChosen(w, tcBW);
    EXPECT_EQ(w.TIFFPhotometric, tpBlackIsZero);
    EXPECT_EQ(w.TIFFBits, 1);
    w.TIFFPhotometric = tpYCbCr;
    TiffColoursChosen(w, tc256);
    EXPECT_EQ(w.TIFFPhotometric, tpPalette);

    TiffPhotometricChosen(w, tpCMYK);
    EXPECT_EQ(w.TIFFColours, tc24);
    EXPECT_EQ(w.TIFFSamples, 4);
    EXPECT_EQ(w.TIFFBits, 8);
    TiffPhotometricChosen(w, tpWhiteIsZero);
    EXPECT_EQ(w.TIFFColours, tc256);
    EXPECT_EQ(w.TIFFSamples, 1);
    TiffPhotometricChosen(w, tpPalette);
    EXPECT_EQ(w.TIFFColours, tc256);
    w.TIFFColours = tcBW;
    TiffPhotometricChosen(w, tpBlackIsZero);
    EXPECT_EQ(w.TIFFColours, tcBW); // black and white stays
}

TEST(SaveOptionsLogic, ColoursItemsFromBitsAndSamplesPerFormat)
{
    const struct {
        int samples, bits;
        int bmp, pcx, png, gif;
    } cases[] = {
        {1, 1, 0, 0, 0, 0}, {1, 2, 1, 3, 1, 1}, {1, 4, 1, 1, 1, 3}, {1, 5, 2, 3, 1, 4},
        {1, 8, 2, 2, 1, 7}, {3, 8, 3, 3, 2, 7}, {1, 16, 3, 3, 1, 7}, {4, 8, 3, 3, 2, 7},
    };
    for (const auto &c : cases) {
        TIOParams p;
        p.SamplesPerPixel = c.samples;
        p.BitsPerSample = c.bits;
        const TSaveOptionsWork w = LoadPageSettings(p);
        EXPECT_EQ(w.BMPColours, c.bmp) << c.samples << "/" << c.bits;
        EXPECT_EQ(w.PCXColours, c.pcx) << c.samples << "/" << c.bits;
        EXPECT_EQ(w.PNGColours, c.png) << c.samples << "/" << c.bits;
        EXPECT_EQ(w.TGAColours, c.png) << c.samples << "/" << c.bits;
        EXPECT_EQ(w.GIFColours, c.gif) << c.samples << "/" << c.bits;
    }
    TIOParams p;
    p.JPEGChromaSubsampling = 7;
    EXPECT_EQ(LoadPageSettings(p).JPEGSubsampling, 2);
}

TEST(SaveOptionsLogic, OkWritesThePageTheIndexAndTheFileType)
{
    TIOParams p;
    p.FileType = pxftBMP;
    p.TIFFImageIndex = 3;
    p.GIFImageIndex = 1;
    TSaveOptionsWork w = LoadPageSettings(p);
    w.TIFFCompression = 4;
    w.TIFFColours = tcBW;
    w.TIFFPhotometric = tpBlackIsZero;
    TiffTakeSamplesAndBits(w);
    AcceptPageSettings(w, TSaveOptionsPage::TIFF, p);
    EXPECT_EQ(p.FileType, pxftTIFF);
    EXPECT_EQ(p.TIFFCompression, 4);
    EXPECT_EQ(p.BitsPerSample, 1);
    EXPECT_EQ(p.SamplesPerPixel, 1);
    EXPECT_EQ(p.GIFImageIndex, 3); // every format's index follows
    const struct {
        TSaveOptionsPage page;
        TPxFileType type;
    } types[] = {{TSaveOptionsPage::JPEG, pxftJPEG}, {TSaveOptionsPage::GIF, pxftGIF}, {TSaveOptionsPage::BMP, pxftBMP},
                 {TSaveOptionsPage::PCX, pxftPCX},   {TSaveOptionsPage::PNG, pxftPNG}, {TSaveOptionsPage::TGA, pxftTGA}};
    for (const auto &t : types) {
        AcceptPageSettings(w, t.page, p);
        EXPECT_EQ(p.FileType, t.type);
    }
    w.GIFColours = 3;
    AcceptPageSettings(w, TSaveOptionsPage::GIF, p);
    EXPECT_EQ(p.BitsPerSample, 4);
    EXPECT_EQ(p.SamplesPerPixel, 1);
}

TEST(SaveOptionsLogic, PageSelection)
{
    int shown = 0;
    EXPECT_TRUE(SelectPageFlags(2, pxftJPEG, shown));
    EXPECT_EQ(shown, 2 | ppJPEG);
    EXPECT_TRUE(SelectPageFlags(2, pxftTGA, shown));
    EXPECT_EQ(shown, 2 | ppTGA);
    EXPECT_FALSE(SelectPageFlags(2, pxftPDF, shown)); // exactly 2 and no page
    EXPECT_TRUE(SelectPageFlags(2 | ppPNG, pxftPDF, shown));
    EXPECT_EQ(shown, 2 | ppPNG);
    EXPECT_TRUE(SelectPageFlags(1, pxftPDF, shown));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(SelectPageFlags(ppGIF, pxftJPEG, shown));
    EXPECT_EQ(shown, ppGIF);
}
