// Layered drawing: opacity, soft shadows, highlight backgrounds and smoothing.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

#include "drawboard/vector/VectRender.h"

namespace {

struct Scene {
    TVectPlainViewPort view;
    TVectLayer layer;
    QImage img;
    Scene()
    {
        view.Width = 200;
        view.Height = 150;
        layer.SetViewPort(&view);
        layer.LayeredDrawing = true;
        img = QImage(200, 150, QImage::Format_RGB32);
        img.fill(qRgb(255, 255, 255));
    }
    int Box(int x1, int y1, int x2, int y2, int alpha = 255)
    {
        TPxVObject o;
        o.Kind = vokBOX;
        o.X1 = x1; o.Y1 = y1; o.X2 = x2; o.Y2 = y2;
        o.BrushStyle = 0;
        o.BrushColor = 0xFF0000; // blue
        o.PenColor = 0xFF0000;
        o.Alpha = alpha;
        return layer.AddObject(o);
    }
    bool Render(bool antialias = false, bool burn = false)
    {
        TGdiCanvas c(img);
        TVectDrawContext ctx;
        ctx.View = &view;
        ctx.ViewMode = !burn;
        ctx.Antialias = antialias;
        return RenderVectObjects(c, layer, ctx, &img);
    }
};

} // namespace

TEST(VectLayered, OpacityTable)
{
    struct Case {
        int alpha;
        QRgb inside;
    } cases[] = {{0, qRgb(255, 255, 255)}, {255, qRgb(0, 0, 255)}, {128, qRgb(127, 127, 255)}};
    for (const Case &c : cases) {
        Scene s;
        s.Box(20, 20, 60, 60, c.alpha);
        ASSERT_TRUE(s.Render());
        const QRgb got = s.img.pixel(40, 40);
        EXPECT_LE(std::abs(qRed(got) - qRed(c.inside)), 1) << c.alpha;
        EXPECT_EQ(qBlue(got), 255) << c.alpha;
        EXPECT_EQ(s.img.pixel(10, 10), qRgb(255, 255, 255)) << c.alpha; // outside untouched
    }
    // Layered drawing off: full colour whatever the opacity.
    Scene s;
    s.layer.LayeredDrawing = false;
    s.Box(20, 20, 60, 60, 60);
    s.Render();
    EXPECT_EQ(s.img.pixel(40, 40), qRgb(0, 0, 255));
}

TEST(VectLayered, SoftShadowFallsByItsOffset)
{
    Scene s;
    const int b = s.Box(20, 20, 60, 60);
    *s.layer.GetObjectSoftShadow(b) = TPxVSoftShadow{true, 3.0, 6, 6, 100};
    s.Render();
    EXPECT_EQ(s.img.pixel(40, 40), qRgb(0, 0, 255)); // the object stays on top
    const QRgb below = s.img.pixel(64, 64);
    EXPECT_LT(qRed(below), 200); // darkened right of and below the box
    EXPECT_EQ(qRed(below), qBlue(below)); // grey
    EXPECT_EQ(s.img.pixel(14, 14), qRgb(255, 255, 255)); // nothing up and left
}

TEST(VectLayered, HighlighterStrokeDarkensWhatIsUnder)
{
    Scene s;
    for (int y = 0; y < 150; ++y)
        for (int x = 100; x < 200; ++x)
            s.img.setPixel(x, y, qRgb(0, 0, 0));
    TPxVObject o;
    o.Kind = vokPOLYLINE;
    o.HighlightLayer = true;
    o.PenColor = 0x00FFFF; // yellow
    o.PenWidth = 20;
    o.Points = {{20, 75}, {20, 75}, {180, 75}};
    o.X1 = 20; o.Y1 = 75; o.X2 = 180; o.Y2 = 75;
    o.PointsBox = {20, 75, 180, 75};
    o.Alpha = 255;
    s.layer.AddObject(o);
    s.Render();
    EXPECT_EQ(s.img.pixel(60, 75), qRgb(255, 255, 0));
    EXPECT_EQ(s.img.pixel(150, 75), qRgb(0, 0, 0));
    EXPECT_EQ(s.img.pixel(60, 30), qRgb(255, 255, 255));
}

