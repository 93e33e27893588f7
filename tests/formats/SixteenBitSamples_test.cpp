// 16-bit samples reach 8 bits rounded to the nearest value on every road: a 16-bit file reads
// exactly as the 8-bit file of its rounded samples does, and as netpbm's pamdepth (which rounds,
// as libpng's own scaling does) brings it to 8 bits.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <zlib.h>

#include "formats/PicIO.h"
#include "io_tools.h"
#include "tests/formats/TiffBuilder.h"

using namespace iotest;

namespace {

// 256 x 256 pixels: every 16-bit value once in each channel, each channel in its own order.
constexpr int kSide = 256;

uint16_t Sample(int pixel, int channel)
{
    static const uint32_t step[4] = {1, 40503, 20021, 50147}; // odd: each one a permutation
    return uint16_t(uint32_t(pixel) * step[channel] + uint32_t(channel) * 12345u);
}

// The 8-bit level nearest to a 16-bit value (level q stands for q x 257).
uint8_t Nearest(uint16_t v)
{
    return uint8_t(std::lround(v / 257.0));
}

std::vector<uint8_t> Png(int colourType, int channels, int depth)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < kSide; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < channels; ++c) {
                const uint16_t v = Sample(y * kSide + x, c);
                if (depth == 16)
                    raw.insert(raw.end(), {uint8_t(v >> 8), uint8_t(v)});
                else
                    raw.push_back(Nearest(v));
            }
    }
    std::vector<uint8_t> z(compressBound(uLong(raw.size())));
    uLongf zn = uLongf(z.size());
    EXPECT_EQ(compress2(z.data(), &zn, raw.data(), uLong(raw.size()), 6), Z_OK);
    z.resize(zn);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    PngChunk(png, "IHDR", {0, 0, 1, 0, 0, 0, 1, 0, uint8_t(depth), uint8_t(colourType), 0, 0, 0});
    PngChunk(png, "IDAT", z);
    PngChunk(png, "IEND", {});
    return png;
}

// One uncompressed strip; `extraAlpha` marks the last channel as unassociated alpha.
std::vector<uint8_t> Tiff(bool intel, int photometric, int channels, bool extraAlpha, int depth)
{
    TTiffBuilder b(intel);
    const uint32_t strip = b.Here();
    for (int i = 0; i < kSide * kSide; ++i)
        for (int c = 0; c < channels; ++c) {
            const uint16_t v = Sample(i, c);
            if (depth == 16)
                b.Put16(v);
            else
                b.Put8(Nearest(v));
        }
    const uint32_t count = b.Here() - strip;
    b.Long(256, {kSide});
    b.Long(257, {kSide});
    b.Short(258, std::vector<uint32_t>(size_t(channels), uint32_t(depth)));
    b.Short(259, {1});
    b.Short(262, {uint32_t(photometric)});
    b.Long(273, {strip});
    b.Short(277, {uint32_t(channels)});
    b.Long(278, {kSide});
    b.Long(279, {count});
    if (extraAlpha)
        b.Short(338, {2});
    b.Set32(4, b.Directory());
    return b.Bytes;
}

struct TCase {
    const char *Name;
    TPxFileType Type;
    std::vector<uint8_t> (*Make)(int depth);
    bool Alpha;
    bool Peer; // ImageMagick's colours are the same (not for CMYK, which it converts its own way)
    bool Native = false; // read in the native 16-bit formats, then made 24-bit
};

const TCase kCases[] = {
    {"PNG grey", pxftPNG, [](int d) { return Png(0, 1, d); }, false, true},
    {"PNG grey + alpha", pxftPNG, [](int d) { return Png(4, 2, d); }, true, true},
    {"PNG RGB", pxftPNG, [](int d) { return Png(2, 3, d); }, false, true},
    {"PNG RGBA", pxftPNG, [](int d) { return Png(6, 4, d); }, true, true},
    {"TIFF grey, Intel", pxftTIFF, [](int d) { return Tiff(true, 1, 1, false, d); }, false, true},
    {"TIFF grey, white is zero, Motorola", pxftTIFF, [](int d) { return Tiff(false, 0, 1, false, d); }, false, true},
    {"TIFF RGB, Motorola", pxftTIFF, [](int d) { return Tiff(false, 2, 3, false, d); }, false, true},
    {"TIFF RGBA, Intel", pxftTIFF, [](int d) { return Tiff(true, 2, 4, true, d); }, true, true},
    {"TIFF CMYK, Intel", pxftTIFF, [](int d) { return Tiff(true, 5, 4, false, d); }, false, false},
    {"TIFF grey, native 16-bit", pxftTIFF, [](int d) { return Tiff(true, 1, 1, false, d); }, false, true, true},
    {"TIFF RGB, native 48-bit", pxftTIFF, [](int d) { return Tiff(false, 2, 3, false, d); }, false, true, true},
};

TPxBitmap Load(const std::vector<uint8_t> &file, TPxFileType type, bool native)
{
    TPxReadOnlyMemoryStream s(file.data(), file.size());
    TPxBitmap b;
    TPicIO io(&b);
    io.SetNativePixelFormat(native);
    io.LoadFromStreamFormat(s, type);
    EXPECT_FALSE(io.Aborting);
    if (b.PixelFormat() != px24bit && b.PixelFormat() != pxNone)
        b.ConvertTo24Bit();
    return b;
}

