#include "platform/scan/ScanFrames.h"

#include <algorithm>
#include <cstring>

namespace scan {

namespace {

int LinesIn(const TFrame &f)
{
    if (f.Params.BytesPerLine <= 0)
        return 0;
    const int whole = int(f.Data.size() / size_t(f.Params.BytesPerLine));
    return f.Params.Lines < 0 ? whole : std::min(whole, f.Params.Lines);
}

// Bytes one line of the frame needs for its pixels.
size_t NeededBytes(const TFrameParams &p)
{
    const int samples = p.Kind == fkRGB ? 3 : 1;
    return (size_t(p.PixelsPerLine) * size_t(samples) * size_t(p.Depth) + 7) / 8;
}

// Sample x (channel c of a pixel) of a line, reduced to 8 bits.
uint8_t Sample(const uint8_t *line, int depth, int index)
{
    if (depth == 16) {
        uint16_t v;
        std::memcpy(&v, line + size_t(index) * 2, 2);
        return uint8_t(v >> 8);
    }
    if (depth == 1)
        return (line[index >> 3] & (0x80 >> (index & 7))) ? 0 : 255;
    return line[index];
}

bool Valid(const TFrameParams &p)
{
    return p.PixelsPerLine > 0 && p.BytesPerLine > 0 && (p.Depth == 1 || p.Depth == 8 || p.Depth == 16) &&
           size_t(p.BytesPerLine) >= NeededBytes(p);
}

} // namespace

bool FramesToBitmap(const std::vector<TFrame> &frames, TPxBitmap &page)
{
    page.Free();
    if (frames.empty())
        return false;
    for (const TFrame &f : frames)
        if (!Valid(f.Params))
            return false;
    const TFrame &first = frames.front();
    const int width = first.Params.PixelsPerLine;

    if (first.Params.Kind == fkGray || first.Params.Kind == fkRGB) {
        const int height = LinesIn(first);
        if (height <= 0)
            return false;
        const int depth = first.Params.Depth;
        const bool rgb = first.Params.Kind == fkRGB;
        if (!rgb && depth == 1) {
            if (!page.Allocate(width, height, px1bit))
                return false;
            const size_t bytes = (size_t(width) + 7) / 8;
            for (int y = 0; y < height; ++y) {
                const uint8_t *src = first.Data.data() + size_t(y) * size_t(first.Params.BytesPerLine);
                uint8_t *dst = page.Scanline(y);
                for (size_t i = 0; i < bytes; ++i)
                    dst[i] = uint8_t(~src[i]);
                if (width % 8) // bits past the last pixel stay clear
                    dst[bytes - 1] &= uint8_t(0xFF << (8 - width % 8));
            }
            return true;
        }
        if (!page.Allocate(width, height, px24bit))
            return false;
        for (int y = 0; y < height; ++y) {
            const uint8_t *src = first.Data.data() + size_t(y) * size_t(first.Params.BytesPerLine);
            TRGB *dst = page.Row24(y);
            for (int x = 0; x < width; ++x) {
                if (rgb)
                    dst[x] = PxRGB(Sample(src, depth, 3 * x), Sample(src, depth, 3 * x + 1),
                                   Sample(src, depth, 3 * x + 2));
                else {
                    const uint8_t v = Sample(src, depth, x);
                    dst[x] = PxRGB(v, v, v);
                }
            }
        }
        return true;
    }

    // Three passes: one frame each of red, green and blue, in any order.
    const TFrame *chan[3] = {nullptr, nullptr, nullptr};
    for (const TFrame &f : frames) {
        const int c = int(f.Params.Kind) - int(fkRed);
        if (c < 0 || c > 2 || chan[c] || f.Params.PixelsPerLine != width)
            return false;
        chan[c] = &f;
    }
    if (!chan[0] || !chan[1] || !chan[2])
        return false;
    const int height = std::min({LinesIn(*chan[0]), LinesIn(*chan[1]), LinesIn(*chan[2])});
    if (height <= 0 || !page.Allocate(width, height, px24bit))
        return false;
    for (int y = 0; y < height; ++y) {
        const uint8_t *line[3];
        for (int c = 0; c < 3; ++c)
            line[c] = chan[c]->Data.data() + size_t(y) * size_t(chan[c]->Params.BytesPerLine);
        TRGB *dst = page.Row24(y);
        for (int x = 0; x < width; ++x)
            dst[x] = PxRGB(Sample(line[0], chan[0]->Params.Depth, x), Sample(line[1], chan[1]->Params.Depth, x),
                           Sample(line[2], chan[2]->Params.Depth, x));
    }
    return true;
}

} // namespace scan
