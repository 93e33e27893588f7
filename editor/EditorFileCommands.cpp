// The editor's file commands: save as, the automatic save into the output folder, save
// selection, the reminders and the remembered save defaults.

#include "editor/EditorFileCommands.h"

#include "capture/AutoFileName.h"
#include "capture/CaptureRouting.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "formats/Codecs.h"
#include "formats/FileTypes.h"
#include "formats/PicIO.h"
#include "formats/SafeFile.h"
#include "formats/Quantizer.h"
#include "output/PdfComposer.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "platform/imaging/ColorOps.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kSaveFailed = QStringLiteral("保存文件失败！它也许是只读的或已被其他程序使用。");
const QString kSelectionSaveFailed = QStringLiteral("保存文件失败！它也许是只读的或者已被其他程序使用。");

constexpr uint8_t kTiffLzw = 5;

QString ExtOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

bool InImageAndPdfExts(const QString &ext)
{
    const QString up = ext.toUpper();
    if (MainPanel && !MainPanel->ImageAndPdfExts.isEmpty())
        return MainPanel->ImageAndPdfExts.contains(up);
    static const QStringList exts = {".JPG", ".JPE", ".JPEG", ".BMP", ".GIF", ".TIF",
                                     ".TIFF", ".PNG", ".PCX", ".TGA", ".PDF"};
    return exts.contains(up);
}

bool SupportBMP()
{
    return !MainPanel || MainPanel->Store.SupportBMP;
}

bool CodecWrites(TPxFileType type)
{
    PxRegisterBuiltInCodecs();
    return PxFindCodec(type).Write != nullptr;
}

// 0 for 4 x 1, 1 for 8 x 1, 2 for true colour: how TIFF16M and BMP16M store a depth.
int DepthCode(const TIOParams &p)
{
    if (p.SamplesPerPixel == 1 && p.BitsPerSample == 4)
        return 0;
    if (p.SamplesPerPixel == 1 && p.BitsPerSample == 8)
        return 1;
    return 2;
}

void SetDepthCode(TIOParams &p, int code)
{
    if (code == 0) {
        p.BitsPerSample = 4;
        p.SamplesPerPixel = 1;
    } else if (code == 1) {
        p.BitsPerSample = 8;
        p.SamplesPerPixel = 1;
    } else {
        p.BitsPerSample = 8;
        p.SamplesPerPixel = 3;
    }
}

void SetTrueColour(TIOParams &p, bool on)
{
    SetDepthCode(p, on ? 2 : 1);
}

void SetGifBits(TIOParams &p, int stored)
{
    if (stored >= 0 && stored <= 6) {
        p.BitsPerSample = stored + 2;
        p.SamplesPerPixel = 1;
    }
}

// Depth of a new picture by the extension it is about to be saved with.
void SetDepthByExt(TIOParams &p, const QString &ext, const TProgramSettings &s, bool withTiff)
{
    const QString up = ext.toUpper();
    if (up == QLatin1String(".PNG"))
        SetTrueColour(p, s.PNG16M);
    else if (up == QLatin1String(".GIF"))
        SetGifBits(p, s.GIFQuality);
    else if (withTiff && (up == QLatin1String(".TIF") || up == QLatin1String(".TIFF")))
        SetDepthCode(p, s.TIFF16M);
    else if (up == QLatin1String(".BMP"))
        SetDepthCode(p, s.BMP16M);
}

// The remembered depth of the chosen type, so that the depth used for one format never
// carries over to another. True colour keeps a richer layout the picture already has
// (alpha, 16-bit samples).
void ApplyRememberedDepth(TIOParams &p, int type, const TProgramSettings &s)
{
    const auto trueColour = [&p] {
        if (p.SamplesPerPixel == 1 && p.BitsPerSample <= 8)
            SetDepthCode(p, 2);
    };
    switch (type) {
    case pxftPNG:
        if (s.PNG16M)
            trueColour();
        else
            SetDepthCode(p, 1);
        break;
    case pxftGIF:
        SetGifBits(p, s.GIFQuality);
        break;
    case pxftTIFF:
    case pxftBMP: {
        const int code = type == pxftTIFF ? s.TIFF16M : s.BMP16M;
        if (code == 0 || code == 1)
            SetDepthCode(p, code);
        else
            trueColour();
        break;
    }
    default:
        break;
    }
}

