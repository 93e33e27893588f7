#include "formats/Exif.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "formats/IOParams.h"
#include "formats/JpegCodec.h"
#include "formats/TiffTags.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

namespace {

// Tags of the image-level fields and of the camera (EXIF) directory.
enum : uint16_t {
    tagImageDescription = 270,
    tagMake = 271,
    tagModel = 272,
    tagOrientation = 274,
    tagXResolution = 282,
    tagYResolution = 283,
    tagResolutionUnit = 296,
    tagSoftware = 305,
    tagDateTime = 306,
    tagArtist = 315,
    tagWhitePoint = 318,
    tagPrimaryChromaticities = 319,
    tagJPEGInterchangeFormat = 513,
    tagJPEGInterchangeFormatLength = 514,
    tagYCbCrCoefficients = 529,
    tagYCbCrPositioning = 531,
    tagReferenceBlackWhite = 532,
    tagCopyright = 33432,
    tagExposureTime = 33434,
    tagFNumber = 33437,
    tagExifIFD = 34665,
    tagExposureProgram = 34850,
    tagISOSpeedRatings = 34855,
    tagExifVersion = 36864,
    tagDateTimeOriginal = 36867,
    tagDateTimeDigitized = 36868,
    tagCompressedBitsPerPixel = 37122,
    tagShutterSpeedValue = 37377,
    tagApertureValue = 37378,
    tagBrightnessValue = 37379,
    tagExposureBiasValue = 37380,
    tagMaxApertureValue = 37381,
    tagSubjectDistance = 37382,
    tagMeteringMode = 37383,
    tagLightSource = 37384,
    tagFlash = 37385,
    tagFocalLength = 37386,
    tagMakerNote = 37500,
    tagUserComment = 37510,
    tagSubsecTime = 37520,
    tagSubsecTimeOriginal = 37521,
    tagSubsecTimeDigitized = 37522,
    tagXPTitle = 40091,
    tagXPComment = 40092,
    tagXPAuthor = 40093,
    tagXPKeywords = 40094,
    tagXPSubject = 40095,
    tagFlashPixVersion = 40960,
    tagColorSpace = 40961,
    tagPixelXDimension = 40962,
    tagPixelYDimension = 40963,
    tagRelatedSoundFile = 40964,
    tagFocalPlaneXResolution = 41486,
    tagFocalPlaneYResolution = 41487,
    tagFocalPlaneResolutionUnit = 41488,
    tagExposureIndex = 41493,
    tagSensingMethod = 41495,
    tagFileSource = 41728,
    tagSceneType = 41729,
};

// Largest EXIF thumbnail decoded (its side in pixels).
constexpr int kMaxThumbnailSide = 400;

void AddText(TTIFFTagList &l, uint16_t tag, const std::string &s)
{
    if (!s.empty())
        l.AddTIFFAscii(tag, s);
}

void AddWide(TTIFFTagList &l, uint16_t tag, const std::u16string &s)
{
    if (!s.empty())
        l.AddTIFFWideString(tag, s);
}

// Signed rational: the sign stays in the numerator.
void AddSigned(TTIFFTagList &l, uint16_t tag, double v)
{
    if (!std::isfinite(v))
        v = 0;
    double d = 1000000;
    while (d > 1 && std::fabs(v * d) > 2147483640.0)
        d /= 10;
    const double n = std::clamp(std::nearbyint(v * d), -2147483640.0, 2147483640.0);
    l.AddTIFFRationalND(tag, int32_t(n), int32_t(d), tiffSRATIONAL);
}

void AddUnsigned(TTIFFTagList &l, uint16_t tag, double v)
{
    l.AddTIFFRationals(tag, {v});
}

// A SHORT when it fits, else a LONG (both are allowed for the pixel sizes).
void AddDimension(TTIFFTagList &l, uint16_t tag, int v)
{
    if (v >= 0 && v <= 65535)
        l.AddTIFFShort(tag, uint16_t(v));
    else
        l.AddTIFFLong(tag, uint32_t(std::max(0, v)));
}

void AddVersion(TTIFFTagList &l, uint16_t tag, const std::string &v)
{
    std::string s = v.substr(0, 4);
    s.resize(4, '0');
    l.AddTIFFUndefined(tag, s.data(), 4);
}

// The maker note keeps its own directory; its out-of-line offsets count from the TIFF
// header, so they move by where the note lands.
void AddMakerNote(TTIFFTagList &l, const TPxTagsHandler &note)
{
    const std::vector<uint8_t> &src = note.Data.Data();
    if (src.size() < 12)
        return;
    std::vector<uint8_t> b = src;
    l.PadEven();
    const uint32_t at = l.Offset();
    const uint16_t n = uint16_t(b[0] | (b[1] << 8));
    for (size_t i = 0; i < n && 2 + i * 12 + 12 <= b.size(); ++i) {
        uint8_t *e = b.data() + 2 + i * 12;
        const uint16_t type = uint16_t(e[2] | (e[3] << 8));
        const uint32_t count = uint32_t(e[4]) | uint32_t(e[5]) << 8 | uint32_t(e[6]) << 16 | uint32_t(e[7]) << 24;
        if (uint64_t(count) * uint64_t(TIFFTypeSize(type)) > 4) {
            const uint32_t off = uint32_t(e[8]) | uint32_t(e[9]) << 8 | uint32_t(e[10]) << 16 | uint32_t(e[11]) << 24;
            PutLE32(e + 8, off + at);
        }
    }
    l.AddTIFFData(tagMakerNote, tiffUNDEFINED, uint32_t(b.size()), b.data(), b.size());
}

std::string VersionText(const TIFFTagDirectory &d, uint16_t tag)
{
    std::vector<uint8_t> b = d.GetTIFFTagBytes(tag, 64);
    std::string s(b.begin(), b.end());
    while (!s.empty() && s.back() == 0)
        s.pop_back();
    return s;
}

int SmallInteger(const TIFFTagDirectory &d, uint16_t tag)
{
    // FileSource and SceneType are one UNDEFINED byte in camera files.
    if (d.GetTIFFTagType(tag) == tiffUNDEFINED) {
        std::vector<uint8_t> b = d.GetTIFFTagBytes(tag, 4);
        return b.empty() ? 0 : b[0];
    }
    return int(d.GetTIFFTagInteger(tag, 0));
}

// The maker note of `dir`'s stream into `note`: its entries in Intel order and the values
// they point to (inside the stream) copied after them.
void ReadMakerNote(const TIFFTagDirectory &dir, TPxTagsHandler &note)
{
    note.Clear();
    const int i = dir.FindTIFFTag(tagMakerNote);
    if (i < 0)
        return;
    const TIFFTagEntry &me = dir.Entries[size_t(i)];
    const std::vector<uint8_t> raw = dir.GetTIFFTagBytes(tagMakerNote, 1 << 20);
    if (raw.size() < 2 || me.Count <= 1)
        return;
    const uint16_t d = dir.U16(raw.data());
    if (d > 256 || raw.size() < 2 + size_t(d) * 12)
        return;
    const int64_t streamSize = dir.Stream ? dir.Stream->Size() - dir.Base : 0;
    struct TOut {
        uint8_t entry[12];
        std::vector<uint8_t> values;
    };
    std::vector<TOut> out;
    for (size_t k = 0; k < d; ++k) {
        const uint8_t *p = raw.data() + 2 + k * 12;
        TIFFTagEntry e;
        e.Tag = dir.U16(p);
        e.Type = dir.U16(p + 2);
        e.Count = dir.U32(p + 4);
        e.Value = dir.U32(p + 8);
        std::memcpy(e.Raw, p + 8, 4);
        if (e.Type > 12)
            return; // not a directory after all
        TOut o;
        PutLE16(o.entry, e.Tag);
        PutLE16(o.entry + 2, e.Type);
        PutLE32(o.entry + 4, e.Count);
        const uint64_t size = e.DataSize();
        if (size > 4) {
            if (uint64_t(e.Value) + size > uint64_t(std::max<int64_t>(0, streamSize)) ||
                int64_t(e.Count) >= streamSize)
                continue;
            o.values.resize(size_t(size));
            dir.ReadAt(e.Value, o.values.data(), size);
        } else {
            std::memcpy(o.entry + 8, e.Raw, 4);
        }
        out.push_back(std::move(o));
    }
    std::vector<uint8_t> b(2 + out.size() * 12);
    PutLE16(b.data(), uint16_t(out.size()));
    for (size_t k = 0; k < out.size(); ++k) {
        if (!out[k].values.empty()) {
            PutLE32(out[k].entry + 8, uint32_t(b.size()));
            b.insert(b.end(), out[k].values.begin(), out[k].values.end());
        }
    }
    for (size_t k = 0; k < out.size(); ++k)
        std::memcpy(b.data() + 2 + k * 12, out[k].entry, 12);
    note.Data.Clear();
    note.Data.Write(b.data(), int64_t(b.size()));
    note.LoadTagDirectory();
}

// The JPEG thumbnail of the second directory, when it has one of a sensible size.
void ReadThumbnail(TPxStream &tiff, bool intel, uint32_t first, TIOParams &p)
{
    TIFFTagDirectory dir;
    dir.Stream = &tiff;
    dir.Intel = intel;
    dir.Base = 0;
    int count = 0;
    if (!ReadTIFFDirectory(1, first, dir, count))
        return;
    const uint32_t off = dir.GetTIFFTagInteger(tagJPEGInterchangeFormat, 0);
    const uint32_t len = dir.GetTIFFTagInteger(tagJPEGInterchangeFormatLength, 0);
    if (off == 0 || len == 0 || int64_t(off) + int64_t(len) > tiff.Size())
        return;
    std::vector<uint8_t> bytes(len);
    if (!dir.ReadAt(off, bytes.data(), len))
        return;
    TPxReadOnlyMemoryStream js(bytes.data(), bytes.size());
    TIOParams tp(nullptr);
    tp.SkipMetadata = true;
    TPxBitmap scratch;
    bool abort = false;
    TPxProgressRec silent = PxSilentProgress(&abort);
    ReadJPEGImage(js, nullptr, scratch, tp, silent, true, false, false, false, false);
    if (abort || tp.Width > kMaxThumbnailSide || tp.Height > kMaxThumbnailSide)
        return;
    js.Seek(0, TPxSeekOrigin::Begin);
    TPxBitmap thumb;
    ReadJPEGImage(js, nullptr, thumb, tp, silent, false, false, false, false, false);
    if (!abort && !thumb.Empty())
        *p.EXIFThumbnail = std::move(thumb);
}

} // namespace

