#pragma once
// Turning the frames a scanner delivers into a page bitmap. No SANE here: the frame
// description mirrors what a backend reports, so that the rules can be tested on
// hand-made data.

#include "platform/bitmap/PxBitmap.h"

#include <cstdint>
#include <vector>

namespace scan {

enum TFrameKind : int {
    fkGray = 0,
    fkRGB = 1,  // one frame, red, green, blue samples a pixel
    fkRed = 2,  // one channel of a three-pass scan
    fkGreen = 3,
    fkBlue = 4,
};

struct TFrameParams {
    TFrameKind Kind = fkGray;
    bool LastFrame = true;
    int BytesPerLine = 0;   // may hold padding beyond the pixels
    int PixelsPerLine = 0;
    int Lines = 0;          // -1: not known before the end (hand scanners)
    int Depth = 8;          // 1, 8 or 16 bits a sample
};

struct TFrame {
    TFrameParams Params;
    std::vector<uint8_t> Data; // as read: whole lines expected, a partial last line dropped
};

// The page of one scan: 1-bit grey stays 1-bit (SANE's 1 is black, ours white, so it is
// inverted); 8- and 16-bit grey and colour become 24-bit (16-bit samples keep their high
// byte; SANE sends them in host order); three single-channel frames are joined. An unknown
// height is taken from the data. False (page empty) when the frames do not make a page.
bool FramesToBitmap(const std::vector<TFrame> &frames, TPxBitmap &page);

} // namespace scan
