#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/FileTypes.h"
#include "platform/bitmap/PxStream.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> b, size_t padTo = 0)
{
    std::vector<uint8_t> v;
    for (int x : b)
        v.push_back(uint8_t(x));
    if (v.size() < padTo)
        v.resize(padTo, 0);
    return v;
}

std::vector<uint8_t> WithPrefix(size_t junk, std::vector<uint8_t> tail)
{
    std::vector<uint8_t> v(junk, 0x20);
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}

struct TDetectCase {
    const char *Name;
    std::vector<uint8_t> Data;
    TPxFileType Expected;
};

class DetectStream : public ::testing::TestWithParam<TDetectCase> {};

TEST_P(DetectStream, FindsTypeAndRestoresPosition)
{
    const TDetectCase &c = GetParam();
    // Detection works from the current position, not from 0.
    std::vector<uint8_t> d = {1, 2, 3};
    d.insert(d.end(), c.Data.begin(), c.Data.end());
    TPxMemoryStream s(d);
    s.SetPosition(3);
    EXPECT_EQ(DetectStreamFormat(s), c.Expected) << c.Name;
    EXPECT_EQ(s.Position(), 3) << c.Name;
}

std::vector<uint8_t> Tiff(bool little, uint8_t byte8)
{
    std::vector<uint8_t> v = little ? Bytes({'I', 'I', 42, 0, 8, 0, 0, 0}) : Bytes({'M', 'M', 0, 42, 0, 0, 0, 8});
    v.push_back(byte8);
    v.resize(40, 0);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, DetectStream,
    ::testing::Values(
        TDetectCase{"png", Bytes({137, 'P', 'N', 'G', 13, 10, 26, 10, 0}), pxftPNG},
        TDetectCase{"png too short", Bytes({137, 'P', 'N', 'G', 13, 10, 26, 10}), pxftUNKNOWN},
        TDetectCase{"bmp", Bytes({'B', 'M'}, 15), pxftBMP},
        TDetectCase{"bmp too short", Bytes({'B', 'M'}, 14), pxftUNKNOWN},
        TDetectCase{"gif", Bytes({'G', 'I', 'F', '8', '9', 'a'}, 14), pxftGIF},
        TDetectCase{"jpeg after 50 junk bytes", WithPrefix(50, Bytes({0xFF, 0xD8, 0xFF, 0xE0}, 20)), pxftJPEG},
        TDetectCase{"jpeg after 100 junk bytes", WithPrefix(100, Bytes({0xFF, 0xD8, 0xFF, 0xE0}, 20)), pxftUNKNOWN},
        TDetectCase{"pcx tag of 4 bytes alone", Bytes({'P', 'C', 'X', 0}), pxftUNKNOWN},
        TDetectCase{"pcx old tag", Bytes({'P', 'C', 'X', 0, 1}), pxftPCX},
        TDetectCase{"pcx header", Bytes({10, 5, 1, 8}, 129), pxftPCX},
        TDetectCase{"jfif stream header", Bytes({'J', 'F', 'I', 'F', 0, 0, 0, 0, 1, 0, 0, 0, 0}), pxftJPEG},
        TDetectCase{"tiff stream header", Bytes({'T', 'I', 'F', 'F', 0, 0, 0, 0, 1, 0, 0, 0, 0}), pxftTIFF},
        TDetectCase{"tiff little-endian", Tiff(true, 0), pxftTIFF},
        TDetectCase{"tiff big-endian", Tiff(false, 0), pxftTIFF},
        TDetectCase{"tiff big-endian with 0xBA at 8", Tiff(false, 0xBA), pxftUNKNOWN},
        TDetectCase{"avi", Bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, 32), pxftAVI},
        TDetectCase{"ppm", std::vector<uint8_t>{'P', '6', '\n', '#', 'x', '\n', '3', ' ', '2', '\n', '2', '5', '5', '\n'}, pxftPXM},
        TDetectCase{"targa", Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 24, 0}, 80), pxftTGA},
        TDetectCase{"nothing", Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}, 300), pxftUNKNOWN}),
    [](const auto &info) {
        std::string n = info.param.Name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(FileTypes, ExtensionLookup)
{
    struct {
        const char *Ext;
        TPxFileType Type;
    } cases[] = {{".JPE", pxftJPEG}, {"jpe", pxftJPEG}, {"JPE", pxftJPEG}, {"tiff", pxftTIFF},
                 {".pix", pxftTGA},  {"RLE", pxftBMP},  {"arw", 0},        {"", 0},
                 {".", 0},           {"xyz", 0}};
    for (const auto &c : cases) {
        TPxFileFormatInfo *e = FindFileFormatInfoByExt(c.Ext);
        EXPECT_EQ(e ? e->FileType : 0, c.Type) << c.Ext;
    }
}

TEST(FileTypes, ExtensionLists)
{
    EXPECT_EQ(GetFileFormatExtension(pxftTGA, 0), "TGA");
    EXPECT_EQ(GetFileFormatExtension(pxftTGA, 5), "PIX");
    EXPECT_EQ(GetFileFormatExtension(pxftTGA, 6), "");
    EXPECT_EQ(GetFileFormatExtensionCount(pxftTIFF), 5);
    EXPECT_EQ(GetFileFormatExtension(13, 0), "");
    ASSERT_NE(FindFileFormatInfo(pxftPDF), nullptr);
    EXPECT_EQ(FindFileFormatInfo(pxftPDF)->ReadFunction, nullptr);
    EXPECT_NE(FindFileFormatInfo(pxftPDF)->WriteFunction, nullptr);
    EXPECT_EQ(FindFileFormatInfo(pxftCUR)->WriteFunction, nullptr);
    EXPECT_EQ(FindFileFormatInfo(pxftAVI), nullptr);
}

TEST(FileTypes, PluginEntryDetectedAfterBuiltIns)
{
    TPxFileFormatInfo info;
    info.FileType = 42;
    info.FullName = "Test format";
    info.Extensions = "TQX";
    info.DetectFunction = [](TPxStream &s, TPxFileType) {
        char b[4] = {};
        return s.Read(b, 4) == 4 && std::memcmp(b, "TQX!", 4) == 0;
    };
    RegisterFileFormat(info);
    std::vector<uint8_t> d = {'T', 'Q', 'X', '!', 0, 0};
    TPxMemoryStream s(d);
    EXPECT_EQ(DetectStreamFormat(s), 42);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(FindFileFormatInfoByExt("tqx")->FileType, 42);
    UnregisterFileFormat(42);
    EXPECT_EQ(FindFileFormatInfoByExt("tqx"), nullptr);
    EXPECT_EQ(DetectStreamFormat(s), 0);
}

class DetectFile : public ::testing::Test {
protected:
    std::filesystem::path Dir = std::filesystem::temp_directory_path() /
                                ("blc_detect_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(Dir); }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string Put(const std::string &name, const std::vector<uint8_t> &d)
    {
        std::string p = (Dir / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(d.data()), std::streamsize(d.size()));
        return p;
    }
};

TEST_F(DetectFile, ContentAndExtensionAgreement)
{
    std::vector<uint8_t> png = Bytes({137, 'P', 'N', 'G', 13, 10, 26, 10}, 40);
    std::vector<uint8_t> jpg = Bytes({0xFF, 0xD8, 0xFF, 0xE0}, 40);
    std::vector<uint8_t> gif = Bytes({'G', 'I', 'F', '8', '9', 'a'}, 40);
    // An icon directory with one 16-byte entry whose data lies inside the file.
    std::vector<uint8_t> ico = Bytes({0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 8, 0, 0, 0, 22, 0, 0, 0}, 40);
    EXPECT_EQ(DetectFileFormat(Put("photo.jpg", png)), pxftPNG);
    EXPECT_EQ(DetectFileFormat(Put("scan.tif", jpg)), pxftTIFF);
    EXPECT_EQ(DetectFileFormat(Put("a.ico", ico)), pxftICO);
    EXPECT_EQ(DetectFileFormat(Put("a.cur", ico), true), pxftCUR);
    EXPECT_EQ(DetectFileFormat(Put("g.png", gif), true), 0);
    EXPECT_EQ(DetectFileFormat(Put("g.gif", gif), true), pxftGIF);
    EXPECT_EQ(DetectFileFormat(Put("g.zzz", gif), true), 0);
    EXPECT_EQ(DetectFileFormat(Put("g.zzz", gif), false), pxftGIF);
    EXPECT_EQ(DetectFileFormat((Dir / "missing.png").string()), 0);
    EXPECT_EQ(DetectFileFormat(""), 0);
}

} // namespace
