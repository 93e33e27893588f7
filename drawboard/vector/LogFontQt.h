#pragma once
// The layer's 60-byte font description and Qt fonts. Needs a running application.

#include <QFont>

#include "drawboard/vector/PxVObject.h"

// A height below 0 is a pixel size of -height; above 0 a cell height (ascent plus
// descent); 0 takes 12 pixels.
QFont LogFontToQFont(const TLogFont &lf);
TLogFont QFontToLogFont(const QFont &font);
