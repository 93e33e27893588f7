#include "formats/TiffPixels.h"

#include "formats/CcittFax.h"
#include "formats/IOParams.h"
#include "formats/JpegCodec.h"
#include "formats/PixelHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <zlib.h>

namespace {

enum TLayout {
    lyNone,
    lyRGB,
    lyRGB16,
    lyRGB555,
    lyPal1,
    lyPalAlpha,
    lyPal,
    lyGrey,
    lyGreyAlpha,
    lyGrey16,
    lyBilevel,
    lyCMYK,
    lyCMYK16,
    lyLab,
};

TLayout LayoutOf(const TTIFFVars &v)
{
    uint32_t P = v.Photometric, S = v.Samples, B = v.Bits;
    if (P == 2 && S >= 3 && B == 8)
        return lyRGB;
    if (P == 2 && S >= 3 && B == 16)
        return lyRGB16;
    if (P == 2 && S == 1 && B == 16)
        return lyRGB555;
    if (P == 3 && S == 1 && B == 1)
        return lyPal1;
    if (P == 3 && S == 2 && B == 8)
        return lyPalAlpha;
    if (P == 3 && S == 1 && B >= 2 && B <= 8)
        return lyPal;
    if (P <= 1 && S == 1 && B >= 2 && B <= 8)
        return lyGrey;
    if (P <= 1 && S == 2 && B == 8)
        return lyGreyAlpha;
    if (P <= 1 && S == 1 && B == 16)
        return lyGrey16;
    if (P <= 1 && S == 1 && B == 1)
        return lyBilevel;
    if (P == 5 && S >= 4 && B == 8)
        return lyCMYK;
    if (P == 5 && S >= 4 && B == 16)
        return lyCMYK16;
    if (P == 8 && S == 3 && B == 8)
        return lyLab;
    return lyNone;
}

bool Fits(TLayout ly, TPxPixelFormat f)
{
    switch (ly) {
    case lyNone: return false;
    case lyRGB16: return f == pxRGB48 || f == px24bit;
    case lyPal1: case lyPal: return f == px8pal || f == px24bit;
    case lyGrey: return f == px8gray || f == px24bit;
    case lyGrey16: return f == px16gray || f == px24bit;
    case lyBilevel: return f == px1bit;
    case lyCMYK: case lyCMYK16: return f == pxCMYK || f == px24bit;
    default: return f == px24bit;
    }
}

bool IsCCITT(uint16_t c) { return c >= 2 && c <= 4; }

// Software texts of programs known to store 12-bit grey in 16-bit samples; none is known
// to be in use, so 16-bit grey is always reduced as a full 16-bit range.
bool TwelveBitGreyWriter(const std::string &)
{
    return false;
}

uint16_t U16(const TTIFFVars &v, const uint8_t *p)
{
    return v.Intel ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}

// Bytes of one decoded row of `width` pixels (one plane when planes are separate).
int64_t RowLength(const TTIFFVars &v, uint32_t width)
{
    uint64_t s = v.Planar == 2 ? 1 : v.Samples;
    return int64_t((s * width * v.Bits + 7) / 8);
}

// Converts one decompressed row. For sub-byte samples other than 1 bit, `src` holds one
// byte per sample; 1-bit rows stay packed. `x0` is the first bitmap column.
void ConvertRow(const TTIFFVars &v, TLayout ly, const uint8_t *src, int width, TPxBitmap &bmp, int y, int x0,
                uint8_t *alpha, int64_t rowLen)
{
    const TPxPixelFormat f = bmp.PixelFormat();
    const int S = int(v.Samples);
    uint8_t *row = bmp.Scanline(y);
    const std::vector<TRGB> &pal = v.Palette;
    auto palAt = [&](int i) { return pal.empty() ? TRGB{} : pal[size_t(std::min<int>(i, int(pal.size()) - 1))]; };
    switch (ly) {
    case lyRGB: {
        TRGB *d = reinterpret_cast<TRGB *>(row) + x0;
        if (S == 3) {
            CopySwapRedBlue(reinterpret_cast<uint8_t *>(d), src, size_t(width));
            break;
        }
        for (int x = 0; x < width; ++x, src += S) {
            d[x] = PxRGB(src[0], src[1], src[2]);
            if (alpha && S >= 4)
                alpha[x] = src[3];
        }
        break;
    }
    case lyRGB16:
        if (f == pxRGB48) {
            TRGB48 *d = reinterpret_cast<TRGB48 *>(row) + x0;
            for (int x = 0; x < width; ++x, src += 2 * S) {
                d[x] = TRGB48{U16(v, src), U16(v, src + 2), U16(v, src + 4)};
                if (alpha && S >= 4)
                    alpha[x] = Px16To8(U16(v, src + 6));
            }
        } else {
            TRGB *d = reinterpret_cast<TRGB *>(row) + x0;
            for (int x = 0; x < width; ++x, src += 2 * S) {
                d[x] = PxRGB(Px16To8(U16(v, src)), Px16To8(U16(v, src + 2)), Px16To8(U16(v, src + 4)));
                if (alpha && S >= 4)
                    alpha[x] = Px16To8(U16(v, src + 6));
            }
        }
        break;
    case lyRGB555: {
        TRGB *d = reinterpret_cast<TRGB *>(row) + x0;
        for (int x = 0; x < width; ++x, src += 2) {
            uint16_t s = U16(v, src);
            d[x] = PxRGB(uint8_t(((s >> 10) & 31) * 8), uint8_t(((s >> 5) & 31) * 8), uint8_t((s & 31) * 8));
        }
        break;
    }
    case lyPal1:
        for (int x = 0; x < width; ++x) {
            int i = (src[x >> 3] >> (7 - (x & 7))) & 1;
            if (f == px8pal)
                row[x0 + x] = uint8_t(i);
            else
                reinterpret_cast<TRGB *>(row)[x0 + x] = palAt(i);
        }
        break;
    case lyPalAlpha:
        for (int x = 0; x < width; ++x, src += 2) {
            reinterpret_cast<TRGB *>(row)[x0 + x] = palAt(src[0]);
            if (alpha)
                alpha[x] = src[1];
        }
        break;
    case lyPal:
        for (int x = 0; x < width; ++x) {
            if (f == px8pal)
                row[x0 + x] = uint8_t(std::min<int>(src[x], std::max<int>(int(pal.size()) - 1, 0)));
            else
                reinterpret_cast<TRGB *>(row)[x0 + x] = palAt(src[x]);
        }
        break;
    case lyGrey:
    case lyGreyAlpha: {
        const int step = ly == lyGreyAlpha ? 2 : 1;
        const int maxv = (1 << std::min<uint32_t>(v.Bits, 8)) - 1;
        for (int x = 0; x < width; ++x, src += step) {
            int g = maxv == 255 ? src[0] : src[0] * 255 / maxv;
            if (v.Photometric == 0)
                g = 255 - g;
            if (f == px8gray)
                row[x0 + x] = uint8_t(g);
            else
                reinterpret_cast<TRGB *>(row)[x0 + x] = TRGB{uint8_t(g), uint8_t(g), uint8_t(g)};
            if (alpha && step == 2)
                alpha[x] = src[1];
        }
        break;
    }
    case lyGrey16: {
        const int shift = TwelveBitGreyWriter(v.Software) ? 4 : 8;
        for (int x = 0; x < width; ++x, src += 2) {
            uint16_t s = U16(v, src);
            if (v.Photometric == 0)
                s = uint16_t(~s);
            if (f == px16gray) {
                reinterpret_cast<uint16_t *>(row)[x0 + x] = s;
            } else {
                // A 12-bit value moved down by 4 can exceed a byte: saturate, never wrap.
                const uint8_t g = shift == 8 ? Px16To8(s) : uint8_t(std::min(s >> shift, 255));
                reinterpret_cast<TRGB *>(row)[x0 + x] = TRGB{g, g, g};
            }
        }
        break;
    }
    case lyBilevel: {
        bool invert = (v.Photometric == 0) != IsCCITT(v.Compression);
        int64_t n = (width + 7) / 8;
        if ((x0 & 7) == 0) {
            uint8_t *d = row + x0 / 8;
            for (int64_t i = 0; i < n && i < rowLen; ++i)
                d[i] = invert ? uint8_t(~src[i]) : src[i];
        } else {
            for (int x = 0; x < width; ++x) {
                int b = (src[x >> 3] >> (7 - (x & 7))) & 1;
                if (invert)
                    b ^= 1;
                int X = x0 + x;
                if (b)
                    row[X >> 3] |= uint8_t(0x80 >> (X & 7));
                else
                    row[X >> 3] &= uint8_t(~(0x80 >> (X & 7)));
            }
        }
        break;
    }
    case lyCMYK:
    case lyCMYK16: {
        const int bytes = ly == lyCMYK16 ? 2 : 1;
        uint8_t px[4];
        for (int x = 0; x < width; ++x, src += S * bytes) {
            for (int c = 0; c < 4; ++c)
                px[c] = bytes == 2 ? Px16To8(U16(v, src + 2 * c)) : src[c];
            if (f == pxCMYK) {
                std::memcpy(row + size_t(x0 + x) * 4, px, 4);
            } else {
                for (uint8_t &c : px)
                    c = uint8_t(255 - c);
                PxConvertColors(px, pxlInvCMYK, row + size_t(x0 + x) * 3, v.Params, 1, pxlBGR);
            }
        }
        break;
    }
    case lyLab:
        PxConvertColors(src, pxlLab, row + size_t(x0) * 3, v.Params, width, pxlBGR);
        break;
    case lyNone:
        break;
    }
}

// Undoes horizontal differencing on one decompressed row.
void UndoPredictor(const TTIFFVars &v, uint8_t *row, uint32_t width, uint32_t samples)
{
    if (v.Bits == 8) {
        int64_t n = int64_t(width) * samples;
        for (int64_t i = samples; i < n; ++i)
            row[i] = uint8_t(row[i] + row[i - samples]);
    } else if (v.Bits == 16) {
        int64_t n = int64_t(width) * samples;
        for (int64_t i = samples; i < n; ++i) {
            uint8_t *p = row + 2 * i, *q = row + 2 * (i - samples);
            uint16_t s = uint16_t(U16(v, p) + U16(v, q));
            if (v.Intel) {
                p[0] = uint8_t(s);
                p[1] = uint8_t(s >> 8);
            } else {
                p[0] = uint8_t(s >> 8);
                p[1] = uint8_t(s);
            }
        }
    }
}

// Spreads samples of 2..7 bits into one byte each.
void Unpack(const uint8_t *in, uint8_t *out, int64_t count, uint32_t bits)
{
    uint64_t pos = 0;
    const uint32_t mask = (1u << bits) - 1;
    for (int64_t i = 0; i < count; ++i, pos += bits) {
        uint64_t byte = pos >> 3;
        uint32_t w = uint32_t(in[byte]) << 8 | (bits + (pos & 7) > 8 ? in[byte + 1] : 0);
        out[i] = uint8_t((w >> (16 - bits - (pos & 7))) & mask);
    }
}

bool Inflate(const uint8_t *in, size_t inLen, std::vector<uint8_t> &out, size_t expected)
{
    // Deflate expands at most about 1,032 times: a larger claim is never allocated.
    expected = std::min<size_t>(expected, inLen * 1040 + 64);
    out.assign(expected, 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef *>(in);
    z.avail_in = uInt(std::min<size_t>(inLen, 0xFFFFFFFFu));
    z.next_out = out.data();
    z.avail_out = uInt(std::min<size_t>(expected, 0xFFFFFFFFu));
    int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // What came out; a stream that ends short of its rows is told by the caller from the size.
    out.resize(size_t(z.total_out));
    return r == Z_STREAM_END || r == Z_OK || r == Z_BUF_ERROR;
}

// Reads a block's bytes: its count, or the rest of the stream when the count is missing or
// zero. Empty when the block starts past the end or its count runs past it: a cut file.
std::vector<uint8_t> ReadBlock(TTIFFVars &v, uint32_t offset, uint32_t count, bool haveCount)
{
    std::vector<uint8_t> b;
    int64_t size = v.Stream->Size();
    int64_t at = v.Base + int64_t(offset);
    if (at >= size)
        return b;
    int64_t len = int64_t(count);
    if (haveCount && len > 0 && at + len > size)
        return b;
    if (!haveCount || len == 0)
        len = size - at;
    b.resize(size_t(len));
    v.Stream->SetPosition(at);
    int64_t got = v.Stream->Read(b.data(), len);
    b.resize(size_t(std::max<int64_t>(got, 0)));
    return b;
}

// Row-by-row decompression of one strip or tile (or one plane of it).
class TBlockRows {
public:
    TBlockRows(TTIFFVars &v, const std::vector<uint8_t> &data, uint32_t width, uint32_t rows)
        : V_(v), Data_(data), Width_(width), N_(RowLength(v, width))
    {
        Row_.assign(size_t(N_) + 8, 0);
        if (IsCCITT(v.Compression))
            Ref_.assign(size_t((width + 7) / 8) + 8, 0xFF);
        size_t expected = size_t(N_) * rows;
        if (v.Compression == 5) {
            Ok_ = v.LZW && v.LZW(data.data(), data.size(), Unpacked_, expected);
        } else if (v.Compression == 8 || v.Compression == 32946) {
            Ok_ = Inflate(data.data(), data.size(), Unpacked_, expected);
        }
        // Rows the data ran out before are zero; after bad data only the rows decoded count.
        Available_ = Ok_ ? rows : Unpacked_.size() / size_t(N_ ? N_ : 1);
        Short_ = (v.Compression == 5 || v.Compression == 8 || v.Compression == 32946) && Unpacked_.size() < expected;
    }

    // The next row's N bytes; null when the row cannot be decompressed.
    uint8_t *Next()
    {
        const uint8_t *d = Data_.data();
        int64_t len = int64_t(Data_.size());
        uint8_t *row = Row_.data();
        switch (V_.Compression) {
        case 1:
            std::memset(row, 0, size_t(N_));
            if (Pos_ < len)
                std::memcpy(row, d + Pos_, size_t(std::min<int64_t>(N_, len - Pos_)));
            Pos_ += N_;
            Short_ = Short_ || Pos_ > len;
            break;
        case 2: {
            int64_t used = Pos_ < len ? DecodeMHRowAligned(row, d + Pos_, len - Pos_, int(V_.FillOrder), int(Width_)) : 0;
            if (Pos_ >= len) {
                std::memset(row, 0xFF, size_t(N_));
                Short_ = true;
            }
            Pos_ += std::max<int64_t>(used, 1);
            break;
        }
        case 3:
        case 4: {
            // Every coded row takes at least one bit: a row that starts past the data, or that
            // meets the end of the page's codes, is missing.
            const int64_t before = Bit_;
            if (V_.Compression == 4)
                Bit_ = DecodeCCITT2DRow(row, d, len, (V_.T4Options & 4) != 0, int(V_.FillOrder), Bit_, Ref_.data(),
                                        int(Width_));
            else if (V_.T4Options & 1)
                Bit_ = DecodeCCITT2DRow(row, d, len, true, int(V_.FillOrder), Bit_, Ref_.data(), int(Width_));
            else
                Bit_ = DecodeMHRow(row, d, len, int(V_.FillOrder), Bit_, int(Width_));
            Short_ = Short_ || before >= len * 8 || Bit_ == before;
            break;
        }
        case 5:
        case 8:
        case 32946:
            if (RowIndex_ >= Available_)
                return nullptr;
            if ((RowIndex_ + 1) * size_t(N_) > Unpacked_.size()) {
                std::memset(row, 0, size_t(N_));
                std::memcpy(row, Unpacked_.data() + std::min(Unpacked_.size(), RowIndex_ * size_t(N_)),
                            Unpacked_.size() > RowIndex_ * size_t(N_) ? Unpacked_.size() - RowIndex_ * size_t(N_) : 0);
                break;
            }
            // Rows are used once: hand out the decompressed bytes in place.
            return Unpacked_.data() + (RowIndex_++) * size_t(N_);
        case 32773: {
            std::memset(row, 0, size_t(N_));
            int64_t filled = 0;
            if (Pos_ < len)
                Pos_ += DecodePackBits(d + Pos_, len - Pos_, row, N_, &filled);
            Short_ = Short_ || filled < N_;
            break;
        }
        default:
            return nullptr;
        }
        ++RowIndex_;
        return row;
    }
    int64_t N() const { return N_; }
    // A broken stream, or one that ended before the rows handed out so far.
    bool Failed() const { return !Ok_ || Short_; }

private:
    TTIFFVars &V_;
    const std::vector<uint8_t> &Data_;
    uint32_t Width_;
    int64_t N_;
    std::vector<uint8_t> Row_, Ref_, Unpacked_;
    int64_t Pos_ = 0;
    int64_t Bit_ = 0;
    size_t RowIndex_ = 0;
    size_t Available_ = 0;
    bool Ok_ = true;
    bool Short_ = false;
};

// Finishes a decompressed (chunky) row: predictor, unpacking, conversion.
class TRowFinisher {
public:
    TRowFinisher(TTIFFVars &v, TPxBitmap &bmp) : V_(v), Bmp_(bmp), Ly_(LayoutOf(v))
    {
        Unpacked_.resize(size_t(std::max<uint32_t>(v.Width, v.TileWidth)) * v.Samples + 16);
        if (v.WantAlpha && bmp.HasAlphaChannel())
            Alpha_ = bmp.AlphaChannelPtr();
    }
    void Put(uint8_t *row, int64_t rowLen, uint32_t width, int y, int x0)
    {
        if (V_.Predictor == 2 && (V_.Compression == 5 || V_.Compression == 8 || V_.Compression == 32946))
            UndoPredictor(V_, row, width, V_.Samples);
        const uint8_t *src = row;
        if (V_.Samples == 1 && V_.Bits >= 2 && V_.Bits <= 7) {
            Unpack(row, Unpacked_.data(), width, V_.Bits);
            src = Unpacked_.data();
        }
        int w = int(std::min<int64_t>(width, int64_t(Bmp_.Width()) - x0));
        if (w <= 0 || y < 0 || y >= Bmp_.Height())
            return;
        uint8_t *alpha = Alpha_ ? Alpha_->Row(y) + x0 : nullptr;
        if (alpha)
            Alpha_->Full = false;
        ConvertRow(V_, Ly_, src, w, Bmp_, y, x0, alpha, rowLen);
        if (alpha && V_.ExtraSamples == 1)
            Unpremultiply(y, x0, w, alpha);
    }

private:
    // Associated alpha: the samples were multiplied by it; colour = sample x 255 / alpha,
    // rounded (0 where alpha is 0).
    void Unpremultiply(int y, int x0, int w, const uint8_t *alpha)
    {
        auto un = [](uint32_t c, uint32_t a, uint32_t max) {
            return a == 0 ? 0u : std::min(max, (c * 255 + a / 2) / a);
        };
        if (Bmp_.PixelFormat() == px24bit) {
            TRGB *d = Bmp_.Row24(y) + x0;
            for (int x = 0; x < w; ++x) {
                const uint32_t a = alpha[x];
                if (a == 255)
                    continue;
                d[x] = TRGB{uint8_t(un(d[x].b, a, 255)), uint8_t(un(d[x].g, a, 255)), uint8_t(un(d[x].r, a, 255))};
            }
        } else if (Bmp_.PixelFormat() == pxRGB48) {
            TRGB48 *d = reinterpret_cast<TRGB48 *>(Bmp_.Scanline(y)) + x0;
            for (int x = 0; x < w; ++x)
                if (alpha[x] != 255)
                    d[x] = TRGB48{uint16_t(un(d[x].r, alpha[x], 65535)), uint16_t(un(d[x].g, alpha[x], 65535)),
                                  uint16_t(un(d[x].b, alpha[x], 65535))};
        }
    }

    TTIFFVars &V_;
    TPxBitmap &Bmp_;
    TLayout Ly_;
    std::vector<uint8_t> Unpacked_;
    TPxMask *Alpha_ = nullptr;
};

void Progress(TTIFFVars &v, TPxProgressRec &progress)
{
    ++v.RowsDone;
    progress.Report(v.RowsDone, int64_t(v.Height));
}

// Pastes a decoded JPEG block into the page at (x0, y0), converting to the page format.
void PasteJPEG(const TPxBitmap &jpg, TPxBitmap &page, int x0, int y0)
{
    int w = std::min(jpg.Width(), page.Width() - x0);
    int h = std::min(jpg.Height(), page.Height() - y0);
    for (int y = 0; y < h; ++y) {
        if (page.PixelFormat() == px24bit) {
            std::memcpy(page.Row24(y0 + y) + x0, jpg.Row24(y), size_t(w) * 3);
        } else {
            for (int x = 0; x < w; ++x)
                page.SetPixel(x0 + x, y0 + y, jpg.Row24(y)[x]);
        }
    }
}

// One strip or tile of a JPEG page, through the JPEG codec: the page's tables are read
// first; RGB pages with tables keep their stored components (then red and blue swap).
// One strip's or tile's JPEG stream, pasted at (x0, y0); it must cover the `w` x `h` block.
bool DecodeJPEGBlock(TTIFFVars &v, TPxBitmap &bmp, const std::vector<uint8_t> &data, int x0, int y0, int w, int h)
{
    TPxBitmap jpg;
    bool raw = !v.JPEGTables.empty() && v.Photometric == 2;
    TPxReadOnlyMemoryStream ds(data.data(), data.size());
    TPxReadOnlyMemoryStream ts(v.JPEGTables.data(), v.JPEGTables.size());
    TIOParams fresh;
    bool aborted = false;
    TPxProgressRec silent = PxSilentProgress(&aborted);
    ReadJPEGImage(ds, v.JPEGTables.empty() ? nullptr : &ts, jpg, fresh, silent, false, raw, false, true, false);
    if (raw && (aborted || jpg.Empty())) {
        // The stream says its components are RGB itself: let the reader take them so.
        raw = false;
        aborted = false;
        ds.SetPosition(0);
        ts.SetPosition(0);
        TIOParams again;
        ReadJPEGImage(ds, v.JPEGTables.empty() ? nullptr : &ts, jpg, again, silent, false, false, false, true, false);
    }
    if (aborted || jpg.Empty() || jpg.Width() < w || jpg.Height() < h)
        return false;
    if (jpg.PixelFormat() != px24bit && !jpg.ConvertTo24Bit())
        return false;
    if (raw)
        for (int y = 0; y < jpg.Height(); ++y)
            SwapRedBlue(jpg.Scanline(y), size_t(jpg.Width()));
    PasteJPEG(jpg, bmp, x0, y0);
    return true;
}

} // namespace

bool TIFFCompressionSupported(uint16_t c)
{
    switch (c) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 32946: case 32773:
        return true;
    default:
        return false;
    }
}

