#include "platform/shell/ShellServices.h"
#include "platform/shell/TempHome.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A file manager on a bus of the test's own: answers ShowItems like the desktop's does,
// from its own thread (the caller blocks while it waits for the answer).
class TFileManagerPeer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList Uris() const
    {
        QMutexLocker l(&Lock_);
        return Uris_;
    }
    QString StartupId() const
    {
        QMutexLocker l(&Lock_);
        return StartupId_;
    }
    bool Refuse = false;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        QMutexLocker l(&Lock_);
        if (Refuse) {
            sendErrorReply(QDBusError::Failed, "cannot show");
            return;
        }
        Uris_ << uris;
        StartupId_ = startupId;
    }

private:
    mutable QMutex Lock_;
    QStringList Uris_;
    QString StartupId_;
};

// Records what the desktop would have been asked to open.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl &url) { Opened << url; }
};

class TPrivateBus {
public:
    TPrivateBus()
    {
        Daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!Daemon_.waitForStarted(5000))
            return;
        while (Address_.isEmpty() && Daemon_.waitForReadyRead(5000))
            Address_ = QString::fromUtf8(Daemon_.readLine()).trimmed();
    }
    ~TPrivateBus()
    {
        QDBusConnection::disconnectFromBus("blc-test-peer");
        QDBusConnection::disconnectFromBus("blc-test-client");
        Daemon_.kill();
        Daemon_.waitForFinished(5000);
    }
    QString Address() const { return Address_; }
    QDBusConnection Peer() { return QDBusConnection::connectToBus(Address_, "blc-test-peer"); }
    QDBusConnection Client() { return QDBusConnection::connectToBus(Address_, "blc-test-client"); }

private:
    QProcess Daemon_;
    QString Address_;
};

class ShellServicesBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Bus.Address().isEmpty())
            GTEST_SKIP() << "dbus-daemon did not start";
        Worker.start();
        Peer.moveToThread(&Worker);
        QDBusConnection peer = Bus.Peer();
        ASSERT_TRUE(peer.isConnected());
        ASSERT_TRUE(peer.registerObject("/org/freedesktop/FileManager1", &Peer,
                                        QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(peer.registerService("org.freedesktop.FileManager1"));
    }
    void TearDown() override
    {
        Worker.quit();
        Worker.wait();
    }

    TPrivateBus Bus;
    QThread Worker;
    TFileManagerPeer Peer;
};

TEST_F(ShellServicesBus, ShowItemsSendsFileUris)
{
    TTempHome t;
    const QString a = t.Root() + "/shot 1.png", b = t.Root() + "/截图 #2%.png";
    TTempHome::Write(a, "x");
    TTempHome::Write(b, "x");
    ASSERT_TRUE(FileManagerShowItems(Bus.Client(), {a, b}, "blc-1"));
    EXPECT_EQ(Peer.Uris(), (QStringList{QUrl::fromLocalFile(a).toString(QUrl::FullyEncoded),
                                        QUrl::fromLocalFile(b).toString(QUrl::FullyEncoded)}));
    EXPECT_TRUE(Peer.Uris().value(1).contains("%23")) << "a '#' must not end the path";
    EXPECT_EQ(QUrl(Peer.Uris().value(1)).toLocalFile(), b);
    EXPECT_EQ(Peer.StartupId(), "blc-1");
}

TEST_F(ShellServicesBus, ARefusingFileManagerIsAFailure)
{
    TTempHome t;
    TTempHome::Write(t.Root() + "/a.png", "x");
    Peer.Refuse = true;
    EXPECT_FALSE(FileManagerShowItems(Bus.Client(), {t.Root() + "/a.png"}));
    EXPECT_FALSE(FileManagerShowItems(Bus.Client(), {}));
}