// The extension a new picture is offered with.
QString NewImageExt(TProgramSettings &s)
{
    QString ext = s.NewImageSaveFormat;
    if (!InImageAndPdfExts(ext))
        ext = QStringLiteral(".jpg");
    if (!SupportBMP() && ext.toUpper() == QLatin1String(".BMP"))
        ext = QStringLiteral(".png");
    s.NewImageSaveFormat = ext;
    return ext;
}

QString AutoName(TProgramSettings &s)
{
    const QString name = MakeAutoFileName(s);
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

// The serial number of the name template is used up only by a written file.
class TSerialKeeper {
public:
    explicit TSerialKeeper(TProgramSettings &s) : S_(s), Serial_(s.AutoSerial), Date_(s.AutoDaTeOfSerial) {}
    ~TSerialKeeper()
    {
        if (!Written) {
            S_.AutoSerial = Serial_;
            S_.AutoDaTeOfSerial = Date_;
        }
    }
    bool Written = false;

private:
    TProgramSettings &S_;
    int Serial_;
    QString Date_;
};

// The panel's own commands wait while a save runs.
class TPanelBusy {
public:
    TPanelBusy() : Was_(MainPanel ? MainPanel->Busy : false)
    {
        if (MainPanel)
            MainPanel->Busy = true;
    }
    ~TPanelBusy()
    {
        if (MainPanel) {
            MainPanel->LoadCustomCursors();
            MainPanel->Busy = Was_;
        }
    }

private:
    bool Was_;
};

class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Writes `image` with `params` to `file` by its extension: true only when the file was
// written whole. The image is a copy, so the editor's picture never changes here. PDF
// pages are laid out by the page composer; an interactive save hands it `pdfCopyBack`, so
// the options used become the next defaults.
bool WriteImageFile(TPxBitmap image, const TIOParams &params, const QString &file,
                    TProgramSettings *pdfCopyBack = nullptr)
{
    const int type = SaveFileTypeOfExt(file);
    if (type == 0)
        return false;
    if (type == pxftPDF)
        return SaveImagesAsPdf(image, params, file, nullptr, nullptr, nullptr, pdfCopyBack) && QFileInfo(file).isFile();
    TPicIO io(&image);
    io.Params.Assign(params);
    io.Params.PDFCompression = 4;
    if (type == pxftTIFF && image.HasAlphaChannel())
        FlattenAlphaChannel(image, PxRGB(255, 255, 255));
    io.Aborting = false;
    io.SaveToFile(file.toStdString());
    return !io.Aborting && QFileInfo(file).isFile();
}

// The pages of a multi-page TIFF with page `edited` replaced, written through one safe
// temporary file beside the target (never reopened by name) that replaces the target only when
// every page was written.
bool RewriteMultiPageTiff(const QString &source, const QString &target, int count, int edited,
                          const TPxBitmap &editedImage, const TIOParams &editedParams)
{
    try {
        TPxSafeFile out(QFile::encodeName(target).toStdString());
        for (int i = 0; i < count; ++i) {
            TPxBitmap page;
            TPicIO io(&page);
            if (i == edited) {
                page = editedImage;
                io.Params.Assign(editedParams);
            } else {
                io.Params.TIFFImageIndex = i;
                io.Params.TIFFApplyOrientation = true;
                io.Aborting = false;
                io.LoadFromFileTIFF(source.toStdString());
                if (io.Aborting || page.Empty())
                    return false;
            }
            if (page.HasAlphaChannel())
                FlattenAlphaChannel(page, PxRGB(255, 255, 255));
            io.Params.TIFFJPEGQuality = 90;
            io.Params.SetImageIndex(i);
            io.Params.SetEXIFOrientation(1);
            io.Aborting = false;
            out.Stream().SetPosition(0);
            if (i == 0)
                io.SaveToStreamTIFF(out.Stream());
            else if (io.InsertPageToStreamTIFF(out.Stream()) != i + 1)
                return false;
            if (io.Aborting)
                return false;
        }
        out.Commit();
        return true;
    } catch (...) {
        return false;
    }
}

// The remembered defaults follow what was just written.
void RememberSaveDefaults(TProgramSettings &s, int type, const TIOParams &p, int qualityFromFile,
                          bool withSubsampling)
{
    switch (type) {
    case pxftJPEG:
        if (qualityFromFile < 1 || p.JPEGQuality != qualityFromFile)
            s.JPEGQuality = p.JPEGQuality;
        if (withSubsampling)
            s.JPEGSubsampling = p.JPEGChromaSubsampling == 2 ? 2 : p.JPEGChromaSubsampling == 1 ? 1 : 0;
        break;
    case pxftPNG:
        // Palette (or black and white) or not: what was written keeps a richer layout the
        // picture had (16-bit samples, grey, alpha), which is true colour all the same.
        s.PNG16M = !(p.SamplesPerPixel == 1 && p.BitsPerSample <= 8);
        s.PNGCompression = p.PNGCompression;
        s.PNGFilter = p.PNGFilter;
        break;
    case pxftGIF: {
        const int q = p.BitsPerSample - 2;
        s.GIFQuality = q >= 0 && q <= 6 ? q : 6;
        break;
    }
    case pxftTIFF:
        s.TIFF16M = DepthCode(p);
        break;
    case pxftBMP:
        s.BMP16M = DepthCode(p);
        break;
    default:
        break;
    }
}

} // namespace

