#pragma once
// The program's track bar: a horizontal slider without a selection range that also
// reports wheel turns up and down.

#include <QSlider>

class TKorvexTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TKorvexTrackBar(QWidget *parent = nullptr);

signals:
    void MouseWheelDown();
    void MouseWheelUp();
    void MouseMoved(QPoint position);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
