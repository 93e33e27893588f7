// The FTP upload against a real server on loopback: bytes, folders, names, modes, the
// server's refusals and aborts, and a listener that never greets.

#include "FtpServer.h"
#include "platform/net/FtpClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

QByteArray Bytes(int n)
{
    QByteArray b(n, '\0');
    uint32_t s = 99;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        b[i] = char(s >> 24);
    }
    return b;
}

QString Write(const QTemporaryDir &dir, const QByteArray &data)
{
    const QString path = dir.filePath(QStringLiteral("local.bin"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Server.Running()) << "pyftpdlib did not start"; }
    net::TFtpConfig Config(const std::string &user = "user") const
    {
        net::TFtpConfig c;
        c.Host = "127.0.0.1";
        c.Port = Server.Port;
        c.User = user;
        c.Password = TTestFtpServer::kPassword;
        c.ConnectTimeout = 5;
        c.ReplyTimeout = 10;
        return c;
    }
    TTestFtpServer Server;
    QTemporaryDir Local;
};

} // namespace

TEST(FtpUploadUrl, PartsAreEncodedAndNoFolderMeansNoChange)
{
    net::TFtpConfig c;
    c.Host = "example.org";
    c.Port = 2121;
    for (const char *none : {"", "\\", "/"}) {
        c.Folder = none;
        EXPECT_EQ(net::FtpUploadUrl(c, "a.png"), "ftp://example.org:2121/a.png") << none;
    }
    c.Folder = "pub\\shots";
    EXPECT_EQ(net::FtpUploadUrl(c, "shot #1 100%.png"), "ftp://example.org:2121/pub/shots/shot%20%231%20100%25.png");
    c.Folder = "/图/";
    EXPECT_EQ(net::FtpUploadUrl(c, "截.png"), "ftp://example.org:2121/%E5%9B%BE/%E6%88%AA.png");
}

TEST_F(FtpClientTest, UploadsByteForByteInBothModes)
{
    const QByteArray data = Bytes(300000);
    const std::string local = Write(Local, data).toStdString();
    for (bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        net::TFtpConfig c = Config();
        c.Passive = passive;
        int phases = 0;
        int64_t last = -1;
        net::TFtpCallbacks cb;
        cb.Phase = [&](net::TFtpPhase) { ++phases; };
        cb.Progress = [&](int64_t sent, int64_t) { last = sent; };
        const std::string name = passive ? "p.bin" : "a.bin";
        const net::TFtpResult r = net::FtpUpload(c, local, name, cb);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(Read(Server.RootPath() + QLatin1Char('/') + QString::fromStdString(name)), data);
        EXPECT_EQ(phases, 3);
        EXPECT_EQ(last, 300000);
    }
}

TEST_F(FtpClientTest, FoldersAndAwkwardNames)
{
    QDir(Server.RootPath()).mkpath(QStringLiteral("pub/图"));
    const QByteArray data = Bytes(1000);
    const std::string local = Write(Local, data).toStdString();
    net::TFtpConfig c = Config();
    c.Folder = "pub/图";
    const std::string name = "截图 #1 100%.png";
    const net::TFtpResult r = net::FtpUpload(c, local, name, {});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(Read(Server.RootPath() + QStringLiteral("/pub/图/截图 #1 100%.png")), data);
}

TEST_F(FtpClientTest, RefusalsCarryTheServersReplyAndNeverThePassword)
{
    const std::string local = Write(Local, Bytes(100)).toStdString();
    struct Case {
        const char *name;
        std::string user, password, folder, code;
    } cases[] = {
        {"wrong password", "user", "not-it", "", "530"},
        {"no write permission", "reader", TTestFtpServer::kPassword, "", "550"},
        {"missing folder", "user", TTestFtpServer::kPassword, "nowhere", "550"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        net::TFtpConfig c = Config(k.user);
        c.Password = k.password;
        c.Folder = k.folder;
        const net::TFtpResult r = net::FtpUpload(c, local, "x.bin", {});
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Aborted);
        EXPECT_EQ(r.Error.substr(0, 3), k.code) << r.Error;
        EXPECT_EQ(r.Error.find(TTestFtpServer::kPassword), std::string::npos);
        EXPECT_EQ(r.Error.find("not-it"), std::string::npos);
    }
}

TEST_F(FtpClientTest, AbortDuringTheStore)
{
    const std::string local = Write(Local, Bytes(20 * 1024 * 1024)).toStdString();
    std::atomic<bool> abort{false};
    net::TFtpCallbacks cb;
    cb.Abort = &abort;
    cb.Progress = [&](int64_t sent, int64_t total) {
        if (total > 0 && sent * 5 > total)
            abort = true;
    };
    net::TFtpConfig c = Config();
    c.Passive = true;
    const net::TFtpResult r = net::FtpUpload(c, local, "big.bin", cb);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Aborted);
}

