// The "PIC VECT" block: what a copy writes, what a paste makes of it, and the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <random>

#include "VectTestUtil.h"
#include "drawboard/vector/VectLayer.h"
#include "drawboard/vector/VectRecord.h"
#include "formats/ByteOrder.h"

namespace {

int AddKind(TVectLayer &l, int kind, int x)
{
    TPxVObject o;
    o.Kind = uint8_t(kind);
    o.X1 = x;
    o.Y1 = x;
    o.X2 = x + 20;
    o.Y2 = x + 10;
    o.Points = {{0, 0}, {5, 5}};
    o.PointsBox = {0, 0, 5, 5};
    o.AnglePoints = {TPxVPoint{x, x}, TPxVPoint{x + 5, x}, TPxVPoint{kPxVUnsetPoint, 0}};
    return l.AddObject(o);
}

} // namespace

TEST(VectClipboard, EmptySelectionIsACountOfZero)
{
    TVectLayer l;
    AddKind(l, vokBOX, 0);
    const std::vector<uint8_t> block = l.BuildClipboardBlock();
    EXPECT_EQ(block, std::vector<uint8_t>(4, 0));
    l.AddToSelection(0);
    ASSERT_TRUE(l.PasteClipboardBlock(block.data(), block.size(), 0, 0));
    EXPECT_EQ(l.ObjectCount(), 0); // the selection was replaced by nothing
}

TEST(VectClipboard, BlockHoldsSelectedRecordsInDrawingOrderWithImages)
{
    TVectLayer l;
    const int a = AddKind(l, vokBOX, 1);
    const int b = AddKind(l, vokBITMAP, 2);
    const int c = AddKind(l, vokLINE, 3);
    const TPxBitmap bmp = TestBitmap(4, 3, 8, true);
    l.SetObjectBitmap(b, &bmp);
    l.AddToSelection(c);
    l.AddToSelection(b);
    const std::vector<uint8_t> block = l.BuildClipboardBlock();
    TVectBytesOut want;
    want.I32(2);
    WriteVectRecord(want, *l.Obj(b), b);
    const size_t png = want.Bytes.size();
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + long(png)), want.Bytes);
    const size_t len = PngImageLength(block.data() + png, block.size() - png);
    ASSERT_GT(len, 0u);
    TVectBytesOut tail;
    WriteVectRecord(tail, *l.Obj(c), c);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + long(png + len), block.end()), tail.Bytes);
    (void)a;
}

TEST(VectClipboard, PasteOffsetsSelectsAndShares)
{
    TVectLayer src;
    const TPxBitmap bmp = TestBitmap(4, 4, 1);
    for (int k = 0; k < 2; ++k)
        src.SetObjectBitmap(AddKind(src, vokBITMAP, 10 * k), &bmp);
    const int poly = AddKind(src, vokPOLYLINE, 30);
    const int angle = AddKind(src, vokANGLE, 40);
    src.SelectAllObjects();
    const std::vector<uint8_t> block = src.BuildClipboardBlock();

    TVectLayer dst;
    const int old = AddKind(dst, vokBOX, 0);
    dst.AddToSelection(old);
    int selectEvents = 0;
    dst.OnSelectObject = [&] { ++selectEvents; };
    ASSERT_TRUE(dst.PasteClipboardBlock(block.data(), block.size(), 7, 9));
    EXPECT_EQ(dst.ObjectCount(), 4); // the old object went; its slot was the last one and is used again
    EXPECT_EQ(selectEvents, 1); // the removal only; pasted objects are selected quietly
    ASSERT_EQ(dst.SelectionCount(), 4);
    const int p0 = dst.GetSelectedObject(0), p1 = dst.GetSelectedObject(1);
    EXPECT_EQ(dst.Obj(p0)->X1, 7);
    EXPECT_EQ(dst.Obj(p1)->Y2, 10 + 10 + 9);
    EXPECT_EQ(dst.Obj(p0)->BitmapIndex, dst.Obj(p1)->BitmapIndex);
    EXPECT_EQ(dst.BitmapRefCount(dst.Obj(p0)->BitmapIndex), 2);
    const TPxVObject &pp = *dst.Obj(dst.GetSelectedObject(2));
    EXPECT_EQ(pp.Points, src.Obj(poly)->Points); // relative to the box, which moved
    EXPECT_EQ(pp.X1, 37);
    const TPxVObject &pa = *dst.Obj(dst.GetSelectedObject(3));
    EXPECT_EQ(pa.AnglePoints[0], (TPxVPoint{47, 49})); // an angle moves whole
    EXPECT_EQ(pa.AnglePoints[2].x, kPxVUnsetPoint);
    (void)angle;
}

TEST(VectClipboard, GroupHeaderMembersArePastedAndSelected)
{
    TVectBytesOut b;
    b.I32(1);
    TPxVObject g;
    g.Kind = vokNONE;
    // A group header: the record up to the highlight byte, the member count, then 13 and 14.
    TVectBytesOut head;
    WriteVectRecord(head, g, 0);
    std::vector<uint8_t> h = head.Bytes;
    const size_t spare = h.size() - 10;
    std::vector<uint8_t> withCount(h.begin(), h.begin() + long(spare));
    uint8_t two[4];
    pxbytes::Put32(two, 2);
    withCount.insert(withCount.end(), two, two + 4);
    withCount.insert(withCount.end(), h.begin() + long(spare), h.end());
    b.Raw(withCount.data(), withCount.size());
    for (int k = 0; k < 2; ++k) {
        TPxVObject o;
        o.Kind = vokBOX;
        o.X1 = k;
        WriteVectRecord(b, o, k);
    }
    TVectLayer l;
    ASSERT_TRUE(l.PasteClipboardBlock(b.Bytes.data(), b.Bytes.size(), 5, 0));
    EXPECT_EQ(l.ObjectCount(), 2);
    EXPECT_EQ(l.SelectionCount(), 2);
    EXPECT_EQ(l.Obj(l.GetSelectedObject(1))->X1, 6);
}

