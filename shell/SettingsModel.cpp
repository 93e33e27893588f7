#include "shell/SettingsModel.h"

#include "formats/IOParams.h"
#include "shell/AddRemovePrograms.h"
#include "shell/KorvexUtils.h"
#include "shell/ProgramSettings.h"
#include "shell/TextLines.h"
#include "shell/WindowUtils.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kUserNameTemplate = QStringLiteral("%USERNAME%_$Y-$M-$D_$H$N$S");

int Clamp(int v, int lo, int hi)
{
    return std::clamp(v, lo, hi);
}

} // namespace

int NumberOrDefault(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

QStringList DefaultFilenameTemplates()
{
    return {QStringLiteral("$Y-$M-$D_$H$N$S"), QStringLiteral("ScreenShot#####"), QStringLiteral("$Y-$M-$D_#####"),
            kUserNameTemplate};
}

QStringList FillTemplateList(TProgramSettings &s)
{
    if (s.TemplateList.isEmpty())
        s.TemplateList = TextOfLines(DefaultFilenameTemplates());
    else if (!s.TemplateList.contains(QLatin1String("%USERNAME%"), Qt::CaseInsensitive))
        s.TemplateList = TextOfLines(LinesOfText(s.TemplateList) << kUserNameTemplate);
    return LinesOfText(s.TemplateList);
}

int FormatIndexOfCode(int code, bool supportBMP)
{
    return supportBMP ? code : code - 1;
}

int FormatCodeOfIndex(int index, bool supportBMP)
{
    return supportBMP ? index : index + 1;
}

int HairTypeIndexOf(int stored)
{
    return stored == 1 ? 0 : stored == 2 ? 1 : 2;
}

int HairTypeOfIndex(int index)
{
    return index == 0 ? 1 : index == 1 ? 2 : 0;
}

TSettingsForm LoadSettingsForm(TProgramSettings &s, bool supportBMP, bool startupShortcut)
{
    TSettingsForm f;
    // Repairs that stay in the settings whatever the dialog's end.
    if (!supportBMP && s.AutoOutputFormat < 1)
        s.AutoOutputFormat = 3;
    if (s.AutoSubSampling < 0 || s.AutoSubSampling > 2)
        s.AutoSubSampling = 0;
    if (s.DelayBeforeCapture < 0 || s.DelayBeforeCapture > 10)
        s.DelayBeforeCapture = 0;
    if (s.DelayBeforeScroll < 0 || s.DelayBeforeScroll > 12)
        s.DelayBeforeScroll = 1;

    f.FilenameTemplate = s.FilenameTemplate;
    f.SNEdit = QString::number(s.AutoSerial);
    f.ChkAutoReset = s.AutoResetOnNewDay;
    f.TemplateItems = FillTemplateList(s);

    f.OutputFolder = s.AutoOutputFolder;
    f.OutputFormat = FormatIndexOfCode(s.AutoOutputFormat, supportBMP);
    f.BMPQualityList = s.AutoBMP16M ? 1 : 0;
    f.GifQualityList = Clamp(s.AutoGIFColor, 0, 6);
    f.JpegQualityList = QString::number(s.AutoJPEGQuality);
    f.PngQualityList = s.AutoPNG16M ? 1 : 0;
    f.TIFQualityList = s.AutoTIFF16M ? 1 : 0;
    f.ColorSubsampling = s.AutoSubSampling;
    f.AutoGray = s.AutoGray;
    f.AutoDisplayMessage = s.AutoDisplayMessage;
    f.AutoToClipboard = s.AutoToClipboard;
    f.AutoOutputOpen = s.AutoOutputOpen;
    f.AutoToExE = s.AutoToExE;
    f.AutoExeFile = s.AutoExeFile;

    f.DelayBeforeCapture = s.DelayBeforeCapture;
    f.DelayBeforeScroll = s.DelayBeforeScroll;
    f.CloseButtonList = s.CloseButtonOnly ? 1 : 0;
    f.DropToFullScreenViewer = s.DropToFullScreenViewer ? 1 : 0;
    f.ChkIncludeFileOpen = s.IncludeFileOpen;
    f.ChkIncludeMagnifier = s.IncludeMagnifier;
    f.ChkIncludePicker = s.IncludePicker;
    f.ChkIncludeRuler = s.IncludeRuler;
    f.ChkIncludeRecorder = s.IncludeRecorder;
    f.ChkIncludeFixed = s.IncludeFixed;
    f.RunWhenWinStarts = startupShortcut;
    f.ChkDisplayMouseCursor = s.DisplayMouseCursor;
    f.ChkAudioNotification = s.AudioNotification;
    f.DPIList = s.UseScreenDPI ? 0 : 1;
    f.DPIValue = QString::number(s.DPI);
    f.CaptureMultiScreens = s.CaptureMultiScreens ? 1 : 0;
    f.FixedSizeW = s.FixedSizeW;
    f.FixedSizeH = s.FixedSizeH;

    for (int slot = 1; slot <= kHotKeySlotCount; ++slot) {
        f.HotKeyModifiers[slot] = HotKeyModifiersOf(s, slot);
        f.HotKeyCodes[slot] = HotKeyCodeOf(s, slot);
    }

    f.FTPServer = s.FTPServer.trimmed();
    f.FTPPort = QString::number(s.FTPPort);
    f.FTPFolder = s.FTPFolder.trimmed();
    f.FTPUser = s.FTPUser.trimmed();
    f.FTPPW = s.FTPPW.trimmed();
    f.FTPURL = s.FTPURL.trimmed();
    f.FTPPassive = s.FTPPassive;
    f.FTPSaveCopy = s.FTPSaveCopy;
    f.FTPCopyURL = s.FTPCopyURL;
    f.FTPOpenURL = s.FTPOpenURL;

    f.EditorBackgroundColor = s.EditorBackgroundColor;
    f.ChkChessBoard = s.EditorChessBoard;
    f.RadZoom = s.MouseWheelZoom;
    f.AutoCloseEditor = s.AutoCloseEditor;
    f.RemindSave = s.RemindSave;
    f.ShowCaptureButtons = s.ShowCaptureButtons;
    f.ShowFullPath = s.ShowFullPath;
    f.KeepRecentFiles = s.KeepRecentFiles;
    f.ConfirmOverwrite = s.ConfirmOverwrite;

    f.MagnifierRatio = Clamp(s.MagnifierRatio, 0, 4);
    f.Magnifier_Size = Clamp(s.MagnifierSize, 0, 9);
    f.MagnifierShape = Clamp(s.MagnifierShape, 0, 3);
    f.ChkSmooth = s.SmoothMagnifier;
    f.ChkNegative = s.NegativeMagnifier;
    f.ChkSelectMagArea = s.SelectMagArea;
    f.ChkBorder = s.MagnifierBorder;
    f.ChkHalfHeight = s.MagnifierHalfHeight;
    f.ChkMagnifierPixelMove = s.MagnifierPixelMove;
    f.ChkCrossHair = s.MagnifierCrossHair;
    f.MagnifierHairType = HairTypeIndexOf(s.MagnifierHairType);
    f.MagnifierHairThin = s.MagnifierHairThin;
    f.ConvertTo256 = s.ConvertTo256;
    f.PickerDest = Clamp(s.PickerDest, 0, 3);
    return f;
}

TTemplateRows TemplateRowsOf(const QString &templ, const QString &serialText)
{
    TTemplateRows r;
    r.Serial = templ.contains(QLatin1Char('#'));
    r.Reset = r.Serial && serialText.trimmed() != QLatin1String("1");
    r.AutoReset = r.Serial && templ.toUpper().contains(QLatin1String("$D"));
    r.HelpUp = !r.Serial;
    return r;
}

TFormatBlock FormatBlockOf(int code)
{
    TFormatBlock b;
    switch (code) {
    case 0: b.Quality = TQualityList::BMP; break;
    case 1: b.Quality = TQualityList::GIF; break;
    case 2: b.Quality = TQualityList::JPEG; break;
    case 3: b.Quality = TQualityList::PNG; break;
    case 4: b.Quality = TQualityList::TIF; break;
    default: b.Quality = TQualityList::None; break;
    }
    b.Subsampling = code == 2;
    b.PdfSetup = code == 5;
    b.Gray = code != 5;
    b.Label15 = code == 2 ? QStringLiteral("品质：") : code == 5 ? QString() : QStringLiteral("颜色：");
    return b;
}

QString NormalizeFTPServerText(const QString &server)
{
    QString t = server.trimmed();
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return StripURLScheme(t);
}

QString FTPWebAddress(const QString &server, const QString &folder)
{
    QString a = NormalizeFTPServerText(server);
    if (a.isEmpty())
        return {};
    a += QLatin1Char('/');
    if (!folder.trimmed().isEmpty())
        a += folder.trimmed() + QLatin1Char('/');
    return QStringLiteral("http://") + NormalizeFTPPath(a);
}

TSettingsCheck CheckSettingsForm(const TSettingsForm &f, const std::function<QString(const QString &)> &expand)
{
    TSettingsCheck c;
    const QString templ = f.FilenameTemplate.trimmed();
    if (templ.isEmpty() || templ.contains(QLatin1Char('\\')) || templ.contains(QLatin1Char('/')) ||
        templ.contains(QLatin1Char('*'))) {
        c.Problem = TSettingsProblem::Template;
        c.Page = 2;
        return c;
    }
    // The path as it is stored: a Linux file name may end in a blank.
    if (f.AutoToExE && (f.AutoExeFile.trimmed().isEmpty() || !IsExecutableProgram(f.AutoExeFile))) {
        c.Problem = TSettingsProblem::Program;
        c.Page = 3;
        return c;
    }
    const QString folder = expand ? expand(f.OutputFolder.trimmed()) : f.OutputFolder.trimmed();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        c.Problem = TSettingsProblem::Folder;
        c.Page = 3;
        c.Folder = folder;
    }
    return c;
}

