#include "drawboard/vector/VectRecord.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/ByteOrder.h"
#include "formats/PicIO.h"

void TVectBytesOut::I32(int32_t v)
{
    uint8_t b[4];
    pxbytes::Put32(b, uint32_t(v));
    Raw(b, 4);
}

void TVectBytesOut::F64(double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(u >> (8 * i));
    Raw(b, 8);
}

void TVectBytesOut::Raw(const void *p, size_t n)
{
    const auto *c = static_cast<const uint8_t *>(p);
    Bytes.insert(Bytes.end(), c, c + n);
}

void TVectBytesOut::Str(const std::string &s)
{
    I32(int32_t(s.size()));
    Raw(s.data(), s.size());
}

void TVectBytesIn::Raw(void *out, size_t n)
{
    if (Left() < n)
        throw EVectRead("cut short");
    if (n)
        std::memcpy(out, P_, n);
    P_ += n;
}

void TVectBytesIn::Skip(size_t n)
{
    if (Left() < n)
        throw EVectRead("cut short");
    P_ += n;
}

uint8_t TVectBytesIn::U8()
{
    uint8_t v;
    Raw(&v, 1);
    return v;
}

int32_t TVectBytesIn::I32()
{
    uint8_t b[4];
    Raw(b, 4);
    return int32_t(pxbytes::LE32(b));
}

double TVectBytesIn::F64()
{
    uint8_t b[8];
    Raw(b, 8);
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= uint64_t(b[i]) << (8 * i);
    double v;
    std::memcpy(&v, &u, 8);
    if (!std::isfinite(v))
        throw EVectRead("not a number");
    return v;
}

int32_t TVectBytesIn::Count(size_t itemSize)
{
    const int32_t n = I32();
    if (n < 0 || (itemSize && size_t(n) > Left() / itemSize))
        throw EVectRead("count beyond the bytes left");
    return n;
}

std::string TVectBytesIn::Str()
{
    const int32_t n = Count(1);
    std::string s(reinterpret_cast<const char *>(P_), size_t(n));
    P_ += n;
    return s;
}

namespace {

void WriteFont(TVectBytesOut &out, const std::optional<TLogFont> &f)
{
    out.U8(f ? 1 : 0);
    if (f) {
        uint8_t b[TLogFont::kBytes];
        f->ToBytes(b);
        out.Raw(b, sizeof b);
    }
}

std::optional<TLogFont> ReadFont(TVectBytesIn &in)
{
    if (!in.U8())
        return std::nullopt;
    uint8_t b[TLogFont::kBytes];
    in.Raw(b, sizeof b);
    return TLogFont::FromBytes(b);
}

// Texts are zero-terminated in the layer: bytes after a zero are dropped.
std::string Terminated(std::string s)
{
    const size_t z = s.find('\0');
    if (z != std::string::npos)
        s.resize(z);
    return s;
}

} // namespace

