#include "formats/BmpCodec.h"
#include "formats/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "formats/PixelHelpers.h"
#include "formats/Quantizer.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

namespace {

using pxbytes::LE16;
using pxbytes::LE32;
using pxbytes::Put16;
using pxbytes::Put32;

int DpiFromPpm(int32_t ppm)
{
    if (ppm <= 0)
        return 0;
    return int(std::nearbyint(double(ppm) / 100.0 * 2.54));
}

// A colour mask: its lowest set bit and the number of consecutive set bits from there.
struct TMask {
    uint32_t Mask = 0;
    int Shift = 0;
    int Width = 0;
    explicit TMask(uint32_t m = 0) : Mask(m)
    {
        if (!m)
            return;
        while (!((m >> Shift) & 1))
            ++Shift;
        while (Shift + Width < 32 && ((m >> (Shift + Width)) & 1))
            ++Width;
    }
    uint8_t Get(uint32_t v) const
    {
        if (!Width)
            return 0;
        uint32_t x = (v & Mask) >> Shift;
        x &= Width >= 32 ? 0xFFFFFFFFu : ((1u << Width) - 1);
        if (Width >= 8)
            return uint8_t(x >> (Width - 8));
        // A narrow field repeats its bits down to the full eight, so its top value reads as 255
        // (as other readers scale it).
        uint32_t r = 0;
        for (int at = 8 - Width; at > -Width; at -= Width)
            r |= at >= 0 ? x << at : x >> -at;
        return uint8_t(r);
    }
};

struct TReadState {
    TPxStream &S;
    TPxBitmap &B;
    TIOParams &P;
    TPxProgressRec &Progress;
    int W = 0, H = 0, Bits = 0;
    bool TopDown = false;
    TRGB Pal[256] = {};
    bool Native = false;

