#include "platform/bitmap/PxStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <sys/statvfs.h>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/pxstream-XXXXXX";
        Path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(Path); }
    std::string File(const std::string &name) const { return (fs::path(Path) / name).string(); }
    std::string Path;
};

std::vector<uint8_t> Slurp(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> Sequence(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 31 + i / 251);
    return v;
}

template <typename F> std::string ErrorOf(F f)
{
    try {
        f();
    } catch (const EPxStreamError &e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(PxStream, IntegerHelpersUseTheirByteOrder)
{
    TPxMemoryStream s;
    s.WriteU8(0x01);
    s.WriteU16LE(0x0302);
    s.WriteU32LE(0x07060504);
    s.WriteU16BE(0x0809);
    s.WriteU32BE(0x0A0B0C0D);
    const std::vector<uint8_t> want = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    EXPECT_EQ(s.Data(), want);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadU8(), 0x01);
    EXPECT_EQ(s.ReadU16LE(), 0x0302);
    EXPECT_EQ(s.ReadU32LE(), 0x07060504u);
    EXPECT_EQ(s.ReadU16BE(), 0x0809);
    EXPECT_EQ(s.ReadU32BE(), 0x0A0B0C0Du);
    EXPECT_THROW(s.ReadU8(), EPxStreamError);
}

TEST(PxStream, ShortReadsRaiseForEveryStreamKind)
{
    TempDir dir;
    const uint8_t three[3] = {1, 2, 3};
    {
        TPxFileStream f(dir.File("three"), TPxFileMode::Create);
        f.WriteBuffer(three, 3);
        f.Close();
    }
    std::vector<std::unique_ptr<TPxStream>> streams;
    streams.push_back(std::make_unique<TPxMemoryStream>(three, 3));
    streams.push_back(std::make_unique<TPxReadOnlyMemoryStream>(three, 3));
    streams.push_back(std::make_unique<TPxFileStream>(dir.File("three"), TPxFileMode::OpenRead));
    for (auto &s : streams) {
        uint8_t buf[8] = {};
        EXPECT_EQ(s->Read(buf, 8), 3);
        EXPECT_EQ(buf[2], 3);
        EXPECT_EQ(s->Read(buf, 8), 0);
        s->SetPosition(1);
        EXPECT_THROW(s->ReadBuffer(buf, 3), EPxStreamError);
        s->SetPosition(1);
        EXPECT_THROW(s->ReadU32LE(), EPxStreamError);
        s->SetPosition(1);
        EXPECT_NO_THROW(s->ReadBuffer(buf, 2));
        EXPECT_EQ(buf[0], 2);
        EXPECT_EQ(s->Seek(-10, TPxSeekOrigin::Current), 0);
        EXPECT_EQ(s->Seek(-1, TPxSeekOrigin::End), 2);
        EXPECT_EQ(s->Remaining(), 1);
    }
}

TEST(PxStream, MemoryLimitMakesWritesShort)
{
    TPxMemoryStream s;
    s.SetLimit(5);
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_TRUE(s.WriteChecked(data, 4));
    EXPECT_FALSE(s.WriteChecked(data, 4));
    EXPECT_EQ(s.Size(), 5);
    EXPECT_EQ(s.Position(), 5);
    EXPECT_EQ(s.Write(data, 1), 0);
    EXPECT_THROW(s.WriteBuffer(data, 1), EPxStreamError);
    EXPECT_THROW(s.WriteU16BE(7), EPxStreamError);
    TPxReadOnlyMemoryStream ro(data, 4);
    EXPECT_EQ(ro.Write(data, 1), 0);
    EXPECT_THROW(ro.WriteBuffer(data, 1), EPxStreamError);
    EXPECT_THROW(ro.SetSize(1), EPxStreamError);
}

TEST(PxStream, SeekPastEndThenWriteFillsZeros)
{
    TempDir dir;
    TPxMemoryStream mem;
    TPxFileStream file(dir.File("gap"), TPxFileMode::Create);
    for (TPxStream *s : {static_cast<TPxStream *>(&mem), static_cast<TPxStream *>(&file)}) {
        s->WriteU8(0xAA);
        EXPECT_EQ(s->Seek(5, TPxSeekOrigin::End), 6);
        EXPECT_EQ(s->Size(), 1); // seeking alone does not grow
        s->WriteU8(0xBB);
        EXPECT_EQ(s->Size(), 7);
        s->SetPosition(0);
        uint8_t buf[7];
        s->ReadBuffer(buf, 7);
        const uint8_t want[7] = {0xAA, 0, 0, 0, 0, 0, 0xBB};
        EXPECT_EQ(0, memcmp(buf, want, 7));
    }
    file.Close();
    EXPECT_EQ(Slurp(dir.File("gap")), (std::vector<uint8_t>{0xAA, 0, 0, 0, 0, 0, 0xBB}));
}

TEST(PxStream, SetSizeCutsAndExtendsAndClampsPosition)
{
    TempDir dir;
    TPxMemoryStream mem;
    TPxFileStream file(dir.File("size"), TPxFileMode::Create);
    for (TPxStream *s : {static_cast<TPxStream *>(&mem), static_cast<TPxStream *>(&file)}) {
        const auto data = Sequence(100);
        s->WriteBuffer(data.data(), 100);
        s->SetSize(40);
        EXPECT_EQ(s->Size(), 40);
        EXPECT_EQ(s->Position(), 40);
        s->SetPosition(10);
        s->SetSize(60);
        EXPECT_EQ(s->Position(), 10);
        s->SetPosition(39);
        uint8_t b[2];
        s->ReadBuffer(b, 2);
        EXPECT_EQ(b[0], data[39]);
        EXPECT_EQ(b[1], 0);
    }
}

TEST(PxStream, FileRoundTripAcrossBufferBoundaries)
{
    TempDir dir;
    const auto data = Sequence(300000);
    {
        TPxFileStream f(dir.File("big"), TPxFileMode::Create);
        // Mixed sizes: small writes that fill the buffer, a large one that skips it.
        size_t at = 0;
        for (size_t n : {size_t(1), size_t(7), size_t(65535), size_t(2), size_t(100000), size_t(3)}) {
            f.WriteBuffer(data.data() + at, int64_t(n));
            at += n;
        }
        f.WriteBuffer(data.data() + at, int64_t(data.size() - at));
        EXPECT_EQ(f.Size(), int64_t(data.size()));
        // Overwrite in the middle, then go back to the end.
        f.SetPosition(70000);
        f.WriteU32BE(0xDEADBEEF);
        f.Close();
    }
    auto want = data;
    want[70000] = 0xDE;
    want[70001] = 0xAD;
    want[70002] = 0xBE;
    want[70003] = 0xEF;
    EXPECT_EQ(Slurp(dir.File("big")), want);

    TPxFileStream r(dir.File("big"), TPxFileMode::OpenRead);
    EXPECT_EQ(r.Size(), int64_t(want.size()));
    std::vector<uint8_t> got(want.size());
    size_t at = 0;
    for (size_t n : {size_t(3), size_t(65536), size_t(70000), size_t(1)}) {
        r.ReadBuffer(got.data() + at, int64_t(n));
        at += n;
    }
    r.ReadBuffer(got.data() + at, int64_t(got.size() - at));
    EXPECT_EQ(got, want);
    r.SetPosition(69999);
    EXPECT_EQ(r.ReadU32BE(), (uint32_t(want[69999]) << 24) | 0xDEADBEu);

    // Read-write: reads see what was just written, before any flush.
    TPxFileStream rw(dir.File("big"), TPxFileMode::OpenReadWrite);
    rw.SetPosition(5);
    rw.WriteU16LE(0x1234);
    rw.SetPosition(5);
    EXPECT_EQ(rw.ReadU16LE(), 0x1234);
}

TEST(PxStream, CopyFromMovesBytesAndRaisesWhenShort)
{
    const auto data = Sequence(200000);
    TPxReadOnlyMemoryStream src(data.data(), data.size());
    TPxMemoryStream dst;
    src.SetPosition(10);
    EXPECT_EQ(dst.CopyFrom(src, 100), 100);
    EXPECT_EQ(dst.CopyFrom(src, -1), int64_t(data.size()) - 110);
    EXPECT_EQ(dst.Data(), std::vector<uint8_t>(data.begin() + 10, data.end()));
    src.SetPosition(0);
    EXPECT_THROW(dst.CopyFrom(src, int64_t(data.size()) + 1), EPxStreamError);
    src.SetPosition(0);
    TPxMemoryStream limited;
    limited.SetLimit(1000);
    EXPECT_THROW(limited.CopyFrom(src, 5000), EPxStreamError);
}

TEST(PxStream, OpenAndCreateFailuresNameTheFile)
{
    TempDir dir;
    const std::string missing = dir.File("no-such-folder/picture.png");
    const std::string err = ErrorOf([&] { TPxFileStream f(missing, TPxFileMode::Create); });
    EXPECT_NE(err.find(missing), std::string::npos) << err;
    EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;

    const std::string absent = dir.File("absent.bmp");
    for (TPxFileMode m : {TPxFileMode::OpenRead, TPxFileMode::OpenReadWrite}) {
        const std::string e = ErrorOf([&] { TPxFileStream f(absent, m); });
        EXPECT_NE(e.find(absent), std::string::npos) << e;
    }
    EXPECT_FALSE(fs::exists(absent));
    EXPECT_NE(ErrorOf([&] { TPxFileStream f(dir.Path, TPxFileMode::OpenRead); }), "");
}

TEST(PxStream, ReadOnlyFileRefusesWritesAtOnce)
{
    TempDir dir;
    {
        TPxFileStream f(dir.File("keep"), TPxFileMode::Create);
        f.WriteU32LE(0x11223344);
    } // the destructor flushes
    TPxFileStream r(dir.File("keep"), TPxFileMode::OpenRead);
    const std::string e = ErrorOf([&] { r.WriteU8(1); });
    EXPECT_NE(e.find(dir.File("keep")), std::string::npos) << e;
    EXPECT_THROW(r.SetSize(0), EPxStreamError);
    EXPECT_EQ(r.ReadU32LE(), 0x11223344u);
    r.Close();
    EXPECT_THROW(r.ReadU8(), EPxStreamError);
    EXPECT_EQ(Slurp(dir.File("keep")), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
}

TEST(PxStream, FullDiskIsReported)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const uint8_t data[16] = {};
    {
        TPxFileStream f("/dev/full", TPxFileMode::OpenReadWrite);
        f.WriteBuffer(data, 16); // buffered
        const std::string e = ErrorOf([&] { f.Flush(); });
        EXPECT_NE(e.find("/dev/full"), std::string::npos) << e;
        EXPECT_NE(e.find("No space left on device"), std::string::npos) << e;
    }
    {
        TPxFileStream f("/dev/full", TPxFileMode::OpenReadWrite);
        f.WriteBuffer(data, 16);
        EXPECT_THROW(f.Close(), EPxStreamError);
    }
    {
        // Larger than the buffer: the failure shows on the write itself.
        TPxFileStream f("/dev/full", TPxFileMode::OpenReadWrite);
        std::vector<uint8_t> big(1 << 17);
        EXPECT_THROW(f.WriteBuffer(big.data(), int64_t(big.size())), EPxStreamError);
    }
}

TEST(PxStream, PositionsBeyondFourGiB)
{
    TempDir dir;
    const int64_t big = (int64_t(5) << 30) + 3;
    TPxFileStream f(dir.File("sparse"), TPxFileMode::Create);
    try {
        f.SetSize(big);
    } catch (const EPxStreamError &e) {
        GTEST_SKIP() << "filesystem refuses large sparse files: " << e.what();
    }
    EXPECT_EQ(f.Size(), big);
    EXPECT_EQ(f.Seek(-1, TPxSeekOrigin::End), big - 1);
    f.WriteU8(0x5A);
    f.SetPosition(big - 2);
    EXPECT_EQ(f.ReadU8(), 0);
    EXPECT_EQ(f.ReadU8(), 0x5A);
    EXPECT_EQ(f.Position(), big);
    f.Seek(int64_t(1) << 32, TPxSeekOrigin::Begin);
    f.WriteU32LE(0x01020304);
    f.Seek(int64_t(1) << 32, TPxSeekOrigin::Begin);
    EXPECT_EQ(f.ReadU32LE(), 0x01020304u);
    f.Close();
    EXPECT_EQ(int64_t(fs::file_size(dir.File("sparse"))), big);
}
