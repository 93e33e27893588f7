#include "shell/ListEditing.h"

#include "shell/KorvexUtils.h"

#include <QAbstractButton>
#include <QTreeWidget>

int RowAfterRemove(int removed, int countBefore)
{
    if (removed < 0 || removed >= countBefore)
        return -1;
    if (removed == countBefore - 1)
        return countBefore > 1 ? removed - 1 : -1;
    return removed;
}

int SelectedListRow(const QTreeWidget *list)
{
    const QList<QTreeWidgetItem *> sel = list->selectedItems();
    return sel.isEmpty() ? -1 : list->indexOfTopLevelItem(sel.first());
}

void UpdateListButtons(QTreeWidget *list, QAbstractButton *edit, QAbstractButton *remove, QAbstractButton *up,
                       QAbstractButton *down)
{
    const int row = SelectedListRow(list);
    const bool any = row >= 0;
    edit->setEnabled(any);
    remove->setEnabled(any);
    up->setEnabled(any && row > 0);
    down->setEnabled(any && row < list->topLevelItemCount() - 1);
}

void SelectListRow(QTreeWidget *list, int row)
{
    list->clearSelection();
    QTreeWidgetItem *item = row >= 0 ? list->topLevelItem(row) : nullptr;
    if (!item) {
        list->setCurrentItem(nullptr);
        return;
    }
    list->setCurrentItem(item);
    item->setSelected(true);
    list->scrollToItem(item);
}

bool MoveSelectedListRow(QTreeWidget *list, int delta)
{
    const int row = SelectedListRow(list);
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= list->topLevelItemCount())
        return false;
    SwapListViewItems(list, row, to);
    SelectListRow(list, to);
    return true;
}

bool RemoveSelectedListRow(QTreeWidget *list)
{
    const int row = SelectedListRow(list);
    if (row < 0)
        return false;
    const int count = list->topLevelItemCount();
    delete list->takeTopLevelItem(row);
    SelectListRow(list, RowAfterRemove(row, count));
    return true;
}
