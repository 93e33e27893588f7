#include "drawboard/vector/VectViewPort.h"

#include <algorithm>
#include <cmath>

namespace {
// Far-off coordinates stay far off instead of wrapping.
int ToInt(double v) { return int(std::clamp(std::floor(v), -2147483648.0, 2147483647.0)); }
} // namespace

int TVectPlainViewPort::XBmp2Scr(int x) const { return ToInt(OriginX + x * Zoom); }
int TVectPlainViewPort::YBmp2Scr(int y) const { return ToInt(OriginY + y * Zoom); }
int TVectPlainViewPort::XScr2Bmp(int x) const { return ToInt((double(x) - OriginX) / Zoom); }
int TVectPlainViewPort::YScr2Bmp(int y) const { return ToInt((double(y) - OriginY) / Zoom); }

TPxVRect TVectPlainViewPort::VisibleBitmapRect() const
{
    return {0, 0, Width - 1, Height - 1};
}
