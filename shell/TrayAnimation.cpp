#include "shell/TrayAnimation.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

QList<QPoint> SlideToTrayPositions(const QRect &panel, QPoint area)
{
    QList<QPoint> out;
    const int sx = (panel.x() - area.x()) / 18, sy = (panel.y() - area.y()) / 18;
    for (int i = 1; i <= 18; ++i) {
        const QPoint p(panel.x() - sx * i, panel.y() - sy * i);
        const bool outside = p.y() < panel.y() || p.y() > panel.y() + panel.height() ||
                             p.x() < panel.x() - panel.width() || p.x() > panel.x() + panel.width();
        if (outside)
            out << p;
    }
    return out;
}

QList<QPoint> SlideFromTrayPositions(const QRect &panel, QPoint area)
{
    QList<QPoint> out;
    const int sx = (area.x() - panel.x()) / 18, sy = (area.y() - panel.y()) / 18;
    for (int i = 1; i <= 15; ++i)
        out << QPoint(area.x() - sx * i, area.y() - sy * i);
    return out;
}

void AnimatePanelBar(QWidget *panel, const QRect &area, bool toTray)
{
    if (!panel || area.isEmpty())
        return;
    const QRect g = panel->geometry();
    const QList<QPoint> steps = toTray ? SlideToTrayPositions(g, area.topLeft()) : SlideFromTrayPositions(g, area.topLeft());
    if (steps.isEmpty())
        return;
    QWidget bar(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    bar.setAttribute(Qt::WA_ShowWithoutActivating);
    bar.setAutoFillBackground(true);
    QPalette pal = bar.palette();
    pal.setColor(QPalette::Window, QColor(125, 165, 200));
    bar.setPalette(pal);
    bar.resize(g.width(), 20);
    for (const QPoint &p : steps) {
        bar.move(p);
        bar.show();
        bar.raise();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
}
