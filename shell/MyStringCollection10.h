#pragma once
// A window's longer message texts, S01 to S10, set where the window is made and
// read by name (often through FormatPlaceholders).

#include <QObject>
#include <QString>

class TMyStringCollection10 : public QObject {
public:
    explicit TMyStringCollection10(QObject *owner = nullptr) : QObject(owner) {}
    QString S01;
    QString S02;
    QString S03;
    QString S04;
    QString S05;
    QString S06;
    QString S07;
    QString S08;
    QString S09;
    QString S10;

    // The text of S<index> (1..10); empty for another index.
    QString Text(int index) const
    {
        const QString *s = const_cast<TMyStringCollection10 *>(this)->Slot(index);
        return s ? *s : QString();
    }
    void SetText(int index, const QString &text)
    {
        if (QString *s = Slot(index))
            *s = text;
    }

private:
    QString *Slot(int index)
    {
        switch (index) {
        case 1: return &S01;
        case 2: return &S02;
        case 3: return &S03;
        case 4: return &S04;
        case 5: return &S05;
        case 6: return &S06;
        case 7: return &S07;
        case 8: return &S08;
        case 9: return &S09;
        case 10: return &S10;
        default: return nullptr;
        }
    }
};
