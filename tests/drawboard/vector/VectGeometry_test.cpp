// Grips, hit testing, grip drags and the plane geometry beneath them.
#include <gtest/gtest.h>

#include "drawboard/vector/VectGeometry.h"
#include "drawboard/vector/VectLayer.h"

namespace {

struct Board {
    TVectPlainViewPort view;
    TVectLayer layer;
    Board(double zoom = 1.0)
    {
        view.Width = 400;
        view.Height = 300;
        view.Zoom = zoom;
        layer.SetViewPort(&view);
    }
    int Add(int kind, int x1, int y1, int x2, int y2, int pen = 1, int brush = 1)
    {
        TPxVObject o;
        o.Kind = uint8_t(kind);
        o.X1 = x1;
        o.Y1 = y1;
        o.X2 = x2;
        o.Y2 = y2;
        o.PenWidth = pen;
        o.BrushStyle = uint8_t(brush);
        return layer.AddObject(o);
    }
};

} // namespace

TEST(VectGeometry, SnapLineAngle)
{
    struct Case {
        int mx, my, ex, ey;
    } cases[] = {
        {100, 10, 100, 0},    // near horizontal
        {10, 100, 0, 100},    // near vertical
        {100, 80, 100, 100},  // right and below: the shorter leg grows
        {-100, -80, -80, -80}, // left and above: the longer leg shrinks
        {-80, 100, -100, 100}, // left and below, taller: x grows outwards
        {100, -80, 100, -100}, // right and above, wider: y grows outwards
        {0, 20, 0, 20},        // straight below within the tolerance: vertical anyway
    };
    for (const Case &c : cases) {
        int x = c.mx, y = c.my;
        SnapLineAngle(0, 0, x, y);
        EXPECT_EQ(x, c.ex) << c.mx << "," << c.my;
        EXPECT_EQ(y, c.ey) << c.mx << "," << c.my;
    }
}

TEST(VectGeometry, SegmentDistances)
{
    EXPECT_DOUBLE_EQ(DistanceToSegment(5, 3, 0, 0, 10, 0), 3);
    EXPECT_DOUBLE_EQ(DistanceToSegment(13, 4, 0, 0, 10, 0), 5);
    EXPECT_DOUBLE_EQ(DistanceToSegment(50010, 0, 0, 0, 10, 0), 1000000);
    EXPECT_DOUBLE_EQ(DistanceToSegment(3, 4, 0, 0, 0, 0), 5);
    EXPECT_DOUBLE_EQ(DistanceToLineInBox(20, 1, 0, 0, 10, 0), 99999);
    EXPECT_DOUBLE_EQ(DistanceToPolyline(0, 0, {{0, 0}}, 1, 1, 0, 0, 0, 0), 1000000);
    EXPECT_TRUE(PointInTriangle(2, 1, 0, 0, 10, 0, 0, 10));
    EXPECT_TRUE(PointInTriangle(5, 0, 0, 0, 10, 0, 0, 10)); // on an edge
    EXPECT_FALSE(PointInTriangle(8, 8, 0, 0, 10, 0, 0, 10));
}

TEST(VectGeometry, EllipseDistance)
{
    const TPxVRect box{0, 0, 100, 50};
    EXPECT_EQ(DistanceToEllipse(50, 25, box, true), 0);
    EXPECT_NEAR(DistanceToEllipse(50, 25, box, false), 25, 1e-9);
    EXPECT_NEAR(DistanceToEllipse(110, 25, box, false), 10, 1e-6);
    EXPECT_NEAR(DistanceToEllipse(50, -5, box, true), 5, 1e-9);
    EXPECT_NEAR(DistanceToEllipse(0, 25, box, false), 0, 1e-9);
}

