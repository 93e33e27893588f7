#pragma once
// The scanner board: pages scanned into a strip of thumbnails, the chosen page in a large
// view to zoom, straighten, turn, crop, clean and annotate, and the save of all pages as
// counted image files or one multi-page document. Optional simulated duplex: after the
// fronts the user turns the stack over and the backs are put between them.

#include "editor/DrawingList.h"
#include "output/ScanSave.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/scan/Scanner.h"
#include "shell/MyStringCollection30.h"

#include <QDialog>
#include <QMessageBox>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QToolButton;
class TForegroundKeeper;
class TPicThumbView;
class TPicView;
class TProgramSettings;

// One scanned page: its current bitmap, the page as scanned (kept at its first change),
// and whether a save wrote it.
struct TScanObject {
    TPxBitmap Bitmap;
    std::unique_ptr<TPxBitmap> Unedited;
    bool Saved = false;
};

// Pages of this many bytes and more keep their pixels in a temporary file.
inline constexpr size_t kScanFileBackedBytes = 5120000;
// A copy of the bitmap whose pixels live in a temporary file when they are large.
TPxBitmap ScanPageCopy(const TPxBitmap &src);

// Where the pages of a duplex pass go.
struct TScanDuplex {
    bool Pass = false;
    int Order = 0;  // 0 cancelled, 1 in order, 2 reverse
    int Base = 0;
    int Cursor = 0;
    int First = 0;  // position of the first page of this scan: a reverse pass never goes before it
    // Starts the backs' pass after the fronts: `before` pages before the scan, `now` after.
    void Begin(int order, int before, int now);
    // Position of the next page among `count` pages (count: append), cursor moved on.
    int Place(int count);
};

// Rules of the board that need no window.
int ScanZoomModeOfSetting(int stored);                        // a stored 1 starts as 0
// The window's size on `monitor` from the stored size; `client` tells whether it is the
// client area's size. `maximized` when the monitor is narrow or the setting says so.
QSize ScanBoardWindowSize(int storedW, int storedH, const QRect &monitor, bool &client);
bool ScanBoardMaximized(const QRect &monitor, bool winMaxSetting);
double ScanFitWidthZoom(int viewWidth, int imageWidth);       // at most 5000
// The zoom of digit key d (1..9) when `current` is shown: 0 means "fit".
double ScanDigitZoom(int digit, double current);
// "W x H", cut to 124 pixels and ended with "..." when wider than 130.
QString ScanThumbLabel(int width, int height, const std::function<int(const QString &)> &textWidth);
// The sum of the UTF-8 bytes of a list entry.
int ScannerNameChecksum(const QString &name);
// The entry whose checksum is `id`, else 0.
int ScannerIndexOfID(const QStringList &names, int id);

class TScan_Board : public QDialog {
    Q_OBJECT
public:
    explicit TScan_Board(TProgramSettings &settings, QWidget *parent = nullptr);
    ~TScan_Board() override;

    TMyStringCollection30 MyStringCollection;

    // Stand-ins for the user in tests.
    // Message boxes: the answer (a QMessageBox button); `checked` in and out.
    static std::function<int(const QString &text, QMessageBox::Icon, QMessageBox::StandardButtons,
                             const QString &checkText, bool &checked)> MessageHook;
    // The duplex question: 0 cancel, 1 in order, 2 reverse.
    static std::function<int(TScan_Board &)> DuplexHook;
    // The scan options dialog: true to scan (the values may be changed).
    static std::function<bool(TScan_Board &, scan::TOptionValues &)> SourceDialogHook;
    // The save dialog, shown: the hook sets the controls and presses OK or Cancel.
    static std::function<void(TScan_Board &)> SaveDialogHook;
    // The folder chooser's answer.
    static std::function<QString()> BrowseHook;
    // Options set after the dialog's, for every scan (a device's own test options).
    static scan::TOptionValues ExtraScanOptions;
    // The pause after each page, ms.
    static int PagePauseMs;

    // Handlers.
    void FormShow();
    void ScannerListClick();
    void BntScanClick();
    void AcquirePage(const scan::TScannedPage &page, bool extracted = false);
    int AskDuplexOrder();
    void ShowPage(int position, bool applyZoom, bool force);
    void StorePendingEdit();
    void BntUndoClick();
    void BntRedoClick();
    void BntFitClick();
    void Bnt100Click();
    void BntFitWidthClick();
    void BntZoomInClick();
    void BntZoomOutClick();
    void DigitZoom(int digit);
    void BntDeleteClick(bool ask = true);
    void MenuDeleteAllClick();
    void MenuSelectAllClick();
    void BntDrawClick();
    void BntCloseClick();
    // Page edits.
    void BntDeskewClick();
    void BntLeftClick();
    void BntRightClick();
    void RotateSelectedPages(bool left);
    void DeskewSelectedPages();
    void BntCropClick();
    void BntEraseClick();
    void BntBlurClick();
    void BntCutClick();
    void BntCopyClick();
    void BntNewClick();
    // Saving.
    void BntSaveClick();
    void BntOKClick();
    void BntCancelClick();
    void FormatListChange();
    void NumEdChange();
    void BntBrowserClick();
    void BntOpenClick();
    void SavePages();

