#pragma once
// The editor itself: the image view, the menu bar with the capture and page buttons,
// the big-button bar, the status bar and the editor's state. Every editor command is a
// method of this frame; commands not yet built are shown disabled.

#include "editor/DrawingList.h"
#include "editor/EditorStatusBar.h"

#include <QIcon>
#include <QMap>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QColor;
class QDialog;
class QImage;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class QToolButton;
class TMainWin;
class TMainPanel;
class TIOParams;
class TPicIO;
class TPicView;
class TPxBitmap;
class TProgramSettings;

// The big-button glyph ":/editor/<name>.svg" ("BntWord", "BntPowerPoint" ...) at 16 and 32
// pixels; null when there is none.
QIcon EditorButtonIcon(const QString &name);

class TimgFrame : public QWidget {
    Q_OBJECT
public:
    // `owner` is the editor window; the settings object is the program's.
    TimgFrame(TMainWin *owner, TProgramSettings &settings);
    ~TimgFrame() override;

    TProgramSettings &Settings() const { return *Settings_; }
    TMainWin *Owner() const { return Owner_; }

    // ---- Message box of the editor ------------------------------------------------
    // Every message of the editor goes through ShowMessageDialog; the editor window's
    // ModalDialogUp is set while it is up and put back afterwards.
    using TMessageBoxFunc = std::function<int(QWidget *owner, const QString &text, QMessageBox::Icon type,
                                              QMessageBox::StandardButtons buttons)>;
    // Answers the boxes instead of the user when set (tests, scripted runs).
    static TMessageBoxFunc MessageBoxHook;
    int ShowMessageDialog(const QString &text, QMessageBox::Icon type,
                          QMessageBox::StandardButtons buttons, int helpContext = 0);

    // ---- Saving ---------------------------------------------------------------------
    // The save-as file chooser; returns the chosen path, empty when cancelled.
    using TSaveDialogFunc = std::function<QString(QWidget *owner, const QString &suggested)>;
    static TSaveDialogFunc SaveDialogHook;
    // The save command (sender null: interactive). Sets SaveSucceeded.
    void BntSaveClick(QObject *sender = nullptr);
    // Writes the view's image to the file by its extension; false on any failure.
    bool SaveImage(const QString &fileName);
    void ReadFileSize(const QString &fileName);
    void UpdateWindowTitle();
    // Reminder before a new capture replaces the image: true to go on.
    bool AskSaveBeforeNewImage();

    // ---- File commands (EditorFileCommands.cpp) --------------------------------------
    // What the save chooser was last set up with.
    struct TSaveDialogSetup {
        QString Title;
        QStringList Filters;
        QString StartFolder;
        bool ConfirmOverwrite = true;
    };
    TSaveDialogSetup LastSaveDialog;
    // The file type whose options the user set in the last save chooser (0: none).
    int OptionsType = 0;
    // Sets the chooser's type list and brings `params` to the remembered defaults.
    void PrepareSaveDialog(const QString &title, bool includeBMP, TIOParams &params, const TPxBitmap &image,
                           int dpiX, int dpiY);
    // Every parameter back to the defaults of a new image I/O component.
    static void ResetIOParams(TPicIO &io);
    // The quality estimated from a JPEG file's tables; -1 when it is not a JPEG file.
    static int GetJPEGFileQuality(const QString &fileName);
    // Starts the program set to run after an automatic save, with the file as argument.
    void OpenWithAutoProgram(const QString &file);
    void MenuSaveClick() { BntSaveClick(nullptr); }
    void PopSaveClick() { BntSaveClick(nullptr); }
    // Saves only the selected area (white outside a shaped selection).
    void SaveSelectiontoFile1Click();
    void MenuSaveSelectionClick() { SaveSelectiontoFile1Click(); }
    void SaveSelectionAs1Click() { SaveSelectiontoFile1Click(); }
    // Reminder before another file replaces the image: true to go on.
    bool AskSaveBeforeOpen();

    // ---- Loading ----------------------------------------------------------------------
    // Reads a file into the view (content first, else by extension) at 100 %.
    void LoadImageFile(const QString &path);

