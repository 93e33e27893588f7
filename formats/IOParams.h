#pragma once
// Load and save parameters and the metadata of one image. Codecs read and write the fields
// directly; the setters exist where a value must reach other fields or the attached view.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/FileTypes.h"
#include "formats/IPTCInfoList.h"
#include "formats/LzwHooks.h"
#include "formats/MarkerList.h"
#include "formats/TagsHandler.h"
#include "platform/bitmap/PxBitmap.h"

class TPicIO;

// Resolution given to images whose file states none (and to fresh owned parameters).
inline constexpr int kPxDefaultDpi = 300;

// Colour profile kept for the colour-conversion hook (raw ICC bytes; empty = invalid).
struct TPxICCProfile {
    std::vector<uint8_t> Data;
    bool IsValid() const { return !Data.empty(); }
};

// TIFF annotation tags, kept as read.
struct TPxImagingAnnotations {
    std::vector<uint8_t> Data;
};

struct TPxIconSize {
    int32_t Width = 0;
    int32_t Height = 0;
};

class TIOParams {
public:
    explicit TIOParams(TPicIO *owner = nullptr);
    ~TIOParams();
    TIOParams(const TIOParams &) = delete;
    TIOParams &operator=(const TIOParams &) = delete;

    void SetDefaultParams();
    void ClearMetadata();
    void ResetEXIF();
    void Assign(const TIOParams &source);
    void CopyEncodingOptions(const TIOParams &source);

    void SetDpi(int v);
    void SetDpiX(int v);
    void SetDpiY(int v);
    void SetEXIFXResolution(double x);
    void SetEXIFYResolution(double y);
    void SetImageIndex(int i);
    void SetImageCount(int n);
    void SetUseEXIFThumbnail(bool b);
    void SetTIFFOrientation(int v);
    void SetEXIFOrientation(int v);
    void SetEXIFISOSpeedRatings(int i, int v) { EXIFISOSpeedRatings[i] = v; }
    int GetEXIFISOSpeedRatings(int i) const { return EXIFISOSpeedRatings[i]; }
    void SetEXIFWhitePoint(int i, double x) { EXIFWhitePoint[i] = x; }
    double GetEXIFWhitePoint(int i) const { return EXIFWhitePoint[i]; }
    void SetEXIFPrimaryChromaticities(int i, double x) { EXIFPrimaryChromaticities[i] = x; }
    double GetEXIFPrimaryChromaticities(int i) const { return EXIFPrimaryChromaticities[i]; }
    void SetEXIFYCbCrCoefficients(int i, double x) { EXIFYCbCrCoefficients[i] = x; }
    double GetEXIFYCbCrCoefficients(int i) const { return EXIFYCbCrCoefficients[i]; }
    void SetEXIFReferenceBlackWhite(int i, double x) { EXIFReferenceBlackWhite[i] = x; }
    double GetEXIFReferenceBlackWhite(int i) const { return EXIFReferenceBlackWhite[i]; }
    TPxICCProfile &GetSourceICCProfile();
    TPxICCProfile &GetTargetICCProfile();
    TPxImagingAnnotations &GetImagingAnnotations();
    std::string GetFormatDescription() const;

    // Replaces the colour map (ColorMap/ColorMapCount) with a copy of the entries.
    void SetColorMap(const TRGB *entries, int count);

    // General
    TPicIO *OwnerIO = nullptr;
    int32_t BitsPerSample = 8;
    std::string FileName;
    int32_t SamplesPerPixel = 3;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t DpiX = 0;
    int32_t DpiY = 0;
    TPxFileType FileType = 0;
    int32_t ImageIndex = 0;
    int32_t ImageCount = 0;
    bool ReadThumbnail = false;

