// The "PIC VECT" block on the real X11 clipboard, read and written by xclip.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMimeData>

#include "drawboard/vector/VectLayer.h"
#include "drawboard/vector/VectTestUtil.h"
#include "drawboard/vector/x11/XclipOwner.h"

namespace {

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

// The clipboard's block is refused by a layer holding one selected object, which stays.
void ExpectPasteRefusedChangingNothing()
{
    TVectLayer dst;
    const int keep = AddBox(dst, vokBOX, 0);
    dst.AddToSelection(keep);
    EXPECT_FALSE(dst.PasteObjectsFromClipboard(0, 0));
    EXPECT_EQ(dst.ObjectCount(), 1);
    EXPECT_TRUE(dst.IsObjectSelected(keep));
}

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

// Another program offers many pictures, each within the cap but together beyond it: the paste
// is refused before any picture is decoded.
TEST(VectClipboardX11, BlockOfPicturesBeyondTheBudgetChangesNothing)
{
    const TPixelCapForTest cap(50000); // two of the 20,000-pixel pictures
    TVectLayer src;
    AddDistinctPictures(src, 6);
    const std::vector<uint8_t> block = src.BuildClipboardBlock();
    XclipOwner owner(QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size())));
    ExpectPasteRefusedChangingNothing();
}

TEST(VectClipboardX11, HostileBlockChangesNothing)
{
    const QByteArray hostile("\x05\x00\x00\x00garbage that is no record at all", 36);
    XclipOwner owner(hostile);
    ExpectPasteRefusedChangingNothing();
}
