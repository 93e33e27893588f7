// The component's per-format roads that are not a codec's own business: conversions before
// a write, the EXIF repair, stream headers, GIF frame composition, dispatch by name.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/PicIO.h"
#include "io_fakeview.h"
#include "io_tools.h"
#include "FileSizeLimit.h"

using namespace iotest;

namespace {

// Puts a test codec in a slot for one test and gives the slot back afterwards.
class TCodecSwap {
public:
    TCodecSwap(TPxFileType t, const TPxCodec &c) : Type_(t), Saved_(PxFindCodec(t)) { PxRegisterCodec(t, c); }
    ~TCodecSwap() { PxRegisterCodec(Type_, Saved_); }

private:
    TPxFileType Type_;
    TPxCodec Saved_;
};

TEST(IORoads, CaptureStreamOfOneBmpLandsInTheView)
{
    TPxBitmap shot = Picture(64, 40);
    TPicIO writer(&shot);
    TPxMemoryStream s;
    writer.SaveToStreamBMP(s);
    ASSERT_FALSE(writer.Aborting);
    s.SetPosition(0);
    TFakeView view;
    TPicIO io;
    io.SetAttachedPic(&view);
    io.Params.SetDefaultParams();
    io.LoadFromStream(s);
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params.FileType, pxftBMP);
    EXPECT_EQ(io.Params.FileName, "");
    EXPECT_EQ(MaxDiff(view.Bitmap, shot), 0);
    EXPECT_GE(view.Changes, 1);
}

TEST(IORoads, AutoDetectReadsByContent)
{
    TTempDir dir("roads");
    TPxBitmap pic = Picture(9, 7);
    TPicIO w(&pic);
    w.SaveToFile(dir / "real.png");
    std::filesystem::rename(dir / "real.png", dir / "photo.jpg");
    TPxBitmap got;
    TPicIO r(&got);
    r.LoadFromFileAutoDetect(dir / "photo.jpg");
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Params.FileType, pxftPNG);
    EXPECT_EQ(MaxDiff(got, pic), 0);
    // By extension the same file is a broken JPEG: a failure, the picture kept.
    TPxBitmap other(2, 2);
    TPicIO r2(&other);
    r2.LoadFromFile(dir / "photo.jpg");
    EXPECT_TRUE(r2.Aborting);
    EXPECT_EQ(other.Width(), 2);
}

TEST(IORoads, JpegSaveConvertsGreyAndRepairsExif)
{
    if (!PxFindCodec(pxftJPEG).Write)
        GTEST_SKIP() << "no JPEG codec in this build";
    TTempDir dir("roadsjpg");
    TFakeView view;
    view.Bitmap.Allocate(16, 8, px8gray);
    TPicIO io;
    io.SetAttachedPic(&view);
    io.Params.SetDefaultParams();
    EXPECT_EQ(view.DpiX, 300);
    io.SaveToFile(dir / "a.JPE");
    ASSERT_FALSE(io.Aborting);
    EXPECT_TRUE(std::filesystem::exists(dir / "a.JPE"));
    EXPECT_EQ(view.Bitmap.PixelFormat(), px24bit);
    EXPECT_EQ(io.Params.EXIFOrientation, 1);
    EXPECT_EQ(io.Params.TIFFOrientation, 1);
    EXPECT_EQ(io.Params.DpiX, 72);
    EXPECT_EQ(view.DpiX, 72);
    EXPECT_EQ(io.Params.EXIFResolutionUnit, 2);
    EXPECT_EQ(io.Params.EXIFImageWidth, 16);

    // A PNG save leaves a grey picture grey.
    TPxBitmap grey(5, 5, px8gray);
    TPicIO p(&grey);
    p.SaveToFile(dir / "g.png");
    ASSERT_FALSE(p.Aborting);
    EXPECT_EQ(grey.PixelFormat(), px8gray);

    struct {
        const char *In, *Out;
    } versions[] = {{"0220", "0220"}, {"0010", "0010"}, {"2", "0210"}, {"abcd", "0210"}, {"0009", "0210"}};
    for (const auto &v : versions) {
        TPxBitmap pic = Picture(8, 8);
        TPicIO j(&pic);
        j.Params.EXIFPresent = true;
        j.Params.EXIFVersion = v.In;
        j.Params.SetDpi(96);
        j.SaveToFile(dir / "v.jpg");
        EXPECT_EQ(j.Params.EXIFVersion, v.Out) << v.In;
        EXPECT_EQ(j.Params.DpiX, 96) << "a set resolution stays";
    }
}

