// The tools' mouse handling as tables of events on a plain view.
#include <gtest/gtest.h>

#include "VectTestUtil.h"
#include "drawboard/vector/VectInteraction.h"

namespace {

struct Board {
    TVectPlainViewPort view;
    TVectLayer layer;
    TVectInteraction tools{layer};
    int newObjects = 0;
    explicit Board(double zoom = 1.0)
    {
        view.Width = 800;
        view.Height = 600;
        view.Zoom = zoom;
        layer.SetViewPort(&view);
        layer.MaxHitDistance = 10; // as the board sets it
        layer.OnNewObject = [this](int) { ++newObjects; };
    }
    void Down(int x, int y, unsigned shift = 0, int button = vbLeft) { tools.MouseDown({button, shift, x, y}); }
    void Move(int x, int y, unsigned shift = 0, int button = vbLeft) { tools.MouseMove({button, shift, x, y}); }
    void Up(int x, int y, unsigned shift = 0, int button = vbLeft) { tools.MouseUp({button, shift, x, y}); }
    void Drag(int x1, int y1, int x2, int y2, unsigned shift = 0)
    {
        Down(x1, y1, shift);
        Move((x1 + x2) / 2, (y1 + y2) / 2, shift);
        Move(x2, y2, shift);
        Up(x2, y2, shift);
    }
    const TPxVObject &Last() { return *layer.Obj(kPxVLastSlot); }
};

} // namespace

TEST(VectInteraction, SetVectorToolPicksOneBitAndKeepsTheHighBit)
{
    struct Case {
        unsigned from, value, result;
    } cases[] = {
        {0, vtBox, vtBox},
        {0, vtBox | vtLine, vtLine},             // line comes before box
        {0, vtLineLabel | vtBox, vtLineLabel},   // labelled line before box
        {vtBox, vtBox | vtSelect, vtSelect},      // the bit the value adds
        {vtSelect, vtSelect | vtKeepBit, vtSelect | vtKeepBit}, // adds no tool: taken as it is
        {0, vtMemo | vtKeepBit, vtMemo | vtKeepBit},
        {vtPolyline, 0, 0},
    };
    for (const Case &c : cases) {
        Board b;
        b.tools.SetVectorTool(c.from);
        int off = 0;
        b.tools.OnViewInteractOff = [&] { ++off; };
        b.tools.SetVectorTool(c.value);
        EXPECT_EQ(b.tools.GetVectorTool(), c.result) << std::hex << c.value;
    }
    Board b;
    int off = 0;
    b.tools.OnViewInteractOff = [&] { ++off; };
    b.tools.SetVectorTool(vtPolygonArea);
    EXPECT_EQ(off, 0); // measuring leaves the view's own interaction alone
    EXPECT_TRUE(b.tools.MeasureHintOn());
    b.tools.SetVectorTool(vtBox);
    EXPECT_EQ(off, 1);
    EXPECT_FALSE(b.tools.MeasureHintOn());
}

TEST(VectInteraction, MinimumDrags)
{
    struct Case {
        unsigned tool;
        int dx, dy;
        bool made;
        int w, h;
    } cases[] = {
        {vtBox, 2, 2, false, 0, 0}, {vtBox, 3, 3, true, 4, 4},   {vtBox, 3, 0, true, 4, 1},
        {vtMemo, 3, 3, false, 0, 0}, {vtMemo, 6, 6, true, 181, 26}, {vtLine, 2, 1, false, 0, 0},
        {vtEllipse, 10, 5, true, 11, 6},
    };
    for (const Case &c : cases) {
        Board b;
        b.layer.EditNewText = false;
        b.tools.SetVectorTool(c.tool);
        b.Drag(100, 100, 100 + c.dx, 100 + c.dy);
        EXPECT_EQ(b.layer.ObjectCount(), c.made ? 1 : 0) << c.tool << " " << c.dx;
        if (c.made) {
            EXPECT_EQ(b.layer.GetObjectWidth(kPxVLastSlot), c.w);
            EXPECT_EQ(b.layer.GetObjectHeight(kPxVLastSlot), c.h);
            EXPECT_TRUE(b.layer.IsObjectSelected(kPxVLastSlot));
            EXPECT_EQ(b.newObjects, 1);
        }
    }
}