    // ---- Open, recent files, drops and pages (EditorOpenCommands.cpp) --------------------
    // The open chooser; returns the chosen path, empty when cancelled (tests answer it).
    using TOpenDialogFunc = std::function<QString(QWidget *owner, const QString &startFolder)>;
    static TOpenDialogFunc OpenDialogHook;
    static const QStringList &OpenDialogFilters();
    void BntOpenClick();
    void MenuOpenClick() { BntOpenClick(); }
    // The common replacing of the picture by a file; false (picture, name and steps kept)
    // after "无法识别的格式！" when the file cannot be read.
    bool ReplaceImageByFile(const QString &path, bool foreground);
    void BuildRecentFilesMenu();
    // Tag: an index into the panel's recent files, -1 clear, -3 newer, -4 older.
    void OpenRecentFileItem(int tag);
    // 2 newer (Alt+Right), 3 older (Alt+Left).
    void RecentFileStep(int step);
    QString RecentStepCandidate(int step) const;
    void AttachDropTarget();
    static bool DroppableImageExt(const QString &upperExtWithDot);
    // A key as the menus write it: "Ctrl+Shift+I", "Del", and keypad keys as "Num +", "Num −".
    static QString ShortcutText(const QKeySequence &key);
    bool Paged() const;
    void UpdatePageButtons();
    void BntNextPageClick();
    void BntPrevPageClick();
    void PicDrawBackBuffer(QImage *buffer);
    void MenuFilePropertiesClick();
    QMenu *RecentFilesList = nullptr;
    class TDropFileTarget *DropFileTarget = nullptr;

    // ---- External editors (EditorExternalEditors.cpp) ------------------------------------
    // Starts a program with its arguments (tests record instead when set).
    using TStartProgramFunc = std::function<bool(const QString &program, const QStringList &arguments)>;
    static TStartProgramFunc StartProgramHook;
    // The list dialog of the external editors; true when confirmed. Empty until that
    // dialog is built: its menu items stay disabled.
    static std::function<bool(QWidget *owner)> AddRemoveProgramsHook;
    void EditWithExternalProgram(int index);
    void EXProgramMenuClick(int index);
    void BntEditWithClick();
    void SelectExternalEditor(int index);
    void BntExProgramAddClick();
    void BntEditWithPopup();
    void MenuExternalClick();
    void EditwithExternalProgram1Click();
    int GetProgramIconIndex(const QString &path);
    // The 42 x 26 big-button icon of a program.
    static QIcon BigProgramIcon(const QString &path);
    void ExTimerTimer();
    // "EditWith" under the settings mirror when it exists, else under the settings folder.
    QString ExternalEditFolder() const;
    QMenu *MenuExternal = nullptr, *EditwithExternalProgram1 = nullptr, *BntEditWithMenu = nullptr;
    QTimer *ExTimer = nullptr;
    QMap<QString, int> IconCache;
    std::vector<QIcon> ProgramIcons;
    int64_t PendingEditTime = 0;
    int64_t PendingEditSize = 0;

    // ---- Drawing board ------------------------------------------------------------------
    // Opens the board on the picture (not on an empty one). Sender: the panel for the
    // stand-alone board over the hidden editor, an image view (the e-mail window's
    // preview) whose zoom and scroll the board takes, or the editor's own controls.
    void BntDrawClick(QObject *sender);
    void MenuDrawClick();
    void PopDrawClick();
    QAction *MenuDraw = nullptr, *PopDraw = nullptr;

    // ---- Lifecycle helpers ------------------------------------------------------------
    void ReleaseResources();
    void ClearDrawings();
    void ResetForNewImage(bool clearRegions);
    void RestoreEditorWindow();
    void UpdateCaptureButtons();
    void CopyCaptureButtonHints();

