#include "formats/PdfDocument.h"

#include "formats/CcittFax.h"
#include "formats/FileTypes.h"
#include "formats/IOParams.h"
#include "formats/JpegCodec.h"
#include "formats/ParallelDeflate.h"
#include "formats/PixelHelpers.h"
#include "formats/ProgressRec.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>

namespace {

size_t PackedRowBytes(int width) { return size_t((width + 7) / 8); }

// The 1-bit rows without their padding, joined.
std::vector<uint8_t> JoinedMonoRows(const TPxBitmap &bmp)
{
    const size_t rowBytes = PackedRowBytes(bmp.Width());
    std::vector<uint8_t> out(rowBytes * size_t(bmp.Height()));
    for (int y = 0; y < bmp.Height(); ++y)
        std::copy_n(bmp.Scanline(y), rowBytes, out.data() + size_t(y) * rowBytes);
    return out;
}

std::vector<uint8_t> JoinedRGBRows(const TPxBitmap &bmp)
{
    const size_t rowBytes = size_t(bmp.Width()) * 3;
    std::vector<uint8_t> out(rowBytes * size_t(bmp.Height()));
    for (int y = 0; y < bmp.Height(); ++y)
        CopySwapRedBlue(out.data() + size_t(y) * rowBytes, bmp.Scanline(y), size_t(bmp.Width()));
    return out;
}

// One zlib stream, its bands deflated on every core: a page of a screen-sized picture
// would take a tenth of a second on one.
std::vector<uint8_t> Deflate(const std::vector<uint8_t> &data, int level)
{
    std::vector<uint8_t> out = PxZlibCompress(data.data(), data.size(), level);
    if (out.empty())
        throw std::runtime_error("zlib could not compress the page");
    return out;
}

std::vector<uint8_t> LzwCode(const std::vector<uint8_t> &data, TIOParams &params,
                             TPxProgressRec &progress)
{
    std::vector<uint8_t> out;
    if (!params.TIFFLZWEncoder || !params.TIFFLZWEncoder(data.data(), data.size(), out))
        progress.Abort();
    return out;
}

// Components of the frame a JPEG stream declares (0 when none is found), so the page
// says the colour space of the data it really holds.
int JpegComponents(const std::vector<uint8_t> &jpeg)
{
    size_t i = 2;
    while (i + 4 <= jpeg.size()) {
        if (jpeg[i] != 0xFF) {
            ++i;
            continue;
        }
        const uint8_t marker = jpeg[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        const size_t len = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
                         && marker != 0xCC;
        if (sof && i + 9 < jpeg.size())
            return jpeg[i + 9];
        if (marker == 0xDA || len < 2)
            return 0;
        i += 2 + len;
    }
    return 0;
}

std::shared_ptr<TPxPDFDictionaryObject> FaxParms(int k, int width, int height)
{
    auto d = std::make_shared<TPxPDFDictionaryObject>();
    d->Add("K", PDFNumber(k));
    d->Add("BlackIs1", PDFBool(true));
    d->Add("Columns", PDFNumber(width));
    d->Add("Rows", PDFNumber(height));
    d->Add("EndOfLine", PDFBool(false));
    d->Add("Uncompressed", PDFBool(true));
    d->Add("EncodedByteAlign", PDFBool(false));
    d->Add("EndOfBlock", PDFBool(false));
    return d;
}

std::string IntText(int64_t v) { return std::to_string(v); }

} // namespace

void ScaleSizeToFit(int w, int h, int boxW, int boxH, int &outW, int &outH)
{
    if (w == 0 || h == 0)
        return;
    const double f = std::min(double(boxH) / h, double(boxW) / w);
    outW = std::max(1, int(std::nearbyint(w * f)));
    outH = std::max(1, int(std::nearbyint(h * f)));
}

size_t RunLengthEncode(const uint8_t *source, size_t length, uint8_t *dest)
{
    size_t j = 0, out = 0;
    while (j < length) {
        size_t run = 1;
        while (j + run < length && run < 128 && source[j + run] == source[j])
            ++run;
        if (run >= 2) {
            dest[out++] = uint8_t(257 - run);
            dest[out++] = source[j];
            j += run;
            continue;
        }
        // A literal group ends before a byte equal to its predecessor.
        size_t n = 1;
        while (j + n < length && n < 128 && source[j + n] != source[j + n - 1])
            ++n;
        dest[out++] = uint8_t(n - 1);
        std::copy_n(source + j, n, dest + out);
        out += n;
        j += n;
    }
    dest[out++] = 128;
    return out;
}

TPxPDFDocument::TPxPDFDocument()
{
    Catalog_ = AddPDFCatalog(Objects_);
    Resources_ = std::make_shared<TPxPDFDictionaryObject>();
    auto procSet = std::make_shared<TPxPDFArrayObject>();
    procSet->Add(PDFName("PDF"));
    procSet->Add(PDFName("ImageB"));
    Resources_->Add("ProcSet", procSet);
    XObjects_ = std::make_shared<TPxPDFDictionaryObject>();
    Resources_->Add("XObject", XObjects_);
    AddPDFObject(Objects_, Resources_);
}

void TPxPDFDocument::AddPage(const TPxBitmap &bmp, TIOParams &params, TPxProgressRec &progress)
{
    if (bmp.Empty() || (bmp.PixelFormat() != px1bit && bmp.PixelFormat() != px24bit)) {
        progress.Abort();
        return;
    }
    const int w = bmp.Width(), h = bmp.Height();
    std::shared_ptr<TPxPDFStreamObject> image;
    auto dict = [&] { return image->Dictionary; };

    if (bmp.PixelFormat() == px1bit) {
        params.BitsPerSample = 1;
        params.SamplesPerPixel = 1;
        if (params.PDFCompression == 4)
            params.PDFCompression = 3;
        const std::vector<uint8_t> rows = JoinedMonoRows(bmp);
        switch (params.PDFCompression) {
        case 1: {
            std::vector<uint8_t> coded(rows.size() * 2 + 1);
            coded.resize(RunLengthEncode(rows.data(), rows.size(), coded.data()));
            image = TPxPDFStreamObject::CreateFromData(coded.data(), coded.size());
            auto filters = std::make_shared<TPxPDFArrayObject>();
            filters->Add(PDFName("RunLengthDecode"));
            dict()->Add("Filter", filters);
            break;
        }
        case 2:
        case 3: {
            // The bitmap's 1 = white rows go in as they are: the coder counts them as
            // black runs, and BlackIs1 turns them back into white samples.
            const int tiffCompression = params.PDFCompression == 2 ? 4 : 3;
            const std::vector<uint8_t> coded = EncodeCCITTStrip(rows.data(), w, h, tiffCompression, 1);
            image = TPxPDFStreamObject::CreateFromData(coded.data(), coded.size());
            dict()->Add("Filter", PDFName("CCITTFaxDecode"));
            dict()->Add("DecodeParms", FaxParms(params.PDFCompression == 2 ? -1 : 1, w, h));
            break;
        }
        default: {
            const std::vector<uint8_t> coded = LzwCode(rows, params, progress);
            image = TPxPDFStreamObject::CreateFromData(coded.data(), coded.size());
            dict()->Add("Filter", PDFName("LZWDecode"));
            break;
        }
        }
        dict()->Add("ColorSpace", PDFName("DeviceGray"));
        dict()->Add("BitsPerComponent", PDFNumber(1));
    } else {
        params.BitsPerSample = 8;
        params.SamplesPerPixel = 3;
        const char *colorSpace = "DeviceRGB";
        switch (params.PDFCompression) {
        case 5: {
            const std::vector<uint8_t> coded = LzwCode(JoinedRGBRows(bmp), params, progress);
            image = TPxPDFStreamObject::CreateFromData(coded.data(), coded.size());
            dict()->Add("Filter", PDFName("LZWDecode"));
            break;
        }
        case 4: {
            TPxMemoryStream jpeg;
            JPEGWriteStream(jpeg, bmp, params, progress);
            image = TPxPDFStreamObject::CreateFromData(jpeg.Memory(), size_t(jpeg.Size()));
            dict()->Add("Filter", PDFName("DCTDecode"));
            // A grey JPEG must not be declared as colour.
            const int components = JpegComponents(jpeg.Data());
            if (components == 1)
                colorSpace = "DeviceGray";
            else if (components == 4)
                colorSpace = "DeviceCMYK";
            break;
        }
        default: {
            const std::vector<uint8_t> coded = Deflate(JoinedRGBRows(bmp), 6);
            image = TPxPDFStreamObject::CreateFromData(coded.data(), coded.size());
            dict()->Add("Filter", PDFName("FlateDecode"));
            break;
        }
        }
        dict()->Add("ColorSpace", PDFName(colorSpace));
        dict()->Add("BitsPerComponent", PDFNumber(8));
    }
    dict()->Insert(0, "Type", PDFName("XObject"));
    dict()->Insert(1, "Subtype", PDFName("Image"));
    dict()->Add("Width", PDFNumber(w));
    dict()->Add("Height", PDFNumber(h));

    AddPDFObject(Objects_, image);
    Images_.push_back(image);
    const size_t n = Images_.size();

    int pw = 0, ph = 0;
    ScaleSizeToFit(w, h, params.PDFPaperWidth, params.PDFPaperHeight, pw, ph);
    const std::string content = "q\n" + IntText(pw) + " 0 0 " + IntText(ph) + " 0 "
                                + IntText(int64_t(params.PDFPaperHeight) - ph) + " cm\n/lm"
                                + IntText(int64_t(n)) + " Do\nQ";
    auto contents = TPxPDFStreamObject::CreateFromData(content.data(), content.size());
    AddPDFObject(Objects_, contents);
    Contents_.push_back(contents);

    XObjects_->Add("lm" + IntText(int64_t(n)), PDFRef(image->ObjectNumber));

    auto box = std::make_shared<TPxPDFArrayObject>();
    box->Add(PDFNumber(0));
    box->Add(PDFNumber(0));
    box->Add(PDFNumber(params.PDFPaperWidth));
    box->Add(PDFNumber(params.PDFPaperHeight));
    AddPDFPage(Objects_, Pages_, Resources_, contents->ObjectNumber, box);
    progress.ReportPercent(100);
}

void TPxPDFDocument::SetInfoParams(const TIOParams &params)
{
    Info_ = std::make_shared<TPxPDFDictionaryObject>();
    const std::pair<const char *, const std::string *> fields[] = {
        {"Title", &params.PDFTitle},       {"Author", &params.PDFAuthor},
        {"Subject", &params.PDFSubject},   {"Keywords", &params.PDFKeywords},
        {"Creator", &params.PDFCreator},   {"Producer", &params.PDFProducer}};
    for (const auto &[key, value] : fields)
        if (!value->empty())
            Info_->Add(key, PDFString(*value));
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "D:%Y%m%d%H%M%S", &local);
    Info_->Add("CreationDate", PDFString(stamp));
}

