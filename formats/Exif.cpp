#include "formats/Exif.h"

#include <cstring>
#include <memory>

#include "formats/IOParams.h"
#include "formats/JpegCodec.h"
#include "formats/TiffReader.h"
#include "formats/TiffTags.h"
#include "formats/TiffWriter.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

namespace {

// Largest side of a thumbnail we decode.
constexpr int kMaxThumbnailSide = 400;

// The JPEG thumbnail of the second directory, for blocks whose thumbnail directory gives
// only its offset and length (most cameras write no size for it).
void ReadJPEGThumbnail(TPxStream &s, bool intel, uint32_t first, TPxBitmap &out)
{
    TIFFTagDirectory dir;
    dir.Stream = &s;
    dir.Intel = intel;
    int count = 0;
    if (!ReadTIFFDirectory(1, first, dir, count))
        return;
    const uint32_t off = dir.GetTIFFTagInteger(513, 0), len = dir.GetTIFFTagInteger(514, 0);
    if (off == 0 || len == 0 || int64_t(off) + int64_t(len) > s.Size())
        return;
    std::vector<uint8_t> bytes(len);
    if (!dir.ReadAt(off, bytes.data(), len))
        return;
    TPxReadOnlyMemoryStream js(bytes.data(), bytes.size());
    TIOParams tp(nullptr);
    tp.SkipMetadata = true;
    bool abort = false;
    TPxProgressRec silent = PxSilentProgress(&abort);
    TPxBitmap none;
    ReadJPEGImage(js, nullptr, none, tp, silent, true, false, false, false, false);
    if (abort || tp.Width > kMaxThumbnailSide || tp.Height > kMaxThumbnailSide)
        return;
    js.Seek(0, TPxSeekOrigin::Begin);
    TPxBitmap thumb;
    ReadJPEGImage(js, nullptr, thumb, tp, silent, false, false, false, false, false);
    if (!abort && !thumb.Empty())
        out = std::move(thumb);
}

} // namespace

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
        const std::vector<uint8_t> tiff = BuildTIFFEXIFStream(p);
        if (tiff.empty())
            return {};
        std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
        out.insert(out.end(), tiff.begin(), tiff.end());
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
        TIFFTagDirectory dir;
        uint32_t first = 0;
        if (!ReadTIFFHeader(s, dir.Intel, first) || first == 0)
            return false;
        dir.Stream = &s;
        if (!dir.ReadEntries(first))
            return false;
        s.Seek(0, TPxSeekOrigin::Begin);
        if (!p.EXIFThumbnail)
            p.EXIFThumbnail = std::make_unique<TPxBitmap>();
        p.EXIFThumbnail->Free();

        TIOParams tmp(nullptr); // a scratch record reaches no view
        bool abort = false;
        TPxProgressRec silent = PxSilentProgress(&abort);
        // The first directory has no picture, so the reader raises its abort flag after
        // taking the fields; that is expected here.
        ReadTIFFImage(nullptr, s, &tmp, silent, true, true, false, false);
        // The resolution in the block's own unit (the reader turns it into dots per inch).
        tmp.EXIFXResolution = dir.GetTIFFTagRational(282);
        tmp.EXIFYResolution = dir.GetTIFFTagRational(283);
        tmp.EXIFResolutionUnit = int(dir.GetTIFFTagInteger(296, 0));
        CopyEXIFFields(tmp, p);
        p.EXIFPresent = true;

        tmp.SetImageIndex(1);
        s.Seek(0, TPxSeekOrigin::Begin);
        abort = false;
        TPxBitmap thumb;
        ReadTIFFImage(&thumb, s, &tmp, silent, false, true, false, true);
        if (!abort && !thumb.Empty())
            *p.EXIFThumbnail = std::move(thumb);
        else
            ReadJPEGThumbnail(s, dir.Intel, first, *p.EXIFThumbnail);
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

bool ReadJPEGFileEXIFSegment(const std::string &fileName, std::vector<uint8_t> &segment)
{
    segment.clear();
    try {
        TPxFileStream f(fileName, TPxFileMode::OpenRead);
        uint8_t b[4];
        if (f.Read(b, 2) != 2 || b[0] != 0xFF || b[1] != 0xD8)
            return false;
        for (;;) {
            if (f.Read(b, 4) != 4 || b[0] != 0xFF)
                return false;
            const uint8_t kind = b[1];
            if (kind == 0xDA || kind == 0xD9)
                return false; // the scan begins: no EXIF before it
            const int len = (b[2] << 8) | b[3];
            if (len < 2)
                return false;
            if (kind == 0xE1 && len >= 8) {
                std::vector<uint8_t> seg(size_t(len) + 2);
                std::memcpy(seg.data(), b, 4);
                if (f.Read(seg.data() + 4, len - 2) != len - 2)
                    return false;
                if (std::memcmp(seg.data() + 4, "Exif\0\0", 6) == 0) {
                    segment = std::move(seg);
                    return true;
                }
                continue;
            }
            f.Seek(len - 2, TPxSeekOrigin::Current);
        }
    } catch (...) {
        segment.clear();
        return false;
    }
}

bool InsertSegmentAfterSOI(std::vector<uint8_t> &jpeg, const std::vector<uint8_t> &segment)
{
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return false;
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return true;
}
