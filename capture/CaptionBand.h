#pragma once
// The caption band's layout, shared by the band renderer and the caption settings preview
// so that what is measured is what is drawn.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>

class TProgramSettings;
class QPainter;
class QPaintDevice;

// The caption font the settings name (name, size in points, style), antialiased.
QFont CaptionSettingsFont(const TProgramSettings &s);
// The information line's font: Arial 10 bold, antialiased.
QFont CaptionInfoFont();
// The chosen parts (computer name, user name, date and time of `when` as the locale's short
// date and long time), joined by "  ,  ".
QString CaptionInfoLine(bool computerName, bool userName, bool dateTime, const QDateTime &when);

struct TCaptionBandLayout {
    int Width = 0;   // band and picture width
    int InfoH = 0;   // height of the information line, 0 without one
    int TextH = 0;   // height of the caption lines, 0 without caption
    int BandH = 0;   // 2 x (border + 3) + InfoH + TextH, plus 10 with a caption
    QStringList Lines; // the caption as drawn: wrapped, long words elided
};

// Lays the band out for a picture `width` wide. With `widen` the band grows to hold the
// information line and to at least 250 pixels. Measured on `device` (its resolution).
TCaptionBandLayout LayoutCaptionBand(int width, bool widen, const QString &infoLine, const QString &caption,
                                     const QFont &captionFont, int borderSize, QPaintDevice *device);

// Paints the band at `bandTop`: border, background, the information line in black and the
// caption lines in `fontColor` aligned by DT_LEFT, DT_CENTER or DT_RIGHT.
void PaintCaptionBand(QPainter &p, const TCaptionBandLayout &l, int bandTop, int borderSize,
                      const QColor &borderColor, const QColor &bkColor, const QString &infoLine,
                      const QFont &captionFont, const QColor &fontColor, int alignFlags);