void TPxPDFDocument::WriteTo(TPxStream &stream, TPxProgressRec &)
{
    AddPDFPageTree(Objects_, Pages_);
    if (!Info_) {
        TIOParams defaults;
        SetInfoParams(defaults);
    }
    AddPDFObject(Objects_, Info_);
    WritePDFHeader(stream);
    WritePDFObjects(stream, Objects_);
    WritePDFTrailer(stream, Objects_, *Info_);
    Objects_.clear();
    Pages_.clear();
    Images_.clear();
    Contents_.clear();
}

std::unique_ptr<TPxPDFDocument> BeginPDFDocument(TIOParams &params)
{
    auto doc = std::make_unique<TPxPDFDocument>();
    doc->SetInfoParams(params);
    return doc;
}

void AddPDFImagePage(TPxPDFDocument &doc, const TPxBitmap &bmp, TIOParams &params,
                     TPxProgressRec &progress)
{
    doc.AddPage(bmp, params, progress);
}

void EndPDFDocument(std::unique_ptr<TPxPDFDocument> doc, TPxStream &stream, TIOParams &params)
{
    if (!doc)
        return;
    doc->SetInfoParams(params);
    TPxProgressRec silent;
    doc->WriteTo(stream, silent);
}

void WritePDFSingleImage(TPxStream &stream, const TPxBitmap &bmp, TIOParams &params,
                         TPxProgressRec &progress)
{
    auto doc = BeginPDFDocument(params);
    doc->AddPage(bmp, params, progress);
    if (progress.Aborted())
        return;
    EndPDFDocument(std::move(doc), stream, params);
}

void RegisterPDFCodec()
{
    TPxCodec codec;
    codec.Write = WritePDFSingleImage;
    codec.NewDocument = [](TIOParams &params) -> std::unique_ptr<TPxPageDocument> {
        return BeginPDFDocument(params);
    };
    PxRegisterCodec(pxftPDF, codec);
}
