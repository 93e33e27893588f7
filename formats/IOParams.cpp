#include "formats/IOParams.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "formats/PicIO.h"

double PxTodayDayCount()
{
    using namespace std::chrono;
    auto days = floor<std::chrono::days>(system_clock::now()).time_since_epoch().count();
    // 1899-12-30 is 25569 days before 1970-01-01.
    return double(days) + 25569.0;
}

TIOParams::TIOParams(TPicIO *owner) : OwnerIO(owner)
{
    SetDefaultParams();
}

TIOParams::~TIOParams() = default;

void TIOParams::SetDpiX(int v)
{
    DpiX = v;
    EXIFXResolution = v;
    if (OwnerIO && OwnerIO->AttachedPic())
        OwnerIO->AttachedPic()->SetViewDpiX(v);
}

void TIOParams::SetDpiY(int v)
{
    DpiY = v;
    EXIFYResolution = v;
    if (OwnerIO && OwnerIO->AttachedPic())
        OwnerIO->AttachedPic()->SetViewDpiY(v);
}

void TIOParams::SetDpi(int v)
{
    SetDpiX(v);
    SetDpiY(v);
}

void TIOParams::SetEXIFXResolution(double x)
{
    SetDpiX(int(std::lround(x)));
    EXIFXResolution = x;
}

void TIOParams::SetEXIFYResolution(double y)
{
    SetDpiY(int(std::lround(y)));
    EXIFYResolution = y;
}

void TIOParams::SetImageIndex(int i)
{
    ImageIndex = i;
    TIFFImageIndex = i;
    DCXImageIndex = i;
    GIFImageIndex = i;
    ICOImageIndex = i;
    CURImageIndex = i;
}

void TIOParams::SetImageCount(int n)
{
    ImageCount = n;
    TIFFImageCount = n;
    AVIFrameCount = n;
    GIFImageCount = n;
}

void TIOParams::SetUseEXIFThumbnail(bool b)
{
    ReadThumbnail = b;
    JPEGUseEXIFThumbnail = b;
}

void TIOParams::SetTIFFOrientation(int v)
{
    TIFFOrientation = v;
    EXIFOrientation = v;
}

void TIOParams::SetEXIFOrientation(int v)
{
    EXIFOrientation = v;
    TIFFOrientation = v;
}

TPxICCProfile &TIOParams::GetSourceICCProfile()
{
    if (!SourceICCProfile)
        SourceICCProfile = std::make_unique<TPxICCProfile>();
    return *SourceICCProfile;
}

TPxICCProfile &TIOParams::GetTargetICCProfile()
{
    // No system sRGB profile file is loaded here: the profile stays empty, which the
    // conversion hook treats as "no colour management" (it is switched off anyway).
    if (!TargetICCProfile)
        TargetICCProfile = std::make_unique<TPxICCProfile>();
    return *TargetICCProfile;
}

TPxImagingAnnotations &TIOParams::GetImagingAnnotations()
{
    if (!ImagingAnnotations)
        ImagingAnnotations = std::make_unique<TPxImagingAnnotations>();
    return *ImagingAnnotations;
}

void TIOParams::SetColorMap(const TRGB *entries, int count)
{
    ColorMap.reset();
    ColorMapCount = 0;
    if (!entries || count <= 0)
        return;
    ColorMap = std::make_unique<TRGB[]>(size_t(count));
    std::memcpy(ColorMap.get(), entries, sizeof(TRGB) * size_t(count));
    ColorMapCount = count;
}