void WriteTIFFEXIFTags(TTIFFTagList &l, TIOParams &p)
{
    // Image level.
    AddText(l, tagImageDescription, p.EXIFImageDescription);
    if (p.EXIFXResolution != 0)
        l.AddTIFFRationalND(tagXResolution, int32_t(std::clamp(p.EXIFXResolution, 0.0, 2147483647.0)), 1);
    if (p.EXIFYResolution != 0)
        l.AddTIFFRationalND(tagYResolution, int32_t(std::clamp(p.EXIFYResolution, 0.0, 2147483647.0)), 1);
    l.AddTIFFShort(tagOrientation, uint16_t(std::clamp(p.TIFFOrientation, 0, 65535)));
    l.AddTIFFShort(tagResolutionUnit, 2);
    AddText(l, tagSoftware, p.EXIFSoftware);
    AddWide(l, tagXPTitle, p.EXIFXPTitle);
    AddWide(l, tagXPComment, p.EXIFXPComment);
    AddWide(l, tagXPAuthor, p.EXIFXPAuthor);
    AddWide(l, tagXPKeywords, p.EXIFXPKeywords);
    AddWide(l, tagXPSubject, p.EXIFXPSubject);
    AddText(l, tagArtist, p.EXIFArtist);
    AddText(l, tagMake, p.EXIFMake);
    AddText(l, tagModel, p.EXIFModel);
    AddText(l, tagDateTime, p.EXIFDateTime);
    l.AddTIFFRationals(tagWhitePoint, {p.EXIFWhitePoint.begin(), p.EXIFWhitePoint.end()});
    l.AddTIFFShort(tagYCbCrPositioning, uint16_t(std::clamp(p.EXIFYCbCrPositioning, 0, 65535)));
    l.AddTIFFRationals(tagPrimaryChromaticities,
                       {p.EXIFPrimaryChromaticities.begin(), p.EXIFPrimaryChromaticities.end()});
    l.AddTIFFRationals(tagYCbCrCoefficients, {p.EXIFYCbCrCoefficients.begin(), p.EXIFYCbCrCoefficients.end()});
    l.AddTIFFRationals(tagReferenceBlackWhite,
                       {p.EXIFReferenceBlackWhite.begin(), p.EXIFReferenceBlackWhite.end()});
    AddText(l, tagCopyright, p.EXIFCopyright);

    // The camera directory, written at once.
    TTIFFTagList e(l.Stream(), l.Aborting());
    auto u16 = [](int v) { return uint16_t(std::clamp(v, 0, 65535)); };
    AddUnsigned(e, tagExposureTime, p.EXIFExposureTime);
    AddUnsigned(e, tagFNumber, p.EXIFFNumber);
    e.AddTIFFShort(tagExposureProgram, u16(p.EXIFExposureProgram));
    e.AddTIFFShorts(tagISOSpeedRatings, {u16(p.EXIFISOSpeedRatings[0]), u16(p.EXIFISOSpeedRatings[1])});
    AddVersion(e, tagExifVersion, p.EXIFVersion.empty() ? std::string("0210") : p.EXIFVersion);
    AddText(e, tagDateTimeOriginal, p.EXIFDateTimeOriginal);
    AddText(e, tagDateTimeDigitized, p.EXIFDateTimeDigitized);
    AddUnsigned(e, tagCompressedBitsPerPixel, p.EXIFCompressedBitsPerPixel);
    AddSigned(e, tagShutterSpeedValue, p.EXIFShutterSpeedValue);
    AddUnsigned(e, tagApertureValue, p.EXIFApertureValue);
    AddSigned(e, tagBrightnessValue, p.EXIFBrightnessValue);
    AddSigned(e, tagExposureBiasValue, p.EXIFExposureBiasValue);
    AddUnsigned(e, tagMaxApertureValue, p.EXIFMaxApertureValue);
    AddUnsigned(e, tagSubjectDistance, p.EXIFSubjectDistance);
    e.AddTIFFShort(tagMeteringMode, u16(p.EXIFMeteringMode));
    e.AddTIFFShort(tagLightSource, u16(p.EXIFLightSource));
    e.AddTIFFShort(tagFlash, u16(p.EXIFFlash));
    AddUnsigned(e, tagFocalLength, p.EXIFFocalLength);
    AddText(e, tagSubsecTime, p.EXIFSubsecTime);
    AddText(e, tagSubsecTimeOriginal, p.EXIFSubsecTimeOriginal);
    AddText(e, tagSubsecTimeDigitized, p.EXIFSubsecTimeDigitized);
    if (!p.EXIFFlashPixVersion.empty())
        AddVersion(e, tagFlashPixVersion, p.EXIFFlashPixVersion);
    e.AddTIFFShort(tagColorSpace, u16(p.EXIFColorSpace));
    AddDimension(e, tagPixelXDimension, p.EXIFImageWidth);
    AddDimension(e, tagPixelYDimension, p.EXIFImageHeight);
    AddText(e, tagRelatedSoundFile, p.EXIFRelatedSoundFile);
    AddUnsigned(e, tagFocalPlaneXResolution, p.EXIFFocalPlaneXResolution);
    AddUnsigned(e, tagFocalPlaneYResolution, p.EXIFFocalPlaneYResolution);
    e.AddTIFFShort(tagFocalPlaneResolutionUnit, u16(p.EXIFFocalPlaneResolutionUnit));
    AddUnsigned(e, tagExposureIndex, p.EXIFExposureIndex);
    e.AddTIFFShort(tagSensingMethod, u16(p.EXIFSensingMethod));
    // One UNDEFINED byte each, as cameras and the EXIF readers have them.
    const uint8_t fileSource = uint8_t(std::clamp(p.EXIFFileSource, 0, 255));
    const uint8_t sceneType = uint8_t(std::clamp(p.EXIFSceneType, 0, 255));
    e.AddTIFFUndefined(tagFileSource, &fileSource, 1);
    e.AddTIFFUndefined(tagSceneType, &sceneType, 1);
    if (!p.EXIFUserComment.empty() || !p.EXIFUserCommentCode.empty()) {
        // Eight bytes of character code, then the text (UNDEFINED, as readers expect).
        std::string code = p.EXIFUserCommentCode.substr(0, 8);
        code.resize(8, '\0');
        const std::string v = code + p.EXIFUserComment;
        e.AddTIFFUndefined(tagUserComment, v.data(), uint32_t(v.size()));
    }
    AddMakerNote(e, p.EXIFMakerNote);
    const uint32_t at = e.WriteDirectory(0);
    if (!l.Aborting())
        l.AddTIFFLong(tagExifIFD, at);
}

