#pragma once
// The e-mail output: the editor's picture (or its selection) encoded in a chosen format,
// shown as the recipient will see it with its size, and handed to the desktop's mail client
// as an attachment. Results: Sent and SendFailed.

#include <QDialog>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForegroundKeeper;
class TPicView;
class TProgramSettings;
class TPxMemoryStream;

class TEmailWindow : public QDialog {
    Q_OBJECT
public:
    // `source` is the editor's view: its selection, or else its whole picture, is sent.
    TEmailWindow(TPicView *source, TProgramSettings &settings, QWidget *owner = nullptr);
    ~TEmailWindow() override;

    static const QString kBadName;    // "文件名无效"
    static const QString kNoFolder;   // "无法建立邮件文件夹。"
    static const QString kNoAttach;   // "无法添加附件。"
    static const QString kSendError;  // "发送图像出错："

    // "n KB" of the size rounded up to whole KB, grouped by the locale.
    static QString SizeText(int64_t bytes, const QLocale &locale = QLocale::system());
    // The typed name reduced to a plain file name (no folders, no "." or ".."); empty when
    // nothing usable is left.
    static QString PlainFileName(const QString &typed);

    int SavedAutoSerial = 0;
    QString SavedSerialDate;
    bool AttachmentWritten = false;
    bool ChildFormUp = false;
    std::unique_ptr<TPxMemoryStream> EncodedFile;
    bool Sent = false;
    bool SendFailed = false;
    int DragCursorX, DragCursorY, DragViewX, DragViewY;

    // Where the "Email" folder goes; empty: the settings folder's mirror or the settings folder.
    QString BaseFolder;
    // The path of the last attachment written.
    QString AttachmentPath;
    // The mail program; tests point it elsewhere.
    QString MailProgram = QStringLiteral("xdg-email");
    // Whether BMP is offered; the panel's setting unless tests replace it.
    static std::function<bool()> SupportBMP;
    // Messages go here when set (tests), else to a message box.
    std::function<void(const QString &)> MessageHook;

    // Format positions in FormatList, with or without BMP.
    int Shift() const;
    bool IsFormat(int format) const;   // format: 0 BMP .. 5 PDF
    int CurrentFormat() const;

    void FormatListChange();
    void QualityListChange();
    void EncodePreview();
    void BntSendClick();
    void BntPDFSetupClick();
    // The drawing board on the editor's picture with the preview as its merge target.
    void BntDrawClick();
    // The folder for this send's attachment under "Email/"; empty when it cannot be made.
    QString MakeSendFolder();
    // Folders under "Email/" older than a day.
    void RemoveOldFolders();

    QGroupBox *GroupBox1 = nullptr;
    TPicView *PicView1 = nullptr;
    QComboBox *FormatList = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *QualityList = nullptr;
    QComboBox *GifQualityList = nullptr;
    QComboBox *PngQualityList = nullptr;
    QLabel *Label44 = nullptr;
    QComboBox *ColorSubsampling = nullptr;
    QPushButton *BntPDFSetup = nullptr;
    QPushButton *BntDraw = nullptr;
    QPushButton *BntSend = nullptr;
    QPushButton *BntCancel = nullptr;
    QLineEdit *Filename = nullptr;
    QLabel *Filesize = nullptr;
    TForegroundKeeper *SetForegroundTimer = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    bool event(QEvent *e) override;

private:
    void FormShow();
    void FormClose();
    void Message(const QString &text, bool error);
    void UpdateHandCursor();
    bool PictureFits() const;

    TPicView *Source_;
    TProgramSettings *S_;
    bool Shown_ = false;
    bool Closed_ = false;
    bool Encoding_ = false;
};
