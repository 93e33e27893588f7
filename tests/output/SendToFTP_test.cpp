// The FTP window against a real server on loopback: the editor's picture saved by the
// automatic-save road and uploaded, the address, the server's refusals, cancels at every
// stage, the working file gone on every road, and the size and progress texts.

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "formats/PicIO.h"
#include "output/SendToFTP.h"
#include "platform/net/FtpServer.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include "TestSettingsFolders.h"

namespace {

TPxBitmap Colourful(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 5), uint8_t(y * 7), uint8_t(200));
    return b;
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SendToFTPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Running());
        UseSettingsFoldersIn(Dir);
        TMainWin::ScreensHook = [] {
            TEditorScreens s;
            s.Monitors = {QRect(0, 0, 1920, 1080)};
            s.VirtualDesktop = s.Monitors[0];
            s.PanelMonitor = s.Monitors[0];
            s.PrimaryWidth = 1920;
            return s;
        };
        TimgFrame::MessageBoxHook = [this](QWidget *, const QString &text, QMessageBox::Icon,
                                           QMessageBox::StandardButtons) {
            EditorMessages << text;
            return int(QMessageBox::Ok);
        };
        Settings.Maximized = false;
        Settings.FTPServer = QStringLiteral("127.0.0.1");
        Settings.FTPPort = Server.Port;
        Settings.FTPUser = QStringLiteral("user");
        Settings.FTPPW = QString::fromLatin1(TTestFtpServer::kPassword);
        Settings.FTPPassive = true;
        Settings.AutoOutputFormat = 3; // PNG
        Settings.FilenameTemplate = QStringLiteral("up");
        Settings.AutoDisplayMessage = false;
        Settings.AutoOutputFolder = Dir.filePath(QStringLiteral("out"));
        QDir().mkpath(Settings.AutoOutputFolder);
        Panel = std::make_unique<TMainPanel>();
        Editor = std::make_unique<TMainWin>(Settings);
        Editor->EditorFrame->Pic->SetBitmap(Colourful(64, 48));
    }
    void TearDown() override
    {
        Win.reset();
        Editor.reset();
        Panel.reset();
        TimgFrame::MessageBoxHook = nullptr;
        TMainWin::ScreensHook = nullptr;
    }
    TSendToFTP &Open()
    {
        Win = std::make_unique<TSendToFTP>(Editor->EditorFrame, Settings);
        Win->WorkingFolder = Dir.filePath(QStringLiteral("work/FTP/"));
        return *Win;
    }
    QStringList WorkFiles() const
    {
        return QDir(Dir.filePath(QStringLiteral("work/FTP"))).entryList(QDir::Files);
    }
    // Nothing the user sees carries the password.
    void ExpectNoPassword() const
    {
        EXPECT_FALSE(Win->SMessage->text().contains(QString::fromLatin1(TTestFtpServer::kPassword)));
        for (const QString &m : EditorMessages)
            EXPECT_FALSE(m.contains(QString::fromLatin1(TTestFtpServer::kPassword)));
    }

    TTestFtpServer Server;
    QTemporaryDir Dir;
    TProgramSettings Settings;
    std::unique_ptr<TMainPanel> Panel;
    std::unique_ptr<TMainWin> Editor;
    std::unique_ptr<TSendToFTP> Win;
    QStringList EditorMessages;
};

} // namespace

