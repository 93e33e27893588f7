#pragma once
// Two image views kept in step (before and after a trial save) with a third one that the
// hold button lays over the left view, and the zoom commands, wheel and keys they share.
// The save-options dialog and its full-screen comparison each have one.

#include <QObject>
#include <QString>

class QKeyEvent;
class QLabel;
class QToolButton;
class TPicView;

class TPreviewPair : public QObject {
    Q_OBJECT
public:
    TPreviewPair(TPicView *left, TPicView *right, TPicView *hold, QLabel *zoomLabel, QObject *parent);

    TPicView *Left() const { return Left_; }
    TPicView *Right() const { return Right_; }
    TPicView *Hold() const { return Hold_; }

    // The views follow each other only while ready.
    bool Ready = false;
    // The view-change handlers, detached while views are placed from outside.
    void Attach();
    void Detach();

    // 100 when the picture fits the view's client area, else the zoom that fits, at most 5000.
    static double FitZoomOf(const TPicView &v);
    // Zoom about the view's centre, and the origin that puts picture point (x, y) there.
    static void ZoomAboutCentre(TPicView &v, double zoom);
    static void PlaceCentre(TPicView &v, double zoom, double x, double y, int clientWidth, int clientHeight);
    // The picture point at the centre of the view's client area.
    static void CentrePoint(const TPicView &v, double &x, double &y);

    void OriginalSize();
    void BestFit();
    void ZoomIn(TPicView *v);
    void ZoomOut(TPicView *v);
    // A, B, Space, +, -, 0..9; true when the key was one of them.
    bool HandleKey(QKeyEvent *e);

    // The hold button: the right view's result over the left view, at its zoom and origin.
    void HoldDown(QLabel *leftCaption, const QString &rightCaption, QToolButton *holdButton);
    void HoldUp(QLabel *leftCaption, const QString &ownCaption);
    // The hold button's hint: off while held, on again when the mouse moves over a view.
    QString HoldHint;

    void SetMouseScrolling(bool on);
    void UpdateZoomLabel();

signals:
    // A double click or a middle-button press on a view.
    void CompareRequested();

private:
    void Follow(TPicView *from, TPicView *to, int lock);
    void Wire(TPicView *v);

    TPicView *Left_, *Right_, *Hold_;
    QLabel *ZoomLabel_;
    int Lock_ = 0; // 1 the left view drives, 2 the right one
    bool Attached_ = true;
    QToolButton *HoldButton_ = nullptr;
};