TEST(VectInteraction, NewMemoTipsSitOnTheBottomEdge)
{
    Board b;
    b.layer.EditNewText = false;
    b.tools.SetVectorTool(vtMemo);
    b.Drag(10, 10, 210, 60);
    const TPxVObject &m = b.Last();
    EXPECT_EQ(m.TailX, 150);
    EXPECT_EQ(m.TailY, 50);
    EXPECT_EQ(m.Tail2X, 50);
    EXPECT_FALSE(b.layer.ObjectDistance(kPxVLastSlot, 160, 100) == 0);
}

TEST(VectInteraction, BitmapClickAndProportionalDrag)
{
    Board b;
    b.tools.SetVectorTool(vtBitmap);
    b.Down(50, 40);
    b.Up(50, 40);
    ASSERT_EQ(b.layer.ObjectCount(), 1);
    EXPECT_EQ(b.Last().X1, 50);
    EXPECT_EQ(b.layer.GetObjectWidth(kPxVLastSlot), 64);
    EXPECT_EQ(b.layer.GetObjectHeight(kPxVLastSlot), 64);

    const TPxBitmap wide = TestBitmap(64, 32, 3);
    b.layer.SetObjectBitmap(kPxVTemplate, &wide);
    b.Drag(300, 300, 400, 340);
    EXPECT_EQ(b.Last().X2, b.Last().X1 + 81);
    EXPECT_EQ(b.Last().Y2, b.Last().Y1 + 40);
}

TEST(VectInteraction, CtrlSnapsCirclesAndLines)
{
    Board b;
    b.tools.SetVectorTool(vtEllipse);
    b.Drag(200, 200, 150, 230, ssCtrl); // down-left: the circle lies along the main diagonal
    const TPxVObject &e = b.Last();
    EXPECT_EQ(e.X2 - e.X1, e.Y2 - e.Y1);
    EXPECT_TRUE((e.X1 < 200 && e.Y1 < 200) || (e.X1 >= 200 && e.Y1 >= 200));
    b.tools.SetVectorTool(vtLine);
    b.Drag(100, 100, 200, 110, ssCtrl);
    EXPECT_EQ(b.Last().Y2, 100);
    EXPECT_EQ(b.Last().X2, 200);
}

TEST(VectInteraction, DeferredSelectAndClickSelection)
{
    Board b;
    TPxVObject o;
    o.Kind = vokBOX;
    o.BrushStyle = 0;
    o.X1 = 10; o.Y1 = 10; o.X2 = 50; o.Y2 = 50;
    const int a = b.layer.AddObject(o);
    o.X1 = 100; o.X2 = 150;
    const int c = b.layer.AddObject(o);
    b.tools.SetVectorTool(vtSelect);
    b.Down(20, 20);
    b.Up(20, 20);
    EXPECT_EQ(b.layer.Selection(), std::vector<int>({a}));
    b.Down(120, 20, ssShift);
    b.Up(120, 20, ssShift);
    EXPECT_EQ(b.layer.Selection(), std::vector<int>({a, c}));
    // A press on a selected object waits: the release without a move selects it alone.
    b.Down(20, 20);
    EXPECT_EQ(b.layer.SelectionCount(), 2);
    b.Up(20, 20);
    EXPECT_EQ(b.layer.Selection(), std::vector<int>({a}));
    // Empty ground clears.
    b.Down(400, 400);
    b.Up(400, 400);
    EXPECT_EQ(b.layer.SelectionCount(), 0);
}