TEST(VectLayered, SmoothedEdgesKeepTheInside)
{
    Scene s;
    TPxVObject o;
    o.Kind = vokELLIPSE;
    o.X1 = 20; o.Y1 = 20; o.X2 = 120; o.Y2 = 120;
    o.BrushStyle = 0;
    o.BrushColor = 0x0000FF;
    o.PenColor = 0x0000FF;
    s.layer.AddObject(o);
    ASSERT_TRUE(s.Render(true));
    EXPECT_EQ(s.img.pixel(70, 70), qRgb(255, 0, 0)); // the inside is exact
    EXPECT_EQ(s.img.pixel(5, 5), qRgb(255, 255, 255));
    // Some edge pixel lies between the colours.
    bool blended = false;
    for (int x = 15; x < 30 && !blended; ++x) {
        const QRgb p = s.img.pixel(x, 70);
        blended = qGreen(p) > 10 && qGreen(p) < 245;
    }
    EXPECT_TRUE(blended);
}

TEST(VectLayered, FilledMemoCastsOneShadow)
{
    Scene s;
    TPxVObject m;
    m.Kind = vokMEMO;
    m.X1 = 20; m.Y1 = 20; m.X2 = 120; m.Y2 = 60;
    m.BrushStyle = 0;
    m.BrushColor = 0x00FFFF;
    m.TextBorderColor = 0;
    m.PenWidth = 1;
    m.Text = "x";
    m.TailX = 75; m.TailY = 40; m.Tail2X = 25; m.Tail2Y = 40;
    m.SoftShadow = {true, 2.0, 5, 5, 100};
    s.layer.AddObject(m);
    ASSERT_TRUE(s.Render());
    EXPECT_EQ(s.layer.Obj(0)->BrushStyle, 0); // the record is restored
    EXPECT_TRUE(s.layer.Obj(0)->SoftShadow.Enabled);
    const QRgb shadow = s.img.pixel(123, 63);
    EXPECT_LT(qRed(shadow), 230);
    EXPECT_EQ(s.img.pixel(70, 30), qRgb(255, 255, 0));
}

TEST(VectLayered, BurnReportsEveryObject)
{
    Scene s;
    s.Box(20, 20, 60, 60);
    s.Box(500, 500, 600, 600); // outside the picture: nothing to compose, not a failure
    EXPECT_TRUE(s.Render(true, true));
    EXPECT_EQ(s.img.pixel(40, 40), qRgb(0, 0, 255));
}

TEST(VectLayered, OpaqueShapesLookTheSameWithOrWithoutTheirLayer)
{
    // An opaque polyline through a layer shows its own colour, not ANDed into the picture.
    for (int alpha : {255, 254}) {
        Scene s;
        s.img.fill(qRgb(128, 128, 128));
        TPxVObject o;
        o.Kind = vokPOLYLINE;
        o.PenColor = 0x0000FF;
        o.PenWidth = 3;
        o.Alpha = alpha;
        o.Points = {{20, 20}, {20, 20}, {120, 20}};
        o.X1 = 20; o.Y1 = 20; o.X2 = 120; o.Y2 = 20;
        o.PointsBox = {20, 20, 120, 20};
        s.layer.AddObject(o);
        s.Render();
        const QRgb p = s.img.pixel(70, 20);
        EXPECT_GE(qRed(p), 253) << alpha;
        EXPECT_LE(qGreen(p), 2) << alpha;
    }
}

