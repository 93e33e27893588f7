#pragma once
// The program's hint window: the hints of every control, drawn with an etched edge,
// kept on the desktop (and off the right edge of the monitor it starts on) and left
// up for a minute unless the user moves on.

#include "shell/WindowUtils.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QRect>

class QTimer;

// Where a hint of rectangle `r` goes: 4 pixels taller, pulled up from below the
// desktop, in from its right and left edges and, with several monitors, in from the
// right edge of the monitor that holds its top-left corner.
TEdgeRect PlaceHintRect(const TEdgeRect &r, const TEdgeRect &desktop, const QList<QRect> &monitors);

class TXPHintWindow : public QLabel {
    Q_OBJECT
public:
    explicit TXPHintWindow(QWidget *parent = nullptr);
    // Shows `text` in `rect` (screen coordinates, right and bottom exclusive).
    void ActivateHint(const TEdgeRect &rect, const QString &text);
    // Makes this the hint window of every control of the application.
    static void Install();
    static TXPHintWindow *Instance();
    static constexpr int HintHidePause = 60000;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer *HideTimer = nullptr;
    QPointer<QWidget> Owner;
};