    // State.
    int PageCount() const;               // thumbnails
    TScanObject *Record(int position);   // null for an empty slot or a bad position
    bool HasUnsavedPages() const;
    void UpdateToolbar();
    void UpdateUndoButtons();
    void UpdateSelectionButtons();
    int Message(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                const QString &checkText = {}, bool *checked = nullptr);

    bool Scanning = false;
    int CurrentPosition = -1;
    int CurrentRecord = -1;
    bool PendingEdit = false;
    int ZoomMode = 0;
    int PageDpi = 300;
    bool DialogUp = false;
    QString SavedCaption;
    TDrawingList Drawings;
    TScanDuplex Duplex;
    int LastScanStatus = 0;   // the status the last acquisition ended with
    std::vector<std::unique_ptr<TScanObject>> Pages;
    TScanSaveChoices SaveChoices;
    QString OutputFolder;
    QString BaseName;
    std::vector<bool> PagesToSave;
    TScanSaveResult LastSave;
    bool SaveConfirmed = false;
    QString LastReport;

    TPicThumbView *MView = nullptr;
    QWidget *Panel6 = nullptr;
    QToolButton *BntLeft = nullptr, *BntRight = nullptr, *BntDeskew = nullptr, *BntCrop = nullptr,
                *BntErase = nullptr, *BntBlur = nullptr, *BntNew = nullptr, *BntDraw = nullptr,
                *BntCopy = nullptr, *BntZoomIn = nullptr, *BntZoomOut = nullptr, *Bnt100 = nullptr,
                *BntFit = nullptr, *BntFitWidth = nullptr, *BntDelete = nullptr, *BntClear = nullptr;
    TPicView *Pic = nullptr;
    QProgressBar *PBar = nullptr, *SavePBar = nullptr;
    QLabel *ZoomTxt = nullptr;
    QPushButton *BntUndo = nullptr, *BntRedo = nullptr;
    QLabel *ScannerLabel = nullptr;
    QComboBox *ScannerList = nullptr;
    QPushButton *BntScan = nullptr, *BntSave = nullptr, *BntClose = nullptr;
    QCheckBox *ChkDuplex = nullptr;
    QMenu *PopupMenu1 = nullptr;
    int PopupTag = 0;
    QTimer *SelectionTimer = nullptr;
    TForegroundKeeper *SetForegroundTimer = nullptr;

    // The save dialog's controls (OKPanel).
    QWidget *OKPanel = nullptr;
    QDialog *OKWin = nullptr;
    QComboBox *FormatList = nullptr, *JPEGQList = nullptr, *PDFQList = nullptr, *TIFFQList = nullptr,
              *JPEGQList2 = nullptr;
    QLabel *PNGQuality = nullptr, *Label11 = nullptr;
    QCheckBox *ChkMultiPage = nullptr, *ChkSkip = nullptr, *ChkCounter = nullptr;
    QLineEdit *FilenameEd = nullptr, *LocationEd = nullptr;
    QSpinBox *StartUD = nullptr, *IncUD = nullptr, *NumUD = nullptr;
    QPushButton *BntBrowser = nullptr, *BntOpen = nullptr, *BntOK = nullptr, *BntCancel = nullptr;

    scan::TScanner &Scanner() { return *Scanner_; }
    std::vector<scan::TScanDevice> Devices;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool event(QEvent *e) override;
    void reject() override;

private:
    void BuildControls();
    void BuildSavePanel();
    void LoadSaveControls();
    void ReadSaveControls();
    bool PicKeyDown(QKeyEvent *e);
    bool MViewKeyDown(QKeyEvent *e);
    bool CommonKey(QKeyEvent *e);
    void ShowPopup(int tag, const QPoint &global);
    void ApplyZoom();
    void SetZoomText();
    void RefreshThumb(int position);
    void KeepUnedited(TScanObject &r);
    int Acquire();
    void PlaceProgress();
    void FormClose();
    void SelectionTimerTimer();
    void ThumbsMoved();
    bool Closed_ = false;
    bool Shown_ = false;
    TProgramSettings *S_ = nullptr;
    std::unique_ptr<scan::TScanner> Scanner_;
    int ProgressBase = 0;
    int LastInc_ = 1;
};