bool HotKeysDiffer(const TSettingsForm &f, const TProgramSettings &s)
{
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot)
        if (f.HotKeyModifiers[slot] != HotKeyModifiersOf(s, slot) || f.HotKeyCodes[slot] != HotKeyCodeOf(s, slot))
            return true;
    return false;
}

void StoreSettingsForm(const TSettingsForm &f, TProgramSettings &s, const TStoreContext &ctx)
{
    s.AutoToExE = f.AutoToExE;
    s.AutoResetOnNewDay = f.ChkAutoReset;
    s.AutoExeFile = f.AutoExeFile;

    QString folder = f.OutputFolder.trimmed();
    if (!ctx.ExpandedFolderEmpty && !folder.isEmpty())
        folder = AddTrailingBackslash(folder);
    s.FilenameTemplate = f.FilenameTemplate.trimmed();
    const int serial = NumberOrDefault(f.SNEdit, 1);
    if (serial != s.AutoSerial) {
        s.AutoDaTeOfSerial = ctx.Today.toString(QStringLiteral("yyyyMMdd"));
        s.AutoSerial = serial;
    }

    s.AutoOutputFolder = folder;
    s.AutoOutputFormat = FormatCodeOfIndex(f.OutputFormat, ctx.SupportBMP);
    s.AutoDisplayMessage = f.AutoDisplayMessage;
    s.AutoToClipboard = f.AutoToClipboard;
    s.AutoOutputOpen = f.AutoOutputOpen;
    s.AutoJPEGQuality = NumberOrDefault(f.JpegQualityList, 90);
    s.AutoSubSampling = f.ColorSubsampling;
    s.AutoGIFColor = f.GifQualityList;
    s.AutoPNG16M = f.PngQualityList == 1;
    s.AutoTIFF16M = f.TIFQualityList == 1;
    s.AutoBMP16M = f.BMPQualityList == 1;
    s.AutoGray = f.AutoGray;
    if (s.AutoOutputFormat < 0 || s.AutoOutputFormat > 5)
        s.AutoOutputFormat = 3;
    if (s.AutoJPEGQuality < 10 || s.AutoJPEGQuality > 100)
        s.AutoJPEGQuality = 90;
    if (s.AutoGIFColor < 0 || s.AutoGIFColor > 6)
        s.AutoGIFColor = 6;

    s.DelayBeforeCapture = std::max(0, f.DelayBeforeCapture);
    s.DelayBeforeScroll = std::max(0, f.DelayBeforeScroll);
    s.DropToFullScreenViewer = f.DropToFullScreenViewer == 1;
    s.DisplayMouseCursor = f.ChkDisplayMouseCursor;
    s.AudioNotification = f.ChkAudioNotification;
    s.CaptureMultiScreens = f.CaptureMultiScreens == 1;
    s.MouseWheelZoom = f.RadZoom;
    s.AutoCloseEditor = f.AutoCloseEditor;
    s.RemindSave = f.RemindSave;
    s.ShowCaptureButtons = f.ShowCaptureButtons;
    s.ShowFullPath = f.ShowFullPath;
    s.KeepRecentFiles = f.KeepRecentFiles;
    s.ConfirmOverwrite = f.ConfirmOverwrite;
    s.EditorBackgroundColor = f.EditorBackgroundColor;
    s.EditorChessBoard = f.ChkChessBoard;
    s.CloseButtonOnly = f.CloseButtonList == 1;
    s.IncludeFileOpen = f.ChkIncludeFileOpen;
    s.IncludeMagnifier = f.ChkIncludeMagnifier;
    s.IncludePicker = f.ChkIncludePicker;
    s.IncludeRuler = f.ChkIncludeRuler;
    s.IncludeRecorder = f.ChkIncludeRecorder;
    s.IncludeFixed = f.ChkIncludeFixed;

    s.FixedSizeW = Clamp(f.FixedSizeW, 5, 10000);
    s.FixedSizeH = Clamp(f.FixedSizeH, 5, 10000);
    s.MagnifierRatio = f.MagnifierRatio;
    s.MagnifierSize = f.Magnifier_Size;
    s.MagnifierShape = f.MagnifierShape;
    s.SmoothMagnifier = f.ChkSmooth;
    s.NegativeMagnifier = f.ChkNegative;
    s.SelectMagArea = f.ChkSelectMagArea;
    s.MagnifierBorder = f.ChkBorder;
    s.MagnifierHalfHeight = f.ChkHalfHeight;
    s.MagnifierPixelMove = f.ChkMagnifierPixelMove;
    s.MagnifierCrossHair = f.ChkCrossHair;
    s.MagnifierHairType = HairTypeOfIndex(f.MagnifierHairType);
    s.MagnifierHairThin = f.MagnifierHairThin;
    s.UseScreenDPI = f.DPIList == 0;
    s.DPI = NumberOrDefault(f.DPIValue, ctx.ScreenDpi);
    if (s.DPI < 10 || s.DPI > 5000)
        s.DPI = ctx.ScreenDpi;

    for (int slot = 1; slot <= kHotKeySlotCount; ++slot) {
        HotKeyModifiersOf(s, slot) = f.HotKeyModifiers[slot];
        HotKeyCodeOf(s, slot) = f.HotKeyCodes[slot];
    }

    s.FTPServer = NormalizeFTPServerText(f.FTPServer);
    QString ftpFolder = f.FTPFolder;
    ftpFolder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s.FTPFolder = ftpFolder.trimmed();
    s.FTPUser = f.FTPUser.trimmed();
    s.FTPPW = f.FTPPW.trimmed();
    s.FTPPort = NumberOrDefault(f.FTPPort, 21);
    s.FTPPassive = f.FTPPassive;
    QString url = f.FTPURL.trimmed();
    url.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    s.FTPURL = url;
    s.FTPSaveCopy = f.FTPSaveCopy;
    s.FTPCopyURL = f.FTPCopyURL;
    s.FTPOpenURL = f.FTPOpenURL;
    s.ConvertTo256 = f.ConvertTo256;
    if (f.PickerDest >= 0)
        s.PickerDest = f.PickerDest;
}

