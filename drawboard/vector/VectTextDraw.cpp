#include "drawboard/vector/VectTextDraw.h"

#include <QFontMetrics>
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "drawboard/vector/LogFontQt.h"

bool DefaultCJKLineBreaks()
{
    const QLocale::Language l = QLocale::system().language();
    return l == QLocale::Chinese || l == QLocale::Japanese;
}

QFont TQtTextMetrics::FontOf(const TCharFmt &f, double zoom)
{
    TLogFont lf;
    lf.SetFaceName(f.Face.empty() ? "Arial" : f.Face);
    lf.Height = f.Height == 0 ? -12 : int(std::trunc(f.Height * zoom));
    if (lf.Height == 0)
        lf.Height = f.Height < 0 ? -1 : 1;
    lf.Weight = (f.Style & 1) ? 700 : 400;
    lf.Italic = (f.Style & 2) != 0;
    lf.Underline = (f.Style & 4) != 0;
    lf.StrikeOut = (f.Style & 8) != 0;
    return LogFontToQFont(lf);
}

int TQtTextMetrics::CharWidth(std::string_view ch, const TCharFmt &f)
{
    const QFontMetrics fm(FontOf(f));
    return fm.horizontalAdvance(QString::fromUtf8(ch.data(), qsizetype(ch.size())));
}

int TQtTextMetrics::Height(const TCharFmt &f) { return QFontMetrics(FontOf(f)).height(); }

int TQtTextMetrics::Leading(const TCharFmt &f)
{
    const QFontMetrics fm(FontOf(f));
    // The internal leading: the cell above the characters' own height.
    return std::max(0, fm.height() - fm.capHeight() - fm.descent() - fm.leading() - 1) / 3;
}

void DrawMemoText(TGdiCanvas &c, const TPxVObject &o, int x, int y, double zoom, bool mask, int maskColor)
{
    if (!o.Text || o.Text->empty())
        return;
    const int f = (o.TextBorderStyle == 0 && o.PenWidth > 0) ? o.PenWidth : 0;
    std::vector<TCharFmt> formats;
    for (const TPxCharFormatRec &r : o.CharFormats)
        formats.push_back(ReadCharFormat(r));
    TTextLayoutParams p;
    p.Text = *o.Text;
    p.Uniform = CharFormatOf(o);
    p.UniformFormat = o.UniformFormat || formats.empty();
    p.Index = &o.CharFormatIndex;
    p.Formats = &formats;
    p.Width = std::max(3, std::abs(o.X2 - o.X1) - 2 * f - 10);
    p.Height = std::max(2, std::abs(o.Y2 - o.Y1) - 2 * f - 10);
    p.LineSpacing = o.LineSpacing;
    p.FixedCharHeight = o.FixedCharHeight;
    p.CJKLineBreaks = DefaultCJKLineBreaks();
    TQtTextMetrics metrics;
    const TTextLayout lay = LayoutText(p, metrics);
    QPainter &painter = c.Painter();
    painter.save();
    int lastFmt = -2;
    for (const TLaidGlyph &g : lay.Glyphs) {
        if (g.Format != lastFmt) {
            const TCharFmt &cf = g.Format < 0 ? p.Uniform : formats[size_t(g.Format)];
            painter.setFont(TQtTextMetrics::FontOf(cf, zoom));
            painter.setPen(PxColor(mask ? maskColor : cf.Color));
            lastFmt = g.Format;
        }
        const QString s = QString::fromUtf8(o.Text->data() + g.Byte, qsizetype(g.Len));
        painter.drawText(QPoint(x + int(std::trunc(g.X * zoom)), y + int(std::trunc(g.Baseline * zoom))), s);
    }
    painter.restore();
}