TEST(VectInteraction, BodyDragMovesAndGripDragResizes)
{
    Board b;
    TPxVObject o;
    o.Kind = vokBOX;
    o.BrushStyle = 0;
    o.X1 = 10; o.Y1 = 10; o.X2 = 50; o.Y2 = 50;
    const int a = b.layer.AddObject(o);
    int before = 0;
    b.layer.OnBeforeVectorialChanged = [&] { ++before; };
    b.tools.SetVectorTool(vtSelect);
    b.Drag(30, 30, 40, 45);
    EXPECT_EQ(b.layer.Obj(a)->X1, 20);
    EXPECT_EQ(b.layer.Obj(a)->Y1, 25);
    EXPECT_EQ(before, 1);
    // With a drawing tool, a press on a grip of the selection resizes instead of drawing.
    b.tools.SetVectorTool(vtBox);
    b.Drag(60, 65, 90, 95);
    EXPECT_EQ(b.layer.ObjectCount(), 1);
    EXPECT_EQ(b.layer.Obj(a)->X2, 90);
    EXPECT_EQ(b.layer.Obj(a)->Y2, 95);
}

TEST(VectInteraction, RubberBandSelects)
{
    Board b;
    for (int k = 0; k < 3; ++k) {
        TPxVObject o;
        o.Kind = vokBOX;
        o.X1 = 10 + 100 * k; o.Y1 = 10; o.X2 = 50 + 100 * k; o.Y2 = 50;
        b.layer.AddObject(o);
    }
    b.tools.SetVectorTool(vtSelect);
    b.Drag(0, 0, 160, 60);
    EXPECT_EQ(b.layer.Selection(), std::vector<int>({0, 1}));
    b.layer.RubberBandSelect = false;
    b.Drag(0, 0, 400, 400);
    EXPECT_EQ(b.layer.SelectionCount(), 0);
}

TEST(VectInteraction, HighlighterBoxClickMakesNothing)
{
    Board b;
    b.layer.Obj(kPxVTemplate)->HighlightLayer = true;
    b.tools.SetVectorTool(vtBox | vtKeepBit);
    b.Down(100, 100);
    b.Up(100, 100);
    EXPECT_EQ(b.layer.ObjectCount(), 0);
    b.Drag(100, 100, 140, 120);
    EXPECT_EQ(b.layer.ObjectCount(), 1);
}

TEST(VectInteraction, PolylineStrokesAndPointEditing)
{
    Board b;
    b.tools.SetVectorTool(vtPolyline);
    b.Down(100, 100);
    b.Move(110, 100);
    b.Move(120, 110);
    b.Up(120, 110);
    ASSERT_EQ(b.layer.ObjectCount(), 1);
    const TPxVObject &p = b.Last();
    EXPECT_EQ(p.Points, std::vector<TPxVPoint>({{99, 100}, {100, 100}, {110, 100}, {120, 110}}));
    EXPECT_EQ(p.PointsBox, (TPxVRect{99, 100, 120, 110}));
    EXPECT_EQ(b.newObjects, 1);
    EXPECT_TRUE(b.layer.IsObjectSelected(0));
    // Shift keeps the stroke level.
    b.Down(300, 300);
    b.Move(320, 330, ssShift);
    b.Up(320, 330, ssShift);
    EXPECT_EQ(b.Last().Points.back(), (TPxVPoint{320, 300}));
    // A double click makes two short strokes.
    b.Down(500, 500);
    b.Up(500, 500);
    b.Down(500, 500, ssDouble);
    b.Up(500, 500, ssDouble);
    EXPECT_EQ(b.layer.ObjectCount(), 4);

    // Point editing: a vertex dragged, then deleted with Ctrl.
    Board e;
    TPxVObject o;
    o.Kind = vokPOLYLINE;
    o.Points = {{0, 0}, {10, 10}, {50, 10}, {50, 50}};
    o.X1 = 0; o.Y1 = 0; o.X2 = 50; o.Y2 = 50;
    o.PointsBox = {0, 0, 50, 50};
    const int s = e.layer.AddObject(o);
    e.layer.AddToSelection(s);
    e.layer.Obj(s)->ScreenPoints = {{0, 0}, {10, 10}, {50, 10}, {50, 50}};
    e.tools.SetVectorTool(vtPointEdit);
    e.Down(50, 10);
    e.Move(60, 20);
    e.Up(60, 20);
    EXPECT_EQ(e.layer.Obj(s)->Points[2], (TPxVPoint{60, 20}));
    EXPECT_EQ(e.layer.Obj(s)->X2, 60);
    e.layer.Obj(s)->ScreenPoints = {{0, 0}, {10, 10}, {60, 20}, {50, 50}};
    e.Down(10, 10, ssCtrl);
    e.Up(10, 10, ssCtrl);
    EXPECT_EQ(e.layer.Obj(s)->Points.size(), 3u);
    // A press on a segment inserts a vertex at the release.
    e.layer.Obj(s)->ScreenPoints = {{0, 0}, {60, 20}, {50, 50}};
    e.Down(30, 10);
    e.Up(30, 10);
    EXPECT_EQ(e.layer.Obj(s)->Points.size(), 4u);
    EXPECT_EQ(e.layer.Obj(s)->Points[1], (TPxVPoint{30, 10}));
}

