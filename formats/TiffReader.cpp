#include "formats/TiffReader.h"

#include "formats/Exif.h"

#include "formats/Codecs.h"
#include "formats/PicIO.h"
#include "formats/LzwHooks.h"
#include "formats/TiffLzw.h"
#include "formats/TiffPixels.h"
#include "formats/TiffTags.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

uint8_t CompressionCode(uint32_t c, uint32_t t4)
{
    switch (c) {
    case 1: return 0;
    case 2: return 1;
    case 3: return (t4 & 1) ? 3 : 2;
    case 4: return 4;
    case 5: return 5;
    case 6: return 6;
    case 7: return 7;
    case 32773: return 8;
    default: return 9;
    }
}

std::string Bytes4(const TIFFTagDirectory &d, uint16_t tag)
{
    int i = d.FindTIFFTag(tag);
    if (i < 0)
        return {};
    const TIFFTagEntry &e = d.Entries[size_t(i)];
    if (e.DataSize() > 4)
        return {};
    return std::string(reinterpret_cast<const char *>(e.Raw), size_t(std::min<uint64_t>(e.DataSize(), 4)));
}

// The camera maker note: its directory converted to Intel order with the out-of-line values
// copied behind it, so the tags handler can read it on its own.
void ReadTIFFMakerNote(const TIFFTagDirectory &d, TPxTagsHandler &h)
{
    h.Clear();
    std::vector<uint8_t> b = d.GetTIFFTagBytes(37500);
    if (b.size() < 2)
        return;
    uint16_t n = d.U16(b.data());
    if (n > 256 || b.size() < 2 + size_t(n) * 12)
        return;
    std::vector<uint8_t> out(2);
    PutLE16(out.data(), n);
    std::vector<std::vector<uint8_t>> entries;
    std::vector<std::vector<uint8_t>> values;
    int64_t streamSize = d.Stream ? d.Stream->Size() : 0;
    for (uint16_t i = 0; i < n; ++i) {
        const uint8_t *p = b.data() + 2 + size_t(i) * 12;
        TIFFTagEntry e;
        e.Tag = d.U16(p);
        e.Type = d.U16(p + 2);
        e.Count = d.U32(p + 4);
        e.Value = d.U32(p + 8);
        if (e.Type > 12)
            return;
        std::vector<uint8_t> ent(12);
        PutLE16(&ent[0], e.Tag);
        PutLE16(&ent[2], e.Type);
        PutLE32(&ent[4], e.Count);
        std::vector<uint8_t> val;
        if (e.DataSize() > 4) {
            uint64_t end = uint64_t(d.Base) + e.Value + e.DataSize();
            if (end > uint64_t(streamSize) || int64_t(e.Count) >= streamSize)
                continue; // values outside the stream: the entry is dropped
            val.resize(size_t(e.DataSize()));
            d.ReadAt(e.Value, val.data(), val.size());
        } else {
            // Inline values keep their bytes; a SHORT is re-ordered for Intel.
            std::memcpy(&ent[8], p + 8, 4);
            if (!d.Intel && (e.Type == tiffSHORT || e.Type == tiffSSHORT)) {
                for (uint32_t k = 0; k < e.Count && k < 2; ++k)
                    std::swap(ent[8 + 2 * k], ent[9 + 2 * k]);
            } else if (!d.Intel && (e.Type == tiffLONG || e.Type == tiffSLONG || e.Type == tiffFLOAT)) {
                std::reverse(ent.begin() + 8, ent.end());
            }
        }
        entries.push_back(std::move(ent));
        values.push_back(std::move(val));
    }
    PutLE16(out.data(), uint16_t(entries.size()));
    uint32_t at = uint32_t(2 + entries.size() * 12);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!values[i].empty()) {
            PutLE32(&entries[i][8], at);
            at += uint32_t(values[i].size());
        }
        out.insert(out.end(), entries[i].begin(), entries[i].end());
    }
    for (const auto &v : values)
        out.insert(out.end(), v.begin(), v.end());
    h.Data.WriteBuffer(out.data(), int64_t(out.size()));
    h.Data.SetPosition(0);
    h.LittleEndian = true;
    h.LoadTagDirectory();
}

