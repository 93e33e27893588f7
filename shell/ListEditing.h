#pragma once
// What the list dialogs (file-name templates, external editors) share: which buttons
// a selection enables, which row is selected after a removal, and moving a row.

class QAbstractButton;
class QTreeWidget;

// The row to select after removing row `removed` of `countBefore`: the one before it
// when it was the last and not the only one, else the one now in its place; -1 none.
int RowAfterRemove(int removed, int countBefore);
// Edit and Remove need a selected row; Up one that is not first, Down one not last.
void UpdateListButtons(QTreeWidget *list, QAbstractButton *edit, QAbstractButton *remove, QAbstractButton *up,
                       QAbstractButton *down);
// Selects, focuses and scrolls to the row (none for -1).
void SelectListRow(QTreeWidget *list, int row);
// The selected row's index, -1 when none.
int SelectedListRow(const QTreeWidget *list);
// Swaps the selected row with its neighbour (`delta` -1 up, +1 down) and selects it;
// false when nothing moved.
bool MoveSelectedListRow(QTreeWidget *list, int delta);
// Removes the selected row and selects by RowAfterRemove; false when none was selected.
bool RemoveSelectedListRow(QTreeWidget *list);
