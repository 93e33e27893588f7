#pragma once
// Flat OpenDocument files holding one picture: the Office suite on this desktop opens
// them as a new untitled document, which stands in for pasting into a new Word document
// or PowerPoint slide.

#include <QByteArray>
#include <QSizeF>

namespace office {

// A picture as it is embedded: PNG bytes, its size in pixels and its resolution.
struct TOfficePicture {
    QByteArray Png;
    int Width = 0;
    int Height = 0;
    double DpiX = 96;
    double DpiY = 96;
};

// Display size in centimetres of a picture at its resolution, scaled down (never up,
// proportions kept) to fit `box` (centimetres). A resolution of 0 or less counts as 96.
QSizeF FittedSizeCm(const TOfficePicture &pic, const QSizeF &box);

// A flat text document (.fodt) with the picture as one character-anchored frame in the
// first paragraph, at its size or shrunk to the page's text area.
QByteArray MakeFlatTextDocument(const TOfficePicture &pic);
// A flat presentation (.fodp) with one title-only slide holding the picture fitted below
// the title, centred.
QByteArray MakeFlatPresentation(const TOfficePicture &pic);

} // namespace office