bool TIFFLayoutSupported(const TTIFFVars &v, TPxPixelFormat format)
{
    if (v.Compression == 7)
        return format == px24bit || format == px8gray || format == pxCMYK;
    TLayout ly = LayoutOf(v);
    if (ly == lyBilevel && format != px1bit)
        return false;
    if (IsCCITT(v.Compression) && !(v.Bits == 1 && v.Samples == 1))
        return false;
    return Fits(ly, format);
}

int64_t DecodePackBits(const uint8_t *in, int64_t inLen, uint8_t *out, int64_t want, int64_t *filled)
{
    int64_t i = 0, o = 0;
    while (o < want && i < inLen) {
        int8_t n = int8_t(in[i++]);
        if (n >= 0) {
            int64_t cnt = int64_t(n) + 1;
            int64_t take = std::min({cnt, inLen - i, want - o});
            std::memcpy(out + o, in + i, size_t(std::max<int64_t>(take, 0)));
            o += take;
            i += std::min(cnt, inLen - i);
        } else if (n != -128) {
            if (i >= inLen)
                break;
            int64_t cnt = 1 - int64_t(n);
            int64_t take = std::min(cnt, want - o);
            std::memset(out + o, in[i], size_t(take));
            o += take;
            ++i;
        }
    }
    if (filled)
        *filled = o;
    return i;
}