void TIOParams::ResetEXIF()
{
    EXIFPresent = false;
    EXIFThumbnail.reset();
    EXIFImageDescription.clear();
    EXIFMake.clear();
    EXIFModel.clear();
    EXIFOrientation = 0;
    EXIFXResolution = 0;
    EXIFYResolution = 0;
    EXIFResolutionUnit = 0;
    EXIFSoftware.clear();
    EXIFArtist.clear();
    EXIFDateTime.clear();
    EXIFWhitePoint.fill(0);
    EXIFPrimaryChromaticities.fill(0);
    EXIFYCbCrCoefficients.fill(0);
    EXIFYCbCrPositioning = 0;
    EXIFReferenceBlackWhite.fill(0);
    EXIFCopyright.clear();
    EXIFExposureTime = 0;
    EXIFFNumber = 0;
    EXIFExposureProgram = 0;
    EXIFISOSpeedRatings.fill(0);
    EXIFVersion.clear();
    EXIFDateTimeOriginal.clear();
    EXIFDateTimeDigitized.clear();
    EXIFCompressedBitsPerPixel = 0;
    EXIFShutterSpeedValue = 0;
    EXIFApertureValue = 0;
    EXIFBrightnessValue = 0;
    EXIFExposureBiasValue = 0;
    EXIFMaxApertureValue = 0;
    EXIFSubjectDistance = 0;
    EXIFMeteringMode = 0;
    EXIFLightSource = 0;
    EXIFFlash = 0;
    EXIFFocalLength = 0;
    EXIFSubsecTime.clear();
    EXIFSubsecTimeOriginal.clear();
    EXIFSubsecTimeDigitized.clear();
    EXIFFlashPixVersion.clear();
    EXIFColorSpace = 0;
    EXIFImageWidth = 0;
    EXIFImageHeight = 0;
    EXIFRelatedSoundFile.clear();
    EXIFFocalPlaneXResolution = 0;
    EXIFFocalPlaneYResolution = 0;
    EXIFFocalPlaneResolutionUnit = 0;
    EXIFExposureIndex = 0;
    EXIFSensingMethod = 0;
    EXIFFileSource = 0;
    EXIFSceneType = 0;
    EXIFUserComment.clear();
    EXIFUserCommentCode.clear();
    EXIFMakerNote.Clear();
    EXIFXPTitle.clear();
    EXIFXPComment.clear();
    EXIFXPAuthor.clear();
    EXIFXPKeywords.clear();
    EXIFXPSubject.clear();
}

void TIOParams::ClearMetadata()
{
    IPTCInfo.RemoveAll();
    ImagingAnnotations.reset();
    JPEGMarkers.RemoveAll();
    ResetEXIF();
    GIFComments.clear();
    PNGTextKeys.clear();
    PNGTextValues.clear();
    TIFFDocumentName.clear();
    TIFFImageDescription.clear();
    TIFFPageName.clear();
    TGADescriptor.clear();
    TGAAuthor.clear();
    TGAImageName.clear();
    PXMComments.clear();
    XMPPacket.clear();
    SourceICCProfile.reset();
}

