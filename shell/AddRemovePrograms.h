#pragma once
// The list of external editors the editor offers, edited as a copy; OK after a change
// rebuilds the panel's list and its settings text.

#include <QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;
class TSettingsStore;

class TAddRemovePrograms : public QDialog {
    Q_OBJECT
public:
    explicit TAddRemovePrograms(TSettingsStore &store, QWidget *parent = nullptr);

    bool Changed = false;

    QTreeWidget *ListView = nullptr;
    QPushButton *BntExAdd = nullptr, *BntExEdit = nullptr, *BntExDel = nullptr, *BntExUp = nullptr,
                *BntExDn = nullptr, *BntOK = nullptr, *BntCancel = nullptr;

    // Chooses a program starting in `folder`; empty when cancelled. Tests put their own here.
    static std::function<QString(QWidget *owner, const QString &folder)> ChooseProgramHook;

    void FormShow();
    void ListViewSelectItem();
    void BntExAddClick();
    void BntExEditClick();
    void BntExDelClick();
    void BntExUpClick();
    void BntExDnClick();
    void BntOKClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void AddRow(const QString &name, const QString &path);
    TSettingsStore &Store_;
};

// A program the editor can start: an existing executable file (the path as given).
bool IsExecutableProgram(const QString &path);
// The file chooser of the program fields: every file listed, only an executable one taken.
QString ChooseExecutable(QWidget *owner, const QString &startFolder, const QString &fileName);
