#include "shell/KorvexTrackBar.h"

#include <QMouseEvent>
#include <QWheelEvent>

TKorvexTrackBar::TKorvexTrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksBelow);
    setMouseTracking(true);
}

void TKorvexTrackBar::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    if (dy < 0)
        emit MouseWheelDown();
    else if (dy > 0)
        emit MouseWheelUp();
    QSlider::wheelEvent(event);
}

void TKorvexTrackBar::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMoved(event->position().toPoint());
    QSlider::mouseMoveEvent(event);
}
