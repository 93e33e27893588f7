// Local-socket messages between the program's processes: delivery, the bounds on a
// message, one window a class, stale sockets, and that only this user can talk.

#include "platform/ipc/IpcFolder.h"
#include "platform/ipc/MessageWindow.h"
#include "platform/ipc/NamedMutex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test gets a runtime folder of its own.
class Ipc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Run.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(Run.path()).constData(), 0700), 0);
        Old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Run.path()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", Old); }
    QTemporaryDir Run;
    QByteArray Old;
};

// Runs `send` on a thread while this thread serves the event loop.
template <class F>
auto SendWhileServing(F send)
{
    std::atomic<bool> done{false};
    decltype(send()) result{};
    std::thread t([&] {
        result = send();
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t.join();
    return result;
}

// A raw socket bound at `path` and left behind as a crashed copy leaves it.
void LeaveStaleSocket(const QString &path, mode_t mode)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ::chmod(p.constData(), mode);
    ::close(fd);
}

TEST_F(Ipc, FolderIsTheRuntimeFolderWhenPrivate)
{
    EXPECT_EQ(IpcFolder(), Run.path() + '/');
    ASSERT_EQ(::chmod(QFile::encodeName(Run.path()).constData(), 0755), 0);
    const QString fallback = IpcFolder();
    EXPECT_NE(fallback, Run.path() + '/') << "a runtime folder others may enter is not used";
    if (!fallback.isEmpty()) {
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_TRUE(fallback.startsWith("/tmp/"));
    }
}

TEST_F(Ipc, TextsArriveWhole)
{
    TMessageWindow w;
    ASSERT_TRUE(w.Create("BrisklaneScreenCapturePanel"));
    QStringList got;
    QObject::connect(&w, &TMessageWindow::TextReceived, [&](const QString &t) { got << t; });
    const QStringList texts = {QString::fromUtf8("显示我"), "BLQuitNow", "PlaySound_3", "", QString(4096, 'x'),
                               QString::fromUtf8("a\0b", 3)};
    for (const QString &t : texts)
        EXPECT_EQ(SendWhileServing([&] { return SendTextToWindow("BrisklaneScreenCapturePanel", t); }),
                  TSendResult::Delivered);
    EXPECT_EQ(got, texts);
}

TEST_F(Ipc, TheSenderWaitsForTheHandler)
{
    TMessageWindow w;
    ASSERT_TRUE(w.Create("BrisklaneScreenCapturePanel"));
    std::atomic<bool> handled{false};
    QObject::connect(&w, &TMessageWindow::TextReceived, [&](const QString &) {
        QThread::msleep(300);
        handled = true;
    });
    bool handledWhenReturned = SendWhileServing([&] {
        SendTextToWindow("BrisklaneScreenCapturePanel", "PlaySound_3");
        return bool(handled);
    });
    EXPECT_TRUE(handledWhenReturned);
}

TEST_F(Ipc, NoWindowNoSend)
{
    EXPECT_EQ(SendTextToWindow("BrisklaneScreenRecorder", "BLQuitNow"), TSendResult::NoWindow);
    EXPECT_FALSE(MessageWindowExists("BrisklaneScreenRecorder"));
}

TEST_F(Ipc, OversizedAndCutMessagesAreDropped)
{
    TMessageWindow w;
    ASSERT_TRUE(w.Create("BrisklaneScreenCapturePanel"));
    int count = 0;
    QObject::connect(&w, &TMessageWindow::TextReceived, [&](const QString &) { ++count; });
    auto raw = [&](const QByteArray &bytes) {
        return SendWhileServing([&] {
            QLocalSocket s;
            s.connectToServer(w.SocketPath());
            if (!s.waitForConnected(1000))
                return false;
            s.write(bytes);
            s.waitForBytesWritten(1000);
            const bool answered = s.waitForReadyRead(1500) && s.bytesAvailable() > 0;
            s.abort();
            return answered;
        });
    };
    EXPECT_FALSE(raw(QByteArray("\x01\x10\x00\x00", 4) + QByteArray(4097, 'x'))) << "longer than allowed";
    EXPECT_FALSE(raw(QByteArray("\xFF\xFF\xFF\xFF", 4))) << "length of 4 GB";
    EXPECT_FALSE(raw(QByteArray("\x0A\x00\x00\x00", 4) + "abc")) << "cut short";
    EXPECT_FALSE(raw(QByteArray("\x0A\x00", 2))) << "cut in the length";
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(raw(QByteArray("\x02\x00\x00\x00", 4) + "ok")) << "the window still serves";
    EXPECT_EQ(count, 1);
}

TEST_F(Ipc, OneLiveWindowAClassAndStaleSocketsAreReplaced)
{
    auto a = std::make_unique<TMessageWindow>();
    ASSERT_TRUE(a->Create("BrisklaneScreenCapturePanel"));
    TMessageWindow b;
    EXPECT_FALSE(b.Create("BrisklaneScreenCapturePanel"));
    a.reset();
    EXPECT_TRUE(b.Create("BrisklaneScreenCapturePanel"));
    b.Close();
    LeaveStaleSocket(IpcPath("BrisklaneScreenRecorder"), 0700);
    EXPECT_FALSE(MessageWindowExists("BrisklaneScreenRecorder"));
    TMessageWindow c;
    EXPECT_TRUE(c.Create("BrisklaneScreenRecorder"));
    EXPECT_TRUE(MessageWindowExists("BrisklaneScreenRecorder"));
}

TEST_F(Ipc, SocketsArePrivate)
{
    TMessageWindow w;
    ASSERT_TRUE(w.Create("BrisklaneScreenCapturePanel"));
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(w.SocketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // A socket others may open is not talked to.
    LeaveStaleSocket(IpcPath("BrisklaneScreenRecorder"), 0777);
    EXPECT_EQ(SendTextToWindow("BrisklaneScreenRecorder", "x"), TSendResult::NoWindow);
}

TEST_F(Ipc, AnotherUserCannotConnect)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    TMessageWindow w;
    ASSERT_TRUE(w.Create("BrisklaneScreenCapturePanel"));
    int received = 0;
    QObject::connect(&w, &TMessageWindow::TextReceived, [&](const QString &) { ++received; });
    const QByteArray path = QFile::encodeName(w.SocketPath());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // As "nobody": the connection must be refused by the rights alone.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        if (connected)
            (void)::write(fd, "\x03\x00\x00\x00" "abc", 7);
        ::_exit(connected ? 1 : 0);
    }
    int status = 0;
    QElapsedTimer t;
    t.start();
    while (::waitpid(pid, &status, WNOHANG) == 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user reached the socket";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(received, 0);
}

TEST_F(Ipc, NamedMutexIsHeldOnce)
{
    auto first = std::make_unique<TNamedMutex>();
    ASSERT_TRUE(first->Create("BLCapture"));
    EXPECT_TRUE(first->Owned());
    EXPECT_TRUE(TNamedMutex::IsHeld("BLCapture"));
    TNamedMutex second;
    EXPECT_FALSE(second.Create("BLCapture"));
    EXPECT_FALSE(second.Owned());
    EXPECT_FALSE(TNamedMutex::WaitUntilReleased("BLCapture", 200));
    std::thread releaser([&] {
        QThread::msleep(200);
        first.reset();
    });
    EXPECT_TRUE(TNamedMutex::WaitUntilReleased("BLCapture", 5000));
    releaser.join();
    EXPECT_TRUE(second.Create("BLCapture"));
    EXPECT_FALSE(TNamedMutex::IsHeld("OtherName"));
}

} // namespace

