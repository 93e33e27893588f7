#include "output/ScanSave.h"

#include "formats/PicIO.h"
#include "shell/KorvexUtils.h"
#include "shell/ProgramSettings.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kJpegQualities[8] = {100, 95, 90, 85, 80, 75, 70, 50};

bool FileExists(const QString &path)
{
    return QFileInfo::exists(path);
}

QString Numbered(const QString &folder, const QString &base, int counter, int digits, const QString &ext)
{
    return (folder + base + IntToStrZeroPad(counter, digits)).trimmed() + ext;
}

QString Unnumbered(const QString &folder, const QString &base, int page, bool bracket, const QString &ext)
{
    return folder + base.trimmed() + (bracket ? QStringLiteral("[%1]").arg(page + 1) : QString()) + ext;
}

void SetJpeg(TIOParams &p, int quality)
{
    p.JPEGQuality = quality;
    p.JPEGDCTMethod = 0;
    p.JPEGChromaSubsampling = quality < 90 ? 2 : 0;
    p.JPEGOptimalHuffman = true;
    p.JPEGSmoothing = 0;
    p.JPEGProgressive = false;
    p.JPEGColorSpace = 2; // YCbCr
}

void SetBits(TIOParams &p, bool oneBit)
{
    p.BitsPerSample = oneBit ? 1 : 8;
    p.SamplesPerPixel = oneBit ? 1 : 3;
}

} // namespace

int ScanJpegQuality(int item)
{
    return kJpegQualities[std::clamp(item, 0, 7)];
}

QString ScanExtension(int format)
{
    switch (format) {
    case sfJPEG: return QStringLiteral(".jpg");
    case sfTIFF: return QStringLiteral(".tif");
    case sfPNG: return QStringLiteral(".png");
    default: return QStringLiteral(".pdf");
    }
}

int ScanQualityItemOfSetting(int stored)
{
    int v = stored;
    if (v < 10)
        v = v * 10 + 20;
    if (v < 10 || v > 80)
        v = 30;
    return std::clamp(v / 10 - 1, 0, 7);
}

TScanSaveChoices LoadScanSaveChoices(const TProgramSettings &s)
{
    TScanSaveChoices c;
    c.Format = std::clamp(s.ScanFormat, 0, 3);
    c.JpegQ = ScanQualityItemOfSetting(s.ScanJpegQ);
    c.Jpeg2Q = ScanQualityItemOfSetting(s.ScanJpeg2Q);
    c.TiffQ = std::clamp(s.ScanTiffQ, 0, 4);
    c.PdfQ = std::clamp(s.ScanPDFQ, 0, kScanPdfBlackWhiteItem);
    c.MultiPage = s.ScanMPage;
    QString fn = s.ScanFN;
    while (!fn.isEmpty() && fn.front() == u' ')
        fn.remove(0, 1);
    c.FileName = fn;
    c.Start = std::clamp(s.ScanStart, 0, 32767);
    c.Inc = (s.ScanInc < -2 || s.ScanInc > 2 || s.ScanInc == 0) ? 1 : s.ScanInc;
    c.Digits = std::clamp(s.ScanNum, 0, 5);
    c.Skip = s.ScanSkip;
    c.Remember = s.ScanRemember;
    c.Folder = s.ScanFolder;
    c.OpenFolder = s.ScanOpenFolder;
    return c;
}

void StoreScanSaveChoices(const TScanSaveChoices &c, TProgramSettings &s)
{
    s.ScanFormat = c.Format;
    s.ScanJpegQ = c.JpegQ * 10 + 10;
    s.ScanJpeg2Q = c.Jpeg2Q * 10 + 10;
    s.ScanTiffQ = c.TiffQ;
    s.ScanPDFQ = c.PdfQ;
    s.ScanMPage = c.MultiPage;
    s.ScanFN = c.FileName;
    s.ScanStart = c.Start;
    s.ScanInc = c.Inc;
    s.ScanNum = c.Digits;
    s.ScanSkip = c.Skip;
    s.ScanRemember = c.Remember;
    s.ScanFolder = c.Folder;
    s.ScanOpenFolder = c.OpenFolder;
}

int ScanIncrementStep(int current, int delta)
{
    int v = std::clamp(current + delta, -2, 2);
    if (v == 0)
        v = delta > 0 ? 1 : -1;
    return v;
}

QString ScanCounterSample(int start, int digits, int format)
{
    return (digits > 0 ? IntToStrZeroPad(start, digits) : QString()) + ScanExtension(format);
}

