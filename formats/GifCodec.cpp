#include "formats/GifCodec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/GifLzw.h"
#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "formats/PixelHelpers.h"
#include "formats/Quantizer.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

namespace {

uint16_t LE16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
void Put16(std::vector<uint8_t> &v, int x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

bool ReadByte(TPxStream &s, uint8_t &v) { return s.Read(&v, 1) == 1; }

// Skips data sub-blocks up to the zero block; false when the stream ends first.
bool SkipBlocks(TPxStream &s)
{
    const int64_t size = s.Size();
    for (;;) {
        uint8_t n;
        if (!ReadByte(s, n))
            return false;
        if (n == 0)
            return true;
        const int64_t at = s.Position();
        if (at + n > size) {
            s.Seek(0, TPxSeekOrigin::End);
            return false;
        }
        s.Seek(at + n, TPxSeekOrigin::Begin);
    }
}

// A colour table of `n` red, green, blue entries, kept blue, green, red.
bool ReadTable(TPxStream &s, int n, std::vector<TRGB> &out)
{
    std::vector<uint8_t> raw(size_t(n) * 3);
    if (s.Read(raw.data(), int64_t(raw.size())) != int64_t(raw.size()))
        return false;
    out.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = PxRGB(raw[size_t(i) * 3], raw[size_t(i) * 3 + 1], raw[size_t(i) * 3 + 2]);
    return true;
}

int TableBits(int entries)
{
    int bits = 1;
    while ((1 << bits) < entries)
        ++bits;
    return bits;
}

// Row y of the image is stored as the row'th row of the file in the four interlace passes.
std::vector<int> InterlaceOrder(int h)
{
    std::vector<int> order;
    order.reserve(size_t(h));
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < h; y += kStep[pass])
            order.push_back(y);
    return order;
}

// Whether what is left of the stream can decode to `pixels` indices: a tiny file claiming a
// huge frame fails before its index buffer is allocated.
bool DataCanFillFrame(TPxStream &s, size_t pixels)
{
    try {
        const int64_t left = s.Size() - s.Position();
        return left >= 0 && double(pixels) <= GIFMostPixelsOf(left);
    } catch (const EPxStreamError &) {
        return true; // a stream of unknown size: the decoder's own checks hold
    }
}

} // namespace

double GIFMostPixelsOf(int64_t bytes)
{
    return double(std::max<int64_t>(bytes, 0)) * 2731.0 + 65536.0;
}

