#include "shell/MyProgressBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Lines run from the first point up to, not including, the second.
void HLine(QPainter &p, int x1, int x2, int y, const QColor &c)
{
    if (x2 > x1)
        p.fillRect(x1, y, x2 - x1, 1, c);
}
void VLine(QPainter &p, int x, int y1, int y2, const QColor &c)
{
    if (y2 > y1)
        p.fillRect(x, y1, 1, y2 - y1, c);
}
void Pixel(QPainter &p, int x, int y, const QColor &c) { p.fillRect(x, y, 1, 1, c); }

} // namespace

void PaintProgressBar(QPainter &p, int w, int h, int min, int max, int position, const QColor &buttonFace)
{
    if (w < 7 || h <= 6 || min >= max)
        return;
    const QColor frame(104, 104, 104), c127(127, 126, 125), c172(172, 171, 167), c119(119, 119, 119),
        c190(190, 190, 190), c239(239, 239, 239), white(255, 255, 255);
    HLine(p, 3, w - 3, 0, frame);
    HLine(p, 3, w - 3, h - 1, frame);
    VLine(p, 0, 3, h - 3, frame);
    VLine(p, w - 1, 3, h - 3, frame);
    for (QPoint q : {QPoint(2, 0), QPoint(w - 3, 0), QPoint(2, h - 1), QPoint(w - 3, h - 1), QPoint(0, 2),
                     QPoint(0, h - 3), QPoint(w - 1, 2), QPoint(w - 1, h - 3)})
        Pixel(p, q.x(), q.y(), c127);
    for (QPoint q : {QPoint(1, 0), QPoint(w - 2, 0), QPoint(1, h - 1), QPoint(w - 2, h - 1), QPoint(0, 1),
                     QPoint(0, h - 2), QPoint(w - 1, 1), QPoint(w - 1, h - 2)})
        Pixel(p, q.x(), q.y(), c172);
    for (QPoint q : {QPoint(1, 1), QPoint(1, h - 2), QPoint(w - 2, 1), QPoint(w - 2, h - 2)})
        Pixel(p, q.x(), q.y(), c119);
    Pixel(p, 2, 2, c190);
    HLine(p, 2, w - 2, 1, c190);
    VLine(p, 1, 2, h - 2, c190);
    HLine(p, 3, w - 2, 2, c239);
    VLine(p, 2, 3, h - 2, c239);
    HLine(p, 2, w - 2, h - 2, c239);
    VLine(p, w - 2, 2, h - 2, c239);
    HLine(p, 2, w - 2, h - 3, white);
    Pixel(p, w - 3, 3, c239);
    VLine(p, w - 3, 3, h - 2, white);
    Pixel(p, w - 2, 2, c190);
    for (QPoint q : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        Pixel(p, q.x(), q.y(), buttonFace);
    auto box = [&](int x1, int y1, int x2, int y2, const QColor &c) {
        if (x2 > x1 && y2 > y1)
            p.fillRect(x1, y1, x2 - x1, y2 - y1, c);
    };
    if (position - min <= 0) {
        box(3, 3, w - 3, h - 3, buttonFace);
        return;
    }
    const int x = int(std::nearbyint(double(w - 6) / double(max - min) * double(position - min))) + 3;
    box(3, 3, x, h - 3, QColor(46, 211, 49));
    if (position < max)
        box(x, 3, w - 3, h - 3, buttonFace);
}

TMyProgressBar::TMyProgressBar(QWidget *parent) : QWidget(parent) {}

void TMyProgressBar::SetPosition(int value)
{
    FPosition = FMin <= FMax ? std::clamp(value, FMin, FMax) : value;
    if (isVisible())
        repaint();
}

void TMyProgressBar::paintEvent(QPaintEvent *)
{
    try {
        QPainter p(this);
        PaintProgressBar(p, width(), height(), FMin, FMax, FPosition, palette().color(QPalette::Button));
    } catch (...) {
    }
}
