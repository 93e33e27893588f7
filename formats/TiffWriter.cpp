#include "formats/TiffWriter.h"

#include "formats/CcittFax.h"
#include "formats/Codecs.h"
#include "formats/LzwHooks.h"
#include "formats/PixelHelpers.h"
#include "formats/Quantizer.h"
#include "formats/TiffReader.h"
#include "formats/TiffTags.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

enum TClass { clGrey, clPalette, clRGB, clCMYK, clLab, clYCbCr };

// The palette of a 24-bit picture written with one sample, from the colour quantizer.
struct TPaletteMap {
    std::vector<TRGB> Colours;
    std::unique_ptr<TPxQuantizer> Q;
    bool Grey = false;

    void Build(const TPxBitmap &b, int max)
    {
        Colours.assign(size_t(max), TRGB{});
        Q = std::make_unique<TPxQuantizer>(b, Colours.data(), max, max);
        Grey = Q->IsGray();
    }
    int Index(TRGB c) const { return std::clamp(Q->ColorToIndex(c), 0, int(Colours.size()) - 1); }
};

struct TLayout {
    int Bits = 8;
    int Samples = 3;
    TClass Class = clRGB;
    uint16_t Compression = 1; // the TIFF code
    bool Predictor = false;
    bool G3TwoD = false;
    int JPEGColourSpace = 0;
    const TPxBitmap *Bmp = nullptr;
    TPaletteMap Pal;       // 24-bit pictures written with one sample
    bool PaletteFromBitmap = false;
};

// Row bytes of one picture row in the chosen layout.
void BuildRow(const TLayout &L, int y, std::vector<uint8_t> &out, const TIOParams *params)
{
    const TPxBitmap &b = *L.Bmp;
    const int w = b.Width();
    const size_t n = (size_t(w) * size_t(L.Bits) * size_t(L.Samples) + 7) / 8;
    out.assign(n, 0);
    const uint8_t *src = b.Scanline(y);
    auto putSample = [&](int x, int v) {
        // One sample per pixel: bytes, 16-bit little-endian, or packed from the top.
        if (L.Bits == 8) {
            out[size_t(x)] = uint8_t(v);
        } else if (L.Bits == 16) {
            out[size_t(x) * 2] = uint8_t(v);
            out[size_t(x) * 2 + 1] = uint8_t(v >> 8);
        } else {
            size_t bit = size_t(x) * size_t(L.Bits);
            int shift = 8 - L.Bits - int(bit & 7);
            out[bit >> 3] |= uint8_t(v << shift);
        }
    };
    switch (b.PixelFormat()) {
    case px1bit:
        std::memcpy(out.data(), src, n);
        return;
    case px8gray:
    case px8pal:
        for (int x = 0; x < w; ++x) {
            int v = src[x];
            if (L.Bits == 16)
                v *= 257;
            else if (L.Bits < 8)
                v >>= 8 - L.Bits;
            putSample(x, v);
        }
        return;
    case px16gray: {
        const uint16_t *s = reinterpret_cast<const uint16_t *>(src);
        for (int x = 0; x < w; ++x)
            putSample(x, L.Bits == 16 ? s[x] : s[x] >> (16 - L.Bits));
        return;
    }
    case pxRGB48: {
        const TRGB48 *s = reinterpret_cast<const TRGB48 *>(src);
        for (int x = 0; x < w; ++x) {
            uint16_t c[3] = {s[x].r, s[x].g, s[x].b};
            for (int k = 0; k < 3; ++k) {
                out[size_t(x) * 6 + size_t(k) * 2] = uint8_t(c[k]);
                out[size_t(x) * 6 + size_t(k) * 2 + 1] = uint8_t(c[k] >> 8);
            }
        }
        return;
    }
    case pxCMYK:
        std::memcpy(out.data(), src, std::min(n, size_t(w) * 4));
        return;
    case px24bit: {
        const TRGB *s = reinterpret_cast<const TRGB *>(src);
        switch (L.Class) {
        case clCMYK:
            PxConvertColors(src, pxlBGR, out.data(), params, w, pxlInvCMYK);
            for (uint8_t &v : out)
                v = uint8_t(255 - v);
            return;
        case clLab:
            PxConvertColors(src, pxlBGR, out.data(), params, w, pxlLab);
            return;
        case clGrey:
        case clPalette:
            for (int x = 0; x < w; ++x) {
                int v = L.Class == clGrey && !L.Pal.Q ? PxLuminance(s[x]) : L.Pal.Index(s[x]);
                if (L.Class == clGrey && L.Pal.Q)
                    v = L.Pal.Colours[size_t(v)].r; // a grey ramp: the entry's level
                if (L.Class == clGrey && L.Bits < 8)
                    v >>= 8 - L.Bits;
                if (L.Bits == 16)
                    v *= 257;
                putSample(x, v);
            }
            return;
        default:
            if (L.Predictor) {
                // The row in file order, then from the end each sample less the same sample
                // of the pixel before (still unchanged when it is read).
                CopySwapRedBlue(out.data(), src, size_t(w));
                uint8_t *o = out.data();
                for (size_t i = size_t(w) * 3; i-- > 3;)
                    o[i] = uint8_t(o[i] - o[i - 3]);
            } else {
                CopySwapRedBlue(out.data(), src, size_t(w));
            }
            return;
        }
    }
    default:
        return;
    }
}

