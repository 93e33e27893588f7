#pragma once
// The images-to-PDF converter: a strip of image files, added by a file dialog or by
// dropping them and put in order by dragging, converted into one PDF document whose page
// numbers run across all the images.

#include "output/PdfComposer.h"

#include <QDialog>
#include <QMessageBox>
#include <QStringList>

#include <functional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TDropFileTarget;
class TForegroundKeeper;
class TPicThumbView;
class TProgramSettings;

// The window's width on a monitor `monitorWidth` pixels wide.
int ConverterWindowWidth(int monitorWidth);
// The open dialog's filter, as one text; a file is taken when its upper-cased extension
// occurs anywhere in it upper-cased (a file without extension never).
const QString &ConverterOpenFilter();
bool ConverterTakesFile(const QString &fileName);

class TConvertToPDFWin : public QDialog {
    Q_OBJECT
public:
    TConvertToPDFWin(TProgramSettings &settings, QWidget *parent = nullptr);
    ~TConvertToPDFWin() override;

    static const QString kCaption;      // "转换图像为单一 PDF 文件"
    static const QString kAddFirst;     // "请先添加图像！"
    static const QString kSaveFailed;   // "保存文件失败！它可能是只读的或正被其它程序使用。"
    static const QString kOpenFolder;   // "在资源管理器中打开输出文件夹"

    // Stand in for the user in tests: the message boxes (checked: the check box, in and
    // out; empty check text: none), the add dialog (the chosen files) and the save dialog
    // (the chosen file, empty when cancelled).
    using TMessageFunc = std::function<int(const QString &text, const QString &checkText, bool &checked)>;
    static TMessageFunc MessageHook;
    static std::function<QStringList(const QString &folder)> OpenFilesHook;
    static std::function<QString(const QString &suggested)> SaveFileHook;

    void AddImageFiles(QStringList names);
    bool ConvertListToPdf(const QString &fileName);
    void BntAddClick();
    void BntRemoveClick();
    void BntEditClick();
    void BntOptionsClick();
    void BntPDFClick();
    void UpdateCaption();

    bool ChildDialogUp = false;
    // Files that added no page in the last conversion (gone or unreadable).
    QStringList Skipped;

    QGroupBox *GroupBox1 = nullptr;
    TPicThumbView *MView = nullptr;
    QPushButton *BntAdd = nullptr, *BntRemove = nullptr, *BntEdit = nullptr, *BntOptions = nullptr,
                *BntPDF = nullptr, *BntCancel = nullptr;
    QLabel *LoadingTxt = nullptr, *SavingTxt = nullptr, *TipTxt = nullptr;
    QProgressBar *PBar = nullptr;
    TDropFileTarget *DropFileTarget = nullptr;
    // Brings a child dialog forward 30 ms after this window was activated.
    TForegroundKeeper *SetForegroundTimer = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;

private:
    int Message(const QString &text, const QString &checkText, bool &checked);
    void LayoutControls();
    // The strip's height for a whole thumbnail cell, name included, above its scroll bar;
    // the client height that holds it and the button row.
    int StripHeight() const;
    int ClientHeight() const;
    void UpdateTip();
    TProgramSettings *Settings_ = nullptr;
    bool Shown_ = false;
};