TEST(VectGeometry, GripCatchArea)
{
    Board b;
    const int box = b.Add(vokBOX, 100, 100, 200, 150);
    b.layer.AddToSelection(box);
    int grip;
    // GripSize 4: from 5 pixels left of the grip to 4 pixels right of it.
    for (int dx = -7; dx <= 7; ++dx) {
        const int at = b.layer.GripAtPoint(100 + dx, 100, grip);
        const bool caught = dx >= -5 && dx <= 4;
        EXPECT_EQ(at == 0 && grip == 1, caught) << dx;
    }
    EXPECT_EQ(b.layer.GripCodeAtPoint(200, 125), 7);
    EXPECT_EQ(b.layer.GripCodeAtPoint(150, 100), 8);
    EXPECT_EQ(b.layer.GripCodeAtPoint(150, 151), 9);
    EXPECT_EQ(b.layer.GripCodeAtPoint(130, 101), 3); // on the edge: the body
    EXPECT_EQ(b.layer.GripCodeAtPoint(150, 125), 0); // an unfilled box's inside
    b.layer.Obj(box)->Options = pxvoSelectable | pxvoMovable | pxvoVisible;
    EXPECT_EQ(b.layer.GripCodeAtPoint(100, 100), 3); // not sizeable: the body
}

TEST(VectGeometry, LinesHaveOnlyEndGrips)
{
    Board b;
    const int line = b.Add(vokLINE, 10, 10, 110, 10);
    b.layer.AddToSelection(line);
    EXPECT_EQ(b.layer.SelectionGrips().size(), 2u);
    EXPECT_EQ(b.layer.GripCodeAtPoint(110, 10), 2);
    EXPECT_EQ(b.layer.GripCodeAtPoint(60, 10), 3);
}

TEST(VectGeometry, HitDistancesByKind)
{
    Board b;
    const int thin = b.Add(vokLINE, 0, 50, 100, 50, 1);
    double d;
    EXPECT_EQ(b.layer.ObjectDistance(thin, 50, 52), 0);  // 2 pixels off: hit
    EXPECT_GT(b.layer.ObjectDistance(thin, 50, 53), 0);
    const int wide = b.Add(vokLINE, 0, 150, 100, 150, 10);
    EXPECT_EQ(b.layer.ObjectDistance(wide, 50, 157), 0); // 10-pixel line from 7 pixels
    EXPECT_GT(b.layer.ObjectDistance(wide, 50, 158), 0);
    const int filled = b.Add(vokBOX, 200, 0, 300, 100, 1, 0);
    const int empty = b.Add(vokBOX, 200, 150, 300, 250, 1, 1);
    EXPECT_EQ(b.layer.ObjectDistance(filled, 250, 50), 0);
    EXPECT_EQ(b.layer.ObjectDistance(empty, 250, 200), 48);
    EXPECT_EQ(b.layer.ObjectDistance(empty, 250, 152), 0);
    EXPECT_EQ(b.layer.ObjectAtPoint(250, 50, false, d), filled);
}

TEST(VectGeometry, TopmostWinsATieAndMaxHitDistanceFollowsTheZoom)
{
    Board b(2.0);
    const int lower = b.Add(vokBOX, 10, 10, 50, 50, 1, 0);
    const int upper = b.Add(vokBOX, 10, 10, 50, 50, 1, 0);
    double d;
    EXPECT_EQ(b.layer.ObjectAtPoint(20, 20, false, d), upper);
    b.layer.RemoveObject(upper);
    b.layer.MaxHitDistance = 10; // 5 picture pixels at 200 %
    EXPECT_EQ(b.layer.ObjectAtPoint(55, 30, false, d), lower);
    EXPECT_EQ(b.layer.ObjectAtPoint(56, 30, false, d), kPxVAll);
    EXPECT_EQ(d, 6);
}

