#include "formats/PcxCodec.h"
#include "formats/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "formats/PixelHelpers.h"
#include "formats/Quantizer.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

namespace {

constexpr uint32_t kDCXSignature = 987654321;
constexpr int kDCXMaxPages = 1024;

using pxbytes::LE16;
using pxbytes::LE32;
using pxbytes::Put16;
using pxbytes::Put32;

// The page offsets of a DCX stream starting at `start`; false when it is not one.
bool ReadDCXTable(TPxStream &s, int64_t start, std::vector<uint32_t> &pages)
{
    pages.clear();
    const int64_t size = s.Size();
    s.Seek(start, TPxSeekOrigin::Begin);
    uint8_t sig[4];
    if (s.Read(sig, 4) != 4 || LE32(sig) != kDCXSignature)
        return false;
    for (int i = 0; i < kDCXMaxPages; ++i) {
        uint8_t o[4];
        if (s.Read(o, 4) != 4)
            return false;
        const uint32_t off = LE32(o);
        if (off == 0)
            break;
        if (start + int64_t(off) >= size || off < 8)
            return false;
        pages.push_back(off);
    }
    return true;
}

} // namespace

void ReadPCXImage(TPxStream &s, TPxBitmap &bitmap, TIOParams &p, bool paramsOnly,
                  TPxProgressRec &progress, int64_t dataSize)
{
    const int64_t start = s.Position();
    dataSize = std::min(dataSize, s.Size() - start);
    uint8_t h[128];
    if (dataSize < 128 || s.Read(h, 128) != 128) {
        progress.Abort();
        return;
    }
    const int bpp = h[3], planes = h[65], bpl = LE16(h + 66);
    const int xmin = LE16(h + 4), ymin = LE16(h + 6), xmax = LE16(h + 8), ymax = LE16(h + 10);
    if (h[0] != 10 || bpp > 8 || h[2] > 1 || xmax < xmin || ymax < ymin) {
        progress.Abort();
        return;
    }
    const int w = xmax - xmin + 1, ht = ymax - ymin + 1;
    // The layouts we decode; anything else would come out as an empty picture.
    enum { kMono, kNibbles, kIndexed, kRGB, kRGBA, kEGA } layout;
    if (planes == 1 && bpp == 1)
        layout = kMono;
    else if (planes == 1 && bpp == 4)
        layout = kNibbles;
    else if (planes == 1 && bpp == 8)
        layout = kIndexed;
    else if (planes == 3 && bpp == 8)
        layout = kRGB;
    else if (planes == 4 && bpp == 8)
        layout = kRGBA;
    else if (planes == 4 && bpp == 1)
        layout = kEGA;
    else {
        progress.Abort();
        return;
    }
    if (int64_t(bpl) * 8 < int64_t(w) * bpp || int64_t(w) * ht > kPxMaxReadPixels) {
        progress.Abort();
        return;
    }
    const int dx = LE16(h + 12), dy = LE16(h + 14);
    p.SetDpiX(dx && dy ? dx : kPxDefaultDpi);
    p.SetDpiY(dx && dy ? dy : kPxDefaultDpi);
    TRGB headPal[16];
    for (int i = 0; i < 16; ++i)
        headPal[i] = PxRGB(h[16 + i * 3], h[17 + i * 3], h[18 + i * 3]);
    TRGB pal[256];
    if (layout == kIndexed) {
        if (dataSize < 128 + 769) {
            progress.Abort();
            return;
        }
        // The palette follows its marker byte 12: without it the end of the file is not a
        // palette (a cut file), and the picture would come out in garbage colours.
        uint8_t raw[769];
        s.Seek(start + dataSize - 769, TPxSeekOrigin::Begin);
        if (s.Read(raw, 769) != 769 || raw[0] != 0x0C) {
            progress.Abort();
            return;
        }
        for (int i = 0; i < 256; ++i)
            pal[i] = PxRGB(raw[1 + i * 3], raw[2 + i * 3], raw[3 + i * 3]);
        s.Seek(start + 128, TPxSeekOrigin::Begin);
    }
    p.BitsPerSample = bpp;
    p.SamplesPerPixel = planes;
    p.Width = w;
    p.Height = ht;
    p.PCXVersion = h[1];
    p.PCXCompression = h[2] == 1;
    if (layout == kIndexed) {
        p.SetColorMap(pal, 256);
    } else if (layout == kEGA) {
        p.SetColorMap(headPal, 16);
        p.BitsPerSample = 4;
        p.SamplesPerPixel = 1;
    } else if (bpp < 8) {
        p.SetColorMap(headPal, 1 << bpp);
    }
    if (paramsOnly)
        return;

    // The pixel data ends where the end palette begins.
    std::vector<uint8_t> data(size_t(dataSize - 128 - (layout == kIndexed ? 769 : 0)));
    if (s.Read(data.data(), int64_t(data.size())) != int64_t(data.size())) {
        progress.Abort();
        return;
    }
    // A header may claim far more pixels than the data can hold (the reading below would stop
    // short anyway): such a file fails before the picture's memory is taken. A run packet is
    // two bytes for up to 63.
    {
        const double needed = double(bpl) * planes * ht;
        const double most = h[2] == 1 ? (double(data.size()) / 2 + 1) * 63 : double(data.size());
        if (needed > most) {
            progress.Abort();
            return;
        }
    }
    TPxBitmap out;
    if (!out.Allocate(w, ht, layout == kMono ? px1bit : px24bit)) {
        progress.Abort();
        return;
    }
    TPxMask *mask = layout == kRGBA ? &out.AlphaChannel(255) : nullptr;
    const size_t lineLen = size_t(bpl) * size_t(planes);
    std::vector<uint8_t> line(lineLen);
    size_t in = 0;
    int runLeft = 0;
    uint8_t runValue = 0;
    const bool rle = h[2] == 1;
    for (int y = 0; y < ht; ++y) {
        progress.Report(y, ht);
        if (progress.Aborted())
            return;
        // All planes of the row; an unfinished run carries on into the next line.
        for (size_t i = 0; i < lineLen; ++i) {
            if (!rle) {
                if (in >= data.size()) {
                    progress.Abort();
                    return;
                }
                line[i] = data[in++];
                continue;
            }
            if (runLeft == 0) {
                if (in >= data.size()) {
                    progress.Abort();
                    return;
                }
                const uint8_t c = data[in++];
                if (c >= 0xC0) {
                    if (in >= data.size()) {
                        progress.Abort();
                        return;
                    }
                    runLeft = c & 0x3F;
                    runValue = data[in++];
                    if (runLeft == 0) {
                        --i; // an empty run gives nothing
                        continue;
                    }
                } else {
                    runLeft = 1;
                    runValue = c;
                }
            }
            line[i] = runValue;
            --runLeft;
        }
        const uint8_t *l = line.data();
        switch (layout) {
        case kMono:
            std::memcpy(out.Scanline(y), l, size_t((w + 7) / 8));
            break;
        case kNibbles:
            for (int x = 0; x < w; ++x)
                out.Row24(y)[x] = headPal[(l[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case kIndexed:
            for (int x = 0; x < w; ++x)
                out.Row24(y)[x] = pal[l[x]];
            break;
        case kRGB:
        case kRGBA:
            for (int x = 0; x < w; ++x) {
                out.Row24(y)[x] = PxRGB(l[x], l[bpl + x], l[2 * bpl + x]);
                if (mask)
                    mask->At(x, y) = l[3 * bpl + x];
            }
            break;
        case kEGA:
            for (int x = 0; x < w; ++x) {
                int v = 0;
                for (int n = 0; n < 4; ++n)
                    v |= ((l[size_t(n) * size_t(bpl) + size_t(x >> 3)] >> (7 - (x & 7))) & 1) << n;
                out.Row24(y)[x] = headPal[v];
            }
            break;
        }
    }
    if (mask && mask->SyncFull())
        out.RemoveAlphaChannel();
    bitmap = std::move(out);
}

size_t EncodePCXLine(uint8_t *dst, const uint8_t *src, int count, int step)
{
    size_t o = 0;
    int i = 0;
    while (i < count) {
        const uint8_t v = src[size_t(i) * size_t(step)];
        int run = 1;
        while (i + run < count && run < 63 && src[size_t(i + run) * size_t(step)] == v)
            ++run;
        if (run >= 2 || v >= 0xC0) {
            dst[o++] = uint8_t(0xC0 | run);
            dst[o++] = v;
        } else {
            dst[o++] = v;
        }
        i += run;
    }
    if (count & 1)
        dst[o++] = 0;
    return o;
}

void WritePCXImage(TPxStream &s, const TPxBitmap &src, TIOParams &p, TPxProgressRec &progress)
{
    if (src.Empty() || src.Width() > 65535 || src.Height() > 65535) {
        progress.Abort();
        return;
    }
    const int w = src.Width(), ht = src.Height();
    // Transparent pixels are flattened onto white in a copy; the caller's bitmap stays.
    std::unique_ptr<TPxBitmap> work;
    const TPxBitmap *b = &src;
    if (src.PixelFormat() == px24bit && !src.IsAlphaFull()) {
        work = std::make_unique<TPxBitmap>(src);
        BlendAlphaOntoColor(*work, PxRGB(255, 255, 255));
        b = work.get();
    }
    int bits;
    TRGB two[2] = {PxRGB(0, 0, 0), PxRGB(255, 255, 255)};
    std::unique_ptr<TPxBitmap> conv;
    if (p.BitsPerSample == 1) {
        bits = 1;
        if (b->PixelFormat() != px1bit) {
            TRGB c0, c1;
            conv = TwoColorTo1BitBitmap(*b, c0, c1);
            if (conv) {
                two[0] = c0;
                two[1] = c1;
            } else {
                conv = std::make_unique<TPxBitmap>(*b);
                if (!conv->ConvertTo1Bit()) {
                    progress.Abort();
                    return;
                }
            }
            b = conv.get();
        }
    } else {
        bits = p.BitsPerSample * p.SamplesPerPixel;
        if (bits != 4 && bits != 8)
            bits = 24;
        if (b->PixelFormat() != px24bit) {
            conv = std::make_unique<TPxBitmap>(*b);
            if (!conv->ConvertTo24Bit()) {
                progress.Abort();
                return;
            }
            b = conv.get();
        }
    }
    int bpl = bits == 1 ? (w + 7) / 8 : bits == 4 ? (w + 1) / 2 : w;
    bpl += bpl & 1;
    const int planes = bits == 24 ? 3 : 1;
    uint8_t h[128] = {};
    h[0] = 10;
    h[1] = uint8_t(p.PCXVersion);
    h[2] = p.PCXCompression ? 1 : 0;
    h[3] = uint8_t(bits == 24 ? 8 : bits);
    Put16(h + 8, w - 1);
    Put16(h + 10, ht - 1);
    Put16(h + 12, std::clamp(p.DpiX, 0, 65535));
    Put16(h + 14, std::clamp(p.DpiY, 0, 65535));
    h[65] = uint8_t(planes);
    Put16(h + 66, bpl);
    Put16(h + 68, bits == 24 ? 0 : 1);
    TRGB pal[256] = {};
    std::unique_ptr<TPxQuantizer> q;
    if (bits == 1) {
        pal[0] = two[0];
        pal[1] = two[1];
    } else if (bits == 4 || bits == 8) {
        q = std::make_unique<TPxQuantizer>(*b, pal, 1 << bits, 1 << bits);
    }
    if (bits <= 4)
        for (int i = 0; i < 16; ++i) {
            h[16 + i * 3] = pal[i].r;
            h[17 + i * 3] = pal[i].g;
            h[18 + i * 3] = pal[i].b;
        }
    if (!StreamWriteChecked(s, progress, h, 128))
        return;
    const int n = 1 << std::min(bits, 8);
    auto index = [&](TRGB c) {
        int i = q->ColorToIndex(c);
        return i >= 0 && i < n ? i : NearestPaletteIndex(pal, n, c);
    };
    std::vector<uint8_t> line(size_t(bpl) * size_t(planes)), packed(line.size() * 2 + 2);
    for (int y = 0; y < ht; ++y) {
        progress.Report(y, ht);
        if (progress.Aborted())
            return;
        std::fill(line.begin(), line.end(), 0);
        if (bits == 1) {
            std::memcpy(line.data(), b->Scanline(y), size_t((w + 7) / 8));
        } else {
            const TRGB *row = b->Row24(y);
            for (int x = 0; x < w; ++x) {
                if (bits == 4)
                    line[size_t(x >> 1)] |= uint8_t(index(row[x]) << ((x & 1) ? 0 : 4));
                else if (bits == 8)
                    line[size_t(x)] = uint8_t(index(row[x]));
                else {
                    line[size_t(x)] = row[x].r;
                    line[size_t(bpl + x)] = row[x].g;
                    line[size_t(2 * bpl + x)] = row[x].b;
                }
            }
        }
        for (int pl = 0; pl < planes; ++pl) {
            const uint8_t *l = line.data() + size_t(pl) * size_t(bpl);
            if (p.PCXCompression) {
                const size_t m = EncodePCXLine(packed.data(), l, bpl, 1);
                if (!StreamWriteChecked(s, progress, packed.data(), int64_t(m)))
                    return;
            } else if (!StreamWriteChecked(s, progress, l, bpl)) {
                return;
            }
        }
    }
    if (bits == 8) {
        uint8_t tail[769];
        tail[0] = 12;
        for (int i = 0; i < 256; ++i) {
            tail[1 + i * 3] = pal[i].r;
            tail[2 + i * 3] = pal[i].g;
            tail[3 + i * 3] = pal[i].b;
        }
        StreamWriteChecked(s, progress, tail, sizeof tail);
    }
}

bool IsDCXStream(TPxStream &s)
{
    try {
        const int64_t at = s.Position();
        std::vector<uint32_t> pages;
        const bool ok = ReadDCXTable(s, at, pages);
        s.Seek(at, TPxSeekOrigin::Begin);
        return ok;
    } catch (...) {
        return false;
    }
}

int CountDCXPages(TPxStream &s)
{
    const int64_t at = s.Position();
    std::vector<uint32_t> pages;
    const bool ok = ReadDCXTable(s, at, pages);
    s.Seek(at, TPxSeekOrigin::Begin);
    return ok ? int(pages.size()) : 0;
}

void ReadDCXPage(TPxStream &s, TPxBitmap &bitmap, TIOParams &p, bool paramsOnly, TPxProgressRec &progress)
{
    const int64_t start = s.Position();
    std::vector<uint32_t> pages;
    if (!ReadDCXTable(s, start, pages) || pages.empty()) {
        progress.Abort();
        return;
    }
    const int index = std::clamp(p.DCXImageIndex, 0, int(pages.size()) - 1);
    p.SetImageIndex(index);
    const uint32_t off = pages[size_t(index)];
    int64_t end = s.Size() - start;
    for (uint32_t o : pages)
        if (o > off)
            end = std::min<int64_t>(end, o);
    // The page alone, so its palette is found from its own end.
    std::vector<uint8_t> page(size_t(end - off));
    s.Seek(start + off, TPxSeekOrigin::Begin);
    if (s.Read(page.data(), int64_t(page.size())) != int64_t(page.size())) {
        progress.Abort();
        return;
    }
    TPxReadOnlyMemoryStream ps(page.data(), page.size());
    ReadPCXImage(ps, bitmap, p, paramsOnly, progress, int64_t(page.size()));
    p.ImageCount = int(pages.size());
}

void WriteDCXPage(TPxStream &s, const TPxBitmap &bitmap, TIOParams &p, TPxProgressRec &progress)
{
    std::vector<uint32_t> old;
    const int64_t size = s.Size();
    if (size > 0 && !ReadDCXTable(s, 0, old)) {
        progress.Abort();
        return;
    }
    const int count = int(old.size());
    if (count + 1 >= kDCXMaxPages) {
        progress.Abort();
        return;
    }
    // An index past the old pages appends, so a save always writes the page it was given.
    const int at = std::clamp(p.DCXImageIndex, 0, count);
    TPxMemoryStream out;
    std::vector<uint8_t> head(size_t(4) * size_t(count + 3), 0);
    Put32(head.data(), kDCXSignature);
    out.WriteBuffer(head.data(), int64_t(head.size()));
    std::vector<uint32_t> table;
    for (int page = 0; page <= count; ++page) {
        if (page == at) {
            table.push_back(uint32_t(out.Position()));
            WritePCXImage(out, bitmap, p, progress);
            if (progress.Aborted())
                return;
        }
        if (page == count)
            break;
        table.push_back(uint32_t(out.Position()));
        const uint32_t off = old[size_t(page)];
        int64_t end = size;
        for (uint32_t o : old)
            if (o > off)
                end = std::min<int64_t>(end, o);
        s.Seek(off, TPxSeekOrigin::Begin);
        std::vector<uint8_t> buf(size_t(end - off));
        if (s.Read(buf.data(), int64_t(buf.size())) != int64_t(buf.size())) {
            progress.Abort();
            return;
        }
        out.WriteBuffer(buf.data(), int64_t(buf.size()));
    }
    for (size_t i = 0; i < table.size(); ++i)
        Put32(out.Data().data() + 4 + 4 * i, table[i]);
    s.SetSize(0);
    s.Seek(0, TPxSeekOrigin::Begin);
    StreamWriteChecked(s, progress, out.Data().data(), int64_t(out.Data().size()));
}

void PCXReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress)
{
    ReadPCXImage(stream, bitmap, params, paramsOnly, progress, stream.Size() - stream.Position());
}

void PCXWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress)
{
    WritePCXImage(stream, bitmap, params, progress);
}

void DCXReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress)
{
    ReadDCXPage(stream, bitmap, params, paramsOnly, progress);
}

void DCXWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress)
{
    WriteDCXPage(stream, bitmap, params, progress);
}
