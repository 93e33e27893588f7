#pragma once
// The small modal dialog "阴影" that sets the soft shadow of a drawing-board tool page:
// horizontal and vertical offset, blur and darkness.

#include "shell/KorvexUtils.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class TKorvexTrackBar;
class TMySpinEdit;

class TShadowSettings : public QDialog {
    Q_OBJECT
public:
    explicit TShadowSettings(QWidget *owner);
    ~TShadowSettings() override;

    void LoadShadowParams(const TShadowParams &p);
    void StoreShadowParams(TShadowParams &p) const;

    // OK was pressed.
    bool Accepted = false;
    // Set at show: before it the slider and the edit do not follow each other.
    bool Ready = false;

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    TMySpinEdit *HDValue = nullptr, *VDValue = nullptr, *BValue = nullptr, *IntensityEdit = nullptr;
    TKorvexTrackBar *IntensitySlider = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr;

    void FormShow();
    void IntensitySliderChange();
    void IntensityEditChange();
    void BntOKClick();
    void BntCancelClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};