// ---- Free rules ----------------------------------------------------------------------

int SaveFileTypeOfExt(const QString &path)
{
    const QString e = ExtOf(path).toLower();
    if (e == QLatin1String(".jpg") || e == QLatin1String(".jpeg") || e == QLatin1String(".jpe"))
        return pxftJPEG;
    if (e == QLatin1String(".png"))
        return pxftPNG;
    if (e == QLatin1String(".gif"))
        return pxftGIF;
    if (e == QLatin1String(".tif") || e == QLatin1String(".tiff"))
        return pxftTIFF;
    if (e == QLatin1String(".bmp"))
        return pxftBMP;
    if (e == QLatin1String(".pcx"))
        return pxftPCX;
    if (e == QLatin1String(".tga"))
        return pxftTGA;
    if (e == QLatin1String(".pdf"))
        return pxftPDF;
    return 0;
}

QStringList SaveDialogFilters(bool includeBMP, bool includePCX)
{
    QStringList f;
    if (includeBMP)
        f << QStringLiteral("BMP 格式 (*.bmp)");
    f << QStringLiteral("GIF 格式 (*.gif)") << QStringLiteral("JPEG 格式 (*.jpg)");
    if (includePCX)
        f << QStringLiteral("PCX 格式 (*.pcx)");
    f << QStringLiteral("PNG 格式 (*.png)") << QStringLiteral("TGA 格式 (*.tga)")
      << QStringLiteral("TIFF 格式 (*.tif *.tiff)") << QStringLiteral("Adobe PDF 格式 (*.pdf)");
    return f;
}