    // ---- Capture commands hosted here (capture/EditorCapture.cpp) ---------------------
    // Each hides this editor and the panel, runs the panel's driver of its mode and puts
    // the picture into this editor after the save question; true when it did.
    void BntActiveWindowClick();
    void BntWindowObjectClick();
    void BntRectangleClick();
    void BntFreehandClick();
    void BntFullScreenClick();
    void BntWebClick();
    void BntFixedClick();
    // Capture button `index` of CaptureButtons.
    void RunCaptureButton(int index);
    bool CaptureActiveWindowToEditor();
    bool CaptureWindowObjectToEditor();
    bool CaptureRectangleToEditor();
    bool CaptureFreehandToEditor();
    bool CaptureFullScreenToEditor();
    bool CaptureScrollingWindowToEditor();
    bool CaptureFixedRegionToEditor();
    // The editor's repeat of the last capture (nothing when the memo does not allow it).
    bool RepeatLastCapture();
    // Closes the toolbar's open drop-downs and hides the editor window.
    void PrepareCapture();

    // ---- Undo model -------------------------------------------------------------------
    // A changed image is one whose undo list holds a step.
    bool ImageChanged() const;
    // Undo captions, newest first.
    QStringList UndoCaptions() const;

    // ---- Zoom -------------------------------------------------------------------------
    // min((W - reservedWidth) / w, (H - reservedHeight) / h) x 100, at most 5000; W x H
    // the view control with its scroll bars. Enlarges small images. 0 on failure.
    double GetFillZoom(TPicView *view, int reservedHeight, int reservedWidth) const;
    // The same, but 100 when the image is empty or fits: never enlarges.
    double GetFitZoom() const;
    void ZoomAboutPoint(bool aboutMouse, double zoom);
    void ZoomIn(bool aboutMouse);
    void ZoomOut(bool aboutMouse);
    void ZoomToFit();
    void MenuActualSizeClick();
    void MenuFitToWindowClick();
    void MenuFitToWidthClick();
    void MenuZoomSelectionClick();
    // n = 1..9: n x 100 % about the mouse.
    void MenuZoomNClick(int n);
    void ZoomNClick(int n); // the drop-down's items: also set its caption
    void BntActualSizeClick() { MenuActualSizeClick(); }
    void BntFitToWindowClick() { MenuFitToWindowClick(); }
    void BntZoomClick();
    void SetZoomMenuCaption(int n);

    // ---- Edit commands (EditorEditCommands.cpp) ---------------------------------------
    void MenuUndoClick();
    void MenuRedoClick();
    // The selection's bounding rectangle (or the whole picture) to the clipboard; white
    // under transparent pixels; reduced to 256 colours when `reduce` and ConvertTo256.
    void CopyImageToClipboard(bool reduce);
    void ReduceClipboardTo256Colors();
    void BntCopyClick() { CopyImageToClipboard(true); }
    void BntCutClick();
    // A clipboard image replaces the picture; also the panel's paste command.
    void BntPasteClick();
    void MenuPasteClick();
    void DeleteMenuClick();
    void BntCropClick();
    void MenuSelectAllClick();
    void MenuSelectNoneClick();
    void MenuInvertSelectionClick();
    void MenuSelectSizeClick();
    // "L" left, "R" right, "8" half turn, "H" and "V" flips.
    void RotateFlip(char letter);
    void MenuRotateClick();
    void BntResizeClick();
    // Expand mode (Tag 1) or canvas-size mode.
    void ShowCanvasDialog(bool expandMode);
    // Runs a dialog modally over the editor with the window's dialog flag set; the
    // cursors are reloaded afterwards.
    int RunEditorDialog(QDialog &dialog);
    // Answers the editor's modal dialogs instead of the user when set (tests): called
    // with the dialog after it was shown and set up; returns the dialog's result.
    using TDialogFunc = std::function<int(QDialog &dialog)>;
    static TDialogFunc DialogHook;
    // The colour dialog through the panel's routine; true with the chosen colour.
    static bool PickColor(QWidget *owner, QColor &colour);
    using TColorFunc = std::function<bool(QColor &colour)>;
    static TColorFunc ColorDialogHook;
    // The message when a changed picture cannot be made for want of memory.
    static QString NoMemoryText();

