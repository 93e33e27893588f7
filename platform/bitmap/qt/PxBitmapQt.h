#pragma once
// The bridge between our bitmaps and Qt's images, used at the user-interface edge only.

#include "platform/bitmap/PxBitmap.h"

#include <QImage>

// A QImage of the bitmap: 24-bit as BGR888 when there is no alpha, ARGB32 (not
// premultiplied) with alpha; other formats go through 24-bit. Deep copy.
QImage PxToQImage(const TPxBitmap &bmp);
// A 24-bit bitmap of the image; an alpha channel when the image has one.
TPxBitmap PxFromQImage(const QImage &image);