// An automatic save never replaces a file: the name gets "(2)", "(3)", ... before the
// extension until it is free.
QString FreeFileName(const QString &path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return path;
    const QFileInfo fi(path);
    const QString ext = ExtOf(path);
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral("(%1)").arg(n) + ext;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

void ReduceTo256Colours(TPxBitmap &image)
{
    if (image.Empty())
        return;
    image.ConvertTo24Bit();
    std::vector<TRGB> palette(256);
    const TPxQuantizer q(image, palette.data(), 256, 256);
    for (int y = 0; y < image.Height(); ++y) {
        TRGB *row = image.Row24(y);
        for (int x = 0; x < image.Width(); ++x) {
            const int i = q.ColorToIndex(row[x]);
            if (i >= 0 && i < 256)
                row[x] = palette[size_t(i)];
        }
    }
}

// ---- Frame commands ------------------------------------------------------------------

void TimgFrame::ResetIOParams(TPicIO &io)
{
    const TPicIO fresh;
    io.Params.Assign(fresh.Params);
}

int TimgFrame::GetJPEGFileQuality(const QString &fileName)
{
    try {
        if (QFileInfo(fileName).isFile() && DetectFileFormat(fileName.toStdString()) == pxftJPEG)
            return EstimateJPEGFileQuality(fileName.toStdString());
    } catch (...) {
    }
    return -1;
}

void TimgFrame::ReadFileSize(const QString &fileName)
{
    const int64_t size = GetFileSizeByName(fileName);
    FileSize = size > 0 ? size : 0;
}

void TimgFrame::UpdateWindowTitle()
{
    if (!Owner_)
        return;
    const QString name = FileName.trimmed();
    if (name.isEmpty())
        Owner_->setWindowTitle(Owner_->BaseCaption);
    else
        Owner_->setWindowTitle((Settings().ShowFullPath ? name : QFileInfo(name).fileName()) +
                               QStringLiteral(" - ") + Owner_->BaseCaption);
}

void TimgFrame::OpenWithAutoProgram(const QString &file)
{
    const TProgramSettings &s = Settings();
    if (!s.AutoToExE || s.AutoExeFile.trimmed().isEmpty())
        return;
    if (!QFileInfo(s.AutoExeFile).isFile() || !QFileInfo(file).isFile())
        return;
    TWaitCursor wait;
    // The file goes as one argument: no shell ever sees its name.
    RunProgramAndWait(s.AutoExeFile, {file}, 1, false);
}

void TimgFrame::PrepareSaveDialog(const QString &title, bool includeBMP, TIOParams &params,
                                  const TPxBitmap &image, int dpiX, int dpiY)
{
    TProgramSettings &s = Settings();
    LastSaveDialog.Title = title;
    LastSaveDialog.Filters = SaveDialogFilters(SupportBMP() || includeBMP, CodecWrites(pxftPCX));
    LastSaveDialog.ConfirmOverwrite = s.ConfirmOverwrite;

    if (params.FileType == pxftJPEG && params.OwnerIO) {
        // A fresh start for a JPEG's parameters, but the picture keeps its resolution.
        const int dx = params.DpiX, dy = params.DpiY;
        ResetIOParams(*params.OwnerIO);
        params.SetDpiX(dx);
        params.SetDpiY(dy);
    }
    if (params.BitsPerSample == 8 && params.SamplesPerPixel == 4 && !image.HasAlphaChannel())
        params.SamplesPerPixel = 3;
    if (s.JPEGQuality < 10 || s.JPEGQuality > 100)
        s.JPEGQuality = 90;
    if (s.GIFQuality < 0 || s.GIFQuality > 9)
        s.GIFQuality = 6;
    if (s.PNGCompression < 0 || s.PNGCompression > 9)
        s.PNGCompression = 9;
    if (s.PNGFilter < 0 || s.PNGFilter > 2)
        s.PNGFilter = 0;
    params.JPEGQuality = s.JPEGQuality;
    params.JPEGChromaSubsampling = s.JPEGSubsampling == 2 ? 2 : s.JPEGSubsampling == 1 ? 1 : 0;
    params.PNGCompression = s.PNGCompression;
    params.PNGFilter = uint8_t(s.PNGFilter);
    params.PDFCompression = 4;
    params.PDFShowOptionsDialog = true;
    params.PDFQuality = s.PDF_Korvex_Quality;
    params.PDFGray = s.PDF_Korvex_Gray;
    params.PDFPageSize = s.PDF_Korvex_PageSize;
    params.PDFPageCentered = s.PDF_Korvex_PageCentered;
    params.PDFMarginTop = s.PDF_Korvex_Top;
    params.PDFMarginBottom = s.PDF_Korvex_Bottom;
    params.PDFMarginLeft = s.PDF_Korvex_Left;
    params.PDFMarginRight = s.PDF_Korvex_Right;
    params.PDFLandscape = s.PDF_Korvex_Landscape;
    params.PDFShowPageNumber = s.PDF_Korvex_ShowPageN;
    params.PDFShowDate = s.PDF_Korvex_ShowDate;
    params.PDFShowTime = s.PDF_Korvex_ShowTime;
    if (!image.Empty() && dpiX > 0 && dpiY > 0) {
        params.PDFPaperWidth = int(std::nearbyint(double(image.Width()) / dpiX * 72.0));
        params.PDFPaperHeight = int(std::nearbyint(double(image.Height()) / dpiY * 72.0));
    }
}

namespace {

// The extension of a name filter's first pattern ("JPEG (*.jpg *.jpeg)" -> "jpg").
QString FilterExtension(const QString &filter)
{
    const int star = filter.indexOf(QStringLiteral("*."));
    if (star < 0)
        return {};
    int end = star + 2;
    while (end < filter.size() && filter[end] != QLatin1Char(' ') && filter[end] != QLatin1Char(')'))
        ++end;
    return filter.mid(star + 2, end - star - 2);
}

// "选项": the save options of the chosen type, kept in the view's parameters for the save.
// They start from that type's remembered depth; `optionsType` tells the save which type
// the user set options for, so that its choice is kept.
void AddOptionsButton(QFileDialog &dlg, TPicIO &io, const TProgramSettings &settings, int &optionsType)
{
    auto *grid = qobject_cast<QGridLayout *>(dlg.layout());
    if (!grid)
        return;
    auto *button = new QPushButton(QStringLiteral("选项"), &dlg);
    grid->addWidget(button, grid->rowCount(), 1, Qt::AlignLeft);
    auto update = [&dlg, button] {
        const int type = SaveFileTypeOfExt(QStringLiteral("x.") + FilterExtension(dlg.selectedNameFilter()));
        button->setEnabled(type != 0 && (type != pxftPDF || PxPDFSetupHook));
    };
    QObject::connect(&dlg, &QFileDialog::filterSelected, button, update);
    update();
    QObject::connect(button, &QPushButton::clicked, &dlg, [&dlg, &io, &settings, &optionsType] {
        const int type = SaveFileTypeOfExt(QStringLiteral("x.") + FilterExtension(dlg.selectedNameFilter()));
        if (type == 0)
            return;
        if (optionsType != type)
            ApplyRememberedDepth(io.Params, type, settings);
        optionsType = type;
        io.Params.FileType = TPxFileType(type);
        if (type == pxftPDF)
            io.Params.PDFShowOptionsDialog = true;
        io.ShowOptionsDialog(2);
    });
}

} // namespace

QString TimgFrame::RunSaveDialog(const QString &suggested)
{
    QString file;
    OptionsType = 0;
    const bool prev = Owner_ ? Owner_->ModalDialogUp : false;
    if (Owner_)
        Owner_->ModalDialogUp = true;
    try {
        if (SaveDialogHook) {
            file = SaveDialogHook(Owner_, suggested);
        } else {
            QFileDialog dlg(Owner_, LastSaveDialog.Title, LastSaveDialog.StartFolder);
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setOption(QFileDialog::DontUseNativeDialog, true);
            dlg.setOption(QFileDialog::DontConfirmOverwrite, !LastSaveDialog.ConfirmOverwrite);
            dlg.setNameFilters(LastSaveDialog.Filters);
            const QString ext = QFileInfo(suggested).suffix().toLower();
            for (const QString &f : LastSaveDialog.Filters)
                if (f.contains(QStringLiteral("*.") + ext + QLatin1Char(')')) ||
                    f.contains(QStringLiteral("*.") + ext + QLatin1Char(' '))) {
                    dlg.selectNameFilter(f);
                    break;
                }
            dlg.setDefaultSuffix(ext.isEmpty() ? QStringLiteral("png") : ext);
            // A name typed without extension gets the one of the type chosen last.
            QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString &filter) {
                const QString ext = FilterExtension(filter);
                if (!ext.isEmpty())
                    dlg.setDefaultSuffix(ext);
            });
            dlg.selectFile(suggested);
            AddOptionsButton(dlg, Pic->GetIO(), Settings(), OptionsType);
            if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                file = dlg.selectedFiles().first();
        }
    } catch (...) {
        file.clear();
    }
    if (Owner_)
        Owner_->ModalDialogUp = prev;
    return file.trimmed();
}

