#pragma once
// The capture panel: the program's main window and shell object. A small frameless
// bar kept above the other windows (title strip with minimise and close, toolbar with
// the capture and tool buttons, the output and settings menus), an icon in the
// notification area, and the services every window uses: dialog owner and centring,
// notification sounds, custom cursors, capture resolution, the colour dialog, the
// modal editor run and the idle timer that keeps the panel on top.

#include "capture/AutoFileName.h"
#include "capture/CaptureEditor.h"
#include "capture/ClipRegions.h"
#include "capture/LastCaptureInfo.h"
#include "capture/ShapedCapture.h"
#include "shell/DropFileTarget.h"
#include "shell/HotKeySlots.h"
#include "shell/MyStringCollection30.h"
#include "shell/PanelLayout.h"
#include "shell/PanelMessages.h"
#include "shell/ProgramEntry.h"
#include "shell/SettingsStore.h"
#include "platform/bitmap/PxStream.h"

#include <QByteArray>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QDialog;
class TMainWin;
class TMyMultilineInput;
class QColorDialog;
class QFrame;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
namespace x11 {
class THotKeys;
}

class TMainPanel;
class TOverlayBase;
class TEditorCaptureRun;
// The one capture panel while it exists (null before and after).
extern TMainPanel *MainPanel;

// The notification-sound table: number -> wave resource, played only with
// AudioNotification for 0..2, always for 3..5.
struct TNotifySound {
    const char *Resource;
    bool NeedsAudioNotification;
    bool Synchronous;
};
// Null for a number outside 0..5.
const TNotifySound *NotifySoundOf(int number);

// The panel's drop rule for a file: what the first dropped file becomes.
enum class TPanelDropKind { Refused, Pdf, ScreenRecording, Image };
// `exists`: the file is there; the extension is compared upper-cased.
TPanelDropKind PanelDropKindOf(const QString &path, bool exists);
// The ten image extensions the panel and editor open (".JPG" ... ".TGA"), upper case.
const QSet<QString> &PanelImageExts();

class TMainPanel : public QWidget, public TPanelHost {
    Q_OBJECT
public:
    explicit TMainPanel(const TProgramStart &start = {});
    ~TMainPanel() override;

    // ---- What the program entry and the messages need ----
    bool Ready() const override { return IsReady; }
    bool PanelShown() const override;
    void ShowFromNotificationArea() override { TrayIcon1Click(); }
    // Plays notification sound `index` (table above); with `wait` to its end.
    void PlayNotifySound(int index, bool wait) override;
    void PlayNotifySound(int index) { PlayNotifySound(index, NotifySoundOf(index) && NotifySoundOf(index)->Synchronous); }

    // ---- Program-wide state ----
    void SetReady(bool ready) { IsReady = ready; }
    bool Busy = false;         // a capture, tool, dialog or editor runs
    bool SkinDialogUp = false; // the custom skin colour dialog is open
    int WinVersion = -1;
    bool LargeDesktop = false;
    QString StartupFile;
    QString LastHotKeyFailure;
    // Folders, the settings object, the drawing board's settings, the external editors
    // and the ini switches.
    TSettingsStore Store;
    TProgramSettings *Settings() const { return Store.Settings.get(); }
    int PanelWidth = kPanelBaseWidth;
    int PanelHeight = 50;
    QPointer<QWidget> EditorWin;    // the editor window the panel made and shows
    QPointer<QWidget> RulerWin;     // the running screen ruler
    QPointer<QWidget> MagnifierWin; // the running magnifier
    QSet<QString> ImageExts;        // upper case, with the dot
    QSet<QString> ImageAndPdfExts;
    QString FileToOpen;
    // A freshly written dropped file, held open so that it can be read even once its writer
    // renames or removes it; read through the image I/O, never copied into memory.
    std::unique_ptr<TPxFileStream> DroppedStream;
    int64_t DroppedFileSize = 0;
    QDateTime DroppedFileDate;
    bool ByHotKey = false;
    int HotKeySlot = 0;
    // The drawing board merged changes into the picture (cleared when the board shows);
    // the scanner board and the e-mail window refresh their picture by it.
    bool BoardApplied = false;
    int LastPrinterIndex = -1;
    int FrameMetric = -1;
    TMyStringCollection30 *MyStringCollection = nullptr;

