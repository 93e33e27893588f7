#include "formats/TgaCodec.h"
#include "formats/ByteOrder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "formats/PixelHelpers.h"
#include "formats/Quantizer.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

namespace {

constexpr char kSignature[] = "TRUEVISION-XFILE.";
constexpr int kExtSize = 495;
constexpr double kUnixToDayCount = 25569.0; // 1899-12-30 to 1970-01-01

using pxbytes::LE16;
using pxbytes::LE32;
using pxbytes::Put16;
using pxbytes::Put32;

bool TypeOk(int t) { return (t >= 1 && t <= 3) || (t >= 9 && t <= 11); }
bool DepthOk(int d) { return d == 1 || d == 4 || d == 8 || d == 15 || d == 16 || d == 24 || d == 32; }

TRGB From16(uint16_t v)
{
    return PxRGB(uint8_t(((v >> 10) & 31) << 3), uint8_t(((v >> 5) & 31) << 3), uint8_t((v & 31) << 3));
}

std::string Field(const uint8_t *p, size_t n)
{
    if (n == 0)
        return {};
    return std::string(reinterpret_cast<const char *>(p), strnlen(reinterpret_cast<const char *>(p), n));
}

double DayCount(int y, int m, int d, int hh, int mm, int ss)
{
    using namespace std::chrono;
    const sys_days sd{year{y} / month{unsigned(m)} / day{unsigned(d)}};
    return double(sd.time_since_epoch().count()) + kUnixToDayCount + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

void SplitDayCount(double v, int &y, int &m, int &d, int &hh, int &mm, int &ss)
{
    using namespace std::chrono;
    const double whole = std::floor(v);
    const year_month_day ymd{sys_days{days{int64_t(whole - kUnixToDayCount)}}};
    y = int(ymd.year());
    m = int(unsigned(ymd.month()));
    d = int(unsigned(ymd.day()));
    int secs = std::clamp(int(std::lround((v - whole) * 86400.0)), 0, 86399);
    hh = secs / 3600;
    mm = secs / 60 % 60;
    ss = secs % 60;
}

// A ratio as a numerator and denominator of 16 bits each, four decimals where they fit.
void Ratio(double v, int &num, int &den)
{
    den = 10000;
    v = std::max(0.0, v);
    while (den > 1 && v * den > 65535)
        den /= 10;
    num = int(std::min(65535.0, std::trunc(v * den)));
}

} // namespace

bool IsTGAStream(TPxStream &stream)
{
    try {
        const int64_t at = stream.Position();
        uint8_t h[18];
        const bool got = stream.Read(h, 18) == 18;
        stream.Seek(at, TPxSeekOrigin::Begin);
        return got && TypeOk(h[2]) && DepthOk(h[16]) && h[1] < 2 && LE16(h + 12) > 0 && LE16(h + 14) > 0;
    } catch (...) {
        return false;
    }
}

void ReadTGAImage(TPxStream &s, TPxBitmap &bitmap, TIOParams &p, TPxProgressRec &progress,
                  bool paramsOnly, bool ignoreAlpha)
{
    const int64_t start = s.Position();
    const int64_t size = s.Size();
    p.TGAAuthor.clear();
    p.TGAImageName.clear();
    p.TGADate = PxTodayDayCount();
    p.TGABackground = TRGB{};
    p.TGAAspectRatio = 1.0;
    p.TGAGamma = 2.2;
    if (size - start >= 18 + 26) {
        uint8_t f[26];
        s.Seek(size - 26, TPxSeekOrigin::Begin);
        if (s.Read(f, 26) == 26 && std::memcmp(f + 8, kSignature, 18) == 0) {
            const uint32_t off = LE32(f);
            uint8_t e[kExtSize];
            if (off >= 18 && start + int64_t(off) + kExtSize <= size - 26) {
                s.Seek(start + off, TPxSeekOrigin::Begin);
                if (s.Read(e, kExtSize) == kExtSize) {
                    p.TGAAuthor = Field(e + 2, 41);
                    p.TGAImageName = Field(e + 379, 41);
                    const int mo = LE16(e + 367), dd = LE16(e + 369), yy = LE16(e + 371);
                    const int hh = LE16(e + 373), mi = LE16(e + 375), ss = LE16(e + 377);
                    if (mo >= 1 && mo <= 12 && dd >= 1 && dd <= 31 && yy >= 1 && yy <= 2499 && hh < 24 && mi < 60 &&
                        ss < 60) {
                        using namespace std::chrono;
                        if (year_month_day{year{yy}, month{unsigned(mo)}, day{unsigned(dd)}}.ok())
                            p.TGADate = DayCount(yy, mo, dd, hh, mi, ss);
                    }
                    p.TGABackground = PxRGB(e[471], e[472], e[473]);
                    if (LE16(e + 474) && LE16(e + 476))
                        p.TGAAspectRatio = double(LE16(e + 474)) / LE16(e + 476);
                    if (LE16(e + 478) && LE16(e + 480))
                        p.TGAGamma = double(LE16(e + 478)) / LE16(e + 480);
                }
            }
        }
    }
    s.Seek(start, TPxSeekOrigin::Begin);
    uint8_t h[18];
    if (s.Read(h, 18) != 18) {
        progress.Abort();
        return;
    }
    const int type = h[2], depth = h[16], mapType = h[1];
    const int w = LE16(h + 12), ht = LE16(h + 14);
    p.TGAXPos = LE16(h + 8);
    p.TGAYPos = LE16(h + 10);
    const bool mapped = type == 1 || type == 9;
    const bool grey = type == 3 || type == 11;
    const bool rle = type >= 9;
    // Only the combinations the format defines (and 4-bit maps, which our writer makes).
    const bool comboOk = mapped ? (depth == 8 || depth == 4) && mapType == 1
                         : grey ? depth == 8 || depth == 1
                                : depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (!TypeOk(type) || !DepthOk(depth) || mapType > 1 || !comboOk || w == 0 || ht == 0 ||
        int64_t(w) * ht > kPxMaxReadPixels || (rle && depth < 8)) {
        progress.Abort();
        return;
    }
    std::vector<uint8_t> id(h[0]);
    if (s.Read(id.data(), int64_t(id.size())) != int64_t(id.size())) {
        progress.Abort();
        return;
    }
    p.TGADescriptor = Field(id.data(), id.size());

    TRGB pal[256];
    uint8_t palAlpha[256];
    std::memset(palAlpha, 255, sizeof palAlpha);
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k)
            for (int l = 0; l < 4; ++l)
                pal[j * 32 + k * 4 + l] = PxRGB(uint8_t(j * 32 + 28), uint8_t(k * 32 + 28), uint8_t(l * 64 + 60));
    bool palHasAlpha = false;
    int palEnd = 256;
    if (mapType == 1) {
        const int first = LE16(h + 3), len = LE16(h + 5), es = h[7];
        if (first + len > 256 || len == 0 || (es != 15 && es != 16 && es != 24 && es != 32)) {
            progress.Abort();
            return;
        }
        const int bpe = (es + 7) / 8;
        std::vector<uint8_t> m(size_t(len) * size_t(bpe));
        if (s.Read(m.data(), int64_t(m.size())) != int64_t(m.size())) {
            progress.Abort();
            return;
        }
        for (int i = 0; i < len; ++i) {
            const uint8_t *e = &m[size_t(i) * size_t(bpe)];
            TRGB &c = pal[first + i];
            if (bpe == 2)
                c = From16(LE16(e));
            else
                c = PxRGB(e[2], e[1], e[0]);
            if (bpe == 4) {
                palAlpha[first + i] = e[3];
                palHasAlpha = true;
            }
        }
        palEnd = first + len;
        p.SetColorMap(pal, len);
        p.TGAGrayLevel = false;
    } else if (depth == 8) {
        for (int i = 0; i < 256; ++i)
            pal[i] = PxRGB(uint8_t(i), uint8_t(i), uint8_t(i));
        p.TGAGrayLevel = true;
        p.SetColorMap(pal, 256);
    } else if (depth == 1) {
        pal[0] = PxRGB(0, 0, 0);
        pal[1] = PxRGB(255, 255, 255);
        p.SetColorMap(pal, 2);
    }
    p.TGACompressed = rle;
    p.Width = w;
    p.Height = ht;
    p.SetDpiX(kPxDefaultDpi);
    p.SetDpiY(kPxDefaultDpi);
    switch (depth) {
    case 1: p.BitsPerSample = 1; p.SamplesPerPixel = 1; break;
    case 4: p.BitsPerSample = 4; p.SamplesPerPixel = 1; break;
    case 8: p.BitsPerSample = 8; p.SamplesPerPixel = 1; break;
    case 15:
    case 16: p.BitsPerSample = 5; p.SamplesPerPixel = 3; break;
    case 24: p.BitsPerSample = 8; p.SamplesPerPixel = 3; break;
    default: p.BitsPerSample = 8; p.SamplesPerPixel = 4; break;
    }
    if (paramsOnly)
        return;

