#pragma once
// The FTP output: the editor's picture is written by the automatic-save road into the
// "FTP" working folder, then uploaded to the configured server on a worker thread while the
// window shows status and progress; the user can cancel once the upload runs. Results:
// Succeeded and URL.

#include <QDialog>
#include <QLocale>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class QEventLoop;
class QFont;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TimgFrame;
class TProgramSettings;

class TSendToFTP : public QDialog {
    Q_OBJECT
public:
    TSendToFTP(TimgFrame *frame, TProgramSettings &settings, QWidget *owner = nullptr);
    ~TSendToFTP() override;

    static const QString kNoFolder;  // "无法建立 FTP 文件夹。失败！"
    static const QString kStopping;  // "正在终止，请稍候..."

    // "x.xx" of ceil(bytes / 1024 x 100) / 100 in the locale's grouping and decimal point.
    static QString SizeText(int64_t bytes, const QLocale &locale = QLocale::system());
    // sent x 100 / size, rounded half to even.
    static int ProgressOf(int64_t sent, int64_t size);
    // The monotonic clock (milliseconds) and the pause of the cancel wait; tests replace them.
    static std::function<int64_t()> Clock;
    static std::function<void(int ms)> Pause;

    int64_t FileSize = 0;
    QString RemoteName;
    std::atomic<bool> Succeeded{false};
    QString URL;
    std::atomic<bool> Aborting{false};
    std::atomic<bool> Done{false};
    // True while the worker is still in its connect call (before the server's login reply).
    std::atomic<bool> Connecting{false};
    int64_t StartTick = -1;
    // What the worker reads of the widgets.
    std::atomic<int> OkTag{0};
    std::atomic<int> BarMaximum{100};
    // The working folder; empty: the settings folder's (or its mirror's) "FTP/".
    QString WorkingFolder;

    void FormShow();
    void FTPTimerTimer();
    void BntOKClick();
    // Runs the worker on the file and waits (events keep flowing) until it is done.
    void SendFile(const QString &localPath);
    void ShowDoneMessage(const QString &text);
    // Puts a status or failure text into SMessage, broken into lines that fit its width;
    // the window grows downwards for every line past the first.
    void SetMessage(const QString &text);
    // The text last given to SetMessage, unbroken.
    QString MessageText() const { return Message_; }
    // `text` as lines no wider than `width` in `font`: broken between words, or inside a
    // word that is wider than the line on its own.
    static QStringList WrapLines(const QString &text, const QFont &font, int width);

    QPushButton *BntOK = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *SMessage = nullptr;
    QProgressBar *PBar = nullptr;
    QTimer *FTPTimer = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Execute(QString localPath);
    void ShowStatus(const QString &text);
    void ShowFailure(const QString &text);
    void ShowProgress(int value);
    void WorkerDone();
    QString ChooseWorkingFolder() const;

    TimgFrame *Frame_ = nullptr;
    TProgramSettings *Settings_ = nullptr;
    std::thread Worker_;
    QEventLoop *Wait_ = nullptr;
    bool Shown_ = false;
    bool Prepared_ = false;
    QString Message_;
};