TEST(FtpClientSilent, AbortWhileTheServerNeverGreets)
{
    // A listener that accepts and says nothing; the abort flag ends the wait.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    const std::string local = Write(dir, Bytes(10)).toStdString();
    net::TFtpConfig c;
    c.Host = "127.0.0.1";
    c.Port = silent.serverPort();
    c.User = "user";
    c.Password = "pw";
    std::atomic<bool> abort{false};
    net::TFtpCallbacks cb;
    cb.Abort = &abort;
    net::TFtpResult r;
    QElapsedTimer t;
    t.start();
    std::thread worker([&] { r = net::FtpUpload(c, local, "x.bin", cb); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    abort = true;
    worker.join();
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Aborted);
    EXPECT_LT(t.elapsed(), 5000);
}

// ---- The connection test of the settings dialog ------------------------------------------

TEST_F(FtpClientTest, ConnectionTestTellsLoginAndFolderApart)
{
    QDir(Server.RootPath()).mkpath(QStringLiteral("pub/up"));
    struct Case {
        const char *name;
        std::string password, folder;
        bool passive;
        net::TFtpTestResult result;
    } cases[] = {
        {"no folder", TTestFtpServer::kPassword, "", true, net::ftpOk},
        {"the root", TTestFtpServer::kPassword, "/", true, net::ftpOk},
        {"a folder", TTestFtpServer::kPassword, "/pub/up", true, net::ftpOk},
        {"backslashes", TTestFtpServer::kPassword, "pub\\up", true, net::ftpOk},
        {"active mode", TTestFtpServer::kPassword, "pub", false, net::ftpOk},
        {"missing folder", TTestFtpServer::kPassword, "/pub/none", true, net::ftpFolderMissing},
        {"wrong password", "not-it", "/pub", true, net::ftpNoConnection},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        net::TFtpConfig c = Config();
        c.Password = k.password;
        c.Folder = k.folder;
        c.Passive = k.passive;
        EXPECT_EQ(net::TestFTPConnection(c), k.result);
    }
}

TEST(FtpConnectionTest, ClosedPortAndSilentServerFailWithinTheirTime)
{
    net::TFtpConfig c;
    c.Host = "127.0.0.1";
    c.User = "user";
    c.Password = "pw";
    c.ConnectTimeout = 2;
    c.ReplyTimeout = 1;
    c.Port = ClosedLoopbackPort();
    ASSERT_GT(c.Port, 0);
    EXPECT_EQ(net::TestFTPConnection(c), net::ftpNoConnection);

    // Accepts into its backlog and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    c.Port = silent.serverPort();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(net::TestFTPConnection(c), net::ftpNoConnection);
    EXPECT_LT(t.elapsed(), 8000) << "the reply time-out did not end the wait";
}

// ---- Failures below the FTP dialogue -------------------------------------------------------

namespace {

// The user and password of the test server, with short time-outs.
net::TFtpConfig Loopback(int port)
{
    net::TFtpConfig c;
    c.Host = "127.0.0.1";
    c.Port = port;
    c.User = "user";
    c.Password = TTestFtpServer::kPassword;
    c.Passive = true;
    c.ConnectTimeout = 5;
    c.ReplyTimeout = 10;
    return c;
}

bool HasChinese(const std::string &utf8)
{
    const QString s = QString::fromStdString(utf8);
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

} // namespace

TEST(FtpClientFailures, EachClassSaysWhatWentWrongInChinese)
{
    QTemporaryDir dir;
    const std::string good = Write(dir, Bytes(10)).toStdString();
    TTestFtpServer tls(true);
    ASSERT_TRUE(tls.Running());
    const int closedPort = ClosedLoopbackPort();
    ASSERT_GT(closedPort, 0);
    struct Case {
        const char *name;
        std::string local;
        int port;
        net::TFtpFailure failure;
        const char *says; // a part of the text
    } cases[] = {
        {"missing local file", dir.filePath(QStringLiteral("gone.bin")).toStdString(), tls.Port,
         net::TFtpFailure::FileUnreadable, "无法读取"},
        {"a folder as the local file", dir.path().toStdString(), tls.Port, net::TFtpFailure::FileUnreadable,
         "无法读取"},
        {"closed port", good, closedPort, net::TFtpFailure::ConnectRefused, "无法连接"},
        {"untrusted certificate", good, tls.Port, net::TFtpFailure::Certificate, "证书"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const net::TFtpResult r = net::FtpUpload(Loopback(k.port), k.local, "x.bin", {});
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Aborted);
        EXPECT_EQ(int(r.Failure), int(k.failure)) << r.Error;
        EXPECT_NE(r.Error.find(k.says), std::string::npos) << r.Error;
        EXPECT_TRUE(HasChinese(r.Error)) << r.Error;
        EXPECT_EQ(r.Error.find(TTestFtpServer::kPassword), std::string::npos);
    }
    // Nothing of the file reached the server that could not be trusted.
    EXPECT_TRUE(QDir(tls.RootPath()).entryList(QDir::Files).isEmpty());
}

TEST(FtpClientFailures, TheConnectionTestRefusesAnUntrustedServer)
{
    TTestFtpServer tls(true);
    ASSERT_TRUE(tls.Running());
    EXPECT_EQ(net::TestFTPConnection(Loopback(tls.Port)), net::ftpNoConnection);
}