void TimgFrame::BntSaveClick(QObject *sender)
{
    TProgramSettings &s = Settings();
    const bool fromPanel = sender && MainPanel && sender == static_cast<QObject *>(MainPanel);
    const bool automatic = fromPanel && s.CaptureDestination == 3;
    SaveSucceeded = false;
    TPanelBusy busy;
    TSerialKeeper serial(s);

    if (Pic->IsEmpty()) {
        ShowMessageDialog(QStringLiteral("无法保存空白图像。"), QMessageBox::Information, QMessageBox::Ok);
        return;
    }
    TPicIO &io = Pic->GetIO();
    TIOParams &p = io.Params;
    const bool includeBMP = !SupportBMP() && !FileName.isEmpty() &&
                            ExtOf(FileName).toUpper() == QLatin1String(".BMP") && !automatic;
    // The dialog's preparation resets a JPEG's parameters; the file's own quality is
    // still offered below.
    const bool wasJpeg = p.FileType == pxftJPEG;
    PrepareSaveDialog(QStringLiteral("另存为"), includeBMP, p, Pic->Bitmap(), Pic->DpiX(), Pic->DpiY());

    QString file;
    int qualityFromFile = -1;
    int type = 0;
    // Parameters of the file to write; the editor's own stay as they are for an
    // automatic save.
    TIOParams autoParams;
    TIOParams *wp = &p;
    if (!automatic) {
        QString start = s.lastSaveAsPath;
        if (start.isEmpty() || !QFileInfo(start).isDir())
            start = GetDefaultDialogFolder();
        LastSaveDialog.StartFolder = start;
        QString suggested;
        if (!FileName.isEmpty()) {
            p.FileName = FileName.toStdString();
            if (QFileInfo(FileName).isFile() && wasJpeg) {
                const int q = GetJPEGFileQuality(FileName);
                if (q >= 1 && q <= 100) {
                    p.JPEGQuality = q;
                    qualityFromFile = q;
                }
            }
            suggested = QDir(start).filePath(QFileInfo(FileName).fileName());
        } else {
            const QString ext = NewImageExt(s);
            suggested = QDir(start).filePath(AutoName(s) + ext);
            for (int guard = 0; s.FilenameTemplate.contains(QLatin1Char('#')) && QFileInfo::exists(suggested) &&
                                guard < 100000;
                 ++guard)
                suggested = QDir(start).filePath(AutoName(s) + ext);
            SetDepthByExt(p, ext, s, true);
            p.TIFFCompression = kTiffLzw;
        }
        file = RunSaveDialog(suggested);
        if (file.isEmpty())
            return;
        type = SaveFileTypeOfExt(file);
        if (OptionsType != type)
            ApplyRememberedDepth(p, type, s);
        if (type == pxftJPEG)
            s.JPEGSubsampling = p.JPEGChromaSubsampling == 2 ? 2 : p.JPEGChromaSubsampling == 1 ? 1 : 0;
    } else {
        int format = s.AutoOutputFormat;
        if (!SupportBMP() && format < 1)
            format = 3;
        const QString folder = ExpandPathTemplate(s.AutoOutputFolder).trimmed();
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            ShowMessageDialog(QStringLiteral("输出文件夹为空或无效！请首先在设置中修正此问题。"),
                              QMessageBox::Information, QMessageBox::Ok);
            return;
        }
        const TAutoOutputFormat f = AutoOutputFormatOf(format);
        const QString fext = QString::fromLatin1(f.Ext);
        type = f.FileType;
        s.NewImageSaveFormat = fext;
        autoParams.Assign(p);
        wp = &autoParams;
        TIOParams &a = autoParams;
        a.FileType = type;
        QString target = QDir(folder).filePath(AutoName(s) + fext);
        for (int guard = 0; s.FilenameTemplate.contains(QLatin1Char('#')) && QFileInfo::exists(target) &&
                            guard < 100000;
             ++guard)
            target = QDir(folder).filePath(AutoName(s) + fext);
        file = FreeFileName(target);
        switch (type) {
        case pxftTIFF:
            SetTrueColour(a, s.AutoTIFF16M);
            a.TIFFCompression = kTiffLzw;
            break;
        case pxftGIF:
            SetGifBits(a, s.AutoGIFColor);
            break;
        case pxftJPEG:
            a.JPEGQuality = s.AutoJPEGQuality >= 10 && s.AutoJPEGQuality <= 100 ? s.AutoJPEGQuality : 90;
            a.JPEGChromaSubsampling = s.AutoSubSampling == 2 ? 2 : s.AutoSubSampling == 1 ? 1 : 0;
            if (s.AutoGray)
                a.JPEGColorSpace = 1;
            break;
        case pxftBMP:
            SetTrueColour(a, s.AutoBMP16M);
            break;
        case pxftPNG:
            SetTrueColour(a, s.AutoPNG16M);
            break;
        case pxftPDF:
            a.PDFPageSize = s.AutoPDF_PageSize;
            a.PDFQuality = s.AutoPDF_Quality;
            a.PDFGray = s.AutoPDF_Gray;
            a.PDFPageCentered = s.AutoPDF_PageCentered;
            a.PDFMarginTop = s.AutoPDF_Top;
            a.PDFMarginBottom = s.AutoPDF_Bottom;
            a.PDFMarginLeft = s.AutoPDF_Left;
            a.PDFMarginRight = s.AutoPDF_Right;
            a.PDFLandscape = s.AutoPDF_Landscape;
            a.PDFShowPageNumber = s.AutoPDF_ShowPageN;
            a.PDFShowDate = s.AutoPDF_ShowDate;
            a.PDFShowTime = s.AutoPDF_ShowTime;
            break;
        default:
            break;
        }
    }

    const int pages = std::max(p.ImageCount, p.TIFFImageCount);
    const bool multiPage = !automatic && type == pxftTIFF && pages > 1 && QFileInfo(FileName).isFile();
    try {
        s.lastSaveAsPath = QFileInfo(file).absolutePath();
        if (type == pxftPDF)
            wp->JPEGQuality = 90;
        bool ok = false;
        {
            TWaitCursor wait;
            // The write works on a copy: a failed save leaves the picture as it was, and
            // the automatic grey output never greys the editor's picture.
            TPxBitmap image = Pic->Bitmap();
            if (automatic && s.AutoGray && type != pxftPDF)
                PxConvertToGray(image);
            if (multiPage)
                ok = RewriteMultiPageTiff(FileName, file, pages, p.TIFFImageIndex, image, *wp);
            else
                ok = WriteImageFile(std::move(image), *wp, file, automatic ? nullptr : &s);
        }
        if (!ok) {
            ShowMessageDialog(kSaveFailed, QMessageBox::Critical, QMessageBox::Ok);
            return;
        }
        serial.Written = true;
        SavedFileName = file;
        if (MainPanel)
            MainPanel->AddRecentFile(file);
        RememberSaveDefaults(s, type, *wp, qualityFromFile, false);

        if (!automatic && !multiPage) {
            // The editor shows the picture as it was written (lossy formats, reduced colours).
            TPxBitmap before = Pic->Bitmap();
            io.Aborting = false;
            p.JPEGApplyOrientation = true;
            p.TIFFApplyOrientation = true;
            io.LoadFromFileAutoDetect(file.toStdString());
            if (io.Aborting || Pic->IsEmpty())
                Pic->SetBitmap(std::move(before));
        }
        if (automatic) {
            if (s.AutoToClipboard && type != pxftPDF) {
                TPxBitmap back;
                TPicIO rd(&back);
                rd.LoadFromFileAutoDetect(file.toStdString());
                if (!rd.Aborting && !back.Empty()) {
                    if (s.ConvertTo256)
                        ReduceTo256Colours(back);
                    if (QClipboard *cb = QGuiApplication::clipboard())
                        cb->setImage(PxToQImage(back));
                }
            }
            if (s.AutoDisplayMessage && QFileInfo(file).isFile())
                ShowMessageDialog(QStringLiteral("图像已被成功保存为：\r\r\"") + QDir::toNativeSeparators(file) +
                                      QLatin1Char('"'),
                                  QMessageBox::Information, QMessageBox::Ok);
            if (s.AutoOutputOpen && QFileInfo(file).absoluteDir().exists()) {
                if (QFileInfo(file).isFile())
                    OpenFolderAndSelectFile(file);
                else
                    ShellOpen(Owner_, QFileInfo(file).absolutePath());
                if (MainPanel)
                    MainPanel->OutputFolderOpened = true;
            }
            OpenWithAutoProgram(file);
        } else {
            FileName = file;
            ReadFileSize(file);
            UpdateWindowTitle();
        }
        QString ext = ExtOf(file);
        if (!InImageAndPdfExts(ext))
            ext = QStringLiteral(".jpg");
        if (!FromFile)
            s.NewImageSaveFormat = ext;
        if (!automatic) {
            Pic->Proc().ClearAllUndo();
            Pic->Proc().ClearAllRedo();
        }
        SaveSucceeded = true;
        UpdateStatusBar();
        if (!fromPanel && s.AutoCloseEditor && !AskingSave && !multiPage && Owner_)
            Owner_->close();
    } catch (...) {
        ShowMessageDialog(kSaveFailed, QMessageBox::Critical, QMessageBox::Ok);
    }
}

