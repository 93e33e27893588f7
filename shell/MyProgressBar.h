#pragma once
// A flat progress bar drawn pixel by pixel: a grey rounded frame with a soft bevel and
// a green bar.

#include <QColor>
#include <QWidget>

class QPainter;

// Draws the bar of a W x H box (nothing for W < 7, H <= 6 or min >= max).
void PaintProgressBar(QPainter &p, int w, int h, int min, int max, int position, const QColor &buttonFace);

class TMyProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TMyProgressBar(QWidget *parent = nullptr);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    void SetMin(int value) { FMin = value; }
    void SetMax(int value) { FMax = value; }
    // Clamped to Min..Max; a visible bar repaints at once.
    void SetPosition(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
};
