#pragma once
// Small plane geometry of grips and hit tests, in integer pixels; distances are doubles.

#include <vector>

#include "drawboard/vector/PxVObject.h"

// Snaps the moving point to horizontal, vertical or 45 degrees about the fixed point.
void SnapLineAngle(int fx, int fy, int &mx, int &my);
double PointDistance(double x1, double y1, double x2, double y2);
// Distance to the segment a-b; ends farther than 45000 pixels on an axis give 1000000.
double DistanceToSegment(int px, int py, int ax, int ay, int bx, int by);
double DistanceToLine(int px, int py, int ax, int ay, int bx, int by);
// 99999 outside the segment's bounding box (edges included), else DistanceToLine.
double DistanceToLineInBox(int px, int py, int ax, int ay, int bx, int by);
// Points mapped as round((p - origin) * scale + corner); 1000000 for fewer than 2 points.
double DistanceToPolyline(int px, int py, const std::vector<TPxVPoint> &points, double sx, double sy,
                          int originX, int originY, int cornerX, int cornerY);
// Distance to the ellipse inscribed in the box: filled gives 0 inside (rounded to whole
// pixels outside), an outline the distance to the curve.
double DistanceToEllipse(int px, int py, const TPxVRect &box, bool filled);
int CrossProductSign(int ax, int ay, int bx, int by, int px, int py);
bool PointInTriangle(int px, int py, int ax, int ay, int bx, int by, int cx, int cy);
bool PointInRectIncl(int x, int y, int left, int top, int right, int bottom);
bool PointInCornerRect(int x, int y, int x1, int y1, int x2, int y2);
// The rectangle of two corners in any order overlaps or touches (left, top)-(right, bottom).
bool CornerRectsIntersect(int x1, int y1, int x2, int y2, int left, int top, int right, int bottom);
void ExtendRectToPoint(TPxVRect &r, int x, int y);
// Half to even, as every rounding of the layer.
int PxRound(double v);
