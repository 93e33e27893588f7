#include "formats/PicIO.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "formats/GifCodec.h"
#include "formats/PixelHelpers.h"
#include "formats/SafeFile.h"

TPxOptionsDialogFunc PxOptionsDialogHook = nullptr;
TPxPDFSetupFunc PxPDFSetupHook = nullptr;

namespace {

void UnitStart()
{
    static const bool done = [] {
        PxRegisterBuiltInCodecs();
        RegisterBuiltInFileFormats();
        PxConvertColors = PxDefaultConvertColors;
        PxColorManagementOn = false;
        return true;
    }();
    (void)done;
}

std::string LowerExt(const std::string &name)
{
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string e = name.substr(dot);
    for (char &c : e)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// A read-only window [start, start + length) of another stream, position 0 at start, so a
// codec sees exactly its data (headered streams, PCX palettes found from the end).
class TWindowStream : public TPxStream {
public:
    TWindowStream(TPxStream &base, int64_t start, int64_t length)
        : Base_(base), Start_(start), Len_(std::max<int64_t>(0, length)) {}
    int64_t Read(void *buffer, int64_t count) override
    {
        if (count <= 0 || Pos_ >= Len_)
            return 0;
        count = std::min(count, Len_ - Pos_);
        Base_.Seek(Start_ + Pos_, TPxSeekOrigin::Begin);
        int64_t got = Base_.Read(buffer, count);
        if (got > 0)
            Pos_ += got;
        return got;
    }
    int64_t Write(const void *, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, TPxSeekOrigin origin) override
    {
        int64_t p = origin == TPxSeekOrigin::Begin ? offset
                    : origin == TPxSeekOrigin::Current ? Pos_ + offset
                                                       : Len_ + offset;
        Pos_ = std::max<int64_t>(0, p);
        return Pos_;
    }
    int64_t Size() const override { return Len_; }
    void SetSize(int64_t) override { throw EPxStreamError("read-only stream"); }

private:
    TPxStream &Base_;
    int64_t Start_, Len_, Pos_ = 0;
};

struct THeader {
    std::string Tag;
    uint32_t Length = 0;
};

bool ReadHeader(TPxStream &s, THeader &h)
{
    uint8_t b[12];
    if (s.Read(b, 12) != 12)
        return false;
    for (int i = 0; i < 5 && i < 12 && b[i]; ++i)
        h.Tag += char(b[i]);
    h.Length = uint32_t(b[8]) | (uint32_t(b[9]) << 8) | (uint32_t(b[10]) << 16) |
               (uint32_t(b[11]) << 24);
    return true;
}

// Whether a composed 24-bit canvas converts to `fmt` without losing a colour.
bool CanvasFitsFormat(const TPxBitmap &canvas, TPxPixelFormat fmt)
{
    if (fmt != px1bit)
        return false;
    const TRGB black = PxRGB(0, 0, 0), white = PxRGB(255, 255, 255);
    for (int y = 0; y < canvas.Height(); ++y) {
        const TRGB *row = canvas.Row24(y);
        for (int x = 0; x < canvas.Width(); ++x)
            if (!(row[x] == black) && !(row[x] == white))
                return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction and attachment

TPicIO::TPicIO()
{
    UnitStart();
    OwnBitmap_ = std::make_unique<TPxBitmap>();
    PxBitmap_ = OwnBitmap_.get();
    OwnsBitmap_ = true;
    Params.SetDefaultParams();
}

TPicIO::TPicIO(TPxBitmap *bitmap) : TPicIO()
{
    SetAttachedBitmap(bitmap);
}

std::unique_ptr<TPicIO> TPicIO::CreateForBitmap(TPxBitmap *bitmap)
{
    return std::make_unique<TPicIO>(bitmap);
}

TPicIO::~TPicIO()
{
    WaitForPendingWork(false);
    // A document still open is finished, so the file is complete.
    try {
        if (PdfDoc_) {
            if (PdfFile_)
                EndPDFFile();
            else
                EndPDFStream();
        }
    } catch (...) {
    }
    LeaveView();
}

void TPicIO::LeaveView()
{
    if (AttachedPic_)
        AttachedPic_->UnregisterIO(this);
    AttachedPic_ = nullptr;
}

void TPicIO::ReplacePxBitmap(TPxBitmap *bitmap)
{
    OwnBitmap_.reset();
    OwnsBitmap_ = false;
    PxBitmap_ = bitmap;
}

void TPicIO::SetAttachedBitmap(TPxBitmap *bitmap)
{
    if (!bitmap && AttachedPic_)
        return;
    LeaveView();
    ReplacePxBitmap(bitmap);
}

void TPicIO::TakeViewBitmap()
{
    TPxBitmap *b = AttachedPic_ ? AttachedPic_->ViewBitmap() : nullptr;
    if (b) {
        OwnBitmap_.reset();
        OwnsBitmap_ = false;
        PxBitmap_ = b;
    } else {
        OwnBitmap_ = std::make_unique<TPxBitmap>();
        PxBitmap_ = OwnBitmap_.get();
        OwnsBitmap_ = true;
    }
}

void TPicIO::SetAttachedPic(TPxView *view)
{
    LeaveView();
    AttachedPic_ = view;
    TakeViewBitmap();
    if (view)
        view->RegisterIO(this);
}

void TPicIO::OnViewBitmapChanged(bool removed)
{
    if (removed) {
        AttachedPic_ = nullptr;
        OwnBitmap_ = std::make_unique<TPxBitmap>();
        PxBitmap_ = OwnBitmap_.get();
        OwnsBitmap_ = true;
        return;
    }
    if (!AttachedPic_)
        return;
    TakeViewBitmap();
    Params.SetDpiX(AttachedPic_->ViewDpiX());
    Params.SetDpiY(AttachedPic_->ViewDpiY());
}

void TPicIO::AssignParams(const TPicIO &source) { Params.Assign(source.Params); }
void TPicIO::AssignParams(const TIOParams &source) { Params.Assign(source); }

TRGB TPicIO::Background() const
{
    return AttachedPic_ ? AttachedPic_->ViewBackground() : Background_;
}

void TPicIO::SetBackground(TRGB c)
{
    // Handing the colour to a view is never allowed (nothing turns that on).
    Background_ = c;
}

void TPicIO::WaitForPendingWork(bool abort)
{
    if (abort)
        Aborting = true;
}

// ---------------------------------------------------------------------------------------
// Shared steps

bool TPicIO::PrepareBitmap() { return PxBitmap_ != nullptr; }

TPxProgressRec TPicIO::MakeProgress()
{
    TPxProgressRec r;
    r.Fn = OnProgress;
    r.Sender = this;
    r.Aborting = &Aborting;
    return r;
}

void TPicIO::ApplyDefaultDpi()
{
    if (Params.DpiX < 2)
        Params.SetDpiX(kPxDefaultDpi);
    if (Params.DpiY < 2)
        Params.SetDpiY(kPxDefaultDpi);
}

void TPicIO::UpdateAttached(bool)
{
    if (AttachedPic_) {
        AttachedPic_->Update();
        AttachedPic_->ImageChanged();
    }
}

void TPicIO::DoFinishWork()
{
    if (OnProgress)
        OnProgress(this, 100);
    if (OnFinishWork)
        OnFinishWork(this);
}

bool TPicIO::ReadRoad(TPxFileType type, TPxStream &stream, const std::string &fileName,
                      bool passDpi)
{
    if (!PrepareBitmap()) {
        DoFinishWork();
        return false;
    }
    Params.ClearMetadata();
    Aborting = false;
    const TPxCodec &codec = PxFindCodec(type);
    if (!codec.Read) {
        Aborting = true;
        Params.FileType = 0;
        Params.FileName.clear();
        DoFinishWork();
        return false;
    }
    TPxProgressRec progress = MakeProgress();
    // Read into a fresh bitmap: a failed read leaves the picture that was there.
    TPxBitmap fresh;
    try {
        codec.Read(stream, fresh, Params, false, progress);
    } catch (...) {
        Aborting = true;
        Params.FileType = 0;
        Params.FileName.clear();
        DoFinishWork();
        throw;
    }
    if (Aborting || fresh.Empty()) {
        Aborting = true;
        Params.FileType = 0;
        Params.FileName.clear();
        DoFinishWork();
        return false;
    }
    *PxBitmap_ = std::move(fresh);
    ApplyDefaultDpi();
    if (passDpi && AttachedPic_) {
        AttachedPic_->SetViewDpiX(Params.DpiX);
        AttachedPic_->SetViewDpiY(Params.DpiY);
    }
    Params.FileName = fileName;
    Params.FileType = type;
    UpdateAttached();
    DoFinishWork();
    return true;
}

void TPicIO::ReadFileRoad(TPxFileType type, const std::string &fileName)
{
    Aborting = true;
    TPxFileStream f(fileName, TPxFileMode::OpenRead);
    ReadRoad(type, f, fileName);
}

void TPicIO::WriteRoad(TPxFileType type, TPxStream &stream, bool convert24)
{
    Aborting = false;
    if (!PrepareBitmap() || PxBitmap_->Empty()) {
        Aborting = true;
        DoFinishWork();
        return;
    }
    const TPxCodec &codec = PxFindCodec(type);
    if (!codec.Write) {
        Aborting = true;
        DoFinishWork();
        return;
    }
    if (convert24 && PxBitmap_->PixelFormat() != px24bit && PxBitmap_->PixelFormat() != px1bit)
        PxBitmap_->ConvertTo24Bit();
    TPxProgressRec progress = MakeProgress();
    // Every writer reports a failed write (a full disk, a size limit) by Aborting alone.
    try {
        codec.Write(stream, *PxBitmap_, Params, progress);
    } catch (...) {
        Aborting = true;
    }
    if (!Aborting)
        Params.FileType = type;
    DoFinishWork();
}

void TPicIO::WriteFileRoad(TPxFileType type, const std::string &fileName, bool convert24)
{
    Aborting = true;
    // No image or no writer: no file is created at all.
    if (!PrepareBitmap() || PxBitmap_->Empty() || !PxFindCodec(type).Write) {
        DoFinishWork();
        return;
    }
    if (convert24 && PxBitmap_->PixelFormat() != px24bit && PxBitmap_->PixelFormat() != px1bit)
        PxBitmap_->ConvertTo24Bit();
    std::unique_ptr<TPxSafeFile> file;
    try {
        file = std::make_unique<TPxSafeFile>(fileName);
    } catch (...) {
        DoFinishWork();
        return;
    }
    Aborting = false;
    TPxProgressRec progress = MakeProgress();
    try {
        PxFindCodec(type).Write(file->Stream(), *PxBitmap_, Params, progress);
        if (!Aborting)
            file->Commit();
    } catch (...) {
        Aborting = true;
    }
    if (!Aborting) {
        Params.FileName = fileName;
        Params.FileType = type;
    }
    DoFinishWork();
}

void TPicIO::RepairEXIF()
{
    try {
        if (Params.EXIFPresent) {
            const std::string &v = Params.EXIFVersion;
            int num = -1;
            if (!v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
                num = std::stoi(v);
            if (v.size() != 4 || num < 10)
                Params.EXIFVersion = "0210";
        }
        if (Params.EXIFOrientation < 1 || Params.EXIFOrientation > 8)
            Params.SetEXIFOrientation(1);
        if (!(Params.EXIFXResolution > 0))
            Params.SetEXIFXResolution(72);
        if (!(Params.EXIFYResolution > 0))
            Params.SetEXIFYResolution(72);
        if (Params.EXIFResolutionUnit <= 0)
            Params.EXIFResolutionUnit = 2;
        if (PxBitmap_ && PxBitmap_->Width() > 0 && PxBitmap_->Height() > 0) {
            Params.EXIFImageWidth = PxBitmap_->Width();
            Params.EXIFImageHeight = PxBitmap_->Height();
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------
// TIFF

int TPicIO::LoadFromFileTIFF(const std::string &fileName)
{
    Aborting = true;
    TPxFileStream f(fileName, TPxFileMode::OpenRead);
    bool hdr = StreamHeaders;
    StreamHeaders = false;
    int n = 0;
    try {
        n = LoadFromStreamTIFF(f);
    } catch (...) {
        StreamHeaders = hdr;
        throw;
    }
    StreamHeaders = hdr;
    if (!Aborting)
        Params.FileName = fileName;
    return n;
}

int TPicIO::LoadFromStreamTIFF(TPxStream &stream)
{
    Aborting = false;
    if (StreamHeaders) {
        int64_t start = stream.Position();
        THeader h;
        if (!ReadHeader(stream, h) || h.Tag != "TIFF") {
            Aborting = true;
            DoFinishWork();
            return 0;
        }
        TWindowStream w(stream, start + 12, h.Length);
        bool ok = ReadRoad(pxftTIFF, w, {});
        stream.Seek(start + 12 + int64_t(h.Length), TPxSeekOrigin::Begin);
        return ok ? Params.TIFFImageCount : 0;
    }
    return ReadRoad(pxftTIFF, stream, {}) ? Params.TIFFImageCount : 0;
}

void TPicIO::SaveToFileTIFF(const std::string &fileName)
{
    RepairEXIF();
    WriteFileRoad(pxftTIFF, fileName, false);
}

int TPicIO::InsertPageToFileTIFF(const std::string &fileName)
{
    Aborting = true;
    int n = 0;
    if (PrepareBitmap() && !PxBitmap_->Empty() && PxFindCodec(pxftTIFF).Insert) {
        // The page goes into a copy of the file, which replaces it only when all went well.
        try {
            std::unique_ptr<TPxFileStream> src = OpenFileRetrying(fileName, TPxFileMode::OpenRead);
            TPxSafeFile out(fileName);
            out.Stream().CopyFrom(*src, -1);
            src.reset();
            out.Stream().SetPosition(0);
            n = InsertPage(out.Stream());
            if (!Aborting)
                out.Commit();
        } catch (...) {
            Aborting = true;
        }
    }
    DoFinishWork();
    return Aborting ? 0 : n;
}

int TPicIO::InsertPageToStreamTIFF(TPxStream &stream)
{
    Aborting = true;
    const int n = PrepareBitmap() && !PxBitmap_->Empty() && PxFindCodec(pxftTIFF).Insert ? InsertPage(stream) : 0;
    DoFinishWork();
    return Aborting ? 0 : n;
}

int TPicIO::InsertPage(TPxStream &stream)
{
    if (PxBitmap_->PixelFormat() != px24bit && PxBitmap_->PixelFormat() != px1bit)
        PxBitmap_->ConvertTo24Bit();
    Aborting = false;
    int n = 0;
    try {
        TPxProgressRec progress = MakeProgress();
        n = PxFindCodec(pxftTIFF).Insert(stream, *PxBitmap_, Params, progress);
        if (n <= 0)
            Aborting = true;
    } catch (...) {
        Aborting = true;
    }
    return n;
}

void TPicIO::SaveToStreamHeadered(TPxFileType type, TPxStream &stream, const char *tag,
                                  bool convert24)
{
    if (!StreamHeaders) {
        WriteRoad(type, stream, convert24);
        return;
    }
    int64_t start = stream.Position();
    uint8_t zero[12] = {};
    if (!stream.WriteChecked(zero, 12)) {
        Aborting = true;
        DoFinishWork();
        return;
    }
    WriteRoad(type, stream, convert24);
    if (type == pxftPCX && Aborting)
        return;
    int64_t end = stream.Position();
    uint32_t len = uint32_t(end - start - 12);
    uint8_t h[12] = {};
    std::memcpy(h, tag, std::min<size_t>(4, std::strlen(tag)));
    h[8] = uint8_t(len);
    h[9] = uint8_t(len >> 8);
    h[10] = uint8_t(len >> 16);
    h[11] = uint8_t(len >> 24);
    try {
        stream.Seek(start, TPxSeekOrigin::Begin);
        StreamWriteChecked(stream, Aborting, h, 12);
        stream.Seek(end, TPxSeekOrigin::Begin);
    } catch (...) {
        Aborting = true;
    }
}

void TPicIO::SaveToStreamTIFF(TPxStream &stream)
{
    // As a file save: the EXIF fields are repaired first (multi-page rewrites go through here).
    RepairEXIF();
    SaveToStreamHeadered(pxftTIFF, stream, "TIFF", false);
}

// ---------------------------------------------------------------------------------------
// GIF: frames are read one by one and composed on a canvas up to the wanted one.

int TPicIO::ComposeGIF(TPxStream &stream)
{
    Aborting = false;
    if (!PrepareBitmap()) {
        DoFinishWork();
        return 0;
    }
    const TPxCodec &codec = PxFindCodec(pxftGIF);
    if (!codec.Read) {
        Aborting = true;
        Params.FileType = 0;
        DoFinishWork();
        return 0;
    }
    Params.ClearMetadata();
    const int64_t start = stream.Position();
    int64_t fileBytes = 0;
    try {
        fileBytes = stream.Size() - start;
    } catch (const EPxStreamError &) {
        fileBytes = INT64_MAX / 4096; // unknown: every screen fits
    }
    const int target = Params.GIFImageIndex;
    TPxProgressRec progress = target < 1 ? MakeProgress() : PxSilentProgress(&Aborting);
    std::unique_ptr<TPxBitmap> canvas;
    int prevDisposal = 0, prevX = 0, prevY = 0, prevW = 0, prevH = 0;
    int frameCount = 0;
    bool got = false;
    for (int i = 0;; ++i) {
        stream.Seek(start, TPxSeekOrigin::Begin);
        Params.SetImageIndex(i);
        TPxBitmap frame;
        try {
            codec.Read(stream, frame, Params, false, progress);
        } catch (...) {
            Aborting = true;
        }
        frameCount = Params.GIFImageCount;
        if (Aborting || frame.Empty()) {
            Aborting = true;
            break;
        }
        const TPxPixelFormat fmt = frame.PixelFormat();
        ApplyDefaultDpi();
        // A screen that all the file's data could not paint is a claim: the frames then make
        // the screen, each at its place (what lies outside every frame is only background).
        const bool screenFits =
            double(Params.GIFWinWidth) * double(Params.GIFWinHeight) <= GIFMostPixelsOf(fileBytes);
        const int W = screenFits ? std::max(Params.GIFWinWidth, frame.Width()) : Params.GIFXPos + frame.Width();
        const int H = screenFits ? std::max(Params.GIFWinHeight, frame.Height()) : Params.GIFYPos + frame.Height();
        TPxBitmap *result = &frame;
        if (frameCount > 1) {
            // The canvas is a picture of its own: the reader's cap holds for it, and frames
            // placed far out on a screen that is a claim are claims too.
            const int64_t cw = canvas ? std::max(W, canvas->Width()) : W;
            const int64_t ch = canvas ? std::max(H, canvas->Height()) : H;
            if (cw * ch > kPxMaxReadPixels || (!screenFits && double(cw) * double(ch) > GIFMostPixelsOf(fileBytes))) {
                Aborting = true;
                break;
            }
            if (!canvas) {
                canvas = std::make_unique<TPxBitmap>();
                if (!canvas->Allocate(W, H, px24bit)) {
                    Aborting = true;
                    break;
                }
                canvas->Fill(Params.GIFBackground);
                canvas->AlphaChannel(0).Fill(0);
            } else {
                if (prevDisposal == 2) {
                    TPxMask &a = canvas->AlphaChannel(255);
                    for (int y = std::max(0, prevY); y < std::min(canvas->Height(), prevY + prevH); ++y)
                        for (int x = std::max(0, prevX); x < std::min(canvas->Width(), prevX + prevW); ++x) {
                            canvas->Row24(y)[x] = Params.GIFBackground;
                            a.At(x, y) = 0;
                        }
                }
                if (canvas->Width() < W || canvas->Height() < H) {
                    TPxBitmap bigger;
                    if (!bigger.Allocate(std::max(W, canvas->Width()), std::max(H, canvas->Height()), px24bit)) {
                        Aborting = true;
                        break;
                    }
                    bigger.Fill(Params.GIFBackground);
                    TPxMask &ba = bigger.AlphaChannel(255);
                    const TPxMask &ca = canvas->AlphaChannel(255);
                    for (int y = 0; y < canvas->Height(); ++y)
                        for (int x = 0; x < canvas->Width(); ++x) {
                            bigger.Row24(y)[x] = canvas->Row24(y)[x];
                            ba.At(x, y) = ca.At(x, y);
                        }
                    *canvas = std::move(bigger);
                }
            }
            TPxMask &ca = canvas->AlphaChannel(255);
            const TPxMask *fa = frame.AlphaChannelPtr();
            const int fx = Params.GIFXPos, fy = Params.GIFYPos;
            for (int y = 0; y < frame.Height(); ++y) {
                int cy = fy + y;
                if (cy < 0 || cy >= canvas->Height())
                    continue;
                for (int x = 0; x < frame.Width(); ++x) {
                    int cx = fx + x;
                    if (cx < 0 || cx >= canvas->Width())
                        continue;
                    uint8_t a = fa ? fa->At(x, y) : 255;
                    if (a != 0)
                        canvas->Row24(cy)[cx] = frame.GetPixel(x, y);
                    ca.At(cx, cy) = std::max(ca.At(cx, cy), a);
                }
            }
            prevX = fx;
            prevY = fy;
            prevW = frame.Width();
            prevH = frame.Height();
            prevDisposal = Params.GIFDisposal;
            result = canvas.get();
        }
        if (Aborting)
            break;
        if (frameCount > 0) {
            // A frame of its own is handed over; the canvas is copied, as the next frames
            // are composed on it.
            if (result == &frame)
                *PxBitmap_ = std::move(frame);
            else
                *PxBitmap_ = *result;
            // The canvas keeps the colours of every frame so far: it narrows to the frame's
            // format only when that format holds all of them.
            if (result == canvas.get() && fmt != px24bit && CanvasFitsFormat(*PxBitmap_, fmt))
                PxBitmap_->ConvertTo(fmt);
            got = true;
        }
        if (OnProgress && frameCount > 0)
            OnProgress(this, int(std::lround(i * 100.0 / frameCount)));
        if (i >= target || i + 1 >= frameCount)
            break;
    }
    Params.SetImageIndex(target);
    if (Params.GIFTransparent)
        Background_ = Params.GIFTransparentColor;
    else
        Background_ = Params.GIFBackground;
    Params.FileType = got && !Aborting ? pxftGIF : (got ? pxftGIF : 0);
    Params.FileName.clear();
    UpdateAttached();
    DoFinishWork();
    return frameCount;
}

int TPicIO::LoadFromFileGIF(const std::string &fileName)
{
    Aborting = true;
    TPxFileStream f(fileName, TPxFileMode::OpenRead);
    int n = ComposeGIF(f);
    if (Params.FileType == pxftGIF)
        Params.FileName = fileName;
    return n;
}

int TPicIO::LoadFromStreamGIF(TPxStream &stream) { return ComposeGIF(stream); }

void TPicIO::SaveToFileGIF(const std::string &fileName) { WriteFileRoad(pxftGIF, fileName, false); }
void TPicIO::SaveToStreamGIF(TPxStream &stream) { WriteRoad(pxftGIF, stream, false); }

// ---------------------------------------------------------------------------------------
// JPEG

void TPicIO::LoadFromFileJPEG(const std::string &fileName) { ReadFileRoad(pxftJPEG, fileName); }

void TPicIO::LoadFromStreamJPEG(TPxStream &stream)
{
    Aborting = false;
    int64_t start = stream.Position();
    THeader h;
    if (ReadHeader(stream, h) && h.Tag == "JFIF") {
        TWindowStream w(stream, start + 12, h.Length);
        ReadRoad(pxftJPEG, w, {});
        stream.Seek(start + 12 + int64_t(h.Length), TPxSeekOrigin::Begin);
        return;
    }
    stream.Seek(start, TPxSeekOrigin::Begin);
    ReadRoad(pxftJPEG, stream, {});
}

namespace {
void PutJPEGMarkers(TIOParams &p)
{
    if (p.IPTCInfo.UserChanged || (p.IPTCInfo.GetCount() > 0 && p.JPEGMarkers.GetCount() == 0)) {
        std::vector<uint8_t> block = p.IPTCInfo.EncodeRecords(true);
        int at = p.JPEGMarkers.FindMarkerKind(0xED);
        if (!block.empty() && block.size() <= 65533) {
            if (at >= 0)
                p.JPEGMarkers.ReplaceMarker(at, 0xED, int(block.size()), block.data());
            else
                p.JPEGMarkers.AppendMarker(0xED, block.data(), int(block.size()));
        } else if (at >= 0) {
            p.JPEGMarkers.RemoveMarker(at);
        }
    }
    if (p.EXIFPresent && PxBuildEXIFBlockHook) {
        std::vector<uint8_t> block = PxBuildEXIFBlockHook(p);
        // The APP1 that holds EXIF (another may hold XMP, which stays).
        int at = -1;
        for (int i = 0; i < p.JPEGMarkers.GetCount() && at < 0; ++i)
            if (p.JPEGMarkers.GetMarkerKind(i) == 0xE1 && p.JPEGMarkers.GetMarkerSize(i) >= 6 &&
                std::memcmp(p.JPEGMarkers.GetMarkerData(i), "Exif\0", 5) == 0)
                at = i;
        if (!block.empty() && block.size() <= 65533) {
            if (at >= 0)
                p.JPEGMarkers.ReplaceMarker(at, 0xE1, int(block.size()), block.data());
            else
                p.JPEGMarkers.AppendMarker(0xE1, block.data(), int(block.size()));
        } else if (at >= 0 && !block.empty()) {
            p.JPEGMarkers.RemoveMarker(at); // too long for a segment: no stale copy either
        }
    }
}
} // namespace

void TPicIO::SaveToFileJPEG(const std::string &fileName)
{
    RepairEXIF();
    if (PxBitmap_ && !PxBitmap_->Empty() && PxBitmap_->PixelFormat() != px24bit &&
        PxBitmap_->PixelFormat() != px1bit)
        PxBitmap_->ConvertTo24Bit();
    PutJPEGMarkers(Params);
    WriteFileRoad(pxftJPEG, fileName, true);
}

void TPicIO::SaveToStreamJPEG(TPxStream &stream)
{
    if (PxBitmap_ && !PxBitmap_->Empty() && PxBitmap_->PixelFormat() != px24bit &&
        PxBitmap_->PixelFormat() != px1bit)
        PxBitmap_->ConvertTo24Bit();
    PutJPEGMarkers(Params);
    SaveToStreamHeadered(pxftJPEG, stream, "JFIF", true);
}

// ---------------------------------------------------------------------------------------
// PCX

void TPicIO::LoadFromFilePCX(const std::string &fileName)
{
    Aborting = true;
    TPxFileStream f(fileName, TPxFileMode::OpenRead);
    bool hdr = StreamHeaders;
    StreamHeaders = false;
    try {
        LoadFromStreamPCX(f);
    } catch (...) {
        StreamHeaders = hdr;
        throw;
    }
    StreamHeaders = hdr;
    if (!Aborting)
        Params.FileName = fileName;
}

void TPicIO::LoadFromStreamPCX(TPxStream &stream)
{
    Aborting = false;
    int64_t start = stream.Position();
    if (StreamHeaders) {
        THeader h;
        if (!ReadHeader(stream, h) || h.Tag.compare(0, 3, "PCX") != 0) {
            Aborting = true;
            DoFinishWork();
            return;
        }
        if (h.Tag == "PCX2") {
            TWindowStream w(stream, start + 12, h.Length);
            ReadRoad(pxftPCX, w, {});
            stream.Seek(start + 12 + int64_t(h.Length), TPxSeekOrigin::Begin);
            return;
        }
        // The old header is 4 bytes long; the data runs to the end.
        TWindowStream w(stream, start + 4, stream.Size() - start - 4);
        ReadRoad(pxftPCX, w, {});
        return;
    }
    TWindowStream w(stream, start, stream.Size() - start);
    ReadRoad(pxftPCX, w, {});
}

void TPicIO::SaveToFilePCX(const std::string &fileName) { WriteFileRoad(pxftPCX, fileName, true); }
void TPicIO::SaveToStreamPCX(TPxStream &stream) { SaveToStreamHeadered(pxftPCX, stream, "PCX2", true); }

// ---------------------------------------------------------------------------------------
// BMP, PNG, Targa, DCX

void TPicIO::LoadFromFileBMP(const std::string &fileName) { ReadFileRoad(pxftBMP, fileName); }
void TPicIO::LoadFromStreamBMP(TPxStream &stream)
{
    Aborting = false;
    ReadRoad(pxftBMP, stream, {});
}
void TPicIO::SaveToFileBMP(const std::string &fileName) { WriteFileRoad(pxftBMP, fileName, false); }
void TPicIO::SaveToStreamBMP(TPxStream &stream) { WriteRoad(pxftBMP, stream, false); }

void TPicIO::LoadFromFilePNG(const std::string &fileName)
{
    Params.PNGBackground = Background();
    ReadFileRoad(pxftPNG, fileName);
    if (!Aborting)
        Background_ = Params.PNGBackground;
}
void TPicIO::LoadFromStreamPNG(TPxStream &stream)
{
    Aborting = false;
    ReadRoad(pxftPNG, stream, {});
    if (!Aborting)
        Background_ = Params.PNGBackground;
}
void TPicIO::SaveToFilePNG(const std::string &fileName) { WriteFileRoad(pxftPNG, fileName, false); }
void TPicIO::SaveToStreamPNG(TPxStream &stream) { WriteRoad(pxftPNG, stream, false); }

void TPicIO::LoadFromFileTGA(const std::string &fileName) { ReadFileRoad(pxftTGA, fileName); }
void TPicIO::LoadFromStreamTGA(TPxStream &stream)
{
    Aborting = false;
    ReadRoad(pxftTGA, stream, {}, false);
}
void TPicIO::SaveToFileTGA(const std::string &fileName) { WriteFileRoad(pxftTGA, fileName, true); }
void TPicIO::SaveToStreamTGA(TPxStream &stream) { WriteRoad(pxftTGA, stream, true); }

void TPicIO::LoadFromFileDCX(const std::string &fileName) { ReadFileRoad(pxftDCX, fileName); }
void TPicIO::LoadFromStreamDCX(TPxStream &stream)
{
    Aborting = false;
    ReadRoad(pxftDCX, stream, {});
}
void TPicIO::SaveToFileDCX(const std::string &fileName) { WriteFileRoad(pxftDCX, fileName, true); }
void TPicIO::SaveToStreamDCX(TPxStream &stream)
{
    try {
        stream.SetSize(0);
    } catch (...) {
        Aborting = true;
        DoFinishWork();
        return;
    }
    WriteRoad(pxftDCX, stream, true);
}

// ---------------------------------------------------------------------------------------
// PDF

void TPicIO::SaveToFilePDF(const std::string &fileName) { WriteFileRoad(pxftPDF, fileName, true); }
void TPicIO::SaveToStreamPDF(TPxStream &stream) { WriteRoad(pxftPDF, stream, true); }

void TPicIO::BeginPDFFile(const std::string &fileName)
{
    Aborting = false;
    const TPxCodec &codec = PxFindCodec(pxftPDF);
    if (!codec.NewDocument) {
        Aborting = true;
        return;
    }
    PdfFile_ = std::make_unique<TPxSafeFile>(fileName);
    PdfStream_ = &PdfFile_->Stream();
    PdfDoc_ = codec.NewDocument(Params);
}

void TPicIO::BeginPDFStream(TPxStream &stream)
{
    Aborting = false;
    const TPxCodec &codec = PxFindCodec(pxftPDF);
    if (!codec.NewDocument) {
        Aborting = true;
        return;
    }
    PdfFile_.reset();
    PdfStream_ = &stream;
    stream.SetPosition(0);
    PdfDoc_ = codec.NewDocument(Params);
}

void TPicIO::AddPageToPDF()
{
    if (!PrepareBitmap() || PxBitmap_->Empty() || !PdfDoc_)
        return;
    if (PxBitmap_->PixelFormat() != px24bit && PxBitmap_->PixelFormat() != px1bit)
        PxBitmap_->ConvertTo24Bit();
    Aborting = false;
    TPxProgressRec progress = MakeProgress();
    PdfDoc_->AddPage(*PxBitmap_, Params, progress);
}

void TPicIO::EndPDFFile()
{
    if (PdfDoc_ && PdfStream_) {
        TPxProgressRec progress = MakeProgress();
        std::unique_ptr<TPxPageDocument> doc = std::move(PdfDoc_);
        doc->WriteTo(*PdfStream_, progress);
        if (PdfFile_ && !Aborting)
            PdfFile_->Commit();
    }
    PdfDoc_.reset();
    PdfFile_.reset();
    PdfStream_ = nullptr;
}

void TPicIO::EndPDFStream()
{
    if (PdfDoc_ && PdfStream_) {
        TPxProgressRec progress = MakeProgress();
        std::unique_ptr<TPxPageDocument> doc = std::move(PdfDoc_);
        doc->WriteTo(*PdfStream_, progress);
    }
    PdfDoc_.reset();
    PdfStream_ = nullptr;
}

// ---------------------------------------------------------------------------------------
// Save-options dialog

bool TPicIO::ShowOptionsDialog(int pages)
{
    if (OnDoPreviews) {
        bool handled = false;
        OnDoPreviews(this, handled);
        if (handled)
            return true;
    }
    if (Params.FileType == pxftPDF) {
        if (Params.PDFShowOptionsDialog && PxPDFSetupHook)
            PxPDFSetupHook(*this);
        return false;
    }
    if (!PrepareBitmap() || !PxOptionsDialogHook)
        return false;
    // The dialog and its trial saves (on a thread of their own) read a copy of the picture,
    // made 24-bit unless it is 1-bit: the picture itself (its format, its alpha) stays as it
    // is whatever the user answers, and only the parameters take the options accepted.
    TPxBitmap *const picture = PxBitmap_;
    TPxBitmap copy(*picture);
    if (!copy.Empty() && copy.PixelFormat() != px24bit && copy.PixelFormat() != px1bit && !copy.ConvertTo24Bit())
        return false;
    PxBitmap_ = &copy;
    bool ok = false;
    try {
        ok = PxOptionsDialogHook(*this, pages);
    } catch (...) {
        ok = false;
    }
    // (The view may have handed over a new bitmap meanwhile; then that one stays.)
    if (PxBitmap_ == &copy)
        PxBitmap_ = picture;
    return ok;
}

// ---------------------------------------------------------------------------------------
// Dispatch

void TPicIO::LoadFromFileType(TPxFileType type, const std::string &fileName)
{
    switch (type) {
    case pxftTIFF: LoadFromFileTIFF(fileName); return;
    case pxftGIF: LoadFromFileGIF(fileName); return;
    case pxftJPEG: LoadFromFileJPEG(fileName); return;
    case pxftPCX: LoadFromFilePCX(fileName); return;
    case pxftBMP: LoadFromFileBMP(fileName); return;
    case pxftPNG: LoadFromFilePNG(fileName); return;
    case pxftTGA: LoadFromFileTGA(fileName); return;
    case pxftDCX: LoadFromFileDCX(fileName); return;
    case pxftICO: case pxftCUR: case pxftWMF: case pxftEMF: case pxftPXM: case pxftWBMP:
        // Platform formats: read when a codec for them is registered.
        ReadFileRoad(type, fileName);
        return;
    default:
        break;
    }
    TPxFileFormatInfo *e = FindFileFormatInfo(type);
    if (!e)
        return;
    Params.ClearMetadata();
    Params.FileName.clear();
    Params.FileType = 0;
    if (e->BuiltIn || !e->ReadFunction) {
        Aborting = true;
        DoFinishWork();
        return;
    }
    // A plug-in reader.
    if (!PrepareBitmap()) {
        DoFinishWork();
        return;
    }
    Aborting = false;
    TPxFileStream f(fileName, TPxFileMode::OpenRead);
    ReadWithRegisteredReader(*e, f, type, &fileName);
}

void TPicIO::LoadFromFile(const std::string &fileName)
{
    try {
        if (!PxBitmap_)
            return;
        if (fileName.empty()) {
            Aborting = true;
            DoFinishWork();
            return;
        }
        // A name is always a local path: nothing is fetched from the web.
        std::string ext = LowerExt(fileName);
        if (ext == ".avi") {
            // No video reader on this system.
            Aborting = true;
            DoFinishWork();
            return;
        }
        TPxFileFormatInfo *e = ext.empty() ? nullptr : FindFileFormatInfoByExt(ext);
        if (!e)
            return;
        LoadFromFileType(e->FileType, fileName);
    } catch (...) {
        Aborting = true;
        Params.FileType = 0;
    }
}

void TPicIO::LoadFromFileFormat(const std::string &fileName, TPxFileType type)
{
    try {
        if (!FindFileFormatInfo(type))
            return;
        LoadFromFileType(type, fileName);
    } catch (...) {
        Aborting = true;
        Params.FileType = 0;
    }
}

void TPicIO::LoadFromFileAutoDetect(const std::string &fileName)
{
    try {
        TPxFileType t = DetectFileFormat(fileName, false);
        if (t != pxftUNKNOWN)
            LoadFromFileFormat(fileName, t);
        else
            LoadFromFile(fileName);
    } catch (...) {
        Aborting = true;
    }
}

void TPicIO::LoadFromStreamType(TPxFileType type, TPxStream &stream, bool allowWbmp)
{
    switch (type) {
    case pxftTIFF: LoadFromStreamTIFF(stream); return;
    case pxftGIF: LoadFromStreamGIF(stream); return;
    case pxftJPEG: LoadFromStreamJPEG(stream); return;
    case pxftPCX: LoadFromStreamPCX(stream); return;
    case pxftBMP: LoadFromStreamBMP(stream); return;
    case pxftPNG: LoadFromStreamPNG(stream); return;
    case pxftTGA: LoadFromStreamTGA(stream); return;
    case pxftDCX: LoadFromStreamDCX(stream); return;
    case pxftICO: case pxftCUR: case pxftPXM:
        Aborting = false;
        ReadRoad(type, stream, {});
        return;
    case pxftWBMP:
        if (allowWbmp) {
            Aborting = false;
            ReadRoad(type, stream, {});
            return;
        }
        break;
    default:
        break;
    }
    TPxFileFormatInfo *e = FindFileFormatInfo(type);
    if (!e)
        return;
    Params.ClearMetadata();
    Params.FileName.clear();
    Params.FileType = 0;
    if (e->BuiltIn || !e->ReadFunction) {
        Aborting = true;
        DoFinishWork();
        return;
    }
    Aborting = false;
    ReadWithRegisteredReader(*e, stream, type, nullptr);
}

void TPicIO::ReadWithRegisteredReader(const TPxFileFormatInfo &format, TPxStream &stream, TPxFileType type,
                                      const std::string *fileName)
{
    TPxBitmap fresh;
    TPxProgressRec progress = MakeProgress();
    try {
        format.ReadFunction(stream, fresh, Params, false, progress);
    } catch (...) {
        Aborting = true;
    }
    if (!Aborting && !fresh.Empty() && PxBitmap_) {
        *PxBitmap_ = std::move(fresh);
        ApplyDefaultDpi();
        if (fileName)
            Params.FileName = *fileName;
        Params.FileType = type;
        UpdateAttached();
    } else {
        Aborting = true;
    }
    DoFinishWork();
}

void TPicIO::LoadFromStream(TPxStream &stream)
{
    int64_t pos = stream.Position();
    TPxFileType t = DetectStreamFormat(stream);
    if (t == pxftUNKNOWN || !FindFileFormatInfo(t))
        return;
    stream.Seek(pos, TPxSeekOrigin::Begin);
    LoadFromStreamType(t, stream, false);
}

void TPicIO::LoadFromStreamFormat(TPxStream &stream, TPxFileType type)
{
    if (!FindFileFormatInfo(type))
        return;
    LoadFromStreamType(type, stream, true);
}

void TPicIO::LoadFromBuffer(const void *buffer, size_t size, TPxFileType type)
{
    TPxReadOnlyMemoryStream s(buffer, size);
    if (type == 0)
        LoadFromStream(s);
    else
        LoadFromStreamFormat(s, type);
}

void TPicIO::SaveToFile(const std::string &fileName)
{
    if (fileName.empty())
        return;
    const std::string ext = LowerExt(fileName);
    auto is = [&](std::initializer_list<const char *> l) {
        for (const char *x : l)
            if (ext == x)
                return true;
        return false;
    };
    if (is({".jpg", ".jpeg", ".jpe"}))
        SaveToFileJPEG(fileName);
    else if (is({".pcx"}))
        SaveToFilePCX(fileName);
    else if (is({".dcx"}))
        SaveToFileDCX(fileName);
    else if (is({".gif"}))
        SaveToFileGIF(fileName);
    else if (is({".tif", ".tiff", ".fax", ".g3f", ".g3n"}))
        SaveToFileTIFF(fileName);
    else if (is({".png"}))
        SaveToFilePNG(fileName);
    else if (is({".bmp", ".dib", ".rle"}))
        SaveToFileBMP(fileName);
    else if (is({".tga", ".targa", ".vda", ".icb", ".vst", ".win"}))
        SaveToFileTGA(fileName);
    else if (is({".pxm", ".pbm", ".pgm", ".ppm"}))
        WriteFileRoad(pxftPXM, fileName, false);
    else if (is({".ico"}))
        WriteFileRoad(pxftICO, fileName, false);
    else if (is({".wbmp"}))
        WriteFileRoad(pxftWBMP, fileName, false);
    else if (is({".ps", ".eps"}))
        WriteFileRoad(pxftPS, fileName, false);
    else if (is({".pdf"}))
        SaveToFilePDF(fileName);
    else {
        TPxFileFormatInfo *e = ext.empty() ? nullptr : FindFileFormatInfoByExt(ext);
        if (e && e->BuiltIn && e->WriteFunction) {
            // An extension the registry lists for a built-in format (".pix" is Targa):
            // written by that format's codec.
            WriteFileRoad(e->FileType, fileName, true);
        } else if (e && e->WriteFunction) {
            Aborting = true;
            if (!PrepareBitmap() || PxBitmap_->Empty()) {
                DoFinishWork();
                return;
            }
            if (PxBitmap_->PixelFormat() != px24bit && PxBitmap_->PixelFormat() != px1bit)
                PxBitmap_->ConvertTo24Bit();
            Params.FileName = fileName;
            Params.FileType = e->FileType;
            try {
                TPxSafeFile f(fileName);
                Aborting = false;
                TPxProgressRec progress = MakeProgress();
                e->WriteFunction(f.Stream(), *PxBitmap_, Params, progress);
                if (!Aborting)
                    f.Commit();
            } catch (...) {
                Aborting = true;
            }
            DoFinishWork();
        } else {
            Aborting = true;
        }
    }
}

void TPicIO::SaveToStream(TPxStream &stream, TPxFileType type)
{
    switch (type) {
    case pxftTIFF: SaveToStreamTIFF(stream); return;
    case pxftGIF: SaveToStreamGIF(stream); return;
    case pxftJPEG: SaveToStreamJPEG(stream); return;
    case pxftPCX: SaveToStreamPCX(stream); return;
    case pxftBMP: SaveToStreamBMP(stream); return;
    case pxftPNG: SaveToStreamPNG(stream); return;
    case pxftTGA: SaveToStreamTGA(stream); return;
    case pxftPDF: SaveToStreamPDF(stream); return;
    case pxftDCX: SaveToStreamDCX(stream); return;
    case pxftICO: case pxftPXM: case pxftWBMP: case pxftPS:
        WriteRoad(type, stream, false);
        return;
    default:
        break;
    }
    TPxFileFormatInfo *e = FindFileFormatInfo(type);
    if (!e || e->BuiltIn || !e->WriteFunction || !PxBitmap_ || PxBitmap_->Empty()) {
        Aborting = true;
        return;
    }
    if (PxBitmap_->PixelFormat() != px24bit && PxBitmap_->PixelFormat() != px1bit)
        PxBitmap_->ConvertTo24Bit();
    Aborting = false;
    TPxProgressRec progress = MakeProgress();
    try {
        e->WriteFunction(stream, *PxBitmap_, Params, progress);
    } catch (...) {
        Aborting = true;
        DoFinishWork();
        throw;
    }
    DoFinishWork();
}

void TPicIO::ReadParamsRoad(TPxFileType type, TPxStream &stream)
{
    Params.FileType = type;
    Params.ClearMetadata();
    Aborting = false;
    TPxReadFunc read = PxFindCodec(type).Read;
    if (!read) {
        TPxFileFormatInfo *e = FindFileFormatInfo(type);
        if (e && !e->BuiltIn)
            read = e->ReadFunction;
    }
    if (!read) {
        Aborting = true;
        Params.FileType = 0;
        DoFinishWork();
        return;
    }
    TPxProgressRec silent = PxSilentProgress(&Aborting);
    TPxBitmap scratch;
    try {
        read(stream, scratch, Params, true, silent);
    } catch (...) {
        Aborting = true;
    }
    if (Aborting)
        Params.FileType = 0;
    DoFinishWork();
}

void TPicIO::ReadParamsFromFileFormat(const std::string &fileName, TPxFileType type)
{
    try {
        Params.FileType = type;
        Params.ClearMetadata();
        Aborting = true;
        TPxFileStream f(fileName, TPxFileMode::OpenRead);
        ReadParamsRoad(type, f);
        Params.FileName = fileName;
    } catch (...) {
        Aborting = true;
        Params.FileType = 0;
        DoFinishWork();
    }
}

void TPicIO::ReadParamsFromStreamFormat(TPxStream &stream, TPxFileType type)
{
    try {
        ReadParamsRoad(type, stream);
    } catch (...) {
        Aborting = true;
        Params.FileType = 0;
    }
}

void TPicIO::ReadParamsFromFile(const std::string &fileName)
{
    try {
        TPxFileType t = DetectFileFormat(fileName, false);
        if (t == pxftUNKNOWN) {
            Params.FileType = 0;
            return;
        }
        ReadParamsFromFileFormat(fileName, t);
    } catch (...) {
        Params.FileType = 0;
    }
}

void TPicIO::ReadParamsFromStream(TPxStream &stream)
{
    try {
        int64_t pos = stream.Position();
        TPxFileType t = DetectStreamFormat(stream);
        if (t == pxftUNKNOWN) {
            Params.FileType = 0;
            return;
        }
        stream.Seek(pos, TPxSeekOrigin::Begin);
        ReadParamsFromStreamFormat(stream, t);
    } catch (...) {
        Params.FileType = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Free helpers

std::unique_ptr<TPxFileStream> OpenFileRetrying(const std::string &fileName, TPxFileMode mode)
{
    for (int i = 0; i < 3; ++i) {
        try {
            return std::make_unique<TPxFileStream>(fileName, mode);
        } catch (const EPxStreamError &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
    }
    return std::make_unique<TPxFileStream>(fileName, mode);
}

int CountGIFFrames(const std::string &fileName)
{
    try {
        TPicIO io;
        io.ReadParamsFromFileFormat(fileName, pxftGIF);
        return io.Params.FileType == pxftGIF ? io.Params.GIFImageCount : 0;
    } catch (...) {
        return 0;
    }
}

int CountTIFFPages(const std::string &fileName)
{
    TPicIO io;
    TPxFileStream f(fileName, TPxFileMode::OpenRead);
    TPxReadFunc read = PxFindCodec(pxftTIFF).Read;
    if (!read)
        return 0;
    TPxProgressRec silent = PxSilentProgress(&io.Aborting);
    TPxBitmap scratch;
    read(f, scratch, io.Params, true, silent);
    return io.Params.TIFFImageCount;
}

namespace {
// The standard tables in zig-zag order.
constexpr uint8_t kStdLuma[64] = {
    16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40, 26, 24, 22, 22, 24, 49,
    35, 37, 29, 40, 58, 51, 61, 60, 57, 51, 56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56,
    80, 109, 81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
constexpr uint8_t kStdChroma[64] = {
    17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
} // namespace

int EstimateJPEGFileQuality(const std::string &fileName)
{
    TPxFileStream f(fileName, TPxFileMode::OpenRead);
    std::vector<uint8_t> d(size_t(f.Size()));
    if (!d.empty())
        f.ReadBuffer(d.data(), int64_t(d.size()));
    long sum = 0;
    int counted = 0;
    size_t i = 0;
    while (i + 1 < d.size() && counted < 15) {
        if (d[i] != 0xFF) {
            ++i;
            continue;
        }
        uint8_t m = d[i + 1];
        if (m == 0xD9)
            break;
        bool skip = (m >= 0xC0 && m <= 0xCF) || m == 0xDA || (m >= 0xDC && m <= 0xFE);
        if (m == 0xDB) {
            if (i + 4 > d.size())
                break;
            size_t len = (size_t(d[i + 2]) << 8) | d[i + 3];
            size_t end = std::min(d.size(), i + 2 + len);
            size_t p = i + 4;
            while (p < end && counted < 15) {
                int prec = d[p] >> 4, num = d[p] & 15;
                ++p;
                size_t w = prec ? 2 : 1;
                if (p + 64 * w > end)
                    break;
                double s = 0;
                bool allOnes = true;
                for (int k = 0; k < 64; ++k) {
                    int v = prec ? (d[p + size_t(k) * 2] << 8) | d[p + size_t(k) * 2 + 1] : d[p + size_t(k)];
                    if (v != 1)
                        allOnes = false;
                    const uint8_t *std = num == 0 ? kStdLuma : kStdChroma;
                    s += 100.0 * v / std[k];
                }
                p += 64 * w;
                if (num != 0 && num != 1)
                    continue;
                s /= 64.0;
                double q = allOnes ? 100 : s > 100 ? 5000.0 / s : (200.0 - s) / 2.0;
                sum += std::lround(q);
                ++counted;
            }
            i = end;
        } else if (skip) {
            if (i + 4 > d.size())
                break;
            size_t len = (size_t(d[i + 2]) << 8) | d[i + 3];
            i += 2 + len;
        } else {
            ++i;
        }
    }
    return counted ? int(sum / counted) : 0;
}