void ReadEXIFFields(const TIFFTagDirectory &main, const TIFFTagDirectory *exif, TIOParams &p)
{
    auto str = [](const TIFFTagDirectory &d, uint16_t t, std::string &f) {
        if (d.HasTag(t))
            f = d.GetTIFFTagString(t);
    };
    auto wide = [](const TIFFTagDirectory &d, uint16_t t, std::u16string &f) {
        if (d.HasTag(t))
            f = d.GetTIFFTagWideString(t);
    };
    auto rat = [](const TIFFTagDirectory &d, uint16_t t, double &f) {
        if (d.HasTag(t))
            f = d.GetTIFFTagRational(t);
    };
    auto val = [](const TIFFTagDirectory &d, uint16_t t, int32_t &f) {
        if (d.HasTag(t))
            f = int32_t(d.GetTIFFTagValue(t, 0));
    };
    str(main, 271, p.EXIFMake);
    str(main, 272, p.EXIFModel);
    val(main, 296, p.EXIFResolutionUnit);
    str(main, 305, p.EXIFSoftware);
    str(main, 306, p.EXIFDateTime);
    str(main, 315, p.EXIFArtist);
    for (uint32_t i = 0; i < 2; ++i)
        if (main.HasTag(318))
            p.EXIFWhitePoint[i] = main.GetTIFFTagRationalAt(318, i);
    for (uint32_t i = 0; i < 6; ++i)
        if (main.HasTag(319))
            p.EXIFPrimaryChromaticities[i] = main.GetTIFFTagRationalAt(319, i);
    for (uint32_t i = 0; i < 3; ++i)
        if (main.HasTag(529))
            p.EXIFYCbCrCoefficients[i] = main.GetTIFFTagRationalAt(529, i);
    val(main, 531, p.EXIFYCbCrPositioning);
    for (uint32_t i = 0; i < 6; ++i)
        if (main.HasTag(532))
            p.EXIFReferenceBlackWhite[i] = main.GetTIFFTagRationalAt(532, i);
    str(main, 33432, p.EXIFCopyright);
    wide(main, 40091, p.EXIFXPTitle);
    wide(main, 40092, p.EXIFXPComment);
    wide(main, 40093, p.EXIFXPAuthor);
    wide(main, 40094, p.EXIFXPKeywords);
    wide(main, 40095, p.EXIFXPSubject);
    if (!exif)
        return;
    const TIFFTagDirectory &e = *exif;
    rat(e, 33434, p.EXIFExposureTime);
    rat(e, 33437, p.EXIFFNumber);
    val(e, 34850, p.EXIFExposureProgram);
    if (e.HasTag(34855)) {
        p.EXIFISOSpeedRatings[0] = int32_t(e.GetTIFFTagInteger(34855, 0));
        p.EXIFISOSpeedRatings[1] = int32_t(e.GetTIFFTagInteger(34855, 1));
    }
    if (e.HasTag(36864))
        p.EXIFVersion = Bytes4(e, 36864);
    str(e, 36867, p.EXIFDateTimeOriginal);
    str(e, 36868, p.EXIFDateTimeDigitized);
    rat(e, 37122, p.EXIFCompressedBitsPerPixel);
    rat(e, 37377, p.EXIFShutterSpeedValue);
    rat(e, 37378, p.EXIFApertureValue);
    rat(e, 37379, p.EXIFBrightnessValue);
    rat(e, 37380, p.EXIFExposureBiasValue);
    rat(e, 37381, p.EXIFMaxApertureValue);
    rat(e, 37382, p.EXIFSubjectDistance);
    val(e, 37383, p.EXIFMeteringMode);
    val(e, 37384, p.EXIFLightSource);
    val(e, 37385, p.EXIFFlash);
    rat(e, 37386, p.EXIFFocalLength);
    str(e, 37520, p.EXIFSubsecTime);
    str(e, 37521, p.EXIFSubsecTimeOriginal);
    str(e, 37522, p.EXIFSubsecTimeDigitized);
    if (e.HasTag(40960))
        p.EXIFFlashPixVersion = Bytes4(e, 40960);
    val(e, 40961, p.EXIFColorSpace);
    val(e, 40962, p.EXIFImageWidth);
    val(e, 40963, p.EXIFImageHeight);
    str(e, 40964, p.EXIFRelatedSoundFile);
    rat(e, 41486, p.EXIFFocalPlaneXResolution);
    rat(e, 41487, p.EXIFFocalPlaneYResolution);
    val(e, 41488, p.EXIFFocalPlaneResolutionUnit);
    rat(e, 41493, p.EXIFExposureIndex);
    val(e, 41495, p.EXIFSensingMethod);
    // One UNDEFINED byte in camera files, whatever the byte order.
    for (auto [tag, field] : {std::pair<uint16_t, int32_t *>{41728, &p.EXIFFileSource}, {41729, &p.EXIFSceneType}}) {
        if (!e.HasTag(tag))
            continue;
        if (e.GetTIFFTagType(tag) == tiffUNDEFINED || e.GetTIFFTagType(tag) == tiffBYTE) {
            std::vector<uint8_t> b = e.GetTIFFTagBytes(tag, 4);
            *field = b.empty() ? 0 : b[0];
        } else {
            *field = int32_t(e.GetTIFFTagValue(tag, 0));
        }
    }
    if (e.HasTag(37510)) {
        std::vector<uint8_t> b = e.GetTIFFTagBytes(37510, 0x100000);
        std::string all(b.begin(), b.end());
        p.EXIFUserCommentCode = all.substr(0, std::min<size_t>(8, all.size()));
        std::string rest = all.size() > 8 ? all.substr(8) : std::string();
        while (!rest.empty() && (rest.back() == '\0' || rest.back() == ' '))
            rest.pop_back();
        p.EXIFUserComment = rest;
        while (!p.EXIFUserCommentCode.empty() && p.EXIFUserCommentCode.back() == '\0')
            p.EXIFUserCommentCode.pop_back();
    }
    if (e.HasTag(37500))
        ReadTIFFMakerNote(e, p.EXIFMakerNote);
}