void AutoPdfOptionsToParams(const TProgramSettings &s, TIOParams &p)
{
    p.PDFPageSize = s.AutoPDF_PageSize;
    p.PDFQuality = s.AutoPDF_Quality;
    p.PDFGray = s.AutoPDF_Gray;
    p.PDFPageCentered = s.AutoPDF_PageCentered;
    p.PDFMarginTop = s.AutoPDF_Top;
    p.PDFMarginBottom = s.AutoPDF_Bottom;
    p.PDFMarginLeft = s.AutoPDF_Left;
    p.PDFMarginRight = s.AutoPDF_Right;
    p.PDFLandscape = s.AutoPDF_Landscape;
    p.PDFShowPageNumber = s.AutoPDF_ShowPageN;
    p.PDFShowDate = s.AutoPDF_ShowDate;
    p.PDFShowTime = s.AutoPDF_ShowTime;
}

void PdfOptionsFromParams(const TIOParams &p, TProgramSettings &s)
{
    s.AutoPDF_PageSize = s.PDF_Korvex_PageSize = p.PDFPageSize;
    s.AutoPDF_Quality = s.PDF_Korvex_Quality = p.PDFQuality;
    s.AutoPDF_Gray = s.PDF_Korvex_Gray = p.PDFGray;
    s.AutoPDF_PageCentered = s.PDF_Korvex_PageCentered = p.PDFPageCentered;
    s.AutoPDF_Top = s.PDF_Korvex_Top = p.PDFMarginTop;
    s.AutoPDF_Bottom = s.PDF_Korvex_Bottom = p.PDFMarginBottom;
    s.AutoPDF_Left = s.PDF_Korvex_Left = p.PDFMarginLeft;
    s.AutoPDF_Right = s.PDF_Korvex_Right = p.PDFMarginRight;
    s.AutoPDF_Landscape = s.PDF_Korvex_Landscape = p.PDFLandscape;
    s.AutoPDF_ShowPageN = s.PDF_Korvex_ShowPageN = p.PDFShowPageNumber;
    s.AutoPDF_ShowDate = s.PDF_Korvex_ShowDate = p.PDFShowDate;
    s.AutoPDF_ShowTime = s.PDF_Korvex_ShowTime = p.PDFShowTime;
}
