#pragma once
// The caption input dialog a capture asks its caption with.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TMainPanel;

class TMyMultilineInput : public QDialog {
public:
    explicit TMyMultilineInput(TMainPanel &panel, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QPlainTextEdit *CaptionText = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr, *BntOptions = nullptr;
    QCheckBox *ChkKeepCaption = nullptr;

    bool Accepted = false;
    bool OfferLastCaption = false;

    // The memo as one text, every line followed by a CR LF.
    QString Text() const;
    // True when the OK button reads "更新": the editor still shows the band stamped last.
    bool UpdatesLastBand() const;
    // Opens the caption settings in options mode; tests put their own here.
    std::function<void(QWidget *owner)> OptionsHook;

    void FormShow();
    void FormClose();
    void BntOptionsClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    TMainPanel &Panel_;
    bool Shown_ = false;
    bool Closed_ = false;
};
