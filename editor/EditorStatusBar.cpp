#include "editor/EditorStatusBar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

TEditorStatusBar::TEditorStatusBar(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TEditorStatusBar::sizeHint() const
{
    return {200, fontMetrics().height() + 8};
}

int TEditorStatusBar::PanelLeft(int index) const
{
    int x = 0;
    for (int i = 0; i < index && i < int(Panels.size()); ++i)
        x += Panels[size_t(i)].Width;
    return x;
}

int TEditorStatusBar::PanelAt(int x) const
{
    int left = 0;
    for (int i = 0; i < int(Panels.size()); ++i) {
        const int w = Panels[size_t(i)].Width;
        if (x >= left && x < left + w)
            return i;
        left += w;
    }
    return -1;
}

void TEditorStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    int left = 0;
    const int h = height();
    for (const TPanel &panel : Panels) {
        const QRect r(left, 1, panel.Width - 2, h - 2);
        p.setPen(palette().mid().color());
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().windowText().color());
        p.drawText(r.adjusted(4, 0, -4, 0),
                   Qt::AlignVCenter | (panel.RightAligned ? Qt::AlignRight : Qt::AlignLeft),
                   panel.Text);
        left += panel.Width;
    }
}

void TEditorStatusBar::mouseMoveEvent(QMouseEvent *e)
{
    emit OnMouseMove(int(e->position().x()));
    QWidget::mouseMoveEvent(e);
}

void TEditorStatusBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        const int i = PanelAt(int(e->position().x()));
        if (i >= 0)
            emit OnPanelClick(i);
    }
    QWidget::mouseReleaseEvent(e);
}

void TEditorStatusBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    emit OnResize();
}

bool TEditorStatusBar::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const int i = PanelAt(he->pos().x());
        const QString hint = i >= 0 ? Panels[size_t(i)].Hint : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), hint, this);
        return true;
    }
    return QWidget::event(e);
}
