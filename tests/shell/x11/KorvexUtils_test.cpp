#include "shell/KorvexUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

void WaitShown(QWidget &w)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && !(w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Under a real window manager the foreground moves between two of our windows and
// back, and a minimised window comes back first.
TEST(KorvexUtilsX11, ForceForegroundWindowUnderTheWindowManager)
{
    QWidget a, b;
    a.setWindowTitle("korvex-a");
    b.setWindowTitle("korvex-b");
    a.setGeometry(100, 100, 200, 150);
    b.setGeometry(400, 100, 200, 150);
    a.show();
    b.show();
    WaitShown(a);
    WaitShown(b);
    ASSERT_TRUE(ForceForegroundWindow(&b));
    EXPECT_TRUE(b.isActiveWindow());
    ASSERT_TRUE(ForceForegroundWindow(&a));
    EXPECT_TRUE(a.isActiveWindow());
    EXPECT_FALSE(b.isActiveWindow());

    b.showMinimized();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000 && !b.isMinimized())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(ForceForegroundWindow(&b));
    EXPECT_FALSE(b.isMinimized());
}

TEST(KorvexUtilsX11, TopmostFlagOfARealWindow)
{
    QWidget w(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QWidget other;
    w.setGeometry(700, 300, 50, 50);
    other.setGeometry(700, 400, 200, 100);
    w.show();
    other.show();
    WaitShown(w);
    WaitShown(other);
    EXPECT_TRUE(IsWindowTopmost(&w));
    EXPECT_FALSE(IsWindowTopmost(&other));
    ASSERT_TRUE(ForceForegroundWindow(&other));
    SetFormZOrder(&w, nullptr); // to the top without taking the focus
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(other.isActiveWindow());
    EXPECT_FALSE(w.isActiveWindow());
}

} // namespace
