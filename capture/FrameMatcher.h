#pragma once
// Frames of a scrolling capture and the exact matchers that measure how far the content
// moved between two of them. Pixels are compared as packed 0x00RRGGBB integers; -1
// marks a sample without a pixel and matches nothing. No tolerance, no scoring.

#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/ScreenTypes.h"

#include <cstdint>
#include <vector>

class TScrollDesktop;

// The strips' answer from their ten results: the median of the positive ones (the
// larger middle one for an even count), -1 when none is positive.
int MedianOfStrips(int r[10]);

// A rectangle with both ends included, as the stitch engines trim their target.
struct TStitchRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;  // last column
    int Bottom = 0; // last row
    int W() const { return Right - Left; }
    int H() const { return Bottom - Top; }
    x11::TRect Screen() const { return {Left, Top, Right + 1, Bottom + 1}; }
};

class TFrameMatcher {
public:
    TFrameMatcher();

    TStitchRect Target;
    TPxBitmap PrevFrame, CurFrame;
    std::vector<int32_t> PrevPixels, CurPixels;
    int PrevW = 0, PrevH = 0, CurW = 0, CurH = 0;
    // 0 .. 9,998 the template; 10,001 + k x 5,000 strip k.
    std::vector<int32_t> Samples;
    int ScrollPosBefore = -1;
    int ScrollPosAfter = -1;
    int LastShift = 0;
    // When set, every shift the main search compares is appended (for tests).
    std::vector<int> *TriedShifts = nullptr;

    // Which = 1 the previous frame, 2 the current one. False when the grab failed
    // (the frame then keeps its old pixels).
    bool GrabFrame(int which, TScrollDesktop &desktop);
    // Packs the frame; pixels outside `screen` become -1.
    void PackFrame(int which, const x11::TRect &screen);
    // The current frame becomes the previous one; the current pixels are then stale
    // until the next PackFrame (2).
    void CurrentToPrevious();
    // Packs a bitmap whose top-left pixel lies at `origin` on the screen.
    static void Pack(const TPxBitmap &frame, x11::TPoint origin, const x11::TRect &screen,
                     std::vector<int32_t> &out);

    void BuildMainTemplate(int attempt);
    int FindMainShift(int hint, int attempt);
    void BuildLowTemplate();
    int FindLowShift(int hint);
    void BuildStrips(int attempt);
    int FindStripShift(int hint, int attempt);
    void BuildUpperStrips(int attempt);
    int FindUpperStripShift(int hint, int attempt);
    void BuildHorzTemplateA();
    int FindHorzShiftA();
    void BuildHorzTemplateB();
    int FindHorzShiftB();
    void BuildHorzTemplateC();
    int FindHorzShiftC();
    void BuildHorzTemplateD();
    int FindHorzShiftD();
    int FindFixedTopRows(int shift) const;

    // The vertical matchers combined for one step: k shifts accepted so far in this
    // column, m the largest (-1 when none), threshold 3 or 2 by engine.
    int CombinedVerticalShift(int k, int m, int attempt, int threshold);
    // The horizontal matchers combined: `accepted` steps so far, `best` the largest.
    int CombinedHorizontalShift(int accepted, int best);

    // One sample set: column/row of sample i, from the previous frame.
    struct TGeometry;

private:
    int SearchVertical(const TGeometry &g, const int32_t *samples, int s0, int limit, bool record) const;
    bool MatchesAt(const TGeometry &g, const int32_t *samples, int dx, int dy) const;
    void BuildFrom(const TGeometry &g, int32_t *samples, bool stopOutside) const;
    int S0() const;
    bool StripGeometry(int k, int attempt, bool upper, TGeometry &g) const;
    void BuildStripSet(int attempt, bool upper);
    int FindStripSet(int hint, int attempt, bool upper);
    int HorzSearch(const TGeometry &g) const;
};

// The sample layout shared by a build and its search: sample i lies at column
// X0 + ColStep * (i / RunLen) + DX * (i % RunLen), row Y0 + RowStep * (i / RunLen) +
// DY * (i % RunLen). Last index N (negative: no samples, the matcher fails).
struct TFrameMatcher::TGeometry {
    int N = -1;
    int RunLen = 1;
    int X0 = 0, Y0 = 0;
    int ColStep = 0, RowStep = 0; // per run
    int DX = 0, DY = 0;           // within a run
};
