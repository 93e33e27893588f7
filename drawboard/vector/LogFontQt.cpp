#include "drawboard/vector/LogFontQt.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

QFont LogFontToQFont(const TLogFont &lf)
{
    QFont f(QString::fromUtf8(lf.Face().c_str()));
    const long long h = lf.Height;
    if (h < 0) {
        f.setPixelSize(int(std::clamp<long long>(-h, 1, 4096)));
    } else if (h > 0) {
        const int cell = int(std::min<long long>(h, 4096));
        f.setPixelSize(cell);
        const QFontMetricsF fm(f);
        const double full = fm.ascent() + fm.descent();
        if (full > 0)
            f.setPixelSize(std::max(1, int(std::lround(cell * cell / full))));
    } else {
        f.setPixelSize(12);
    }
    if (lf.Weight > 0)
        f.setWeight(QFont::Weight(std::clamp(lf.Weight, 1, 1000)));
    f.setItalic(lf.Italic != 0);
    f.setUnderline(lf.Underline != 0);
    f.setStrikeOut(lf.StrikeOut != 0);
    return f;
}

TLogFont QFontToLogFont(const QFont &font)
{
    TLogFont lf;
    if (font.pixelSize() > 0)
        lf.Height = -font.pixelSize();
    else
        lf.Height = -int(std::lround(font.pointSizeF() * 96 / 72));
    lf.Weight = font.weight();
    lf.Italic = font.italic();
    lf.Underline = font.underline();
    lf.StrikeOut = font.strikeOut();
    lf.SetFaceName(font.family().toStdString());
    return lf;
}
