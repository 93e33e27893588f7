#pragma once
// Drawing of what the layer shows besides its objects' bodies: selection grips, rulers,
// angles and the measure hint. Needs a running application for the texts.

#include <string>

#include "drawboard/vector/GdiCanvas.h"
#include "drawboard/vector/VectLayer.h"

void DrawGrip(TGdiCanvas &canvas, const TVectGrip &grip, int gripSize);
void DrawSelectionGrips(TGdiCanvas &canvas, const TVectLayer &layer);

// A ruler from p1 to p2 in canvas pixels; `scale` is picture pixels per canvas pixel.
// Every painted point widens `drawn`.
void DrawRuler(TGdiCanvas &canvas, const TVectLayer &layer, TPxVPoint p1, TPxVPoint p2, const TLogFont &font,
               TPxVRect &drawn, double scale, int rulerType, int penWidth, int color, int unit);
// The set points of an angle (the first must be set), its arc and value.
void DrawAngle(TGdiCanvas &canvas, const TVectLayer &layer, const TPxVPoint *points, double scale,
               int setCount, TPxVRect &drawn, int penWidth, int color);

// The hint box kept within the client area; returns where it went.
TPxVPoint DrawSavedHintBox(TGdiCanvas &canvas, int x, int y, int clientWidth, int clientHeight,
                           const std::string &text);
QFont MeasureHintFont();
inline constexpr int kHintBrushColor = 0x60FFFF;
inline constexpr int kHintGrey = 0x808080;
