#include "formats/dialogs/SaveOptionsLogic.h"

#include "formats/PicIO.h"

namespace {

QString Thousands(int64_t n)
{
    QString digits = QString::number(n < 0 ? -n : n);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

int64_t CeilKB(int64_t n)
{
    return (n + 1023) / 1024;
}

struct TPageInfo {
    TSaveOptionsPage Page;
    int Bit;
    TPxFileType Type;
};
constexpr TPageInfo kPages[] = {
    {TSaveOptionsPage::JPEG, ppJPEG, pxftJPEG}, {TSaveOptionsPage::TIFF, ppTIFF, pxftTIFF},
    {TSaveOptionsPage::GIF, ppGIF, pxftGIF},    {TSaveOptionsPage::BMP, ppBMP, pxftBMP},
    {TSaveOptionsPage::PCX, ppPCX, pxftPCX},    {TSaveOptionsPage::PNG, ppPNG, pxftPNG},
    {TSaveOptionsPage::TGA, ppTGA, pxftTGA},
};

const TPageInfo &Info(TSaveOptionsPage page)
{
    return kPages[int(page)];
}

// Bits and samples of the b/w, 16, 256 and 24-bit colours items.
void SetColours4(int colours, TIOParams &p)
{
    static const int bits[] = {1, 4, 8, 8}, samples[] = {1, 1, 1, 3};
    const int c = colours >= 0 && colours < 4 ? colours : 3;
    p.BitsPerSample = bits[c];
    p.SamplesPerPixel = samples[c];
}

// Bits and samples of the b/w, 256 and 24-bit colours items.
void SetColours3(int colours, TIOParams &p)
{
    static const int bits[] = {1, 8, 8}, samples[] = {1, 1, 3};
    const int c = colours >= 0 && colours < 3 ? colours : 2;
    p.BitsPerSample = bits[c];
    p.SamplesPerPixel = samples[c];
}

} // namespace

int PageBit(TSaveOptionsPage page)
{
    return Info(page).Bit;
}

TPxFileType PageFileType(TSaveOptionsPage page)
{
    return Info(page).Type;
}

bool PageOfFileType(TPxFileType type, TSaveOptionsPage &page)
{
    for (const TPageInfo &i : kPages)
        if (i.Type == type) {
            page = i.Page;
            return true;
        }
    return false;
}

bool SelectPageFlags(int flags, TPxFileType type, int &shownFlags)
{
    shownFlags = flags;
    TSaveOptionsPage page;
    const bool hasPage = PageOfFileType(type, page);
    if (flags & 2) {
        if (hasPage)
            shownFlags |= PageBit(page);
        else if (flags == 2)
            return false;
    }
    return true;
}

QString FormatFileSize(int64_t n)
{
    if (n >= 102400)
        return Thousands(CeilKB(n)) + QStringLiteral(" KB");
    if (n >= 10240) {
        const int64_t tenths = n * 10 / 1024;
        return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QStringLiteral(" KB");
    }
    if (n > 0)
        return QString::number(n) + QStringLiteral("字节");
    return QStringLiteral("N/A");
}

QString FormatFullPreviewSize(int64_t n)
{
    if (n >= 10240)
        return Thousands(CeilKB(n)) + QStringLiteral("KB");
    if (n > 0)
        return Thousands(n) + QStringLiteral(" bytes");
    return QStringLiteral("N/A");
}

QStringList TiffCompressionItems(bool lzw)
{
    QStringList items{QStringLiteral("未压缩"), QStringLiteral("CCITT1D"), QStringLiteral("G3FAX1D"),
                      QStringLiteral("G3FAX2D"), QStringLiteral("G4FAX")};
    if (lzw)
        items << QStringLiteral("LZW");
    items << QStringLiteral("JPEG") << QStringLiteral("PACKBITS");
    return items;
}

int TiffCompressionOfItem(int item, bool lzw)
{
    if (item >= 0 && item <= 4)
        return item;
    if (lzw)
        return item == 5 ? 5 : item == 6 ? 7 : item == 7 ? 8 : 0;
    return item == 5 ? 7 : item == 6 ? 8 : 0;
}

int TiffItemOfCompression(int compression, bool lzw)
{
    if (compression >= 0 && compression <= 4)
        return compression;
    if (lzw)
        return compression == 5 ? 5 : compression == 7 ? 6 : compression == 8 ? 7 : 0;
    return compression == 5 ? 6 : compression == 7 ? 5 : compression == 8 ? 6 : 0;
}

bool TiffColoursEnabled(int compressionItem)
{
    return compressionItem == 0 || compressionItem >= 5;
}

TSaveOptionsWork LoadPageSettings(const TIOParams &p)
{
    TSaveOptionsWork w;
    const int bits = p.BitsPerSample, samples = p.SamplesPerPixel;
    w.JPEGQuality = p.JPEGQuality;
    w.JPEGColorSpace = p.JPEGColorSpace;
    w.JPEGSubsampling = p.JPEGChromaSubsampling == 0 ? 0 : p.JPEGChromaSubsampling == 1 ? 1 : 2;
    w.JPEGOptimalHuffman = p.JPEGOptimalHuffman;
    w.JPEGProgressive = p.JPEGProgressive;

    w.TIFFCompression = p.TIFFCompression;
    w.TIFFPhotometric = p.TIFFPhotometric;
    w.TIFFSamples = samples;
    w.TIFFBits = bits;

    w.GIFColours = bits >= 1 && bits <= 8 ? bits - 1 : 7;
    w.GIFInterlaced = p.GIFInterlaced;

    w.BMPColours = samples == 1 ? (bits == 1 ? 0 : bits >= 2 && bits <= 4 ? 1 : bits >= 5 && bits <= 8 ? 2 : 3) : 3;
    w.BMPCompression = p.BMPCompression;
    w.PCXColours = samples == 1 ? (bits == 1 ? 0 : bits == 4 ? 1 : bits == 8 ? 2 : 3) : 3;
    w.PCXCompression = p.PCXCompression;

    w.PNGColours = samples == 1 ? (bits == 1 ? 0 : 1) : 2;
    w.PNGInterlaced = p.PNGInterlaced;
    w.PNGFilter = p.PNGFilter;
    w.PNGLevel = p.PNGCompression;
    w.TGAColours = samples == 1 ? (bits == 1 ? 0 : 1) : 2;
    w.TGACompressed = p.TGACompressed;
    ShowTiffPageSettings(w);
    return w;
}

void ShowTiffPageSettings(TSaveOptionsWork &w)
{
    const int s = w.TIFFSamples, b = w.TIFFBits;
    int c = tc24;
    if (s == 1)
        c = b == 1 ? tcBW : (b >= 2 && b <= 4) ? tc16 : ((b >= 5 && b <= 8) || b == 16) ? tc256 : tc24;
    int &ph = w.TIFFPhotometric;
    if (ph == tpCMYK || ph == tpYCbCr || ph == tpCIELab)
        c = tc24;
    if ((ph < 0 || ph > tpCIELab || ph > tpBlackIsZero) && c == tcBW)
        c = tc24;
    if (ph == tpWhiteIsZero || ph == tpBlackIsZero)
        c = b == 1 ? tcBW : tc256;
    if ((c == tc16 || c == tc256) && ph == tpRGB)
        ph = tpPalette;
    if (ph < 0 || ph > tpCIELab)
        ph = tpRGB;
    w.TIFFColours = c;
}

void TiffPhotometricChosen(TSaveOptionsWork &w, int photometric)
{
    w.TIFFPhotometric = photometric;
    switch (photometric) {
    case tpWhiteIsZero:
    case tpBlackIsZero:
        if (w.TIFFColours > tcBW)
            w.TIFFColours = tc256;
        break;
    case tpRGB:
    case tpCMYK:
    case tpYCbCr:
    case tpCIELab:
        w.TIFFColours = tc24;
        break;
    case tpPalette:
        w.TIFFColours = tc256;
        break;
    default:
        break;
    }
    TiffTakeSamplesAndBits(w);
}

void TiffColoursChosen(TSaveOptionsWork &w, int colours)
{
    w.TIFFColours = colours;
    int &ph = w.TIFFPhotometric;
    switch (colours) {
    case tcBW:
        if (ph > tpBlackIsZero)
            ph = tpBlackIsZero;
        break;
    case tc16:
        ph = tpPalette;
        break;
    case tc256:
        if (ph == tpRGB || ph > tpPalette)
            ph = tpPalette;
        break;
    case tc24:
        if (ph == tpPalette)
            ph = tpRGB;
        break;
    default:
        break;
    }
    TiffTakeSamplesAndBits(w);
}

void TiffTakeSamplesAndBits(TSaveOptionsWork &w)
{
    static const int bits[] = {1, 4, 8, 8}, samples[] = {1, 1, 1, 3};
    const int c = w.TIFFColours >= 0 && w.TIFFColours < 4 ? w.TIFFColours : tc24;
    w.TIFFBits = bits[c];
    w.TIFFSamples = samples[c];
    if (w.TIFFPhotometric == tpCMYK) {
        w.TIFFSamples = 4;
        w.TIFFBits = 8;
    }
}

void ApplyPageSettings(const TSaveOptionsWork &w, TSaveOptionsPage page, TIOParams &p)
{
    switch (page) {
    case TSaveOptionsPage::JPEG:
        p.JPEGQuality = w.JPEGQuality;
        p.JPEGColorSpace = uint8_t(w.JPEGColorSpace);
        p.JPEGChromaSubsampling = uint8_t(w.JPEGSubsampling);
        p.JPEGOptimalHuffman = w.JPEGOptimalHuffman;
        p.JPEGProgressive = w.JPEGProgressive;
        break;
    case TSaveOptionsPage::TIFF:
        p.TIFFCompression = uint8_t(w.TIFFCompression);
        p.TIFFPhotometric = uint8_t(w.TIFFPhotometric);
        p.SamplesPerPixel = w.TIFFSamples;
        p.BitsPerSample = w.TIFFBits;
        break;
    case TSaveOptionsPage::GIF:
        p.BitsPerSample = w.GIFColours + 1;
        p.SamplesPerPixel = 1;
        p.GIFInterlaced = w.GIFInterlaced;
        break;
    case TSaveOptionsPage::BMP:
        SetColours4(w.BMPColours, p);
        p.BMPCompression = w.BMPCompression;
        break;
    case TSaveOptionsPage::PCX:
        SetColours4(w.PCXColours, p);
        p.PCXCompression = w.PCXCompression;
        break;
    case TSaveOptionsPage::PNG:
        SetColours3(w.PNGColours, p);
        p.PNGInterlaced = w.PNGInterlaced;
        p.PNGFilter = uint8_t(w.PNGFilter);
        p.PNGCompression = w.PNGLevel;
        break;
    case TSaveOptionsPage::TGA:
        SetColours3(w.TGAColours, p);
        p.TGACompressed = w.TGACompressed;
        break;
    }
}

void AcceptPageSettings(const TSaveOptionsWork &w, TSaveOptionsPage page, TIOParams &p)
{
    ApplyPageSettings(w, page, p);
    if (page == TSaveOptionsPage::TIFF)
        p.SetImageIndex(p.TIFFImageIndex);
    else if (page == TSaveOptionsPage::GIF)
        p.SetImageIndex(p.GIFImageIndex);
    p.FileType = PageFileType(page);
}
