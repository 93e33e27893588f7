#include "shell/AddRemovePrograms.h"

#include "shell/DialogPlacement.h"
#include "shell/InputQuery.h"
#include "shell/KorvexUtils.h"
#include "shell/ListEditing.h"
#include "shell/SettingsStore.h"
#include "shell/TextLines.h"
#include "shell/WindowUtils.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

std::function<QString(QWidget *, const QString &)> TAddRemovePrograms::ChooseProgramHook;

bool IsExecutableProgram(const QString &path)
{
    const QFileInfo f(path);
    return !path.isEmpty() && f.isFile() && f.isExecutable();
}

QString ChooseExecutable(QWidget *owner, const QString &startFolder, const QString &fileName)
{
    QFileDialog d(owner);
    d.setFileMode(QFileDialog::ExistingFile);
    // The caption of the old filter stays; on Linux a program has no extension to filter by.
    d.setNameFilter(QStringLiteral("外部程序 (*)"));
    d.setDirectory(startFolder);
    if (!fileName.isEmpty())
        d.selectFile(fileName);
    while (d.exec() == QDialog::Accepted) {
        const QString chosen = d.selectedFiles().value(0);
        if (IsExecutableProgram(chosen))
            return chosen;
        ShowMessageBox(FileMissingText(chosen), QMessageBox::Information);
    }
    return {};
}

TAddRemovePrograms::TAddRemovePrograms(TSettingsStore &store, QWidget *parent) : QDialog(parent), Store_(store)
{
    setObjectName(QStringLiteral("AddRemovePrograms"));
    setWindowTitle(QStringLiteral("外部编辑器"));
    auto *root = new QVBoxLayout(this);
    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("位置")});
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setColumnWidth(0, 200);
    ListView->header()->setMinimumSectionSize(200);
    ListView->header()->setStretchLastSection(true);
    ListView->installEventFilter(this);
    root->addWidget(ListView);
    auto *bottom = new QHBoxLayout;
    auto button = [this, bottom](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    BntExAdd = button("BntExAdd", QStringLiteral("添加"));
    BntExEdit = button("BntExEdit", QStringLiteral("编辑"));
    BntExDel = button("BntExDel", QStringLiteral("移除"));
    BntExUp = button("BntExUp", QStringLiteral("上移"));
    BntExDn = button("BntExDn", QStringLiteral("下移"));
    bottom->addStretch(1);
    BntOK = button("BntOK", QStringLiteral("确定"));
    BntOK->setDefault(true);
    BntCancel = button("BntCancel", QStringLiteral("取消"));
    root->addLayout(bottom);

    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewSelectItem(); });
    connect(BntExAdd, &QPushButton::clicked, this, [this] { BntExAddClick(); });
    connect(BntExEdit, &QPushButton::clicked, this, [this] { BntExEditClick(); });
    connect(BntExDel, &QPushButton::clicked, this, [this] { BntExDelClick(); });
    connect(BntExUp, &QPushButton::clicked, this, [this] { BntExUpClick(); });
    connect(BntExDn, &QPushButton::clicked, this, [this] { BntExDnClick(); });
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TAddRemovePrograms::showEvent(QShowEvent *e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TAddRemovePrograms::AddRow(const QString &name, const QString &path)
{
    auto *item = new QTreeWidgetItem(QStringList{name, path});
    try {
        static QFileIconProvider icons;
        item->setIcon(0, icons.icon(QFileInfo(path)));
    } catch (...) {
    }
    ListView->addTopLevelItem(item);
}

void TAddRemovePrograms::FormShow()
{
    Changed = false;
    PlaceDialog(this, 669, 350);
    ListView->clear();
    for (const TExProgram &p : Store_.ExPrograms) {
        try {
            if (IsExecutableProgram(p.Path))
                AddRow(p.Name, p.Path);
        } catch (...) {
        }
    }
    ListViewSelectItem();
}

void TAddRemovePrograms::ListViewSelectItem()
{
    UpdateListButtons(ListView, BntExEdit, BntExDel, BntExUp, BntExDn);
}

void TAddRemovePrograms::BntExAddClick()
{
    try {
        TProgramSettings &s = *Store_.Settings;
        QString folder;
        if (!s.EXEInitialPath.isEmpty() && QFileInfo(s.EXEInitialPath).isDir())
            folder = s.EXEInitialPath;
        else if (QFileInfo(GetProgramFilesFolder()).isDir())
            folder = GetProgramFilesFolder();
        const QString file = ChooseProgramHook ? ChooseProgramHook(this, folder) : ChooseExecutable(this, folder, {});
        if (!file.isEmpty() && QFileInfo(file).isFile()) {
            s.EXEInitialPath = QFileInfo(file).absolutePath();
            QString name = ExtractFileNameNoExt(file);
            if (InputQuery(this, QStringLiteral("添加"), QStringLiteral("名称："), name) && !name.trimmed().isEmpty()) {
                AddRow(name.trimmed(), file);
                SelectListRow(ListView, ListView->topLevelItemCount() - 1);
                Changed = true;
            }
        }
    } catch (...) {
    }
    ListView->setFocus();
}

void TAddRemovePrograms::BntExEditClick()
{
    try {
        const int row = SelectedListRow(ListView);
        if (row < 0)
            return;
        QString name = ListView->topLevelItem(row)->text(0).trimmed();
        if (InputQuery(this, QStringLiteral("编辑"), QStringLiteral("名称："), name) && !name.trimmed().isEmpty()) {
            ListView->topLevelItem(row)->setText(0, name.trimmed());
            Changed = true;
        }
    } catch (...) {
    }
}

void TAddRemovePrograms::BntExDelClick()
{
    try {
        if (SelectedListRow(ListView) < 0)
            return;
        if (ShowMessageBox(QStringLiteral("您希望移除选定项目吗？"), QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        if (RemoveSelectedListRow(ListView))
            Changed = true;
        ListViewSelectItem();
        ListView->setFocus();
    } catch (...) {
    }
}

void TAddRemovePrograms::BntExUpClick()
{
    if (MoveSelectedListRow(ListView, -1))
        Changed = true;
}

void TAddRemovePrograms::BntExDnClick()
{
    if (MoveSelectedListRow(ListView, 1))
        Changed = true;
}

void TAddRemovePrograms::BntOKClick()
{
    if (Changed) {
        Store_.ExPrograms.clear();
        QStringList lines;
        for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
            TExProgram p;
            p.Name = ListView->topLevelItem(i)->text(0);
            p.Path = ListView->topLevelItem(i)->text(1);
            lines << TSettingsStore::ExternalEditorLine(p);
            Store_.ExPrograms.append(p);
        }
        Store_.Settings->ExProgramsStringText = TextOfLines(lines);
    }
    accept();
}

bool TAddRemovePrograms::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == ListView && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Insert) {
            BntExAddClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            BntExDelClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
