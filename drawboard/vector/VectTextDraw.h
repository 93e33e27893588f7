#pragma once
// Memo text drawn through the memo layout with Qt's font metrics. Needs a running
// application.

#include "drawboard/vector/GdiCanvas.h"
#include "drawboard/vector/VectTextLayout.h"

class TQtTextMetrics : public TTextMetrics {
public:
    int CharWidth(std::string_view ch, const TCharFmt &f) override;
    int Height(const TCharFmt &f) override;
    int Leading(const TCharFmt &f) override;
    static QFont FontOf(const TCharFmt &f, double zoom = 1.0);
};

// The memo's text in its layout box at (x, y) on the canvas, laid out at layout size and
// drawn at `zoom`; `mask` keeps the canvas colour instead of the formats' colours.
void DrawMemoText(TGdiCanvas &c, const TPxVObject &o, int x, int y, double zoom, bool mask, int maskColor);