TEST(SendToFTPRules, SizeTextAndProgressRounding)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(TSendToFTP::SizeText(1536, en), QStringLiteral("1.50"));
    EXPECT_EQ(TSendToFTP::SizeText(1048576, en), QStringLiteral("1,024.00"));
    EXPECT_EQ(TSendToFTP::SizeText(1025, en), QStringLiteral("1.01"));
    EXPECT_EQ(TSendToFTP::SizeText(0, en), QStringLiteral("0.00"));
    struct {
        int64_t sent, size;
        int want;
    } cases[] = {{1, 8, 12}, {3, 8, 38}, {1, 200, 0}, {3, 200, 2}, {50, 100, 50}, {100, 100, 100}, {5, 0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(TSendToFTP::ProgressOf(c.sent, c.size), c.want) << c.sent << "/" << c.size;
}

TEST_F(SendToFTPTest, ThePictureUploadsInBothModesWithItsAddress)
{
    // The editor's own file, which the upload must leave alone.
    const QString own = Dir.filePath(QStringLiteral("own.png"));
    {
        TPxBitmap b = Editor->EditorFrame->Pic->Bitmap();
        TPicIO io(&b);
        io.SaveToFile(own.toStdString());
    }
    const QByteArray ownBytes = Read(own);
    Editor->EditorFrame->FileName = own;
    for (bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        Settings.FTPPassive = passive;
        Settings.FTPSaveCopy = true;
        Settings.FTPURL = QStringLiteral("  https://example.org/shots/ ");
        const TPxBitmap before = Editor->EditorFrame->Pic->Bitmap();
        TSendToFTP &w = Open();
        w.FTPTimerTimer();
        ASSERT_TRUE(w.Succeeded) << w.SMessage->text().toStdString();
        EXPECT_EQ(w.RemoteName, QStringLiteral("up.png"));
        EXPECT_EQ(w.URL, QStringLiteral("https://example.org/shots/up.png"));
        // The server's file is the saved file, byte for byte (the kept copy is that file).
        const QByteArray copy = Read(QDir(Settings.AutoOutputFolder).filePath(QStringLiteral("up.png")));
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_EQ(Read(Server.RootPath() + QStringLiteral("/up.png")), copy);
        EXPECT_TRUE(WorkFiles().isEmpty()) << "the working file is deleted";
        EXPECT_EQ(Settings.AutoOutputFolder, Dir.filePath(QStringLiteral("out")));
        EXPECT_EQ(Settings.CaptureDestination, 0);
        EXPECT_EQ(std::memcmp(Editor->EditorFrame->Pic->Bitmap().Scanline(0), before.Scanline(0), 64 * 3), 0);
        EXPECT_EQ(Editor->EditorFrame->FileName, own);
        EXPECT_EQ(Read(own), ownBytes);
        ExpectNoPassword();
        QFile::remove(Server.RootPath() + QStringLiteral("/up.png"));
        QFile::remove(QDir(Settings.AutoOutputFolder).filePath(QStringLiteral("up.png")));
    }
    Settings.FTPURL.clear();
    Settings.FTPSaveCopy = false;
    TSendToFTP &w = Open();
    w.FTPTimerTimer();
    ASSERT_TRUE(w.Succeeded);
    EXPECT_TRUE(w.URL.isEmpty());
}

TEST_F(SendToFTPTest, RefusalsShowTheServersReplyAndKeepTheWindow)
{
    struct Case {
        const char *name, *user, *password, *folder, *code;
    } cases[] = {
        {"wrong password", "user", "wrong", "", "530"},
        {"read-only user", "reader", TTestFtpServer::kPassword, "", "550"},
        {"missing folder", "user", TTestFtpServer::kPassword, "nowhere", "550"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Settings.FTPUser = QString::fromLatin1(c.user);
        Settings.FTPPW = QString::fromLatin1(c.password);
        Settings.FTPFolder = QString::fromLatin1(c.folder);
        TSendToFTP &w = Open();
        w.show();
        w.FTPTimerTimer();
        QApplication::processEvents();
        EXPECT_FALSE(w.Succeeded);
        EXPECT_TRUE(w.MessageText().startsWith(QStringLiteral("失败！ ") + QString::fromLatin1(c.code)))
            << w.MessageText().toStdString();
        EXPECT_EQ(w.BntOK->text(), QStringLiteral("确定"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(WorkFiles().isEmpty());
        ExpectNoPassword();
        w.BntOKClick();
        EXPECT_FALSE(w.isVisible());
    }
}

namespace {

// Every line of the status label fits its width, and label, bar, group and button lie
// inside the window without overlapping.
void ExpectWholeInside(const TSendToFTP &w)
{
    const QFontMetrics fm(w.SMessage->font());
    const QStringList lines = w.SMessage->text().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        EXPECT_LE(fm.horizontalAdvance(line), w.SMessage->width()) << line.toStdString();
    EXPECT_GE(w.SMessage->height(), int(lines.size()) * fm.lineSpacing());
    const QRect label(w.GroupBox1->mapTo(&w, w.SMessage->geometry().topLeft()), w.SMessage->size());
    const QRect bar(w.GroupBox1->mapTo(&w, w.PBar->geometry().topLeft()), w.PBar->size());
    EXPECT_TRUE(w.GroupBox1->geometry().contains(label));
    EXPECT_TRUE(w.GroupBox1->geometry().contains(bar));
    EXPECT_FALSE(label.intersects(bar));
    EXPECT_LT(w.GroupBox1->geometry().bottom(), w.BntOK->geometry().top());
    EXPECT_TRUE(w.rect().contains(w.BntOK->geometry()));
}

} // namespace

TEST(SendToFTPRules, LongTextsBreakIntoLinesThatFit)
{
    const QFont font;
    const QFontMetrics fm(font);
    struct Case {
        const char *name;
        QString text;
    } cases[] = {
        {"short", QStringLiteral("连接到 127.0.0.1")},
        {"words", QStringLiteral("失败！ 550 The system cannot find the path specified: /a/long/remote/folder")},
        {"one long word", QStringLiteral("失败！ ") + QString(120, QLatin1Char('x'))},
        {"Chinese", QStringLiteral("失败！ 无法连接到服务器“ftp.very-long-host-name.example.org”的端口 2121，服务器可能没有运行。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = TSendToFTP::WrapLines(c.text, font, 200);
        QString joined;
        for (const QString &l : lines) {
            EXPECT_LE(fm.horizontalAdvance(l), 200) << l.toStdString();
            joined += l;
        }
        // Nothing is lost but the blanks at the breaks.
        QString want = c.text;
        want.remove(QLatin1Char(' '));
        joined.remove(QLatin1Char(' '));
        EXPECT_EQ(joined, want);
    }
    EXPECT_EQ(TSendToFTP::WrapLines(QStringLiteral("连接到 127.0.0.1"), font, 342).size(), 1);
}

TEST_F(SendToFTPTest, FailuresBelowTheServerAreChineseAndWrappedInTheWindow)
{
    TTestFtpServer tls(true);
    ASSERT_TRUE(tls.Running());
    const int closedPort = ClosedLoopbackPort();
    ASSERT_GT(closedPort, 0);
    Settings.FTPServer = QStringLiteral("127.0.0.1");
    struct Case {
        const char *name;
        int port;
        const char *says;
    } cases[] = {{"untrusted certificate", tls.Port, "证书"}, {"closed port", closedPort, "无法连接到服务器"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Settings.FTPPort = c.port;
        TSendToFTP &w = Open();
        w.show();
        w.FTPTimerTimer();
        QApplication::processEvents();
        EXPECT_FALSE(w.Succeeded);
        const QString text = w.MessageText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("失败！ "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        // No sentence of libcurl's own.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,} [A-Za-z]{3,}"))))
            << text.toStdString();
        EXPECT_EQ(w.BntOK->text(), QStringLiteral("确定"));
        ExpectWholeInside(w);
        ExpectNoPassword();
        w.BntOKClick();
    }
    // A long server name breaks over lines and the window grows to hold them.
    Settings.FTPServer = QStringLiteral("ftp.a-server-name-long-enough-to-need-a-second-line.example.org");
    TSendToFTP &w = Open();
    w.show();
    w.FTPTimer->stop(); // the name is only shown, never looked up
    EXPECT_GT(w.SMessage->text().count(QLatin1Char('\n')), 0);
    ExpectWholeInside(w);
    EXPECT_GT(w.height(), 129);
}

TEST_F(SendToFTPTest, CancelWhileSavingDoesNothingAndGreyUploadsGrey)
{
    TSendToFTP &w = Open();
    w.BntOKClick();
    EXPECT_FALSE(w.Aborting);
    EXPECT_TRUE(w.BntOK->isEnabled());

    Settings.AutoGray = true;
    Settings.FTPSaveCopy = true;
    const TPxBitmap before = Editor->EditorFrame->Pic->Bitmap();
    w.FTPTimerTimer();
    ASSERT_TRUE(w.Succeeded);
    TPxBitmap up;
    TPicIO io(&up);
    io.LoadFromFile((Server.RootPath() + QStringLiteral("/up.png")).toStdString());
    ASSERT_FALSE(up.Empty());
    const TRGB p = up.GetPixel(10, 10);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    const TRGB e = Editor->EditorFrame->Pic->Bitmap().GetPixel(10, 10);
    EXPECT_EQ(e, before.GetPixel(10, 10)) << "the editor keeps its colours";
    EXPECT_NE(e.r, e.b);
}

TEST_F(SendToFTPTest, CancelPastTwentyPercentOfABigFile)
{
    // 50 MB straight through the worker.
    const QString big = Dir.filePath(QStringLiteral("big.bin"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray chunk(1024 * 1024, 'x');
        for (int i = 0; i < 50; ++i)
            f.write(chunk);
    }
    TSendToFTP &w = Open();
    bool cancelled = false;
    int highest = 0;
    QObject::connect(w.PBar, &QProgressBar::valueChanged, &w, [&](int v) {
        highest = std::max(highest, v);
        if (v > 20 && !cancelled) {
            cancelled = true;
            w.BntOKClick();
        }
    });
    w.SendFile(big);
    EXPECT_TRUE(cancelled);
    EXPECT_GT(highest, 20);
    EXPECT_LT(highest, 100);
    EXPECT_FALSE(w.Succeeded);
    EXPECT_TRUE(w.Done);
    EXPECT_EQ(w.SMessage->text(), TSendToFTP::kStopping) << "no failure message after a cancel";
}

TEST_F(SendToFTPTest, AServerThatNeverGreetsAndTheFifteenSecondRule)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Settings.FTPPort = silent.serverPort();
    // A clock that only the wait moves.
    int64_t now = 1000000;
    int64_t waited = 0;
    auto oldClock = TSendToFTP::Clock;
    auto oldPause = TSendToFTP::Pause;
    TSendToFTP::Clock = [&] { return now; };
    TSendToFTP::Pause = [&](int ms) {
        now += ms;
        waited += ms;
    };
    const QString file = Dir.filePath(QStringLiteral("small.bin"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
    }
    for (int at : {0, 14000}) {
        SCOPED_TRACE(at);
        TSendToFTP &w = Open();
        waited = 0;
        // The cancel comes `at` ms after the start, while the worker still waits for the
        // greeting; the window's wait runs on the replaced clock alone.
        QTimer::singleShot(50, &w, [&] {
            now += at;
            w.BntOKClick();
        });
        w.SendFile(file);
        EXPECT_FALSE(w.Succeeded);
        EXPECT_TRUE(w.Done);
        // The wait ends 15 s after the start: the whole 15 s for a cancel at once, the last
        // second for one at 14 s.
        EXPECT_GE(waited, at == 0 ? 15000 : 1000);
        EXPECT_LE(waited, at == 0 ? 15100 : 1100);
    }
    TSendToFTP::Clock = oldClock;
    TSendToFTP::Pause = oldPause;
}

TEST_F(SendToFTPTest, TheWorkRunsOnceAndOneUploadAtATime)
{
    Settings.FTPSaveCopy = false;
    TSendToFTP &w = Open();
    w.FTPTimerTimer();
    ASSERT_TRUE(w.Succeeded);
    QFile::remove(Server.RootPath() + QStringLiteral("/up.png"));
    // A second tick (the timer of a shown window firing late) does nothing.
    w.FTPTimerTimer();
    EXPECT_FALSE(QFile::exists(Server.RootPath() + QStringLiteral("/up.png")));
}