    // ---- Colour and effect commands (EditorColorCommands.cpp) -----------------------------
    // Grey and negative of the selection (or the whole picture), with the view's undo step.
    void MenuGrayClick();
    void MenuNegativeClick();
    // Sepia over the selection's bounding rectangle (or the whole picture), step "Speia".
    void MenuSpeiaClick();
    // Tells how many distinct colours the picture has.
    void TbItem7Click();
    // The screen colour picker over a fresh desktop snapshot, again while it asks for another pick.
    void TbItem14Click();
    // 2: black and white at the automatic threshold; else an n-colour palette, dithered.
    void ReduceColors(int n);
    void MenuBlurSelectionClick();
    // The top-left colour (or, for a whole shaped capture, outside its shape) transparent.
    void MenuTBClick();
    // The sharpen / blur (0), oil painting (1) and sketch (2) dialog.
    void ShowSharpBlurDialog(int mode);
    void MenuSBClick() { ShowSharpBlurDialog(0); }
    void MenuOilClick() { ShowSharpBlurDialog(1); }
    void MenuSketchClick() { ShowSharpBlurDialog(2); }
    // The colour dialog (0); the lighting mode (1) is not built and does nothing.
    void ShowColorsDialog(int mode);
    // 标题: a caption band stamped under or over the picture, replacing the one stamped last.
    void BntCaptionClick();
    void MenuCaptionClick() { BntCaptionClick(); }
    // 边缘 / 水印: the edge dialog, then its effects on the picture as one step.
    void BntEdgeClick();
    void MenuEdgeClick() { BntEdgeClick(); }
    // The automatic effects on a view's picture, or on a picture (also used by the
    // expand-canvas dialog).
    void ApplyShadowAndWatermark(TPicView &view);
    void ApplyShadowAndWatermark(TPxBitmap &img);
    // 倒影效果.
    void TbItem15Click();
    void MenuColorsClick() { ShowColorsDialog(0); }

    // ---- Output commands and preview mode (EditorOutputCommands.cpp) ---------------------
    // 0 none, 1 Word, 2 PowerPoint, 3 FTP, 4 clipboard, 5 file, 6 automatic save,
    // 7 printer, 8 e-mail: the one done button of that destination.
    void SetPreviewDestination(int mode);
    int PreviewDestination = 0;
    void UpdateOfficeButton();
    void BntEmailClick(QObject *sender = nullptr);
    void BntPrintClick(QObject *sender = nullptr);
    void PrintEditorImage(bool wholeImage, bool ownTaskbarButton);
    void BntClipboardClick();
    void BntFileClick();
    void BntAutoSaveClick();
    void BntPrinterClick();
    void BntToEmailClick();
    void BntWordClick();
    void BntPowerPointClick();
    void BntFTPClick();
    void MenuWordClick();
    void MenuPowerPointClick();
    void MenuFTPClick();
    void MSOfficeWordClick();
    void MSOfficePPTClick();
    void WebFTPClick();
    void BntMSOfficeClick();
    bool RunFTPUpload(bool deferOpen);
    // Opens an uploaded file's address instead of the desktop when set (tests).
    static std::function<void(const QString &url)> UrlOpenHook;
    // The output command exists (its window is built and installed).
    static bool HasEmailOutput();
    static bool HasPrintOutput();
    static bool HasFtpOutput();
    static bool HasWordOutput();
    static bool HasPowerPointOutput();
    // Menu items of the output commands, the automatic save's twin of 另存为 included.
    QAction *MenuEmail = nullptr, *MenuPrint = nullptr, *MenuWord = nullptr, *MenuPowerPoint = nullptr,
            *MenuFTP = nullptr, *PopSave = nullptr;
    QMenu *BntMSOfficeMenu = nullptr;

