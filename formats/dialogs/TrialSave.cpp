#include "formats/dialogs/TrialSave.h"

#include "formats/Exif.h"
#include "formats/LzwHooks.h"
#include "formats/PicIO.h"
#include "platform/bitmap/PxStream.h"

namespace {

void WritePage(TPicIO &io, TSaveOptionsPage page, TPxStream &s)
{
    switch (page) {
    case TSaveOptionsPage::JPEG: io.SaveToStreamJPEG(s); break;
    case TSaveOptionsPage::TIFF: io.SaveToStreamTIFF(s); break;
    case TSaveOptionsPage::GIF: io.SaveToStreamGIF(s); break;
    case TSaveOptionsPage::BMP: io.SaveToStreamBMP(s); break;
    case TSaveOptionsPage::PCX: io.SaveToStreamPCX(s); break;
    case TSaveOptionsPage::PNG: io.SaveToStreamPNG(s); break;
    case TSaveOptionsPage::TGA: io.SaveToStreamTGA(s); break;
    }
}

void ReadPage(TPicIO &io, TSaveOptionsPage page, TPxStream &s)
{
    switch (page) {
    case TSaveOptionsPage::JPEG: io.LoadFromStreamJPEG(s); break;
    case TSaveOptionsPage::TIFF: io.LoadFromStreamTIFF(s); break;
    case TSaveOptionsPage::GIF: io.LoadFromStreamGIF(s); break;
    case TSaveOptionsPage::BMP: io.LoadFromStreamBMP(s); break;
    case TSaveOptionsPage::PCX: io.LoadFromStreamPCX(s); break;
    case TSaveOptionsPage::PNG: io.LoadFromStreamPNG(s); break;
    case TSaveOptionsPage::TGA: io.LoadFromStreamTGA(s); break;
    }
}

} // namespace

TTrialResult RunTrialSave(const TPxBitmap &source, const TTrialRequest &request,
                          const std::function<void(int)> &progress, const std::function<bool()> &cancelled)
{
    TTrialResult r;
    r.Generation = request.Generation;
    if (source.Empty() || !request.Params)
        return r;
    const bool jpeg = request.Page == TSaveOptionsPage::JPEG;
    try {
        // The writers read the picture only: it is 24-bit or 1-bit already (the dialog's
        // opener sees to that), so no conversion touches it.
        TPicIO io(const_cast<TPxBitmap *>(&source));
        io.Params.Assign(*request.Params);
        io.SetMonoConversionMethod(request.MonoConversion);
        if (request.Page == TSaveOptionsPage::TIFF) {
            if (!io.Params.TIFFLZWEncoder)
                io.Params.TIFFLZWEncoder = DefaultTIFFLZWEncoder();
            if (!io.Params.TIFFLZWDecoder)
                io.Params.TIFFLZWDecoder = DefaultTIFFLZWDecoder();
        }
        if (request.Page == TSaveOptionsPage::GIF && !io.Params.GIFLZWEncoder)
            io.Params.GIFLZWEncoder = DefaultGIFLZWEncoder();
        if (request.Page == TSaveOptionsPage::TGA)
            io.Params.FileType = pxftTGA;
        const bool withExif = jpeg && !request.ExifSegment.empty();
        if (withExif) {
            io.Params.ClearMetadata();
            io.Params.ResetEXIF();
        }
        int base = 0, divisor = 1;
        if (jpeg)
            divisor = 2;
        io.OnProgress = [&](TPicIO *sender, int percent) {
            if (cancelled && cancelled())
                sender->Aborting = true;
            if (progress)
                progress(percent / divisor + base);
        };

        TPxMemoryStream out;
        const int64_t raw = int64_t((source.Width() * 3 + 3) / 4 * 4) * source.Height();
        out.Data().reserve(size_t(raw)); // the uncompressed size: no regrowth while writing
        WritePage(io, request.Page, out);
        if (io.Aborting || (cancelled && cancelled()))
            return r;
        r.Data = std::move(out.Data());
        if (withExif)
            InsertSegmentAfterSOI(r.Data, request.ExifSegment);
        r.Size = int64_t(r.Data.size());

        if (jpeg)
            base = 50;
        TPicIO back(&r.Picture);
        back.Params.TIFFLZWDecoder = io.Params.TIFFLZWDecoder;
        back.Params.GIFLZWDecoder = io.Params.GIFLZWDecoder ? io.Params.GIFLZWDecoder : DefaultGIFLZWDecoder();
        back.OnProgress = io.OnProgress;
        TPxReadOnlyMemoryStream in(r.Data.data(), r.Data.size());
        ReadPage(back, request.Page, in);
        r.Ok = !back.Aborting && !r.Picture.Empty() && !(cancelled && cancelled());
        if (!r.Ok) {
            r.Size = 0; // never the size of a stream that did not come back
            r.Picture.Free();
        }
    } catch (...) {
        r.Ok = false;
        r.Size = 0;
        r.Picture.Free();
    }
    return r;
}

TTrialWorker::TTrialWorker(const TPxBitmap *source, std::function<void(TTrialResult)> onResult,
                           std::function<void(uint64_t, int)> onProgress)
    : Source_(source), OnResult_(std::move(onResult)), OnProgress_(std::move(onProgress))
{
    Thread_ = std::thread([this] { Loop(); });
}

TTrialWorker::~TTrialWorker()
{
    {
        std::lock_guard<std::mutex> l(M_);
        Stop_ = true;
        Pending_.reset();
    }
    CancelAll_ = true;
    Cv_.notify_all();
    Thread_.join();
}

void TTrialWorker::Schedule(TTrialRequest request)
{
    {
        std::lock_guard<std::mutex> l(M_);
        Newest_ = request.Generation;
        CancelAll_ = false;
        Pending_ = std::make_unique<TTrialRequest>(std::move(request));
    }
    Cv_.notify_all();
}

void TTrialWorker::Cancel()
{
    std::lock_guard<std::mutex> l(M_);
    Pending_.reset();
    CancelAll_ = true;
}

bool TTrialWorker::Busy() const
{
    std::lock_guard<std::mutex> l(M_);
    return Running_ || Pending_ != nullptr;
}

void TTrialWorker::Loop()
{
    for (;;) {
        std::unique_ptr<TTrialRequest> req;
        {
            std::unique_lock<std::mutex> l(M_);
            Cv_.wait(l, [this] { return Stop_ || Pending_; });
            if (Stop_)
                return;
            req = std::move(Pending_);
            Running_ = true;
        }
        const uint64_t gen = req->Generation;
        auto cancelled = [this, gen] { return CancelAll_.load() || Newest_.load() != gen; };
        TTrialResult r = RunTrialSave(
            *Source_, *req, [this, gen](int p) { if (OnProgress_) OnProgress_(gen, p); }, cancelled);
        const bool current = !cancelled();
        if (current && OnResult_)
            OnResult_(std::move(r));
        std::lock_guard<std::mutex> l(M_);
        Running_ = false;
    }
}