void ReadTIFFEXIFFields(const TIFFTagDirectory &d, TIOParams &p)
{
    p.TIFFImageDescription = d.GetTIFFTagString(tagImageDescription);
    p.EXIFMake = d.GetTIFFTagString(tagMake);
    p.EXIFModel = d.GetTIFFTagString(tagModel);
    if (d.HasTag(tagOrientation))
        p.SetEXIFOrientation(int(d.GetTIFFTagInteger(tagOrientation, 0)));
    p.SetEXIFXResolution(d.GetTIFFTagRational(tagXResolution));
    p.SetEXIFYResolution(d.GetTIFFTagRational(tagYResolution));
    p.EXIFResolutionUnit = int(d.GetTIFFTagInteger(tagResolutionUnit, 0));
    p.EXIFSoftware = d.GetTIFFTagString(tagSoftware);
    p.EXIFDateTime = d.GetTIFFTagString(tagDateTime);
    p.EXIFArtist = d.GetTIFFTagString(tagArtist);
    for (uint32_t i = 0; i < 2; ++i)
        p.EXIFWhitePoint[i] = d.GetTIFFTagRationalAt(tagWhitePoint, i);
    for (uint32_t i = 0; i < 6; ++i)
        p.EXIFPrimaryChromaticities[i] = d.GetTIFFTagRationalAt(tagPrimaryChromaticities, i);
    for (uint32_t i = 0; i < 3; ++i)
        p.EXIFYCbCrCoefficients[i] = d.GetTIFFTagRationalAt(tagYCbCrCoefficients, i);
    p.EXIFYCbCrPositioning = int(d.GetTIFFTagInteger(tagYCbCrPositioning, 0));
    for (uint32_t i = 0; i < 6; ++i)
        p.EXIFReferenceBlackWhite[i] = d.GetTIFFTagRationalAt(tagReferenceBlackWhite, i);
    p.EXIFCopyright = d.GetTIFFTagString(tagCopyright);
    p.EXIFXPTitle = d.GetTIFFTagWideString(tagXPTitle);
    p.EXIFXPComment = d.GetTIFFTagWideString(tagXPComment);
    p.EXIFXPAuthor = d.GetTIFFTagWideString(tagXPAuthor);
    p.EXIFXPKeywords = d.GetTIFFTagWideString(tagXPKeywords);
    p.EXIFXPSubject = d.GetTIFFTagWideString(tagXPSubject);

    // The camera directory; without one its fields read as missing.
    TIFFTagDirectory e;
    e.Stream = d.Stream;
    e.Intel = d.Intel;
    e.Base = d.Base;
    const uint32_t at = d.GetTIFFTagInteger(tagExifIFD, 0);
    if (at > 0 && e.ReadEntries(at))
        p.EXIFPresent = true;
    else
        e.Entries.clear();
    p.EXIFExposureTime = e.GetTIFFTagRational(tagExposureTime);
    p.EXIFFNumber = e.GetTIFFTagRational(tagFNumber);
    p.EXIFExposureProgram = int(e.GetTIFFTagInteger(tagExposureProgram, 0));
    p.EXIFISOSpeedRatings[0] = int(e.GetTIFFTagInteger(tagISOSpeedRatings, 0));
    p.EXIFISOSpeedRatings[1] = int(e.GetTIFFTagInteger(tagISOSpeedRatings, 1));
    p.EXIFVersion = VersionText(e, tagExifVersion);
    p.EXIFDateTimeOriginal = e.GetTIFFTagString(tagDateTimeOriginal);
    p.EXIFDateTimeDigitized = e.GetTIFFTagString(tagDateTimeDigitized);
    p.EXIFCompressedBitsPerPixel = e.GetTIFFTagRational(tagCompressedBitsPerPixel);
    p.EXIFShutterSpeedValue = e.GetTIFFTagRational(tagShutterSpeedValue);
    p.EXIFApertureValue = e.GetTIFFTagRational(tagApertureValue);
    p.EXIFBrightnessValue = e.GetTIFFTagRational(tagBrightnessValue);
    p.EXIFExposureBiasValue = e.GetTIFFTagRational(tagExposureBiasValue);
    p.EXIFMaxApertureValue = e.GetTIFFTagRational(tagMaxApertureValue);
    p.EXIFSubjectDistance = e.GetTIFFTagRational(tagSubjectDistance);
    p.EXIFMeteringMode = int(e.GetTIFFTagInteger(tagMeteringMode, 0));
    p.EXIFLightSource = int(e.GetTIFFTagInteger(tagLightSource, 0));
    p.EXIFFlash = int(e.GetTIFFTagInteger(tagFlash, 0));
    p.EXIFFocalLength = e.GetTIFFTagRational(tagFocalLength);
    p.EXIFSubsecTime = e.GetTIFFTagString(tagSubsecTime);
    p.EXIFSubsecTimeOriginal = e.GetTIFFTagString(tagSubsecTimeOriginal);
    p.EXIFSubsecTimeDigitized = e.GetTIFFTagString(tagSubsecTimeDigitized);
    p.EXIFFlashPixVersion = VersionText(e, tagFlashPixVersion);
    p.EXIFColorSpace = int(e.GetTIFFTagInteger(tagColorSpace, 0));
    p.EXIFImageWidth = int(e.GetTIFFTagInteger(tagPixelXDimension, 0));
    p.EXIFImageHeight = int(e.GetTIFFTagInteger(tagPixelYDimension, 0));
    p.EXIFRelatedSoundFile = e.GetTIFFTagString(tagRelatedSoundFile);
    p.EXIFFocalPlaneXResolution = e.GetTIFFTagRational(tagFocalPlaneXResolution);
    p.EXIFFocalPlaneYResolution = e.GetTIFFTagRational(tagFocalPlaneYResolution);
    p.EXIFFocalPlaneResolutionUnit = int(e.GetTIFFTagInteger(tagFocalPlaneResolutionUnit, 0));
    p.EXIFExposureIndex = e.GetTIFFTagRational(tagExposureIndex);
    p.EXIFSensingMethod = int(e.GetTIFFTagInteger(tagSensingMethod, 0));
    p.EXIFFileSource = SmallInteger(e, tagFileSource);
    p.EXIFSceneType = SmallInteger(e, tagSceneType);
    {
        std::vector<uint8_t> b = e.GetTIFFTagBytes(tagUserComment, 1 << 20);
        std::string s(b.begin(), b.end());
        p.EXIFUserCommentCode = s.substr(0, std::min<size_t>(8, s.size()));
        p.EXIFUserComment = s.size() > 8 ? s.substr(8) : std::string();
        while (!p.EXIFUserComment.empty() && p.EXIFUserComment.back() == 0)
            p.EXIFUserComment.pop_back();
    }
    ReadMakerNote(e, p.EXIFMakerNote);
}