    // ---- Keys, mouse and selection modes (EditorKeysMouse.cpp) -------------------------
    // `key` a Qt key; the keypad's keys carry Qt::KeypadModifier in `shift`.
    void PicKeyDown(int key, Qt::KeyboardModifiers shift);
    void PicKeyUp(int key);
    void PicMouseWheelDown(Qt::KeyboardModifiers shift, bool *handled);
    void PicMouseWheelUp(Qt::KeyboardModifiers shift, bool *handled);
    // Positions in screen (global) pixels, as the cursor reports them.
    void PicMouseDown(Qt::MouseButton button, QPoint cursor);
    void PicMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint cursor);
    void PicMouseUp(Qt::MouseButton button, QPoint cursor);
    void PicDblClick(QPoint cursor);
    bool CursorInSelection(QPoint cursor) const;
    void SetViewCursor(int cursor);
    void UpdateViewCursor();
    void ApplySelectMode();
    void UpdateSelectionStyle();
    void PanModeClick();
    void RectangleModeClick();
    void CircleModeClick();
    void FreehandModeClick();
    // Opens a pop-up at a screen point (tests record it instead when set).
    using TPopupFunc = std::function<void(QMenu *menu, QPoint at)>;
    static TPopupFunc PopupHook;
    void ShowPopup(QMenu *menu, QPoint at);
    // Steps through the recent files (2 newer, 3 older): the open work builds it.
    std::function<void(int step)> OpenRecentFileStep;

    // ---- Status bar and timers --------------------------------------------------------
    void UpdateStatusBar();
    void StatusBarResize();
    void StatusBarMouseMove(int x);
    void StatusBarPanelClick(int index);
    // Shows the image's file selected in its folder.
    void MenuOpenFileLocationClick();
    // Shows the file selected in its folder; without a file manager that can, the message
    // `noFileManagerText` followed by the folder. Tests stand in for the desktop here
    // (false: nothing could show it).
    static std::function<bool(const QString &file)> ShowInFolderHook;
    // What the two file information items say then.
    static constexpr const char *kNoFileManagerText = "没有可以打开文件夹的程序（文件管理器）。\r\r文件所在的文件夹：\r";
    static constexpr const char *kNoPropertiesText = "没有可以显示文件属性的程序（文件管理器）。\r\r文件所在的文件夹：\r";
    void ShowInFolderOrTell(const QString &file, const QString &noFileManagerText);
    void CheckerTimerTimer();

    // ---- Menu pop-ups -----------------------------------------------------------------
    void MenuFilePopup();
    void MenuEditPopup();
    void MenuViewPopup();
    void BntZoomPopup();
    void PopupMenu1Popup();
    void SelectionPopUpMenuPopup();

    // ---- State ------------------------------------------------------------------------
    QString FileName;
    int64_t FileSize = 0;
    bool FromFile = false;
    QString SavedFileName;
    bool SaveSucceeded = false;
    bool AskingSave = false;
    bool Printed = false;
    bool EmailSent = false;
    bool EmailFailed = false;
    bool OutputDone = false;
    QString PrintHeaderText;
    // Drawing tag -> stored drawing, owned here.
    TDrawingList Drawings;
    QString EditFile;
    int64_t EditFileTime = 0;
    bool EditWithMenuBuilt = false;
    QString ExternalMenuCache;
    QString PopupExternalMenuCache;
    QString RecentMenuCache = QStringLiteral("#");
    bool ButtonDown = false;
    QPoint PressPoint{-1, -1};
    QPoint DragStart{kNoDrag, kNoDrag};
    QPoint DragViewOrigin{kNoDrag, kNoDrag};
    static constexpr int kNoDrag = 0x7fffffff;
    int PolygonPointsAtPress = 0;
    int ScrollBarWidth = 0;
    int ScrollBarHeight = 0;

    // ---- Window parts -----------------------------------------------------------------
    QWidget *Panel1 = nullptr;
    TPicView *Pic = nullptr;
    QWidget *MainDock = nullptr;
    QWidget *TbToolbar1 = nullptr;
    QMenuBar *MenuBar = nullptr;
    QToolBar *TbToolbar2 = nullptr;
    TEditorStatusBar *StatusBar = nullptr;
    QTimer *CheckerTimer = nullptr;
    QMenu *MenuFile = nullptr, *MenuEdit = nullptr, *MenuColor = nullptr, *MenuEffects = nullptr,
          *MenuView = nullptr, *MenuSettings = nullptr, *MenuHelp = nullptr;
    QMenu *PopupMenu1 = nullptr, *SelectionPopUpMenu = nullptr, *BntZoomMenu = nullptr;
    // Capture buttons: active window, window / object, rectangle, freehand, full screen,
    // scrolling window, fixed region.
    QToolButton *CaptureButtons[7] = {};
    QToolButton *BntPrevPage = nullptr, *BntNextPage = nullptr;
    QToolButton *BntOpen = nullptr, *BntSave = nullptr, *BntClipboard = nullptr, *BntFile = nullptr,
                *BntAutoSave = nullptr, *BntPrinter = nullptr, *BntToEmail = nullptr, *BntWord = nullptr,
                *BntPowerPoint = nullptr, *BntFTP = nullptr, *SelectMode = nullptr, *BntZoomIn = nullptr,
                *BntZoomOut = nullptr, *BntZoom = nullptr, *BntDraw = nullptr, *BntCaption = nullptr,
                *BntEdge = nullptr, *BntResize = nullptr, *BntEditWith = nullptr, *BntCrop = nullptr,
                *BntCut = nullptr, *BntCopy = nullptr, *BntPaste = nullptr, *BntEmail = nullptr,
                *BntPrint = nullptr, *BntMSOffice = nullptr, *BntClose = nullptr;
    // Named menu items whose enabling the pop-ups decide.
    QAction *MenuSave = nullptr, *MenuSaveSelection = nullptr, *MenuRecent = nullptr,
            *MenuFileInfo = nullptr, *MenuFileInfoSep = nullptr, *MenuExit = nullptr;
    QAction *MenuUndo = nullptr, *MenuRedo = nullptr, *MenuCrop = nullptr, *MenuCut = nullptr,
            *MenuDeselect = nullptr, *MenuDelete = nullptr, *MenuInvertSel = nullptr,
            *MenuPaste = nullptr, *MenuTransparent = nullptr;
    QMenu *SelectModeMenu = nullptr;
    QAction *Menu_Lighting = nullptr;
    QAction *MenuZoomIn = nullptr, *MenuZoomOut = nullptr, *MenuActualSize = nullptr,
            *MenuFitToWindow = nullptr, *MenuFitToWidth = nullptr, *MenuZoomSelection = nullptr;
    QAction *ZoomZoomSelection = nullptr;
    QAction *PopCrop = nullptr, *PopSaveSelection = nullptr, *PopCut = nullptr, *PopDelete = nullptr,
            *PopPaste = nullptr;
    QAction *SelInvert = nullptr, *SelPaste = nullptr;