TEST(IORoads, StreamHeadersRoundTrip)
{
    if (!PxFindCodec(pxftJPEG).Write)
        GTEST_SKIP() << "no JPEG codec in this build";
    TPxBitmap pic = Picture(20, 10);
    TPicIO w(&pic);
    w.StreamHeaders = true;
    TPxMemoryStream s;
    const uint8_t lead[3] = {7, 7, 7};
    s.WriteBuffer(lead, 3);
    w.SaveToStreamJPEG(s);
    ASSERT_FALSE(w.Aborting);
    const int64_t end = s.Position();
    s.WriteBuffer(lead, 3); // something after the picture
    const std::vector<uint8_t> &d = s.Data();
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&d[3]), 4), "JFIF");
    const uint32_t len = uint32_t(d[11]) | (uint32_t(d[12]) << 8) | (uint32_t(d[13]) << 16) | (uint32_t(d[14]) << 24);
    EXPECT_EQ(int64_t(len), end - 3 - 12);
    s.SetPosition(3);
    TPxBitmap got;
    TPicIO r(&got);
    r.LoadFromStream(s);
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Params.FileType, pxftJPEG);
    EXPECT_EQ(got.Width(), 20);
    EXPECT_EQ(s.Position(), end);
}

// A GIF stand-in: frame i of a 3-frame animation on a 6 x 4 screen. Frame 0 fills the
// screen red; frame 1 is a 2 x 2 green square at (1,1) with disposal 2; frame 2 is a 1 x 1
// blue pixel at (4,2). An OnProgress handler may stop it.
void FakeGifRead(TPxStream &, TPxBitmap &b, TIOParams &p, bool paramsOnly, TPxProgressRec &pr)
{
    p.GIFImageCount = 3;
    p.GIFWinWidth = 6;
    p.GIFWinHeight = 4;
    p.GIFBackground = PxRGB(0, 0, 0);
    if (paramsOnly)
        return;
    if (pr.Aborted())
        return;
    const int i = p.GIFImageIndex;
    if (i == 0) {
        b.Allocate(6, 4);
        b.Fill(PxRGB(255, 0, 0));
        p.GIFXPos = p.GIFYPos = 0;
        p.GIFDisposal = 0;
    } else if (i == 1) {
        b.Allocate(2, 2);
        b.Fill(PxRGB(0, 255, 0));
        p.GIFXPos = p.GIFYPos = 1;
        p.GIFDisposal = 2;
    } else {
        b.Allocate(1, 1);
        b.Fill(PxRGB(0, 0, 255));
        p.GIFXPos = 4;
        p.GIFYPos = 2;
        p.GIFDisposal = 0;
    }
}

TEST(IORoads, GifFramesAreComposed)
{
    TCodecSwap swap(pxftGIF, {FakeGifRead, nullptr});
    std::vector<uint8_t> junk(16, 'G');
    {
        TPxMemoryStream s(junk);
        TPxBitmap got;
        TPicIO io(&got);
        io.Params.GIFImageIndex = 2;
        EXPECT_EQ(io.LoadFromStreamGIF(s), 3);
        EXPECT_FALSE(io.Aborting);
        EXPECT_EQ(io.Params.GIFImageIndex, 2);
        EXPECT_EQ(io.Params.FileType, pxftGIF);
        ASSERT_EQ(got.Width(), 6);
        EXPECT_EQ(got.GetPixel(0, 0), PxRGB(255, 0, 0));
        EXPECT_EQ(got.GetPixel(1, 1), PxRGB(0, 0, 0)); // frame 1's square went back to background
        EXPECT_EQ(got.AlphaChannelPtr()->At(1, 1), 0);
        EXPECT_EQ(got.GetPixel(4, 2), PxRGB(0, 0, 255));
        EXPECT_EQ(got.AlphaChannelPtr()->At(4, 2), 255);
    }
    {
        // Stopped after frame 1: the picture is the last frame completed.
        TPxMemoryStream s(junk);
        TPxBitmap got;
        TPicIO io(&got);
        io.Params.GIFImageIndex = 2;
        int calls = 0;
        io.OnProgress = [&](TPicIO *sender, int) {
            if (++calls == 2)
                sender->Aborting = true;
        };
        io.LoadFromStreamGIF(s);
        EXPECT_TRUE(io.Aborting);
        ASSERT_EQ(got.Width(), 6);
        EXPECT_EQ(got.GetPixel(1, 1), PxRGB(0, 255, 0));
        EXPECT_EQ(got.GetPixel(4, 2), PxRGB(255, 0, 0));
    }
}

