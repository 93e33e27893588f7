#pragma once
// A real FTP server on loopback (pyftpdlib) for the tests, with its own root folder.

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <string>

class TTestFtpServer {
public:
    static constexpr const char *kPassword = "s3cret-Pw";

    // `tls`: the server offers explicit TLS with a certificate nobody trusts.
    explicit TTestFtpServer(bool tls = false)
    {
        Root.setAutoRemove(true);
        // Debian's python with pyftpdlib; another python may come first on PATH.
        QStringList args = {QStringLiteral(BLC_SOURCE_DIR "/tests/platform/net/ftp_server.py"), Root.path(),
                            QString::fromLatin1(kPassword)};
        if (tls)
            args << QStringLiteral("tls");
        Proc.start(QStringLiteral("/usr/bin/python3"), args);
        if (Proc.waitForStarted(5000) && Proc.waitForReadyRead(10000))
            Port = QString::fromLatin1(Proc.readLine()).trimmed().toInt();
    }
    ~TTestFtpServer()
    {
        Proc.kill();
        Proc.waitForFinished(5000);
    }
    bool Running() const { return Port > 0; }
    QString RootPath() const { return Root.path(); }

    QTemporaryDir Root;
    QProcess Proc;
    int Port = 0;
};

// A loopback port that nothing listens on (it was free a moment ago); 0 when none was found.
inline int ClosedLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}
