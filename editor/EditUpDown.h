#pragma once
// A number edit with its up-down beside it, as the size dialogs use them: the edit takes
// any text (the dialog checks it on OK), the up-down keeps a position within its range and
// writes it into the edit.

#include <QLineEdit>

#include <functional>

class TUpDown;

class TEditUpDown {
public:
    TEditUpDown(QWidget *parent, int min, int max);
    QLineEdit *Edit = nullptr;
    TUpDown *UpDown = nullptr;
    int Min() const;
    int Max() const;
    void SetMax(int max);
    // The position clamped to the range, written into the edit.
    void SetPosition(int value);
    // The edit's number, 0 when it is not one.
    int EditValue() const;
    void SetGeometry(int x, int y, int w, int h);
};
