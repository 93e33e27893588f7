#pragma once
// The screen ruler's arithmetic, free of windows: tick tables, lengths in the three
// units, the zones of the bar, the calibration answer and the point-to-point distance.

#include <QString>

#include <optional>
#include <vector>

enum TRulerUnit { ruPixels = 0, ruCentimetres = 1, ruInches = 2 };

// Every eighth of an inch (entry i-1 holds tick i): Round(i / 8 x p) - 1, p = ppiTenths / 10.
std::vector<int> RulerInchTicks(int ppiTenths, int count);
// Every millimetre: Round(i x 0.1 / 2.54 x p) - 1.
std::vector<int> RulerMillimetreTicks(int ppiTenths, int count);
// Entries of both tables that reach `length` pixels (at least the 2,000 of 200 cm).
int RulerInchTickCount(int ppiTenths, int length);
int RulerMillimetreTickCount(int ppiTenths, int length);

// A length in the unit: pixels whole, centimetres with one decimal, inches with two.
QString RulerFormatLength(int px, int unit, int ppiTenths, bool suffix);

// Tick length of pixel tick i (at x = 2i - 1).
int RulerPixelTickLength(int i);

// The zone of a client point: 1/2 top/bottom strip, 3/4 left/right end (horizontal);
// 5/6 left/right strip, 7/8 top/bottom end (vertical); 0 the body; -1 outside.
int RulerHitZone(bool horizontal, int width, int height, int x, int y);
inline bool RulerStripZone(int zone) { return zone == 1 || zone == 2 || zone == 5 || zone == 6; }

// RulerPPI from the calibration answer: a number from 72 to 10000; none otherwise.
std::optional<int> RulerCalibration(const QString &answer);

// The point-to-point length: dx = |x2 - x1| + 1 (0 when equal), dy alike,
// Round(sqrt(dx^2 + dy^2)).
int RulerPointDistance(int x1, int y1, int x2, int y2);

// A new length of a dragged end: at least `minimum`.
inline int RulerDraggedLength(int startLength, int grow, int minimum)
{
    return startLength + grow < minimum ? minimum : startLength + grow;
}
