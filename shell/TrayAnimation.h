#pragma once
// The bar that slides between the panel and the notification area when the panel
// hides into it or comes back.

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

// Positions at which the bar is shown on its way to the area: 18 steps of a
// (panel - area) / 18 stride, each only when it lies outside the panel.
QList<QPoint> SlideToTrayPositions(const QRect &panel, QPoint area);
// Positions on the way back: the first 15 of 18 steps from the area towards the panel.
QList<QPoint> SlideFromTrayPositions(const QRect &panel, QPoint area);

// Runs the slide for the panel; nothing when the area is unknown (empty).
void AnimatePanelBar(QWidget *panel, const QRect &area, bool toTray);