void WriteVectRecord(TVectBytesOut &out, const TPxVObject &o, int slot)
{
    out.I32(slot);
    out.I32(o.X1);
    out.I32(o.Y1);
    out.I32(o.X2);
    out.I32(o.Y2);
    out.U8(o.Kind);
    out.U8(o.SoftShadow.Enabled);
    out.F64(o.SoftShadow.Radius);
    out.I32(o.SoftShadow.OffsetX);
    out.I32(o.SoftShadow.OffsetY);
    out.I32(o.SoftShadow.Intensity);
    out.Str(o.StyleText);
    out.I32(o.BoxMarker);
    out.I32(o.PenColor);
    out.U8(o.PenStyle);
    out.I32(o.PenWidth);
    out.I32(o.BrushColor);
    out.U8(o.BrushStyle);
    out.U8(o.Options);
    out.I32(o.Alpha);
    out.U8(o.HighlightLayer);
    if (o.Kind == vokLINELABEL) {
        out.I32(o.LabelColor);
        out.U8(o.LabelByte1);
        out.U8(o.LabelByte2);
    }
    out.U8(o.SpareByte);
    out.U8(o.LineEnds);
    out.I32(o.SpareInt1);
    out.I32(o.SpareInt2);
    switch (o.Kind) {
    case vokARC:
        out.F64(o.ArcStart);
        out.F64(o.ArcEnd);
        break;
    case vokBITMAP:
        out.I32(o.BitmapIndex);
        out.U8(o.BitmapFrame);
        break;
    case vokTEXT:
    case vokLINELABEL:
        out.U8(o.TextAlign);
        out.U8(o.TextAutoSize);
        out.Str(o.Text.value_or(std::string()));
        WriteFont(out, o.LogFont);
        out.I32(int32_t(o.CurvePoints.size()));
        if (!o.CurvePoints.empty()) {
            for (const TPxVPointF &p : o.CurvePoints) {
                out.F64(p.x);
                out.F64(p.y);
            }
            out.I32(o.CurveCharAngle);
        }
        break;
    case vokMEMO: {
        const int32_t n = o.TextLength();
        out.Str(o.Text.value_or(std::string()));
        WriteFont(out, o.LogFont);
        // A memo never edited has no formats: zero indexes and no records.
        for (int32_t k = 0; k < n; ++k)
            out.I32(o.HasCharData() && size_t(k) < o.CharFormatIndex.size() ? o.CharFormatIndex[size_t(k)] : 0);
        out.I32(int32_t(o.CharFormats.size()));
        for (const TPxCharFormatRec &r : o.CharFormats)
            out.Raw(r.Bytes.data(), r.Bytes.size());
        out.U8(o.UniformFormat);
        out.U8(o.TextAutoSize);
        out.I32(o.LineSpacing);
        out.I32(o.TextBorderColor);
        out.U8(o.TextBorderStyle);
        out.U8(o.TextAlign);
        out.I32(o.FixedCharHeight);
        out.I32(o.TailX);
        out.I32(o.TailY);
        out.I32(o.TailSide);
        out.F64(o.TailBaseFrom);
        out.F64(o.TailBaseTo);
        out.U8(o.TailBaseFixed);
        out.U8(o.Tail2Enabled);
        out.I32(o.Tail2X);
        out.I32(o.Tail2Y);
        out.I32(o.Tail2Side);
        out.F64(o.Tail2BaseFrom);
        out.F64(o.Tail2BaseTo);
        out.U8(o.Tail2BaseFixed);
        break;
    }
    case vokRULER:
        out.U8(o.RulerUnit);
        out.U8(o.RulerType);
        WriteFont(out, o.LogFont);
        break;
    case vokPOLYLINE:
        out.I32(int32_t(o.Points.size()));
        for (const TPxVPoint &p : o.Points) {
            out.I32(p.x);
            out.I32(p.y);
        }
        out.I32(o.PointsBox.x1);
        out.I32(o.PointsBox.y1);
        out.I32(o.PointsBox.x2);
        out.I32(o.PointsBox.y2);
        out.U8(o.PolylineClosed);
        break;
    case vokANGLE:
        for (const TPxVPoint &p : o.AnglePoints) {
            out.I32(p.x);
            out.I32(p.y);
        }
        break;
    default:
        break;
    }
}

