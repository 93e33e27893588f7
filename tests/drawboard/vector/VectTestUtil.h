#pragma once
// Builders shared by the vector layer's tests.

#include <cstring>
#include <vector>

#include "drawboard/vector/VectLayer.h"

// A small bitmap whose pixels depend on `seed`.
inline TPxBitmap TestBitmap(int w, int h, int seed, bool alpha = false)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 17 + seed), uint8_t(y * 29 + seed), uint8_t(seed * 3));
    if (alpha) {
        TPxMask &m = b.AlphaChannel();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m.At(x, y) = uint8_t((x + y) * 40);
    }
    return b;
}

// A lower picture cap for the length of a test, so that a small fixture reaches it.
struct TPixelCapForTest {
    const int64_t Old = TVectLayer::MaxStoreBitmapPixels;
    explicit TPixelCapForTest(int64_t cap) { TVectLayer::MaxStoreBitmapPixels = cap; }
    ~TPixelCapForTest() { TVectLayer::MaxStoreBitmapPixels = Old; }
    TPixelCapForTest(const TPixelCapForTest &) = delete;
    TPixelCapForTest &operator=(const TPixelCapForTest &) = delete;
};

// A layer holding `n` bitmap objects, each with a distinct 200 x 100 picture, all selected.
inline void AddDistinctPictures(TVectLayer &layer, int n)
{
    for (int k = 0; k < n; ++k) {
        TPxVObject o;
        o.Kind = vokBITMAP;
        o.X1 = 10 * k;
        o.X2 = 10 * k + 200;
        o.Y2 = 100;
        const int slot = layer.AddObject(o);
        const TPxBitmap b = TestBitmap(200, 100, k + 1);
        layer.SetObjectBitmap(slot, &b);
        layer.AddToSelection(slot);
    }
}

inline TPxCharFormatRec TestFormat(uint8_t seed)
{
    TPxCharFormatRec r;
    for (size_t k = 0; k < r.Bytes.size(); ++k)
        r.Bytes[k] = uint8_t(k * 7 + seed);
    return r;
}

// Every kind once, with every field its record carries set away from its default.
inline std::vector<int> AddEveryKind(TVectLayer &layer)
{
    std::vector<int> made;
    for (int kind = 1; kind <= kPxVLastKind; ++kind) {
        TPxVObject o;
        o.Kind = uint8_t(kind);
        o.X1 = 10 * kind;
        o.Y1 = 5 * kind;
        o.X2 = 10 * kind + 40;
        o.Y2 = 5 * kind + 30;
        o.Alpha = 100 + kind;
        o.SpareByte = 3;
        o.LineEnds = 2;
        o.SpareInt1 = -7;
        o.SpareInt2 = 99;
        o.PenColor = 0x123456 + kind;
        o.PenStyle = 2;
        o.PenWidth = kind;
        o.BrushColor = 0x00AA00;
        o.BrushStyle = 0;
        o.HighlightLayer = kind % 2 == 0;
        o.Options = 7;
        o.BoxMarker = 5;
        o.StyleText = "Round";
        o.SoftShadow = {true, 4.5, 3, -2, 70};
        o.LabelColor = 0x0000FF;
        o.LabelByte1 = 4;
        o.LabelByte2 = 9;
        o.ArcStart = 0.25;
        o.ArcEnd = 2.5;
        o.BitmapFrame = true;
        TLogFont f = TVectLayer::DefaultLogFont();
        f.Height = -17;
        f.Weight = 700;
        f.Italic = 1;
        f.SetFaceName("WenQuanYi Zen Hei");
        o.LogFont = f;
        o.TextAlign = 2;
        o.TextAutoSize = true;
        o.UniformFormat = false;
        o.Text = "中文 Test";
        o.CurvePoints = {{0.0, 0.5}, {0.5, 0.25}, {1.0, 0.75}};
        o.CurveCharAngle = 450;
        o.LineSpacing = 3;
        o.TextBorderColor = 0x0F0F0F;
        o.TextBorderStyle = 5;
        o.FixedCharHeight = 14;
        o.RulerUnit = pxuCENTIMETERS;
        o.RulerType = 1;
        o.Points = {{0, 0}, {10, 5}, {20, 0}, {30, 15}};
        o.PointsBox = {0, 0, 30, 15};
        o.PolylineClosed = true;
        o.AnglePoints = {TPxVPoint{1, 2}, TPxVPoint{30, 40}, TPxVPoint{70, 45}};
        o.TailX = 150;
        o.TailY = 90;
        o.TailSide = 2;
        o.TailBaseFrom = 12.5;
        o.TailBaseTo = 33.25;
        o.TailBaseFixed = true;
        o.Tail2Enabled = false;
        o.Tail2X = -20;
        o.Tail2Y = 7;
        o.Tail2Side = 3;
        o.Tail2BaseFrom = 41;
        o.Tail2BaseTo = 52;
        o.Tail2BaseFixed = true;
        if (kind == vokMEMO) {
            o.CharFormats = {TestFormat(1), TestFormat(2)};
            o.CharFormatIndex.assign(o.Text->size(), 0);
            o.CharFormatIndex[3] = 1;
        }
        const int slot = layer.AddObject(o);
        if (kind == vokBITMAP) {
            const TPxBitmap b = TestBitmap(5, 4, 11, true);
            layer.SetObjectBitmap(slot, &b);
        }
        made.push_back(slot);
    }
    return made;
}

inline std::vector<uint8_t> ReadFile(const char *path)
{
    std::vector<uint8_t> v;
    if (FILE *f = std::fopen(path, "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            v.insert(v.end(), buf, buf + n);
        std::fclose(f);
    }
    return v;
}