namespace {

// A crowded picture: shapes of every kind whose layers are made side by side, translucent
// and overlapping (so the order of blending shows), some crossing row bands, with objects
// that read the picture (highlighters, a memo) in between.
void Crowd(Scene &s, uint32_t seed)
{
    s.img = QImage(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            s.img.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    s.view.Width = 400;
    s.view.Height = 300;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    const uint8_t kinds[] = {vokLINE, vokBOX, vokELLIPSE, vokARC, vokPOLYLINE};
    for (int k = 0; k < 90; ++k) {
        TPxVObject o;
        o.Kind = kinds[k % 5];
        o.X1 = next(360) - 20;
        o.Y1 = next(280) - 10;
        o.X2 = o.X1 + 10 + next(120);
        o.Y2 = o.Y1 + 5 + next(90);
        o.PenColor = next(0x1000000);
        o.BrushColor = next(0x1000000);
        o.BrushStyle = uint8_t(next(2));
        o.PenWidth = next(5);
        o.PenStyle = next(4) == 0 ? psDash : psSolid;
        o.Alpha = k % 3 == 0 ? 255 : 60 + next(190);
        o.LineEnds = next(4) == 0 ? 2 : 0;
        o.StyleText = k % 4 == 0 ? "Round" : "";
        o.ArcStart = 0.3;
        o.ArcEnd = 4.0;
        if (k % 11 == 0)
            o.SoftShadow = {true, 2.0, 3, 3, 80};
        if (o.Kind == vokPOLYLINE) {
            for (int p = 0; p < 8; ++p)
                o.Points.push_back({o.X1 + p * 9, o.Y1 + next(50)});
            o.PointsBox = {o.X1, o.Y1, o.X1 + 63, o.Y1 + 49};
            o.X2 = o.X1 + 63;
            o.Y2 = o.Y1 + 49;
            o.PolylineClosed = k % 7 == 0;
            o.HighlightLayer = k % 13 == 0; // reads what is under it
        }
        s.layer.AddObject(o);
        if (k == 40) {
            TPxVObject m;
            m.Kind = vokMEMO;
            m.X1 = 150; m.Y1 = 100; m.X2 = 260; m.Y2 = 150;
            m.BrushStyle = 1;
            m.Alpha = 200;
            m.Text = "x";
            s.layer.AddObject(m);
        }
    }
}

} // namespace

TEST(VectLayered, LayersMadeSideBySideBlendAsOneAfterTheOther)
{
    for (const bool antialias : {true, false}) {
        for (const uint32_t seed : {1u, 42u}) {
            Scene one, many;
            Crowd(one, seed);
            Crowd(many, seed);
            TVectDrawContext ctx;
            ctx.View = &one.view;
            ctx.ViewMode = false;
            ctx.Antialias = antialias;
            ctx.Threads = 1;
            TGdiCanvas c1(one.img);
            const bool allOne = RenderVectObjects(c1, one.layer, ctx, &one.img);
            ctx.View = &many.view;
            ctx.Threads = 4;
            TGdiCanvas c4(many.img);
            const bool allMany = RenderVectObjects(c4, many.layer, ctx, &many.img);
            EXPECT_EQ(allOne, allMany);
            EXPECT_TRUE(one.img == many.img) << "antialias " << antialias << " seed " << seed;
        }
    }
}

TEST(VectLayered, OnePassLayersEqualColourAndMaskPasses)
{
    // Each shape alone, so that a difference points at it.
    Scene crowd;
    Crowd(crowd, 3);
    for (const bool antialias : {true, false}) {
        for (int slot : crowd.layer.DrawOrder()) {
            Scene a, b;
            a.img = b.img = crowd.img.copy();
            a.view.Width = b.view.Width = 400;
            a.view.Height = b.view.Height = 300;
            a.layer.AddObject(*crowd.layer.Obj(slot));
            b.layer.AddObject(*crowd.layer.Obj(slot));
            TVectDrawContext ctx;
            ctx.View = &a.view;
            ctx.ViewMode = false;
            ctx.Antialias = antialias;
            TGdiCanvas ca(a.img);
            RenderVectObjects(ca, a.layer, ctx, &a.img);
            ctx.View = &b.view;
            ctx.SeparateMaskPass = true;
            TGdiCanvas cb(b.img);
            RenderVectObjects(cb, b.layer, ctx, &b.img);
            EXPECT_TRUE(a.img == b.img) << "object " << slot << " kind " << int(crowd.layer.Obj(slot)->Kind)
                                        << " antialias " << antialias;
        }
    }
}
