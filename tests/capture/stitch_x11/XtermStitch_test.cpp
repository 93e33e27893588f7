// The ordinary engine on xterm: 600 numbered lines, rewound from the end, come out once
// each and in order, each line as a non-scrolled xterm of the same width shows it.
#include "XtermLines.h"

#include "capture/StitchEngine.h"
#include "capture/X11ScrollDesktop.h"

#include <gtest/gtest.h>

namespace {

using namespace xtermtest;

TEST(StitchEngineX11, XtermLinesOnceAndInOrder)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("xterm").isEmpty()) << "xterm is installed by install-deps.sh";
    TXtermLines lines;
    ASSERT_TRUE(lines.Prepare(600));
    TXterm term;
    ASSERT_TRUE(term.Start(lines.File, 1, 600, 24, 100, 100, QStringLiteral("stitch-xterm")));
    TX11ScrollDesktop desktop;
    TStitchEngine e(desktop);
    e.DelayBeforeScroll = 0;
    e.StitchWindow(term.Client);
    ASSERT_TRUE(e.Stitched);
    // The picture is the scrolled area, which may leave out the border rows.
    ASSERT_EQ(e.F.Target.Left, term.Client.Left);
    const int y0 = term.Client.Top - e.F.Target.Top;
    EXPECT_EQ(lines.FirstWrongLine([&](int y) { return e.Result.Row(y); }, e.Result.Height(), 0, y0, e.Result.Width()),
              0);
}

} // namespace