void DecodeTIFFStrips(TTIFFVars &v, TPxBitmap &bmp, TPxProgressRec &progress)
{
    uint32_t rps = v.RowsPerStrip ? std::min(v.RowsPerStrip, v.Height) : v.Height;
    uint32_t strips = (v.Height + rps - 1) / rps;
    bool haveCounts = !v.StripByteCounts.empty();
    TRowFinisher fin(v, bmp);
    if (v.Planar == 2 && v.Samples > 1) {
        if (v.Bits % 8 || v.Compression == 7) {
            progress.Abort();
            return;
        }
        uint32_t S = v.Samples;
        // Every plane of every strip must be there: a missing one is a cut file.
        if (v.StripOffsets.size() < size_t(strips) * S) {
            progress.Abort();
            return;
        }
        int bytes = int(v.Bits / 8);
        std::vector<uint8_t> chunky(size_t(v.Width) * S * size_t(bytes) + 8);
        for (uint32_t i = 0; i < strips && !progress.Aborted(); ++i) {
            uint32_t first = i * rps, count = std::min(rps, v.Height - first);
            std::vector<std::vector<uint8_t>> data(S);
            std::vector<std::unique_ptr<TBlockRows>> planes;
            for (uint32_t p = 0; p < S; ++p) {
                size_t k = size_t(p) * (v.StripOffsets.size() / S) + i;
                data[p] = ReadBlock(v, v.StripOffsets[k], haveCounts && k < v.StripByteCounts.size() ? v.StripByteCounts[k] : 0,
                                    haveCounts && k < v.StripByteCounts.size());
                if (data[p].empty()) {
                    progress.Abort();
                    return;
                }
                planes.push_back(std::make_unique<TBlockRows>(v, data[p], v.Width, count));
            }
            for (uint32_t r = 0; r < count && !progress.Aborted(); ++r) {
                for (uint32_t p = 0; p < S; ++p) {
                    uint8_t *row = planes[p]->Next();
                    if (!row) {
                        progress.Abort();
                        return;
                    }
                    for (uint32_t x = 0; x < v.Width; ++x)
                        std::memcpy(&chunky[(size_t(x) * S + p) * size_t(bytes)], row + size_t(x) * size_t(bytes), size_t(bytes));
                }
                // Differencing within a plane is differencing by S samples once interleaved.
                fin.Put(chunky.data(), int64_t(chunky.size()), v.Width, int(first + r), 0);
                Progress(v, progress);
            }
            for (const auto &plane : planes)
                if (plane->Failed())
                    progress.Abort();
        }
        return;
    }
    if (v.StripOffsets.size() < strips) {
        progress.Abort();
        return;
    }
    for (uint32_t i = 0; i < strips && !progress.Aborted(); ++i) {
        uint32_t first = i * rps, count = std::min(rps, v.Height - first);
        bool hc = haveCounts && i < v.StripByteCounts.size();
        std::vector<uint8_t> data = ReadBlock(v, v.StripOffsets[i], hc ? v.StripByteCounts[i] : 0, hc);
        if (data.empty()) {
            progress.Abort();
            return;
        }
        if (v.Compression == 7) {
            if (!DecodeJPEGBlock(v, bmp, data, 0, int(first), int(v.Width), int(count))) {
                progress.Abort();
                return;
            }
            v.RowsDone += count;
            progress.Report(v.RowsDone, int64_t(v.Height));
            continue;
        }
        TBlockRows rows(v, data, v.Width, count);
        for (uint32_t r = 0; r < count && !progress.Aborted(); ++r) {
            uint8_t *row = rows.Next();
            if (!row) {
                progress.Abort();
                return;
            }
            fin.Put(row, rows.N(), v.Width, int(first + r), 0);
            Progress(v, progress);
        }
        if (rows.Failed())
            progress.Abort();
    }
}

