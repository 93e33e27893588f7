#pragma once
// The settings dialog's rules without its widgets: what each control shows of the
// settings, the repairs made on the way in, the checks and clamps of OK, and the small
// computed texts and visibilities (serial row, web address, format block).

#include "shell/HotKeySlots.h"
#include "shell/SettingsTypes.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TIOParams;
class TProgramSettings;

// The values the dialog's controls hold, by control.
struct TSettingsForm {
    // 捕捉
    int DelayBeforeCapture = 0; // list index = seconds
    int DelayBeforeScroll = 1;  // list index, stored as it is
    int CloseButtonList = 0;
    int DropToFullScreenViewer = 0;
    bool ChkIncludeFileOpen = false, ChkIncludeMagnifier = false, ChkIncludePicker = false, ChkIncludeRuler = false,
         ChkIncludeRecorder = false, ChkIncludeFixed = false;
    bool RunWhenWinStarts = false;
    bool ChkDisplayMouseCursor = false, ChkAudioNotification = false;
    int DPIList = 0;   // 0 the screen's, 1 custom
    QString DPIValue;
    int CaptureMultiScreens = 0;
    int FixedSizeW = 400, FixedSizeH = 300;
    // 快捷键
    int HotKeyModifiers[kHotKeySlotCount + 1] = {};
    int HotKeyCodes[kHotKeySlotCount + 1] = {};
    // 文件名
    QString FilenameTemplate;
    QStringList TemplateItems;
    QString SNEdit;
    bool ChkAutoReset = false;
    // 自动保存 and the format block
    QString OutputFolder;
    int OutputFormat = 0; // list index
    int BMPQualityList = 1, GifQualityList = 6, PngQualityList = 1, TIFQualityList = 1;
    QString JpegQualityList;
    int ColorSubsampling = 0;
    bool AutoGray = false;
    bool AutoDisplayMessage = false, AutoToClipboard = false, AutoOutputOpen = false, AutoToExE = false;
    QString AutoExeFile;
    // FTP
    QString FTPServer, FTPPort, FTPFolder, FTPUser, FTPPW, FTPURL;
    bool FTPPassive = false, FTPSaveCopy = false, FTPCopyURL = false, FTPOpenURL = false;
    // 编辑器
    TColor EditorBackgroundColor = 0;
    bool ChkChessBoard = false;
    bool RadZoom = false;
    bool AutoCloseEditor = false, RemindSave = false, ShowCaptureButtons = false, ShowFullPath = false,
         KeepRecentFiles = false, ConfirmOverwrite = false;
    // 其它选项
    int MagnifierRatio = 1, Magnifier_Size = 9, MagnifierShape = 2;
    bool ChkSmooth = false, ChkNegative = false, ChkSelectMagArea = false, ChkBorder = false, ChkHalfHeight = false,
         ChkMagnifierPixelMove = false, ChkCrossHair = false, MagnifierHairThin = false;
    int MagnifierHairType = 2;
    bool ConvertTo256 = false;
    int PickerDest = 0;
};

// ---- Showing -----------------------------------------------------------------------
// The four default templates.
QStringList DefaultFilenameTemplates();
// Puts the defaults into an empty TemplateList, or the user-name template at the end of
// one without "%USERNAME%"; the list's lines.
QStringList FillTemplateList(TProgramSettings &s);
// The form of the settings. Repairs AutoOutputFormat (BMP not offered and below 1 → 3),
// AutoSubSampling, DelayBeforeCapture and DelayBeforeScroll in the settings themselves.
TSettingsForm LoadSettingsForm(TProgramSettings &s, bool supportBMP, bool startupShortcut);

// Format code (0 BMP ... 5 PDF) and list index, with or without the BMP item.
int FormatIndexOfCode(int code, bool supportBMP);
int FormatCodeOfIndex(int index, bool supportBMP);
// MagnifierHairType and its list index (horizontal, vertical, both).
int HairTypeIndexOf(int stored);
int HairTypeOfIndex(int index);

// ---- What shows ---------------------------------------------------------------------
struct TTemplateRows {
    bool Serial = false;    // SNLabel, SNEdit, UpDown2
    bool Reset = false;     // SNReset
    bool AutoReset = false; // ChkAutoReset
    bool HelpUp = false;    // the help blocks stand 27 px higher
};
TTemplateRows TemplateRowsOf(const QString &templ, const QString &serialText);

enum class TQualityList { None = -1, BMP, GIF, JPEG, PNG, TIF };
struct TFormatBlock {
    TQualityList Quality = TQualityList::None;
    QString Label15; // empty: hidden
    bool Subsampling = false;
    bool PdfSetup = false;
    bool Gray = true;
};
TFormatBlock FormatBlockOf(int code);

// The FTP server as typed, normalised: trimmed, "\" → "/", no "ftp://" or "http://".
QString NormalizeFTPServerText(const QString &server);
// The web address of the uploads for server and folder; empty without a server.
QString FTPWebAddress(const QString &server, const QString &folder);

// ---- OK -----------------------------------------------------------------------------
enum class TSettingsProblem { None, Template, Program, Folder };
struct TSettingsCheck {
    TSettingsProblem Problem = TSettingsProblem::None;
    int Page = -1;
    QString Folder; // the expanded output folder that is missing
};
// The checks before anything is written; `expand` expands the folder's path templates.
TSettingsCheck CheckSettingsForm(const TSettingsForm &f, const std::function<QString(const QString &)> &expand);
struct TStoreContext {
    bool SupportBMP = true;
    int ScreenDpi = 96;
    QDate Today;
    bool ExpandedFolderEmpty = false; // the output folder expands to nothing
};
// Writes the form into `s` with OK's clamps and normalisations (the caller passes a copy
// and commits it whole).
void StoreSettingsForm(const TSettingsForm &f, TProgramSettings &s, const TStoreContext &ctx);
// The 22 hot-key values of the form differ from those of the settings.
bool HotKeysDiffer(const TSettingsForm &f, const TProgramSettings &s);
// The number in a text, `fallback` when it holds none.
int NumberOrDefault(const QString &text, int fallback);

// The twelve page options of automatic PDF saves into free-standing parameters, and
// back into both the automatic ones and those of interactive PDF saves.
void AutoPdfOptionsToParams(const TProgramSettings &s, TIOParams &p);
void PdfOptionsFromParams(const TIOParams &p, TProgramSettings &s);
