#include "output/SendToFTP.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "platform/net/FtpClient.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

const QString TSendToFTP::kNoFolder = QStringLiteral("无法建立 FTP 文件夹。失败！");
const QString TSendToFTP::kStopping = QStringLiteral("正在终止，请稍候...");

std::function<int64_t()> TSendToFTP::Clock = [] {
    return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
};
std::function<void(int)> TSendToFTP::Pause = [](int ms) { QThread::msleep(ulong(ms)); };

namespace {

// Puts back the automatic-save settings, and the editor's parameters and bitmap, on every
// road out of the save.
class TAutoSaveScope {
public:
    TAutoSaveScope(TProgramSettings &s, TimgFrame *frame, const QString &folder) : S_(s), Frame_(frame)
    {
        Folder_ = s.AutoOutputFolder;
        LastPath_ = s.lastSaveAsPath;
        ToClipboard_ = s.AutoToClipboard;
        Open_ = s.AutoOutputOpen;
        ToExe_ = s.AutoToExE;
        Destination_ = s.CaptureDestination;
        s.AutoOutputFolder = folder;
        s.AutoToClipboard = false;
        s.AutoOutputOpen = false;
        s.AutoToExE = false;
        s.CaptureDestination = 3;
        if (Frame_ && Frame_->Pic) {
            Params_.Assign(Frame_->Pic->GetIO().Params);
            if (s.AutoGray) {
                Bitmap_ = Frame_->Pic->Bitmap();
                KeptBitmap_ = true;
            }
        }
    }
    ~TAutoSaveScope()
    {
        try {
            if (Frame_ && Frame_->Pic) {
                if (KeptBitmap_) {
                    Frame_->Pic->SetBitmap(Bitmap_);
                    Frame_->Pic->Update();
                }
                Frame_->Pic->GetIO().Params.Assign(Params_);
            }
        } catch (...) {
        }
        S_.AutoOutputFolder = Folder_;
        S_.lastSaveAsPath = LastPath_;
        S_.AutoToClipboard = ToClipboard_;
        S_.AutoOutputOpen = Open_;
        S_.AutoToExE = ToExe_;
        S_.CaptureDestination = Destination_;
    }

private:
    TProgramSettings &S_;
    TimgFrame *Frame_;
    TIOParams Params_;
    TPxBitmap Bitmap_;
    bool KeptBitmap_ = false;
    QString Folder_, LastPath_;
    bool ToClipboard_ = false, Open_ = false, ToExe_ = false;
    int Destination_ = 0;
};

} // namespace

QString TSendToFTP::SizeText(int64_t bytes, const QLocale &locale)
{
    const double kb = std::ceil(double(bytes) / 1024.0 * 100.0) / 100.0;
    QLocale l = locale;
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l.toString(kb, 'f', 2);
}

int TSendToFTP::ProgressOf(int64_t sent, int64_t size)
{
    if (size <= 0)
        return 0;
    return int(std::nearbyint(double(sent) * 100.0 / double(size)));
}

