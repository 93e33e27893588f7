#include "shell/FileTemplateWin.h"

#include "shell/DialogPlacement.h"
#include "shell/InputQuery.h"
#include "shell/ListEditing.h"
#include "shell/ProgramSettings.h"
#include "shell/TextLines.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

TFileTemplateWin::TFileTemplateWin(TProgramSettings &settings, QWidget *parent) : QDialog(parent), Settings_(settings)
{
    setObjectName(QStringLiteral("FileTemplateWin"));
    setWindowTitle(QStringLiteral("文件名称模板"));
    auto *grid = new QGridLayout(this);
    TemplateList = new QTreeWidget(this);
    TemplateList->setObjectName(QStringLiteral("TemplateList"));
    TemplateList->setColumnCount(1);
    TemplateList->setHeaderLabels({QStringLiteral("模板列表")});
    TemplateList->setHeaderHidden(true);
    TemplateList->setRootIsDecorated(false);
    TemplateList->setSelectionMode(QAbstractItemView::SingleSelection);
    TemplateList->setSelectionBehavior(QAbstractItemView::SelectRows);
    TemplateList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TemplateList->setColumnWidth(0, 225);
    grid->addWidget(TemplateList, 0, 0, 6, 1);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BntAdd = button("BntAdd", QStringLiteral("添加"));
    BntEdit = button("BntEdit", QStringLiteral("编辑"));
    BntRemove = button("BntRemove", QStringLiteral("移除"));
    BntExUp = button("BntExUp", QString());
    BntExUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    BntExUp->setToolTip(QStringLiteral("上移"));
    BntExDn = button("BntExDn", QString());
    BntExDn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    BntExDn->setToolTip(QStringLiteral("下移"));
    grid->addWidget(BntAdd, 0, 1);
    grid->addWidget(BntEdit, 1, 1);
    grid->addWidget(BntRemove, 2, 1);
    grid->addWidget(BntExUp, 3, 1);
    grid->addWidget(BntExDn, 4, 1);
    Label1 = new QLabel(QStringLiteral("提示：\n"
                                       "#  - 一位阿拉伯序号数字\n"
                                       "$Y -  年    $M -  月    $D -  日\n"
                                       "$H -  时    $N -  分    $S -  秒\n"
                                       "%COMPUTERNAME% - 计算机名\n"
                                       "%USERNAME% - 用户名"),
                        this);
    grid->addWidget(Label1, 6, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button6 = button("Button6", QStringLiteral("确定"));
    Button7 = button("Button7", QStringLiteral("取消"));
    buttons->addWidget(Button6);
    buttons->addWidget(Button7);
    grid->addLayout(buttons, 7, 0, 1, 2);

    connect(TemplateList, &QTreeWidget::itemSelectionChanged, this, [this] { TemplateListSelectItem(); });
    connect(TemplateList, &QTreeWidget::itemDoubleClicked, this, [this] { BntEditClick(); });
    connect(BntAdd, &QPushButton::clicked, this, [this] { BntAddClick(); });
    connect(BntEdit, &QPushButton::clicked, this, [this] { BntEditClick(); });
    connect(BntRemove, &QPushButton::clicked, this, [this] { BntRemoveClick(); });
    connect(BntExUp, &QPushButton::clicked, this, [this] { BntExUpClick(); });
    connect(BntExDn, &QPushButton::clicked, this, [this] { BntExDnClick(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { reject(); });
}

void TFileTemplateWin::showEvent(QShowEvent *e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TFileTemplateWin::FormShow()
{
    PlaceDialog(this, 341, 337);
    TemplateList->clear();
    for (const QString &line : LinesOfText(Settings_.TemplateList))
        TemplateList->addTopLevelItem(new QTreeWidgetItem(QStringList{line}));
    Changed = false;
    SelectListRow(TemplateList, TemplateList->topLevelItemCount() > 0 ? 0 : -1);
    TemplateListSelectItem();
}

void TFileTemplateWin::TemplateListSelectItem()
{
    UpdateListButtons(TemplateList, BntEdit, BntRemove, BntExUp, BntExDn);
}

void TFileTemplateWin::BntAddClick()
{
    try {
        QString value;
        if (InputQuery(this, QStringLiteral("添加"), QStringLiteral("新建文件名称模板："), value) &&
            !value.trimmed().isEmpty()) {
            TemplateList->addTopLevelItem(new QTreeWidgetItem(QStringList{value.trimmed()}));
            SelectListRow(TemplateList, TemplateList->topLevelItemCount() - 1);
            Changed = true;
        }
        TemplateList->setFocus();
    } catch (...) {
    }
}

void TFileTemplateWin::BntEditClick()
{
    try {
        const int row = SelectedListRow(TemplateList);
        if (row < 0)
            return;
        QString value = TemplateList->topLevelItem(row)->text(0);
        if (InputQuery(this, QStringLiteral("编辑"), QStringLiteral("更改文件名称模板："), value) &&
            !value.trimmed().isEmpty()) {
            TemplateList->topLevelItem(row)->setText(0, value.trimmed());
            SelectListRow(TemplateList, row);
            Changed = true;
        }
    } catch (...) {
    }
}

void TFileTemplateWin::BntRemoveClick()
{
    try {
        if (RemoveSelectedListRow(TemplateList))
            Changed = true;
        TemplateListSelectItem();
        TemplateList->setFocus();
    } catch (...) {
    }
}

void TFileTemplateWin::BntExUpClick()
{
    if (MoveSelectedListRow(TemplateList, -1))
        Changed = true;
    TemplateList->setFocus();
}

void TFileTemplateWin::BntExDnClick()
{
    if (MoveSelectedListRow(TemplateList, 1))
        Changed = true;
    TemplateList->setFocus();
}

void TFileTemplateWin::Button6Click()
{
    if (Changed) {
        QStringList lines;
        for (int i = 0; i < TemplateList->topLevelItemCount(); ++i)
            lines << TemplateList->topLevelItem(i)->text(0);
        Settings_.TemplateList = TextOfLines(lines);
    }
    accept();
}
