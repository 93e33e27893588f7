#pragma once
// The panel's small pictures, drawn rather than loaded: toolbar and title glyphs, the
// program icon, the title picture and a few cursor images.

#include <QColor>
#include <QIcon>
#include <QPixmap>

enum class TPanelGlyph {
    AppIcon, Minimize, Close, OpenFile, ActiveWindow, WindowObject, Rectangle, Freehand, FullScreen,
    Scrolling, Fixed, Recorder, Magnifier, Picker, Ruler, Output, Settings, Pen, FloodFill,
};

QIcon PanelGlyph(TPanelGlyph glyph);
QPixmap PanelGlyphPixmap(TPanelGlyph glyph, int size = 16);
QPixmap PanelCursorPixmap(TPanelGlyph glyph);
// The title strip's picture: the program icon in the first 18 pixels, then the caption.
QPixmap PanelTitlePicture(int width, int height, const QColor &text);