TEST(IORoads, SaveNamesReachTheirFormat)
{
    TTempDir dir("roadsnames");
    struct {
        const char *Name;
        TPxFileType Type;
    } cases[] = {{"a.PNG", pxftPNG}, {"b.dib", pxftBMP}, {"c.rle", pxftBMP}, {"d.Bmp", pxftBMP}};
    for (const auto &c : cases) {
        TPxBitmap pic = Picture(3, 3);
        TPicIO io(&pic);
        io.SaveToFile(dir / c.Name);
        EXPECT_FALSE(io.Aborting) << c.Name;
        EXPECT_EQ(DetectFileFormat(dir / c.Name), c.Type) << c.Name;
    }
}

TEST(IORoads, ProgressAndAbortDuringARead)
{
    TPxBitmap pic = Picture(50, 120);
    TPicIO w(&pic);
    TPxMemoryStream s;
    w.SaveToStreamBMP(s);
    s.SetPosition(0);
    TPxBitmap target(1, 1);
    TPicIO io(&target);
    std::vector<int> seen;
    io.OnProgress = [&](TPicIO *sender, int per) {
        seen.push_back(per);
        if (per >= 50 && per < 100)
            sender->Aborting = true;
    };
    io.LoadFromStream(s);
    EXPECT_TRUE(io.Aborting);
    EXPECT_EQ(target.Width(), 1); // a read stopped half-way is not reported as read
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end() - 1));
    EXPECT_EQ(seen.back(), 100); // the finish still reports
}

} // namespace

TEST(IORoads, EveryWriterReportsAFullDiskByAbortingAlone)
{
    // Noise no codec packs small, written under a file-size limit: every format fails the
    // same way, nothing is thrown, the old file stays and no temporary file is left.
    TPxBitmap pic(300, 200);
    uint32_t v = 99;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 900; ++x) {
            v = v * 1103515245u + 12345u;
            pic.Scanline(y)[x] = uint8_t(v >> 16);
        }
    TTempDir dir("full");
    for (const char *name : {"a.bmp", "a.gif", "a.jpg", "a.pcx", "a.png", "a.tga", "a.tif", "a.dcx", "a.pdf"}) {
        SCOPED_TRACE(name);
        const std::string target = dir / name;
        Spit(target, {'o', 'l', 'd'});
        TPxBitmap copy = pic;
        TPicIO io(&copy);
        {
            TFileSizeLimit limit(2048);
            EXPECT_NO_THROW(io.SaveToFile(target));
        }
        EXPECT_TRUE(io.Aborting);
        EXPECT_EQ(Slurp(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 1);
        std::filesystem::remove(target);
    }
    // The stream roads too, on a stream that takes no more than a few bytes.
    for (TPxFileType t : {pxftBMP, pxftGIF, pxftJPEG, pxftPCX, pxftPNG, pxftTGA, pxftTIFF}) {
        SCOPED_TRACE(t);
        TPicIO io(&pic);
        TPxMemoryStream s;
        s.SetLimit(2048);
        EXPECT_NO_THROW(io.SaveToStream(s, t));
        EXPECT_TRUE(io.Aborting);
    }
}
