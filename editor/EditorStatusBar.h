#pragma once
// The editor's status bar: a row of panels of set widths, each with a text and a hint;
// the last one may lie at the right edge. Reports clicks on a panel and the mouse's x.

#include <QString>
#include <QWidget>

#include <vector>

class TEditorStatusBar : public QWidget {
    Q_OBJECT
public:
    struct TPanel {
        QString Text;
        QString Hint;
        int Width = 50;
        bool RightAligned = false;
    };

    explicit TEditorStatusBar(QWidget *parent = nullptr);

    std::vector<TPanel> Panels;
    // Left edge of panel i, in the bar's coordinates.
    int PanelLeft(int index) const;
    // The panel under x, -1 when none.
    int PanelAt(int x) const;
    // Repaints after a change of Panels.
    void Changed() { update(); }

    QSize sizeHint() const override;

signals:
    void OnPanelClick(int index);
    void OnMouseMove(int x);
    void OnResize();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;
};
