#pragma once
// The program's own folder chooser: a tree of folders under the desktop folder, the home
// folder and the file-system root, with a button that makes a new folder and lets the
// user rename it in place.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

class TMyBrowseForFolder : public QDialog {
    Q_OBJECT
public:
    explicit TMyBrowseForFolder(QWidget *owner = nullptr);

    QLabel *TitleTxt = nullptr;
    QTreeView *ShellTree = nullptr;
    QPushButton *BntCreate = nullptr, *BntOK = nullptr, *BntCancel = nullptr;
    QString NewFolderName;
    // Empty until OK found an existing folder.
    QString ChosenFolder;

    // A non-empty title replaces the label's text; hidden folders shown as asked; an
    // existing start folder becomes the selected one.
    void Prepare(const QString &title, const QString &startFolder, bool showHidden);
    void BntOKClick();
    void BntCreateClick();
    // The selected folder's path (empty when none).
    QString SelectedFolder() const;
    // Selects a folder, opening the tree down to it; false when it is not in the tree.
    bool SelectFolder(const QString &path);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QStandardItem *AddFolderItem(QStandardItem *parent, const QString &caption, const QString &path);
    // Lists the item's subfolders afresh (once it has been opened, or when forced).
    void FillChildren(QStandardItem *item, bool force);
    void ItemRenamed(QStandardItem *item);
    QStandardItem *ChildByPath(QStandardItem *parent, const QString &path);

    QStandardItemModel *Model_ = nullptr;
    bool ShowHidden_ = false;
    bool Placed_ = false;
    bool Filling_ = false;
};

// Shows the folder chooser (title empty: the window's own) starting at `startFolder`;
// the chosen folder without its trailing separator ("/" keeps it), empty when cancelled.
QString BrowseForFolder(const QString &title, const QString &startFolder, bool showHidden);
