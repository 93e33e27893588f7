// The helper the desktop tests run xdotool and xclip with: a tool that ends reports how,
// one that hangs is ended and fails the test by name instead of holding the run forever.
#include "TestToolRun.h"

#include <QElapsedTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

struct TToolCase {
    const char *Tool;
    QStringList Args;
    bool Ok;
};

TEST(TestToolRun, ReportsHowTheToolEnded)
{
    const TToolCase cases[] = {
        {"sh", {"-c", "exit 0"}, true},
        {"sh", {"-c", "exit 3"}, false},
        {"sh", {"-c", "kill -9 $$"}, false},
        {"blc-no-such-tool", {}, false},
    };
    for (const TToolCase &c : cases) {
        SCOPED_TRACE(std::string(c.Tool) + " " + c.Args.join(' ').toStdString());
        QProcess p;
        EXPECT_EQ(testtool::Run(p, QString::fromLatin1(c.Tool), c.Args), c.Ok);
        EXPECT_EQ(p.state(), QProcess::NotRunning);
    }
}

// Out of the failure checker's statement: it takes no local variables.
QProcess::ProcessState HungState;
qint64 HungMs;

void RunHungTool()
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(testtool::Run(p, QStringLiteral("sleep"), {"30"}, 300));
    HungMs = t.elapsed();
    HungState = p.state();
}

TEST(TestToolRun, AToolThatHangsIsEndedAndFailsByName)
{
    EXPECT_NONFATAL_FAILURE(RunHungTool(), "sleep 30: still running after");
    EXPECT_EQ(HungState, QProcess::NotRunning);
    EXPECT_LT(HungMs, 10000) << "ended at its limit, not when it would have ended";
}

} // namespace