// ---- JPEG strips through libjpeg ----

struct TJpegErr {
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
};
void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<TJpegErr *>(cinfo->err)->Jump, 1); }
void JpegSilence(j_common_ptr, int) {}

// One complete JPEG stream of the picture. `space`: 0 RGB, 1 grey, 2 YCbCr, 3 CMYK.
bool EncodeJPEG(const TPxBitmap &b, int space, int quality, int subsampling, std::vector<uint8_t> &out,
                int &hs, int &vs)
{
    unsigned char *mem = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct cinfo;
    TJpegErr err;
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = JpegErrorExit;
    err.Mgr.emit_message = JpegSilence;
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        free(mem);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = JDIMENSION(b.Width());
    cinfo.image_height = JDIMENSION(b.Height());
    cinfo.input_components = space == 1 ? 1 : space == 3 ? 4 : 3;
    cinfo.in_color_space = space == 1 ? JCS_GRAYSCALE : space == 3 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    if (space == 0)
        jpeg_set_colorspace(&cinfo, JCS_RGB);
    if (space == 3)
        jpeg_set_colorspace(&cinfo, JCS_CMYK);
    // No JFIF or Adobe marker: TIFF says what the components are.
    cinfo.write_JFIF_header = FALSE;
    cinfo.write_Adobe_marker = FALSE;
    hs = vs = 1;
    if (space == 2) {
        hs = subsampling >= 1 ? 2 : 1;
        vs = subsampling >= 2 ? 2 : 1;
        cinfo.comp_info[0].h_samp_factor = hs;
        cinfo.comp_info[0].v_samp_factor = vs;
        cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
        cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
    } else {
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPARRAY lines = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                  JDIMENSION(b.Width() * cinfo.input_components), 1);
    uint8_t *line = lines[0];
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = int(cinfo.next_scanline);
        const TRGB *s = b.Row24(y);
        for (int x = 0; x < b.Width(); ++x) {
            if (space == 1) {
                line[x] = PxLuminance(s[x]);
            } else if (space == 3) {
                PxConvertColors(reinterpret_cast<const uint8_t *>(s + x), pxlBGR, line + x * 4, nullptr, 1, pxlInvCMYK);
                for (int k = 0; k < 4; ++k)
                    line[x * 4 + k] = uint8_t(255 - line[x * 4 + k]);
            } else {
                line[x * 3] = s[x].r;
                line[x * 3 + 1] = s[x].g;
                line[x * 3 + 2] = s[x].b;
            }
        }
        jpeg_write_scanlines(&cinfo, lines, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(mem, mem + size);
    free(mem);
    return true;
}

void WriteStrips(TPxStream &s, TTIFFTagList &tags, const TLayout &L, TIOParams &p, TPxProgressRec &progress,
                 bool &aborting)
{
    const TPxBitmap &b = *L.Bmp;
    const int h = b.Height();
    std::vector<uint32_t> offs, counts;
    uint32_t rps;
    if (L.Compression == 7) {
        std::vector<uint8_t> jpg;
        int hs = 1, vs = 1;
        if (!EncodeJPEG(b, L.JPEGColourSpace, p.TIFFJPEGQuality, p.JPEGChromaSubsampling, jpg, hs, vs)) {
            aborting = true;
            return;
        }
        offs.push_back(tags.Offset());
        tags.Write(jpg.data(), int64_t(jpg.size()));
        counts.push_back(uint32_t(jpg.size()));
        rps = uint32_t(h);
        if (L.Class == clYCbCr)
            tags.AddTIFFShorts(530, {uint16_t(hs), uint16_t(vs)});
        progress.Report(1, 1);
    } else {
        int64_t n = std::max<int64_t>(1, int64_t(h) * int64_t(b.RowLen()) / 524288);
        rps = uint32_t(std::max<int64_t>(1, h / n));
        TPxTIFFLZWEncoder lzw = p.TIFFLZWEncoder ? p.TIFFLZWEncoder : DefaultTIFFLZWEncoder();
        std::vector<uint8_t> row, strip, enc;
        TCCITTCarry carry;
        TPxMemoryStream faxOut;
        uint32_t start = tags.Offset();
        for (int y = 0; y < h && !aborting && !progress.Aborted(); ++y) {
            progress.Report(y, h);
            BuildRow(L, y, row, &p);
            switch (L.Compression) {
            case 2:
                EncodeMHRow(row.data(), b.Width(), s, int(p.TIFFFillOrder), aborting);
                break;
            case 3:
                EncodeCCITTG3(row.data(), b.Width(), s, int(p.TIFFFillOrder), aborting, carry);
                break;
            case 4:
                EncodeCCITTG4(row.data(), b.Width(), s, int(p.TIFFFillOrder), aborting, carry);
                break;
            case 5:
                strip.insert(strip.end(), row.begin(), row.end());
                break;
            case 32773:
                enc.clear();
                EncodePackBits(row.data(), int64_t(row.size()), enc);
                tags.Write(enc.data(), int64_t(enc.size()));
                break;
            default:
                tags.Write(row.data(), int64_t(row.size()));
                break;
            }
            bool last = (uint32_t(y) + 1) % rps == 0 || y == h - 1;
            if (!last)
                continue;
            if (L.Compression == 3)
                EncodeCCITTG3(nullptr, b.Width(), s, int(p.TIFFFillOrder), aborting, carry);
            else if (L.Compression == 4)
                EncodeCCITTG4(nullptr, b.Width(), s, int(p.TIFFFillOrder), aborting, carry);
            else if (L.Compression == 5) {
                enc.clear();
                if (!lzw(strip.data(), strip.size(), enc))
                    aborting = true;
                tags.Write(enc.data(), int64_t(enc.size()));
                strip.clear();
            }
            carry.Reset();
            uint32_t end = tags.Offset();
            offs.push_back(start);
            counts.push_back(end - start);
            start = end;
        }
    }
    if (aborting || progress.Aborted())
        return;
    tags.AddTIFFLong(278, rps);
    if (offs.size() == 1) {
        tags.AddTIFFLong(273, offs[0]);
        tags.AddTIFFLong(279, counts[0]);
    } else {
        tags.AddTIFFLongs(273, offs);
        tags.AddTIFFLongs(279, counts);
    }
}

void AddMakerNote(TTIFFTagList &t, TPxTagsHandler &h)
{
    const std::vector<uint8_t> &src = h.Data.Data();
    if (src.size() < 12)
        return;
    std::vector<uint8_t> d = src;
    uint16_t n = uint16_t(d[0] | d[1] << 8);
    uint32_t here = t.Offset();
    for (uint32_t i = 0; i < n && 2 + size_t(i + 1) * 12 <= d.size(); ++i) {
        uint8_t *e = &d[2 + size_t(i) * 12];
        uint16_t type = uint16_t(e[2] | e[3] << 8);
        uint32_t count = uint32_t(e[4]) | uint32_t(e[5]) << 8 | uint32_t(e[6]) << 16 | uint32_t(e[7]) << 24;
        if (uint64_t(count) * uint64_t(TIFFTypeSize(type)) > 4) {
            uint32_t off = uint32_t(e[8]) | uint32_t(e[9]) << 8 | uint32_t(e[10]) << 16 | uint32_t(e[11]) << 24;
            PutLE32(e + 8, off + here);
        }
    }
    t.AddTIFFUndefined(37500, d.data(), uint32_t(d.size()));
}

void WriteEXIFTags(TPxStream &s, TTIFFTagList &main, TIOParams &p, bool &aborting)
{
    auto ascii = [](TTIFFTagList &t, uint16_t tag, const std::string &v) {
        if (!v.empty())
            t.AddTIFFAscii(tag, v);
    };
    auto wide = [](TTIFFTagList &t, uint16_t tag, const std::u16string &v) {
        if (!v.empty())
            t.AddTIFFWideString(tag, v);
    };
    ascii(main, 270, p.EXIFImageDescription);
    if (std::trunc(p.EXIFXResolution) != 0)
        main.AddTIFFRationalND(282, int32_t(std::trunc(p.EXIFXResolution)), 1);
    if (std::trunc(p.EXIFYResolution) != 0)
        main.AddTIFFRationalND(283, int32_t(std::trunc(p.EXIFYResolution)), 1);
    main.AddTIFFShort(274, uint16_t(p.TIFFOrientation));
    // Centimetre resolutions read from a file keep their unit, so they stay what they were.
    main.AddTIFFShort(296, p.EXIFResolutionUnit == 3 ? 3 : 2);
    ascii(main, 305, p.EXIFSoftware);
    wide(main, 40091, p.EXIFXPTitle);
    wide(main, 40092, p.EXIFXPComment);
    wide(main, 40093, p.EXIFXPAuthor);
    wide(main, 40094, p.EXIFXPKeywords);
    wide(main, 40095, p.EXIFXPSubject);
    ascii(main, 315, p.EXIFArtist);
    ascii(main, 271, p.EXIFMake);
    ascii(main, 272, p.EXIFModel);
    ascii(main, 306, p.EXIFDateTime);
    main.AddTIFFRationals(318, {p.EXIFWhitePoint.begin(), p.EXIFWhitePoint.end()});
    main.AddTIFFShort(531, uint16_t(p.EXIFYCbCrPositioning));
    main.AddTIFFRationals(319, {p.EXIFPrimaryChromaticities.begin(), p.EXIFPrimaryChromaticities.end()});
    main.AddTIFFRationals(529, {p.EXIFYCbCrCoefficients.begin(), p.EXIFYCbCrCoefficients.end()});
    main.AddTIFFRationals(532, {p.EXIFReferenceBlackWhite.begin(), p.EXIFReferenceBlackWhite.end()});
    ascii(main, 33432, p.EXIFCopyright);

    TTIFFTagList e(s, aborting);
    e.Base = main.Base;
    e.AddTIFFRational(33434, p.EXIFExposureTime);
    e.AddTIFFRational(33437, p.EXIFFNumber);
    e.AddTIFFShort(34850, uint16_t(p.EXIFExposureProgram));
    e.AddTIFFShorts(34855, {uint16_t(p.EXIFISOSpeedRatings[0]), uint16_t(p.EXIFISOSpeedRatings[1])});
    e.AddTIFFUndefined(36864, p.EXIFVersion.data(), uint32_t(p.EXIFVersion.size()));
    ascii(e, 36867, p.EXIFDateTimeOriginal);
    ascii(e, 36868, p.EXIFDateTimeDigitized);
    e.AddTIFFRational(37122, p.EXIFCompressedBitsPerPixel);
    e.AddTIFFRational(37377, p.EXIFShutterSpeedValue);
    e.AddTIFFRational(37378, p.EXIFApertureValue);
    e.AddTIFFRational(37379, p.EXIFBrightnessValue);
    e.AddTIFFRational(37380, p.EXIFExposureBiasValue);
    e.AddTIFFRational(37381, p.EXIFMaxApertureValue);
    e.AddTIFFRational(37382, p.EXIFSubjectDistance);
    e.AddTIFFShort(37383, uint16_t(p.EXIFMeteringMode));
    e.AddTIFFShort(37384, uint16_t(p.EXIFLightSource));
    e.AddTIFFShort(37385, uint16_t(p.EXIFFlash));
    e.AddTIFFRational(37386, p.EXIFFocalLength);
    ascii(e, 37520, p.EXIFSubsecTime);
    ascii(e, 37521, p.EXIFSubsecTimeOriginal);
    ascii(e, 37522, p.EXIFSubsecTimeDigitized);
    if (!p.EXIFFlashPixVersion.empty())
        e.AddTIFFUndefined(40960, p.EXIFFlashPixVersion.data(), uint32_t(p.EXIFFlashPixVersion.size()));
    e.AddTIFFShort(40961, uint16_t(p.EXIFColorSpace));
    // Pixel sizes past 65535 need a LONG, which the tag allows.
    for (auto [tag, v] : {std::pair<uint16_t, int32_t>{40962, p.EXIFImageWidth}, {40963, p.EXIFImageHeight}}) {
        if (v >= 0 && v <= 65535)
            e.AddTIFFShort(tag, uint16_t(v));
        else
            e.AddTIFFLong(tag, uint32_t(std::max(0, v)));
    }
    ascii(e, 40964, p.EXIFRelatedSoundFile);
    e.AddTIFFRational(41486, p.EXIFFocalPlaneXResolution);
    e.AddTIFFRational(41487, p.EXIFFocalPlaneYResolution);
    e.AddTIFFShort(41488, uint16_t(p.EXIFFocalPlaneResolutionUnit));
    e.AddTIFFRational(41493, p.EXIFExposureIndex);
    e.AddTIFFShort(41495, uint16_t(p.EXIFSensingMethod));
    // One UNDEFINED byte each, as cameras and EXIF readers have them.
    const uint8_t fileSource = uint8_t(p.EXIFFileSource), sceneType = uint8_t(p.EXIFSceneType);
    e.AddTIFFUndefined(41728, &fileSource, 1);
    e.AddTIFFUndefined(41729, &sceneType, 1);
    // UNDEFINED: an 8-byte character code (zero padded) and the text. As ASCII the zeros of
    // the usual code "ASCII\0\0\0" would cut the comment off.
    if (!p.EXIFUserCommentCode.empty() || !p.EXIFUserComment.empty()) {
        std::string code = p.EXIFUserCommentCode.substr(0, 8);
        code.resize(8, '\0');
        const std::string v = code + p.EXIFUserComment;
        e.AddTIFFUndefined(37510, v.data(), uint32_t(v.size()));
    }
    AddMakerNote(e, p.EXIFMakerNote);
    uint32_t at = e.WriteDirectory(0);
    main.AddTIFFLong(34665, at);
}

TPxTIFFLZWEncoder EncoderOf(const TIOParams &p)
{
    return p.TIFFLZWEncoder ? p.TIFFLZWEncoder : DefaultTIFFLZWEncoder();
}

// Chooses the layout and prepares the picture to write (a converted copy when needed).
bool ChooseLayout(const TPxBitmap &src, TIOParams &p, TLayout &L, TPxBitmap &work)
{
    const TPxBitmap *b = &src;
    auto copy = [&]() -> TPxBitmap & {
        if (b != &work) {
            work = *b;
            b = &work;
        }
        return work;
    };
    if (b->PixelFormat() == px24bit && b->HasAlphaChannel())
        BlendAlphaOntoColor(copy(), PxRGB(255, 255, 255));
    int comp = p.TIFFCompression, bits = p.BitsPerSample, spp = p.SamplesPerPixel, photo = p.TIFFPhotometric;
    if (comp == 7) {
        if (bits == 1 && spp == 1)
            comp = 5;
        else
            bits = 8, spp = 3;
    }
    if (comp >= 1 && comp <= 4)
        bits = 1, spp = 1;
    if (photo == 3 && bits == 1 && spp == 1)
        photo = 1;
    if (bits == 1 && spp == 1) {
        if (b->PixelFormat() != px1bit) {
            if (b->PixelFormat() != px24bit)
                copy().ConvertTo24Bit();
            TRGB c0, c1;
            std::unique_ptr<TPxBitmap> two = TwoColorTo1BitBitmap(*b, c0, c1);
            if (two) {
                work = std::move(*two);
                b = &work;
            } else {
                copy().ConvertTo1Bit();
            }
        }
    } else if (b->PixelFormat() == px1bit) {
        copy().ConvertTo24Bit();
    }
    if (spp == 1 && bits != 1) {
        if (bits != 16 && (bits < 2 || bits > 8))
            bits = 8;
        if (comp != 5 && comp != 8)
            comp = 0;
        TPxPixelFormat f = b->PixelFormat();
        if (f == px8gray || f == px16gray) {
            photo = 1;
        } else if (f == px8pal) {
            photo = 3;
            if (bits != 4)
                bits = 8;
            L.PaletteFromBitmap = true;
        } else {
            if (f != px24bit)
                copy().ConvertTo24Bit();
            L.Pal.Build(*b, bits == 4 ? 16 : 256);
            if (L.Pal.Grey) {
                photo = 1;
            } else {
                photo = 3;
                if (bits != 4)
                    bits = 8;
            }
        }
    } else if (b->PixelFormat() != px1bit) {
        if (photo == 3)
            photo = 2;
        if (b->PixelFormat() == pxRGB48) {
            spp = 3, bits = 16, photo = 2;
        } else {
            if (bits > 8)
                spp = 3, bits = 8, photo = 2;
            if ((photo == 0 || photo == 1) && bits == 8 && spp == 3)
                photo = 2;
            if (photo == 6 && comp != 7)
                photo = 2;
            if (photo == 2 && spp > 3)
                spp = 3;
            if (photo == 5)
                spp = 4, bits = 8;
            if (photo != 5 && spp != 3)
                spp = 3;
            bits = 8;
            if (!(b->PixelFormat() == pxCMYK && photo == 5) && b->PixelFormat() != px24bit)
                copy().ConvertTo24Bit();
        }
    } else if (photo == 2) {
        photo = 1;
    }
    switch (photo) {
    case 0: case 1: L.Class = clGrey; break;
    case 3: L.Class = clPalette; break;
    case 5: L.Class = clCMYK; spp = 4; break;
    case 7: L.Class = clLab; break;
    case 6: L.Class = comp == 7 ? clYCbCr : clRGB; break;
    default: L.Class = clRGB; break;
    }
    switch (comp) {
    case 1: L.Compression = 2; break;
    case 2: case 3: L.Compression = 3; L.G3TwoD = true; break;
    case 4: L.Compression = 4; break;
    case 5: L.Compression = EncoderOf(p) ? 5 : 1; break;
    case 7: L.Compression = 7; break;
    case 8: L.Compression = 32773; break;
    default: L.Compression = 1; break;
    }
    if (L.Compression == 7) {
        switch (p.TIFFJPEGColorSpace) {
        case 1: L.Class = clGrey; L.JPEGColourSpace = 1; spp = 1; break;
        case 2: L.Class = clYCbCr; L.JPEGColourSpace = 2; break;
        case 3: L.Class = clCMYK; L.JPEGColourSpace = 3; spp = 4; break;
        default: L.Class = clRGB; L.JPEGColourSpace = 0; break;
        }
        if (b->PixelFormat() != px24bit)
            copy().ConvertTo24Bit();
    }
    if (b->PixelFormat() != px1bit && L.Compression >= 2 && L.Compression <= 4)
        L.Compression = 1;
    if (b->PixelFormat() == px1bit && L.Compression >= 2 && L.Compression <= 4)
        Invert1BitBitmap(copy());
    L.Predictor = L.Compression == 5 && L.Class == clRGB && bits == 8 && spp == 3 && b->PixelFormat() == px24bit;
    L.Bits = b->PixelFormat() == px1bit ? 1 : bits;
    L.Samples = b->PixelFormat() == px1bit ? 1 : spp;
    L.Bmp = b;
    return true;
}

int WritePage(TPxStream &s, bool insert, const TPxBitmap *bitmap, TIOParams &p, TPxProgressRec &progress)
{
    bool aborting = false;
    const int64_t start = s.Position();
    int64_t pointerPos = 4;
    uint32_t pointerOld = 0;
    int pages = 0;
    int64_t base = start;
    if (insert) {
        // The chain is walked from the file's start; the page goes at the end of the file.
        base = 0;
        s.SetPosition(0);
        uint8_t h[8] = {};
        if (s.Read(h, 8) != 8 || h[0] != 'I' || h[1] != 'I') {
            progress.Abort();
            return 0;
        }
        uint32_t first = uint32_t(h[4]) | uint32_t(h[5]) << 8 | uint32_t(h[6]) << 16 | uint32_t(h[7]) << 24;
        std::vector<uint32_t> dirs = ListTIFFDirectories(s, 0, true, first);
        pages = int(dirs.size());
        int index = std::max(0, p.TIFFImageIndex);
        if (index < pages) {
            pointerOld = index == 0 ? first : 0;
            if (index > 0) {
                // The next pointer of the page before the insertion point.
                uint8_t c[2];
                s.SetPosition(int64_t(dirs[size_t(index - 1)]));
                s.Read(c, 2);
                pointerPos = int64_t(dirs[size_t(index - 1)]) + 2 + int64_t(c[0] | c[1] << 8) * 12;
                uint8_t nb[4] = {};
                s.SetPosition(pointerPos);
                s.Read(nb, 4);
                pointerOld = uint32_t(nb[0]) | uint32_t(nb[1]) << 8 | uint32_t(nb[2]) << 16 | uint32_t(nb[3]) << 24;
            }
        } else if (pages > 0) {
            uint8_t c[2];
            s.SetPosition(int64_t(dirs.back()));
            s.Read(c, 2);
            pointerPos = int64_t(dirs.back()) + 2 + int64_t(c[0] | c[1] << 8) * 12;
            pointerOld = 0;
        }
        s.Seek(0, TPxSeekOrigin::End);
    } else {
        uint8_t zero[8] = {};
        if (!s.WriteChecked(zero, 8)) {
            progress.Abort();
            return 0;
        }
    }
    TTIFFTagList tags(s, aborting);
    tags.Base = base;
    if (p.EXIFPresent) {
        WriteEXIFTags(s, tags, p, aborting);
    } else {
        if (!p.TIFFImageDescription.empty())
            tags.AddTIFFAscii(270, p.TIFFImageDescription);
        tags.AddTIFFRationalND(282, p.DpiX, 1);
        tags.AddTIFFRationalND(283, p.DpiY, 1);
        tags.AddTIFFShort(296, 2);
    }
    if (bitmap) {
        TLayout L;
        TPxBitmap work;
        ChooseLayout(*bitmap, p, L, work);
        const TPxBitmap &b = *L.Bmp;
        tags.AddTIFFLong(256, uint32_t(b.Width()));
        tags.AddTIFFLong(257, uint32_t(b.Height()));
        if (L.Samples == 1)
            tags.AddTIFFShort(258, uint16_t(L.Bits));
        else
            tags.AddTIFFShorts(258, std::vector<uint16_t>(size_t(L.Samples), uint16_t(L.Bits)));
        tags.AddTIFFShort(259, L.Compression);
        bool fax = L.Compression >= 2 && L.Compression <= 4;
        uint16_t photo;
        if (b.PixelFormat() == px1bit)
            photo = fax ? 0 : 1;
        else
            switch (L.Class) {
            case clGrey: photo = 1; break;
            case clPalette: photo = 3; break;
            case clCMYK: photo = 5; break;
            case clLab: photo = 8; break;
            case clYCbCr: photo = 6; break;
            default: photo = 2; break;
            }
        tags.AddTIFFShort(262, photo);
        if (!p.TIFFDocumentName.empty())
            tags.AddTIFFAscii(269, p.TIFFDocumentName);
        if (fax) {
            tags.AddTIFFShort(266, uint16_t(p.TIFFFillOrder == 2 ? 2 : 1));
            tags.AddTIFFShort(284, 1);
            tags.AddTIFFShort(327, 0);
        }
        WriteStrips(s, tags, L, p, progress, aborting);
        if (!aborting && !progress.Aborted()) {
            tags.AddTIFFShort(277, uint16_t(L.Samples));
            if (L.Predictor)
                tags.AddTIFFShort(317, 2);
            if (!p.TIFFPageName.empty())
                tags.AddTIFFAscii(285, p.TIFFPageName);
            if (p.TIFFXPos != 0)
                tags.AddTIFFRationalND(286, p.TIFFXPos * 10000, 10000);
            if (p.TIFFYPos != 0)
                tags.AddTIFFRationalND(287, p.TIFFYPos * 10000, 10000);
            if (L.Compression == 3)
                tags.AddTIFFLong(292, 1);
            if (L.Compression == 4)
                tags.AddTIFFLong(293, 0);
            tags.AddTIFFLong(254, 0);
            if (p.TIFFPageNumber > 1 || p.TIFFPageCount > 1)
                tags.AddTIFFShorts(297, {uint16_t(p.TIFFPageNumber), uint16_t(p.TIFFPageCount)});
            else
                tags.AddTIFFShorts(297, {1, 1});
            std::vector<uint8_t> iptc = p.IPTCInfo.EncodeRecords(false);
            if (!iptc.empty()) {
                uint32_t longs = uint32_t((iptc.size() + 3) / 4);
                iptc.resize(size_t(longs) * 4, 0);
                tags.AddTIFFData(33723, tiffLONG, longs, iptc.data(), iptc.size());
            }
            if (!p.XMPPacket.empty())
                tags.AddTIFFData(700, tiffBYTE, uint32_t(p.XMPPacket.size()), p.XMPPacket.data(), p.XMPPacket.size(), true);
            if (p.ImagingAnnotations && !p.ImagingAnnotations->Data.empty())
                tags.AddTIFFData(32932, tiffBYTE, uint32_t(p.ImagingAnnotations->Data.size()),
                                 p.ImagingAnnotations->Data.data(), p.ImagingAnnotations->Data.size());
            if (L.Class == clPalette) {
                size_t n = size_t(1) << L.Bits;
                std::vector<uint16_t> cm(3 * n, 0);
                const std::vector<TRGB> &pal = L.PaletteFromBitmap ? b.Palette : L.Pal.Colours;
                for (size_t i = 0; i < n && i < pal.size(); ++i) {
                    cm[i] = uint16_t(pal[i].r * 257);
                    cm[n + i] = uint16_t(pal[i].g * 257);
                    cm[2 * n + i] = uint16_t(pal[i].b * 257);
                }
                tags.AddTIFFShorts(320, cm);
            }
        }
    }
    if (aborting || progress.Aborted()) {
        progress.Abort();
        return 0;
    }
    uint32_t dirAt = tags.WriteDirectory(insert ? pointerOld : 0);
    if (aborting) {
        progress.Abort();
        return 0;
    }
    int64_t end = s.Position();
    // The old chain changes last: until here the file reads as it did.
    if (insert) {
        uint8_t ptr[4];
        PutLE32(ptr, dirAt);
        s.SetPosition(pointerPos);
        if (!s.WriteChecked(ptr, 4)) {
            progress.Abort();
            return 0;
        }
    } else {
        uint8_t h[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
        PutLE32(h + 4, dirAt);
        s.SetPosition(start);
        if (!s.WriteChecked(h, 8)) {
            progress.Abort();
            return 0;
        }
    }
    s.SetPosition(end);
    return insert ? pages + 1 : 1;
}

} // namespace

void EncodePackBits(const uint8_t *row, int64_t length, std::vector<uint8_t> &out)
{
    int64_t i = 0;
    std::vector<uint8_t> lit;
    auto flush = [&] {
        if (lit.empty())
            return;
        out.push_back(uint8_t(lit.size() - 1));
        out.insert(out.end(), lit.begin(), lit.end());
        lit.clear();
    };
    while (i < length) {
        int64_t run = 1;
        while (i + run < length && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 4) {
            flush();
            out.push_back(uint8_t(int8_t(1 - run)));
            out.push_back(row[i]);
            i += run;
        } else {
            if (lit.size() == 128)
                flush();
            lit.push_back(row[i]);
            ++i;
        }
    }
    flush();
}

int WriteTIFFImage(TPxStream &stream, bool insert, const TPxBitmap *bitmap, TIOParams &params,
                   TPxProgressRec &progress)
{
    const int32_t bits = params.BitsPerSample, spp = params.SamplesPerPixel;
    const uint8_t comp = params.TIFFCompression;
    int n = 0;
    try {
        n = WritePage(stream, insert, bitmap && !bitmap->Empty() ? bitmap : nullptr, params, progress);
    } catch (...) {
        params.BitsPerSample = bits;
        params.SamplesPerPixel = spp;
        params.TIFFCompression = comp;
        throw;
    }
    params.BitsPerSample = bits;
    params.SamplesPerPixel = spp;
    params.TIFFCompression = comp;
    return n;
}

void TIFFWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params, TPxProgressRec &progress)
{
    WriteTIFFImage(stream, false, &bitmap, params, progress);
}

int TIFFInsertPage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params, TPxProgressRec &progress)
{
    return WriteTIFFImage(stream, true, &bitmap, params, progress);
}

std::vector<uint8_t> BuildTIFFEXIFStream(TIOParams &params)
{
    TPxMemoryStream s;
    bool aborting = false;
    TPxProgressRec silent = PxSilentProgress(&aborting);
    bool present = params.EXIFPresent;
    params.EXIFPresent = true;
    WriteTIFFImage(s, false, nullptr, params, silent);
    params.EXIFPresent = present;
    if (aborting)
        return {};
    return s.Data();
}

void RegisterTIFFCodec()
{
    TPxCodec c;
    c.Read = TIFFReadStream;
    c.Write = TIFFWriteStream;
    c.Insert = TIFFInsertPage;
    PxRegisterCodec(pxftTIFF, c);
    if (!PxBuildEXIFBlockHook)
        PxBuildEXIFBlockHook = [](TIOParams &p) {
            std::vector<uint8_t> t = BuildTIFFEXIFStream(p);
            if (t.empty())
                return t;
            std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
            block.insert(block.end(), t.begin(), t.end());
            return block;
        };
}
