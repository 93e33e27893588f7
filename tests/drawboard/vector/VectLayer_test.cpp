// The vector layer's object model: slots, order, selection, shared bitmaps, whole-layer
// operations and undo snapshots.
#include <gtest/gtest.h>

#include "VectTestUtil.h"
#include "drawboard/vector/VectLayer.h"

namespace {

int AddBox(TVectLayer &l, int x1, int y1, int x2, int y2, int kind = vokBOX)
{
    TPxVObject o;
    o.Kind = uint8_t(kind);
    o.X1 = x1;
    o.Y1 = y1;
    o.X2 = x2;
    o.Y2 = y2;
    return l.AddObject(o);
}

} // namespace

TEST(VectLayer, TemplateStartsWithItsDefaults)
{
    TVectLayer l;
    const TPxVObject *t = l.Obj(kPxVTemplate);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->X2, 63);
    EXPECT_EQ(t->Alpha, 255);
    EXPECT_EQ(t->BrushStyle, 1);
    EXPECT_EQ(t->Options, 15);
    ASSERT_TRUE(t->LogFont.has_value());
    EXPECT_EQ(t->LogFont->Face(), "Arial");
    EXPECT_EQ(t->LogFont->Height, -11);
    EXPECT_EQ(t->LogFont->Weight, 400);
    EXPECT_EQ(t->BitmapIndex, 0);
    const TPxBitmap *icon = l.GetObjectBitmap(kPxVTemplate);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 64);
    EXPECT_EQ(icon->Height(), 64);
    EXPECT_EQ(icon->GetPixel(0, 0), PxRGB(0, 0, 0)); // black round the icon
    EXPECT_NE(icon->GetPixel(32, 32), PxRGB(0, 0, 0));
}

TEST(VectLayer, DeadSlotsStayAndTheLastSlotShrinksByOne)
{
    TVectLayer l;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(l.AddObjectFromTemplate(), k);
    l.RemoveObject(1);
    EXPECT_EQ(l.SlotCount(), 4);
    EXPECT_EQ(l.ObjectCount(), 3);
    EXPECT_EQ(l.AddObjectFromTemplate(), 4); // a new slot at the end, never the dead one
    l.RemoveObject(2);
    l.RemoveObject(3);
    l.RemoveObject(4);
    EXPECT_EQ(l.SlotCount(), 4); // only the last slot went; 2 and 3 stay dead
    EXPECT_EQ(l.ObjectCount(), 1);
    EXPECT_EQ(l.Obj(1), nullptr);
}

TEST(VectLayer, ArraysGrowInStepsOf522)
{
    TVectLayer l;
    l.AddObjectFromTemplate();
    EXPECT_EQ(l.ObjectArrayCapacity(), 522);
    for (int k = 1; k < 512; ++k)
        l.AddObjectFromTemplate();
    EXPECT_EQ(l.ObjectArrayCapacity(), 522);
    l.AddObjectFromTemplate(); // the 513th
    EXPECT_EQ(l.ObjectArrayCapacity(), 1034);
    EXPECT_EQ(l.DrawOrderCapacity(), 1034);
    l.RemoveObject(3);
    EXPECT_EQ(l.DrawOrderCapacity(), 512 + 522); // every removal resizes the order
}

TEST(VectLayer, DeadSlotsBetweenStepsStillGrowTheArray)
{
    TVectLayer l;
    for (int k = 0; k < 522; ++k)
        l.AddObjectFromTemplate();
    for (int k = 0; k < 100; ++k)
        l.RemoveObject(k);
    l.AddObjectFromTemplate(); // slot 522: past the first step's room
    EXPECT_GT(l.ObjectArrayCapacity(), l.SlotCount());
}

TEST(VectLayer, SharedBitmapCounts)
{
    TVectLayer l;
    const TPxBitmap b = TestBitmap(6, 5, 1);
    const int a = AddBox(l, 0, 0, 10, 10, vokBITMAP), c = AddBox(l, 0, 0, 10, 10, vokBITMAP);
    l.SetObjectBitmap(a, &b);
    l.SetObjectBitmap(c, &b);
    const int slot = l.Obj(a)->BitmapIndex;
    EXPECT_EQ(slot, l.Obj(c)->BitmapIndex);
    EXPECT_EQ(l.BitmapRefCount(slot), 2);
    l.RemoveObject(a);
    EXPECT_EQ(l.BitmapRefCount(slot), 1);

    l.ShareBitmaps = false;
    const int d = AddBox(l, 0, 0, 10, 10, vokBITMAP);
    l.SetObjectBitmap(d, &b);
    EXPECT_NE(l.Obj(d)->BitmapIndex, slot);
    EXPECT_EQ(l.BitmapRefCount(l.Obj(d)->BitmapIndex), 1);
}

