// The program's entry as separate processes: one copy a user, "显示我" handed to the
// first copy (or to the recorder), "BLQuitNow" ending it with its last save, the
// uninstall switch, and the start modes of the first argument.

#include "platform/ipc/MessageWindow.h"
#include "shell/ProgramEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace {

class EntryProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tmp.isValid());
        const QString r = Tmp.path();
        for (const char *d : {"run", "config", "data", "home"})
            QDir().mkpath(r + '/' + d);
        ::chmod(QFile::encodeName(r + "/run").constData(), 0700);
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert("XDG_RUNTIME_DIR", r + "/run");
        Env.insert("XDG_CONFIG_HOME", r + "/config");
        Env.insert("XDG_DATA_HOME", r + "/data");
        Env.insert("HOME", r + "/home");
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        Env.remove("DBUS_SESSION_BUS_ADDRESS");
        OldRun = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(r + "/run"));
    }
    void TearDown() override
    {
        for (auto &p : Children)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        qputenv("XDG_RUNTIME_DIR", OldRun);
    }

    QProcess *Start(const QStringList &args, const QProcessEnvironment &env)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QString::fromUtf8(BLC_ENTRY_CHILD), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        Children.push_back(std::move(p));
        return Children.back().get();
    }
    QProcess *Start(const QStringList &args = {}) { return Start(args, Env); }

    // Waits until `p` has printed `line` (serving this process's events meanwhile).
    bool WaitForLine(QProcess *p, const QString &line, int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            p->waitForReadyRead(50);
            Out[p] += QString::fromUtf8(p->readAllStandardOutput());
            if (Out[p].split('\n').contains(line))
                return true;
            if (p->state() == QProcess::NotRunning && !p->bytesAvailable())
                break;
            QCoreApplication::processEvents();
        }
        Out[p] += QString::fromUtf8(p->readAllStandardOutput());
        return Out[p].split('\n').contains(line);
    }
    QStringList Lines(QProcess *p)
    {
        Out[p] += QString::fromUtf8(p->readAllStandardOutput());
        return Out[p].split('\n', Qt::SkipEmptyParts);
    }
    bool Ends(QProcess *p, int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (p->state() != QProcess::NotRunning && t.elapsed() < timeoutMs) {
            p->waitForFinished(50);
            QCoreApplication::processEvents();
        }
        return p->state() == QProcess::NotRunning && p->exitStatus() == QProcess::NormalExit;
    }
    QString Config(const QString &rel) const { return Tmp.path() + "/config/" + rel; }
    QString Data(const QString &rel) const { return Tmp.path() + "/data/" + rel; }

    QTemporaryDir Tmp;
    QProcessEnvironment Env;
    QByteArray OldRun;
    std::vector<std::unique_ptr<QProcess>> Children;
    std::map<QProcess *, QString> Out;
};