    int BitmapRow(int fileRowFromBottom) const
    {
        // fileRowFromBottom 0 is the first stored row.
        return TopDown ? fileRowFromBottom : H - 1 - fileRowFromBottom;
    }
};

void Rows1(TReadState &st, size_t rowSize)
{
    std::vector<uint8_t> row(rowSize);
    const size_t bytes = size_t(st.W + 7) / 8;
    for (int i = 0; i < st.H; ++i) {
        st.Progress.Report(i, st.H);
        if (st.Progress.Aborted())
            return;
        st.S.ReadBuffer(row.data(), int64_t(rowSize));
        std::memcpy(st.B.Scanline(st.BitmapRow(i)), row.data(), bytes);
    }
}

void Rows4or8(TReadState &st, size_t rowSize)
{
    std::vector<uint8_t> row(rowSize);
    for (int i = 0; i < st.H; ++i) {
        st.Progress.Report(i, st.H);
        if (st.Progress.Aborted())
            return;
        st.S.ReadBuffer(row.data(), int64_t(rowSize));
        uint8_t *dst = st.B.Scanline(st.BitmapRow(i));
        for (int x = 0; x < st.W; ++x) {
            uint8_t idx = st.Bits == 8 ? row[size_t(x)]
                                       : uint8_t((x & 1) ? (row[size_t(x) / 2] & 15) : (row[size_t(x) / 2] >> 4));
            if (st.Native)
                dst[x] = idx;
            else
                reinterpret_cast<TRGB *>(dst)[x] = st.Pal[idx];
        }
    }
}

// Run-length data into an index plane (rows from the bottom); false when the data ended
// before the image did.
bool DecodeRLE(TReadState &st, const std::vector<uint8_t> &d, bool four, std::vector<uint8_t> &plane)
{
    const int W = st.W, H = st.H;
    size_t i = 0;
    int x = 0, y = 0;
    auto put = [&](uint8_t v) {
        if (y >= H)
            return;
        // Pixels past the width are dropped (encoders pad rows to their stored length).
        if (x < W)
            plane[size_t(y) * size_t(W) + size_t(x)] = v;
        ++x;
    };
    while (i + 1 < d.size()) {
        uint8_t n = d[i], v = d[i + 1];
        i += 2;
        if (n > 0) {
            for (int k = 0; k < n; ++k)
                put(four ? uint8_t((k & 1) ? (v & 15) : (v >> 4)) : v);
            continue;
        }
        if (v == 0) {
            x = 0;
            ++y;
            st.Progress.Report(y, H);
            if (st.Progress.Aborted() || y >= H)
                return true;
        } else if (v == 1) {
            return true;
        } else if (v == 2) {
            if (i + 2 > d.size())
                return false;
            x += d[i];
            y += d[i + 1];
            i += 2;
            if (y >= H)
                return true;
        } else {
            size_t bytes = four ? (size_t(v) + 1) / 2 : size_t(v);
            if (i + bytes > d.size())
                return false;
            for (int k = 0; k < v; ++k)
                put(four ? uint8_t((k & 1) ? (d[i + size_t(k) / 2] & 15) : (d[i + size_t(k) / 2] >> 4)) : d[i + size_t(k)]);
            i += bytes + (bytes & 1);
        }
    }
    return y >= H;
}

// The alpha read from a mask becomes the bitmap's, unless every value is 255 (opaque) or
// every value is 0 (writers that leave the alpha bits unused).
void KeepAlphaUnlessUniform(TPxMask *alpha, TPxBitmap &bitmap)
{
    if (!alpha)
        return;
    bool all255 = true, all0 = true;
    for (uint8_t v : alpha->Data) {
        all255 = all255 && v == 255;
        all0 = all0 && v == 0;
        if (!all255 && !all0)
            break;
    }
    if (!all255 && !all0) {
        alpha->SyncFull();
        bitmap.CopyAlphaFrom(*alpha);
    }
}

void ReadImpl(TPxStream &s, TPxBitmap &bitmap, int64_t dataSize, TIOParams &params,
              TPxProgressRec &progress, bool paramsOnly, bool noFileHeader, bool ignoreAlpha)
{
    const int64_t start = s.Position();
    const int64_t avail = s.Size() - start;
    uint32_t pixelOffset = 0;
    if (!noFileHeader) {
        uint8_t fh[14];
        s.ReadBuffer(fh, 14);
        if (fh[0] != 'B' || fh[1] != 'M') {
            progress.Abort();
            return;
        }
        uint32_t fileSize = LE32(fh + 2);
        pixelOffset = LE32(fh + 10);
        if (fileSize != 0 && dataSize < 1)
            dataSize = fileSize;
    }
    uint8_t h[64] = {};
    uint8_t sz[4];
    s.ReadBuffer(sz, 4);
    const uint32_t hsize = LE32(sz);
    params.SetColorMap(nullptr, 0);
    int W, H, bits;
    uint32_t compression = 0;
    bool topDown = false;
    TRGB pal[256] = {};
    int palCount = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool haveMasks = false;
    if (hsize == 12) {
        s.ReadBuffer(h + 4, 8);
        params.BMPVersion = 2;
        W = LE16(h + 4);
        H = LE16(h + 6);
        bits = LE16(h + 10);
        params.SetDpiX(kPxDefaultDpi);
        params.SetDpiY(kPxDefaultDpi);
        if (bits <= 8 && bits > 0) {
            palCount = 1 << bits;
            if (pixelOffset >= 14 + 12 && !noFileHeader)
                palCount = std::min<int64_t>(palCount, (int64_t(pixelOffset) - 26) / 3);
            for (int i = 0; i < palCount; ++i) {
                uint8_t e[3];
                s.ReadBuffer(e, 3);
                pal[i] = TRGB{e[0], e[1], e[2]};
            }
        }
    } else {
        if (hsize < 16 || int64_t(hsize) > avail) {
            progress.Abort();
            return;
        }
        const uint32_t keep = std::min<uint32_t>(64, hsize);
        s.ReadBuffer(h + 4, keep - 4);
        if (hsize > 64)
            s.Seek(int64_t(hsize) - 64, TPxSeekOrigin::Current);
        params.BMPVersion = hsize == 64 ? 3 : hsize == 40 ? 1 : 0;
        int32_t w = int32_t(LE32(h + 4)), hh = int32_t(LE32(h + 8));
        if (w < 0 || hh == INT32_MIN) {
            progress.Abort();
            return;
        }
        if (hh < 0) {
            topDown = true;
            hh = -hh;
        }
        W = w;
        H = hh;
        bits = LE16(h + 14);
        compression = LE32(h + 16);
        int dx = DpiFromPpm(int32_t(LE32(h + 24))), dy = DpiFromPpm(int32_t(LE32(h + 28)));
        params.SetDpiX(dx ? dx : kPxDefaultDpi);
        params.SetDpiY(dy ? dy : kPxDefaultDpi);
        uint32_t used = LE32(h + 32);
        if (used > 256)
            used = 0;
        if (used == 0 && bits <= 8 && bits > 0)
            used = 1u << bits;
        if (compression == 3) {
            if (hsize >= 52) {
                // Masks inside the longer headers.
                masks[0] = LE32(h + 40);
                masks[1] = LE32(h + 44);
                masks[2] = LE32(h + 48);
                masks[3] = hsize >= 56 ? LE32(h + 52) : 0;
            } else if (pixelOffset == 0 || pixelOffset >= 14 + hsize + 12) {
                // Some writers mark bit fields but leave the masks out: then the defaults.
                uint8_t m[12];
                s.ReadBuffer(m, 12);
                masks[0] = LE32(m);
                masks[1] = LE32(m + 4);
                masks[2] = LE32(m + 8);
            }
            haveMasks = masks[0] || masks[1] || masks[2];
        }
        if (used && bits <= 8) {
            palCount = int(used);
            for (int i = 0; i < palCount; ++i) {
                uint8_t e[4];
                s.ReadBuffer(e, 4);
                pal[i] = TRGB{e[0], e[1], e[2]};
            }
        }
    }
    if (palCount > 0)
        params.SetColorMap(pal, palCount);
    params.BMPCompression = compression == 1 || compression == 2;
    if (pixelOffset != 0) {
        if (int64_t(pixelOffset) > avail) {
            progress.Abort();
            return;
        }
        s.Seek(start + pixelOffset, TPxSeekOrigin::Begin);
    }
    int64_t rleSize = s.Size() - s.Position();
    if (dataSize > 0)
        rleSize = std::min(rleSize, dataSize - (s.Position() - start));
    params.Width = W;
    params.Height = H;
    switch (bits) {
    case 1: params.BitsPerSample = 1; params.SamplesPerPixel = 1; break;
    case 4: params.BitsPerSample = 4; params.SamplesPerPixel = 1; break;
    case 8: params.BitsPerSample = 8; params.SamplesPerPixel = 1; break;
    case 16: params.BitsPerSample = 5; params.SamplesPerPixel = 3; break;
    case 24: params.BitsPerSample = 8; params.SamplesPerPixel = 3; break;
    case 32: params.BitsPerSample = 8; params.SamplesPerPixel = 4; break;
    default:
        progress.Abort();
        return;
    }
    // Codings that do not go with the bit count (or that we do not read) are errors.
    const bool okCoding = compression == 0 || (compression == 1 && bits == 8) ||
                          (compression == 2 && bits == 4) ||
                          (compression == 3 && (bits == 16 || bits == 32));
    if (!okCoding) {
        progress.Abort();
        return;
    }
    if (W == 0 || H == 0 || paramsOnly)
        return;
    // Implausible sizes (the pixel cap, a picture far smaller than its file, or a file too
    // small for its pixels) are refused.
    const int64_t pixels = int64_t(W) * int64_t(H);
    if (pixels > kPxMaxReadPixels || (avail > 30000 && pixels * 5 < avail) ||
        (compression == 0 && avail < pixels / 8)) {
        progress.Abort();
        return;
    }
    TReadState st{s, bitmap, params, progress};
    st.W = W;
    st.H = H;
    st.Bits = bits;
    st.TopDown = topDown;
    std::memcpy(st.Pal, pal, sizeof pal);
    st.Native = params.NativePixelFormat && (bits == 4 || bits == 8);
    TPxPixelFormat fmt = bits == 1 ? px1bit : st.Native ? px8pal : px24bit;
    if (!bitmap.Allocate(W, H, fmt)) {
        progress.Abort();
        return;
    }
    if (st.Native)
        bitmap.Palette.assign(pal, pal + (bits == 4 ? 16 : 256));
    const size_t rowSize = (size_t(W) * size_t(bits) + 31) / 32 * 4;
    switch (bits) {
    case 1: {
        Rows1(st, rowSize);
        const TRGB black{}, white = PxRGB(255, 255, 255);
        if (palCount == 2 && pal[0] == white && pal[1] == black) {
            Invert1BitBitmap(bitmap);
        } else if (palCount >= 2 && !(pal[0] == black && pal[1] == white)) {
            bitmap.Palette.assign(pal, pal + 2);
        } else if (palCount == 1) {
            bitmap.Palette = {pal[0], TRGB{}};
        }
        break;
    }
    case 4:
    case 8:
        if (compression == 0) {
            Rows4or8(st, rowSize);
        } else {
            if (rleSize <= 0) {
                progress.Abort();
                return;
            }
            std::vector<uint8_t> d(static_cast<size_t>(rleSize));
            s.ReadBuffer(d.data(), rleSize);
            std::vector<uint8_t> plane(size_t(W) * size_t(H), 0);
            if (!DecodeRLE(st, d, bits == 4, plane)) {
                progress.Abort();
                return;
            }
            for (int y = 0; y < H; ++y) {
                uint8_t *dst = bitmap.Scanline(st.BitmapRow(y));
                const uint8_t *src = &plane[size_t(y) * size_t(W)];
                if (st.Native)
                    std::memcpy(dst, src, size_t(W));
                else
                    for (int x = 0; x < W; ++x)
                        reinterpret_cast<TRGB *>(dst)[x] = st.Pal[src[x]];
            }
        }
        break;
    case 16: {
        TMask r(haveMasks ? masks[0] : 0x7C00), g(haveMasks ? masks[1] : 0x3E0),
            b(haveMasks ? masks[2] : 0x1F), a(haveMasks ? masks[3] & 0xFFFF : 0);
        std::unique_ptr<TPxMask> alpha;
        if (!ignoreAlpha && a.Width)
            alpha = std::make_unique<TPxMask>(W, H, 255);
        std::vector<uint8_t> row(rowSize);
        for (int i = 0; i < H; ++i) {
            progress.Report(i, H);
            if (progress.Aborted())
                return;
            s.ReadBuffer(row.data(), int64_t(rowSize));
            const int by = st.BitmapRow(i);
            TRGB *dst = bitmap.Row24(by);
            uint8_t *ar = alpha ? alpha->Row(by) : nullptr;
            for (int x = 0; x < W; ++x) {
                uint32_t v = LE16(&row[size_t(x) * 2]);
                dst[x] = TRGB{b.Get(v), g.Get(v), r.Get(v)};
                if (ar)
                    ar[x] = a.Get(v);
            }
        }
        KeepAlphaUnlessUniform(alpha.get(), bitmap);
        break;
    }
    case 24:
        for (int i = 0; i < H; ++i) {
            progress.Report(i, H);
            if (progress.Aborted())
                return;
            s.ReadBuffer(bitmap.Scanline(st.BitmapRow(i)), int64_t(rowSize));
        }
        break;
    case 32: {
        const bool std32 = !haveMasks || (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
        TMask r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
        std::unique_ptr<TPxMask> alpha;
        if (!ignoreAlpha && (std32 || masks[3]))
            alpha = std::make_unique<TPxMask>(W, H, 255);
        std::vector<uint8_t> row(rowSize);
        for (int i = 0; i < H; ++i) {
            progress.Report(i, H);
            if (progress.Aborted())
                return;
            s.ReadBuffer(row.data(), int64_t(rowSize));
            const int by = st.BitmapRow(i);
            TRGB *dst = bitmap.Row24(by);
            uint8_t *ar = alpha ? alpha->Row(by) : nullptr;
            for (int x = 0; x < W; ++x) {
                const uint8_t *p = &row[size_t(x) * 4];
                if (std32) {
                    dst[x] = TRGB{p[0], p[1], p[2]};
                    if (ar)
                        ar[x] = p[3];
                } else {
                    uint32_t v = LE32(p);
                    dst[x] = TRGB{b.Get(v), g.Get(v), r.Get(v)};
                    if (ar)
                        ar[x] = a.Get(v);
                }
            }
        }
        KeepAlphaUnlessUniform(alpha.get(), bitmap);
        break;
    }
    default:
        break;
    }
}

// Flushes n pending literals (in pieces of at most 255).
void FlushLiterals(std::vector<uint8_t> &out, const uint8_t *lit, int n, bool four)
{
    while (n > 0) {
        int k = std::min(n, 255);
        if (k == 1) {
            out.push_back(1);
            out.push_back(four ? uint8_t(lit[0] * 16) : lit[0]);
        } else if (k == 2) {
            if (four) {
                out.push_back(2);
                out.push_back(uint8_t(lit[0] * 16 + lit[1]));
            } else {
                out.insert(out.end(), {1, lit[0], 1, lit[1]});
            }
        } else {
            out.push_back(0);
            out.push_back(uint8_t(k));
            size_t bytes = 0;
            if (four) {
                for (int i = 0; i < k; i += 2) {
                    uint8_t hi = lit[i], lo = i + 1 < k ? lit[i + 1] : 0;
                    out.push_back(uint8_t(hi * 16 + lo));
                    ++bytes;
                }
            } else {
                out.insert(out.end(), lit, lit + k);
                bytes = size_t(k);
            }
            if (bytes & 1)
                out.push_back(0);
        }
        lit += k;
        n -= k;
    }
}

std::vector<uint8_t> EncodeRow(const uint8_t *idx, int count, bool four)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(count) + 16);
    int i = 0, litStart = 0, litLen = 0;
    while (i < count) {
        if (i + 1 < count && idx[i] == idx[i + 1]) {
            FlushLiterals(out, idx + litStart, litLen, four);
            litLen = 0;
            int run = 1;
            while (i + run < count && run < 255 && idx[i + run] == idx[i])
                ++run;
            out.push_back(uint8_t(run));
            out.push_back(four ? uint8_t(idx[i] * 17) : idx[i]);
            i += run;
            litStart = i;
        } else {
            if (litLen == 0)
                litStart = i;
            ++litLen;
            ++i;
            if (litLen > 255) {
                FlushLiterals(out, idx + litStart, 255, four);
                litStart += 255;
                litLen -= 255;
            }
        }
    }
    FlushLiterals(out, idx + litStart, litLen, four);
    out.push_back(0);
    out.push_back(0);
    return out;
}

} // namespace

