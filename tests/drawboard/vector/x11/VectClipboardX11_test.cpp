// The "PIC VECT" block on the real X11 clipboard, read and written by xclip.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryFile>

#include "drawboard/vector/VectLayer.h"

namespace {

// Runs xclip while this process keeps serving its own selection.
QByteArray RunXclip(const QStringList &args)
{
    QProcess p;
    p.start("xclip", args);
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(10);
    }
    if (p.state() != QProcess::NotRunning)
        p.kill();
    p.waitForFinished(1000);
    return p.readAllStandardOutput();
}

int AddBox(TVectLayer &l, int kind, int x)
{
    TPxVObject o;
    o.Kind = uint8_t(kind);
    o.X1 = x;
    o.X2 = x + 30;
    o.Y2 = 20;
    o.Text = "中文";
    return l.AddObject(o);
}

// Offers `data` on the clipboard from xclip; the process serves until it is ended.
struct XclipOwner {
    QTemporaryFile file;
    QProcess proc;
    explicit XclipOwner(const QByteArray &data)
    {
        file.open();
        file.write(data);
        file.flush();
        proc.start("xclip", {"-quiet", "-selection", "clipboard", "-t", "PIC VECT", "-i", file.fileName()});
        proc.waitForStarted(5000);
        // Wait until the clipboard names the new owner's target.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !RunXclip({"-selection", "clipboard", "-t", "TARGETS", "-o"}).contains("PIC VECT"))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ~XclipOwner()
    {
        proc.kill();
        proc.waitForFinished(2000);
    }
};

} // namespace

TEST(VectClipboardX11, CopyIsReadByXclipByteForByte)
{
    TVectLayer l;
    AddBox(l, vokBOX, 1);
    l.AddToSelection(AddBox(l, vokTEXT, 50));
    ASSERT_TRUE(l.CopySelectedToClipboard());
    const QByteArray targets = RunXclip({"-selection", "clipboard", "-t", "TARGETS", "-o"});
    EXPECT_TRUE(targets.split('\n').contains("PIC VECT")) << targets.constData();
    const QByteArray got = RunXclip({"-selection", "clipboard", "-t", "PIC VECT", "-o"});
    const std::vector<uint8_t> want = l.BuildClipboardBlock();
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), want);
}

TEST(VectClipboardX11, BlockPlacedByXclipPastes)
{
    TVectLayer src;
    src.AddToSelection(AddBox(src, vokELLIPSE, 5));
    src.AddToSelection(AddBox(src, vokTEXT, 9));
    const std::vector<uint8_t> block = src.BuildClipboardBlock();
    XclipOwner owner(QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size())));
    TVectLayer dst;
    ASSERT_TRUE(dst.PasteObjectsFromClipboard(10, 0));
    ASSERT_EQ(dst.ObjectCount(), 2);
    EXPECT_EQ(dst.Obj(dst.GetSelectedObject(0))->Kind, vokELLIPSE);
    EXPECT_EQ(dst.Obj(dst.GetSelectedObject(0))->X1, 15);
    EXPECT_EQ(*dst.Obj(dst.GetSelectedObject(1))->Text, "中文");
}

TEST(VectClipboardX11, HostileBlockChangesNothing)
{
    const QByteArray hostile("\x05\x00\x00\x00garbage that is no record at all", 36);
    XclipOwner owner(hostile);
    TVectLayer dst;
    const int keep = AddBox(dst, vokBOX, 0);
    dst.AddToSelection(keep);
    EXPECT_FALSE(dst.PasteObjectsFromClipboard(0, 0));
    EXPECT_EQ(dst.ObjectCount(), 1);
    EXPECT_TRUE(dst.IsObjectSelected(keep));
}
