#pragma once
// The reflection dialog: a preview on a reduced copy, and OK that replaces the editor's
// picture with the reflected one as one undo step.

#include "editor/effects/Reflection.h"
#include "platform/bitmap/PxBitmap.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class TKorvexTrackBar;
class TMySpinEdit;
class TPicView;
class TProgramSettings;
class TimgFrame;

class TReflectionWin : public QDialog {
public:
    TReflectionWin(TimgFrame &frame, TProgramSettings &settings);
    ~TReflectionWin() override;

    TKorvexTrackBar *RotateS = nullptr, *SizeS = nullptr, *DistanceS = nullptr, *OpacityS = nullptr;
    TMySpinEdit *RotateE = nullptr, *SizeE = nullptr, *DistanceE = nullptr, *OpacityE = nullptr;
    QPushButton *BackgroundBox = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    TPicView *Pic2 = nullptr;
    QLabel *ProcessingTxt = nullptr;
    QPushButton *BntReset = nullptr, *BntOK = nullptr, *BntCancel = nullptr;
    QTimer *PreviewTimer = nullptr;

    bool Ready = false;
    QColor Background;
    int Gap = 0;
    int BuiltForDistance = -1;

    // The current values of the sliders and colour.
    TReflection Values() const;
    const TPxBitmap &Source() const;
    const TPxBitmap &ReducedSource() const { return Reduced_; }
    // Chooses the colour; tests put their own here.
    std::function<bool(QColor &)> PickColorHook;

    void FormShow();
    void PrepareReflectionSource();
    void RenderReflection();
    void BackgroundBoxClick();
    void BntResetClick();
    void BntOKClick();
    void RestartTimer();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TimgFrame &Frame_;
    TProgramSettings &S_;
    TPxBitmap Owned_;      // the shaped capture's copy with its outside transparent
    bool OwnsSource_ = false;
    TPxBitmap Reduced_, Cached_;
    bool Shown_ = false;
    void ShowBackground();
};
