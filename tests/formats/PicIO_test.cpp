#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "formats/PicIO.h"
#include "io_fakeview.h"

namespace fs = std::filesystem;

namespace {

// A codec on a type no real codec here uses: "FK", width, height, then 24-bit rows.
// Magic "FKX" makes the reader fail half-way; a width of 13 makes the writer fail
// after part of its output.
void FakeRead(TPxStream &s, TPxBitmap &b, TIOParams &p, bool paramsOnly, TPxProgressRec &pr)
{
    char m[3] = {};
    if (s.Read(m, 3) != 3 || m[0] != 'F' || m[1] != 'K') {
        pr.Abort();
        return;
    }
    uint8_t wh[2];
    if (s.Read(wh, 2) != 2) {
        pr.Abort();
        return;
    }
    p.Width = wh[0];
    p.Height = wh[1];
    if (paramsOnly)
        return;
    b.Allocate(wh[0], wh[1]);
    if (m[2] == 'X') {
        pr.Abort();
        return;
    }
    for (int y = 0; y < b.Height(); ++y)
        if (s.Read(b.Scanline(y), b.Width() * 3) != b.Width() * 3) {
            pr.Abort();
            return;
        }
}

void FakeWrite(TPxStream &s, const TPxBitmap &b, TIOParams &, TPxProgressRec &pr)
{
    uint8_t h[5] = {'F', 'K', '.', uint8_t(b.Width()), uint8_t(b.Height())};
    StreamWriteChecked(s, pr, h, 5);
    if (b.Width() == 13) {
        pr.Abort();
        return;
    }
    for (int y = 0; y < b.Height(); ++y)
        StreamWriteChecked(s, pr, b.Scanline(y), b.Width() * 3);
    pr.Report(1, 1);
}

class PicIO : public ::testing::Test {
protected:
    fs::path Dir = fs::temp_directory_path() / ("blc_picio_" + std::to_string(::getpid()));
    void SetUp() override
    {
        fs::create_directories(Dir);
        PxRegisterCodec(pxftPXM, {FakeRead, FakeWrite});
    }
    void TearDown() override { fs::remove_all(Dir); }
    std::string P(const char *name) { return (Dir / name).string(); }
    static std::string Slurp(const std::string &p)
    {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    int FilesInDir() { return int(std::distance(fs::directory_iterator(Dir), fs::directory_iterator())); }
};

TEST_F(PicIO, SaveAndLoadThroughTheRegisteredCodec)
{
    TPxBitmap pic(3, 2);
    pic.Row24(1)[2] = PxRGB(1, 2, 3);
    TPicIO io(&pic);
    int finished = 0, last = -1;
    io.OnFinishWork = [&](TPicIO *) { ++finished; };
    io.OnProgress = [&](TPicIO *, int per) { last = per; };
    io.SaveToFile(P("a.ppm"));
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(last, 100);
    EXPECT_EQ(FilesInDir(), 1); // no temporary left behind
    EXPECT_EQ(io.Params.FileType, pxftPXM);

    TFakeView view;
    TPicIO reader;
    reader.SetAttachedPic(&view);
    reader.LoadFromFile(P("a.ppm"));
    EXPECT_FALSE(reader.Aborting);
    ASSERT_EQ(view.Bitmap.Width(), 3);
    EXPECT_EQ(view.Bitmap.Row24(1)[2], PxRGB(1, 2, 3));
    EXPECT_EQ(reader.Params.FileType, pxftPXM);
    EXPECT_EQ(reader.Params.FileName, P("a.ppm"));
    // The file gave no resolution: the default one reaches the view.
    EXPECT_EQ(reader.Params.DpiX, 300);
    EXPECT_EQ(view.DpiX, 300);
    EXPECT_EQ(view.Changes, 1);
}

TEST_F(PicIO, FailedSaveKeepsTheOldFile)
{
    std::ofstream(P("keep.ppm")) << "old picture";
    TPxBitmap pic(13, 2);
    TPicIO io(&pic);
    io.SaveToFile(P("keep.ppm"));
    EXPECT_TRUE(io.Aborting);
    EXPECT_EQ(Slurp(P("keep.ppm")), "old picture");
    EXPECT_EQ(FilesInDir(), 1);

    // A short write (full disk) aborts the same way on a stream.
    TPxBitmap ok(4, 4);
    TPicIO io2(&ok);
    TPxMemoryStream s;
    s.SetLimit(10);
    io2.SaveToStream(s, pxftPXM);
    EXPECT_TRUE(io2.Aborting);
}

TEST_F(PicIO, SaveOverALinkReplacesTheFileItPointsTo)
{
    fs::create_directories(Dir / "real");
    std::ofstream(P("real/pic.ppm")) << "old";
    fs::create_symlink(Dir / "real" / "pic.ppm", Dir / "link.ppm");
    TPxBitmap pic(2, 2);
    TPicIO io(&pic);
    io.SaveToFile(P("link.ppm"));
    ASSERT_FALSE(io.Aborting);
    EXPECT_TRUE(fs::is_symlink(Dir / "link.ppm"));
    EXPECT_EQ(Slurp(P("real/pic.ppm")).substr(0, 2), "FK");
}

TEST_F(PicIO, SavesThatCannotWorkCreateNoFile)
{
    struct {
        const char *Name;
        bool WithImage;
    } cases[] = {{"empty.ppm", false}, {"unknown.xyz", true}, {"noext", true},
                 {"nowriter.ico", true}, {"nowriter.wbmp", true}};
    for (const auto &c : cases) {
        TPxBitmap pic;
        if (c.WithImage)
            pic.Allocate(2, 2);
        TPicIO io(&pic);
        io.SaveToFile(P(c.Name));
        EXPECT_TRUE(io.Aborting) << c.Name;
        EXPECT_FALSE(fs::exists(P(c.Name))) << c.Name;
    }
    EXPECT_EQ(FilesInDir(), 0);
    TPxBitmap pic(2, 2);
    TPicIO io(&pic);
    io.Aborting = false;
    io.SaveToFile("");
    EXPECT_FALSE(io.Aborting);
}

TEST_F(PicIO, FailedLoadKeepsThePictureAndReportsIt)
{
    std::ofstream(P("half.ppm"), std::ios::binary) << "FKX" << char(2) << char(2);
    std::ofstream(P("short.ppm"), std::ios::binary) << "FK." << char(9) << char(9) << "abc";
    for (const char *name : {"half.ppm", "short.ppm", "missing.ppm"}) {
        TPxBitmap pic(5, 5);
        pic.Fill(PxRGB(7, 7, 7));
        TPicIO io(&pic);
        io.Params.FileType = pxftBMP;
        io.LoadFromFile(P(name));
        EXPECT_TRUE(io.Aborting) << name;
        EXPECT_EQ(io.Params.FileType, 0) << name;
        EXPECT_EQ(pic.Width(), 5) << name;
        EXPECT_EQ(pic.GetPixel(4, 4), PxRGB(7, 7, 7)) << name;
    }
}

TEST_F(PicIO, LoadByExtensionEdgeCases)
{
    TPxBitmap pic;
    TPicIO io(&pic);
    int events = 0;
    io.OnFinishWork = [&](TPicIO *) { ++events; };
    std::ofstream(P("x.qqq")) << "data";
    io.Aborting = false;
    io.LoadFromFile(P("x.qqq"));
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(events, 0);
    std::ofstream(P("x.pdf")) << "%PDF-1.4";
    io.LoadFromFile(P("x.pdf"));
    EXPECT_TRUE(io.Aborting);
    io.Aborting = false;
    io.LoadFromFile("");
    EXPECT_TRUE(io.Aborting);
    // Names are local paths, whatever they start with.
    io.Aborting = false;
    io.LoadFromFile("http://127.0.0.1/a.ppm");
    EXPECT_TRUE(io.Aborting);
    EXPECT_TRUE(pic.Empty());
}

TEST_F(PicIO, UnrecognisedStreamDoesNothing)
{
    TPxBitmap pic;
    TPicIO io(&pic);
    std::vector<uint8_t> junk(64, 0x55);
    TPxMemoryStream s(junk);
    s.SetPosition(4);
    io.LoadFromStream(s);
    EXPECT_TRUE(pic.Empty());
    EXPECT_EQ(s.Position(), 4);
}

TEST_F(PicIO, ParamsOnlyRead)
{
    std::ofstream(P("p.ppm"), std::ios::binary) << "FK." << char(9) << char(4);
    TPxBitmap pic;
    TPicIO io(&pic);
    io.ReadParamsFromFileFormat(P("p.ppm"), pxftPXM);
    EXPECT_EQ(io.Params.FileType, pxftPXM);
    EXPECT_EQ(io.Params.Width, 9);
    EXPECT_EQ(io.Params.Height, 4);
    EXPECT_TRUE(pic.Empty());
    io.ReadParamsFromFileFormat(P("missing.ppm"), pxftPXM);
    EXPECT_EQ(io.Params.FileType, 0);
}

TEST_F(PicIO, ViewAttachment)
{
    TFakeView view;
    view.Bitmap.Allocate(2, 2);
    auto io = std::make_unique<TPicIO>();
    io->SetAttachedPic(&view);
    EXPECT_EQ(view.Registered, io.get());
    EXPECT_EQ(io->PxBitmap(), &view.Bitmap);
    EXPECT_FALSE(io->OwnsBitmap());
    view.DpiX = 150;
    view.DpiY = 120;
    io->OnViewBitmapChanged(false);
    EXPECT_EQ(io->Params.DpiX, 150);
    EXPECT_EQ(io->Params.DpiY, 120);
    // A bitmap set while a view is attached replaces it; nil keeps the view.
    io->SetAttachedBitmap(nullptr);
    EXPECT_EQ(io->AttachedPic(), &view);
    TPxBitmap other;
    io->SetAttachedBitmap(&other);
    EXPECT_EQ(io->AttachedPic(), nullptr);
    EXPECT_EQ(view.Registered, nullptr);
    EXPECT_EQ(io->PxBitmap(), &other);
    io->SetAttachedPic(&view);
    io.reset();
    EXPECT_EQ(view.Registered, nullptr);
}

TEST_F(PicIO, FormatsWithoutCodecAbort)
{
    // Disabled until their codec is registered; never a silent success.
    PxRegisterCodec(pxftWBMP, {});
    TPxBitmap pic(2, 2);
    TPicIO io(&pic);
    TPxMemoryStream s;
    io.SaveToStream(s, pxftWBMP);
    EXPECT_TRUE(io.Aborting);
    EXPECT_EQ(s.Size(), 0);
}

} // namespace
