#include "shell/InputQuery.h"

#include <QInputDialog>
#include <QLineEdit>

std::function<bool(const QString &, const QString &, QString &)> InputQueryHook;

bool InputQuery(QWidget *owner, const QString &caption, const QString &prompt, QString &value)
{
    if (InputQueryHook)
        return InputQueryHook(caption, prompt, value);
    bool ok = false;
    const QString answer = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = answer;
    return ok;
}