    // A header may claim far more pixels than the data can hold: such a file fails before
    // the picture's memory is taken. A run packet is a count byte and one pixel for up to 128.
    {
        const int64_t left = std::max<int64_t>(0, size - s.Position());
        const int64_t pixels = int64_t(w) * ht;
        const int64_t bpp = (depth + 7) / 8;
        const bool fits = rle ? pixels <= (left / (1 + bpp) + 1) * 128 : (pixels * depth + 7) / 8 <= left;
        if (!fits) {
            progress.Abort();
            return;
        }
    }
    TPxBitmap out;
    if (!out.Allocate(w, ht, depth == 1 ? px1bit : px24bit)) {
        progress.Abort();
        return;
    }
    const bool wantAlpha = !ignoreAlpha && ((depth == 32 && (h[17] & 0x0F) >= 8) || palHasAlpha);
    TPxMask *mask = nullptr;
    if (wantAlpha) {
        mask = &out.AlphaChannel(255);
        mask->Full = false;
    }
    // The pixel data: what remains of the stream, the footer and extension left in (they
    // are simply never reached by a sound file).
    const int64_t dataStart = s.Position();
    std::vector<uint8_t> data(size_t(std::max<int64_t>(0, size - dataStart)));
    if (s.Read(data.data(), int64_t(data.size())) != int64_t(data.size())) {
        progress.Abort();
        return;
    }
    const int bpp = depth == 15 ? 2 : (depth + 7) / 8; // bytes per value (1 for 1 and 4 bits)
    const size_t rowBytes = depth == 1 ? size_t((w + 7) / 8) : depth == 4 ? size_t((w + 1) / 2) : size_t(w) * size_t(bpp);
    std::vector<uint8_t> raw(rowBytes);
    std::vector<TRGB> row{size_t(w), TRGB{}};
    std::vector<uint8_t> arow(size_t(w), 255);
    const bool topDown = h[17] & 0x20, mirrored = h[17] & 0x10;
    size_t in = 0;
    int packetLeft = 0;
    bool packetRun = false;
    uint8_t runValue[4] = {};
    bool bad = false;
    auto fetch = [&](uint8_t *dst, size_t n) {
        if (in + n > data.size()) {
            bad = true;
            return;
        }
        std::memcpy(dst, &data[in], n);
        in += n;
    };
    for (int r = 0; r < ht && !bad; ++r) {
        if (!rle) {
            fetch(raw.data(), rowBytes);
        } else {
            // Packets may run on into the next row.
            for (int x = 0; x < w && !bad; ++x) {
                if (packetLeft == 0) {
                    uint8_t c = 0;
                    fetch(&c, 1);
                    if (bad)
                        break;
                    packetRun = c & 0x80;
                    packetLeft = (c & 0x7F) + 1;
                    if (packetRun)
                        fetch(runValue, size_t(bpp));
                }
                if (packetRun)
                    std::memcpy(&raw[size_t(x) * size_t(bpp)], runValue, size_t(bpp));
                else
                    fetch(&raw[size_t(x) * size_t(bpp)], size_t(bpp));
                --packetLeft;
            }
        }
        if (bad)
            break;
        const int y = topDown ? r : ht - 1 - r;
        if (depth == 1) {
            uint8_t *dst = out.Scanline(y);
            if (!mirrored) {
                std::memcpy(dst, raw.data(), rowBytes);
            } else {
                for (int x = 0; x < w; ++x)
                    if ((raw[size_t(x >> 3)] >> (7 - (x & 7))) & 1)
                        dst[(w - 1 - x) >> 3] |= uint8_t(0x80 >> ((w - 1 - x) & 7));
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const uint8_t *v;
                switch (depth) {
                case 4:
                case 8: {
                    const int i = depth == 8 ? raw[size_t(x)] : (raw[size_t(x >> 1)] >> ((x & 1) ? 0 : 4)) & 15;
                    if (i >= palEnd) {
                        bad = true;
                        break;
                    }
                    row[size_t(x)] = pal[i];
                    arow[size_t(x)] = palAlpha[i];
                    break;
                }
                case 15:
                case 16:
                    row[size_t(x)] = From16(LE16(&raw[size_t(x) * 2]));
                    break;
                default:
                    v = &raw[size_t(x) * size_t(bpp)];
                    row[size_t(x)] = PxRGB(v[2], v[1], v[0]);
                    arow[size_t(x)] = depth == 32 ? v[3] : 255;
                }
            }
            if (bad)
                break;
            TRGB *dst = out.Row24(y);
            for (int x = 0; x < w; ++x) {
                const int sx = mirrored ? w - 1 - x : x;
                dst[x] = row[size_t(sx)];
                if (mask)
                    mask->At(x, y) = arow[size_t(sx)];
            }
        }
        progress.Report(r + 1, ht);
        if (progress.Aborted())
            return;
    }
    if (bad) {
        progress.Abort();
        return;
    }
    if (mask && std::all_of(mask->Data.begin(), mask->Data.end(), [](uint8_t a) { return a == 0; }))
        out.RemoveAlphaChannel();
    else if (mask)
        mask->SyncFull();
    bitmap = std::move(out);
}