QString TScanFileNamer::Make(int page)
{
    const auto exists = Exists ? Exists : std::function<bool(const QString &)>(FileExists);
    if (Digits > 0) {
        QString name;
        do {
            name = Numbered(OutputFolder, BaseName, Counter, Digits, Extension);
            Counter += Inc;
        } while (Skip && exists(name));
        if (Remember)
            Start = std::max(1, Counter);
        return name;
    }
    return Unnumbered(OutputFolder, BaseName, page, page > 0, Extension);
}

QStringList ScanNamesToCheck(const TScanSaveChoices &c, const QString &folder, const QString &base, int pages)
{
    const int n = c.MultiFile() ? std::min(pages, 1) : pages;
    const QString ext = ScanExtension(c.Format);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << (c.Digits > 0 ? Numbered(folder, base, c.Start + i * c.Inc, c.Digits, ext)
                               : Unnumbered(folder, base, i, i > 0 && n > 1, ext));
    return names;
}

bool ScanCheckOverwrite(const TScanSaveChoices &c, const QString &folder, const QString &base,
                        std::vector<bool> &toSave, const TScanReplaceAsk &ask,
                        const std::function<bool(const QString &)> &exists)
{
    const auto has = exists ? exists : std::function<bool(const QString &)>(FileExists);
    const QStringList names = ScanNamesToCheck(c, folder, base, int(toSave.size()));
    // One name stands for every page of a multi-page file.
    auto clear = [&](int i) {
        if (c.MultiFile())
            std::fill(toSave.begin(), toSave.end(), false);
        else if (i < int(toSave.size()))
            toSave[size_t(i)] = false;
    };
    if (!c.Skip || c.Digits == 0) {
        for (int i = 0; i < names.size(); ++i) {
            if (!has(names[i]))
                continue;
            const int answer = ask ? ask(names[i], names.size() > 1) : int(QMessageBox::No);
            if (answer == QMessageBox::YesToAll)
                return true;
            if (answer == QMessageBox::Yes)
                continue;
            clear(i);
            if (answer == QMessageBox::Cancel)
                return false;
        }
    }
    if (c.MultiFile())
        return std::any_of(toSave.begin(), toSave.end(), [](bool b) { return b; });
    for (int i = 0; i < names.size(); ++i)
        if (i < int(toSave.size()) && toSave[size_t(i)])
            return true;
    return false;
}

void ScanPdfPageSize(int width, int height, int dpi, int &widthPt, int &heightPt)
{
    const double r = (dpi >= 50 && dpi <= 5000) ? dpi : 96;
    widthPt = int(std::nearbyint(width / r * 72));
    heightPt = int(std::nearbyint(height / r * 72));
}