    // Opens FileToOpen (or DroppedStream) in a new modal editor window; set by the
    // editor. Without it the panel refuses dropped pictures.
    std::function<void(TMainPanel &)> OpenFileInEditorHandler;

    // ---- Services ----
    // The editor window when it exists and is visible, else the panel.
    QWidget *DialogOwner() const;
    // Centres the form on the monitor that shows the panel (halves to the even pixel).
    void CenterFormOnMonitor(QWidget *form) const;
    // Grows the form's outer size by the difference between wanted and present client size.
    static void SetFormClientSize(QWidget *form, int width, int height);
    // The program's cursors by number (1225 ... 1782); the arrow for an unknown number.
    void LoadCustomCursors();
    static QCursor CustomCursor(int number);
    // The resolution given to new captures.
    int GetCaptureDPI() const;
    // The template's automatic file name from the panel's settings (advances the serial).
    QString MakeAutoFileName() { return ::MakeAutoFileName(*Settings()); }
    // Runs a colour dialog with the user's custom colours (CustomeColors); true when a
    // colour was chosen.
    bool ExecuteColorDialog(QColorDialog &dialog);
    // Shows EditorWin modally with its own taskbar entry under the editor skin, then
    // puts the panel's skin back.
    void ShowEditorModal();
    void ApplySkin();
    void UpdateCloseButtons();
    void LayoutButtonBar();
    void RestartIdleTimer();
    void KeepPanelTopmost();
    void TrimWorkingSet();
    // Back on screen at the laid-out size, above the other windows.
    void ShowPanel();
    void PlacePanelTopmost();
    bool SaveSettings();

    // ---- Handlers ----
    void BntCloseClick();
    void BntMinimizeClick();
    void TrayIcon1Click();
    void MinimizeRAMTimerTimer();
    void FullPreviewTimerTimer(QObject *sender);
    // Shows the file (or DroppedStream) alone in the full-screen viewer.
    void ShowInFullScreenViewer(const QString &file);
    // A dropped picture has somewhere to go: the editor, or the viewer when the setting asks.
    bool CanOpenDroppedImage() const;
    void SkinMenuXClick(int skinNo);
    void SkinMenu5Click();
    void SkinMenuPopup();
    void ResetToUpperRightClick();
    void ResetToLowerRightClick();
    void Exit1Click();

    // ---- Window parts (named as the window definition names them) ----
    QFrame *Panel2 = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *TitleImage = nullptr;
    QToolButton *BntMinimize = nullptr;
    QToolButton *BntClose = nullptr;
    QWidget *TBDock1 = nullptr;
    QWidget *TbToolbar2 = nullptr;
    QToolButton *BntOpenFile = nullptr, *BntActiveWindow = nullptr, *BntWindowObject = nullptr,
                *BntRectangle = nullptr, *BntFreehand = nullptr, *BntFullScreen = nullptr,
                *BntWeb = nullptr, *BntFixed = nullptr, *BntScreenRecorder = nullptr,
                *BntMagnifier = nullptr, *BntPicker = nullptr, *BntRuler = nullptr,
                *OutputList = nullptr, *BntSettings = nullptr;
    QMenu *TrayMenu = nullptr;
    QMenu *SettingsMenuList = nullptr; // the settings button's menu
    QMenu *OutputMenuList = nullptr;   // the output button's menu
    QAction *SkinMenu[6] = {};         // 1..5
    QAction *OpenFileMenu = nullptr, *ScreenRecorderMenu = nullptr, *MagnifierMenu = nullptr,
            *PickColorMenu = nullptr, *RulerMenu = nullptr, *MinimizeMenu = nullptr;
    QSystemTrayIcon *TrayIcon1 = nullptr;
    QTimer *MinimizeRAMTimer = nullptr;
    QTimer *FullPreviewTimer = nullptr;
    QTimer *StartUpTimer = nullptr;
    TDropFileTarget *DropFileTarget = nullptr;

    // The laid-out bar of the present switches.
    TPanelBarLayout BarLayout() const;
    // Skin in force (1..5 as SkinNO gives it) and its style sheet.
    int AppliedSkin() const { return CurrentSkin; }
    // True when the panel cannot hide into a notification area.
    bool TrayAvailable() const;