void TIOParams::SetDefaultParams()
{
    // 1-2
    ColorMap.reset();
    ColorMapCount = 0;
    FileName.clear();
    FileType = 0;
    BitsPerSample = 8;
    SamplesPerPixel = 3;
    NativePixelFormat = false;
    SkipMetadata = false;
    // 3: only an owned record takes the image's size and the default resolution.
    if (OwnerIO) {
        if (TPxBitmap *b = OwnerIO->GetTBitmap()) {
            Width = b->Width();
            Height = b->Height();
        }
        SetDpiX(kPxDefaultDpi);
        SetDpiY(kPxDefaultDpi);
    }
    // 4
    ImageIndex = 0;
    ImageCount = 0;
    ReadThumbnail = false;
    GIFVersion = "GIF89a";
    GIFXPos = GIFYPos = 0;
    GIFDelayTime = 0;
    GIFTransparent = false;
    GIFTransparentColor = TRGB{};
    GIFInterlaced = false;
    GIFWinWidth = GIFWinHeight = 0;
    GIFBackground = TRGB{};
    GIFRatio = 0;
    GIFComments.clear();
    GIFDisposal = 0;
    GIFLZWDecoder = DefaultGIFLZWDecoder();
    GIFLZWEncoder = DefaultGIFLZWEncoder();
    GIFImageCount = 0;
    TIFFCompression = 0;
    TIFFPhotometric = 2;
    TIFFPlanarConfig = 1;
    TIFFXPos = TIFFYPos = 0;
    TIFFDocumentName.clear();
    TIFFImageDescription.clear();
    TIFFPageName.clear();
    TIFFPageNumber = TIFFPageCount = 0;
    TIFFLZWDecoder = DefaultTIFFLZWDecoder();
    TIFFLZWEncoder = DefaultTIFFLZWEncoder();
    TIFFApplyOrientation = false;
    TIFFJPEGQuality = 80;
    TIFFJPEGColorSpace = 2;
    TIFFImageCount = 0;
    TIFFFillOrder = 1;
    SetImageIndex(0);
    SetTIFFOrientation(1);
    JPEGColorSpace = 2;
    JPEGQuality = 80;
    JPEGDCTMethod = 0;
    JPEGChromaSubsampling = 2;
    JPEGOptimalHuffman = true;
    JPEGSmoothing = 0;
    JPEGProgressive = false;
    JPEGScale = 1;
    JPEGMarkers.RemoveAll();
    JPEGScaleUsed = 1;
    JPEGOriginalWidth = JPEGOriginalHeight = 0;
    JPEGApplyOrientation = false;
    SetUseEXIFThumbnail(false);
    BMPVersion = 1;
    BMPCompression = false;
    PCXVersion = 5;
    PCXCompression = true;
    ICOBackground = PxRGB(255, 255, 255);
    CURXHotSpot = 0;
    CURBackground = PxRGB(255, 255, 255);
    ICOSizes.fill(TPxIconSize{});
    ICOSizes[0] = TPxIconSize{64, 64};
    ICOBitCount.fill(0);
    ICOBitCount[0] = 8;
    PNGInterlaced = false;
    PNGBackground = TRGB{};
    PNGFilter = 0;
    PNGCompression = 9;
    PNGTextKeys.clear();
    PNGTextValues.clear();
    TGAXPos = TGAYPos = 0;
    TGACompressed = true;
    TGADescriptor.clear();
    TGAAuthor.clear();
    TGADate = PxTodayDayCount();
    TGAImageName.clear();
    TGABackground = TRGB{};
    TGAAspectRatio = 1.0;
    TGAGamma = 2.2;
    TGAGrayLevel = false;
    // 5
    AVIFrameCount = 0;
    AVIFrameDelay = 0;
    IPTCInfo.RemoveAll();
    PXMComments.clear();
    ResetEXIF();
    // 6
    PSPaperWidth = 595;
    PSPaperHeight = 842;
    PSCompression = true;
    PSTitle = "No Title";
    PDFPaperWidth = 595;
    PDFPaperHeight = 842;
    PDFCompression = 2;
    PDFTitle.clear();
    PDFAuthor.clear();
    PDFSubject.clear();
    PDFKeywords.clear();
    PDFCreator.clear();
    PDFProducer.clear();
    PDFShowOptionsDialog = false;
    PDFQuality = 0;
    PDFGray = false;
    PDFPageSize = 2;
    PDFPageCentered = true;
    PDFMarginTop = PDFMarginBottom = PDFMarginLeft = PDFMarginRight = 300;
    PDFLandscape = true;
    PDFShowPageNumber = PDFShowDate = PDFShowTime = false;
    // 7
    ImagingAnnotations.reset();
    SourceICCProfile.reset();
    TargetICCProfile.reset();
    XMPPacket.clear();
}

