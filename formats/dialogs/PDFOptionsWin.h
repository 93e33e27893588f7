#pragma once
// The PDF page setup: page size, encoding, grey, margins, orientation, centring and footer
// items of a TIOParams, with a preview of the composed page (page by page for a long
// picture) when the parameters belong to a picture. Nothing is written to the parameters
// before "确定".

#include "output/PdfPageLayout.h"

#include <QDateTime>
#include <QDialog>
#include <QRect>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;
class QToolButton;
class TIOParams;
class TPicIO;
class TPicView;
class TPxView;
class TUpDown;

class TPDFOptionsWin : public QDialog {
    Q_OBJECT
public:
    explicit TPDFOptionsWin(QWidget *parent = nullptr);
    ~TPDFOptionsWin() override;

    // Set by the caller before showing; read back when Accepted.
    TIOParams *Params = nullptr;
    bool Accepted = false;
    // The view of the picture behind Params (its I/O component's attached view), if any.
    TPxView *PreviewView = nullptr;
    bool HasPreview = false;
    bool Ready = false;
    QDateTime Stamp;
    int PageCount = 1;
    // The last composed page's area between the margins, in page pixels.
    QRect MarginBox;
    // What the last marks showed: the box in view coordinates and the mock footer texts.
    QRect LastBox;
    QStringList LastMockTexts;

    void FormShow();
    void RefreshPreview();
    // Schedules a refresh after `ms` milliseconds.
    void SchedulePreview(int ms);
    void StepMargin(int which, int dir);
    void GoToPage(int how); // 0 first, 1 previous, 2 next, 3 last
    void BntOKClick();
    void BntResetClick();
    // The options of the controls.
    TPdfPageOptions ReadOptions() const;

    QComboBox *PageSizeList = nullptr;
    QLabel *PageSizeTxt = nullptr;
    QComboBox *QualityList = nullptr;
    QCheckBox *ImgGray = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    TUpDown *UpDown1 = nullptr, *UpDown2 = nullptr, *UpDown3 = nullptr, *UpDown4 = nullptr;
    QRadioButton *PDF_Portrait = nullptr, *PDF_Landscape = nullptr;
    QCheckBox *PosCentered = nullptr;
    QCheckBox *ChkShowPageN = nullptr, *ChkShowDate = nullptr, *ChkShowTime = nullptr;
    QGroupBox *PreviewGroup = nullptr;
    TPicView *Pic = nullptr;
    QLabel *NoPreviewTip = nullptr;
    QScrollBar *PageList = nullptr;
    QLabel *PageSN = nullptr;
    QToolButton *BntPrev = nullptr, *BntNext = nullptr;
    QPushButton *BntOK = nullptr, *ButtonCancel = nullptr, *BntReset = nullptr;
    QTimer *UpdateTimer = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void BuildWindow();
    void UpdatePageSizeText();
    void UpdateControlStates();
    void ArrangePageList(bool shown);
    void DrawMarks(QImage *buffer);
    void Changed(int ms, bool states);

    QSize GroupSize_;
    bool Shown_ = false;
    int PageListTag_ = 0;
    TPdfSheet Sheet_;
};

// Opens the page setup on the component's parameters (the I/O component's PDF options road).
void ShowPDFOptionsForIO(TPicIO &io);
// Installs ShowPDFOptionsForIO as the component's PDF setup.
void InstallPDFSetupHook();
