// Message boxes on the two-monitor test desktop: centred on the monitor that shows the
// panel, above it, with the panel busy meanwhile.

#include "shell/MainPanel.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

TEST(WinUtilsX11, MessageBoxCentresOnThePanelsMonitor)
{
    ASSERT_GE(MonitorRects().size(), 2) << "the test desktop has two monitors";
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("c")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("d")));
    ASSERT_TRUE(WriteSettingsWithoutHotKeys(home.filePath("c"), home.filePath("d")));
    TMainPanel panel;
    const QRect b = MonitorRects().at(1);
    panel.move(b.x() + 200, b.y() + 300);
    Pump(300);
    ASSERT_EQ(MonitorRectOfPoint(panel.x() + 10, panel.y() + 10), b);

    struct Seen {
        QRect frame;
        bool busy = false;
        bool above = false;
    } seen;
    // Once for a visible panel, once for one hidden in the notification area.
    for (bool hidden : {false, true}) {
        if (hidden) {
            panel.hide();
            Pump(200);
        }
        seen = {};
        QTimer::singleShot(600, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    seen.frame = box->frameGeometry();
                    seen.busy = panel.Busy;
                    seen.above = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                    box->accept();
                }
        });
        ShowMessageBox("panel monitor", QMessageBox::Information);
        SCOPED_TRACE(hidden);
        ASSERT_FALSE(seen.frame.isEmpty());
        EXPECT_TRUE(b.contains(seen.frame.center()));
        EXPECT_LE(std::abs(seen.frame.center().x() - b.center().x()), 2);
        EXPECT_LE(std::abs(seen.frame.center().y() - b.center().y()), 2);
        EXPECT_TRUE(seen.busy);
        EXPECT_TRUE(seen.above);
        EXPECT_FALSE(panel.Busy);
    }
}

TEST(WinUtilsX11, ClassNameOnlyOfVisibleWindowsAndMaximisedState)
{
    QWidget w;
    w.setGeometry(200, 200, 300, 200);
    w.show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && !(w.windowHandle() && w.windowHandle()->isExposed()))
        Pump(20);
    const auto id = uint32_t(w.winId());
    EXPECT_FALSE(GetVisibleWindowClassName(id).isEmpty());
    EXPECT_FALSE(IsWindowMaximized(id));
    w.showMaximized();
    t.restart();
    while (t.elapsed() < 3000 && !IsWindowMaximized(id))
        Pump(20);
    EXPECT_TRUE(IsWindowMaximized(id));
    w.hide();
    Pump(200);
    EXPECT_TRUE(GetVisibleWindowClassName(id).isEmpty());
}

} // namespace