    // ==== Menus, recent files and launchers (shell/PanelMenus.cpp) ====
    // Full paths, newest first, at most nine; RecentFile1..9 in the settings.
    QStringList RecentFiles;
    // Per recent menu (toolbar, settings submenu, tray) the list text it was built from.
    QString RecentMenuCache[3] = {QStringLiteral("#"), QStringLiteral("#"), QStringLiteral("#")};
    void AddRecentFile(const QString &path);
    void LoadRecentFiles();
    void StoreRecentFiles();
    void ClearRecentFiles();
    void BntOpenFilePopup();
    void OpenFileMenuPopup();
    void OpenFileinEditor1Click();
    // Tag: an index into RecentFiles, or -1 for the clear item.
    void OpenRecentFile(int tag);
    void BrowseFileMenuClick();
    void PasteFromClipboardMenuClick();

    // Output destination (CaptureDestination 0..9).
    void ToEditorMenuClick() { SetDestination(0); }
    void ToClipboardMenuClick() { SetDestination(1); }
    void ToSaveAsMenuClick() { SetDestination(2); }
    void ToAutoSaveMenuClick();
    void ToPrinterMenuClick() { SetDestination(4); }
    void ToEmailMenuClick() { SetDestination(5); }
    void ToWordMenuClick() { SetDestination(6); }
    void ToPowerPointMenuClick() { SetDestination(7); }
    void ToFTPMenuClick();
    void ToDrawMenuClick() { SetDestination(9); }
    void UpdateOutputMenu();
    void OutputListPopup();
    void TrayMenuPopup();
    void CaptionMenuClick();
    void EffectsMenuClick();
    void IncludeMouseMenuClick();
    void PrevEditorMenuClick();
    bool CheckFTPServer();

    // Dialogs and documents.
    void ShowSettingsDialog(int page);
    void SettingsMenuClick() { ShowSettingsDialog(0); }
    void AboutMenuClick();
    void MenuHelpClick();
    void MenuTutorialClick();
    void ExitMenuClick();
    void BntScreenRecorderClick();

    // Screen tools and document windows.
    void MagnifierMenuClick(QObject *sender = nullptr);
    void RunMagnifier();
    void PickColorMenuClick(QObject *sender = nullptr);
    void RunColorPicker();
    void RulerMenuClick();
    void ConvertToPDFMenuClick();
    void AcquireMenuClick();

