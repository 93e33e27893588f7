#include "shell/PanelGlyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kInk(40, 55, 90);
const QColor kBlue(60, 120, 210);
const QColor kFill(190, 215, 245);

void DrawGlyph(QPainter &p, TPanelGlyph g)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen ink(kInk, 1.2);
    p.setPen(ink);
    switch (g) {
    case TPanelGlyph::AppIcon: {
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 9), 3, 3);
        p.setBrush(kBlue);
        p.drawRect(QRectF(4.5, 2.5, 4, 2));
        break;
    }
    case TPanelGlyph::Minimize:
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(2, 10), QPointF(10, 10));
        break;
    case TPanelGlyph::Close:
        p.setPen(QPen(kInk, 1.8));
        p.drawLine(QPointF(2, 2), QPointF(10, 10));
        p.drawLine(QPointF(10, 2), QPointF(2, 10));
        break;
    case TPanelGlyph::OpenFile:
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5, 5.5, 13, 8));
        p.drawRect(QRectF(1.5, 3.5, 5, 2));
        break;
    case TPanelGlyph::ActiveWindow:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 12, 3), kBlue);
        break;
    case TPanelGlyph::WindowObject:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 12, 2), kBlue);
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4.5, 7.5, 7, 4));
        break;
    case TPanelGlyph::Rectangle:
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        p.setBrush(kFill);
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        break;
    case TPanelGlyph::Freehand: {
        QPainterPath path(QPointF(3, 8));
        path.cubicTo(QPointF(2, 1), QPointF(12, 1), QPointF(13, 7));
        path.cubicTo(QPointF(14, 14), QPointF(5, 15), QPointF(3, 8));
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        p.setBrush(kFill);
        p.drawPath(path);
        break;
    }
    case TPanelGlyph::FullScreen:
        p.setBrush(kFill);
        p.drawRect(QRectF(1.5, 2.5, 13, 9));
        p.drawLine(QPointF(8, 11.5), QPointF(8, 14));
        p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
        break;
    case TPanelGlyph::Scrolling:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 9, 13));
        p.fillRect(QRectF(12, 2, 3, 12), kFill);
        p.fillRect(QRectF(12, 5, 3, 4), kBlue);
        break;
    case TPanelGlyph::Fixed:
        p.setBrush(kFill);
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        break;
    case TPanelGlyph::Recorder:
        p.setBrush(QColor(80, 80, 80));
        p.drawRoundedRect(QRectF(1.5, 4.5, 9, 8), 1.5, 1.5);
        p.drawPolygon(QPolygonF({QPointF(10.5, 7.5), QPointF(14.5, 5.5), QPointF(14.5, 11.5), QPointF(10.5, 9.5)}));
        p.setBrush(Qt::red);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(4.5, 7.5), 1.5, 1.5);
        break;
    case TPanelGlyph::Magnifier:
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(kFill);
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.setPen(QPen(kInk, 2.4));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        break;
    case TPanelGlyph::Picker:
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(QPointF(2, 14), QPointF(10, 6));
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(11.5, 4.5), 2.8, 2.8);
        break;
    case TPanelGlyph::Ruler:
        p.setBrush(QColor(245, 225, 140));
        p.drawRect(QRectF(0.5, 5.5, 15, 6));
        for (int x = 2; x < 15; x += 2)
            p.drawLine(QPointF(x + 0.5, 5.5), QPointF(x + 0.5, x % 4 == 0 ? 9 : 7.5));
        break;
    case TPanelGlyph::Output:
        p.setBrush(kFill);
        p.drawRect(QRectF(1.5, 3.5, 8, 10));
        p.setPen(QPen(kBlue, 1.8));
        p.drawLine(QPointF(6, 8.5), QPointF(14, 8.5));
        p.drawLine(QPointF(11, 5.5), QPointF(14, 8.5));
        p.drawLine(QPointF(11, 11.5), QPointF(14, 8.5));
        break;
    case TPanelGlyph::Settings: {
        p.setBrush(QColor(150, 160, 180));
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 2, 2);
        break;
    }
    case TPanelGlyph::Pen:
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(2, 14), QPointF(13, 3));
        break;
    case TPanelGlyph::FloodFill:
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(8, 3), QPointF(13, 8), QPointF(8, 13)}));
        break;
    }
}

} // namespace

QPixmap PanelGlyphPixmap(TPanelGlyph glyph, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.scale(size / 16.0, size / 16.0);
    DrawGlyph(p, glyph);
    return pm;
}

QIcon PanelGlyph(TPanelGlyph glyph)
{
    QIcon icon;
    for (int s : {16, 22, 32, 48})
        icon.addPixmap(PanelGlyphPixmap(glyph, s));
    return icon;
}

QPixmap PanelCursorPixmap(TPanelGlyph glyph)
{
    return PanelGlyphPixmap(glyph, 16);
}

QPixmap PanelTitlePicture(int width, int height, const QColor &text)
{
    QPixmap pm(std::max(1, width), std::max(1, height));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawPixmap(1, (height - 16) / 2, PanelGlyphPixmap(TPanelGlyph::AppIcon, 16));
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(text);
    p.drawText(QRect(22, 0, width - 22, height), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Brisklane Capture"));
    return pm;
}