TEST(VectLayer, RemoveAllKeepsOnlyTheTemplatesBitmap)
{
    TVectLayer l;
    const TPxBitmap b = TestBitmap(3, 3, 2);
    const int a = AddBox(l, 0, 0, 10, 10, vokBITMAP);
    l.SetObjectBitmap(a, &b);
    const TPxBitmap icon = *l.GetObjectBitmap(kPxVTemplate);
    l.RemoveAllObjects();
    EXPECT_EQ(l.ObjectCount(), 0);
    EXPECT_EQ(l.SlotCount(), 0);
    EXPECT_EQ(l.BitmapTableSize(), 1);
    EXPECT_EQ(l.Obj(kPxVTemplate)->BitmapIndex, 0);
    EXPECT_EQ(l.BitmapRefCount(0), 1);
    EXPECT_EQ(l.GetObjectBitmap(kPxVTemplate)->SizeInBytes(), icon.SizeInBytes());
}

TEST(VectLayer, BoundingBox)
{
    TVectLayer l;
    int a, b, c, d;
    l.GetObjectsBoundingBox(a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({2147483647, 2147483647, 0, 0}));
    AddBox(l, 10, 10, 20, 10, vokLINE);
    l.GetObjectsBoundingBox(a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({-20, -20, 51, 41}));
    // A shadow widens the margin whether or not it is on.
    l.GetObjectSoftShadow(0)->Radius = 10;
    l.GetObjectsBoundingBox(a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({-30, -30, 61, 51}));
}

TEST(VectLayer, BoundingBoxOfACalloutReachesItsTip)
{
    TVectLayer l;
    const int m = AddBox(l, 0, 0, 200, 50, vokMEMO);
    l.SetObjectBrushStyle(m, 0);
    l.Obj(m)->TailX = 150;
    l.Obj(m)->TailY = 300;
    l.Obj(m)->Tail2Enabled = false;
    int a, b, c, d;
    l.GetObjectsBoundingBox(a, b, c, d);
    EXPECT_EQ(d, 300 + 30 + 1);
}

TEST(VectLayer, SelectionEventsAndSelectAll)
{
    TVectLayer l;
    int events = 0;
    l.OnSelectObject = [&] { ++events; };
    const int inside = AddBox(l, 0, 0, 10, 10);
    const int negative = AddBox(l, -1, 0, 10, 10);
    const int far = AddBox(l, 0, 0, 1000001, 10);
    const int line = AddBox(l, 50, 50, 5, 5, vokLINE); // drawn right to left
    const int fixed = AddBox(l, 0, 0, 5, 5);
    l.Obj(fixed)->Options = pxvoVisible;

    l.AddToSelection(fixed); // not selectable: nothing added, still an event
    EXPECT_EQ(l.SelectionCount(), 0);
    EXPECT_EQ(events, 1);

    l.SelectAllObjects();
    EXPECT_EQ(l.Selection(), std::vector<int>({inside, line}));
    EXPECT_EQ(l.Obj(line)->X1, 50); // the record keeps its direction
    EXPECT_FALSE(l.IsObjectSelected(negative));
    EXPECT_FALSE(l.IsObjectSelected(far));
    EXPECT_EQ(l.GetSelectedObject(5), 0);
    EXPECT_EQ(l.GetSelectedObject(-1), 0);
    EXPECT_EQ(l.GetObjectByOrder(99), -1);
    l.RemoveObject(inside);
    EXPECT_EQ(l.Selection(), std::vector<int>({line}));
}

TEST(VectLayer, OrderChanges)
{
    TVectLayer l;
    for (int k = 0; k < 4; ++k)
        AddBox(l, 0, 0, 5, 5);
    l.BringObjectForward(0, 2);
    EXPECT_EQ(l.DrawOrder(), std::vector<int>({1, 2, 0, 3}));
    l.BringObjectForward(1, -1);
    EXPECT_EQ(l.DrawOrder(), std::vector<int>({2, 0, 3, 1}));
    l.SendObjectBackward(1, 0);
    EXPECT_EQ(l.DrawOrder(), std::vector<int>({2, 1, 0, 3}));
    l.SendObjectBackward(3, -1);
    EXPECT_EQ(l.DrawOrder(), std::vector<int>({3, 2, 1, 0}));
    l.RemoveObject(2);
    l.BringObjectForward(0, 2); // a dead reference changes nothing
    EXPECT_EQ(l.DrawOrder(), std::vector<int>({3, 1, 0}));
}

