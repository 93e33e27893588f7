#pragma once
// The settings dialog: seven pages over the settings object. It shows every setting in
// its control, and its OK checks the few entries that can be wrong, writes a copy of the
// settings that it commits whole, applies what shows at once and saves the file.

#include "shell/SettingsModel.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class TIOParams;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TForegroundKeeper;
class TMainPanel;
class TMySpinEdit;
class TUpDown;

class TSettingsWin : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsWin(TMainPanel &panel, QWidget *parent = nullptr);
    ~TSettingsWin() override;

    // 0 the first page; 1 "自动保存" with the output folder focused; 2 "FTP" with the server.
    int StartPage = 0;
    TSettingsForm HotKeys; // the working copy of the slots (its hot-key fields)
    TSettingsForm HotKeysAtShow; // the slots as they were registered when shown
    bool HotKeysReleased = false;
    bool HotKeysChanged = false;
    bool ModalDialogUp = false;
    bool TemplateListOpen = false;
    bool WasActive = false;
    bool Shown = false;
    // OK committed the settings.
    bool Saved = false;

    // Choosers and the colour dialog in place of the real ones; tests put their own here.
    static std::function<QString(QWidget *, const QString &start)> BrowseFolderHook;
    static std::function<QString(QWidget *, const QString &start, const QString &file)> ChooseProgramHook;
    static std::function<bool(QWidget *, int slot, int &modifiers, int &key)> HotKeyEntryHook;
    static std::function<bool(QWidget *, TColor &color)> ColorHook;
    // The PDF page dialog on free-standing parameters; true for its OK.
    static std::function<bool(QWidget *, TIOParams &params)> PdfSetupHook;
    // How long the FTP test waits for a connection and for a reply, in seconds.
    static long FtpConnectTimeout;
    static long FtpReplyTimeout;

    QTabWidget *PageControl1 = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr;
    // 捕捉
    QComboBox *DelayBeforeCapture = nullptr, *DelayBeforeScroll = nullptr, *CloseButtonList = nullptr,
              *DropToFullScreenViewer = nullptr, *DPIList = nullptr, *DPIValue = nullptr,
              *CaptureMultiScreens = nullptr;
    QCheckBox *ChkIncludeFileOpen = nullptr, *ChkIncludeMagnifier = nullptr, *ChkIncludePicker = nullptr,
              *ChkIncludeRuler = nullptr, *ChkIncludeRecorder = nullptr, *ChkIncludeFixed = nullptr;
    QLabel *Image[6] = {};
    QCheckBox *RunWhenWinStarts = nullptr, *ChkDisplayMouseCursor = nullptr, *ChkAudioNotification = nullptr;
    TMySpinEdit *FixedSizeW = nullptr, *FixedSizeH = nullptr;
    // 快捷键; beside a slot whose key another program held when the dialog opened, a note.
    QLabel *KeyS[kHotKeySlotCount + 1] = {};
    QLabel *KeyTaken[kHotKeySlotCount + 1] = {};
    static constexpr const char *kKeyTakenText = "无法使用：已被其它程序占用";
    // 文件名
    QComboBox *FilenameTemplate = nullptr;
    QToolButton *BntTemplateList = nullptr;
    QLabel *SNLabel = nullptr;
    QLineEdit *SNEdit = nullptr;
    TUpDown *UpDown2 = nullptr;
    QPushButton *SNReset = nullptr;
    QCheckBox *ChkAutoReset = nullptr;
    QWidget *TemplateHelp = nullptr;
    // 自动保存
    QLineEdit *OutputFolder = nullptr;
    QToolButton *BntOutputFolder = nullptr;
    QCheckBox *AutoDisplayMessage = nullptr, *AutoToClipboard = nullptr, *AutoOutputOpen = nullptr,
              *AutoToExE = nullptr;
    QLineEdit *AutoExeFile = nullptr;
    QToolButton *BntAutoExeFile = nullptr;
    // The format block, on page 3 or 4.
    QWidget *FormatBlock = nullptr;
    QLabel *Label14 = nullptr, *Label15 = nullptr, *Label44 = nullptr;
    QComboBox *OutputFormat = nullptr, *BMPQualityList = nullptr, *GifQualityList = nullptr,
              *JpegQualityList = nullptr, *PngQualityList = nullptr, *TIFQualityList = nullptr,
              *ColorSubsampling = nullptr;
    QCheckBox *AutoGray = nullptr;
    QPushButton *BntPDFSetup = nullptr;
    // FTP
    QLineEdit *FTPServer = nullptr, *FTPPort = nullptr, *FTPFolder = nullptr, *FTPUser = nullptr, *FTPPW = nullptr,
              *FTPURL = nullptr;
    QCheckBox *FTPPassive = nullptr, *FTPSaveCopy = nullptr, *FTPCopyURL = nullptr, *FTPOpenURL = nullptr;
    QPushButton *TestFTP = nullptr;
    QLabel *FTPMessage = nullptr;
    QWidget *FTPURLRow = nullptr;
    // 编辑器
    QPushButton *EditorBackgroundColor = nullptr;
    QCheckBox *ChkChessBoard = nullptr;
    QRadioButton *RadZoom = nullptr, *RadScroll = nullptr;
    QCheckBox *AutoCloseEditor = nullptr, *RemindSave = nullptr, *ShowCaptureButtons = nullptr,
              *ShowFullPath = nullptr, *KeepRecentFiles = nullptr, *ConfirmOverwrite = nullptr;
    // 其它选项
    QComboBox *MagnifierRatio = nullptr, *Magnifier_Size = nullptr, *MagnifierShape = nullptr,
              *MagnifierHairType = nullptr, *PickerDest = nullptr;
    QCheckBox *ChkSmooth = nullptr, *ChkNegative = nullptr, *ChkSelectMagArea = nullptr, *ChkBorder = nullptr,
              *ChkHalfHeight = nullptr, *ChkMagnifierPixelMove = nullptr, *ChkCrossHair = nullptr,
              *MagnifierHairThin = nullptr, *ConvertTo256 = nullptr;
    QTimer *CheckerTimer = nullptr;
    TForegroundKeeper *SetForegroundTimer = nullptr;

    void FormShow();
    void FormActivate();
    // The controls' values now.
    TSettingsForm ReadForm() const;
    void PageControlChange(int page);
    void OutputFormatChange();
    void FilenameTemplateChange();
    void FTPServerChange();
    void TestFTPClick();
    void FTPSaveCopyClick();
    void editHotKeyCode(int slot);
    void ShowHotKeys();
    // The template list's items with the current template among them, chosen.
    void ShowTemplateItems(const QStringList &items, const QString &current);
    void BntTemplateListClick();
    void BntOutputFolderClick();
    void BntAutoExeFileClick();
    void EditorBackgroundColorClick();
    void BntPDFSetupClick();
    void BntOKClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void BuildCapturePage();
    void BuildHotKeyPage();
    void BuildFilenamePage();
    void BuildAutoSavePage();
    void BuildFtpPage();
    void BuildEditorPage();
    void BuildOtherPage();
    void BuildFormatBlock();
    void ShowForm(const TSettingsForm &f);
    void ShowExeRow();
    void ShowUrlRow();
    void ShowMagnifierShape();
    void ShowBackground(TColor color);
    int Message(const QString &text, int type, int buttons);
    void ApplyEffects(const TProgramSettings &before);

    TMainPanel &Panel_;
    TColor Background_ = 0;
    QVBoxLayout *FormatHost3_ = nullptr, *FormatHost4_ = nullptr;
    int FtpRun_ = 0; // the FTP test under way (0 none)
};

// The panel's settings window on page 0 (first), 1 (automatic save) or 2 (FTP).
QDialog *MakeSettingsWin(TMainPanel &panel, QWidget *owner, int page);
