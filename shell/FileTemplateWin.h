#pragma once
// The list of file-name templates the settings dialog offers, edited as a copy and
// written back into TemplateList on OK after a change.

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class TProgramSettings;

class TFileTemplateWin : public QDialog {
    Q_OBJECT
public:
    explicit TFileTemplateWin(TProgramSettings &settings, QWidget *parent = nullptr);

    // Set by every add, edit, remove and move.
    bool Changed = false;

    QTreeWidget *TemplateList = nullptr;
    QPushButton *BntAdd = nullptr, *BntEdit = nullptr, *BntRemove = nullptr, *BntExUp = nullptr,
                *BntExDn = nullptr, *Button6 = nullptr, *Button7 = nullptr;
    QLabel *Label1 = nullptr;

    void FormShow();
    void TemplateListSelectItem();
    void BntAddClick();
    void BntEditClick();
    void BntRemoveClick();
    void BntExUpClick();
    void BntExDnClick();
    void Button6Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    TProgramSettings &Settings_;
};
