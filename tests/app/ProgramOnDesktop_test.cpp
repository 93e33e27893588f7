// The program on the test desktop: the panel comes up above the user's window
// without taking its focus, hides into the notification area and comes back, and
// writes its position on the way out.

#include "platform/x11/WindowInfo.h"
#include "platform/x11/WindowState.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/PanelMessages.h"
#include "shell/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

template <class Pred> bool WaitFor(Pred pred, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (pred())
            return true;
        Pump(50);
    }
    return pred();
}

// The program with a home of its own.
class ProgramOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        for (const char *d : {"config", "data", "run"})
            QDir().mkpath(Home.filePath(d));
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        QFile::setPermissions(Home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert("XDG_CONFIG_HOME", Home.filePath("config"));
        Env.insert("XDG_DATA_HOME", Home.filePath("data"));
        Env.insert("XDG_RUNTIME_DIR", Home.filePath("run"));
        Env.insert("ASAN_OPTIONS", "detect_leaks=0");
        // This process sends the panel its messages over the same private folder.
        OldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Home.filePath("run")));
    }
    void TearDown() override
    {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(5000);
        }
        qputenv("XDG_RUNTIME_DIR", OldRuntime);
    }
    void Start()
    {
        Program.setProcessEnvironment(Env);
        Program.setProgram(QString(BLC_BINARY_DIR) + "/app/brisklane-capture");
        Program.start();
        ASSERT_TRUE(Program.waitForStarted(10000));
    }
    // The panel's visible window id, 0 while none.
    x11::TWindowHandle PanelWindow()
    {
        const QStringList ids =
            RunTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(Program.processId()), "--name",
                            "^Brisklane Capture$"})
                .split('\n', Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            x11::TRect r;
            // Not the notification-area icon, nor the balloon tip that shares the title.
            if (x11::GetWindowRectNoFrame(id.toUInt(), r) && r.Width() >= 213 && r.Height() == 50)
                return id.toUInt();
        }
        return 0;
    }
    // A visible window of the program whose rectangle passes the test; 0 when none.
    template <class Pred> x11::TWindowHandle WindowWhere(Pred pred)
    {
        const QStringList ids = RunTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(Program.processId())})
                                    .split('\n', Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            x11::TRect r;
            if (x11::GetWindowRect(id.toUInt(), r) && pred(r))
                return id.toUInt();
        }
        return 0;
    }
    QString State(x11::TWindowHandle w) { return RunTool("xprop", {"-id", QString::number(w), "_NET_WM_STATE"}); }
    std::unique_ptr<TProgramSettings> SavedSettings()
    {
        TSettingsStore store;
        TSettingsFolderSources src;
        src.RoamingAppData = Home.filePath("config");
        src.LocalAppData = Home.filePath("data");
        store.ChooseSettingsFolders(src);
        if (!QFile::exists(store.SettingsFolder + "blc.db"))
            return nullptr;
        store.LoadSettings(DefaultRepairContext());
        return std::move(store.Settings);
    }

    QTemporaryDir Home;
    QProcessEnvironment Env;
    QProcess Program;
    QByteArray OldRuntime;
};