std::vector<uint8_t> EncodeRLE8Row(const uint8_t *indices, int count) { return EncodeRow(indices, count, false); }
std::vector<uint8_t> EncodeRLE4Row(const uint8_t *indices, int count) { return EncodeRow(indices, count, true); }

void ReadBMPImage(TPxStream &stream, TPxBitmap &bitmap, int64_t dataSize, TIOParams &params,
                  TPxProgressRec &progress, bool paramsOnly, bool noFileHeader, bool ignoreAlpha)
{
    try {
        ReadImpl(stream, bitmap, dataSize, params, progress, paramsOnly, noFileHeader, ignoreAlpha);
    } catch (const EPxStreamError &) {
        progress.Abort(); // truncated
    } catch (const std::bad_alloc &) {
        progress.Abort();
    }
}

void BMPReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress)
{
    int64_t size = paramsOnly ? stream.Size() - stream.Position() : 0;
    ReadBMPImage(stream, bitmap, size, params, progress, paramsOnly, false, paramsOnly);
}

void BMPWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress)
{
    WriteBMPImage(stream, bitmap, params, progress);
}

void WriteBMPImage(TPxStream &s, const TPxBitmap &bitmapIn, TIOParams &params,
                   TPxProgressRec &progress)
{
    if (bitmapIn.Empty()) {
        progress.Abort();
        return;
    }
    // Output depth. Low depths only when the parameters describe a one-sample picture, so a
    // value left over from reading some other file cannot turn a colour picture into a
    // wrong one.
    int bits;
    if ((params.BitsPerSample == 1 || params.BitsPerSample == 4) && params.SamplesPerPixel == 1)
        bits = params.BitsPerSample;
    else if (params.SamplesPerPixel == 1)
        bits = 8;
    else if (bitmapIn.HasAlphaChannel() && params.SamplesPerPixel == 4 && params.BitsPerSample == 8)
        bits = 32;
    else
        bits = 24;

    // Work copies: formats the writer does not take directly become 24-bit, and a
    // transparent picture written without alpha is flattened onto white.
    std::unique_ptr<TPxBitmap> work;
    const TPxBitmap *bmp = &bitmapIn;
    auto to24 = [&] {
        if (bmp->PixelFormat() == px24bit)
            return;
        work = std::make_unique<TPxBitmap>(*bmp);
        work->ConvertTo24Bit();
        bmp = work.get();
    };
    const TPxPixelFormat f = bitmapIn.PixelFormat();
    const bool direct8 = f == px8pal && bits == 8 && bitmapIn.Palette.size() <= 256;
    const bool directGray = f == px8gray && (bits == 8 || bits == 4);
    if (bits == 1) {
        if (f != px1bit)
            to24();
    } else if (bits == 32) {
        to24();
    } else if (!direct8 && !directGray) {
        to24();
    }
    if (bits != 32 && bmp->PixelFormat() == px24bit && HasTransparentPixels(*bmp)) {
        if (!work) {
            work = std::make_unique<TPxBitmap>(*bmp);
            bmp = work.get();
        }
        BlendAlphaOntoColor(*work, PxRGB(255, 255, 255));
    }
    const TPxBitmap &b = *bmp;
    const int W = b.Width(), H = b.Height();

    const int64_t start = s.Position();
    const int version = params.BMPVersion;
    const uint32_t hsize = version == 2 ? 12 : version == 3 ? 64 : 40;
    const bool rle = params.BMPCompression && version != 2 && (bits == 4 || bits == 8);
    const uint32_t compression = rle ? (bits == 4 ? 2 : 1) : 0;

    // Palette and index source.
    std::vector<TRGB> palette;
    std::unique_ptr<TPxQuantizer> quant;
    std::unique_ptr<TPxBitmap> oneBit;
    if (bits == 4 || bits == 8) {
        const int n = 1 << bits;
        palette.assign(size_t(n), TRGB{});
        quant = std::make_unique<TPxQuantizer>(b, palette.data(), n, n);
        params.SetColorMap(palette.data(), n);
    } else if (bits == 1) {
        if (b.PixelFormat() == px1bit) {
            palette = b.Palette.size() == 2 ? b.Palette : std::vector<TRGB>{TRGB{}, PxRGB(255, 255, 255)};
        } else {
            TRGB c0, c1;
            oneBit = TwoColorTo1BitBitmap(b, c0, c1);
            if (oneBit) {
                palette = {c0, c1};
            } else {
                oneBit = std::make_unique<TPxBitmap>(b);
                oneBit->ConvertTo1Bit();
                palette = {TRGB{}, PxRGB(255, 255, 255)};
            }
        }
        params.SetColorMap(palette.data(), 2);
    }
    const TPxBitmap &src = oneBit ? *oneBit : b;

    uint8_t fh[14] = {'B', 'M'};
    if (!StreamWriteChecked(s, progress, fh, 14))
        return;
    uint8_t ih[64] = {};
    Put32(ih, hsize);
    const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
    if (hsize == 12) {
        Put16(ih + 4, uint32_t(W));
        Put16(ih + 6, uint32_t(H));
        Put16(ih + 8, 1);
    } else {
        Put32(ih + 4, uint32_t(W));
        Put32(ih + 8, uint32_t(H));
        Put16(ih + 12, 1);
        Put16(ih + 14, uint32_t(bits));
        Put32(ih + 16, compression);
        Put32(ih + 24, uint32_t(std::nearbyint(params.DpiX / 2.54 * 100.0)));
        Put32(ih + 28, uint32_t(std::nearbyint(params.DpiY / 2.54 * 100.0)));
        Put32(ih + 32, colours);
        Put32(ih + 36, colours);
    }
    if (hsize == 12 && (W > 65535 || H > 65535)) {
        progress.Abort();
        return;
    }
    if (!StreamWriteChecked(s, progress, ih, hsize))
        return;
    for (const TRGB &c : palette) {
        uint8_t e[4] = {c.b, c.g, c.r, 0};
        if (!StreamWriteChecked(s, progress, e, hsize == 12 ? 3 : 4))
            return;
    }
    const int64_t pixelStart = s.Position();
    const size_t rowSize = (size_t(W) * size_t(bits) + 31) / 32 * 4;
    std::vector<uint8_t> row(rowSize, 0);
    std::vector<uint8_t> idx(static_cast<size_t>(W));
    for (int i = 0; i < H; ++i) {
        progress.Report(i, H);
        if (progress.Aborted())
            return;
        const int y = H - 1 - i;
        std::fill(row.begin(), row.end(), 0);
        if (bits == 4 || bits == 8) {
            if (src.PixelFormat() == px8pal || src.PixelFormat() == px8gray) {
                const uint8_t *p = src.Scanline(y);
                for (int x = 0; x < W; ++x) {
                    if (src.PixelFormat() == px8pal) {
                        idx[size_t(x)] = p[x];
                    } else {
                        int k = quant->ColorToIndex(PxRGB(p[x], p[x], p[x]));
                        idx[size_t(x)] = uint8_t(k < 0 ? 0 : k);
                    }
                }
            } else {
                const TRGB *p = src.Row24(y);
                for (int x = 0; x < W; ++x) {
                    int k = quant->ColorToIndex(p[x]);
                    idx[size_t(x)] = uint8_t(k < 0 ? 0 : k);
                }
            }
            if (rle) {
                std::vector<uint8_t> enc = bits == 8 ? EncodeRLE8Row(idx.data(), W) : EncodeRLE4Row(idx.data(), W);
                if (!StreamWriteChecked(s, progress, enc.data(), int64_t(enc.size())))
                    return;
                continue;
            }
            if (bits == 8)
                std::memcpy(row.data(), idx.data(), size_t(W));
            else
                for (int x = 0; x < W; ++x)
                    row[size_t(x) / 2] |= uint8_t((x & 1) ? (idx[size_t(x)] & 15) : (idx[size_t(x)] << 4));
        } else if (bits == 1) {
            std::memcpy(row.data(), src.Scanline(y), (size_t(W) + 7) / 8);
        } else if (bits == 24) {
            std::memcpy(row.data(), src.Scanline(y), size_t(W) * 3);
        } else {
            const TRGB *p = src.Row24(y);
            const TPxMask *a = src.AlphaChannelPtr();
            for (int x = 0; x < W; ++x) {
                uint8_t *o = &row[size_t(x) * 4];
                o[0] = p[x].b;
                o[1] = p[x].g;
                o[2] = p[x].r;
                o[3] = a ? a->At(x, y) : 255;
            }
        }
        if (!StreamWriteChecked(s, progress, row.data(), int64_t(rowSize)))
            return;
    }
    if (rle) {
        const uint8_t eoi[2] = {0, 1};
        if (!StreamWriteChecked(s, progress, eoi, 2))
            return;
    }
    if (progress.Aborted())
        return;
    const int64_t end = s.Position();
    Put32(fh + 2, uint32_t(end - start));
    Put32(fh + 10, uint32_t(pixelStart - start));
    if (hsize == 12) {
        Put16(ih + 10, uint32_t(bits));
    } else {
        Put32(ih + 20, uint32_t(end - pixelStart));
    }
    s.Seek(start, TPxSeekOrigin::Begin);
    if (!StreamWriteChecked(s, progress, fh, 14) || !StreamWriteChecked(s, progress, ih, hsize))
        return;
    s.Seek(end, TPxSeekOrigin::Begin);
}

bool IsICOStream(TPxStream &stream)
{
    int64_t pos = 0;
    try {
        pos = stream.Position();
        const int64_t len = stream.Size() - pos;
        bool ok = false;
        if (len > 22) {
            uint8_t h[6];
            if (stream.Read(h, 6) == 6 && LE16(h) == 0 && LE16(h + 2) == 1 && LE16(h + 4) > 0) {
                ok = true;
                const int n = LE16(h + 4);
                for (int i = 0; i < n && ok; ++i) {
                    uint8_t e[16];
                    if (stream.Read(e, 16) != 16) {
                        ok = false;
                        break;
                    }
                    const int64_t after = 6 + int64_t(i + 1) * 16;
                    ok = e[3] == 0 && LE32(e + 8) != 0 && int64_t(LE32(e + 12)) >= after;
                }
            }
        }
        stream.Seek(pos, TPxSeekOrigin::Begin);
        return ok;
    } catch (...) {
        try {
            stream.Seek(pos, TPxSeekOrigin::Begin);
        } catch (...) {
        }
        return false;
    }
}
