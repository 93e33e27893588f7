#include "shell/XPHintWindow.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

TEdgeRect PlaceHintRect(const TEdgeRect &in, const TEdgeRect &desk, const QList<QRect> &monitors)
{
    TEdgeRect r = in;
    r.Bottom += 4;
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    auto moveTo = [&](int left, int top) {
        r = {left, top, left + w, top + h};
    };
    if (r.Bottom > desk.Bottom + 5)
        moveTo(r.Left, desk.Bottom - h - 32);
    if (r.Right > desk.Right - 5)
        moveTo(desk.Right - w - 5, r.Top);
    if (r.Left < desk.Left)
        moveTo(desk.Left, r.Top);
    if (monitors.size() > 1) {
        const QRect m = monitors.value(MonitorIndexOfPointIn(monitors, r.Left, r.Top));
        const int mRight = m.x() + m.width();
        if (r.Right > mRight - 5)
            moveTo(mRight - w - 5, r.Top);
    }
    return r;
}

namespace {
QPointer<TXPHintWindow> TheHintWindow;
}

TXPHintWindow::TXPHintWindow(QWidget *parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("XPHintWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMargin(3);
    setWordWrap(false);
    setAutoFillBackground(true);
    setPalette(QToolTip::palette());
    HideTimer = new QTimer(this);
    HideTimer->setSingleShot(true);
    connect(HideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void TXPHintWindow::ActivateHint(const TEdgeRect &rect, const QString &text)
{
    setText(text);
    TEdgeRect desk{0, 0, 0, 0};
    const QList<QRect> monitors = MonitorRects();
    QRect d;
    for (const QRect &m : monitors)
        d = d.united(m);
    desk = {d.x(), d.y(), d.x() + d.width(), d.y() + d.height()};
    const TEdgeRect r = PlaceHintRect(rect, desk, monitors);
    setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    show();
    raise();
    repaint();
    HideTimer->start(HintHidePause);
}

void TXPHintWindow::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // An etched mono edge around the whole window.
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TXPHintWindow *TXPHintWindow::Instance()
{
    return TheHintWindow;
}

void TXPHintWindow::Install()
{
    if (TheHintWindow || !qApp)
        return;
    TheHintWindow = new TXPHintWindow;
    // Freed with the application.
    QObject::connect(qApp, &QObject::destroyed, [] { delete TheHintWindow.data(); });
    qApp->installEventFilter(TheHintWindow);
}

bool TXPHintWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w == this)
            break;
        const QString tip = w->toolTip();
        if (tip.isEmpty()) {
            hide();
            return false;
        }
        auto *help = static_cast<QHelpEvent *>(event);
        const QPoint at = help->globalPos() + QPoint(2, 18);
        setText(tip);
        const QSize s = sizeHint();
        Owner = w;
        ActivateHint({at.x(), at.y(), at.x() + s.width(), at.y() + s.height() - 4}, tip);
        return true;
    }
    case QEvent::Leave:
        if (watched == Owner)
            hide();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
        if (isVisible())
            hide();
        break;
    case QEvent::Hide:
        if (watched == Owner)
            hide();
        break;
    default:
        break;
    }
    return QLabel::eventFilter(watched, event);
}