// A PAM, PGM or PPM of 8-bit samples: the tuples in file order and their depth.
bool ReadTuples(const std::string &path, std::vector<uint8_t> &tuples, int &depth)
{
    const std::vector<uint8_t> d = Slurp(path);
    const std::string head(d.begin(), d.begin() + std::min<size_t>(d.size(), 200));
    size_t at = 0;
    if (head.rfind("P7", 0) == 0) {
        const size_t end = head.find("ENDHDR\n");
        const size_t dp = head.find("DEPTH ");
        if (end == std::string::npos || dp == std::string::npos || head.find("MAXVAL 255\n") == std::string::npos)
            return false;
        depth = std::stoi(head.substr(dp + 6));
        at = end + 7;
    } else if (head.rfind("P5", 0) == 0 || head.rfind("P6", 0) == 0) {
        depth = head[1] == '5' ? 1 : 3;
        // Magic, width, height, maxval: four fields, then one white space.
        int fields = 0;
        while (at < head.size() && fields < 4) {
            while (at < head.size() && std::isspace(uint8_t(head[at])))
                ++at;
            while (at < head.size() && !std::isspace(uint8_t(head[at])))
                ++at;
            ++fields;
        }
        ++at;
        if (head.find(" 255") == std::string::npos && head.find("\n255") == std::string::npos)
            return false;
    } else {
        return false;
    }
    tuples.assign(d.begin() + long(at), d.end());
    return tuples.size() == size_t(kSide) * kSide * size_t(depth);
}

// netpbm's samples of a file brought to 8 bits by pamdepth: the colour (and alpha) tuples.
bool PeerTuples(const std::string &file, TPxFileType type, const TTempDir &dir, std::vector<uint8_t> &colour,
                int &colourDepth, std::vector<uint8_t> &alpha)
{
    const std::string c = dir / "peer_colour.pam", a = dir / "peer_alpha.pam", a16 = dir / "peer_alpha16.pam";
    std::string script;
    if (type == pxftPNG)
        script = "pngtopam -alphapam '" + file + "' | pamdepth 255 > '" + c + "'";
    else
        script = "tifftopnm -byrow -alphaout='" + a16 + "' '" + file + "' 2>/dev/null | pamdepth 255 > '" + c +
                 "' && pamdepth 255 '" + a16 + "' > '" + a + "'";
    if (RunTool({"sh", "-c", script}) != 0 || !ReadTuples(c, colour, colourDepth))
        return false;
    alpha.clear();
    if (type == pxftPNG) {
        // Grey or colour, then alpha, in one tuple.
        const int n = colourDepth - 1;
        std::vector<uint8_t> only;
        for (size_t i = 0; i < colour.size(); i += size_t(colourDepth)) {
            only.insert(only.end(), colour.begin() + long(i), colour.begin() + long(i) + n);
            alpha.push_back(colour[i + size_t(n)]);
        }
        colour.swap(only);
        colourDepth = n;
        return true;
    }
    int alphaDepth = 0;
    return ReadTuples(a, alpha, alphaDepth) && alphaDepth == 1;
}

// Pixels or alpha values that differ.
int Differences(const TPxBitmap &a, const TPxBitmap &b, bool alpha)
{
    int n = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            n += alpha ? a.AlphaChannelPtr()->At(x, y) != b.AlphaChannelPtr()->At(x, y) : !(a.GetPixel(x, y) == b.GetPixel(x, y));
    return n;
}

} // namespace

TEST(SixteenBitSamples, RoundToTheNearestEightBitValue)
{
    TTempDir dir("sixteen");
    for (const TCase &c : kCases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> file16 = c.Make(16);
        const TPxBitmap got = Load(file16, c.Type, c.Native);
        const TPxBitmap want = Load(c.Make(8), c.Type, false);
        ASSERT_EQ(got.Width(), kSide);
        ASSERT_EQ(want.Width(), kSide);
        EXPECT_EQ(Differences(got, want, false), 0);
        ASSERT_EQ(got.HasAlphaChannel(), c.Alpha);
        ASSERT_EQ(want.HasAlphaChannel(), c.Alpha);
        if (c.Alpha) {
            EXPECT_EQ(Differences(got, want, true), 0);
        }
        if (!c.Peer)
            continue;
        const std::string path = dir / (c.Type == pxftPNG ? "s.png" : "s.tif");
        Spit(path, file16);
        std::vector<uint8_t> colour, alpha;
        int depth = 0;
        ASSERT_TRUE(PeerTuples(path, c.Type, dir, colour, depth, alpha));
        int wrongColours = 0, wrongAlpha = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const size_t i = size_t(y) * kSide + size_t(x);
                const TRGB g = got.GetPixel(x, y);
                const uint8_t *t = &colour[i * size_t(depth)];
                wrongColours += depth == 1 ? (g.r != t[0] || g.g != t[0] || g.b != t[0])
                                           : (g.r != t[0] || g.g != t[1] || g.b != t[2]);
                if (c.Alpha)
                    wrongAlpha += got.AlphaChannelPtr()->At(x, y) != alpha[i];
            }
        EXPECT_EQ(wrongColours, 0);
        EXPECT_EQ(wrongAlpha, 0);
    }
}
