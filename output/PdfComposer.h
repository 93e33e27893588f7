#pragma once
// The PDF page composer: one picture into one or more PDF pages by the page options of its
// I/O parameters (sheet, margins, centring, grey, JPEG or lossless pages, footer), a long
// capture cut at quiet rows. Every page is composed as one bitmap and handed to the PDF
// writer.

#include <QDateTime>
#include <QString>

#include <functional>

class TIOParams;
class TPicIO;
class TPicView;
class TProgramSettings;
class TPxBitmap;
class TPxStream;

// The page numbering and stamp of a batch of pictures written into one document; owned by
// the images-to-PDF converter and handed to the composer.
struct TPdfBatch {
    int Total = 0;   // pages of the whole batch
    int Counter = 0; // pages numbered so far
    QDateTime Stamp;
};

// The composer's clock (now when not set); tests set their own.
extern std::function<QDateTime()> PdfComposerClock;

// Composes `image` with the page options of `params`:
// - with `fileName`: into a new document in that file (written to a temporary file that
//   replaces the file only when every page was written);
// - with `stream`: into a new document in the stream;
// - with neither (batch mode): into the document the caller began in `batchIO`, numbered
//   and stamped by `batch`.
// The options are copied into the PDF_Korvex_* settings of `copyBack` when given (the last
// options used become the next defaults). False when the document could not begin or a
// page could not be composed or encoded.
bool SaveImagesAsPdf(const TPxBitmap &image, const TIOParams &params, const QString &fileName, TPicIO *batchIO,
                     TPxStream *stream, TPdfBatch *batch = nullptr, TProgramSettings *copyBack = nullptr);
// The same for a view's picture and parameters.
bool SaveImagesAsPdf(TPicView *view, const QString &fileName, TPicIO *batchIO, TPxStream *stream,
                     TPdfBatch *batch = nullptr, TProgramSettings *copyBack = nullptr);

// Adds to the batch total the pages `image` takes with its options (nothing for page size
// 0 or below); returns that number.
int CountImagePdfPages(const TPxBitmap &image, const TIOParams &params, TPdfBatch &batch);

// The encoding of one page by the quality option: 1..3 JPEG 95, 90, 80 with subsampling 0,
// 0, 2 (DCT, optimal Huffman tables, YCbCr); anything else Flate.
void SetPdfPageEncoding(TIOParams &params, int quality);