    // TIFF
    uint8_t TIFFCompression = 0;
    int32_t TIFFImageIndex = 0;
    uint8_t TIFFPhotometric = 2;
    int32_t TIFFPlanarConfig = 1;
    int32_t TIFFXPos = 0;
    int32_t TIFFYPos = 0;
    std::string TIFFDocumentName;
    std::string TIFFImageDescription;
    std::string TIFFPageName;
    int32_t TIFFPageNumber = 0;
    int32_t TIFFPageCount = 0;
    int32_t TIFFOrientation = 1;
    TPxTIFFLZWDecoder TIFFLZWDecoder;
    TPxTIFFLZWEncoder TIFFLZWEncoder;
    bool TIFFApplyOrientation = false;
    int32_t TIFFJPEGQuality = 80;
    uint8_t TIFFJPEGColorSpace = 2;
    int32_t TIFFImageCount = 0;
    int32_t TIFFFillOrder = 1;

    // DCX
    int32_t DCXImageIndex = 0;

    // GIF
    std::string GIFVersion = "GIF89a";
    int32_t GIFImageIndex = 0;
    int32_t GIFXPos = 0;
    int32_t GIFYPos = 0;
    int32_t GIFDelayTime = 0;
    bool GIFTransparent = false;
    TRGB GIFTransparentColor{};
    bool GIFInterlaced = false;
    int32_t GIFWinWidth = 0;
    int32_t GIFWinHeight = 0;
    TRGB GIFBackground{};
    int32_t GIFRatio = 0;
    std::vector<std::string> GIFComments;
    uint8_t GIFDisposal = 0;
    TPxGIFLZWDecoder GIFLZWDecoder;
    TPxGIFLZWEncoder GIFLZWEncoder;
    int32_t GIFImageCount = 0;

    // JPEG
    uint8_t JPEGColorSpace = 2;
    int32_t JPEGQuality = 80;
    uint8_t JPEGDCTMethod = 0;
    uint8_t JPEGChromaSubsampling = 2;
    bool JPEGOptimalHuffman = true;
    int32_t JPEGSmoothing = 0;
    bool JPEGProgressive = false;
    uint8_t JPEGScale = 1;
    TPxMarkerList JPEGMarkers;
    int32_t JPEGScaleUsed = 1;
    int32_t JPEGWarningCount = 0;
    int32_t JPEGWarningCode = 0;
    int32_t JPEGOriginalWidth = 0;
    int32_t JPEGOriginalHeight = 0;
    bool JPEGApplyOrientation = false;
    bool JPEGUseEXIFThumbnail = false;

    // PCX, BMP
    int32_t PCXVersion = 5;
    bool PCXCompression = true;
    uint8_t BMPVersion = 1; // 0 version 1, 1 version 3, 2 OS/2 v1, 3 OS/2 v2
    bool BMPCompression = false;

    // Icon and cursor (platform codecs)
    int32_t ICOImageIndex = 0;
    TRGB ICOBackground = PxRGB(255, 255, 255);
    int32_t CURImageIndex = 0;
    int32_t CURXHotSpot = 0;
    int32_t CURYHotSpot = 0;
    TRGB CURBackground = PxRGB(255, 255, 255);

    // PNG
    bool PNGInterlaced = false;
    TRGB PNGBackground{};
    uint8_t PNGFilter = 0;
    int32_t PNGCompression = 9;
    std::vector<std::string> PNGTextKeys;
    std::vector<std::string> PNGTextValues;

    // Targa
    int32_t TGAXPos = 0;
    int32_t TGAYPos = 0;
    bool TGACompressed = true;
    std::string TGADescriptor;
    std::string TGAAuthor;
    double TGADate = 0; // days since 1899-12-30
    std::string TGAImageName;
    TRGB TGABackground{};
    double TGAAspectRatio = 1.0;
    double TGAGamma = 2.2;
    bool TGAGrayLevel = false;

    // Metadata holders
    TPxIPTCInfoList IPTCInfo;
    std::vector<std::string> PXMComments;