// The fax norm stores pages at half the vertical resolution: repeat rows to square pixels.
void StretchRows(TPxBitmap &bmp, int newHeight)
{
    TPxBitmap out;
    if (!out.Allocate(bmp.Width(), newHeight, bmp.PixelFormat()))
        return;
    out.Palette = bmp.Palette;
    size_t n = std::min(out.RowLen(), bmp.RowLen());
    for (int y = 0; y < newHeight; ++y)
        std::memcpy(out.Scanline(y), bmp.Scanline(int(int64_t(y) * bmp.Height() / newHeight)), n);
    bmp = std::move(out);
}

TPxTIFFLZWDecoder LZWDecoderOf(const TIOParams *p)
{
    if (p && p->TIFFLZWDecoder)
        return p->TIFFLZWDecoder;
    return DefaultTIFFLZWDecoder();
}

// Whether the strips or tiles present can hold the page at all, by the most any compression
// expands: a tiny file that claims a huge picture fails before the picture is allocated.
bool DataCanFillPage(const TTIFFVars &v, TPxStream &stream)
{
    int64_t size = 0;
    try {
        size = stream.Size();
    } catch (...) {
        return false;
    }
    const bool tiles = v.TileWidth > 0 && v.TileLength > 0;
    const std::vector<uint32_t> &offs = tiles && !v.TileOffsets.empty() ? v.TileOffsets : v.StripOffsets;
    const std::vector<uint32_t> &counts = tiles && !v.TileOffsets.empty() ? v.TileByteCounts : v.StripByteCounts;
    double have = 0;
    for (size_t i = 0; i < offs.size(); ++i) {
        const int64_t at = v.Base + int64_t(offs[i]);
        if (at >= size)
            continue;
        const int64_t rest = size - at;
        have += double(i < counts.size() && counts[i] > 0 ? std::min<int64_t>(counts[i], rest) : rest);
    }
    const double pixels = double(v.Width) * double(v.Height);
    const double bytes = pixels * double(v.Samples) * double(v.Bits) / 8.0;
    switch (v.Compression) {
    case 1: return have >= bytes;
    case 32773: return have * 64.0 + 1024.0 >= bytes; // a 2-byte run gives 128
    case 5: return have * 1400.0 + 65536.0 >= bytes;  // LZW: strings grow by one a code
    case 8:
    case 32946: return have * 1040.0 + 65536.0 >= bytes;
    case 2:
    case 3:
    case 4: return have * 8.0 + 64.0 >= double(v.Height); // a row takes a bit at least
    case 7: return have * 8.0 * 64.0 + 65536.0 >= pixels; // a block of 8 x 8 takes a bit at least
    default: return true;
    }
}

} // namespace

