#pragma once
// The canvas dialog: in expand mode it adds pixels to the width and height, in
// canvas-size mode it sets a new width and height, cropping or padding. A 3 x 3 grid says
// where the old picture sits; new pixels take the chosen background colour. The editor
// opens it on its view with an undo step; the drawing board on its own view without one,
// with hooks around the change, and reads back how far the old picture moved.

#include "editor/EditUpDown.h"
#include "platform/imaging/ImagingTypes.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class TEdgeSettings;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TPicView;
class TProgramSettings;

// The alignment of grid button 1..9 (reading order).
TPxAlign CanvasAlignOfButton(int button);

class TExpandCanvas : public QDialog {
    Q_OBJECT
public:
    TExpandCanvas(QWidget *owner, TProgramSettings &settings);
    ~TExpandCanvas() override;

    // Set by the caller before showing.
    TPicView *TargetView = nullptr;
    bool ExpandMode = true;
    bool SaveUndo = true;
    std::function<void()> OnBeforeResize;
    std::function<void()> OnAfterResize;
    // Results: how far the old picture's top-left corner moved (expand mode).
    int OffsetX = 0;
    int OffsetY = 0;

    QLabel *Label7 = nullptr, *SizeLabel = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr,
           *Label4 = nullptr, *Label5 = nullptr;
    std::unique_ptr<TEditUpDown> UpDown1, UpDown2;
    QLineEdit *PixelWidth = nullptr, *PixelHeight = nullptr;
    QPushButton *CanvasBK = nullptr;
    QToolButton *SpeedButton10 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QWidget *Panel1 = nullptr;
    QToolButton *SpeedButtons[9] = {};
    QButtonGroup *Grid = nullptr;
    QCheckBox *UseDropShadow = nullptr;
    QPushButton *Button3 = nullptr, *Button1 = nullptr, *Button2 = nullptr;

    QColor CanvasColor() const { return Color_; }
    void SetCanvasColor(const QColor &c);
    // 1..9.
    int PressedButton() const;

    void FormShow();
    void PixelWidthChange();
    void Button1Click();
    void CanvasBKClick();
    // The edge and watermark dialog behind "..."; tests answer it here before it runs.
    void Button3Click();
    std::function<void(TEdgeSettings &)> EdgeSettingsHook;
    // The background colour picked from the screen.
    void SpeedButton10Click();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TProgramSettings &Settings_;
    QColor Color_ = Qt::white;
    int OrigW_ = 0;
    int OrigH_ = 0;
    bool Shown_ = false;
};
