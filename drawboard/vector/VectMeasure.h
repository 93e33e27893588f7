#pragma once
// Measuring maths of the vector layer: unit sizes, value texts, polygon area and length,
// the ruler's label and the angle at a vertex. No Qt here.

#include <string>
#include <vector>

#include "drawboard/vector/PxVObject.h"

// Name shown after a value in the unit (UTF-8).
const char *MeasureUnitName(int unit);
// Size of one picture pixel in the unit at the resolutions, times the scale.
void MeasureUnitSizes(int unit, int dpiX, int dpiY, double scale, double &ux, double &uy);
// Fixed notation with `digits` after the point ('.' whatever the locale).
std::string FormatFixed(double value, int precision, int digits);
// Area of the polygons (split at x = 0xFFFFF), each closed.
double PolygonArea(const std::vector<TPxVPoint> &pts, double ux, double uy);
// Length of the polylines; a separator closes the polygon before it; `closeLast` closes
// the last one; `mouse` (when given) adds the segment from the last point to it.
double PolylineLength(const std::vector<TPxVPoint> &pts, double ux, double uy, bool closeLast,
                      const TPxVPoint *mouse);
// The dimension line's value: the +1 pixel rule on both axes.
double RulerLength(TPxVPoint p1, TPxVPoint p2, double ux, double uy, double scale);
std::string RulerLabel(TPxVPoint p1, TPxVPoint p2, double ux, double uy, double scale, int unit,
                       int precision, int digits);
// 1 counterclockwise on the screen's mirrored axis, -1 the other way, 0 undecided.
int AngleTurn(TPxVPoint p0, TPxVPoint p1, TPxVPoint p2);
// Angle at p1 in radians, 0 .. 2 pi.
double AngleAtVertex(TPxVPoint p0, TPxVPoint p1, TPxVPoint p2);
std::string AngleLabel(TPxVPoint p0, TPxVPoint p1, TPxVPoint p2, int precision, int digits);
double SafeArcCos(double v);
double AngleBetweenSegments(TPxVPoint a, TPxVPoint m, TPxVPoint b);
// Direction of p1 to p2 counterclockwise from the x axis with y up, 0 .. 2 pi.
double LineDirection(TPxVPoint p1, TPxVPoint p2);

inline constexpr const char *kSquaredSign = "\u00B2";
inline constexpr const char *kDegreeSign = "\u00B0";