void ReadGIFImage(TPxStream &s, TPxBitmap &bitmap, int &frameCount, TIOParams &p,
                  TPxProgressRec &progress, bool paramsOnly, bool ignoreAlpha)
{
    frameCount = 0;
    progress.ReportPercent(0);
    if (progress.Aborted())
        return;
    uint8_t h[13];
    if (s.Read(h, 13) != 13 || std::memcmp(h, "GIF", 3) != 0) {
        progress.Abort();
        return;
    }
    p.GIFVersion.assign(reinterpret_cast<const char *>(h), 6);
    p.GIFWinWidth = LE16(h + 6);
    p.GIFWinHeight = LE16(h + 8);
    p.GIFRatio = h[12];
    p.SetDpiX(kPxDefaultDpi);
    p.SetDpiY(kPxDefaultDpi);
    p.SamplesPerPixel = 1;
    p.GIFComments.clear();
    std::vector<TRGB> global;
    p.GIFBackground = TRGB{};
    if (h[10] & 0x80) {
        if (!ReadTable(s, 2 << (h[10] & 7), global)) {
            progress.Abort();
            return;
        }
        p.GIFBackground = h[11] < global.size() ? global[h[11]] : TRGB{};
    }
    const int wanted = p.GIFImageIndex;
    uint8_t ctlFlags = 0, ctlTrans = 0;
    int ctlDelay = 0;
    bool got = false;
    for (;;) {
        uint8_t b;
        if (!ReadByte(s, b) || b == ';')
            break;
        if (b == '!') {
            uint8_t label;
            if (!ReadByte(s, label))
                break;
            if (label == 0xF9 && frameCount == wanted) {
                uint8_t n;
                if (!ReadByte(s, n))
                    break;
                if (n > 0) {
                    uint8_t d[255];
                    if (s.Read(d, n) != n)
                        break;
                    if (n >= 4) {
                        ctlFlags = d[0];
                        ctlDelay = LE16(d + 1);
                        ctlTrans = d[3];
                    }
                    if (!SkipBlocks(s))
                        break;
                }
            } else if (label == 0xFE) {
                // The sub-blocks of one extension make one comment.
                std::string text;
                bool ended = false;
                for (;;) {
                    uint8_t n;
                    if (!ReadByte(s, n)) {
                        ended = true;
                        break;
                    }
                    if (n == 0)
                        break;
                    char d[255];
                    if (s.Read(d, n) != n) {
                        ended = true;
                        break;
                    }
                    text.append(d, strnlen(d, n));
                }
                if (!text.empty())
                    p.GIFComments.push_back(text);
                if (ended)
                    break;
            } else if (!SkipBlocks(s)) {
                break;
            }
            continue;
        }
        if (b != ',')
            continue;
        uint8_t d[9];
        const bool isWanted = frameCount == wanted;
        if (s.Read(d, 9) != 9) {
            if (isWanted)
                progress.Abort();
            break;
        }
        std::vector<TRGB> local;
        if ((d[8] & 0x80) && !ReadTable(s, 2 << (d[8] & 7), local)) {
            if (isWanted)
                progress.Abort();
            break;
        }
        if (!isWanted) {
            ++frameCount;
            uint8_t cs;
            if (!ReadByte(s, cs) || !SkipBlocks(s))
                break;
            continue;
        }
        progress.ReportPercent(30);
        if (progress.Aborted())
            return;
        const std::vector<TRGB> &table = local.empty() ? global : local;
        const int w = LE16(d + 4), hh = LE16(d + 6);
        const bool transparent = ctlFlags & 1;
        if (table.empty() || w == 0 || hh == 0 || int64_t(w) * hh > kPxMaxReadPixels ||
            (transparent && ctlTrans >= table.size())) {
            progress.Abort();
            return;
        }
        p.GIFTransparentColor = ctlTrans < table.size() ? table[ctlTrans] : TRGB{};
        p.GIFXPos = LE16(d);
        p.GIFYPos = LE16(d + 2);
        p.Width = w;
        p.Height = hh;
        p.GIFDelayTime = ctlDelay;
        p.GIFTransparent = transparent;
        p.GIFInterlaced = (d[8] & 0x40) != 0;
        p.GIFDisposal = uint8_t((ctlFlags >> 2) & 7);
        p.SetColorMap(table.data(), int(table.size()));
        p.BitsPerSample = TableBits(int(table.size()));
        ++frameCount;
        uint8_t codeSize;
        if (!ReadByte(s, codeSize)) {
            progress.Abort();
            return;
        }
        if (paramsOnly) {
            got = true;
            if (!SkipBlocks(s))
                break;
            continue;
        }
        const size_t count = size_t(w) * size_t(hh);
        if (!DataCanFillFrame(s, count)) {
            progress.Abort();
            return;
        }
        // Not cleared: the decoder writes every index or fails.
        std::unique_ptr<uint8_t[]> idx(new uint8_t[count]);
        const TPxGIFLZWDecoder &dec = p.GIFLZWDecoder ? p.GIFLZWDecoder : DefaultGIFLZWDecoder();
        const int64_t before = s.Position();
        if (!dec || !dec(s, codeSize, idx.get(), count, progress) || s.Position() == before) {
            progress.Abort();
            return;
        }
        const uint8_t maxIndex = *std::max_element(idx.get(), idx.get() + count);
        if (maxIndex >= table.size()) {
            progress.Abort();
            return;
        }
        // The picture row of each row of the file: interlaced rows go to their places as the
        // pixels are written, without a reordered copy of the indices.
        std::vector<int> rowOf(size_t(hh), 0);
        if (p.GIFInterlaced)
            rowOf = InterlaceOrder(hh);
        else
            for (int i = 0; i < hh; ++i)
                rowOf[size_t(i)] = i;
        progress.ReportPercent(70);
        if (progress.Aborted())
            return;
        const bool blackWhite = table.size() == 2 && table[0] == PxRGB(0, 0, 0) &&
                                table[1] == PxRGB(255, 255, 255);
        TPxBitmap out;
        const TPxPixelFormat fmt = blackWhite ? px1bit : p.NativePixelFormat ? px8pal : px24bit;
        // Every pixel is written below; the packed rows are set bit by bit on cleared ones.
        if (!(fmt == px1bit ? out.Allocate(w, hh, fmt) : out.AllocateForWriting(w, hh, fmt))) {
            progress.Abort();
            return;
        }
        uint32_t words[256] = {};
        for (size_t k = 0; k < table.size() && k < 256; ++k)
            std::memcpy(&words[k], &table[k], 3);
        for (int i = 0; i < hh; ++i) {
            const int y = rowOf[size_t(i)];
            const uint8_t *src = &idx[size_t(i) * size_t(w)];
            if (fmt == px1bit) {
                uint8_t *row = out.Scanline(y);
                for (int x = 0; x < w; ++x)
                    if (src[x])
                        row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else if (fmt == px8pal) {
                std::memcpy(out.Scanline(y), src, size_t(w));
            } else {
                // Four bytes a pixel from a table of words, each reaching one byte into the
                // next pixel (which the next store writes); the last pixel takes its three.
                uint8_t *row = out.Scanline(y);
                for (int x = 0; x + 1 < w; ++x)
                    std::memcpy(row + size_t(x) * 3, &words[src[x]], 4);
                std::memcpy(row + size_t(w - 1) * 3, &table[src[w - 1]], 3);
            }
        }
        if (fmt == px8pal)
            out.Palette = table;
        if (!ignoreAlpha && transparent) {
            TPxMask &m = out.AlphaChannel(255);
            bool any = false;
            for (int i = 0; i < hh; ++i) {
                const uint8_t *src = &idx[size_t(i) * size_t(w)];
                uint8_t *a = &m.Data[size_t(rowOf[size_t(i)]) * size_t(w)];
                for (int x = 0; x < w; ++x)
                    if (src[x] == ctlTrans) {
                        a[x] = 0;
                        any = true;
                    }
            }
            if (any)
                m.Full = false;
            else
                out.RemoveAlphaChannel();
        }
        bitmap = std::move(out);
        got = true;
    }
    p.SetImageCount(frameCount);
    p.GIFTransparent = false;
    if (!got && !paramsOnly && !progress.Aborted())
        progress.Abort();
    if (!progress.Aborted())
        progress.ReportPercent(100);
}

int CountGIFFramesInStream(TPxStream &s)
{
    try {
        uint8_t h[13];
        if (s.Read(h, 13) != 13 || std::memcmp(h, "GIF", 3) != 0)
            return 0;
        if (h[10] & 0x80)
            s.Seek(3 * (2 << (h[10] & 7)), TPxSeekOrigin::Current);
        int n = 0;
        for (;;) {
            uint8_t b;
            if (!ReadByte(s, b) || b == ';')
                break;
            if (b == '!') {
                uint8_t label;
                if (!ReadByte(s, label) || !SkipBlocks(s))
                    break;
            } else if (b == ',') {
                uint8_t d[9];
                if (s.Read(d, 9) != 9)
                    break;
                if (d[8] & 0x80)
                    s.Seek(3 * (2 << (d[8] & 7)), TPxSeekOrigin::Current);
                ++n;
                uint8_t cs;
                if (!ReadByte(s, cs) || !SkipBlocks(s))
                    break;
            }
        }
        return n;
    } catch (...) {
        return 0;
    }
}

int CountGIFFramesInFile(const std::string &fileName)
{
    try {
        TPxFileStream f(fileName, TPxFileMode::OpenRead);
        return CountGIFFramesInStream(f);
    } catch (...) {
        return 0;
    }
}

namespace {

// A picture whose every colour is in the colour map of the parameters (a GIF opened and saved
// again unchanged: the map it was read with) keeps that map, in its order: the indices are
// exact, so the pixels stay the same and no quantizing is needed. Row y's indices go to
// rowAt(y). False, with the palette unchanged (and some rows written), when the map has more
// than n entries or a pixel's colour is not in it.
template <class RowAt>
bool IndicesFromOwnColorMap(const TPxBitmap &src, const TIOParams &p, int n, std::vector<TRGB> &pal,
                            const RowAt &rowAt)
{
    const int count = p.ColorMapCount;
    if (!p.ColorMap || count < 1 || count > n || count > 256)
        return false;
    // Colour -> first index with that colour, open addressing over 1024 slots (key + 1; 0 free).
    constexpr uint32_t kSlots = 1024;
    std::vector<uint32_t> keys(kSlots, 0);
    std::vector<uint8_t> values(kSlots, 0);
    auto key = [](TRGB c) { return (uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b) + 1; };
    auto slot = [](uint32_t k) { return (k * 2654435761u) >> 22; };
    for (int i = 0; i < count; ++i) {
        const uint32_t k = key(p.ColorMap[size_t(i)]);
        uint32_t at = slot(k);
        while (keys[at] != 0 && keys[at] != k)
            at = (at + 1) & (kSlots - 1);
        if (keys[at] == 0) {
            keys[at] = k;
            values[at] = uint8_t(i);
        }
    }
    auto find = [&](TRGB c, uint8_t &out) {
        const uint32_t k = key(c);
        for (uint32_t at = slot(k);; at = (at + 1) & (kSlots - 1)) {
            if (keys[at] == k) {
                out = values[at];
                return true;
            }
            if (keys[at] == 0)
                return false;
        }
    };
    // The index last found for each 15-bit colour, checked against the map before it is used:
    // a picture of many neighbouring colours (a dithered one) mostly hits it.
    std::vector<uint8_t> recent(size_t(1) << 15, 0);
    const TRGB *map = p.ColorMap.get();
    const int w = src.Width(), h = src.Height();
    for (int y = 0; y < h; ++y) {
        const TRGB *row = src.Row24(y);
        uint8_t *dst = rowAt(y);
        for (int x = 0; x < w; ++x) {
            const TRGB c = row[x];
            uint8_t &r = recent[size_t(c.r >> 3) << 10 | size_t(c.g >> 3) << 5 | size_t(c.b >> 3)];
            if (!(r < count && map[r] == c) && !find(c, r))
                return false;
            dst[x] = r;
        }
    }
    std::fill(pal.begin(), pal.end(), TRGB{});
    std::copy(p.ColorMap.get(), p.ColorMap.get() + count, pal.begin());
    return true;
}

} // namespace

void WriteGIFImage(TPxStream &s, const TPxBitmap &src, TIOParams &p, TPxProgressRec &progress)
{
    progress.ReportPercent(0);
    if (progress.Aborted())
        return;
    const int w = src.Width(), h = src.Height();
    if (src.Empty() || w > 65535 || h > 65535) {
        progress.Abort();
        return;
    }
    int b = p.BitsPerSample;
    if (b < 1 || b > 8)
        b = 8;
    const size_t count = size_t(w) * size_t(h);
    // The indices in the file's row order (interlaced or not): row y of the picture is row
    // fileRow[y] of the file. Not cleared: every index is written below.
    std::unique_ptr<uint8_t[]> idx(new uint8_t[count]);
    std::vector<int> fileRow(size_t(h), 0);
    {
        const std::vector<int> order =
            p.GIFInterlaced ? InterlaceOrder(h) : std::vector<int>();
        for (int i = 0; i < h; ++i)
            fileRow[size_t(p.GIFInterlaced ? order[size_t(i)] : i)] = i;
    }
    auto rowAt = [&](int y) { return &idx[size_t(fileRow[size_t(y)]) * size_t(w)]; };
    std::vector<TRGB> pal(size_t(1) << b);
    int bgIndex = 0, transIndex = 0;
    if (b == 1) {
        std::unique_ptr<TPxBitmap> tmp;
        const TPxBitmap *one = &src;
        if (src.PixelFormat() != px1bit) {
            TRGB c0, c1;
            tmp = TwoColorTo1BitBitmap(src, c0, c1);
            if (!tmp) {
                tmp = std::make_unique<TPxBitmap>(src);
                if (!tmp->ConvertTo1Bit()) {
                    progress.Abort();
                    return;
                }
            }
            one = tmp.get();
        }
        for (int y = 0; y < h; ++y) {
            const uint8_t *row = one->Scanline(y);
            uint8_t *dst = rowAt(y);
            for (int x = 0; x < w; ++x)
                dst[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        pal[0] = PxRGB(0, 0, 0);
        pal[1] = PxRGB(255, 255, 255);
        bgIndex = NearestPaletteIndex(pal.data(), 2, p.GIFBackground);
        transIndex = NearestPaletteIndex(pal.data(), 2, p.GIFTransparentColor);
    } else {
        const bool alpha = src.HasAlphaChannel();
        int n = 1 << b;
        if (alpha) {
            n -= 1; // the last entry is the transparent one
            p.GIFTransparent = true;
        }
        if (src.PixelFormat() == px8pal && int(src.Palette.size()) <= n) {
            std::copy(src.Palette.begin(), src.Palette.end(), pal.begin());
            for (int y = 0; y < h; ++y)
                std::memcpy(rowAt(y), src.Scanline(y), size_t(w));
            bgIndex = NearestPaletteIndex(pal.data(), n, p.GIFBackground);
            transIndex = NearestPaletteIndex(pal.data(), n, p.GIFTransparentColor);
        } else if (!alpha && src.PixelFormat() == px24bit && IndicesFromOwnColorMap(src, p, n, pal, rowAt)) {
            bgIndex = NearestPaletteIndex(pal.data(), n, p.GIFBackground);
            transIndex = NearestPaletteIndex(pal.data(), n, p.GIFTransparentColor);
        } else {
            std::unique_ptr<TPxBitmap> tmp;
            const TPxBitmap *c24 = &src;
            if (src.PixelFormat() != px24bit) {
                tmp = std::make_unique<TPxBitmap>(src);
                if (!tmp->ConvertTo24Bit()) {
                    progress.Abort();
                    return;
                }
                c24 = tmp.get();
            }
            TPxQuantizer q(*c24, pal.data(), n, n);
            auto index = [&](TRGB c) {
                int i = q.ColorToIndex(c);
                return i >= 0 && i < n ? i : NearestPaletteIndex(pal.data(), n, c);
            };
            for (int y = 0; y < h; ++y) {
                const TRGB *row = c24->Row24(y);
                uint8_t *dst = rowAt(y);
                TRGB last = row[0];
                int lastIndex = index(last);
                for (int x = 0; x < w; ++x) {
                    if (!(row[x] == last)) {
                        last = row[x];
                        lastIndex = index(last);
                    }
                    dst[x] = uint8_t(lastIndex);
                }
            }
            bgIndex = index(p.GIFBackground);
            transIndex = index(p.GIFTransparentColor);
        }
        if (alpha) {
            const TPxMask *m = src.AlphaChannelPtr();
            for (int y = 0; y < h; ++y) {
                const uint8_t *a = m->Row(y);
                uint8_t *dst = rowAt(y);
                for (int x = 0; x < w; ++x)
                    if (a[x] < 255)
                        dst[x] = uint8_t(n);
            }
            pal[size_t(n)] = p.GIFTransparentColor;
            transIndex = n;
        }
    }
    progress.ReportPercent(30);
    if (progress.Aborted())
        return;

    std::vector<uint8_t> head;
    std::string version = p.GIFVersion.size() >= 6 && p.GIFVersion.compare(0, 3, "GIF") == 0
                              ? p.GIFVersion.substr(0, 6)
                              : std::string("GIF89a");
    head.insert(head.end(), version.begin(), version.end());
    // The screen holds the image at its position.
    const int left = std::clamp(p.GIFXPos, 0, 65535 - w), top = std::clamp(p.GIFYPos, 0, 65535 - h);
    Put16(head, left + w);
    Put16(head, top + h);
    head.push_back(uint8_t(0x80 | ((b - 1) << 4) | (b - 1)));
    head.push_back(uint8_t(bgIndex));
    head.push_back(0);
    for (const TRGB &c : pal)
        head.insert(head.end(), {c.r, c.g, c.b});
    if (p.GIFTransparent || p.GIFRatio == 18298) {
        head.insert(head.end(), {0x21, 0xF9, 0x04, uint8_t((2 << 2) | (p.GIFTransparent ? 1 : 0))});
        Put16(head, std::clamp(p.GIFDelayTime, 0, 65535));
        head.push_back(uint8_t(transIndex));
        head.push_back(0);
    }
    head.push_back(',');
    Put16(head, left);
    Put16(head, top);
    Put16(head, w);
    Put16(head, h);
    head.push_back(p.GIFInterlaced ? 0x40 : 0);
    head.push_back(uint8_t(std::max(b, 2)));
    if (!StreamWriteChecked(s, progress, head.data(), int64_t(head.size())))
        return;
    progress.ReportPercent(70);
    if (progress.Aborted())
        return;
    const TPxGIFLZWEncoder &enc = p.GIFLZWEncoder ? p.GIFLZWEncoder : DefaultGIFLZWEncoder();
    if (!enc || !enc(s, std::max(b, 2), idx.get(), count, progress)) {
        progress.Abort();
        return;
    }
    std::vector<uint8_t> tail;
    // One comment extension per comment; long texts take several sub-blocks.
    for (const std::string &c : p.GIFComments) {
        if (c.empty())
            continue;
        tail.insert(tail.end(), {0x21, 0xFE});
        for (size_t i = 0; i < c.size(); i += 255) {
            const size_t n = std::min<size_t>(255, c.size() - i);
            tail.push_back(uint8_t(n));
            tail.insert(tail.end(), c.begin() + int64_t(i), c.begin() + int64_t(i + n));
        }
        tail.push_back(0);
    }
    tail.push_back(';');
    if (!StreamWriteChecked(s, progress, tail.data(), int64_t(tail.size())))
        return;
    progress.ReportPercent(100);
}

bool WriteGIFFile(const std::string &fileName, const TPxBitmap &bitmap, TIOParams &params,
                  TPxProgressRec &progress)
{
    try {
        TPxFileStream f(fileName, TPxFileMode::Create);
        WriteGIFImage(f, bitmap, params, progress);
        f.Close();
    } catch (...) {
        progress.Abort();
    }
    return !progress.Aborted();
}

void GIFReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress)
{
    int frames = 0;
    ReadGIFImage(stream, bitmap, frames, params, progress, paramsOnly, false);
}

void GIFWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress)
{
    WriteGIFImage(stream, bitmap, params, progress);
}