void TIFFApplyOrientation(TPxBitmap &b, int o)
{
    // One rule for TIFF and EXIF (5 is the transposed, 7 the transversed storage).
    ApplyEXIFOrientation(b, o);
}

int ReadTIFFImage(TPxBitmap *bitmap, TPxStream &stream, TIOParams *params, TPxProgressRec &progress,
                  bool paramsOnly, bool baseAtCurrent, bool ignoreAlpha, bool thumbnail)
{
    TIFFTagDirectory dir;
    dir.Stream = &stream;
    dir.Base = baseAtCurrent ? stream.Position() : 0;
    uint32_t first = 0;
    if (!ReadTIFFHeader(stream, dir.Intel, first)) {
        progress.Abort();
        return 0;
    }
    if (first == 0)
        return 0;
    int wanted = params ? params->TIFFImageIndex : -1;
    int count = 0;
    bool found = ReadTIFFDirectory(wanted, first, dir, count);
    if (params)
        params->SetImageCount(count);
    if (!found || !params)
        return count;
    TIOParams &p = *params;

    // EXIF directory, its offsets counted like the page's.
    TIFFTagDirectory exif;
    bool haveExif = false;
    uint32_t exifAt = dir.GetTIFFTagValue(34665, 0);
    if (exifAt > 0) {
        exif.Stream = &stream;
        exif.Base = dir.Base;
        exif.Intel = dir.Intel;
        haveExif = exif.ReadEntries(exifAt);
        p.EXIFPresent = true;
    }

    TTIFFVars v;
    v.Stream = &stream;
    v.Base = dir.Base;
    v.Intel = dir.Intel;
    v.Params = params;
    v.IgnoreAlpha = ignoreAlpha;
    v.Width = dir.GetTIFFTagValue(256, 0);
    v.Height = dir.GetTIFFTagValue(257, 0);
    v.Samples = dir.GetTIFFTagValue(277, 1);
    if (dir.GetTIFFTagCount(258) > 1) {
        std::vector<uint32_t> bits = dir.GetTIFFTagArray(258, 64);
        for (uint32_t b : bits)
            if (uint16_t(b) != uint16_t(bits[0])) {
                progress.Abort();
                return count;
            }
        v.Bits = bits.empty() ? 1 : bits[0];
    } else {
        v.Bits = dir.GetTIFFTagValue(258, 1);
    }
    v.RowsPerStrip = dir.GetTIFFTagValue(278, 0xFFFFFFFF);
    if (v.RowsPerStrip == 0xFFFFFFFF || v.RowsPerStrip == 0)
        v.RowsPerStrip = v.Height;
    uint32_t tw = dir.GetTIFFTagValue(322, 0xFFFFFFFF), tl = dir.GetTIFFTagValue(323, 0xFFFFFFFF);
    bool tiled = dir.HasTag(322) || dir.HasTag(323);
    v.Photometric = uint16_t(dir.GetTIFFTagValue(262, 2));
    v.Planar = uint16_t(dir.GetTIFFTagValue(284, 1));
    v.Orientation = uint16_t(dir.GetTIFFTagValue(274, 1));
    v.Compression = uint16_t(dir.GetTIFFTagValue(259, 1));
    v.Predictor = dir.GetTIFFTagValue(317, 1);
    uint32_t resUnit = dir.GetTIFFTagValue(296, 2);
    double xres = dir.GetTIFFTagRational(282), yres = dir.GetTIFFTagRational(283);
    v.T4Options = dir.GetTIFFTagValue(292, 0);
    v.FillOrder = dir.GetTIFFTagValue(266, 1);
    double xpos = dir.GetTIFFTagRational(286), ypos = dir.GetTIFFTagRational(287);
    v.Software = dir.GetTIFFTagString(305);
    v.JPEGProc = dir.GetTIFFTagValue(512, 0);
    v.JPEGIFOffset = dir.GetTIFFTagValue(513, 0);
    v.ExtraSamples = dir.GetTIFFTagValue(338, 0);
    if (v.Samples == 1 && v.Bits == 1 && v.Compression >= 1 && v.Compression <= 4 && v.Photometric == 2)
        v.Photometric = 0;

    p.BitsPerSample = int32_t(v.Bits);
    p.SamplesPerPixel = int32_t(v.Samples);
    p.Width = int32_t(std::min<uint32_t>(v.Width, INT32_MAX));
    p.Height = int32_t(std::min<uint32_t>(v.Height, INT32_MAX));
    p.SetTIFFOrientation(v.Orientation);
    p.SetEXIFOrientation(v.Orientation);
    p.TIFFCompression = CompressionCode(v.Compression, v.T4Options);
    if (v.Photometric <= 6)
        p.TIFFPhotometric = uint8_t(v.Photometric);
    else if (v.Photometric == 8)
        p.TIFFPhotometric = 7;
    p.TIFFPlanarConfig = int32_t(v.Planar);
    p.TIFFDocumentName = dir.GetTIFFTagString(269);
    p.TIFFImageDescription = dir.GetTIFFTagString(270);
    p.TIFFPageName = dir.GetTIFFTagString(285);
    p.TIFFPageNumber = int32_t(dir.GetTIFFTagInteger(297, 0));
    p.TIFFPageCount = int32_t(dir.GetTIFFTagInteger(297, 1));
    p.TIFFFillOrder = int32_t(v.FillOrder);

    // Colour map: all reds, then greens, then blues.
    bool cut = false;
    if (dir.HasTag(320) && v.Bits >= 1 && v.Bits <= 16) {
        uint32_t n = 1u << v.Bits;
        std::vector<uint32_t> cm = dir.GetTIFFTagArray(320, 3 * n);
        // A map that runs past the end of the file is a cut file, not a dark palette.
        cut = cm.size() < std::min<uint64_t>(dir.GetTIFFTagCount(320), 3 * uint64_t(n));
        cm.resize(size_t(3) * n, 0);
        uint32_t mx = *std::max_element(cm.begin(), cm.end());
        int shift = mx < 256 ? 0 : 8;
        v.Palette.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            v.Palette[i] = PxRGB(uint8_t(cm[i] >> shift), uint8_t(cm[n + i] >> shift), uint8_t(cm[2 * n + i] >> shift));
        p.SetColorMap(v.Palette.data(), int(n));
    } else {
        p.SetColorMap(nullptr, 0);
    }

    // Metadata.
    ReadEXIFFields(dir, haveExif ? &exif : nullptr, p);
    if (dir.HasTag(33723)) {
        std::vector<uint8_t> b = dir.GetTIFFTagBytes(33723);
        p.IPTCInfo.DecodeRecords(b.data(), b.size());
    } else {
        p.IPTCInfo.RemoveAll();
        p.IPTCInfo.UserChanged = false;
    }
    p.XMPPacket.clear();
    uint16_t xmpType = dir.GetTIFFTagType(700);
    if (xmpType == tiffBYTE || xmpType == tiffUNDEFINED) {
        std::vector<uint8_t> b = dir.GetTIFFTagBytes(700);
        p.XMPPacket.assign(b.begin(), b.end());
    }
    if (dir.HasTag(32932))
        p.GetImagingAnnotations().Data = dir.GetTIFFTagBytes(32932);
    if (dir.HasTag(34675))
        p.GetSourceICCProfile().Data = dir.GetTIFFTagBytes(34675);

    double f = resUnit == 3 ? 2.54 : 1.0;
    // Clamped first: a hostile rational must not overflow the conversion.
    auto toInt = [](double d) { return std::isfinite(d) ? int(std::clamp(std::trunc(d), -2147483647.0, 2147483647.0)) : 0; };
    int dx = toInt(xres * f), dy = toInt(yres * f);
    p.SetDpiX(dx > 0 ? dx : kPxDefaultDpi);
    p.SetDpiY(dy > 0 ? dy : kPxDefaultDpi);
    p.TIFFXPos = toInt(xpos * f);
    p.TIFFYPos = toInt(ypos * f);

    // Checks.
    if ((v.Width == 0 || v.Height == 0) && !thumbnail) {
        progress.Abort();
        return count;
    }
    v.LZW = LZWDecoderOf(params);
    if (v.Compression == 5 && !v.LZW) {
        progress.Abort();
        return count;
    }
    if (paramsOnly)
        return count;
    if (cut) {
        progress.Abort();
        return count;
    }
    // Layouts beyond 16 samples of 16 bits exist in no picture we can show; refusing them
    // also bounds every row buffer.
    if (v.Samples == 0 || v.Samples > 16 || v.Bits == 0 || v.Bits > 16) {
        progress.Abort();
        return count;
    }
    // An old-style JPEG page (EXIF thumbnails are) may carry no size: the JPEG stream has it.
    const bool oldJPEG = (v.Compression == 6 || v.JPEGIFOffset != 0) && v.JPEGProc <= 1 && v.Compression != 7;
    if (!bitmap || (!oldJPEG && (v.Width == 0 || v.Height == 0)) ||
        v.Width > INT32_MAX || v.Height > INT32_MAX || int64_t(v.Width) * v.Height > kPxMaxReadPixels) {
        progress.Abort();
        return count;
    }
    if (thumbnail && (v.Width > 400 || v.Height > 400)) {
        progress.Abort();
        return count;
    }
    if (oldJPEG) {
        v.StripOffsets = dir.GetTIFFTagArray(273);
        uint32_t len = dir.GetTIFFTagValue(514, 0);
        DecodeTIFFOldJPEG(v, *bitmap, progress, len);
        if (!progress.Aborted() && thumbnail && (bitmap->Width() > 400 || bitmap->Height() > 400))
            progress.Abort();
        if (!progress.Aborted()) {
            p.Width = bitmap->Width();
            p.Height = bitmap->Height();
            if (p.TIFFApplyOrientation)
                TIFFApplyOrientation(*bitmap, v.Orientation);
        }
        return count;
    }

    v.StripOffsets = dir.GetTIFFTagArray(273);
    v.StripByteCounts = dir.GetTIFFTagArray(279);
    v.TileOffsets = dir.GetTIFFTagArray(324);
    v.TileByteCounts = dir.GetTIFFTagArray(325);
    v.JPEGTables = dir.GetTIFFTagBytes(347, 0x100000);
    // Offsets, counts or tables that run past the end of the file: a cut file.
    auto whole = [&dir](uint16_t tag, size_t got) { return got >= std::min<uint64_t>(dir.GetTIFFTagCount(tag), 0x1000000); };
    if (!whole(273, v.StripOffsets.size()) || !whole(279, v.StripByteCounts.size()) ||
        !whole(324, v.TileOffsets.size()) || !whole(325, v.TileByteCounts.size()) ||
        (dir.HasTag(347) && v.JPEGTables.size() < std::min<uint64_t>(dir.GetTIFFTagCount(347), 0x100000))) {
        progress.Abort();
        return count;
    }
    if (tiled) {
        // Tiles must have a sane size; 16 M pixels per tile is far beyond any writer's.
        if (tw == 0 || tl == 0 || tw == 0xFFFFFFFF || tl == 0xFFFFFFFF || tw > 65536 || tl > 65536 ||
            uint64_t(tw) * tl > (uint64_t(1) << 24)) {
            progress.Abort();
            return count;
        }
        v.TileWidth = tw;
        v.TileLength = tl;
    }

    const bool native = p.NativePixelFormat;
    const uint32_t P = v.Photometric, S = v.Samples, B = v.Bits;
    TPxPixelFormat fmt = px24bit;
    if (B == 1 && S == 1 && P != 3)
        fmt = px1bit;
    else if (native) {
        if (B == 8 && S == 1 && P == 3)
            fmt = px8pal;
        else if (B == 8 && S == 1 && P == 1)
            fmt = px8gray;
        else if (B == 16 && S == 1 && P == 1)
            fmt = px16gray;
        else if ((B == 8 && S > 3 && P == 5) || (B == 16 && S == 4 && P == 5))
            fmt = pxCMYK;
        else if (B == 16 && S == 3 && P == 2)
            fmt = pxRGB48;
    }
    // Pages that would load blank are refused rather than shown as read.
    if ((!TIFFCompressionSupported(v.Compression) || !TIFFLayoutSupported(v, fmt))) {
        progress.Abort();
        return count;
    }
    if (v.Compression != 7 && P == 3 && v.Palette.empty()) {
        progress.Abort();
        return count;
    }
    if (v.StripOffsets.empty() && v.TileOffsets.empty()) {
        progress.Abort();
        return count;
    }

    if (!DataCanFillPage(v, stream)) {
        progress.Abort();
        return count;
    }

    // Every pixel is written below (all strips or tiles are there, or the read fails and the
    // bitmap is freed), so it is not cleared first; a thumbnail starts cleared.
    TPxBitmap &bmp = *bitmap;
    const bool allocated = thumbnail ? bmp.Allocate(int(v.Width), int(v.Height), fmt)
                                     : bmp.AllocateForWriting(int(v.Width), int(v.Height), fmt);
    if (!allocated) {
        progress.Abort();
        return count;
    }
    if (fmt == px8pal)
        bmp.Palette = v.Palette;
    if (fmt == px1bit)
        std::memset(bmp.Bits(), 0xFF, bmp.SizeInBytes());
    if (!ignoreAlpha && v.Compression != 7 &&
        ((S == 4 && v.ExtraSamples == 2) || (S == 2 && B == 8) || (S == 4 && P == 2))) {
        bmp.AlphaChannel(255);
        v.WantAlpha = true;
    }

    if (v.TileWidth > 0 && v.TileLength > 0 && (!v.TileOffsets.empty() || !v.StripOffsets.empty()))
        DecodeTIFFTiles(v, bmp, progress);
    else
        DecodeTIFFStrips(v, bmp, progress);
    if (progress.Aborted()) {
        bmp.Free(); // a failed read shows nothing, least of all memory never written
        return count;
    }
    if (TPxMask *m = bmp.AlphaChannelPtr())
        m->SyncFull();

    if (p.TIFFApplyOrientation)
        TIFFApplyOrientation(bmp, v.Orientation);

    if (!progress.Aborted() && B == 1 && p.DpiY > 10) {
        double r = double(p.DpiX) / double(p.DpiY);
        if (r >= 1.5 && r <= 3 && bmp.Width() > 4 && bmp.Height() > 4) {
            int nh = int(std::nearbyint(double(bmp.Height()) * p.DpiX / p.DpiY));
            StretchRows(bmp, nh);
            p.SetDpiY(p.DpiX);
            p.Width = bmp.Width();
            p.Height = bmp.Height();
        }
    }
    return count;
}

void TIFFReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                    TPxProgressRec &progress)
{
    ReadTIFFImage(&bitmap, stream, &params, progress, paramsOnly, true, paramsOnly, false);
}