TEST(IpcFolderChoice, ASharedFallbackTakenByAnotherUserGivesAPrivateCacheFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray root = QFile::encodeName(tmp.path());
    const QByteArray uid = QByteArray::number(uint(::getuid()));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(root + "/tmp")));
    // No runtime folder: the folder under the shared root is made and used.
    const QString shared = IpcFolderAmong("", root + "/tmp", root + "/cache");
    EXPECT_EQ(shared, QString::fromUtf8(root + "/tmp/brisklane-" + uid + "/"));
    // Another user made that name first (here: opened it up, as another owner would hold it):
    // the copies of this user all meet in one private folder under the cache folder instead.
    ASSERT_EQ(::chmod((root + "/tmp/brisklane-" + uid).constData(), 0755), 0);
    const QString cache = IpcFolderAmong("", root + "/tmp", root + "/cache");
    EXPECT_EQ(cache, QString::fromUtf8(root + "/cache/brisklane-ipc-" + uid + "/"));
    EXPECT_EQ(IpcFolderAmong("", root + "/tmp", root + "/cache"), cache);
    struct stat st;
    ASSERT_EQ(::lstat((root + "/cache/brisklane-ipc-" + uid).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // With no cache folder either, nothing: no socket in a folder others can reach.
    EXPECT_EQ(IpcFolderAmong("", root + "/tmp", ""), QString());
}
