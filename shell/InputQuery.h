#pragma once
// The one-line question box of the list dialogs: a caption, a prompt and a value.

#include <QString>

#include <functional>

class QWidget;

// True when the user answered with OK; `value` is then the answer.
bool InputQuery(QWidget *owner, const QString &caption, const QString &prompt, QString &value);

// Answers in place of the box; tests put their own here.
extern std::function<bool(const QString &caption, const QString &prompt, QString &value)> InputQueryHook;