TSendToFTP::TSendToFTP(TimgFrame *frame, TProgramSettings &settings, QWidget *owner)
    : QDialog(owner), Frame_(frame), Settings_(&settings)
{
    setWindowTitle(QStringLiteral("发送到网络 (FTP)"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(10, 6, 360, 76);
    SMessage = new QLabel(GroupBox1);
    SMessage->setAlignment(Qt::AlignCenter);
    SMessage->setGeometry(9, 12, 342, 22);
    PBar = new QProgressBar(GroupBox1);
    PBar->setRange(0, 100);
    PBar->setTextVisible(false);
    PBar->setGeometry(9, 44, 342, 18);
    BntOK = new QPushButton(QStringLiteral("取消"), this);
    BntOK->setGeometry((380 - 106) / 2, 94, 106, 25);
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    FTPTimer = new QTimer(this);
    FTPTimer->setSingleShot(true);
    connect(FTPTimer, &QTimer::timeout, this, [this] { FTPTimerTimer(); });
    resize(380, 129);
}

TSendToFTP::~TSendToFTP()
{
    Aborting = true;
    if (Worker_.joinable())
        Worker_.join();
}

void TSendToFTP::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TSendToFTP::FormShow()
{
    MainPanel ? MainPanel->SetFormClientSize(this, 380, 129) : resize(380, 129);
    setFixedSize(size());
    if (MainWin && MainWin->isVisible())
        MainWin->CenterFormOnMonitor(this);
    else if (MainPanel)
        MainPanel->CenterFormOnMonitor(this);
    SetMessage(QStringLiteral("连接到 ") + Settings_->FTPServer);
    FTPTimer->start(100);
}

void TSendToFTP::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        BntOKClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TSendToFTP::closeEvent(QCloseEvent *e)
{
    // Only the button and Esc end the window while the worker runs.
    if (StartTick >= 0 && !Done) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

QString TSendToFTP::ChooseWorkingFolder() const
{
    if (!WorkingFolder.isEmpty())
        return WorkingFolder;
    QString base;
    if (MainPanel)
        base = MainPanel->Store.WorkingFolderBase();
    if (base.isEmpty())
        return QString();
    return QDir(base).filePath(QStringLiteral("FTP")) + QLatin1Char('/');
}

void TSendToFTP::FTPTimerTimer()
{
    FTPTimer->stop();
    // The work runs once, and never beside an upload already under way.
    if (Prepared_ || Wait_)
        return;
    Prepared_ = true;
    QString local;
    try {
        const QString folder = ChooseWorkingFolder();
        RemoteName.clear();
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            ShowDoneMessage(kNoFolder);
            return;
        }
        if (Frame_) {
            TAutoSaveScope scope(*Settings_, Frame_, folder);
            Frame_->SavedFileName.clear();
            Frame_->BntSaveClick(MainPanel);
            local = Frame_->SavedFileName;
        }
        if (local.isEmpty() || !QFileInfo(local).isFile()) {
            reject();
            return;
        }
        FileSize = GetFileSizeByName(local);
        SendFile(local);
    } catch (...) {
    }
    if (!local.isEmpty() && QFileInfo::exists(local))
        QFile::remove(local);
    if (Succeeded) {
        const QString prefix = Settings_->FTPURL.trimmed();
        URL = prefix.isEmpty() ? QString() : prefix + RemoteName;
    }
    if (Succeeded || Aborting)
        done(Succeeded ? QDialog::Accepted : QDialog::Rejected);
}

void TSendToFTP::SendFile(const QString &localPath)
{
    if (Wait_)
        return; // one upload at a time

    if (Settings_->FTPSaveCopy && QFileInfo(localPath).isFile()) {
        const QString out = ExpandPathTemplate(Settings_->AutoOutputFolder);
        if (!out.isEmpty() && QFileInfo(out).isDir()) {
            const QString copy = QDir(out).filePath(QFileInfo(localPath).fileName());
            QFile::remove(copy);
            QFile::copy(localPath, copy);
        }
    }
    Aborting = false;
    Done = false;
    Succeeded = false;
    OkTag = BntOK->property("tag").toInt();
    BarMaximum = PBar->maximum();
    RemoteName = QFileInfo(localPath).fileName();
    if (FileSize <= 0)
        FileSize = GetFileSizeByName(localPath);
    Connecting = true;
    if (Worker_.joinable())
        Worker_.join();
    Worker_ = std::thread([this, localPath] { Execute(localPath); });
    StartTick = Clock();
    QEventLoop loop;
    Wait_ = &loop;
    // The worker's last queued call ends the wait at once; the check beside it makes sure a
    // finished worker is never waited for, whatever became of that call.
    QTimer check;
    connect(&check, &QTimer::timeout, &loop, [this, &loop] {
        if (Done)
            loop.quit();
    });
    check.start(50);
    if (!Done)
        loop.exec();
    check.stop();
    Wait_ = nullptr;
    Worker_.join();
}

void TSendToFTP::Execute(QString localPath)
{
    try {
        const TProgramSettings &s = *Settings_;
        net::TFtpConfig c;
        c.Host = s.FTPServer.trimmed().toStdString();
        c.Port = s.FTPPort;
        c.Passive = s.FTPPassive;
        c.User = s.FTPUser.toStdString();
        c.Password = s.FTPPW.toStdString();
        c.Folder = s.FTPFolder.trimmed().toStdString();
        const QString status = QStringLiteral("发送中 ") + RemoteName + QStringLiteral(" (") + SizeText(FileSize) +
                               QStringLiteral(" KB) ...");
        bool storing = false;
        int lastProgress = -1;
        net::TFtpCallbacks cb;
        cb.Abort = &Aborting;
        cb.Phase = [&](net::TFtpPhase p) {
            if (p == net::TFtpPhase::LoggedIn) {
                Connecting = false;
                QMetaObject::invokeMethod(this, [this, status] { ShowStatus(status); }, Qt::QueuedConnection);
            } else if (p == net::TFtpPhase::Storing) {
                storing = true;
            }
        };
        cb.Progress = [&](int64_t sent, int64_t) {
            if (Aborting || !storing)
                return;
            const int v = ProgressOf(sent, FileSize);
            if (v != lastProgress) {
                lastProgress = v;
                QMetaObject::invokeMethod(this, [this, v] { ShowProgress(v); }, Qt::QueuedConnection);
            }
        };
        const net::TFtpResult r = net::FtpUpload(c, QFile::encodeName(localPath).toStdString(),
                                                 RemoteName.toStdString(), cb);
        Connecting = false;
        if (r.Ok)
            Succeeded = true;
        else if (!Aborting) {
            const QString text = QStringLiteral("失败！ ") + QString::fromStdString(r.Error);
            OkTag = 1;
            QMetaObject::invokeMethod(this, [this, text] { ShowFailure(text); }, Qt::QueuedConnection);
        }
        if (OkTag == 0 && !Aborting) {
            QMetaObject::invokeMethod(
                this, [this] { ShowStatus(QStringLiteral("正在断开连接...")); }, Qt::QueuedConnection);
            if (Succeeded) {
                const int max = BarMaximum;
                QMetaObject::invokeMethod(this, [this, max] { ShowProgress(max); }, Qt::QueuedConnection);
            }
            // The status stays readable for a moment.
            for (int i = 0; i < 10 && !Aborting; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } catch (...) {
    }
    if (Aborting)
        Succeeded = false;
    Connecting = false;
    Done = true;
    QMetaObject::invokeMethod(this, [this] { WorkerDone(); }, Qt::QueuedConnection);
}

void TSendToFTP::WorkerDone()
{
    if (Wait_)
        Wait_->quit();
}

void TSendToFTP::ShowStatus(const QString &text)
{
    if (Aborting && !Succeeded)
        return;
    SetMessage(text);
    SMessage->repaint();
}

void TSendToFTP::ShowFailure(const QString &text)
{
    if (Aborting && !Succeeded)
        return;
    ShowDoneMessage(text);
}

void TSendToFTP::ShowProgress(int value)
{
    if (Aborting && !Succeeded)
        return;
    PBar->setValue(value);
    PBar->repaint();
}

QStringList TSendToFTP::WrapLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

void TSendToFTP::SetMessage(const QString &text)
{
    constexpr int kLines = 8; // a longer text ends in "..." on its last line
    Message_ = text;
    QStringList lines = WrapLines(text, SMessage->font(), SMessage->width());
    const QFontMetrics fm(SMessage->font());
    if (lines.size() > kLines) {
        const QString rest = QStringList(lines.mid(kLines - 1)).join(QLatin1Char(' '));
        lines = lines.mid(0, kLines - 1);
        lines << fm.elidedText(rest, Qt::ElideRight, SMessage->width());
    }
    SMessage->setText(lines.join(QLatin1Char('\n')));
    // The layout as built holds one line; each further line moves the bar, the group's
    // bottom, the button and the window's bottom down by a line.
    const int extra = std::max(0, int(lines.size()) * fm.lineSpacing() - 22);
    SMessage->setGeometry(9, 12, 342, 22 + extra);
    PBar->move(9, 44 + extra);
    GroupBox1->setGeometry(10, 6, 360, 76 + extra);
    BntOK->move((380 - 106) / 2, 94 + extra);
    if (Shown_)
        setFixedSize(380, 129 + extra);
}

void TSendToFTP::ShowDoneMessage(const QString &text)
{
    SetMessage(text);
    BntOK->setText(QStringLiteral("确定"));
    BntOK->setProperty("tag", 1);
    OkTag = 1;
    BntOK->setEnabled(true);
    BringApplicationToFront();
}

void TSendToFTP::BntOKClick()
{
    if (BntOK->property("tag").toInt() != 0 && (Done || StartTick < 0)) {
        done(QDialog::Rejected);
        return;
    }
    // Nothing while the picture is being saved: no worker runs yet.
    if (StartTick < 0)
        return;
    if (Done && BntOK->property("tag").toInt() != 0) {
        done(QDialog::Rejected);
        return;
    }
    BntOK->setEnabled(false);
    Aborting = true;
    if (!Succeeded) {
        SetMessage(kStopping);
        SMessage->repaint();
    }
    if (!Connecting)
        return;
    // Still connecting: wait for the worker to notice, at most until 15 s after its start.
    for (;;) {
        if (Done)
            break;
        const int64_t now = Clock();
        if (now < StartTick || now - StartTick > 15000)
            break;
        Pause(100);
        QCoreApplication::processEvents();
    }
    if (!Done) {
        // The worker is not killed; it ends at libcurl's next progress call. The window
        // stops waiting for it now and never reports success.
        Done = true;
        Connecting = false;
        if (Wait_)
            Wait_->quit();
    }
}
