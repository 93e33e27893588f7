#include "editor/EditUpDown.h"

#include "shell/KorvexUtils.h"
#include "shell/MySpinEdit.h"

#include <algorithm>

TEditUpDown::TEditUpDown(QWidget *parent, int min, int max)
{
    Edit = new QLineEdit(parent);
    Edit->setText(QStringLiteral("0"));
    UpDown = new TUpDown(parent);
    UpDown->Min = min;
    UpDown->Max = max;
    UpDown->OnClick = [this] { Edit->setText(QString::number(UpDown->Position())); };
    QObject::connect(Edit, &QLineEdit::textChanged, UpDown, [this](const QString &t) {
        if (IsIntegerText(t))
            UpDown->SetPosition(std::clamp(StrToIntDefault(t, 0), UpDown->Min, UpDown->Max));
    });
}

int TEditUpDown::Min() const { return UpDown->Min; }
int TEditUpDown::Max() const { return UpDown->Max; }
void TEditUpDown::SetMax(int max) { UpDown->Max = max; }

void TEditUpDown::SetPosition(int value)
{
    const int v = std::clamp(value, UpDown->Min, std::max(UpDown->Min, UpDown->Max));
    UpDown->SetPosition(v);
    Edit->setText(QString::number(v));
}

int TEditUpDown::EditValue() const
{
    return StrToIntDefault(Edit->text(), 0);
}

void TEditUpDown::SetGeometry(int x, int y, int w, int h)
{
    Edit->setGeometry(x, y, w - 17, h);
    UpDown->setGeometry(x + w - 17, y, 17, h);
}

