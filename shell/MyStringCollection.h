#pragma once
// A window's longer message texts S01, S02, ..., set where the window is made and read by
// name (often through FormatPlaceholders) or by number.

#include <QObject>
#include <QString>

#include <array>

template <int N>
class TMyStringCollection : public QObject {
public:
    explicit TMyStringCollection(QObject *owner = nullptr) : QObject(owner) {}

    // The text of S<index> (1..N); empty for another index.
    QString Text(int index) const { return index >= 1 && index <= N ? Texts_[size_t(index - 1)] : QString(); }
    void SetText(int index, const QString &text)
    {
        if (index >= 1 && index <= N)
            Texts_[size_t(index - 1)] = text;
    }

protected:
    std::array<QString, N> Texts_;
};
