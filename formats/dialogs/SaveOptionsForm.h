#pragma once
// "文件格式选项": the save options of one image format with a live trial save beside the
// picture, opened by the image I/O component's options command.

#include "formats/dialogs/SaveOptionsLogic.h"
#include "formats/dialogs/TrialSave.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class TPicIO;
class TPicView;
class TPreviewPair;

class TSaveOptionsForm : public QDialog {
    Q_OBJECT
public:
    // `io` holds the parameters to edit and the picture (24-bit or 1-bit) to try them on.
    TSaveOptionsForm(QWidget *owner, TPicIO &io);
    ~TSaveOptionsForm() override;

    // Stores the page flags; false when they are exactly 2 and the file type has no page.
    bool SelectPages(int flags);
    // The compact height of the image I/O component's simplified dialogs.
    void ApplySimplifiedSizing();

    // Preview
    TPicView *Pic1 = nullptr, *Pic2 = nullptr, *Pic3 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *ZoomLabel = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QLabel *SizeBefore = nullptr, *SizeAfter = nullptr;
    QToolButton *BntOverPreview = nullptr, *BntLargePreview2 = nullptr, *BntOriginalSize = nullptr,
                *BestFit = nullptr, *BntZoomIn = nullptr, *BntZoomOut = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    // Pages
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheetJPEG1 = nullptr, *TabSheetTIFF1 = nullptr, *TabSheetGIF1 = nullptr, *TabSheetBMP1 = nullptr,
            *TabSheetPCX1 = nullptr, *TabSheetPNG1 = nullptr, *TabSheetTGA1 = nullptr;
    QSlider *TrackBar13 = nullptr;
    QSpinBox *Edit22 = nullptr; // its arrows are the quality's up-down control
    QLabel *OriginalQuality = nullptr;
    QGroupBox *GroupBox5 = nullptr, *GroupBox3 = nullptr;
    QComboBox *ComboBox13 = nullptr, *ComboBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr, *CheckBox3 = nullptr;
    QComboBox *ComboBox4 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr;
    QComboBox *ComboBox5 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QComboBox *ComboBox7 = nullptr, *ComboBox6 = nullptr;
    QComboBox *ComboBox9 = nullptr, *ComboBox8 = nullptr;
    QComboBox *ComboBox10 = nullptr, *ComboBox11 = nullptr, *ComboBox12 = nullptr;
    QCheckBox *CheckBox6 = nullptr;
    QComboBox *ComboBox14 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    // Outside the pages
    QLabel *Tips = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *BntReset = nullptr, *BntLargePreview1 = nullptr;
    QTimer *MouseInteractTimer = nullptr, *UpdateTimer = nullptr;

    // State
    TSaveOptionsWork Work;
    int PageFlags = 0;
    int64_t SourceSize = 0, NewSize = 0;
    uint8_t MonoConversion = 1;
    bool Ready = false, Activated = false;
    // The file the newest finished trial wrote (empty when it failed).
    std::vector<uint8_t> LastTrialData;
    TPreviewPair *Pair = nullptr;

    TSaveOptionsPage ActivePage() const;
    void FormActivate();
    void LoadPageSettings();
    void ShowPageSettings();
    // Stops the pending trial; with `on` arms it again, 1000 ms for the quality controls.
    void SchedulePreview(bool on, bool slow);
    void UpdatePreview();
    // Runs a scheduled trial now and waits for the running one, events flowing.
    void WaitForTrial();
    void Button1Click();
    void BntResetClick();
    void BntLargePreview1Click();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    void BuildPages();
    void OptionChanged(QObject *sender);
    void TrialFinished(TTrialResult r);
    void ShowNewSize();
    void SetSpeedButtonsEnabled(bool on);

    TPicIO &IO_;
    const TPxBitmap *Source_ = nullptr;
    std::unique_ptr<TTrialWorker> Worker_;
    uint64_t Generation_ = 0;
    std::vector<uint8_t> ExifSegment_;
    QString Label1Caption_;
    bool Shown_ = false;
};

// Installs the dialog as the image I/O component's options dialog.
void InstallSaveOptionsDialog();
bool RunSaveOptionsDialog(TPicIO &io, int pages);