TEST(VectInteraction, AngleInThreeClicks)
{
    Board b;
    b.tools.SetVectorTool(vtAngle);
    for (auto [x, y] : {std::pair{100, 200}, {100, 100}, {200, 100}}) {
        b.Down(x, y);
        b.Up(x, y);
    }
    ASSERT_EQ(b.layer.ObjectCount(), 1);
    const TPxVObject &a = b.Last();
    EXPECT_EQ(a.AnglePoints[2], (TPxVPoint{200, 100}));
    EXPECT_EQ(a.X1, 0);
    EXPECT_EQ(a.X2, 200);
    EXPECT_EQ(b.newObjects, 1);
}

TEST(VectInteraction, ToolChangeLeavesNoHalfMadeObject)
{
    Board b;
    b.tools.SetVectorTool(vtAngle);
    b.Down(100, 100);
    b.Up(100, 100);
    EXPECT_EQ(b.layer.ObjectCount(), 1);
    b.tools.SetVectorTool(vtBox);
    EXPECT_EQ(b.layer.ObjectCount(), 0); // the angle had one point of three
    EXPECT_FALSE(b.layer.ChangeSequenceOpen());
    // A polyline whose release was never seen is finished by the change.
    b.tools.SetVectorTool(vtPolyline);
    b.Down(10, 10);
    b.Move(40, 40);
    b.tools.SetVectorTool(vtSelect);
    ASSERT_EQ(b.layer.ObjectCount(), 1);
    EXPECT_EQ(b.tools.CreatingKind(), 0);
    EXPECT_EQ(b.newObjects, 1);
    EXPECT_FALSE(b.layer.ChangeSequenceOpen());
}

TEST(VectInteraction, DragLengthReportsAndMakesNothing)
{
    Board b;
    double reported = -1;
    b.layer.OnDragLenEnd = [&](double v) { reported = v; };
    b.tools.SetVectorTool(vtDragLength);
    b.Down(0, 0);
    b.Move(2, 3);
    b.Move(29, 39);
    b.Up(29, 39);
    EXPECT_EQ(b.layer.ObjectCount(), 0);
    EXPECT_DOUBLE_EQ(reported, 50); // (29 + 1, 39 + 1) pixels
}

TEST(VectInteraction, EditorOpensOnNewTextAndFailureLeavesNone)
{
    Board b;
    int asked = 0;
    b.tools.OnOpenEditor = [&](int, int, int) { ++asked; return false; };
    b.tools.SetVectorTool(vtMemo);
    b.Drag(10, 10, 100, 60);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(b.tools.EditedObject(), -1); // a failed activation: the memo still draws
    EXPECT_FALSE(b.layer.ChangeSequenceOpen());
    b.tools.OnOpenEditor = [&](int, int, int) { return true; };
    b.Drag(10, 200, 100, 260);
    EXPECT_EQ(b.tools.EditedObject(), b.layer.SlotCount() - 1);
    b.tools.KeyDown(27, 0); // Esc commits
    EXPECT_EQ(b.tools.EditedObject(), -1);
}
