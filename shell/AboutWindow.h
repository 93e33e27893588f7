#pragma once
// The about box: the product's name and version, links to the home page and the
// support mail address.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit TAboutWindow(QWidget *owner = nullptr);

    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr, *VersionLabel = nullptr, *Label2 = nullptr, *LblWebsite = nullptr,
           *Label4 = nullptr, *LblEmail = nullptr;
    QPushButton *BntHome = nullptr, *BntClose = nullptr;

    void BntHomeClick();
    void LblEmailClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // Opens an address with the desktop's handler (through the panel when there is one).
    void OpenAddress(const QString &address);
    bool Placed_ = false;
};