TEST(VectClipboard, HostileBlocksChangeNothing)
{
    TVectLayer src;
    AddEveryKind(src);
    src.SelectAllObjects();
    const std::vector<uint8_t> good = src.BuildClipboardBlock();
    TVectLayer l;
    const int keep = AddKind(l, vokBOX, 3);
    l.AddToSelection(keep);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        ASSERT_FALSE(l.PasteClipboardBlock(good.data(), cut, 0, 0)) << cut;
        ASSERT_EQ(l.ObjectCount(), 1);
        ASSERT_TRUE(l.IsObjectSelected(keep));
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> s = good;
        for (int k = 0, n = 1 + int(rng() % 6); k < n; ++k)
            s[rng() % s.size()] = uint8_t(rng());
        TVectLayer t;
        const int box = AddKind(t, vokBOX, 3);
        t.AddToSelection(box);
        if (!t.PasteClipboardBlock(s.data(), s.size(), 1, 1)) {
            ASSERT_EQ(t.ObjectCount(), 1);
            ASSERT_TRUE(t.IsObjectSelected(box));
        } else {
            const std::vector<uint8_t> again = t.SaveObjectsToBytes();
            TVectLayer u;
            ASSERT_TRUE(u.LoadObjectsFromBytes(again.data(), again.size()));
        }
    }
    const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_FALSE(l.PasteClipboardBlock(huge, sizeof huge, 0, 0));
}

// Another program's block may hold many pictures, each within the cap: together they get one
// budget, judged before any is decoded, and a block beyond it changes nothing.
TEST(VectClipboard, PicturesOfABlockShareOneBudget)
{
    const TPixelCapForTest cap(60000); // three of the 20,000-pixel pictures
    for (int pictures : {3, 4, 12}) {
        SCOPED_TRACE(pictures);
        TVectLayer src;
        AddDistinctPictures(src, pictures);
        const std::vector<uint8_t> block = src.BuildClipboardBlock();
        TVectLayer dst;
        const int keep = AddKind(dst, vokBOX, 3);
        dst.AddToSelection(keep);
        const int table = dst.BitmapTableSize();
        const bool pasted = dst.PasteClipboardBlock(block.data(), block.size(), 0, 0);
        if (pictures * 20000 <= 60000) {
            ASSERT_TRUE(pasted);
            ASSERT_EQ(dst.ObjectCount(), pictures);
            const TPxBitmap *last = dst.GetObjectBitmap(dst.GetSelectedObject(pictures - 1));
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->GetPixel(7, 5), TestBitmap(200, 100, pictures).GetPixel(7, 5));
        } else {
            EXPECT_FALSE(pasted);
            EXPECT_EQ(dst.ObjectCount(), 1);
            EXPECT_TRUE(dst.IsObjectSelected(keep));
            EXPECT_EQ(dst.BitmapTableSize(), table);
        }
    }
}

TEST(VectClipboard, CopyCutPasteThroughTheClipboard)
{
    TVectLayer a;
    AddKind(a, vokBOX, 1);
    const int b = AddKind(a, vokELLIPSE, 2);
    a.AddToSelection(b);
    ASSERT_TRUE(a.CopySelectedToClipboard());
    const QMimeData *md = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(md->hasFormat("PIC VECT"));
    const QByteArray got = md->data("PIC VECT");
    const std::vector<uint8_t> want = a.BuildClipboardBlock();
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), want);

    TVectLayer c;
    ASSERT_TRUE(c.PasteObjectsFromClipboard(4, 4));
    ASSERT_EQ(c.ObjectCount(), 1);
    EXPECT_EQ(c.Obj(0)->Kind, vokELLIPSE);
    EXPECT_EQ(c.Obj(0)->X1, 6);

    ASSERT_TRUE(a.CutSelectedToClipboard());
    EXPECT_EQ(a.ObjectCount(), 1);

    QGuiApplication::clipboard()->setText("not objects");
    EXPECT_FALSE(TVectLayer::ClipboardHasObjects());
    EXPECT_FALSE(c.PasteObjectsFromClipboard(0, 0));
    EXPECT_EQ(c.ObjectCount(), 1);
}

TEST(VectClipboard, CutWithAutoUndoSnapshotsEachRemoval)
{
    TVectLayer a;
    a.ObjAutoUndo = true;
    for (int k = 0; k < 3; ++k)
        a.AddToSelection(AddKind(a, vokBOX, k));
    ASSERT_TRUE(a.CutSelectedToClipboard());
    ASSERT_EQ(a.UndoSnapshots().size(), 1u);
    TVectLayer probe;
    const auto &s = a.UndoSnapshots().back();
    ASSERT_TRUE(probe.LoadObjectsFromBytes(s.data(), s.size()));
    EXPECT_EQ(probe.ObjectCount(), 1); // the state before the third removal
}
