#pragma once
// xterm windows for the scrolling tests: numbered lines in the "fixed" font, and the
// lines as xterms of the same width show them without scrolling, to compare with.

#include "ScrollChild.h"

#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <string>
#include <vector>

namespace xtermtest {

constexpr int kLineH = 13; // the "fixed" font, 6 x 13
constexpr int kBorder = 2; // xterm's inner border

using scrolltest::Pump;

// Line i: its number, then characters that differ from line to line up to column 79, so
// that every part of the window changes when it scrolls.
inline QByteArray LineText(int i)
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

// A file of `lines` numbered lines and their reference pictures.
class TXtermLines {
public:
    static constexpr int kRefRows = 70;

    bool Prepare(int lines)
    {
        Lines = lines;
        File = Dir.filePath("lines.txt");
        QFile f(File);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        for (int i = 1; i <= lines; ++i)
            f.write(LineText(i) + '\n');
        f.close();
        x11::TScreenGrabber grab;
        for (int first = 1; first <= lines; first += kRefRows - 1) {
            TXterm ref;
            // On the second monitor, where no panel covers them.
            if (!ref.Start(File, first, std::min(lines, first + kRefRows - 2), kRefRows, 2100, 20,
                           QStringLiteral("stitch-ref-%1").arg(first)))
                return false;
            TPxBitmap b;
            if (!grab.Grab(ref.Client, b))
                return false;
            Refs.push_back(std::move(b));
        }
        return true;
    }

    // The first line that is not where it belongs: line i at row y0 + border + (i - 1)
    // x line height of `rowAt`, from column x0, `w` columns; 0 when all are.
    int FirstWrongLine(const std::function<const TRGB *(int)> &rowAt, int height, int x0, int y0, int w) const
    {
        for (int i = 1; i <= Lines; ++i) {
            const TPxBitmap &ref = Refs[size_t((i - 1) / (kRefRows - 1))];
            const int refY = kBorder + ((i - 1) % (kRefRows - 1)) * kLineH;
            const int y = y0 + kBorder + (i - 1) * kLineH;
            if (y + kLineH > height)
                return i;
            for (int r = 0; r < kLineH; ++r)
                if (!std::equal(ref.Row24(refY + r), ref.Row24(refY + r) + w, rowAt(y + r) + x0))
                    return i;
        }
        return 0;
    }

    QTemporaryDir Dir;
    QString File;
    int Lines = 0;
    std::vector<TPxBitmap> Refs;
};

} // namespace xtermtest
