#include "output/PdfComposer.h"

#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "formats/ProgressRec.h"
#include "output/PageTools.h"
#include "output/PdfPageLayout.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <cmath>
#include <exception>
#include <memory>

std::function<QDateTime()> PdfComposerClock;

void SetPdfPageEncoding(TIOParams &p, int quality)
{
    switch (quality) {
    case 1:
    case 2:
    case 3:
        p.PDFCompression = 4;
        p.JPEGQuality = quality == 1 ? 95 : quality == 2 ? 90 : 80;
        p.JPEGChromaSubsampling = quality == 3 ? 2 : 0;
        p.JPEGOptimalHuffman = true;
        p.JPEGColorSpace = 2;
        break;
    default:
        p.PDFCompression = 0;
        break;
    }
}

namespace {

void CopyBack(const TPdfPageOptions &o, TProgramSettings &s)
{
    s.PDF_Korvex_Quality = o.Quality;
    s.PDF_Korvex_Gray = o.Gray;
    s.PDF_Korvex_PageSize = o.PageSize;
    s.PDF_Korvex_PageCentered = o.Centered;
    s.PDF_Korvex_Top = o.Top;
    s.PDF_Korvex_Bottom = o.Bottom;
    s.PDF_Korvex_Left = o.Left;
    s.PDF_Korvex_Right = o.Right;
    s.PDF_Korvex_Landscape = o.Landscape;
    s.PDF_Korvex_ShowPageN = o.ShowPageNumber;
    s.PDF_Korvex_ShowDate = o.ShowDate;
    s.PDF_Korvex_ShowTime = o.ShowTime;
}

} // namespace

bool SaveImagesAsPdf(const TPxBitmap &image, const TIOParams &params, const QString &fileName, TPicIO *batchIO,
                     TPxStream *stream, TPdfBatch *batch, TProgramSettings *copyBack)
{
    const TPdfPageOptions o = TPdfPageOptions::FromParams(params);
    if (copyBack)
        CopyBack(o, *copyBack);
    const bool batchMode = fileName.isEmpty() && !stream && batchIO;
    if (!batchMode && fileName.isEmpty() && !stream)
        return false;
    const QDateTime stamp = batchMode && batch ? batch->Stamp
                                               : (PdfComposerClock ? PdfComposerClock() : QDateTime::currentDateTime());

    TPxBitmap page;
    std::unique_ptr<TPicIO> own;
    TPicIO *io = batchIO;
    if (!batchMode) {
        own = std::make_unique<TPicIO>(&page);
        io = own.get();
        try {
            if (stream)
                io->BeginPDFStream(*stream);
            else
                io->BeginPDFFile(fileName.toStdString());
        } catch (...) {
            return false;
        }
        if (io->Aborting || !io->PDFDocumentOpen())
            return false;
    } else if (!io->PDFDocumentOpen()) {
        return false;
    }

    bool ok = true;
    // One page out: the writer's parameters get the sheet and the encoding.
    auto emitPage = [&](TPxBitmap &&bmp, int widthPt, int heightPt) {
        if (bmp.Empty()) {
            ok = false;
            return;
        }
        TPxBitmap *target = io->PxBitmap();
        if (!target) {
            ok = false;
            return;
        }
        *target = std::move(bmp);
        io->Params.PDFPaperWidth = widthPt;
        io->Params.PDFPaperHeight = heightPt;
        SetPdfPageEncoding(io->Params, o.Quality);
        io->Aborting = false;
        io->AddPageToPDF();
        if (io->Aborting)
            ok = false;
        *target = TPxBitmap();
        PokeMessageQueue();
    };
    auto pageText = [&](int n, int count) {
        if (!o.ShowPageNumber)
            return QString();
        if (batchMode && batch) {
            if (batch->Total > 1) {
                ++batch->Counter;
                return QStringLiteral("%1 / %2").arg(batch->Counter).arg(batch->Total);
            }
            return QStringLiteral("1 / 1");
        }
        return count > 1 ? QStringLiteral("%1 / %2").arg(n).arg(count) : QStringLiteral("1 / 1");
    };

    try {
        const int W = image.Width(), H = image.Height();
        if (W < 1 || H < 1) {
            ok = false;
        } else if (o.PageSize == 0) {
            emitPage(ComposePdfOwnSizePage(image, o), int(std::nearbyint(W / 96.0 * 72)),
                 int(std::nearbyint(H / 96.0 * 72)));
        } else {
            const TPdfSheet sheet = PdfSheet(o);
            const TPdfTiling t = PdfTiling(sheet, W, H, TallestMonitorHeight());
            for (int n = 1; n <= t.PageCount && ok; ++n) {
                TPxBitmap bmp = t.Split ? ComposePdfTilePage(image, sheet, o, t, n) : ComposePdfOnePage(image, sheet, o);
                DrawPdfFooter(bmp, sheet, o, pageText(n, t.PageCount), stamp);
                emitPage(std::move(bmp), sheet.WidthPt, sheet.HeightPt);
            }
        }
    } catch (...) {
        ok = false;
    }

    if (!batchMode) {
        try {
            // A failed page keeps an old file whole: the document is not committed.
            if (!ok)
                io->Aborting = true;
            if (stream)
                io->EndPDFStream();
            else
                io->EndPDFFile();
            if (io->Aborting)
                ok = false;
        } catch (...) {
            ok = false;
        }
    }
    return ok;
}

bool SaveImagesAsPdf(TPicView *view, const QString &fileName, TPicIO *batchIO, TPxStream *stream, TPdfBatch *batch,
                     TProgramSettings *copyBack)
{
    if (!view)
        return false;
    return SaveImagesAsPdf(view->Bitmap(), view->GetIO().Params, fileName, batchIO, stream, batch, copyBack);
}

int CountImagePdfPages(const TPxBitmap &image, const TIOParams &params, TPdfBatch &batch)
{
    const TPdfPageOptions o = TPdfPageOptions::FromParams(params);
    if (o.PageSize <= 0 || image.Empty())
        return 0;
    try {
        const int n = PdfTiling(PdfSheet(o), image.Width(), image.Height(), TallestMonitorHeight()).PageCount;
        batch.Total += n;
        return n;
    } catch (...) {
        return 0;
    }
}