void TIOParams::Assign(const TIOParams &s)
{
    if (&s == this)
        return;
#define C(f) f = s.f
    C(BitsPerSample);
    C(FileName);
    C(SamplesPerPixel);
    C(Width);
    C(Height);
    SetDpiX(s.DpiX);
    SetDpiY(s.DpiY);
    C(FileType);
    C(ImageIndex);
    C(ImageCount);
    C(ReadThumbnail);
    C(TIFFCompression);
    SetImageIndex(s.TIFFImageIndex);
    C(TIFFPhotometric);
    C(TIFFPlanarConfig);
    C(TIFFXPos);
    C(TIFFYPos);
    C(TIFFDocumentName);
    C(TIFFImageDescription);
    C(TIFFPageName);
    C(TIFFPageNumber);
    C(TIFFPageCount);
    SetTIFFOrientation(s.TIFFOrientation);
    C(TIFFLZWDecoder);
    C(TIFFLZWEncoder);
    C(TIFFApplyOrientation);
    C(TIFFJPEGQuality);
    C(TIFFJPEGColorSpace);
    C(TIFFImageCount);
    C(TIFFFillOrder);
    C(GIFVersion);
    SetImageIndex(s.GIFImageIndex);
    C(GIFXPos);
    C(GIFYPos);
    C(GIFDelayTime);
    C(GIFTransparent);
    C(GIFTransparentColor);
    C(GIFInterlaced);
    C(GIFWinWidth);
    C(GIFWinHeight);
    C(GIFBackground);
    C(GIFRatio);
    C(GIFComments);
    C(GIFDisposal);
    C(GIFLZWDecoder);
    C(GIFLZWEncoder);
    C(GIFImageCount);
    SetImageIndex(s.DCXImageIndex);
    C(JPEGColorSpace);
    C(JPEGQuality);
    C(JPEGDCTMethod);
    C(JPEGChromaSubsampling);
    C(JPEGOptimalHuffman);
    C(JPEGSmoothing);
    C(JPEGProgressive);
    C(JPEGScale);
    JPEGMarkers.CopyFrom(&s.JPEGMarkers);
    C(JPEGScaleUsed);
    C(JPEGOriginalWidth);
    C(JPEGOriginalHeight);
    C(JPEGApplyOrientation);
    C(JPEGUseEXIFThumbnail);
    C(PCXVersion);
    C(PCXCompression);
    C(BMPVersion);
    C(BMPCompression);
    SetImageIndex(s.ICOImageIndex);
    C(ICOBackground);
    SetImageIndex(s.CURImageIndex);
    C(CURXHotSpot);
    C(CURYHotSpot);
    C(CURBackground);
    C(PNGInterlaced);
    C(PNGBackground);
    C(PNGFilter);
    C(PNGCompression);
    C(PNGTextKeys);
    C(PNGTextValues);
    C(TGAXPos);
    C(TGAYPos);
    C(TGACompressed);
    C(TGADescriptor);
    C(TGAAuthor);
    C(TGADate);
    C(TGAImageName);
    C(TGABackground);
    C(TGAAspectRatio);
    C(TGAGamma);
    C(TGAGrayLevel);
    IPTCInfo.CopyFrom(&s.IPTCInfo);
    C(PXMComments);
    C(EXIFPresent);
    if (s.EXIFThumbnail) {
        if (!EXIFThumbnail)
            EXIFThumbnail = std::make_unique<TPxBitmap>();
        *EXIFThumbnail = *s.EXIFThumbnail;
    }
    C(EXIFImageDescription);
    C(EXIFMake);
    C(EXIFModel);
    C(EXIFOrientation);
    C(EXIFXResolution);
    C(EXIFYResolution);
    C(EXIFResolutionUnit);
    C(EXIFSoftware);
    C(EXIFArtist);
    C(EXIFDateTime);
    C(EXIFWhitePoint);
    C(EXIFPrimaryChromaticities);
    C(EXIFYCbCrCoefficients);
    C(EXIFYCbCrPositioning);
    C(EXIFReferenceBlackWhite);
    C(EXIFCopyright);
    C(EXIFExposureTime);
    C(EXIFFNumber);
    C(EXIFExposureProgram);
    C(EXIFISOSpeedRatings);
    C(EXIFVersion);
    C(EXIFDateTimeOriginal);
    C(EXIFDateTimeDigitized);
    C(EXIFCompressedBitsPerPixel);
    C(EXIFShutterSpeedValue);
    C(EXIFApertureValue);
    C(EXIFBrightnessValue);
    C(EXIFExposureBiasValue);
    C(EXIFMaxApertureValue);
    C(EXIFSubjectDistance);
    C(EXIFMeteringMode);
    C(EXIFLightSource);
    C(EXIFFlash);
    C(EXIFFocalLength);
    C(EXIFSubsecTime);
    C(EXIFSubsecTimeOriginal);
    C(EXIFSubsecTimeDigitized);
    C(EXIFFlashPixVersion);
    C(EXIFColorSpace);
    C(EXIFImageWidth);
    C(EXIFImageHeight);
    C(EXIFRelatedSoundFile);
    C(EXIFFocalPlaneXResolution);
    C(EXIFFocalPlaneYResolution);
    C(EXIFFocalPlaneResolutionUnit);
    C(EXIFExposureIndex);
    C(EXIFSensingMethod);
    C(EXIFFileSource);
    C(EXIFSceneType);
    C(EXIFUserComment);
    C(EXIFUserCommentCode);
    EXIFMakerNote.CopyFrom(s.EXIFMakerNote);
    C(EXIFXPTitle);
    C(EXIFXPComment);
    C(EXIFXPAuthor);
    C(EXIFXPKeywords);
    C(EXIFXPSubject);
    C(AVIFrameCount);
    C(AVIFrameDelay);
    C(PSPaperWidth);
    C(PSPaperHeight);
    C(PSCompression);
    C(PSTitle);
    C(PDFPaperWidth);
    C(PDFPaperHeight);
    C(PDFCompression);
    C(PDFTitle);
    C(PDFAuthor);
    C(PDFSubject);
    C(PDFKeywords);
    C(PDFCreator);
    C(PDFProducer);
    C(PDFShowOptionsDialog);
    C(PDFQuality);
    C(PDFGray);
    C(PDFPageSize);
    C(PDFPageCentered);
    C(PDFMarginTop);
    C(PDFMarginBottom);
    C(PDFMarginLeft);
    C(PDFMarginRight);
    C(PDFLandscape);
    C(PDFShowPageNumber);
    C(PDFShowDate);
    C(PDFShowTime);
    C(XMPPacket);
    SetColorMap(s.ColorMap.get(), s.ColorMapCount);
    auto copyOpt = [](auto &dst, const auto &src) {
        if (src) {
            if (!dst)
                dst = std::make_unique<std::remove_reference_t<decltype(*src)>>();
            *dst = *src;
        } else {
            dst.reset();
        }
    };
    copyOpt(SourceICCProfile, s.SourceICCProfile);
    copyOpt(TargetICCProfile, s.TargetICCProfile);
    copyOpt(ImagingAnnotations, s.ImagingAnnotations);
    C(ICOSizes);
    C(ICOBitCount);
#undef C
}

