#pragma once
// The print window: printer, orientation, margins and their unit, size mode and place on
// the page, copies and range, gamma, a one-line header and the footer items, with a live
// preview of the page and page navigation when a long picture is split. Every choice is
// kept in the settings between runs.

#include "output/PrintCanvas.h"
#include "output/PrintLayout.h"

#include <QDateTime>
#include <QDialog>
#include <QMessageBox>

#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;
class QToolButton;
class TPicView;
class TProgramSettings;
class TUpDown;

// True when a printer can be selected.
bool HasPrinter();

class TPrintWindow : public QDialog {
    Q_OBJECT
public:
    TPrintWindow(QWidget *owner, TProgramSettings &settings);
    ~TPrintWindow() override;

    // The texts of the window's messages.
    static const QString kInvalidCopies;  // "份数无效！"
    static const QString kPrintFailed;    // "打印失败！"
    static const QString kNoHeader;       // "（无页眉）"
    static const QString kJobTitle;       // "Brisklane Capture"

    // Answers the message boxes instead of the user when set (tests).
    using TMessageFunc = std::function<int(QWidget *, const QString &, QMessageBox::Icon)>;
    static TMessageFunc MessageHook;
    // Prints into this printer instead of the selected queue when set (tests print to PDF
    // files); the window never owns it.
    static QPrinter *PrinterOverride;
    // The printer that the window prints with: the override, else the program's one
    // printer object for the queue chosen last; null without printers.
    static QPrinter *CurrentPrinter();
    // The queue index the program's printer object belongs to (-1: none yet).
    static int CurrentPrinterIndex();

    // The caller puts the picture here with its resolution before showing.
    TPicView *TempPic = nullptr;
    TPicView *TempPicDiv = nullptr;
    TPicView *PicView1 = nullptr;
    bool Printed = false;

    // ---- State ----
    bool Ready = false;
    bool Busy = false;
    bool AppWasActive = false;
    QDateTime Stamp;
    QString UserName;
    int Unit = 2; // 2 inches, 3 centimetres
    // The last layout pass.
    TPrintDecision Layout;

    // ---- Handlers ----
    void FormShow();
    void FormActivate();
    void FormClose();
    void printpreview();
    void SelectPrinterByIndex(int index);
    void Printer_ListChange();
    void BntSetupClick();
    void ComboBox2Change();
    void BntResetClick();
    void BntPrintClick();
    void CheckerTimerTimer();
    void UpdateHeaderTimerTimer();
    // 0 first, 1 previous, 2 next, 3 last page.
    void GoToPage(int how);
    void PageListChange();
    // One step of a spin button: `which` 1..8 as the edits are numbered, `dir` +1 or -1.
    void StepValue(int which, int dir);
    void HeaderTxtEnter();
    void HeaderTxtExit();
    void HeaderTxtChange();
    void AlignButtonClick(QAbstractButton *button);
    void BoldButtonClick();

    // The job (run by BntPrintClick with Busy set).
    void PrintPages();
    // Header and footer of page n on the printer page `box` (device pixels at resX).
    void DrawHeaderFooter(QPainter &p, const QRect &box, int resX, const TPrintMargins &m, int page);
    // A header is set: its trimmed text is not empty and not the placeholder.
    bool HeaderSet() const;

    // ---- Controls ----
    QComboBox *Printer_List = nullptr;
    QPushButton *BntSetup = nullptr;
    QGroupBox *MarginGroup = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
              *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr;
    TUpDown *UpDown1 = nullptr, *UpDown2 = nullptr, *UpDown3 = nullptr, *UpDown4 = nullptr, *UpDown5 = nullptr,
            *UpDown6 = nullptr, *UpDown7 = nullptr, *UpDown8 = nullptr;
    QToolButton *SpeedButton[10] = {}; // 1..9
    QButtonGroup *GridGroup = nullptr;
    QRadioButton *ChkAutoSize = nullptr, *ChkFitToPage = nullptr, *ChkFitToWidth = nullptr,
                 *ChkFitToHeight = nullptr, *ChkSpecifiedSize = nullptr;
    QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    QCheckBox *ChkAspectRatio = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QRadioButton *RadPortrait = nullptr, *RadLandscape = nullptr;
    QRadioButton *ChkAllPages = nullptr, *ChkCurrentPage = nullptr;
    QGroupBox *GroupBox8 = nullptr;
    QScrollBar *PageList = nullptr;
    QLabel *PageSN = nullptr;
    QToolButton *BntPrev = nullptr, *BntNext = nullptr;
    QLineEdit *HeaderTxt = nullptr;
    QWidget *HeaderBar = nullptr;
    QToolButton *LeftAlign = nullptr, *CenterAlign = nullptr, *RightAlign = nullptr, *BoldButton = nullptr;
    QCheckBox *ChkUserName = nullptr, *ChkPageNumber = nullptr, *ChkPageDate = nullptr, *ChkPageTime = nullptr;
    QPushButton *BntPrint = nullptr, *ButtonCancel = nullptr, *BntReset = nullptr;
    QLabel *Label11 = nullptr;
    QProgressBar *PBar = nullptr;
    QTimer *CheckerTimer = nullptr;
    QTimer *UpdateHeaderTimer = nullptr;

    // The page setup of the controls in inches; `preview`: gamma 0 counts as 0.0001.
    TPrintSetup ReadSetup(bool preview) const;
    // The printer page of the current printer (empty without one).
    static TPrinterPage PrinterPage();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void BuildWindow();
    void FillPrinterList();
    void LoadSettings();
    void StoreSettings();
    void SetUnitLabels();
    void EnableSizeEdits();
    void ShowHeaderPlaceholder();
    void UpdatePageList(const TPrintDecision &d);
    void ArrangePageList(int how);
    void LayoutPreviewGroup();
    void DrawMockText(QImage &img, double scale, const TPrintMargins &m, int page);
    int Message(const QString &text, QMessageBox::Icon icon);
    bool EditHasFocus(bool withHeader) const;
    double UnitFactor() const { return ComboBox2Index() == 0 ? 1.0 : 1.0 / 2.54; }
    int ComboBox2Index() const;
    int GridButtonDown() const;
    int SizeModeChecked() const;

    TProgramSettings *Settings_ = nullptr;
    QSize GroupSize_;
    QPoint GroupPos_;
    int GroupTag_ = 0; // 0 no page list, 1 vertical, 2 horizontal
    int PageListTag_ = 0;
    int PrinterListTag_ = 0;
    bool Shown_ = false;
    bool Activated_ = false;
    bool Closed_ = false;
    int LastUnitIndex_ = 0;
};