namespace {
// Run-length codes one row of `n` pixels of `bpp` bytes.
void EncodeRow(std::vector<uint8_t> &dst, const uint8_t *px, int n, int bpp)
{
    auto same = [&](int a, int b) { return std::memcmp(px + a * bpp, px + b * bpp, size_t(bpp)) == 0; };
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && same(i, i + run))
            ++run;
        if (run >= 2) {
            dst.push_back(uint8_t(0x80 | (run - 1)));
            dst.insert(dst.end(), px + i * bpp, px + (i + 1) * bpp);
            i += run;
            continue;
        }
        int lit = 1;
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && same(i + lit, i + lit + 1)))
            ++lit;
        dst.push_back(uint8_t(lit - 1));
        dst.insert(dst.end(), px + i * bpp, px + (i + lit) * bpp);
        i += lit;
    }
}
} // namespace

void WriteTGAImage(TPxStream &s, const TPxBitmap &src, TIOParams &p, TPxProgressRec &progress)
{
    if (src.Empty() || (src.PixelFormat() != px24bit && src.PixelFormat() != px1bit) || src.Width() > 65535 ||
        src.Height() > 65535) {
        progress.Abort();
        return;
    }
    const int w = src.Width(), ht = src.Height();
    const int64_t start = s.Position();
    // Colours blended over white for the depths without alpha; 32 bits keep them unblended.
    std::unique_ptr<TPxBitmap> blended;
    const TPxBitmap *b = &src;
    std::unique_ptr<TPxMask> mask;
    // Every row counts: a transparent line anywhere makes a 32-bit file.
    if (src.PixelFormat() == px24bit && !src.IsAlphaFull()) {
        mask = std::make_unique<TPxMask>(*src.AlphaChannelPtr());
        blended = std::make_unique<TPxBitmap>(src);
        BlendAlphaOntoColor(*blended, PxRGB(255, 255, 255));
        b = blended.get();
    }
    int depth = 24;
    std::unique_ptr<TPxBitmap> one;
    std::vector<TRGB> map;
    std::unique_ptr<TPxQuantizer> q;
    if (p.SamplesPerPixel == 1 && p.BitsPerSample == 1) {
        depth = 1;
        p.TGACompressed = false;
        if (b->PixelFormat() != px1bit) {
            TRGB c0, c1;
            one = TwoColorTo1BitBitmap(*b, c0, c1);
            if (!one) {
                one = std::make_unique<TPxBitmap>(*b);
                if (!one->ConvertTo1Bit()) {
                    progress.Abort();
                    return;
                }
            }
            b = one.get();
        }
    } else if (p.SamplesPerPixel == 1 && (p.BitsPerSample == 4 || p.BitsPerSample == 8)) {
        depth = p.BitsPerSample;
        if (depth == 4)
            p.TGACompressed = false;
        if (b->PixelFormat() != px24bit) {
            one = std::make_unique<TPxBitmap>(*b);
            one->ConvertTo24Bit();
            b = one.get();
        }
        if (!(depth == 8 && p.TGAGrayLevel)) {
            const int n = 1 << depth;
            map.assign(size_t(n), TRGB{});
            q = std::make_unique<TPxQuantizer>(*b, map.data(), n, n);
            p.SetColorMap(map.data(), n);
        }
    } else if (mask) {
        // The alpha goes out beside the colours as they are: blending them as well would
        // darken or lighten every semi-transparent pixel in any reader.
        depth = 32;
        p.TGACompressed = false;
        b = &src;
    }
    if (depth >= 24 && b->PixelFormat() != px24bit) {
        one = std::make_unique<TPxBitmap>(*b);
        one->ConvertTo24Bit();
        b = one.get();
    }
    const bool rle = p.TGACompressed && depth >= 8;
    const bool greyOut = depth == 1 || (depth == 8 && p.TGAGrayLevel);
    std::string ident = p.TGADescriptor.substr(0, 254);
    uint8_t h[18] = {};
    h[0] = uint8_t(ident.size() + 1);
    h[1] = map.empty() ? 0 : 1;
    h[2] = uint8_t((greyOut ? 3 : map.empty() ? 2 : 1) + (rle ? 8 : 0));
    Put16(h + 3, 0);
    Put16(h + 5, int(map.size()));
    h[7] = map.empty() ? 0 : 24;
    Put16(h + 8, std::clamp(p.TGAXPos, 0, 65535));
    Put16(h + 10, std::clamp(p.TGAYPos, 0, 65535));
    Put16(h + 12, w);
    Put16(h + 14, ht);
    h[16] = uint8_t(depth);
    h[17] = uint8_t(0x20 | (depth == 32 ? 8 : 0));
    std::vector<uint8_t> head(h, h + 18);
    head.insert(head.end(), ident.begin(), ident.end());
    head.push_back(0);
    for (const TRGB &c : map)
        head.insert(head.end(), {c.b, c.g, c.r});
    StreamWriteChecked(s, progress, head.data(), int64_t(head.size()));

    const int bpp = depth / 8;
    const size_t rowBytes = depth == 1 ? size_t((w + 7) / 8) : depth == 4 ? size_t((w + 1) / 2) : size_t(w) * size_t(bpp);
    std::vector<uint8_t> row(rowBytes), packed;
    for (int y = 0; y < ht; ++y) {
        if (depth == 1) {
            std::memcpy(row.data(), b->Scanline(y), rowBytes);
        } else {
            const TRGB *px = b->Row24(y);
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < w; ++x) {
                const TRGB c = px[x];
                if (depth == 4) {
                    const int i = std::clamp(q->ColorToIndex(c), 0, 15);
                    row[size_t(x >> 1)] |= uint8_t(i << ((x & 1) ? 0 : 4));
                } else if (depth == 8) {
                    row[size_t(x)] = greyOut ? PxLuminance(c) : uint8_t(std::clamp(q->ColorToIndex(c), 0, 255));
                } else {
                    uint8_t *d = &row[size_t(x) * size_t(bpp)];
                    d[0] = c.b;
                    d[1] = c.g;
                    d[2] = c.r;
                    if (depth == 32)
                        d[3] = mask->At(x, y);
                }
            }
        }
        if (rle) {
            packed.clear();
            EncodeRow(packed, row.data(), w, bpp);
            StreamWriteChecked(s, progress, packed.data(), int64_t(packed.size()));
        } else {
            StreamWriteChecked(s, progress, row.data(), int64_t(rowBytes));
        }
        progress.Report(y + 1, ht);
    }

    uint8_t e[kExtSize] = {};
    Put16(e, kExtSize);
    std::memcpy(e + 2, p.TGAAuthor.data(), std::min<size_t>(40, p.TGAAuthor.size()));
    std::memcpy(e + 379, p.TGAImageName.data(), std::min<size_t>(40, p.TGAImageName.size()));
    int yy, mo, dd, hh, mi, ss;
    SplitDayCount(p.TGADate, yy, mo, dd, hh, mi, ss);
    if (yy >= 1 && yy <= 2499) {
        Put16(e + 367, mo);
        Put16(e + 369, dd);
        Put16(e + 371, yy);
        Put16(e + 373, hh);
        Put16(e + 375, mi);
        Put16(e + 377, ss);
    }
    e[471] = p.TGABackground.r;
    e[472] = p.TGABackground.g;
    e[473] = p.TGABackground.b;
    int num, den;
    Ratio(p.TGAAspectRatio, num, den);
    Put16(e + 474, num);
    Put16(e + 476, den);
    Ratio(p.TGAGamma, num, den);
    Put16(e + 478, num);
    Put16(e + 480, den);
    const int64_t extAt = s.Position() - start;
    uint8_t f[26] = {};
    Put32(f, uint32_t(extAt));
    std::memcpy(f + 8, kSignature, 18);
    StreamWriteChecked(s, progress, e, kExtSize);
    StreamWriteChecked(s, progress, f, 26);
}

void TGAReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress)
{
    ReadTGAImage(stream, bitmap, params, progress, paramsOnly, false);
}

void TGAWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress)
{
    WriteTGAImage(stream, bitmap, params, progress);
}