TEST(VectLayer, PropertySetters)
{
    TVectLayer l;
    const int m = AddBox(l, 10, 10, 50, 30, vokMEMO);
    l.SetObjectWidth(m, 0);
    EXPECT_EQ(l.GetObjectWidth(m), 1);
    const int b = AddBox(l, 10, 10, 50, 30);
    l.SetObjectLeft(b, 100);
    EXPECT_EQ(l.Obj(b)->X2, 140);
    l.SetObjectHeight(b, 5);
    EXPECT_EQ(l.Obj(b)->Y2, 14);

    const int t = AddBox(l, 0, 0, 5, 5);
    l.SetObjectKind(t, vokTEXT);
    ASSERT_TRUE(l.Obj(t)->LogFont.has_value());
    EXPECT_EQ(*l.Obj(t)->LogFont, *l.Obj(kPxVTemplate)->LogFont);
    ASSERT_TRUE(l.Obj(t)->Text.has_value());
    EXPECT_EQ(*l.Obj(t)->Text, "");

    TLogFont f = TVectLayer::DefaultLogFont();
    f.Weight = 700;
    f.Underline = 1;
    l.SetObjectLogFont(t, f, 0x0000FF);
    EXPECT_EQ(l.GetObjectFontStyle(t), unsigned(pxfsBold | pxfsUnderline));
    EXPECT_EQ(l.GetObjectPenColor(t), 0x0000FF);
}

TEST(VectLayer, BadIndexesAreIgnored)
{
    TVectLayer l;
    int repaints = 0;
    l.OnRepaint = [&] { ++repaints; };
    AddBox(l, 0, 0, 5, 5);
    l.RemoveObject(0);
    for (int i : {0, 7, -3, -4, -99}) {
        l.SetObjectPenColor(i, 5);
        l.SetObjectBounds(i, 1, 2, 3, 4);
        l.RemoveObject(i);
        l.AddToSelection(i);
        l.MoveObject(i, 3, 3);
        EXPECT_EQ(l.GetObjectPenColor(i), 0);
        EXPECT_EQ(l.GetObjectText(i), "");
        EXPECT_EQ(l.GetObjectBitmap(i), nullptr);
        EXPECT_EQ(l.GetObjectSoftShadow(i), nullptr);
    }
    EXPECT_EQ(l.SelectionCount(), 0);
    repaints = 0;
    l.SetObjectPenColor(kPxVTemplate, 0x00FF00); // shaping the template does not repaint
    EXPECT_EQ(repaints, 0);
    EXPECT_EQ(l.GetObjectPenColor(kPxVTemplate), 0x00FF00);
}

TEST(VectLayer, CopyObjectToGivesTheOtherLayerItsOwnBitmap)
{
    TVectLayer a, b;
    const TPxBitmap bmp = TestBitmap(4, 4, 3);
    const int s = AddBox(a, 0, 0, 10, 10, vokBITMAP);
    a.SetObjectBitmap(s, &bmp);
    const int other = AddBox(b, 0, 0, 3, 3, vokBITMAP);
    b.SetObjectBitmap(other, &bmp);
    const int before = b.BitmapRefCount(b.Obj(other)->BitmapIndex);
    const int copied = a.CopyObjectTo(s, b);
    const int entry = b.Obj(copied)->BitmapIndex;
    EXPECT_EQ(b.BitmapRefCount(entry), 1);
    EXPECT_NE(entry, b.Obj(other)->BitmapIndex);
    EXPECT_EQ(b.BitmapRefCount(b.Obj(other)->BitmapIndex), before);
}

TEST(VectLayer, AssignCopiesObjectsAndScale)
{
    TVectLayer a, b;
    AddEveryKind(a);
    a.SetMeasureScale(2.5);
    AddBox(b, 0, 0, 1, 1);
    int changed = 0;
    b.OnVectorialChanged = [&] { ++changed; };
    b.Assign(&a);
    EXPECT_EQ(b.ObjectCount(), a.ObjectCount());
    EXPECT_DOUBLE_EQ(b.MeasureScale(), 2.5);
    EXPECT_GE(changed, 1);
    EXPECT_EQ(*b.Obj(b.GetObjectByOrder(9))->Text, "中文 Test");
    b.Assign(nullptr);
    EXPECT_EQ(b.ObjectCount(), 0);
}

