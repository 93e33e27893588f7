#pragma once
// The caption settings dialog with its live preview: from the panel's caption item
// (settings mode) or from the caption input dialog's Options button (options mode).

#include <QDateTime>
#include <QDialog>
#include <QFont>
#include <QImage>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TEditUpDown;
class QToolButton;
class TMainPanel;

class TCommentSettings : public QDialog {
public:
    explicit TCommentSettings(TMainPanel &panel, QWidget *parent = nullptr);
    ~TCommentSettings() override;

    QCheckBox *ChkUseCaption = nullptr, *ChkNoUserInput = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QCheckBox *ChkComputerName = nullptr, *ChkUserName = nullptr, *ChkDateTime = nullptr;
    QRadioButton *PosTop = nullptr, *PosBott = nullptr;
    QPushButton *CaptionBorderColor = nullptr, *CaptionBKColor = nullptr, *CaptionFontColor = nullptr;
    QWidget *FontColorCover = nullptr;
    TEditUpDown *BorderSize = nullptr, *Gap = nullptr;
    QPushButton *BntFont = nullptr;
    QToolButton *AlignLeft = nullptr, *AlignCenter = nullptr, *AlignRight = nullptr;
    QButtonGroup *AlignGroup = nullptr;
    QLabel *FontLabel = nullptr;
    QLabel *SampleText = nullptr; // hidden: holds the caption font
    QLabel *Preview = nullptr;
    QPushButton *BntReset = nullptr, *BntOK = nullptr, *BntCancel = nullptr;

    bool OptionsMode = false;
    bool Ready = false;
    QDateTime OpenedAt;
    QString PreviewInfoLine, PreviewCaption;
    QImage PreviewImage; // the last preview drawn

    // The colours of the three panels.
    QColor BorderColor() const { return Colors_[0]; }
    QColor BkColor() const { return Colors_[1]; }
    QColor FontColor() const { return Colors_[2]; }
    void SetPanelColor(int which, const QColor &c);

    // Chooses a colour for panel 0..2 or the font; tests put their own here.
    std::function<bool(QColor &)> PickColorHook;
    std::function<bool(QFont &)> PickFontHook;

    void FormShow();
    void UpdateVisibility();
    void ChkNoUserInputClick();
    void ColorPanelClick(int which);
    void BntFontClick();
    void BntResetClick();
    void BntOKClick();
    void DrawPreview();
    void UpdateFontLabel();
    int PressedAlign() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TMainPanel &Panel_;
    std::unique_ptr<TEditUpDown> BorderSizeOwner_, GapOwner_;
    QColor Colors_[3];
    bool Shown_ = false;
};

// "name , size" and the style parts, as the font label shows them.
QString CaptionFontLabelText(const QFont &font);