TEST_F(EntryProcess, ASecondStartShowsTheHiddenFirstCopyAndEnds)
{
    QProcess *first = Start();
    ASSERT_TRUE(WaitForLine(first, "READY")) << Lines(first).join('|').toStdString();
    QProcess *second = Start();
    ASSERT_TRUE(Ends(second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(Lines(second).contains("START NORMAL ")) << "the second copy made no panel";
    EXPECT_TRUE(WaitForLine(first, "SHOWN"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(EntryProcess, AVisibleFirstCopyStaysAsItIs)
{
    QProcessEnvironment env = Env;
    env.insert("BLC_CHILD_VISIBLE", "1");
    QProcess *first = Start({}, env);
    ASSERT_TRUE(WaitForLine(first, "READY"));
    QProcess *second = Start();
    ASSERT_TRUE(Ends(second));
    EXPECT_EQ(second->exitCode(), 0);
    QCoreApplication::processEvents();
    first->waitForReadyRead(300);
    EXPECT_FALSE(Lines(first).contains("SHOWN"));
}

TEST_F(EntryProcess, WhileTheRecorderRunsItGetsTheRequest)
{
    QProcess *first = Start();
    ASSERT_TRUE(WaitForLine(first, "READY"));
    TMessageWindow recorder;
    ASSERT_TRUE(recorder.Create("BrisklaneScreenRecorder"));
    QStringList got;
    QObject::connect(&recorder, &TMessageWindow::TextReceived, [&](const QString &t) { got << t; });
    QProcess *second = Start();
    ASSERT_TRUE(Ends(second));
    EXPECT_EQ(got, QStringList{QString::fromUtf8("显示我")});
    first->waitForReadyRead(300);
    EXPECT_FALSE(Lines(first).contains("SHOWN"));
}

TEST_F(EntryProcess, MessagesReachThePanel)
{
    QProcess *first = Start();
    ASSERT_TRUE(WaitForLine(first, "READY"));
    auto send = [](const QString &text) {
        std::atomic<bool> done{false};
        TSendResult r{};
        std::thread t([&] {
            r = SendTextToWindow("BrisklaneScreenCapturePanel", text);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        t.join();
        return r;
    };
    EXPECT_EQ(send("PlaySound_3"), TSendResult::Delivered);
    EXPECT_EQ(send("PlaySound_4"), TSendResult::Delivered);
    EXPECT_EQ(send("playsound_3"), TSendResult::Delivered); // delivered, and ignored
    EXPECT_EQ(send(QString::fromUtf8("显示我 ")), TSendResult::Delivered);
    ASSERT_TRUE(WaitForLine(first, "SOUND 4 nowait"));
    const QStringList lines = Lines(first);
    EXPECT_EQ(lines, (QStringList{"START NORMAL ", "READY", "SOUND 3 wait", "SOUND 4 nowait"}));
    EXPECT_EQ(send("BLQuitNow"), TSendResult::Delivered);
    ASSERT_TRUE(Ends(first));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_TRUE(Lines(first).contains("DESTROYED")) << "the normal shut-down ran";
}

TEST_F(EntryProcess, StoppingTheProcessRunsTheNormalShutDown)
{
    for (const char *how : {"terminate", "hang-up"}) {
        QProcess *p = Start();
        ASSERT_TRUE(WaitForLine(p, "READY"));
        ::kill(pid_t(p->processId()), std::string(how) == "terminate" ? SIGTERM : SIGHUP);
        ASSERT_TRUE(Ends(p)) << how;
        EXPECT_EQ(p->exitCode(), 0) << how;
        EXPECT_TRUE(Lines(p).contains("DESTROYED")) << how << ": the settings were not saved";
    }
}

TEST_F(EntryProcess, UninstallEndsTheRunningCopyBeforeRemovingItsFiles)
{
    const QString roaming = Config("Brisklane/BLC/"), local = Data("Brisklane/BLC/");
    for (const QString &d : {roaming, local}) {
        QDir().mkpath(d + "keep/sub");
        QFile f(d + "TBSettings.db");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(Config("autostart"));
    QFile link(Config("autostart/Brisklane Capture.desktop"));
    ASSERT_TRUE(link.open(QIODevice::WriteOnly));
    link.close();
    QProcessEnvironment env = Env;
    env.insert("BLC_CHILD_SAVE", roaming + "blc.db"); // written as the copy closes
    QProcess *first = Start({}, env);
    ASSERT_TRUE(WaitForLine(first, "READY"));
    QProcess *uninstall = Start({"-Unstall"});
    ASSERT_TRUE(Ends(uninstall, 30000));
    EXPECT_EQ(uninstall->exitCode(), 0);
    ASSERT_TRUE(Ends(first));
    EXPECT_TRUE(Lines(first).contains("DESTROYED"));
    for (const QString &d : {roaming, local}) {
        EXPECT_EQ(QDir(d).entryList(QDir::Files), QStringList()) << d.toStdString() << ": the last save came too late";
        EXPECT_TRUE(QFileInfo(d + "keep/sub").isDir()) << "subfolders stay";
    }
    EXPECT_FALSE(QFileInfo::exists(Config("autostart/Brisklane Capture.desktop")));
}

TEST_F(EntryProcess, UninstallWithNoCopyRunning)
{
    const QString roaming = Config("Brisklane/BLC/");
    QDir().mkpath(roaming);
    QFile f(roaming + "blc.db");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QProcess *uninstall = Start({"-Unstall"});
    ASSERT_TRUE(Ends(uninstall));
    EXPECT_EQ(uninstall->exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(roaming + "blc.db"));
    EXPECT_TRUE(Lines(uninstall).isEmpty()) << "no panel was made";
}

TEST_F(EntryProcess, TheSwitchInAnotherCaseIsANormalStart)
{
    const QString roaming = Config("Brisklane/BLC/");
    QDir().mkpath(roaming);
    QFile f(roaming + "blc.db");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QProcess *first = Start();
    ASSERT_TRUE(WaitForLine(first, "READY"));
    QProcess *second = Start({"-unstall"});
    ASSERT_TRUE(Ends(second));
    EXPECT_TRUE(WaitForLine(first, "SHOWN"));
    EXPECT_TRUE(QFileInfo::exists(roaming + "blc.db"));
}

TEST_F(EntryProcess, AFileOpensInAnIndependentCopy)
{
    QProcess *first = Start();
    ASSERT_TRUE(WaitForLine(first, "READY"));
    const QString file = Tmp.path() + "/picture.png";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QProcess *second = Start({file});
    ASSERT_TRUE(WaitForLine(second, "START OPEN " + file));
    ASSERT_TRUE(Ends(second));
    EXPECT_TRUE(Lines(second).contains("DESTROYED"));
    first->waitForReadyRead(300);
    EXPECT_FALSE(Lines(first).contains("SHOWN"));
    // It did not take the copy's place: a further start still reaches the first.
    QProcess *third = Start();
    ASSERT_TRUE(Ends(third));
    EXPECT_TRUE(WaitForLine(first, "SHOWN"));
}

TEST_F(EntryProcess, SilentInAnyCase)
{
    QProcess *p = Start({"-silent"});
    EXPECT_TRUE(WaitForLine(p, "START SILENT "));
}

// Whatever the user's locale, the program's dates are Chinese; the environment the
// program hands on to what it starts is the user's.
TEST_F(EntryProcess, DatesFollowTheChineseLocaleWhateverLangSays)
{
    const struct {
        const char *Lang;
        const char *All; // null: unset
        const char *Want;
    } cases[] = {
        {"C", nullptr, "LOCALE zh_CN zh_CN 2026/12/28 LANG=C LC_ALL=(none)"},
        {"en_US.UTF-8", "C", "LOCALE zh_CN zh_CN 2026/12/28 LANG=en_US.UTF-8 LC_ALL=C"},
        {"de_DE.UTF-8", nullptr, "LOCALE zh_CN zh_CN 2026/12/28 LANG=de_DE.UTF-8 LC_ALL=(none)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Want);
        QProcessEnvironment env = Env;
        env.insert("BLC_CHILD_LOCALE", "1");
        env.insert("LANG", c.Lang);
        env.remove("LC_ALL");
        env.remove("LC_TIME");
        if (c.All)
            env.insert("LC_ALL", c.All);
        QProcess *p = Start({}, env);
        EXPECT_TRUE(WaitForLine(p, c.Want)) << Lines(p).join(" | ").toStdString();
        ASSERT_TRUE(WaitForLine(p, "READY"));
        p->terminate();
        EXPECT_TRUE(Ends(p));
    }
}

TEST(EntryArguments, OnlyTheFirstArgumentCounts)
{
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/a b.png";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct {
        QStringList Args;
        TStartMode Mode;
        QString File;
    } const table[] = {
        {{}, TStartMode::Normal, {}},
        {{""}, TStartMode::Normal, {}},
        {{"-Unstall"}, TStartMode::Uninstall, {}},
        {{"-Unstall", "x"}, TStartMode::Uninstall, {}},
        {{"-unstall"}, TStartMode::Normal, {}},
        {{"-UNSTALL"}, TStartMode::Normal, {}},
        {{"-Silent"}, TStartMode::Silent, {}},
        {{"-silent"}, TStartMode::Silent, {}},
        {{"-SILENT"}, TStartMode::Silent, {}},
        {{"-Silent2"}, TStartMode::Normal, {}},
        {{"x", "-Silent"}, TStartMode::Normal, {}},
        {{file}, TStartMode::OpenFile, file},
        {{file + ".missing"}, TStartMode::Normal, {}},
        {{tmp.path()}, TStartMode::Normal, {}}, // a folder is not a file
    };
    for (const auto &c : table) {
        const TProgramStart s = StartOfArguments(c.Args);
        EXPECT_EQ(s.Mode, c.Mode) << c.Args.join(' ').toStdString();
        EXPECT_EQ(s.StartupFile, c.File) << c.Args.join(' ').toStdString();
    }
}

} // namespace