TEST(VectLayer, OffsetMovesAnglePointsToo)
{
    TVectLayer l;
    TPxVObject o;
    o.Kind = vokANGLE;
    o.AnglePoints = {TPxVPoint{1, 1}, TPxVPoint{5, 5}, TPxVPoint{kPxVUnsetPoint, 0}};
    const int a = l.AddObject(o);
    l.OffsetAllObjects(10, 20);
    EXPECT_EQ(l.Obj(a)->AnglePoints[0], (TPxVPoint{11, 21}));
    EXPECT_EQ(l.Obj(a)->AnglePoints[2].x, kPxVUnsetPoint);
    EXPECT_EQ(l.Obj(a)->X1, 10);
}

TEST(VectLayer, UndoSnapshotsKeepTheLimit)
{
    TVectLayer l;
    l.ObjAutoUndo = true;
    for (int k = 0; k < 3; ++k)
        AddBox(l, k, k, 5, 5);
    l.RemoveObject(0);
    l.RemoveObject(1);
    ASSERT_EQ(l.UndoSnapshots().size(), 1u); // limit 1: the newest only
    TVectLayer probe;
    const auto &snap = l.UndoSnapshots().back();
    ASSERT_TRUE(probe.LoadObjectsFromBytes(snap.data(), snap.size()));
    EXPECT_EQ(probe.ObjectCount(), 2); // the state before the second removal
    l.ObjUndoLimit = 0; // below 1 acts as 1
    l.RemoveObject(2);
    EXPECT_EQ(l.UndoSnapshots().size(), 1u);
    l.ObjUndoLimit = 3;
    l.DoBeforeVectorialChanged();
    l.DoBeforeVectorialChanged();
    EXPECT_EQ(l.UndoSnapshots().size(), 3u);
}

TEST(VectLayer, ChangeSequenceFiresBeforeOnce)
{
    TVectLayer l;
    int before = 0, after = 0;
    l.OnBeforeVectorialChanged = [&] { ++before; };
    l.OnVectorialChanged = [&] { ++after; };
    l.DoBeforeVectorialChanged();
    l.DoBeforeVectorialChanged();
    EXPECT_EQ(before, 1);
    l.DoVectorialChanged();
    l.DoBeforeVectorialChanged();
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 1);
}

TEST(VectLayer, AddObjectCopiesOnlyWhatTheKindOwns)
{
    TVectLayer l;
    TPxVObject src;
    src.Kind = vokBOX;
    src.X1 = 50;
    src.X2 = 10; // ordered for a box
    src.Text = "x";
    src.Points = {{1, 1}};
    const int b = l.AddObject(src);
    EXPECT_EQ(l.Obj(b)->X1, 10);
    EXPECT_FALSE(l.Obj(b)->Text.has_value());
    EXPECT_TRUE(l.Obj(b)->Points.empty());
    src.Kind = vokLINE;
    const int line = l.AddObject(src);
    EXPECT_EQ(l.Obj(line)->X1, 50); // a line keeps its direction
    src.Kind = vokMEMO;
    src.Text.reset();
    const int memo = l.AddObject(src);
    EXPECT_FALSE(l.Obj(memo)->Text.has_value()); // a memo's missing text stays missing
}

TEST(VectLayer, LoadBitmapFromFile)
{
    TVectLayer l;
    const int b = AddBox(l, 0, 0, 10, 10, vokBITMAP);
    EXPECT_FALSE(l.LoadObjectBitmapFromFile(b, "/nonexistent/none.png"));
    EXPECT_EQ(l.GetObjectBitmap(b), nullptr);
    EXPECT_TRUE(l.SetObjectBitmapFromIcon(b, 32513, 16, 16));
    EXPECT_EQ(l.GetObjectBitmap(b)->Width(), 16);
    EXPECT_FALSE(l.SetObjectBitmapFromIcon(b, 1, 16, 16));
}

TEST(VectLayer, FaceNamesAreCutAtCharacterBoundaries)
{
    TLogFont f;
    f.SetFaceName("文泉驿正黑文泉驿正黑文泉驿正黑"); // 45 bytes
    EXPECT_EQ(f.Face(), "文泉驿正黑文泉驿正黑"); // 30 bytes: the 11th would pass 31
    EXPECT_EQ(f.FaceName[31], 0);
}