TScanSaveResult SaveScanPages(const TScanSaveChoices &c, const QString &folder, const QString &base,
                              const std::vector<TScanPageToSave> &pages, const std::vector<bool> &toSave,
                              const std::function<void(int)> &afterPage,
                              const std::function<bool(const QString &)> &exists)
{
    TScanSaveResult r;
    r.PageSaved.assign(pages.size(), false);
    TScanFileNamer namer;
    namer.OutputFolder = folder;
    namer.BaseName = base;
    namer.Extension = ScanExtension(c.Format);
    namer.Counter = c.Start;
    namer.Inc = c.Inc == 0 ? 1 : c.Inc;
    namer.Digits = c.Digits;
    namer.Skip = c.Skip;
    namer.Remember = c.Remember;
    namer.Start = c.Start;
    namer.Exists = exists;

    const bool multi = c.MultiFile();
    const int n = int(pages.size());
    QString multiName;
    bool pdfOpen = false;
    std::vector<int> inPdf; // pages added to the open document
    TPxBitmap work;
    TPicIO io(&work);

    for (int i = 0; i < n; ++i) {
        const QString name = multi ? (i == 0 ? (multiName = namer.Make(0)) : multiName) : namer.Make(i);
        const TScanPageToSave &pg = pages[size_t(i)];
        if (i < int(toSave.size()) && toSave[size_t(i)] && pg.Bitmap && !pg.Bitmap->Empty()) {
            try {
                const std::string file = name.toStdString();
                const bool oneBit = pg.Bitmap->PixelFormat() == px1bit;
                io.SetAttachedBitmap(pg.Bitmap);
                io.Params.SetDpiX(pg.Dpi);
                io.Params.SetDpiY(pg.Dpi);
                io.Aborting = false;
                bool written = false;
                switch (c.Format) {
                case sfJPEG:
                    SetJpeg(io.Params, ScanJpegQuality(c.JpegQ));
                    io.SaveToFileJPEG(file);
                    written = !io.Aborting;
                    break;
                case sfPDF: {
                    const bool bw = oneBit || c.PdfQ == kScanPdfBlackWhiteItem;
                    if (bw) {
                        if (!oneBit) {
                            work = *pg.Bitmap;
                            work.ConvertTo1Bit();
                            io.SetAttachedBitmap(&work);
                        }
                        io.Params.PDFCompression = 3; // CCITT Group 3
                    } else if (c.PdfQ == 0) {
                        io.Params.PDFCompression = 0; // Flate
                    } else {
                        io.Params.PDFCompression = 4; // DCT
                        SetJpeg(io.Params, ScanJpegQuality(c.PdfQ));
                    }
                    int wpt = 0, hpt = 0;
                    ScanPdfPageSize(pg.Bitmap->Width(), pg.Bitmap->Height(), pg.Dpi, wpt, hpt);
                    io.Params.PDFPaperWidth = wpt;
                    io.Params.PDFPaperHeight = hpt;
                    if (multi) {
                        if (!pdfOpen) {
                            io.BeginPDFFile(file);
                            pdfOpen = !io.Aborting && io.PDFDocumentOpen();
                        }
                        if (pdfOpen) {
                            io.AddPageToPDF();
                            if (!io.Aborting)
                                inPdf.push_back(i);
                        }
                    } else {
                        io.SaveToFilePDF(file);
                        written = !io.Aborting;
                    }
                    break;
                }
                case sfTIFF: {
                    static constexpr uint8_t kComp[5] = {0, 5, 7, 3, 4};
                    const int comp = kComp[std::clamp(c.TiffQ, 0, 4)];
                    io.Params.TIFFCompression = uint8_t(comp);
                    SetBits(io.Params, oneBit || comp == 3 || comp == 4);
                    if (comp == 7) {
                        if (oneBit)
                            io.Params.TIFFCompression = 4;
                        const int q = ScanJpegQuality(c.Jpeg2Q);
                        SetJpeg(io.Params, q);
                        io.Params.TIFFJPEGQuality = q;
                    }
                    if (multi && r.SavedCount > 0) {
                        io.Params.TIFFImageIndex = r.SavedCount;
                        io.InsertPageToFileTIFF(file);
                    } else {
                        io.SaveToFileTIFF(file);
                        if (multi && !io.Aborting)
                            r.SavedFiles << name;
                    }
                    written = !io.Aborting;
                    break;
                }
                case sfPNG:
                    SetBits(io.Params, oneBit);
                    io.Params.PNGCompression = 9;
                    io.Params.PNGFilter = 0;
                    io.SaveToFilePNG(file);
                    written = !io.Aborting;
                    break;
                }
                if (written) {
                    ++r.SavedCount;
                    r.PageSaved[size_t(i)] = true;
                    if (!multi)
                        r.SavedFiles << name;
                }
            } catch (...) {
                // This page stays unsaved; the others go on.
            }
            io.SetAttachedBitmap(&work);
            work.Free();
        }
        if (afterPage)
            afterPage(int(std::lround(100.0 * (i + 1) / n)));
    }
    if (pdfOpen) {
        // Ended whatever happened to the last page; only an ended document counts.
        io.Aborting = false;
        try {
            io.EndPDFFile();
        } catch (...) {
            io.Aborting = true;
        }
        if (!io.Aborting && !inPdf.empty()) {
            r.SavedFiles << multiName;
            for (int i : inPdf) {
                ++r.SavedCount;
                r.PageSaved[size_t(i)] = true;
            }
        }
    }
    r.NextStart = namer.Remember && namer.Digits > 0 ? namer.Start : c.Start;
    return r;
}

QString ScanSaveReport(const TScanSaveResult &r, int toSave, bool &isError)
{
    static const QString kS08 = QStringLiteral("%1% 个图像已成功保存到：");
    static const QString kS09 = QStringLiteral("%1% 个图像保存失败！");
    isError = r.SavedCount == 0;
    const QString failed = FormatPlaceholders(kS09, QString::number(std::max(0, toSave - r.SavedCount)), {}, {});
    if (isError)
        return failed;
    QString names;
    const auto nameOf = [](const QString &p) { return QFileInfo(p).fileName(); };
    const int n = int(r.SavedFiles.size());
    for (int i = 0; i < n; ++i) {
        if (n > 10 && i == 9) {
            names += QStringLiteral("\n...");
            names += u'\n' + nameOf(r.SavedFiles.back());
            break;
        }
        names += u'\n' + nameOf(r.SavedFiles[i]);
    }
    const QString saved = FormatPlaceholders(kS08, QString::number(r.SavedCount), {}, {}) + QString(10, u' ') +
                          u'\n' + names;
    if (r.SavedCount >= toSave)
        return saved;
    return failed + QStringLiteral("\n\n") + saved;
}