TEST(VectGeometry, DragResizesMovesAndSnaps)
{
    Board b;
    const int box = b.Add(vokBOX, 100, 100, 200, 150);
    b.layer.AddToSelection(box);
    int before = 0, after = 0;
    b.layer.OnBeforeVectorialChanged = [&] { ++before; };
    b.layer.OnVectorialChanged = [&] { ++after; };
    b.layer.BeginGripDrag(200, 150, 2);
    b.layer.DragGripTo(210, 160, false, false);
    b.layer.DragGripTo(230, 170, false, false);
    b.layer.EndGripDrag();
    EXPECT_EQ(b.layer.Obj(box)->X2, 230);
    EXPECT_EQ(b.layer.Obj(box)->Y2, 170);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    // Dragging a corner past the other gives an ordered box at the release.
    b.layer.BeginGripDrag(100, 100, 1);
    b.layer.DragGripTo(300, 120, false, false);
    b.layer.EndGripDrag();
    EXPECT_EQ(b.layer.Obj(box)->X1, 230);
    EXPECT_EQ(b.layer.Obj(box)->X2, 300);

    // Alt keeps the proportions of the box the drag started from.
    const int p = b.Add(vokBOX, 0, 0, 100, 50);
    b.layer.UnselectAllObjects();
    b.layer.AddToSelection(p);
    b.layer.BeginGripDrag(100, 50, 2);
    b.layer.DragGripTo(200, 60, false, true);
    EXPECT_EQ(b.layer.Obj(p)->Y2, 100);
    b.layer.EndGripDrag();

    const int line = b.Add(vokLINE, 10, 10, 60, 10);
    b.layer.UnselectAllObjects();
    b.layer.AddToSelection(line);
    b.layer.BeginGripDrag(60, 10, 2);
    b.layer.DragGripTo(100, 85, true, false); // Ctrl: close to 45 degrees
    b.layer.EndGripDrag();
    EXPECT_EQ(b.layer.Obj(line)->X2 - 10, b.layer.Obj(line)->Y2 - 10);
    EXPECT_EQ(b.layer.Obj(line)->X1, 10); // a line is never reordered
}

TEST(VectGeometry, BodyDragsRespectMovableAndTheImage)
{
    Board b;
    const int box = b.Add(vokBOX, 10, 10, 50, 50, 1, 0);
    b.layer.AddToSelection(box);
    b.layer.Obj(box)->Options = pxvoSelectable | pxvoVisible;
    b.layer.BeginGripDrag(20, 20, 3);
    b.layer.DragGripTo(40, 40, false, false);
    b.layer.EndGripDrag();
    EXPECT_EQ(b.layer.Obj(box)->X1, 10);

    b.layer.Obj(box)->Options = 15;
    b.layer.AllowMoveOutside = false;
    b.layer.BeginGripDrag(20, 20, 3);
    b.layer.DragGripTo(15, 20, false, false); // left 5: X1 stays >= 0
    EXPECT_EQ(b.layer.Obj(box)->X1, 5);
    b.layer.DragGripTo(0, 20, false, false); // would leave the image: stays
    EXPECT_EQ(b.layer.Obj(box)->X1, 5);
    b.layer.EndGripDrag();
}

TEST(VectGeometry, AngleIsMovedNeverResized)
{
    Board b;
    TPxVObject o;
    o.Kind = vokANGLE;
    o.X1 = 0;
    o.Y1 = 0;
    o.X2 = 100;
    o.Y2 = 100;
    o.AnglePoints = {TPxVPoint{0, 100}, TPxVPoint{0, 0}, TPxVPoint{100, 0}};
    const int a = b.layer.AddObject(o);
    b.layer.AddToSelection(a);
    int grip;
    EXPECT_EQ(b.layer.GripAtPoint(100, 100, grip), 0);
    EXPECT_EQ(grip, 3);
    b.layer.BeginGripDrag(100, 100, grip);
    b.layer.DragGripTo(110, 105, false, false);
    b.layer.EndGripDrag();
    EXPECT_EQ(b.layer.Obj(a)->AnglePoints[1], (TPxVPoint{10, 5}));
    EXPECT_EQ(b.layer.Obj(a)->X2 - b.layer.Obj(a)->X1, 100);
}

TEST(VectGeometry, MoveResizeHandlerChangesTheOffsets)
{
    Board b;
    const int box = b.Add(vokBOX, 10, 10, 50, 50, 1, 0);
    b.layer.AddToSelection(box);
    b.layer.OnObjectMoveResize = [](int, int, int &dx, int &dy) {
        dx = 0;
        dy *= 2;
    };
    b.layer.BeginGripDrag(20, 20, 3);
    b.layer.DragGripTo(30, 25, false, false);
    b.layer.EndGripDrag();
    EXPECT_EQ(b.layer.Obj(box)->X1, 10);
    EXPECT_EQ(b.layer.Obj(box)->Y1, 20);
}