void ReadVectRecords(TVectBytesIn &in, uint8_t v, const TLogFont &defaultFont,
                     std::vector<TPxVObject> &out, std::vector<TVectImageSpan> *images, int depth)
{
    if (depth > kPxvMaxGroupDepth)
        throw EVectRead("groups nested too deep");
    TPxVObject o;
    o.HighlightLayer = false;
    o.UniformFormat = true;
    o.BitmapFrame = false;
    if (v >= '<')
        in.I32(); // the writer's slot number
    o.X1 = in.I32();
    o.Y1 = in.I32();
    o.X2 = in.I32();
    o.Y2 = in.I32();
    o.Kind = in.U8();
    if (o.Kind > kPxVLastKind)
        throw EVectRead("unknown kind");
    if (v >= '=') {
        o.SoftShadow.Enabled = in.Bool();
        o.SoftShadow.Radius = in.F64();
        o.SoftShadow.OffsetX = in.I32();
        o.SoftShadow.OffsetY = in.I32();
        o.SoftShadow.Intensity = in.I32();
    } else {
        o.SoftShadow = TPxVSoftShadow{false, 3.0, 2, 2, 100};
    }
    o.StyleText = Terminated(in.Str());
    o.BoxMarker = in.I32();
    o.PenColor = in.I32();
    o.PenStyle = in.U8();
    o.PenWidth = in.I32();
    o.BrushColor = in.I32();
    o.BrushStyle = in.U8();
    o.Options = in.U8();
    o.Alpha = v >= '=' ? in.I32() : 255;
    if (v >= 0x40)
        o.HighlightLayer = in.Bool();
    int32_t groupCount = 0;
    if (o.Kind == vokNONE)
        groupCount = in.I32();
    if (o.Kind == vokLINELABEL) {
        o.LabelColor = in.I32();
        o.LabelByte1 = in.U8();
        o.LabelByte2 = in.U8();
    }
    o.SpareByte = in.U8();
    o.LineEnds = in.U8();
    o.SpareInt1 = in.I32();
    o.SpareInt2 = in.I32();

    switch (o.Kind) {
    case vokNONE: {
        // A group header adds no object; its members follow as records of their own.
        constexpr size_t kSmallestRecord = 4 * 4 + 1 + 4 + 4 + 4 + 1 + 4 + 4 + 1 + 1 + 1 + 1 + 4 + 4;
        if (groupCount < 0 || size_t(groupCount) > in.Left() / kSmallestRecord)
            throw EVectRead("group count beyond the bytes left");
        for (int32_t k = 0; k < groupCount; ++k)
            ReadVectRecords(in, v, defaultFont, out, images, depth + 1);
        return;
    }
    case vokARC:
        o.ArcStart = in.F64();
        o.ArcEnd = in.F64();
        break;
    case vokBITMAP:
        o.BitmapIndex = in.I32();
        if (v >= 'B')
            o.BitmapFrame = in.Bool();
        if (images) {
            o.BitmapIndex = -1;
            static const uint8_t sig[4] = {0x89, 'P', 'N', 'G'};
            if (in.Left() >= 4 && std::memcmp(in.Pos(), sig, 4) == 0) {
                const size_t len = PngImageLength(in.Pos(), in.Left());
                if (len == 0)
                    throw EVectRead("image cut short");
                o.BitmapIndex = int32_t(images->size());
                images->push_back({in.Pos(), len, false});
                in.Skip(len);
            }
        }
        break;
    case vokTEXT:
    case vokLINELABEL: {
        if (v >= '4')
            o.TextAlign = in.U8();
        if (v >= '9')
            o.TextAutoSize = in.Bool();
        o.Text = Terminated(in.Str());
        o.LogFont = ReadFont(in);
        o.CurveCharAngle = -10;
        if (v >= '?') {
            const int32_t c = in.I32();
            if (c > 0) {
                if (size_t(c) > in.Left() / 16)
                    throw EVectRead("curve beyond the bytes left");
                o.CurvePoints.resize(size_t(c));
                for (TPxVPointF &p : o.CurvePoints) {
                    p.x = in.F64();
                    p.y = in.F64();
                }
                o.CurveCharAngle = in.I32();
            }
        }
        break;
    }
    case vokMEMO: {
        const std::string raw = in.Str();
        const int32_t n = int32_t(raw.size());
        if (n > 0)
            o.Text = Terminated(raw);
        o.LogFont = ReadFont(in);
        if (size_t(n) > in.Left() / 4)
            throw EVectRead("indexes beyond the bytes left");
        std::vector<int32_t> index(static_cast<size_t>(n));
        for (int32_t &k : index)
            k = in.I32();
        const int32_t m = in.Count(TPxCharFormatRec::kBytes);
        o.CharFormats.resize(size_t(m));
        for (TPxCharFormatRec &r : o.CharFormats)
            in.Raw(r.Bytes.data(), r.Bytes.size());
        if (m > 0) {
            index.resize(size_t(o.TextLength()));
            // An index past the records would point nowhere: it takes the first format.
            for (int32_t &k : index)
                if (k < 0 || k >= m)
                    k = 0;
            o.CharFormatIndex = std::move(index);
        }
        o.UniformFormat = in.Bool();
        o.TextAutoSize = in.Bool();
        o.LineSpacing = in.I32();
        o.TextBorderColor = in.I32();
        o.TextBorderStyle = in.U8();
        o.TextAlign = in.U8();
        o.FixedCharHeight = in.I32();
        o.TailX = in.I32();
        o.TailY = in.I32();
        o.TailSide = in.I32();
        o.TailBaseFrom = in.F64();
        o.TailBaseTo = in.F64();
        o.TailBaseFixed = in.Bool();
        o.Tail2Enabled = in.Bool();
        o.Tail2X = in.I32();
        o.Tail2Y = in.I32();
        o.Tail2Side = in.I32();
        o.Tail2BaseFrom = in.F64();
        o.Tail2BaseTo = in.F64();
        o.Tail2BaseFixed = in.Bool();
        break;
    }
    case vokRULER:
        if (v >= '5') {
            o.RulerUnit = in.U8();
            o.RulerType = in.U8();
            if (v >= 'A')
                o.LogFont = ReadFont(in);
        }
        if (v < 'A') {
            TLogFont f = defaultFont;
            f.Height = 12;
            f.SetFaceName("Arial");
            o.LogFont = f;
        }
        if (o.RulerUnit > kPxLastUnit)
            o.RulerUnit = pxuPIXELS;
        break;
    case vokPOLYLINE:
        if (v >= '8') {
            const int32_t p = in.Count(8);
            o.Points.resize(size_t(p));
            for (TPxVPoint &pt : o.Points) {
                pt.x = in.I32();
                pt.y = in.I32();
            }
            o.PointsBox.x1 = in.I32();
            o.PointsBox.y1 = in.I32();
            o.PointsBox.x2 = in.I32();
            o.PointsBox.y2 = in.I32();
            if (v >= ';')
                o.PolylineClosed = in.Bool();
        }
        break;
    case vokANGLE:
        if (v >= ':')
            for (TPxVPoint &p : o.AnglePoints) {
                p.x = in.I32();
                p.y = in.I32();
            }
        break;
    default:
        break;
    }
    out.push_back(std::move(o));
}

