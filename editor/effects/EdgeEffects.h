#pragma once
// The decoration engine: faded edges, torn edges, a frame hugging the picture's outline, a
// soft drop shadow and a watermark, in that order, laid onto white at the end. Integer
// arithmetic on the imaging layer's routines, so the same values give the same pixels.
// No Qt here.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/Selection.h"

#include <cstdint>
#include <functional>
#include <vector>

// Side sets: which edges a fade or a tear applies to.
enum TEdgeSide : int { esBottom = 1, esTop = 2, esRight = 4, esLeft = 8 };

// The generator the tears are drawn from: state = state x 134775813 + 1 (mod 2^32), a draw
// in 0..n-1 the high 32 bits of state x n.
struct TTearRandom {
    uint32_t State = 0;
    uint32_t Random(uint32_t n)
    {
        State = State * 134775813u + 1u;
        return uint32_t((uint64_t(State) * n) >> 32);
    }
};

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(long double v);

// The state of one tear walk along an edge of length L across a band of depth D.
struct TTearWalk {
    int Direction = 1; // +1 or -1
    int Margin = 0;    // 0..2
    int Depth = 0;     // D
    int Length = 0;    // L
};

// One step from `last`; sets `ended` when the walk reached the end of the edge.
TPxPoint NextTearPoint(TTearRandom &rnd, TTearWalk &walk, TPxPoint last, bool &ended);
// The whole closed outline of one edge's torn band in edge coordinates (X along the edge,
// Y from the band's inner boundary 0 to the outer edge D).
std::vector<TPxPoint> TearOutline(TTearRandom &rnd, int depth, int length);

// The watermark's top-left corner for anchor 0..6 (top left, top centre, top right, centre,
// bottom left, bottom centre, bottom right; any other value as bottom right) plus offsets.
TPxPoint WatermarkOrigin(int width, int height, int wmWidth, int wmHeight, int anchor, int dx, int dy);
// Opacity 0..255 of a watermark transparency of 1..10 tenths: Round(t x 255 / 10).
int WatermarkOpacity(int tenths);

// Lays a picture with alpha onto `color`: c + (p - c) x alpha / 256 per channel, rounded
// toward minus infinity (opaque pixels exact on white), and drops the alpha. 24-bit.
void FlattenOnto256(TPxBitmap &bmp, TRGB color);

struct TEdgeEffects {
    int ShadowOffset = 0;
    int ShadowBlur = 0;   // 0: no drop shadow
    int ShadowDark = 8;   // 1..10, intensity 10 x it percent
    int TornSize = 0;     // 0: no torn edge
    int TornSides = 0;
    bool ReapplyShape = false;
    int FadeSize = 0;     // 0: no fade
    int FadeSides = 0;
    TRGB KeyColor = PxRGB(17, 77, 177); // marks the pixels outside the picture
    bool RandomTear = false;
    uint32_t TearSeed = 0; // the seed a random tear starts from
    const TPxBitmap *Watermark = nullptr; // null or empty: no watermark
    int WatermarkPos = 0;
    int WatermarkX = 0;
    int WatermarkY = 0;
    int WatermarkTrans = 0; // 1..10, else no watermark
    int FrameWidth = 0;     // 0: no frame
    TRGB FrameColor = PxRGB(255, 0, 0);
    // With ReapplyShape: gives alpha 0 to the pixels outside a shaped capture.
    std::function<void(TPxBitmap &work)> MarkOutsideOfShape;
};

// The decorated picture (24-bit, no alpha) of `src`; `src` itself is never touched, so a
// failure anywhere leaves the caller's picture as it was. An empty source gives an empty
// result.
TPxBitmap EdgeEffectsApplied(const TPxBitmap &src, const TEdgeEffects &e);