void TIOParams::CopyEncodingOptions(const TIOParams &s)
{
    BitsPerSample = s.BitsPerSample;
    SamplesPerPixel = s.SamplesPerPixel;
    TIFFCompression = s.TIFFCompression;
    TIFFPhotometric = s.TIFFPhotometric;
    TIFFPlanarConfig = s.TIFFPlanarConfig;
    SetTIFFOrientation(s.TIFFOrientation);
    TIFFLZWDecoder = s.TIFFLZWDecoder;
    TIFFLZWEncoder = s.TIFFLZWEncoder;
    TIFFApplyOrientation = s.TIFFApplyOrientation;
    TIFFJPEGQuality = s.TIFFJPEGQuality;
    TIFFJPEGColorSpace = s.TIFFJPEGColorSpace;
    TIFFFillOrder = s.TIFFFillOrder;
    GIFInterlaced = s.GIFInterlaced;
    GIFLZWDecoder = s.GIFLZWDecoder;
    GIFLZWEncoder = s.GIFLZWEncoder;
    JPEGColorSpace = s.JPEGColorSpace;
    JPEGQuality = s.JPEGQuality;
    JPEGDCTMethod = s.JPEGDCTMethod;
    JPEGChromaSubsampling = s.JPEGChromaSubsampling;
    JPEGOptimalHuffman = s.JPEGOptimalHuffman;
    JPEGSmoothing = s.JPEGSmoothing;
    JPEGProgressive = s.JPEGProgressive;
    PCXVersion = s.PCXVersion;
    PCXCompression = s.PCXCompression;
    BMPVersion = s.BMPVersion;
    BMPCompression = s.BMPCompression;
    PNGInterlaced = s.PNGInterlaced;
    PNGFilter = s.PNGFilter;
    PNGCompression = s.PNGCompression;
    TGACompressed = s.TGACompressed;
    TGAGrayLevel = s.TGAGrayLevel;
}

std::string TIOParams::GetFormatDescription() const
{
    std::string d;
    if (TPxFileFormatInfo *e = FindFileFormatInfo(FileType)) {
        std::string ext = GetFileFormatExtension(FileType, 0);
        for (char &c : ext)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        d = e->FullName + " (" + ext + ")";
    }
    switch (FileType) {
    case pxftTIFF: {
        static const char *const k[] = {" 未压缩", " Huffman", " Group 3 Fax", " Group 3 Fax 2D",
                                        " Group 4 Fax", " LZW", " Jpeg v.5", " Jpeg",
                                        " PackBits RLE"};
        if (TIFFCompression < 9)
            d += k[TIFFCompression];
        break;
    }
    case pxftGIF:
        if (GIFInterlaced)
            d += " 交错";
        break;
    case pxftJPEG: {
        static const char *const k[] = {"", " Gray level", " YCbCr", " CMYK", " YCbCrK"};
        if (JPEGColorSpace < 5)
            d += k[JPEGColorSpace];
        break;
    }
    case pxftPCX:
        if (!PCXCompression)
            d += " 未压缩";
        break;
    case pxftBMP: {
        static const char *const k[] = {" ver.1", " ver.3", " OS/2 v.1", " OS/2 v.2"};
        if (BMPVersion < 4)
            d += k[BMPVersion];
        break;
    }
    case pxftPNG:
        if (PNGInterlaced)
            d += " 交错";
        break;
    case pxftTGA:
        d += TGACompressed ? " 已压缩" : " 未压缩";
        break;
    default:
        break;
    }
    return d;
}