size_t PngImageLength(const uint8_t *p, size_t size)
{
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size < 8 || std::memcmp(p, sig, 8) != 0)
        return 0;
    size_t pos = 8;
    while (size - pos >= 12) {
        const uint32_t len = pxbytes::BE32(p + pos);
        if (len > size - pos - 12)
            return 0;
        const bool end = std::memcmp(p + pos + 4, "IEND", 4) == 0;
        pos += 12 + size_t(len);
        if (end)
            return pos;
    }
    return 0;
}

namespace {

// Deflate turns one byte into at most about 1,032, and BMP's run coding one byte into at most
// 128 pixels; the slack is what headers and short pictures may add. The same figures as the
// image readers use for a single file.
constexpr double kDeflateMostExpansion = 1040.0;
constexpr double kRunCodingMostPixels = 128.0;
constexpr double kHoldSlack = 65536.0;

// What one picture's header claims (pixels, and the decoded data its bytes must hold) and the
// most its bytes can hold; false for a header that cannot be read.
bool ImageClaim(const TVectImageSpan &im, int64_t &pixels, double &need, double &hold)
{
    if (!im.Bmp) {
        if (im.Size < 8 + 8 + 13 || std::memcmp(im.Data + 12, "IHDR", 4) != 0)
            return false;
        const int64_t w = pxbytes::BE32(im.Data + 16), h = pxbytes::BE32(im.Data + 20);
        const int depth = im.Data[24], colour = im.Data[25];
        const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
        if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX || depth == 0 || depth > 16)
            return false;
        pixels = w * h;
        // Rows of the file's own samples, each with its filter byte.
        need = (double(w) * channels * depth + 7) / 8 + 1;
        need *= double(h);
        hold = double(im.Size) * kDeflateMostExpansion;
    } else {
        if (im.Size < 26)
            return false;
        const int64_t w = int32_t(pxbytes::LE32(im.Data + 18)), h = int32_t(pxbytes::LE32(im.Data + 22));
        if (w == 0 || h == 0)
            return false;
        pixels = std::llabs(w) * std::llabs(h);
        need = double(pixels);
        hold = double(im.Size) * kRunCodingMostPixels;
    }
    // An old store's alpha plane is one byte a pixel out of its own zlib stream.
    if (im.Alpha) {
        need += double(pixels);
        hold += double(im.AlphaSize) * kDeflateMostExpansion;
    }
    return true;
}

} // namespace