void TimgFrame::SaveSelectiontoFile1Click()
{
    if (!Pic->Selected())
        return;
    TProgramSettings &s = Settings();
    TPanelBusy busy;
    TSerialKeeper serial(s);
    try {
        // White outside a shaped selection.
        TPxBitmap image;
        {
            const QColor bg = Pic->BackgroundColor();
            Pic->SetBackgroundColor(Qt::white);
            const bool got = Pic->Proc().SelCopyToBitmap(image);
            Pic->SetBackgroundColor(bg);
            if (!got)
                return;
        }
        TPicIO tempIO(&image);
        TIOParams &p = tempIO.Params;
        p.SetDpiX(Pic->DpiX());
        p.SetDpiY(Pic->DpiY());
        const bool includeBMP = !SupportBMP() && !FileName.isEmpty() &&
                                ExtOf(FileName).toUpper() == QLatin1String(".BMP");
        PrepareSaveDialog(QStringLiteral("保存选择区域为"), includeBMP, p, image, Pic->DpiX(), Pic->DpiY());
        QString start = s.lastSaveAsPath;
        if (start.isEmpty() || !QFileInfo(start).isDir())
            start = GetDefaultDialogFolder();
        LastSaveDialog.StartFolder = start;
        QString suggested;
        int qualityFromFile = -1;
        if (!FileName.isEmpty()) {
            p.FileName = FileName.toStdString();
            const int q = GetJPEGFileQuality(FileName);
            if (q >= 1 && q <= 100) {
                p.JPEGQuality = q;
                qualityFromFile = q;
            }
            suggested = QDir(start).filePath(QFileInfo(FileName).fileName());
        } else {
            const QString ext = NewImageExt(s);
            suggested = QDir(start).filePath(AutoName(s) + ext);
            SetDepthByExt(p, ext, s, true);
        }
        const QString file = RunSaveDialog(suggested);
        if (file.isEmpty())
            return;
        s.lastSaveAsPath = QFileInfo(file).absolutePath();
        const int type = SaveFileTypeOfExt(file);
        if (OptionsType != type)
            ApplyRememberedDepth(p, type, s);
        if (type == pxftPDF)
            p.JPEGQuality = 90;
        bool ok = false;
        {
            TWaitCursor wait;
            ok = WriteImageFile(image, p, file, &s);
        }
        if (!ok) {
            ShowMessageDialog(kSelectionSaveFailed, QMessageBox::Critical, QMessageBox::Ok);
            return;
        }
        serial.Written = true;
        if (MainPanel)
            MainPanel->AddRecentFile(file);
        RememberSaveDefaults(s, type, p, qualityFromFile, true);
        QString ext = ExtOf(file);
        if (!InImageAndPdfExts(ext))
            ext = QStringLiteral(".jpg");
        s.NewImageSaveFormat = ext;
    } catch (...) {
        ShowMessageDialog(kSelectionSaveFailed, QMessageBox::Critical, QMessageBox::Ok);
    }
}

bool TimgFrame::AskSaveBeforeOpen()
{
    if (!Settings().RemindSave || Pic->IsEmpty() || (!FileName.isEmpty() && !ImageChanged()))
        return true;
    const QString text = FileName.isEmpty()
                             ? QStringLiteral("图像尚未保存。\r\r您希望在打开其他文件前先保存它吗？")
                             : QStringLiteral("图像已被更改。\r\r您希望在打开其他文件前先保存它吗？");
    const int r = ShowMessageDialog(text, QMessageBox::Question,
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (r == QMessageBox::Yes) {
        AskingSave = true;
        BntSaveClick(nullptr);
        AskingSave = false;
        return true;
    }
    return r == QMessageBox::No;
}