    // EXIF
    bool EXIFPresent = false;
    std::unique_ptr<TPxBitmap> EXIFThumbnail;
    std::string EXIFImageDescription;
    std::string EXIFMake;
    std::string EXIFModel;
    int32_t EXIFOrientation = 0;
    double EXIFXResolution = 0;
    double EXIFYResolution = 0;
    int32_t EXIFResolutionUnit = 0;
    std::string EXIFSoftware;
    std::string EXIFArtist;
    std::string EXIFDateTime;
    std::array<double, 2> EXIFWhitePoint{};
    std::array<double, 6> EXIFPrimaryChromaticities{};
    std::array<double, 3> EXIFYCbCrCoefficients{};
    int32_t EXIFYCbCrPositioning = 0;
    std::array<double, 6> EXIFReferenceBlackWhite{};
    std::string EXIFCopyright;
    double EXIFExposureTime = 0;
    double EXIFFNumber = 0;
    int32_t EXIFExposureProgram = 0;
    std::array<int32_t, 2> EXIFISOSpeedRatings{};
    std::string EXIFVersion;
    std::string EXIFDateTimeOriginal;
    std::string EXIFDateTimeDigitized;
    double EXIFCompressedBitsPerPixel = 0;
    double EXIFShutterSpeedValue = 0;
    double EXIFApertureValue = 0;
    double EXIFBrightnessValue = 0;
    double EXIFExposureBiasValue = 0;
    double EXIFMaxApertureValue = 0;
    double EXIFSubjectDistance = 0;
    int32_t EXIFMeteringMode = 0;
    int32_t EXIFLightSource = 0;
    int32_t EXIFFlash = 0;
    double EXIFFocalLength = 0;
    std::string EXIFSubsecTime;
    std::string EXIFSubsecTimeOriginal;
    std::string EXIFSubsecTimeDigitized;
    std::string EXIFFlashPixVersion;
    int32_t EXIFColorSpace = 0;
    int32_t EXIFImageWidth = 0;
    int32_t EXIFImageHeight = 0;
    std::string EXIFRelatedSoundFile;
    double EXIFFocalPlaneXResolution = 0;
    double EXIFFocalPlaneYResolution = 0;
    int32_t EXIFFocalPlaneResolutionUnit = 0;
    double EXIFExposureIndex = 0;
    int32_t EXIFSensingMethod = 0;
    int32_t EXIFFileSource = 0;
    int32_t EXIFSceneType = 0;
    std::string EXIFUserComment;
    std::string EXIFUserCommentCode;
    TPxTagsHandler EXIFMakerNote;
    std::u16string EXIFXPTitle;
    std::u16string EXIFXPComment;
    std::u16string EXIFXPAuthor;
    std::u16string EXIFXPKeywords;
    std::u16string EXIFXPSubject;

    // Video (platform reader)
    int32_t AVIFrameCount = 0;
    int32_t AVIFrameDelay = 0;

    // PostScript (platform writer)
    int32_t PSPaperWidth = 595;
    int32_t PSPaperHeight = 842;
    bool PSCompression = true;
    std::string PSTitle = "No Title";

    // PDF
    int32_t PDFPaperWidth = 595;
    int32_t PDFPaperHeight = 842;
    uint8_t PDFCompression = 2;
    std::string PDFTitle;
    std::string PDFAuthor;
    std::string PDFSubject;
    std::string PDFKeywords;
    std::string PDFCreator;
    std::string PDFProducer;
    bool PDFShowOptionsDialog = false;
    int32_t PDFQuality = 0;
    bool PDFGray = false;
    int32_t PDFPageSize = 2;
    bool PDFPageCentered = true;
    int32_t PDFMarginTop = 300;
    int32_t PDFMarginBottom = 300;
    int32_t PDFMarginLeft = 300;
    int32_t PDFMarginRight = 300;
    bool PDFLandscape = true;
    bool PDFShowPageNumber = false;
    bool PDFShowDate = false;
    bool PDFShowTime = false;

    // Remaining
    std::string XMPPacket;
    bool SkipMetadata = false;
    bool NativePixelFormat = false;
    std::unique_ptr<TRGB[]> ColorMap;
    int32_t ColorMapCount = 0;
    std::unique_ptr<TPxICCProfile> SourceICCProfile;
    std::unique_ptr<TPxICCProfile> TargetICCProfile;
    std::unique_ptr<TPxImagingAnnotations> ImagingAnnotations;

    // Icon sizes and bit counts
    std::array<TPxIconSize, 16> ICOSizes{};
    std::array<int32_t, 16> ICOBitCount{};
};

// Today as the day count TGADate holds.
double PxTodayDayCount();
