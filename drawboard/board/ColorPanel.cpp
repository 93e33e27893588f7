#include "drawboard/board/ColorPanel.h"

#include <QPainter>

QColor ColorOfRef(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int32_t RefOfColor(const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

TColorPanel::TColorPanel(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(false);
    setFocusPolicy(Qt::NoFocus);
}

void TColorPanel::SetColor(int32_t c)
{
    if (Color_ == c)
        return;
    Color_ = c;
    update();
}

void TColorPanel::paintEvent(QPaintEvent *e)
{
    QToolButton::paintEvent(e);
    QPainter p(this);
    const QRect r = rect().adjusted(4, 4, -5, -5);
    p.fillRect(r, ColorOfRef(Color_));
    p.setPen(QColor(96, 96, 96));
    p.drawRect(r);
}