void CopyEXIFFields(const TIOParams &s, TIOParams &d)
{
    d.EXIFImageDescription = s.TIFFImageDescription;
    d.EXIFMake = s.EXIFMake;
    d.EXIFModel = s.EXIFModel;
    d.SetEXIFOrientation(s.EXIFOrientation);
    d.SetEXIFXResolution(s.EXIFXResolution);
    d.SetEXIFYResolution(s.EXIFYResolution);
    d.EXIFResolutionUnit = s.EXIFResolutionUnit;
    d.EXIFSoftware = s.EXIFSoftware;
    d.EXIFArtist = s.EXIFArtist;
    d.EXIFDateTime = s.EXIFDateTime;
    d.EXIFWhitePoint = s.EXIFWhitePoint;
    d.EXIFPrimaryChromaticities = s.EXIFPrimaryChromaticities;
    d.EXIFYCbCrCoefficients = s.EXIFYCbCrCoefficients;
    d.EXIFYCbCrPositioning = s.EXIFYCbCrPositioning;
    d.EXIFReferenceBlackWhite = s.EXIFReferenceBlackWhite;
    d.EXIFCopyright = s.EXIFCopyright;
    d.EXIFExposureTime = s.EXIFExposureTime;
    d.EXIFFNumber = s.EXIFFNumber;
    d.EXIFExposureProgram = s.EXIFExposureProgram;
    d.EXIFISOSpeedRatings = s.EXIFISOSpeedRatings;
    d.EXIFVersion = s.EXIFVersion;
    d.EXIFDateTimeOriginal = s.EXIFDateTimeOriginal;
    d.EXIFDateTimeDigitized = s.EXIFDateTimeDigitized;
    d.EXIFCompressedBitsPerPixel = s.EXIFCompressedBitsPerPixel;
    d.EXIFShutterSpeedValue = s.EXIFShutterSpeedValue;
    d.EXIFApertureValue = s.EXIFApertureValue;
    d.EXIFBrightnessValue = s.EXIFBrightnessValue;
    d.EXIFExposureBiasValue = s.EXIFExposureBiasValue;
    d.EXIFMaxApertureValue = s.EXIFMaxApertureValue;
    d.EXIFSubjectDistance = s.EXIFSubjectDistance;
    d.EXIFMeteringMode = s.EXIFMeteringMode;
    d.EXIFLightSource = s.EXIFLightSource;
    d.EXIFFlash = s.EXIFFlash;
    d.EXIFFocalLength = s.EXIFFocalLength;
    d.EXIFSubsecTime = s.EXIFSubsecTime;
    d.EXIFSubsecTimeOriginal = s.EXIFSubsecTimeOriginal;
    d.EXIFSubsecTimeDigitized = s.EXIFSubsecTimeDigitized;
    d.EXIFFlashPixVersion = s.EXIFFlashPixVersion;
    d.EXIFColorSpace = s.EXIFColorSpace;
    d.EXIFImageWidth = s.EXIFImageWidth;
    d.EXIFImageHeight = s.EXIFImageHeight;
    d.EXIFRelatedSoundFile = s.EXIFRelatedSoundFile;
    d.EXIFFocalPlaneXResolution = s.EXIFFocalPlaneXResolution;
    d.EXIFFocalPlaneYResolution = s.EXIFFocalPlaneYResolution;
    d.EXIFFocalPlaneResolutionUnit = s.EXIFFocalPlaneResolutionUnit;
    d.EXIFExposureIndex = s.EXIFExposureIndex;
    d.EXIFSensingMethod = s.EXIFSensingMethod;
    d.EXIFFileSource = s.EXIFFileSource;
    d.EXIFSceneType = s.EXIFSceneType;
    d.EXIFXPTitle = s.EXIFXPTitle;
    d.EXIFXPComment = s.EXIFXPComment;
    d.EXIFXPAuthor = s.EXIFXPAuthor;
    d.EXIFXPKeywords = s.EXIFXPKeywords;
    d.EXIFXPSubject = s.EXIFXPSubject;
    d.EXIFUserComment = s.EXIFUserComment;
    d.EXIFUserCommentCode = s.EXIFUserCommentCode;
    d.EXIFMakerNote.CopyFrom(s.EXIFMakerNote);
    d.EXIFMakerNote.LoadTagDirectory();
}

