#include "formats/PngCodec.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <png.h>
#include <zlib.h>

#include "formats/IOParams.h"
#include "formats/ParallelDeflate.h"
#include "formats/PicIO.h"
#include "formats/PixelHelpers.h"
#include "formats/Quantizer.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

namespace {

// Level 9's search follows up to 4096 candidate matches at every position; on screen content
// (rendered text, panels, a photo) 384 candidates, a search that stops at a 192-byte match
// and is quartered after a match of 4 bytes or more find nearly the same matches for a fifth
// of the CPU time, the file growing by under 1 % (0.9 % on a full-HD screenshot, 0.95 % at
// 4K). Fewer candidates lose matches: at 344 the full-HD screenshot grows by 1.2 %.
// Other levels keep zlib's own table.
TDeflateTune DeflateTuneFor(int level)
{
    return level >= 9 ? TDeflateTune{4, 258, 192, 384} : TDeflateTune{};
}

// ---------------------------------------------------------------------------------------
// Reading. libpng leaves through longjmp only: every object that must be destroyed lives
// in the context, outside the frame that calls setjmp.

struct TReadCtx {
    TPxStream *S = nullptr;
    std::vector<uint8_t> Row;
    std::vector<uint8_t> Whole;
    std::unique_ptr<TPxMask> Alpha;
};

void ReadData(png_structp png, png_bytep data, size_t len)
{
    auto *c = static_cast<TReadCtx *>(png_get_io_ptr(png));
    int64_t got;
    try {
        got = c->S->Read(data, int64_t(len));
    } catch (...) {
        got = -1;
    }
    if (got != int64_t(len))
        png_error(png, "truncated");
}

void ReadError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Quiet(png_structp, png_const_charp) {}

// The part that runs under setjmp; returns false on a libpng error.
bool ReadUnderJmp(png_structp png, png_infop info, TReadCtx &ctx, TPxBitmap &bmp,
                  TIOParams &params, TPxProgressRec &progress, bool paramsOnly)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &ctx, ReadData);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, ctype = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &ctype, &interlace, nullptr, nullptr);
    // Refuse before libpng sizes its row buffers.
    if (int64_t(w) * int64_t(h) > kPxMaxReadPixels)
        png_error(png, "too large");
    params.PNGTextKeys.clear();
    params.PNGTextValues.clear();
    png_textp text = nullptr;
    int ntext = 0;
    if (png_get_text(png, info, &text, &ntext) > 0)
        for (int i = 0; i < ntext; ++i) {
            params.PNGTextKeys.emplace_back(text[i].key ? text[i].key : "");
            params.PNGTextValues.emplace_back(text[i].text ? text[i].text : "");
        }
    if (paramsOnly) {
        png_color_16p bk = nullptr;
        if (png_get_bKGD(png, info, &bk) && bk)
            params.PNGBackground = ctype == PNG_COLOR_TYPE_PALETTE
                                       ? TRGB{}
                                       : (ctype & PNG_COLOR_MASK_COLOR)
                                             ? PxRGB(uint8_t(bk->red >> 8), uint8_t(bk->green >> 8), uint8_t(bk->blue >> 8))
                                             : PxRGB(uint8_t(bk->gray >> 8), uint8_t(bk->gray >> 8), uint8_t(bk->gray >> 8));
    }
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool native = params.NativePixelFormat && depth == 8 && !hasTrns &&
                        (ctype == PNG_COLOR_TYPE_GRAY || ctype == PNG_COLOR_TYPE_PALETTE);
    // 1-bit pictures without transparency stay packed.
    const bool packedGray = depth == 1 && ctype == PNG_COLOR_TYPE_GRAY && !hasTrns;
    const bool packedPal = depth == 1 && ctype == PNG_COLOR_TYPE_PALETTE && !hasTrns;
    if (!native && !packedGray && !packedPal) {
        if (ctype == PNG_COLOR_TYPE_PALETTE || (ctype == PNG_COLOR_TYPE_GRAY && depth < 8) || hasTrns)
            png_set_expand(png);
        if (depth == 16)
            png_set_scale_16(png); // rounded to the nearest 8-bit value; stripping cuts
        if (depth < 8)
            png_set_packing(png);
        if (!(ctype & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        png_set_bgr(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    params.Width = int32_t(std::min<png_uint_32>(w, 0x7FFFFFFF));
    params.Height = int32_t(std::min<png_uint_32>(h, 0x7FFFFFFF));
    params.BitsPerSample = depth;
    params.SamplesPerPixel = ctype == PNG_COLOR_TYPE_RGB ? 3 : ctype == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                             : ctype == PNG_COLOR_TYPE_RGB_ALPHA                              ? 4
                                                                                              : 1;
    const png_uint_32 ppx = png_get_x_pixels_per_meter(png, info);
    const png_uint_32 ppy = png_get_y_pixels_per_meter(png, info);
    const int dx = int(std::nearbyint(double(ppx) / 100.0 * 2.54));
    const int dy = int(std::nearbyint(double(ppy) / 100.0 * 2.54));
    params.SetDpiX(dx > 0 ? dx : kPxDefaultDpi);
    params.SetDpiY(dy > 0 ? dy : kPxDefaultDpi);
    params.SetColorMap(nullptr, 0);
    if (ctype == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pal = nullptr;
        int npal = 0;
        if (png_get_PLTE(png, info, &pal, &npal) && pal && npal > 0) {
            TRGB map[256];
            npal = std::min(npal, 256);
            for (int i = 0; i < npal; ++i)
                map[i] = PxRGB(pal[i].red, pal[i].green, pal[i].blue);
            params.SetColorMap(map, npal);
        }
    }
    params.PNGInterlaced = interlace != PNG_INTERLACE_NONE;
    if (paramsOnly)
        return true;

    if (int64_t(w) * int64_t(h) > kPxMaxReadPixels || w == 0 || h == 0)
        png_error(png, "too large");
    const int W = int(w), H = int(h);
    // The rows come out of what is left of the file, which deflate expands at most about
    // 1,032 times: a file that cannot fill its picture fails before the big allocations.
    // The file's own rows count (its depth and samples), not the expanded ones we read.
    try {
        const int64_t left = ctx.S->Size() - ctx.S->Position();
        const int fileSamples = ctype == PNG_COLOR_TYPE_RGB ? 3 : ctype == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                : ctype == PNG_COLOR_TYPE_GRAY_ALPHA                              ? 2
                                                                                                  : 1;
        const double rawRow = (double(w) * fileSamples * depth + 7) / 8 + 1;
        if (left >= 0 && rawRow * double(h) > double(left) * 1040.0 + 65536.0)
            png_error(png, "file too short for its picture");
    } catch (const EPxStreamError &) {
    }
    TPxPixelFormat fmt = packedGray ? px1bit : native ? (ctype == PNG_COLOR_TYPE_PALETTE ? px8pal : px8gray) : px24bit;
    if (!bmp.Allocate(W, H, fmt))
        png_error(png, "out of memory");
    if (fmt == px8pal) {
        bmp.Palette.assign(256, TRGB{});
        for (int i = 0; i < params.ColorMapCount; ++i)
            bmp.Palette[size_t(i)] = params.ColorMap[i];
    }
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const bool four = !native && !packedGray && !packedPal && channels == 4;
    const bool viaBuffer = four || packedPal;
    if (viaBuffer) {
        if (passes > 1)
            ctx.Whole.assign(rowBytes * size_t(H), 0);
        else
            ctx.Row.assign(rowBytes, 0);
    }
    if (four) {
        ctx.Alpha = std::make_unique<TPxMask>();
        if (!ctx.Alpha->Allocate(W, H, 255))
            png_error(png, "out of memory");
    }
    const int64_t totalRows = int64_t(H) * passes;
    int64_t done = 0;
    for (int pass = 0; pass < passes && !progress.Aborted(); ++pass) {
        for (int y = 0; y < H; ++y) {
            if (!viaBuffer) {
                png_read_row(png, bmp.Scanline(y), nullptr);
            } else {
                uint8_t *buf = passes > 1 ? &ctx.Whole[size_t(y) * rowBytes] : ctx.Row.data();
                png_read_row(png, buf, nullptr);
                if (pass == passes - 1) {
                    if (four) {
                        TRGB *dst = bmp.Row24(y);
                        uint8_t *a = ctx.Alpha->Row(y);
                        for (int x = 0; x < W; ++x) {
                            dst[x] = TRGB{buf[x * 4], buf[x * 4 + 1], buf[x * 4 + 2]};
                            a[x] = buf[x * 4 + 3];
                        }
                    } else {
                        const TRGB c0 = params.ColorMapCount > 0 ? params.ColorMap[0] : TRGB{};
                        const TRGB c1 = params.ColorMapCount > 1 ? params.ColorMap[1] : TRGB{};
                        TRGB *dst = bmp.Row24(y);
                        for (int x = 0; x < W; ++x)
                            dst[x] = (buf[x >> 3] & (0x80 >> (x & 7))) ? c1 : c0;
                    }
                }
            }
            progress.Report(++done, totalRows);
            if (progress.Aborted())
                break;
        }
    }
    if (!progress.Aborted())
        png_read_end(png, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------
// Writing

void Be32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

bool WriteChunk(TPxStream &s, TPxProgressRec &pr, const char *type, const uint8_t *data, size_t len)
{
    uint8_t head[8];
    Be32(head, uint32_t(len));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, head + 4, 4);
    if (len)
        crc = crc32(crc, data, uInt(len));
    uint8_t tail[4];
    Be32(tail, uint32_t(crc));
    return StreamWriteChecked(s, pr, head, 8) && (len == 0 || StreamWriteChecked(s, pr, data, int64_t(len))) &&
           StreamWriteChecked(s, pr, tail, 4);
}

inline uint8_t Paeth(int a, int b, int c)
{
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters one row into out (filter byte first). kind: 0 none, 1 sub, 4 Paeth, -1 choose.
void FilterRow(const uint8_t *row, const uint8_t *prev, size_t n, size_t bpp, int kind, uint8_t *out,
               std::vector<uint8_t> &scratch)
{
    auto apply = [&](int f, uint8_t *o) {
        o[0] = uint8_t(f);
        uint8_t *d = o + 1;
        switch (f) {
        case 0:
            std::memcpy(d, row, n);
            break;
        case 1:
            for (size_t i = 0; i < n; ++i)
                d[i] = uint8_t(row[i] - (i >= bpp ? row[i - bpp] : 0));
            break;
        case 2:
            for (size_t i = 0; i < n; ++i)
                d[i] = uint8_t(row[i] - (prev ? prev[i] : 0));
            break;
        case 3:
            for (size_t i = 0; i < n; ++i)
                d[i] = uint8_t(row[i] - ((i >= bpp ? row[i - bpp] : 0) + (prev ? prev[i] : 0)) / 2);
            break;
        default:
            for (size_t i = 0; i < n; ++i) {
                int a = i >= bpp ? row[i - bpp] : 0, b = prev ? prev[i] : 0, c = (prev && i >= bpp) ? prev[i - bpp] : 0;
                d[i] = uint8_t(row[i] - Paeth(a, b, c));
            }
        }
    };
    if (kind >= 0) {
        apply(kind, out);
        return;
    }
    // Smallest sum of absolute (signed) differences, as libpng's default does.
    scratch.resize(n + 1);
    uint64_t best = UINT64_MAX;
    for (int f = 0; f < 5; ++f) {
        apply(f, scratch.data());
        uint64_t sum = 0;
        for (size_t i = 1; i <= n; ++i)
            sum += uint64_t(std::abs(int(int8_t(scratch[i]))));
        if (sum < best) {
            best = sum;
            std::memcpy(out, scratch.data(), n + 1);
        }
    }
}

constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// The seven interlace passes of raw rows (rawBytes each), each row filtered; plain pictures
// are filtered band by band while they are deflated.
std::vector<uint8_t> FilterInterlacedImage(const std::vector<uint8_t> &raw, int W, int H, size_t rawBytes,
                                           int bitsPerPixel, int kind)
{
    const size_t bpp = std::max(1, bitsPerPixel / 8);
    std::vector<uint8_t> out, sub, prevRow, cur, scratch;
    for (const auto &p : kAdam7) {
        const int pw = (W - p[0] + p[2] - 1) / p[2];
        const int ph = (H - p[1] + p[3] - 1) / p[3];
        if (pw <= 0 || ph <= 0)
            continue;
        const size_t pb = (size_t(pw) * size_t(bitsPerPixel) + 7) / 8;
        prevRow.clear();
        for (int j = 0; j < ph; ++j) {
            const uint8_t *src = &raw[size_t(p[1] + j * p[3]) * rawBytes];
            cur.assign(pb, 0);
            for (int i = 0; i < pw; ++i) {
                const int x = p[0] + i * p[2];
                if (bitsPerPixel >= 8) {
                    std::memcpy(&cur[size_t(i) * bpp], &src[size_t(x) * bpp], bpp);
                } else {
                    const int bit = (src[size_t(x) >> 3] >> (7 - (x & 7))) & 1;
                    cur[size_t(i) >> 3] |= uint8_t(bit << (7 - (i & 7)));
                }
            }
            const size_t at = out.size();
            out.resize(at + pb + 1);
            FilterRow(cur.data(), prevRow.empty() ? nullptr : prevRow.data(), pb, bpp, kind, &out[at], scratch);
            prevRow = cur;
        }
    }
    return out;
}

void WriteImpl(TPxStream &s, const TPxBitmap &bitmapIn, TIOParams &params, TPxProgressRec &progress,
               int threads)
{
    params.PNGBackground = PxRGB(255, 255, 255);
    if (bitmapIn.Empty()) {
        progress.Abort();
        return;
    }
    if (params.SamplesPerPixel == 1 && params.BitsPerSample != 1 && params.BitsPerSample != 8)
        params.BitsPerSample = 8;
    const bool onePerPixel = params.SamplesPerPixel == 1;
    const TPxMask *mask = bitmapIn.AlphaChannelPtr();
    bool alpha = mask && !bitmapIn.IsAlphaFull();

    // Source: 1-bit for black and white output; otherwise formats the rows cannot be taken
    // from directly become a 24-bit copy.
    std::unique_ptr<TPxBitmap> copy;
    const TPxBitmap *src = &bitmapIn;
    const TPxPixelFormat f = bitmapIn.PixelFormat();
    if (onePerPixel && params.BitsPerSample == 1) {
        if (f != px1bit) {
            TRGB c0, c1;
            copy = TwoColorTo1BitBitmap(bitmapIn, c0, c1);
            if (!copy) {
                copy = std::make_unique<TPxBitmap>(bitmapIn);
                copy->ConvertTo1Bit();
            }
        }
        alpha = false;
    } else {
        bool keep = f == px24bit || (onePerPixel && !alpha && (f == px8pal || f == px8gray));
        if (!keep) {
            copy = std::make_unique<TPxBitmap>(bitmapIn);
            copy->ConvertTo24Bit();
            if (alpha && !copy->HasAlphaChannel())
                copy->CopyAlphaFrom(*mask);
        }
    }
    if (copy)
        src = copy.get();
    const TPxBitmap &b = *src;
    const int W = b.Width(), H = b.Height();

    int colorType, depth;
    const bool oneBit = b.PixelFormat() == px1bit;
    if (onePerPixel && oneBit) {
        colorType = 0;
        depth = 1;
    } else if (onePerPixel) {
        colorType = 3;
        depth = 8;
    } else {
        colorType = alpha ? 6 : 2;
        depth = 8;
    }

    std::vector<TRGB> pal;
    std::unique_ptr<TPxQuantizer> quant;
    bool grayTest = false;
    int bkgdIndex = -1;
    std::vector<uint8_t> trns;
    if (colorType == 3) {
        const int n = 256;
        if (alpha) {
            grayTest = b.PixelFormat() != px8pal;
            for (int y = 0; y < H && grayTest; ++y) {
                const TRGB *row = b.Row24(y);
                for (int x = 0; x < W; ++x)
                    if (row[x].r != row[x].g || row[x].g != row[x].b) {
                        grayTest = false;
                        break;
                    }
            }
            pal.assign(256, TRGB{});
            if (grayTest) {
                quant = std::make_unique<TPxQuantizer>(b, pal.data(), 256, n);
                pal[1] = TRGB{};
            } else {
                std::vector<TRGB> q(256);
                quant = std::make_unique<TPxQuantizer>(b, q.data(), 255, 255);
                for (int i = 0; i < 255; ++i)
                    pal[size_t(i) + 1] = q[size_t(i)];
            }
            pal[0] = params.PNGBackground;
            trns = {0};
            const int k = quant->ColorToIndex(PxRGB(255, 255, 255));
            bkgdIndex = grayTest ? (k <= 0 ? 1 : k) : (k < 0 ? 0 : k + 1);
        } else {
            pal.assign(256, TRGB{});
            quant = std::make_unique<TPxQuantizer>(b, pal.data(), 256, n);
            if (quant->IsGray()) {
                colorType = 0;
                pal.clear();
            } else {
                const int k = quant->ColorToIndex(PxRGB(255, 255, 255));
                bkgdIndex = k < 0 ? 0 : k;
            }
        }
    }

    // Raw rows in the file's sample layout.
    const int channels = colorType == 2 ? 3 : colorType == 6 ? 4 : 1;
    const int bitsPerPixel = depth * channels;
    const size_t rawBytes = (size_t(W) * size_t(bitsPerPixel) + 7) / 8;
    // One row in the file's sample layout.
    auto rawRow = [&](const int y, uint8_t *o) {
        if (depth == 1) {
            std::memcpy(o, b.Scanline(y), rawBytes);
            const int rem = W & 7;
            if (rem)
                o[rawBytes - 1] &= uint8_t(0xFF << (8 - rem));
        } else if (colorType == 2) {
            CopySwapRedBlue(o, b.Scanline(y), size_t(W));
        } else if (colorType == 6) {
            const TRGB *p = b.Row24(y);
            const uint8_t *m = b.AlphaChannelPtr()->Row(y);
            for (int x = 0; x < W; ++x) {
                o[x * 4] = p[x].r;
                o[x * 4 + 1] = p[x].g;
                o[x * 4 + 2] = p[x].b;
                o[x * 4 + 3] = m[x];
            }
        } else if (b.PixelFormat() == px8pal) {
            const uint8_t *p = b.Scanline(y);
            if (colorType == 3) {
                std::memcpy(o, p, size_t(W));
            } else {
                for (int x = 0; x < W; ++x)
                    o[x] = p[x] < b.Palette.size() ? b.Palette[p[x]].r : 0;
            }
        } else if (b.PixelFormat() == px8gray) {
            const uint8_t *p = b.Scanline(y);
            for (int x = 0; x < W; ++x) {
                const int k = colorType == 0 ? p[x] : quant->ColorToIndex(PxRGB(p[x], p[x], p[x]));
                o[x] = uint8_t(k < 0 ? 0 : k);
            }
        } else {
            const TRGB *p = b.Row24(y);
            const uint8_t *m = alpha ? b.AlphaChannelPtr()->Row(y) : nullptr;
            for (int x = 0; x < W; ++x) {
                int k;
                if (m && m[x] < 255) {
                    k = 0;
                } else {
                    k = quant->ColorToIndex(p[x]);
                    if (alpha)
                        k = grayTest ? (k == 0 ? 1 : k) : k + 1;
                }
                o[x] = uint8_t(k < 0 ? 0 : k);
            }
        }
    };

    // Everything before the picture data.
    auto writeHead = [&]() -> bool {
        static const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
        if (!StreamWriteChecked(s, progress, sig, 8))
            return false;
        uint8_t ihdr[13];
        Be32(ihdr, uint32_t(W));
        Be32(ihdr + 4, uint32_t(H));
        ihdr[8] = uint8_t(depth);
        ihdr[9] = uint8_t(colorType);
        ihdr[10] = 0;
        ihdr[11] = 0;
        ihdr[12] = params.PNGInterlaced ? 1 : 0;
        if (!WriteChunk(s, progress, "IHDR", ihdr, 13))
            return false;
        uint8_t phys[9];
        Be32(phys, uint32_t(std::max(0.0, std::nearbyint(params.DpiX * 100 / 2.54))));
        Be32(phys + 4, uint32_t(std::max(0.0, std::nearbyint(params.DpiY * 100 / 2.54))));
        phys[8] = 1;
        if (!WriteChunk(s, progress, "pHYs", phys, 9))
            return false;
        if (colorType == 3) {
            std::vector<uint8_t> p;
            for (const TRGB &c : pal)
                p.insert(p.end(), {c.r, c.g, c.b});
            if (!WriteChunk(s, progress, "PLTE", p.data(), p.size()))
                return false;
            if (!trns.empty() && !WriteChunk(s, progress, "tRNS", trns.data(), trns.size()))
                return false;
            const uint8_t bk = uint8_t(bkgdIndex < 0 ? 0 : bkgdIndex);
            if (!WriteChunk(s, progress, "bKGD", &bk, 1))
                return false;
        } else if (colorType == 0) {
            const uint8_t bk[2] = {0, 0};
            if (!WriteChunk(s, progress, "bKGD", bk, 2))
                return false;
        } else {
            // White as 16-bit samples of 8-bit depth: 255, not 65535.
            const uint8_t bk[6] = {0, 255, 0, 255, 0, 255};
            if (!WriteChunk(s, progress, "bKGD", bk, 6))
                return false;
        }
        const size_t nText = std::min(params.PNGTextKeys.size(), params.PNGTextValues.size());
        for (size_t i = 0; i < nText; ++i) {
            const std::string &k = params.PNGTextKeys[i];
            // A keyword is 1..79 printable Latin-1 characters without leading, trailing or
            // doubled spaces; others cannot be written.
            bool okKey = !k.empty() && k.size() <= 79 && k.front() != ' ' && k.back() != ' ' &&
                         k.find("  ") == std::string::npos;
            for (unsigned char ch : k)
                okKey = okKey && ((ch >= 32 && ch <= 126) || ch >= 161);
            if (!okKey)
                continue;
            std::string v = params.PNGTextValues[i];
            v = v.substr(0, v.find('\0'));
            const bool ascii = std::all_of(v.begin(), v.end(), [](char ch) { return (unsigned char)ch < 0x80; });
            std::vector<uint8_t> t(k.begin(), k.end());
            t.push_back(0);
            if (!ascii)
                t.insert(t.end(), {0, 0, 0, 0}); // iTXt: uncompressed, no language, no translation
            t.insert(t.end(), v.begin(), v.end());
            // Texts beyond Latin-1's ASCII part are UTF-8 here, which only iTXt carries.
            if (!WriteChunk(s, progress, ascii ? "tEXt" : "iTXt", t.data(), t.size()))
                return false;
        }
        return true;
    };

    int kind;
    if (colorType == 3)
        kind = 0;
    else
        kind = params.PNGFilter == 0 ? 0 : params.PNGFilter == 1 ? 1 : params.PNGFilter == 2 ? 4 : -1;
    // The picture data in IDAT chunks of 256 KiB (a screenshot's file grows by 12 bytes a
    // chunk), the last one shorter.
    const size_t kChunk = 256 * 1024;
    std::vector<uint8_t> pending;
    auto putData = [&](const uint8_t *d, size_t n) {
        while (n) {
            const size_t take = std::min(n, kChunk - pending.size());
            pending.insert(pending.end(), d, d + take);
            d += take;
            n -= take;
            if (pending.size() == kChunk) {
                if (!WriteChunk(s, progress, "IDAT", pending.data(), kChunk))
                    return false;
                pending.clear();
            }
        }
        return true;
    };
    if (params.PNGInterlaced) {
        std::vector<uint8_t> raw(rawBytes * size_t(H));
        PxParallelFor(size_t(H), threads == 1 ? 1 : 0, [&](size_t a, size_t e) {
            for (size_t y = a; y < e; ++y)
                rawRow(int(y), &raw[y * rawBytes]);
        });
        progress.ReportPercent(30);
        if (progress.Aborted())
            return;
        std::vector<uint8_t> filtered = FilterInterlacedImage(raw, W, H, rawBytes, bitsPerPixel, kind);
        raw.clear();
        raw.shrink_to_fit();
        const std::vector<uint8_t> z = PxZlibCompress(filtered.data(), filtered.size(), params.PNGCompression, threads,
                                                      DeflateTuneFor(params.PNGCompression));
        filtered.clear();
        filtered.shrink_to_fit();
        progress.ReportPercent(80);
        if (progress.Aborted() || !writeHead() || !putData(z.data(), z.size()))
            return;
    } else {
        // Each band of rows is laid out, filtered and deflated on one thread, with the rows
        // before it filtered again for the window that primes it, and written in order as
        // soon as it is its turn: no whole-image copies, and only the bands in flight held.
        const size_t line = rawBytes + 1;
        const size_t total = line * size_t(H);
        const int procs = threads > 0 ? threads : PxProcessorCount();
        // Four bands a worker at least, so that one slow band (a photo in a screenshot) does not
        // hold the others up, and bands of about 1 MiB at most, so that a huge picture's bands
        // in flight stay small, but not under 128 KiB (a full-HD screenshot still gets its four
        // a worker on 15 cores); each is primed, so the file barely grows (0.03 % there).
        // On one worker the bands make one ordinary stream: none is primed, and bands of
        // 128 KiB keep the rows being laid out in the cache.
        const bool oneStream = threads == 1 || procs == 1;
        const size_t most = std::max<size_t>(1, std::min(total / (128 * 1024), size_t(H)));
        const size_t parts = oneStream ? most
                                       : std::clamp<size_t>(std::max(size_t(procs) * 4, total / (1024 * 1024)), 1, most);
        const size_t bpp = size_t(std::max(1, bitsPerPixel / 8));
        if (!writeHead())
            return;
        size_t handed = 0;
        const bool complete = PxZlibCompressPartsTo(parts, params.PNGCompression, threads,
                                [&](size_t i, std::vector<uint8_t> &buf) {
            const size_t r0 = size_t(H) * i / parts, r1 = size_t(H) * (i + 1) / parts;
            const size_t pre = oneStream ? 0 : std::min(r0, (32768 + line - 1) / line);
            const size_t first = r0 - pre;
            buf.resize((r1 - first) * line);
            if (kind == 0) {
                for (size_t y = first; y < r1; ++y) {
                    uint8_t *o = &buf[(y - first) * line];
                    o[0] = 0;
                    rawRow(int(y), o + 1);
                }
                return pre * line;
            }
            std::vector<uint8_t> cur(rawBytes), prev(rawBytes), scratch;
            if (first > 0)
                rawRow(int(first - 1), prev.data());
            for (size_t y = first; y < r1; ++y) {
                rawRow(int(y), cur.data());
                FilterRow(cur.data(), y ? prev.data() : nullptr, rawBytes, bpp, kind, &buf[(y - first) * line],
                          scratch);
                std::swap(cur, prev);
            }
            return pre * line;
        }, [&](const uint8_t *d, size_t n) {
            // Called on this thread: the header, each band in turn, the checksum.
            if (!putData(d, n) || progress.Aborted())
                return false;
            if (++handed > 1 && handed <= parts + 1)
                progress.ReportPercent(int(80 * (handed - 1) / parts));
            return true;
        }, DeflateTuneFor(params.PNGCompression));
        if (!complete)
            return;
    }
    if (!pending.empty() && !WriteChunk(s, progress, "IDAT", pending.data(), pending.size()))
        return;
    if (progress.Aborted())
        return;
    WriteChunk(s, progress, "IEND", nullptr, 0);
}

} // namespace

bool IsPNGStream(TPxStream &stream)
{
    uint8_t sig[8] = {};
    int64_t got = 0;
    try {
        got = stream.Read(sig, 8);
        stream.Seek(-std::max<int64_t>(got, 0), TPxSeekOrigin::Current);
    } catch (...) {
        return false;
    }
    return got >= 4 && png_sig_cmp(sig, 0, 4) == 0;
}

void ReadPNGImage(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, TPxProgressRec &progress,
                  bool paramsOnly)
{
    TReadCtx ctx;
    ctx.S = &stream;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ReadError, Quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        if (png)
            png_destroy_read_struct(&png, nullptr, nullptr);
        progress.Abort();
        return;
    }
    bool ok = false;
    try {
        ok = ReadUnderJmp(png, info, ctx, bitmap, params, progress, paramsOnly);
    } catch (...) {
        ok = false; // out of memory in our own code
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        progress.Abort();
        return;
    }
    if (ctx.Alpha && !progress.Aborted()) {
        ctx.Alpha->SyncFull();
        if (!bitmap.CopyAlphaFrom(std::move(*ctx.Alpha))) {
            bitmap.Free();
            progress.Abort();
        }
    }
}

void WritePNGImage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params, TPxProgressRec &progress,
                   int deflateThreads)
{
    try {
        WriteImpl(stream, bitmap, params, progress, deflateThreads);
    } catch (const std::bad_alloc &) {
        progress.Abort();
    } catch (const std::runtime_error &) {
        progress.Abort();
    }
}

void PNGReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress)
{
    ReadPNGImage(stream, bitmap, params, progress, paramsOnly);
}

void PNGWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params, TPxProgressRec &progress)
{
    WritePNGImage(stream, bitmap, params, progress, 0);
}