    // Window hooks: each window's own code sets its hook, and the panel's items for it
    // are enabled from then on. The panel's frame around them (busy flag, hiding, owner,
    // taskbar entry, the editor's modal flag) is the panel's.
    // The settings dialog opened on page 0 (first), 1 (automatic save) or 2 (FTP),
    // created with `owner` as parent; the panel shows it modally and frees it.
    std::function<QDialog *(QWidget *owner, int page)> MakeSettingsDialog;
    // The caption settings and the edge and watermark dialogs, as above.
    std::function<QDialog *(QWidget *owner)> MakeCaptionSettings;
    std::function<QDialog *(QWidget *owner)> MakeEdgeSettings;
    // The magnifier over a frozen desktop; returns when it closes.
    std::function<void(TMainPanel &)> MagnifierHook;
    // The colour picker over a fresh snapshot, again while it asks for another pick.
    std::function<void(TMainPanel &)> ColorPickerHook;
    // The screen ruler with `owner` as parent; the panel shows it modally and frees it.
    std::function<QWidget *(QWidget *owner)> MakeScreenRuler;
    // The images-to-PDF window and the scanner board, without owner.
    std::function<QWidget *()> MakeConvertToPDFWin;
    std::function<QWidget *()> MakeScanBoard;
    // The editor's commands a new editor window runs for the panel: its open dialog and
    // its paste (true when an image arrived), and its own recent-file handling.
    std::function<bool(TMainWin &)> EditorOpenCommand;
    std::function<bool(TMainWin &)> EditorPasteCommand;
    std::function<void(TMainWin &, int tag)> EditorOpenRecent;
    // The panel's information and question boxes; tests answer them here.
    std::function<int(const QString &, QMessageBox::Icon, QMessageBox::StandardButtons)> PanelMessageHook;
    int PanelMessage(const QString &text, QMessageBox::Icon type = QMessageBox::Information,
                     QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // Opens a document or address with the desktop's handler; tests watch it here.
    std::function<bool(const QString &)> ShellOpenHook;
    bool PanelShellOpen(const QString &pathOrUrl);
    // The same, and the information message `noHandlerText` when the desktop has no program
    // for it (then, or later when its handler gives up at once).
    bool PanelShellOpen(const QString &pathOrUrl, const QString &noHandlerText);
    // The screen recorder lies beside the program; its command is off without it.
    bool RecorderPresent() const;

    // The menu items (toolbar output list, tray output submenu by destination number).
    QAction *DestinationMenu[10] = {};  // ToEditorMenu ... ToDrawMenu
    QAction *DestinationPopup[10] = {}; // ToEditorPopup ... ToDrawPopup
    QAction *CaptionMenu = nullptr, *EffectsMenu = nullptr, *IncludeMouseMenu = nullptr, *PrevEditorMenu = nullptr;
    QAction *CaptionPopup = nullptr, *EffectsPopup = nullptr, *IncludeMousePopup = nullptr, *PrevEditorPopup = nullptr;
    // The three recent-file menus: toolbar BntOpenFile, settings OpenFileMenu, tray OpenFileinEditor1.
    QMenu *RecentMenus[3] = {};
    QAction *OpenFileItems[3] = {}, *PasteItems[3] = {};
    QAction *TrayCaptureItems[7] = {};
    QAction *OutputDestination1 = nullptr, *OpenFileinEditor1 = nullptr, *ScreenRecorder1 = nullptr,
            *ScreenMagnifier1 = nullptr, *PickScreenColor1 = nullptr, *ScreenRuler1 = nullptr, *Acquire1 = nullptr,
            *ConvertPDFfile1 = nullptr, *Settings1 = nullptr, *PanelToMainScreen = nullptr, *Exit1 = nullptr;
    QAction *SettingsMenu = nullptr, *MenuHelp = nullptr, *MenuTutorial = nullptr, *AcquireMenu = nullptr,
            *ConvertToPDFMenu = nullptr, *AboutMenu = nullptr, *ExitMenu = nullptr;
    // Connects the menu items once the capture commands are connected.
    void InitPanelMenus();
    // Enables the launcher items whose window exists (hook set) or whose command works.
    void UpdateLauncherItems();
    // ==== end of the menus block ====

    // ==== Capture road, grabs and drivers (capture/PanelCapture.cpp, PanelGrab.cpp) ====
    // The last caption band stamped.
    struct TCaptionBandState {
        QString Text;
        int HeightBefore = 0;
        int HeightAfter = 0;
        bool AtBottom = false;
    };
    bool PanelWasVisible = false;
    bool CapturedWithoutOverlay = false;
    uint32_t PrevForegroundWnd = 0; // X window id, 0: none
    bool OutputFolderOpened = false;
    QString OpenAfterOutput;
    QString CaptionText;
    // The caption question was answered with an empty text: the band carries the
    // information line only (CaptionText stays empty).
    bool CaptionAcceptedEmpty = false;
    // Runs just before the caption input dialog is shown; tests answer it here.
    std::function<void(TMyMultilineInput &)> CaptionInputHook;
    bool HasCaptionAnswer() const { return CaptionAcceptedEmpty || !CaptionText.isEmpty(); }
    TCaptionBandState CaptionBand;
    TLastCaptureInfo LastCaptureInfo;
    TClipRegions ClipRegions;
    TRGB EffectKeyColor = kEffectKeyColor;
    x11::TPoint CursorDrawnAt;
    // The editor window of the capture on its way (EditorWin is its window).
    std::unique_ptr<TCaptureEditor> CaptureEditor;
    // Makes the editor window for a capture; tests put their own here.
    std::function<std::unique_ptr<TCaptureEditor>()> MakeCaptureEditor = MakeEditorForCapture;
    // Captures have an editor to go to; the capture commands are enabled only then.
    bool CaptureEditorReady = CaptureEditorAvailable();
    // Routing's re-entrance guard (the EditorTimer's Tag).
    int EditorTimerTag = 0;
    // Shows the capture road's error messages; tests read them here instead of a box.
    std::function<void(const QString &)> CaptureMessageHook;
    void ShowCaptureMessage(const QString &text);
    QAction *CaptureActiveWindow1 = nullptr, *CaptureFullScreen1 = nullptr, *LastCapture1 = nullptr;
    QAction *CaptureRectangleRegion1 = nullptr;
    QAction *CaptureWindowObject1 = nullptr;
    QAction *CaptureScrollingWebPage1 = nullptr;
    QAction *CaptureFixedRegion1 = nullptr;
    QAction *CaptureFreehandRegion1 = nullptr;

    // Commands (panel button, tray item and hot key).
    void BntActiveWindowClick(QObject *sender = nullptr);
    void BntFullScreenClick(QObject *sender = nullptr);
    void LastCapture1Click(QObject *sender = nullptr);
    void BntRectangleClick(QObject *sender = nullptr);
    void BntWindowObjectClick(QObject *sender = nullptr);
    void BntWebClick(QObject *sender = nullptr);
    void BntFixedClick(QObject *sender = nullptr);
    void BntFreehandClick(QObject *sender = nullptr);
    // The road every capture command takes: the editor's own command when the editor is
    // up, else busy, hide, delay, driver, then AfterCapture. The overlay commands call
    // it with their driver.
    void RunCaptureCommand(TCaptureMode mode, QObject *sender, QAction *trayItem,
                           const std::function<void()> &driver, bool withoutOverlay);
    // Drivers: leave the result in CaptureEditor/EditorWin, null when nothing was captured.
    void CaptureFullScreen();
    void CaptureActiveWindow();
    // The overlay drivers (capture/PanelOverlayCapture.cpp).
    void CaptureRectangle();
    void CaptureWindowObject();
    // The scrolling capture (capture/PanelScrollCapture.cpp).
    void CaptureScrollingWindow();
    void CaptureFixedRegion();
    void CaptureFreehand();
    // The overlay drivers' common run: the overlay `make` gives is given the desktop grab,
    // `prepare` runs on it (may be empty), queued input is dropped when `discardInput`, and
    // the chosen picture goes to the editor.
    void RunOverlayCapture(const std::function<std::unique_ptr<TOverlayBase>()> &make,
                           const std::function<void(TOverlayBase &)> &prepare, bool discardInput);
    // The repeat command's grab, from the desktop grab to the loaded editor.
    void RepeatLastCapture();
    // An editor's own capture on its way (capture/EditorCapture.cpp): the drivers leave
    // their picture there instead of in a new editor. Null while the panel captures.
    TEditorCaptureRun *HostedCapture = nullptr;
    // A driver's way out after a failure: no new editor (an editor hosting the capture
    // only loses the unfinished picture).
    void DropUnfinishedCapture();

    // Pipeline services.
    bool IsEditorActive() const;
    void WaitForMenuToClose();
    void HidePanelForCapture(bool force, bool quick);
    void WaitBeforeCapture();
    void RememberForegroundWindow();
    void RestoreForegroundWindow();
    void ReassertPanelTopmost();
    void ActivateByCornerClick();
    void AfterCapture();
    void EditorTimerTimer();
    // A new editor window holding the finished picture (capture sound first); false,
    // after telling the user, when it could not be made.
    bool HandOverToEditor(TPxBitmap &&bitmap);
    // Decoration steps; the decoration engine and the caption band plug in here.
    // Decorates a capture as the settings say; `noTornEdge` leaves the torn edges out
    // (freehand regions never get them) without touching the settings.
    void ApplyAutoEffects(TPxBitmap &bitmap, bool force, bool noTornEdge = false);
    void AskCaptionText(bool ownTaskbarButton, bool always, bool reuseLast);
    void StampCaption(TPxBitmap &bitmap, bool force);
    void ResetCaptionState() { CaptionBand = {}; }
    // The commands that work now are enabled (buttons and tray items).
    void UpdateCaptureCommands();
    // The capture commands' connections; run once the window and menus exist.
    void InitCaptureCommands();
    // The magnifier, colour picker and ruler hooks and their hot-key slots.
    void InitScreenTools();

    // Grabs and shapes (desktop-relative device pixels). False on a failed grab.
    bool GrabDesktop(TPxBitmap &bitmap, bool drawCursor);
    bool GrabCurrentMonitor(TPxBitmap &bitmap, bool drawCursor, x11::TRect &monitorRect);
    void DrawMouseCursor(TPxBitmap &bitmap, int offsetX, int offsetY);
    void ClearClipRegions() { ClipRegions.Clear(); }
    void RememberDesktopRect();
    bool IsDesktopUnchanged() const;
    bool LastWindowSetExists() const { return LastCaptureInfo.LastWindowSetExists(); }
    // Fill colour of a shaped capture by the effect settings.
    TRGB ShapeFillColor(bool fadeEdgeCounts) const;
    bool RegrabLastWindow(TPxBitmap &bitmap);
    bool RegrabWindowSet(TPxBitmap &bitmap);
    bool RegrabFreehand(TPxBitmap &bitmap);
    bool RegrabRectangle(TPxBitmap &bitmap);
    // ==== end of the capture block ====

    // ==== Global hot keys (shell/PanelHotKeys.cpp) ====
    // The command a slot's key runs: `panelCommand` while the panel is idle (with the
    // CaptureTimer as sender, or none for slots 9 and 11), `editorCommand` while an editor
    // is up (in front and free; for slots 7 and 8 merely open). A slot without a panel
    // command holds no key. Filling a slot while the keys are in force registers again.
    void SetHotKeyCommand(int slot, std::function<void(QObject *sender)> panelCommand,
                          std::function<void()> editorCommand);
    bool HasHotKeyCommand(int slot) const;
    // Takes the keys of every slot with a key and a command; lists the refused ones in
    // LastHotKeyFailure and, with `showMessage`, shows that list at once. Also puts the
    // keys into the button hints and beside the menu items.
    void RegisterHotKeys(bool showMessage);
    void UnregisterHotKeys();
    // Slot 1..11 holds its key on the desktop now.
    bool HotKeyRegistered(int slot) const;
    // At the last registration slot 1..11 could not take its key: another program holds
    // it (the window manager, often). Kept while the keys are released for a while.
    bool HotKeyTaken(int slot) const;
    // A registered combination was pressed.
    void WMHotKey(unsigned modifiers, unsigned virtualKey);
    void CaptureTimerTimer();
    // The notification-area item of slot 1..11 (null when the menu has none).
    QAction *HotKeyTrayItem(int slot) const;
    QTimer *CaptureTimer = nullptr;
    // 0 idle, 1 a panel command started by a key runs, 2 an editor command does.
    int CaptureTimerTag = 0;
    // ==== end of the hot-key block ====

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetDestination(int destination);
    // Runs a window the panel launches modally (a dialog's exec, else until it hides).
    int RunLaunched(QWidget *window, bool ownTaskbarEntry);
    // The caption and edge dialogs: the panel as owner, busy meanwhile.
    void RunSettingsWindow(const std::function<QDialog *(QWidget *owner)> &make);
    // Pictures into a new editor: the frame around `fill`, which gets the new window and
    // returns true when it holds a picture to show.
    void RunNewEditor(const std::function<bool(TMainWin &)> &fill, bool clearCaptureState, bool hideFirst);
    void BuildWindow();
    void BuildMenus();
    void PlaceAtCreation();
    void ShowMinimizeTip();
    void TitleImageMouseDown(QMouseEvent *e);
    void TitleImageMouseMove(QMouseEvent *e);
    void TitleImageMouseUp(QMouseEvent *e);
    void ResetPosition(bool lowerRight);
    void HideToTray();
    void RestoreFromTray();
    void DropFileTargetEnter(TDropTargetEvent &e);
    void DropFileTargetDragOver(TDropTargetEvent &e);
    void DropFileTargetDrop(TDropTargetEvent &e);
    void StartUpTimerTimer();
    void ApplyPanelFlags(bool taskbarEntry);

    bool IsReady = false;
    int CurrentSkin = 1;
    bool Dragging = false;
    QPoint DragStart;
    TTitleMenuGate TitleMenuGate;
    QElapsedTimer Clock;
    int64_t AltF4Time = INT64_MIN / 2;
    int64_t SessionEndSaveTime = INT64_MIN / 2;
    bool MinimizedNoTray = false;
    bool ExitRequested = false;
    QSize LaidOutSize() const { return {PanelWidth, PanelHeight}; }
    int64_t Now() const { return Clock.elapsed(); }

    void InitHotKeys();
    void ShowHotKeysInCommands();
    struct THotKeyCommand {
        std::function<void(QObject *)> Panel;
        std::function<void()> Editor;
    };
    THotKeyCommand HotKeyCommands[kHotKeySlotCount + 1];
    int HotKeyIds[kHotKeySlotCount + 1] = {};
    bool HotKeysTaken[kHotKeySlotCount + 1] = {};
    x11::THotKeys *HotKeys = nullptr;
    bool HotKeysInForce = false;
};

// Makes the capture panel for the program entry.
std::unique_ptr<TPanelHost> CreateMainPanelWindow(const TProgramStart &start);