bool EmbeddedImagesFit(const std::vector<TVectImageSpan> &images, int64_t maxPixels)
{
    int64_t pixels = 0;
    double need = 0, hold = kHoldSlack;
    for (const TVectImageSpan &im : images) {
        int64_t p = 0;
        double n = 0, h = 0;
        if (!ImageClaim(im, p, n, h) || p > maxPixels - pixels)
            return false;
        pixels += p;
        need += n;
        hold += h;
    }
    return need <= hold;
}

bool DecodeEmbeddedImage(const uint8_t *p, size_t size, bool bmp, int64_t maxPixels, TPxBitmap &out)
{
    if (!bmp) {
        // The size is checked before anything is allocated for it.
        if (size < 8 + 8 + 13 || std::memcmp(p + 12, "IHDR", 4) != 0)
            return false;
        const int64_t w = pxbytes::BE32(p + 16), h = pxbytes::BE32(p + 20);
        // Divided, not multiplied: two 32-bit sides overflow a 64-bit product.
        if (w <= 0 || h <= 0 || w > maxPixels / h)
            return false;
    } else {
        if (size < 26)
            return false;
        const int64_t w = int32_t(pxbytes::LE32(p + 18)), h = int32_t(pxbytes::LE32(p + 22));
        if (w == 0 || h == 0 || std::llabs(w) * std::llabs(h) > maxPixels)
            return false;
    }
    out.Free();
    TPicIO io(&out);
    TPxReadOnlyMemoryStream s(p, size);
    try {
        io.LoadFromStreamFormat(s, bmp ? pxftBMP : pxftPNG);
    } catch (const std::exception &) {
        return false;
    }
    return !io.Aborting && !out.Empty();
}

std::vector<uint8_t> EncodePng(const TPxBitmap &bmp)
{
    TPxMemoryStream s;
    const int64_t pixels = int64_t(bmp.Width()) * bmp.Height();
    // A large picture gets its room at once instead of growing the buffer step by step.
    if (pixels > 1'500'000)
        s.Data().reserve(size_t(PxRowStride(bmp.Width(), px24bit)) * size_t(bmp.Height()) + 4096);
    // The PNG writer reads the picture only.
    TPicIO io(const_cast<TPxBitmap *>(&bmp));
    try {
        io.SaveToStream(s, pxftPNG);
    } catch (const std::exception &) {
        return {};
    }
    if (io.Aborting)
        return {};
    return std::move(s.Data());
}
