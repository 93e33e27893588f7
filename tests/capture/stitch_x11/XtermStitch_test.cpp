// The ordinary engine on xterm: 600 numbered lines, rewound from the end, come out once
// each and in order, each line as a non-scrolled xterm of the same width shows it.
#include "capture/StitchEngine.h"
#include "capture/X11ScrollDesktop.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int kLines = 600;
constexpr int kLineH = 13; // the "fixed" font, 6 x 13
constexpr int kBorder = 2; // xterm's inner border

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

// Line i: its number, then characters that differ from line to line up to column 79, so
// that every part of the window changes when it scrolls.
QByteArray LineText(int i)
{
    QByteArray s = QByteArray::number(i).rightJustified(4, '0') + ' ';
    for (int k = 0; s.size() < 79; ++k)
        s += char(33 + (i * 7 + k * 3) % 90);
    return s;
}

class TXterm {
public:
    // An xterm `rows` high at (x, y) showing lines first .. last of the file.
    bool Start(const QString &file, int first, int last, int rows, int x, int y, const QString &title)
    {
        const QString cmd = QStringLiteral("sed -n '%1,%2p' '%3'; exec sleep 600").arg(first).arg(last).arg(file);
        Proc.start(QStringLiteral("xterm"),
                   {"-geometry", QStringLiteral("80x%1+%2+%3").arg(rows).arg(x).arg(y), "-fn", "fixed", "-sl", "2000",
                    "+sb", "-bg", "white", "-fg", "black", "-title", title, "-e", "sh", "-c", cmd});
        if (!Proc.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            for (x11::TWindowHandle h : x11::GetStackedWindows())
                if (x11::GetWindowTitle(h) == title.toStdString())
                    Window = h;
            if (Window)
                break;
            Pump(50);
        }
        if (!Window || !x11::GetWindowRectNoFrame(Window, Client))
            return false;
        // Wait until the text stops changing.
        TPxBitmap a, b;
        x11::TScreenGrabber g;
        for (int i = 0; i < 50; ++i) {
            Pump(150);
            g.Grab(Client, b);
            if (!a.Empty() && a.SizeInBytes() == b.SizeInBytes() &&
                std::equal(a.Bits(), a.Bits() + a.SizeInBytes(), b.Bits()))
                return true;
            a = b;
        }
        return false;
    }
    ~TXterm()
    {
        Proc.kill();
        Proc.waitForFinished(3000);
    }
    QProcess Proc;
    x11::TWindowHandle Window = 0;
    x11::TRect Client;
};

TEST(StitchEngineX11, XtermLinesOnceAndInOrder)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("xterm").isEmpty()) << "xterm is installed by install-deps.sh";
    QTemporaryDir dir;
    const QString file = dir.filePath("lines.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= kLines; ++i)
            f.write(LineText(i) + '\n');
    }

    // The references: lines as xterms of the same width show them without scrolling.
    constexpr int kRefRows = 70;
    std::vector<TPxBitmap> refs;
    x11::TScreenGrabber grab;
    for (int first = 1; first <= kLines; first += kRefRows - 1) {
        TXterm ref;
        ASSERT_TRUE(ref.Start(file, first, std::min(kLines, first + kRefRows - 2), kRefRows, 1300, 20,
                              QStringLiteral("stitch-ref-%1").arg(first)));
        TPxBitmap b;
        ASSERT_TRUE(grab.Grab(ref.Client, b));
        refs.push_back(std::move(b));
    }

    TXterm term;
    ASSERT_TRUE(term.Start(file, 1, kLines, 24, 100, 100, QStringLiteral("stitch-xterm")));
    TX11ScrollDesktop desktop;
    TStitchEngine e(desktop);
    e.DelayBeforeScroll = 0;
    e.StitchWindow(term.Client);
    ASSERT_TRUE(e.Stitched);
    ASSERT_GE(e.Result.Height(), kBorder + kLines * kLineH);
    const int w = e.Result.Width();
    for (int i = 1; i <= kLines; ++i) {
        const TPxBitmap &ref = refs[size_t((i - 1) / (kRefRows - 1))];
        const int refY = kBorder + ((i - 1) % (kRefRows - 1)) * kLineH;
        const int y = kBorder + (i - 1) * kLineH;
        bool same = true;
        for (int r = 0; r < kLineH && same; ++r)
            same = std::equal(ref.Row24(refY + r), ref.Row24(refY + r) + w, e.Result.Row(y + r));
        ASSERT_TRUE(same) << "line " << i;
    }
}

} // namespace
