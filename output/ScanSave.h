#pragma once
// Saving the scanner board's pages: the save dialog's choices and their settings, the
// counted file names, the replace questions, the writing of every page through the image
// I/O component, and the report. The window parts live in ScanBoard.

#include "platform/bitmap/PxBitmap.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TProgramSettings;

enum TScanFormat : int { sfJPEG = 0, sfPDF = 1, sfTIFF = 2, sfPNG = 3 };

// Quality item index -> JPEG quality: 100, 95, 90, 85, 80, 75, 70, 50.
int ScanJpegQuality(int item);
inline constexpr int kScanPdfBlackWhiteItem = 8; // "黑/白" after the eight qualities
QString ScanExtension(int format);               // ".jpg", ".pdf", ".tif", ".png"
inline bool ScanMultiPageShown(int format) { return format == sfPDF || format == sfTIFF; }

struct TScanSaveChoices {
    int Format = sfPDF;
    int JpegQ = 2;  // item indexes of the lists
    int PdfQ = 2;
    int TiffQ = 2;  // "不压缩", "LZW", "JPEG", "G3FAX", "G4FAX"
    int Jpeg2Q = 2;
    bool MultiPage = true;
    QString FileName = QStringLiteral("ScanImage");
    int Start = 1;
    int Inc = 1;
    int Digits = 3;
    bool Skip = true;
    bool Remember = true;
    QString Folder;
    bool OpenFolder = true;
    // The multi-page box is shown and ticked.
    bool MultiFile() const { return ScanMultiPageShown(Format) && MultiPage; }
};

// From the settings, with the stored forms of older versions mended (qualities stored as
// an index, out-of-range values, an increment of 0).
TScanSaveChoices LoadScanSaveChoices(const TProgramSettings &s);
void StoreScanSaveChoices(const TScanSaveChoices &c, TProgramSettings &s);
// The quality setting (i x 10 + 10) as an item index, older forms mended.
int ScanQualityItemOfSetting(int stored);
// The increment arrows' step: one that would land on 0 goes to the other side.
int ScanIncrementStep(int current, int delta);
// The counter sample beside the name: the start padded to the digits, then the extension.
QString ScanCounterSample(int start, int digits, int format);

// Counted names as the save makes them (MakeScanFileName).
class TScanFileNamer {
public:
    QString OutputFolder; // with a trailing separator
    QString BaseName;
    QString Extension;
    int Counter = 1;
    int Inc = 1;
    int Digits = 3;
    bool Skip = true;
    bool Remember = true;
    int Start = 1; // the dialog's start value, moved on when the counter is remembered
    std::function<bool(const QString &)> Exists;

    QString Make(int page);
};

// The names CheckOverwrite asks about: one for a multi-page file, else one per page.
QStringList ScanNamesToCheck(const TScanSaveChoices &c, const QString &folder, const QString &base, int pages);

// The answer to one replace question (QMessageBox::Yes, No, Cancel or YesToAll); `several`
// when more names are asked about.
using TScanReplaceAsk = std::function<int(const QString &name, bool several)>;
// Asks about existing files (only when skipping is off or there is no counter) and clears
// the declined pages in `toSave`. False when nothing is left to save or the user cancelled.
bool ScanCheckOverwrite(const TScanSaveChoices &c, const QString &folder, const QString &base,
                        std::vector<bool> &toSave, const TScanReplaceAsk &ask,
                        const std::function<bool(const QString &)> &exists);

struct TScanPageToSave {
    TPxBitmap *Bitmap = nullptr;
    int Dpi = 0;
};

struct TScanSaveResult {
    int SavedCount = 0;           // pages written
    QStringList SavedFiles;       // paths written
    std::vector<bool> PageSaved;  // by page
    int NextStart = 1;            // the start value for the next save
};

// Writes every page marked in `toSave` in list order; the counter advances for every page,
// saved or not. A page that fails is left unsaved and the loop goes on; a multi-page PDF is
// ended whatever happened, and one that could not be ended counts as not saved.
// `afterPage` runs after each position with the percentage done.
TScanSaveResult SaveScanPages(const TScanSaveChoices &c, const QString &folder, const QString &base,
                              const std::vector<TScanPageToSave> &pages, const std::vector<bool> &toSave,
                              const std::function<void(int percent)> &afterPage = {},
                              const std::function<bool(const QString &)> &exists = {});

// The report of a save of `toSave` pages: the text, and whether it is an error (nothing
// written).
QString ScanSaveReport(const TScanSaveResult &r, int toSave, bool &isError);
// The PDF page size in points of a page (a resolution outside 50..5000 counts as 96).
void ScanPdfPageSize(int width, int height, int dpi, int &widthPt, int &heightPt);
