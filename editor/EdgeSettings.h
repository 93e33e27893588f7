#pragma once
// The edge and watermark dialog: drop shadow, frame, torn and faded edges and watermark,
// with a live preview of the decoration engine and a watermark the user drags into place.
// OK writes the settings; the caller decides what to do with them.

#include "platform/bitmap/PxBitmap.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TEditUpDown;
class TEdgePreview;
class TProgramSettings;

class TEdgeSettings : public QDialog {
public:
    explicit TEdgeSettings(TProgramSettings &settings, QWidget *parent = nullptr);
    ~TEdgeSettings() override;

    QCheckBox *UseEffects = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QCheckBox *UseDropShadow = nullptr, *UseFrame = nullptr, *UseTornEdge = nullptr, *UseFadeEdge = nullptr,
              *UseWatermark = nullptr;
    TEditUpDown *DropShadowSize = nullptr, *DropShadowBlur = nullptr, *DropShadowDark = nullptr,
                *FrameWidth = nullptr, *TornEdgeSize = nullptr, *FadeEdgeSize = nullptr, *WatermarkTrans = nullptr;
    QPushButton *FrameColor = nullptr;
    QCheckBox *ChkTornTop = nullptr, *ChkTornLeft = nullptr, *ChkTornRight = nullptr, *ChkTornBottom = nullptr;
    QCheckBox *ChkFadeTop = nullptr, *ChkFadeLeft = nullptr, *ChkFadeRight = nullptr, *ChkFadeBottom = nullptr;
    QLineEdit *WatermarkFile = nullptr;
    QPushButton *BntWatermark = nullptr;
    QComboBox *WatermarkPos = nullptr;
    QLabel *Label34 = nullptr;
    TEdgePreview *Pic = nullptr;
    QPushButton *BntReset = nullptr, *BntOK = nullptr, *BntCancel = nullptr;

    bool FromEditor = false;
    bool FromExpandCanvas = false;
    bool ApplyEffects = false;
    bool Ready = false;
    int WatermarkX = 0, WatermarkY = 0;
    TPxBitmap WatermarkBitmap; // 3 x 3 when the file is missing
    QColor FrameColorValue;

    // The decorated sample the preview shows, and whether the watermark layer is shown.
    const TPxBitmap &PreviewPicture() const { return Preview_; }
    bool WatermarkLayerShown() const;
    QPoint WatermarkLayerPos() const;
    QSize PreviewViewSize() const;

    // File chooser and colour chooser; tests put their own here.
    std::function<QString(QWidget *owner)> ChooseFileHook;
    std::function<bool(QColor &)> PickColorHook;
    // Where "BLLogo.png" is looked for.
    QString ProgramFolder;

    void FormShow();
    void UpdateVisibility();
    void RenderEdgePreview();
    void ReadWatermark();
    void ShowWatermarkLayer();
    QPoint WatermarkAnchor() const;
    void LayerMoved(QPoint pos);
    void WatermarkPosChange();
    void BntWatermarkClick();
    void FrameColorClick();
    void BntResetClick();
    void BntOKClick();
    void UpdateOffsetsLabel();

protected:
    void showEvent(QShowEvent *e) override;

private:
    TProgramSettings &S_;
    std::vector<std::unique_ptr<TEditUpDown>> Edits_;
    TPxBitmap Preview_;
    bool Shown_ = false;
    TEditUpDown *MakeEdit(QWidget *parent, int lo, int hi, int x, int y, const char *name);
};

// The number of an edit, `fallback` when it is not one, clamped to lo..hi.
int EdgeEditNumber(const QString &text, int fallback, int lo, int hi);