std::vector<uint8_t> BuildEXIFBlock(TIOParams &p)
{
    try {
        TPxMemoryStream s;
        const uint8_t header[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
        s.Write(header, 8);
        bool aborting = false;
        TTIFFTagList main(s, aborting);
        WriteTIFFEXIFTags(main, p);
        const uint32_t at = main.WriteDirectory(0);
        if (aborting || at == 0)
            return {};
        std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
        out.insert(out.end(), s.Data().begin(), s.Data().end());
        PutLE32(out.data() + 6 + 4, at);
        return out;
    } catch (...) {
        return {};
    }
}

bool ParseEXIFBlock(const uint8_t *data, size_t length, TIOParams &p)
{
    try {
        if (!data || length < 6 || std::memcmp(data, "Exif", 5) != 0)
            return false;
        TPxReadOnlyMemoryStream s(data + 6, length - 6);
        bool intel = true;
        uint32_t first = 0;
        if (!ReadTIFFHeader(s, intel, first) || first == 0)
            return false;
        TIFFTagDirectory dir;
        dir.Stream = &s;
        dir.Intel = intel;
        dir.Base = 0;
        if (!dir.ReadEntries(first))
            return false;
        if (!p.EXIFThumbnail)
            p.EXIFThumbnail = std::make_unique<TPxBitmap>();
        p.EXIFThumbnail->Free();
        TIOParams tmp(nullptr); // a scratch record reaches no view
        ReadTIFFEXIFFields(dir, tmp);
        CopyEXIFFields(tmp, p);
        p.EXIFPresent = true;
        ReadThumbnail(s, intel, first, p);
        ApplyEXIFOrientation(*p.EXIFThumbnail, p.TIFFOrientation);
        return true;
    } catch (...) {
        return false;
    }
}

void ApplyEXIFOrientation(TPxBitmap &b, int orientation)
{
    if (b.Empty())
        return;
    switch (orientation) {
    case 2: b.FlipHorizontal(); break;
    case 3:
        b.FlipVertical();
        b.FlipHorizontal();
        break;
    case 4: b.FlipVertical(); break;
    case 5: // stored transposed
        b.RotateQuarters(1);
        b.FlipHorizontal();
        break;
    case 6: b.RotateQuarters(1); break;
    case 7: // stored transversed
        b.RotateQuarters(-1);
        b.FlipHorizontal();
        break;
    case 8: b.RotateQuarters(-1); break;
    default: break;
    }
}