TEST_F(ProgramOnDesktop, PanelStaysAboveWithoutFocusHidesToTrayAndSavesItsPlace)
{
    // The user's window, active before the panel comes.
    QWidget user;
    user.setWindowTitle("panel-test-user-window");
    user.setGeometry(1300, 100, 600, 400);
    user.show();
    ASSERT_TRUE(WaitFor([&] { return user.windowHandle() && user.windowHandle()->isExposed(); }));
    user.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return user.isActiveWindow(); }));
    const auto userId = x11::TWindowHandle(user.winId());
    ASSERT_TRUE(WaitFor([&] { return x11::GetForegroundWindow() == userId; }))
        << "the window manager did not make the user's window active";

    Start();
    x11::TWindowHandle panel = 0;
    ASSERT_TRUE(WaitFor([&] { return (panel = PanelWindow()) != 0; })) << "the panel did not show";
    Pump(500);

    // Above the other windows, out of the taskbar, and the focus stayed where it was.
    const QString state = State(panel);
    EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.toStdString();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << state.toStdString();
    EXPECT_EQ(x11::GetForegroundWindow(), userId);
    // Raising the user's window leaves the panel on top of it.
    user.raise();
    Pump(300);
    const std::vector<x11::TWindowHandle> stack = x11::GetStackedWindows();
    const auto pi = std::find(stack.begin(), stack.end(), panel), ui = std::find(stack.begin(), stack.end(), userId);
    ASSERT_NE(pi, stack.end());
    ASSERT_NE(ui, stack.end());
    EXPECT_GT(pi - stack.begin(), ui - stack.begin());

    // The minimise button hides it into the notification area.
    x11::TRect r;
    ASSERT_TRUE(x11::GetWindowRectNoFrame(panel, r));
    const int bntMin = 2 + 172 + 23 * 2 + 9; // two optional buttons on by default
    RunTool("xdotool", {"mousemove", QString::number(r.Left + bntMin), QString::number(r.Top + 11), "click", "1"});
    ASSERT_TRUE(WaitFor([&] { return PanelWindow() == 0; })) << "the panel did not hide";
    // A second start asks it back.
    QProcess second;
    second.setProcessEnvironment(Env);
    second.start(QString(BLC_BINARY_DIR) + "/app/brisklane-capture", {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(WaitFor([&] { return (panel = PanelWindow()) != 0; })) << "the panel did not come back";
    EXPECT_EQ(x11::GetForegroundWindow(), userId);

    // Knocked out of the band above the others, the idle timer puts it back.
    ASSERT_TRUE(x11::SetWindowAbove(panel, false));
    ASSERT_TRUE(WaitFor([&] { return !State(panel).contains("_NET_WM_STATE_ABOVE"); }, 2000));
    EXPECT_TRUE(WaitFor([&] { return State(panel).contains("_NET_WM_STATE_ABOVE"); }, 6000));
    EXPECT_EQ(x11::GetForegroundWindow(), userId);

    // The title icon opens the notification-area menu 30 px under the title strip; the
    // press that closes it does not open it again.
    ASSERT_TRUE(x11::GetWindowRectNoFrame(panel, r));
    RunTool("xdotool", {"mousemove", QString::number(r.Left + 9), QString::number(r.Top + 11), "click", "1"});
    x11::TWindowHandle titleMenu = 0;
    ASSERT_TRUE(WaitFor([&] { return (titleMenu = WindowWhere([](const x11::TRect &m) { return m.Height() > 300; })) != 0; }))
        << "the title icon opened no menu";
    x11::TRect tm;
    ASSERT_TRUE(x11::GetWindowRect(titleMenu, tm));
    EXPECT_EQ(tm.Left, r.Left);
    EXPECT_EQ(tm.Top, r.Top + 23 + 30);
    RunTool("xdotool", {"click", "1"});
    Pump(800);
    EXPECT_EQ(WindowWhere([](const x11::TRect &m) { return m.Height() > 300; }), 0u) << "the menu opened again";

    // Dragged by its title to a new place, then told to quit: the place is saved.
    ASSERT_TRUE(x11::GetWindowRectNoFrame(panel, r));
    RunTool("xdotool", {"mousemove", QString::number(r.Left + 60), QString::number(r.Top + 10), "mousedown", "1"});
    RunTool("xdotool", {"mousemove", QString::number(r.Left + 20), QString::number(r.Top + 50)});
    RunTool("xdotool", {"mousemove", QString::number(r.Left - 40), QString::number(r.Top + 110), "mouseup", "1"});
    x11::TRect moved;
    ASSERT_TRUE(WaitFor([&] { return x11::GetWindowRectNoFrame(panel, moved) && moved.Left == r.Left - 100; }))
        << moved.Left << " " << r.Left;
    EXPECT_EQ(moved.Top, r.Top + 100);
    SendToPanelWindow("BLQuitNow");
    ASSERT_TRUE(Program.waitForFinished(15000));
    const auto saved = SavedSettings();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->LastMainX, moved.Left);
    EXPECT_EQ(saved->LastMainY, moved.Top);
    EXPECT_EQ(saved->LastDeskWidth, 3200);
    EXPECT_EQ(saved->LastDeskHeight, 1080);

    // The next start comes back at that place.
    Program.setProcessEnvironment(Env);
    Start();
    ASSERT_TRUE(WaitFor([&] { return (panel = PanelWindow()) != 0; }));
    x11::TRect again;
    ASSERT_TRUE(WaitFor([&] { return x11::GetWindowRectNoFrame(panel, again) && again.Left == moved.Left; }));
    EXPECT_EQ(again.Top, moved.Top);

    // The notification-area menu's last item ends the program, which saves again.
    // The icon is small; the balloon tip of the first minimise may still be up beside it.
    const x11::TWindowHandle icon = WindowWhere([](const x11::TRect &r) { return r.Width() <= 64 && r.Height() <= 64; });
    ASSERT_NE(icon, 0u) << "no notification-area icon";
    x11::TRect ir;
    ASSERT_TRUE(x11::GetWindowRect(icon, ir));
    RunTool("xdotool", {"mousemove", QString::number(ir.Left + ir.Width() / 2), QString::number(ir.Top + ir.Height() / 2),
                        "click", "3"});
    x11::TWindowHandle menu = 0;
    ASSERT_TRUE(WaitFor([&] { return (menu = WindowWhere([](const x11::TRect &r) { return r.Height() > 300; })) != 0; }))
        << "no menu";
    x11::TRect mr;
    ASSERT_TRUE(x11::GetWindowRect(menu, mr));
    RunTool("xdotool", {"mousemove", QString::number(mr.Left + 30), QString::number(mr.Bottom - 12), "click", "1"});
    ASSERT_TRUE(Program.waitForFinished(15000)) << "the exit item did not end the program";
    EXPECT_EQ(Program.exitCode(), 0);
    const auto last = SavedSettings();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->LastMainX, moved.Left);
}

} // namespace
