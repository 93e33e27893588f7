#pragma once
// What the save-options dialog decides without a window: the pages and their formats,
// the working copy of one save's options, the rules that keep the TIFF colours and
// photometric lists consistent, and the size texts.

#include "formats/IOParams.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The dialog's pages in tab order.
enum class TSaveOptionsPage { JPEG, TIFF, GIF, BMP, PCX, PNG, TGA };
inline constexpr int kSaveOptionsPageCount = 7;

// The page's bit in the registry's options-page flags, and its file type.
int PageBit(TSaveOptionsPage page);
TPxFileType PageFileType(TSaveOptionsPage page);
// The page of a file type; false when it has none.
bool PageOfFileType(TPxFileType type, TSaveOptionsPage &page);

// The flags a dialog shows: flag 1 shows every page; flag 2 adds the page of `type`.
// False when the flags are exactly 2 and the type has no page.
bool SelectPageFlags(int flags, TPxFileType type, int &shownFlags);

// "46.8 KB", "245 KB", "900字节", "N/A": the dialog's size text.
QString FormatFileSize(int64_t n);
// "20KB", "9,000 bytes", "N/A": the full-screen comparison's size text.
QString FormatFullPreviewSize(int64_t n);

// TIFF compression list: with the LZW coder installed it holds "LZW" at item 5.
QStringList TiffCompressionItems(bool lzw);
int TiffCompressionOfItem(int item, bool lzw);
// The item showing a stored compression; a stored 5 without LZW shows PACKBITS, a value
// without an item shows item 0.
int TiffItemOfCompression(int compression, bool lzw);
// The CCITT items (1..4) fix the page to black and white: no colours or photometric choice.
bool TiffColoursEnabled(int compressionItem);

// TIFF colours items and photometric items.
enum : int { tcBW = 0, tc16 = 1, tc256 = 2, tc24 = 3 };
enum : int {
    tpWhiteIsZero = 0, tpBlackIsZero = 1, tpRGB = 2, tpPalette = 3,
    tpTranspMask = 4, tpCMYK = 5, tpYCbCr = 6, tpCIELab = 7,
};

// One save's options as the pages show them.
struct TSaveOptionsWork {
    // JPEG
    int JPEGQuality = 80;
    int JPEGColorSpace = 2;
    int JPEGSubsampling = 2; // item: 0 off, 1 medium, 2 high
    bool JPEGOptimalHuffman = true;
    bool JPEGProgressive = false;
    // TIFF
    int TIFFCompression = 0; // the parameters' value
    int TIFFPhotometric = tpRGB;
    int TIFFColours = tc24;
    int TIFFSamples = 3;
    int TIFFBits = 8;
    // GIF: colours item 0..7 is 2^(item + 1) colours
    int GIFColours = 7;
    bool GIFInterlaced = false;
    // BMP, PCX: colours 0 b/w, 1 16, 2 256, 3 24-bit
    int BMPColours = 3;
    bool BMPCompression = false;
    int PCXColours = 3;
    bool PCXCompression = true;
    // PNG, TGA: colours 0 b/w, 1 256, 2 24-bit
    int PNGColours = 2;
    bool PNGInterlaced = false;
    int PNGFilter = 0;
    int PNGLevel = 9;
    int TGAColours = 2;
    bool TGACompressed = true;

    friend bool operator==(const TSaveOptionsWork &, const TSaveOptionsWork &) = default;
};

// The working copy of every page from the parameters.
TSaveOptionsWork LoadPageSettings(const TIOParams &p);
// The TIFF page's shown colours and photometric from its samples, bits and photometric.
void ShowTiffPageSettings(TSaveOptionsWork &w);
// A choice on the TIFF page: the other list follows, then samples and bits.
void TiffPhotometricChosen(TSaveOptionsWork &w, int photometric);
void TiffColoursChosen(TSaveOptionsWork &w, int colours);
void TiffTakeSamplesAndBits(TSaveOptionsWork &w);
// Writes the page's options into the parameters (trial saves and OK).
void ApplyPageSettings(const TSaveOptionsWork &w, TSaveOptionsPage page, TIOParams &p);
// OK: the page's options, the page index of multi-page formats and the file type.
void AcceptPageSettings(const TSaveOptionsWork &w, TSaveOptionsPage page, TIOParams &p);
