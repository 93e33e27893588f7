#pragma once
// The fixed-region capture's overlay: a frame of the remembered size (FixedSizeW x
// FixedSizeH) follows the pointer, centred on it, over the frozen desktop, with its size
// label below it; a click, Enter or Space captures what lies inside the frame (white
// where it reaches past the desktop), F2 changes the size, Esc or another button cancels.

#include "capture/OverlayBase.h"

#include <QDialog>
#include <QRect>
#include <QString>

class QPushButton;
class TMySpinEdit;

// The sizes the settings may hold.
inline constexpr int kFixedSizeMin = 5, kFixedSizeMax = 10000;
int ClampFixedSize(int v);
// The frame of size w x h centred on c, inclusive corners.
x11::TRect FixedFrame(x11::TPoint c, int w, int h);
// The pointer is hidden while the frame is small: both sides below 50, or either below 25.
bool FixedSizeHidesPointer(int w, int h);
// The label under the frame, centred; above it when it would reach the bottom of an area
// `areaHeight` high, as long as that stays below the top.
x11::TPoint FixedLabelPosition(const x11::TRect &frame, int textWidth, int textHeight, int areaHeight);
QString FixedLabelText(int w, int h);

// The size controls of the F2 dialog.
class TChangeSizePanel : public QWidget {
public:
    explicit TChangeSizePanel(QWidget *parent);
    TMySpinEdit *FixedSizeW = nullptr;
    TMySpinEdit *FixedSizeH = nullptr;
    QPushButton *BntOK = nullptr;
    QPushButton *BntCancel = nullptr;
};

class TFixedCapture : public TOverlayBase {
public:
    explicit TFixedCapture(TMainPanel &panel);

    x11::TRect Frame() const { return Frame_; }
    bool HasFrame() const { return HasCentre_; }
    bool PointerHidden() const { return PointerHidden_; }
    QRect LabelRect() const { return LabelRect_; }
    QString LabelText() const { return LabelText_; }
    // The size dialog while it runs.
    QDialog *SizeDialog() const { return SizeDialog_; }

    // The size dialog (F2); true when OK changed the size.
    bool RunSizeDialog();

protected:
    void OverlayActivated(QPoint cursor) override;
    void OverlayMouseMove(QPoint p) override;
    void OverlayMouseDown(Qt::MouseButton, QPoint) override {}
    void OverlayMouseUp(Qt::MouseButton b, QPoint p) override;
    void OverlayKeyDown(QKeyEvent *e) override;
    void PaintOverSnapshot(QPainter &p, const QRect &area) override;

private:
    int W() const;
    int H() const;
    void UpdateMouseCursor();
    void DrawFrame(bool draw);
    void MakeResult();

    TChangeSizePanel *ChangeSizePanel = nullptr;
    QDialog *SizeDialog_ = nullptr;
    bool HasCentre_ = false;
    x11::TRect Frame_;
    QRect LabelRect_;
    QString LabelText_;
    bool PointerHidden_ = false;
    bool CursorSet_ = false;
};
