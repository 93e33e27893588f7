#pragma once
// The memo layout: lines broken at spaces (and, with CJK breaks, before any multi-byte
// character), aligned or justified, laid out at layout size so that a zoomed drawing breaks
// at the same characters. Text is UTF-8; a multi-byte sequence is one character whose
// first byte carries its width. Metrics come through an interface so that tests can use
// fixed-width ones. No Qt here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drawboard/vector/PxVObject.h"

// A character format, read from its 280-byte record.
struct TCharFmt {
    std::string Face;
    int32_t Height = -11;
    unsigned Style = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
    int32_t Color = 0;
    int32_t BackColor = kPxWhite;
    uint8_t BackStyle = 1;
    uint8_t Align = 0;
    friend bool operator==(const TCharFmt &, const TCharFmt &) = default;
};
TCharFmt ReadCharFormat(const TPxCharFormatRec &r);
// Use count 0; the face name is cut at a character boundary within 255 bytes.
TPxCharFormatRec WriteCharFormat(const TCharFmt &f);
// The format of an object's font, colour, brush and alignment.
TCharFmt CharFormatOf(const TPxVObject &o);

class TTextMetrics {
public:
    virtual ~TTextMetrics() = default;
    // Width of one character (its UTF-8 bytes) in the format.
    virtual int CharWidth(std::string_view ch, const TCharFmt &f) = 0;
    virtual int Height(const TCharFmt &f) = 0;  // text-metric height
    virtual int Leading(const TCharFmt &f) = 0; // internal leading
};

struct TTextLayoutParams {
    std::string_view Text;
    const std::vector<int32_t> *Index = nullptr; // per byte; nullptr or UniformFormat: Uniform for all
    const std::vector<TCharFmt> *Formats = nullptr;
    TCharFmt Uniform;
    bool UniformFormat = true;
    int Width = 0, Height = 0; // layout box
    int LineSpacing = 0;
    int FixedCharHeight = 0;
    bool CJKLineBreaks = false;
    size_t CaretPos = 0;
};

struct TLaidGlyph {
    size_t Byte = 0; // first byte of the character
    size_t Len = 1;
    int X = 0;       // left edge, padding included
    int Baseline = 0;
    int Format = -1; // index into Formats, -1 the uniform one
};

struct TTextLayout {
    std::vector<TLaidGlyph> Glyphs;
    std::vector<int> CharX, CharY; // per byte (and the end position), -1 when not laid out
    std::vector<size_t> LineStarts;
    int CaretX = 5, CaretY = 0, CaretHeight = 0;
    int UsedHeight = 0;    // bottom of the last line laid out
    bool Clipped = false;  // a line did not fit the height
};

TTextLayout LayoutText(const TTextLayoutParams &p, TTextMetrics &m);

// The length of the UTF-8 sequence starting with this byte (1 for a stray byte).
size_t Utf8SeqLen(uint8_t lead);
// The system's language wants breaks before any multi-byte character (Chinese, Japanese).
bool DefaultCJKLineBreaks();