TEST_F(ShellServicesBus, ShowFileInFolderUsesTheSessionFileManager)
{
    TTempHome t;
    const QString file = t.Root() + "/saved.png";
    TTempHome::Write(file, "x");
    qputenv("DBUS_SESSION_BUS_ADDRESS", Bus.Address().toUtf8());
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    EXPECT_TRUE(ShowFileInFolder(file));
    EXPECT_EQ(Peer.Uris(), QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
}

TEST(ShellServices, NoFileManagerOnTheBus)
{
    TPrivateBus bus;
    if (bus.Address().isEmpty())
        GTEST_SKIP() << "dbus-daemon did not start";
    TTempHome t;
    TTempHome::Write(t.Root() + "/a.png", "x");
    EXPECT_FALSE(FileManagerShowItems(bus.Client(), {t.Root() + "/a.png"}));
    EXPECT_FALSE(FileManagerShowItems(QDBusConnection("blc-never-connected"), {t.Root() + "/a.png"}));
}

TEST(ShellServices, OpenDocumentHandsExistingPathsAndAddressesToTheDesktop)
{
    TTempHome t;
    const QString file = t.Root() + "/report 1.pdf";
    TTempHome::Write(file, "%PDF");
    TUrlRecorder rec;
    QDesktopServices::setUrlHandler("file", &rec, "Open");
    QDesktopServices::setUrlHandler("https", &rec, "Open");
    const struct {
        QString In;
        bool Ok;
    } cases[] = {
        {file, true},
        {t.Root(), true},                           // a folder opens too
        {"https://example.com/a?b=c", true},
        {t.Root() + "/missing.pdf", false},
        {"file://" + t.Root() + "/missing.pdf", false},
        {"not an address", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShellOpenDocument(c.In), c.Ok) << c.In.toStdString();
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(rec.Opened.size(), 3);
    EXPECT_EQ(rec.Opened[0].toLocalFile(), file);
    EXPECT_EQ(rec.Opened[1].toLocalFile(), t.Root());
    EXPECT_EQ(rec.Opened[2].toString(), "https://example.com/a?b=c");
}

TEST(ShellServices, ShowFileInFolderFallsBackToTheFolder)
{
    TTempHome t;
    const QString file = t.Root() + "/sub dir/saved.png";
    TTempHome::Write(file, "x");
    // No bus at all: the folder itself is opened.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/blc-test-bus");
    TUrlRecorder rec;
    QDesktopServices::setUrlHandler("file", &rec, "Open");
    EXPECT_TRUE(ShowFileInFolder(file));
    EXPECT_TRUE(ShowFileInFolder(t.Root() + "/sub dir/gone.png")); // missing file: its folder
    EXPECT_FALSE(ShowFileInFolder(t.Root() + "/no folder/gone.png"));
    EXPECT_FALSE(ShowFileInFolder(""));
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(rec.Opened.size(), 2);
    EXPECT_EQ(rec.Opened[0].toLocalFile(), t.Root() + "/sub dir");
    EXPECT_EQ(rec.Opened[1].toLocalFile(), t.Root() + "/sub dir");
}

// What xdg-open reports decides whether the caller hears of a missing handler: a stand-in
// xdg-open first on PATH notes its argument and ends as the desktop's would.
TEST(ShellServices, OpenOrTellReportsOnlyAMissingHandler)
{
    TTempHome t;
    const QString file = t.Root() + "/help.chm";
    TTempHome::Write(file, "ITSF");
    const QString bin = t.Root() + "/bin", log = t.Root() + "/opened.log";
    QDir().mkpath(bin);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
    const struct {
        const char *What;
        const char *Script; // after noting its argument
        QString Target;
        bool Told;
        int WaitMs; // long enough for the stand-in to have ended
    } cases[] = {
        {"no program for it", "exit 3", file, true, 1500},
        {"the action failed", "exit 4", "https://example.com/tutorial/", true, 1500},
        {"a program took it", "exit 0", file, false, 500},
        {"a program runs on", "sleep 1; exit 0", t.Root(), false, 1400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(log);
        TTempHome::Write(bin + "/xdg-open", QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n%2\n").arg(log, c.Script).toUtf8());
        QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        bool told = false;
        ASSERT_TRUE(ShellOpenDocumentOrTell(c.Target, [&] { told = true; }));
        QElapsedTimer clock;
        clock.start();
        while (!told && clock.elapsed() < c.WaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(told, c.Told);
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "xdg-open ran";
        EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), c.Target);
    }
    // Nothing to open: refused at once, nobody started.
    QFile::remove(log);
    bool told = false;
    EXPECT_FALSE(ShellOpenDocumentOrTell(t.Root() + "/missing.chm", [&] { told = true; }));
    EXPECT_FALSE(told);
    EXPECT_FALSE(QFile::exists(log));
    qputenv("PATH", oldPath);
}

} // namespace

#include "ShellServices_test.moc"