void DecodeTIFFTiles(TTIFFVars &v, TPxBitmap &bmp, TPxProgressRec &progress)
{
    if (v.Planar == 2 && v.Samples > 1) {
        progress.Abort();
        return;
    }
    const std::vector<uint32_t> &offs = v.TileOffsets.empty() ? v.StripOffsets : v.TileOffsets;
    const std::vector<uint32_t> &counts = v.TileOffsets.empty() ? v.StripByteCounts : v.TileByteCounts;
    uint32_t across = (v.Width + v.TileWidth - 1) / v.TileWidth;
    uint32_t down = (v.Height + v.TileLength - 1) / v.TileLength;
    const size_t tiles = size_t(across) * down;
    if (offs.size() < tiles) {
        progress.Abort();
        return;
    }
    TRowFinisher fin(v, bmp);
    for (size_t t = 0; t < tiles && !progress.Aborted(); ++t) {
        uint32_t x = uint32_t(t % across) * v.TileWidth;
        uint32_t y = uint32_t(t / across) * v.TileLength;
        bool hc = t < counts.size();
        std::vector<uint8_t> data = ReadBlock(v, offs[t], hc ? counts[t] : 0, hc);
        if (data.empty()) {
            progress.Abort();
            return;
        }
        if (v.Compression == 7) {
            if (!DecodeJPEGBlock(v, bmp, data, int(x), int(y), int(v.TileWidth), int(v.TileLength))) {
                progress.Abort();
                return;
            }
            continue;
        }
        TBlockRows rows(v, data, v.TileWidth, v.TileLength);
        for (uint32_t r = 0; r < v.TileLength && y + r < v.Height && !progress.Aborted(); ++r) {
            uint8_t *row = rows.Next();
            if (!row) {
                progress.Abort();
                return;
            }
            fin.Put(row, rows.N(), v.TileWidth, int(y + r), int(x));
            if (x == 0)
                Progress(v, progress);
        }
        if (rows.Failed())
            progress.Abort();
    }
}

void DecodeTIFFOldJPEG(TTIFFVars &v, TPxBitmap &bmp, TPxProgressRec &progress, uint32_t length)
{
    uint32_t off = v.JPEGIFOffset;
    if (off == 0 && !v.StripOffsets.empty())
        off = v.StripOffsets[0];
    std::vector<uint8_t> data = off ? ReadBlock(v, off, length, length != 0) : std::vector<uint8_t>();
    TPxBitmap jpg;
    TPxReadOnlyMemoryStream ds(data.data(), data.size());
    TIOParams fresh;
    bool aborted = false;
    TPxProgressRec silent = PxSilentProgress(&aborted);
    if (!data.empty())
        ReadJPEGImage(ds, nullptr, jpg, fresh, silent, false, false, false, false, false);
    if (data.empty() || aborted || jpg.Empty() || (jpg.PixelFormat() != px24bit && !jpg.ConvertTo24Bit())) {
        progress.Abort();
        return;
    }
    bmp = std::move(jpg);
    progress.Report(1, 1);
}