private:
    // The common run of the hosted capture commands around the panel's driver `flow`.
    bool RunCaptureToEditor(bool clearRegions, bool soundAfterLoad, const std::function<void(TMainPanel &)> &flow);
    // The save chooser (or the test's hook) on LastSaveDialog; empty when cancelled.
    QString RunSaveDialog(const QString &suggested);

    void BuildWindow();
    void BuildMenus();
    void TurnPage(int delta);
    // 完成（Word） and 完成（PowerPoint）.
    void OfficeDoneClick(bool word);
    void FillExternalMenu(QMenu *menu);
    // E-mail, print and the send-to items of a pop-up.
    void AddOutputItems(QMenu *menu);
    void BuildToolbar();
    // An item for a command built elsewhere later: shown, disabled.
    QAction *Later(QMenu *menu, const QString &caption, const QKeySequence &key = {});
    // An item whose command runs here.
    QAction *Item(QMenu *menu, const QString &caption, const QKeySequence &key,
                  std::function<void()> run);
    // A pop-up's item: it shows the key of its main-menu twin, which holds the key itself.
    QAction *PopItem(QMenu *menu, const QString &caption, const QKeySequence &twinKey, std::function<void()> run);
    QToolButton *BigButton(const QString &name, const QString &caption, std::function<void()> run);
    // Enables a built command when `on`; a command of later work stays disabled.
    static void Allow(QAction *a, bool on);
    static void Allow(QToolButton *b, bool on);
    void RefreshViewCursor();
    QPoint MouseInView() const;

    TMainWin *Owner_ = nullptr;
    TProgramSettings *Settings_ = nullptr;
};

// The key text of external editor `index` in the menus: "E", "Alt+2" .. "Alt+9", then none.
QString ExProgramShortcutText(int index);
