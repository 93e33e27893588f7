#include <gtest/gtest.h>

#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "io_fakeview.h"

namespace {

TEST(IOParams, FreeStandingKeepsSizeAndResolution)
{
    TIOParams p;
    EXPECT_EQ(p.DpiX, 0);
    p.Width = 10;
    p.DpiX = 77;
    p.SetDefaultParams();
    EXPECT_EQ(p.DpiX, 77);
    EXPECT_EQ(p.Width, 10);
    EXPECT_EQ(p.FileType, 0);
    EXPECT_EQ(p.BitsPerSample, 8);
    EXPECT_EQ(p.SamplesPerPixel, 3);
}

TEST(IOParams, OwnedDefaultsTakeTheViewsPicture)
{
    TFakeView view;
    view.Bitmap.Allocate(640, 480);
    TPicIO io;
    io.SetAttachedPic(&view);
    io.Params.JPEGQuality = 12;
    io.Params.PDFMarginLeft = 5;
    io.Params.FileType = 3;
    io.Params.SetDefaultParams();
    EXPECT_EQ(io.Params.Width, 640);
    EXPECT_EQ(io.Params.Height, 480);
    EXPECT_EQ(io.Params.DpiX, 300);
    EXPECT_EQ(io.Params.DpiY, 300);
    EXPECT_EQ(view.DpiX, 300);
    EXPECT_EQ(io.Params.FileType, 0);
    EXPECT_EQ(io.Params.JPEGQuality, 80);
    EXPECT_EQ(io.Params.PNGCompression, 9);
    EXPECT_EQ(io.Params.PDFPageSize, 2);
    EXPECT_EQ(io.Params.PDFMarginLeft, 300);
    EXPECT_EQ(io.Params.PDFMarginTop, 300);
    // The EXIF reset comes after the resolution setters.
    EXPECT_EQ(io.Params.EXIFXResolution, 0);
    EXPECT_EQ(io.Params.TIFFOrientation, 1);
    EXPECT_EQ(io.Params.EXIFOrientation, 0);
    io.Params.SetEXIFOrientation(6);
    EXPECT_EQ(io.Params.TIFFOrientation, 6);
    EXPECT_EQ(io.Params.EXIFOrientation, 6);
}

TEST(IOParams, DpiSettersReachExifAndView)
{
    TFakeView view;
    TPicIO io;
    io.SetAttachedPic(&view);
    io.Params.SetDpiX(96);
    EXPECT_EQ(io.Params.DpiX, 96);
    EXPECT_DOUBLE_EQ(io.Params.EXIFXResolution, 96.0);
    EXPECT_EQ(view.DpiX, 96);
    io.Params.SetEXIFYResolution(71.6);
    EXPECT_EQ(io.Params.DpiY, 72);
    EXPECT_EQ(view.DpiY, 72);
    io.SetAttachedPic(nullptr);
    EXPECT_EQ(view.Registered, nullptr);
}

TEST(IOParams, AssignAppliesCursorIndexLast)
{
    TIOParams src, dst;
    src.GIFImageIndex = 2;
    src.CURImageIndex = 0;
    dst.Assign(src);
    EXPECT_EQ(dst.GIFImageIndex, 0);
    EXPECT_EQ(dst.TIFFImageIndex, 0);
    EXPECT_EQ(dst.ImageIndex, 0);
    src.SetImageIndex(3);
    dst.Assign(src);
    EXPECT_EQ(dst.GIFImageIndex, 3);
    EXPECT_EQ(dst.DCXImageIndex, 3);
    EXPECT_EQ(dst.ImageIndex, 3);
}

TEST(IOParams, AssignCopiesByValueAndFollowsProfiles)
{
    TIOParams src, dst;
    const TRGB map[2] = {PxRGB(1, 2, 3), PxRGB(4, 5, 6)};
    src.SetColorMap(map, 2);
    src.JPEGMarkers.AppendMarker(0xE1, "abc", 3);
    src.EXIFMake = "Maker";
    src.JPEGWarningCount = 5;
    src.NativePixelFormat = true;
    dst.GetSourceICCProfile().Data = {1, 2, 3};
    src.GetImagingAnnotations().Data = {9};
    dst.Assign(src);
    EXPECT_EQ(dst.SourceICCProfile, nullptr);
    ASSERT_NE(dst.ImagingAnnotations, nullptr);
    EXPECT_EQ(dst.ImagingAnnotations->Data, std::vector<uint8_t>{9});
    ASSERT_EQ(dst.ColorMapCount, 2);
    EXPECT_NE(dst.ColorMap.get(), src.ColorMap.get());
    EXPECT_EQ(dst.ColorMap[1], map[1]);
    EXPECT_EQ(dst.JPEGMarkers.GetCount(), 1);
    EXPECT_EQ(dst.EXIFMake, "Maker");
    EXPECT_EQ(dst.JPEGWarningCount, 0);
    EXPECT_FALSE(dst.NativePixelFormat);
    // A source without a thumbnail leaves the target's.
    dst.EXIFThumbnail = std::make_unique<TPxBitmap>(2, 2);
    dst.Assign(src);
    EXPECT_NE(dst.EXIFThumbnail, nullptr);
}

TEST(IOParams, ClearMetadataKeepsFormatOptions)
{
    TIOParams p;
    p.JPEGQuality = 55;
    p.EXIFPresent = true;
    p.EXIFMake = "x";
    p.XMPPacket = "<x/>";
    p.IPTCInfo.AddRecord(2, 120, 1, "a");
    p.ClearMetadata();
    EXPECT_EQ(p.JPEGQuality, 55);
    EXPECT_FALSE(p.EXIFPresent);
    EXPECT_EQ(p.EXIFMake, "");
    EXPECT_EQ(p.XMPPacket, "");
    EXPECT_EQ(p.IPTCInfo.GetCount(), 0);
}

TEST(IOParams, FormatDescription)
{
    struct {
        TPxFileType Type;
        void (*Set)(TIOParams &);
        const char *Text;
    } cases[] = {
        {pxftTIFF, [](TIOParams &p) { p.TIFFCompression = 5; }, "TIFF Bitmap (TIF) LZW"},
        {pxftTIFF, [](TIOParams &p) { p.TIFFCompression = 9; }, "TIFF Bitmap (TIF)"},
        {pxftPNG, [](TIOParams &p) { p.PNGInterlaced = true; }, "Portable Network Graphics (PNG) 交错"},
        {pxftBMP, [](TIOParams &p) { p.BMPVersion = 2; }, "Windows Bitmap (BMP) OS/2 v.1"},
        {pxftTGA, [](TIOParams &p) { p.TGACompressed = false; }, "Targa Bitmap (TGA) 未压缩"},
        {pxftJPEG, [](TIOParams &p) { p.JPEGColorSpace = 1; }, "JPEG Bitmap (JPG) Gray level"},
        {pxftPCX, [](TIOParams &) {}, "PaintBrush (PCX)"},
        {0, [](TIOParams &) {}, ""},
        {13, [](TIOParams &) {}, ""},
    };
    for (const auto &c : cases) {
        TIOParams p;
        p.FileType = c.Type;
        c.Set(p);
        EXPECT_EQ(p.GetFormatDescription(), c.Text);
    }
}

} // namespace
