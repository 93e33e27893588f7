#pragma once
// The screen magnifier's arithmetic, free of windows so that tables can test it: the
// ratio and size maps, where the lens stands, which part of the magnified monitor it
// shows, the cross-hair, the keys, the wheel and the opening and closing animation.
//
// Coordinates are desktop-relative device pixels (the overlay's client area).

#include "platform/x11/ScreenTypes.h"

#include <cstdint>
#include <vector>

// MagnifierRatio 0..4 give 1.5, 2, 2.5, 3, 4; any other value 3.
double MagnifierRatioOf(int ratioIndex);
// With the cross-hair on and smoothing off every screen pixel must cover whole lens pixels.
double EffectiveMagnifierRatio(double ratio, bool crossHair, bool smooth);
// MagnifierSize 0..8 give 100..900; 0 for 9 and anything else (the whole monitor).
int MagnifierSizeOf(int sizeIndex);

enum class TLensKind { Sized, Band, WholeMonitor };
enum class TLensShape { Rectangle = 0, RoundRect = 1, Ellipse = 2, Band = 3 };

struct TLensOptions {
    double Ratio = 2;
    int Size = 200; // 0: the whole monitor
    TLensShape Shape = TLensShape::Rectangle;
    bool HalfHeight = false;
    bool Smooth = false;
    bool CrossHair = false;
    int HairType = 0; // 0 both lines, 1 horizontal only, 2 vertical only
    bool HairThin = true;
    bool Border = false;
    bool PixelMove = false;

    TLensKind Kind() const;
};

// The lens window's rectangle for a lens centred at `centre` on `monitor`.
x11::TRect LensRect(const TLensOptions &o, const x11::TRect &monitor, x11::TPoint centre);

// What one repaint of the lens copies: the part [SrcLeft, SrcLeft + CopyW) x
// [SrcTop, SrcTop + CopyH) of the monitor magnified to U x V, drawn at (DrawX, DrawY)
// of the lens; (Ox, Oy) is the lens centre in the magnified monitor.
struct TLensPlan {
    double Fx = 0.5, Fy = 0.5;
    int Gw = 0, Gh = 0, Sx = 0, Sy = 0;
    int Ox = 0, Oy = 0;
    int SrcLeft = 0, SrcTop = 0;
    int DrawX = 0, DrawY = 0;
    int CopyW = 0, CopyH = 0;
    int U = 0, V = 0;
};
TLensPlan PlanLens(double ratio, TLensKind kind, const x11::TRect &monitor, x11::TPoint centre, int lensW,
                   int lensH);

// The cross-hair's pen width and its offset from the centre in the magnified picture.
struct TCrossHair {
    int Width = 1;
    int D = 0;
};
TCrossHair CrossHairOf(double ratio, bool thin, bool smooth);

// Cursor pixels one wheel notch moves (about 200 lens pixels).
int MagnifierWheelStep(double ratio);

// What a key does while the magnifier is up.
enum class TMagKeyAction { Nothing, Move, ToLeftEdge, ToRightEdge, Close };
struct TMagKey {
    TMagKeyAction Action = TMagKeyAction::Nothing;
    int Dx = 0, Dy = 0;
};
// `key` is a Qt key code; `ctrl` tells whether Ctrl is held.
TMagKey MagnifierKey(int key, bool pixelMove);
// The cursor after a move, kept on the monitor.
x11::TPoint ClampToMonitor(x11::TPoint p, const x11::TRect &monitor);

// A left release closes the magnifier once the lens has been up longer than this.
inline constexpr int64_t kLensHoldMs = 300;
inline bool LensReleaseCloses(int64_t openedAtMs, int64_t nowMs) { return nowMs - openedAtMs > kLensHoldMs; }

// The animation's fractions (0 the screen area at 1:1, 1 the magnified area).
std::vector<double> OpeningFractions(int frames);
std::vector<double> ClosingFractions(int frames);
// The frames of the animation on a clock from 0: opening shows 1/n .. n/n 15 ms apart
// (the last is the real lens); closing shows the closing fractions 15 ms apart and then,
// 15 ms later, the lens area at 1:1 (fraction 0).
struct TLensFrame {
    int AtMs = 0;
    double Fraction = 0;
};
inline constexpr int kLensFrameMs = 15;
std::vector<TLensFrame> LensAnimation(bool opening, int frames);
// The screen area a frame stretches into the lens: between the area the lens covers and
// the smaller one it magnifies, kept inside the monitor.
x11::TRect AnimationSource(const TLensOptions &o, const x11::TRect &monitor, const x11::TRect &lens,
                           x11::TPoint centre, double fraction);

// Round half to even, as the arithmetic above counts.
int RoundEven(double v);
