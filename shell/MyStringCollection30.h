#pragma once
// A window's longer message texts, S01 to S30, set where the window is made and
// read by name (often through FormatPlaceholders).

#include <QObject>
#include <QString>

class TMyStringCollection30 : public QObject {
public:
    explicit TMyStringCollection30(QObject *owner = nullptr) : QObject(owner) {}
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
    QString S11;
    QString S12;
    QString S13;
    QString S14;
    QString S15;
    QString S16;
    QString S17;
    QString S18;
    QString S19;
    QString S20;
    QString S21;
    QString S22;
    QString S23;
    QString S24;
    QString S25;
    QString S26;
    QString S27;
    QString S28;
    QString S29;
    QString S30;

    // The text of S<index> (1..30); empty for another index.
    QString Text(int index) const
    {
        const QString *s = const_cast<TMyStringCollection30 *>(this)->Slot(index);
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
        case 11: return &S11;
        case 12: return &S12;
        case 13: return &S13;
        case 14: return &S14;
        case 15: return &S15;
        case 16: return &S16;
        case 17: return &S17;
        case 18: return &S18;
        case 19: return &S19;
        case 20: return &S20;
        case 21: return &S21;
        case 22: return &S22;
        case 23: return &S23;
        case 24: return &S24;
        case 25: return &S25;
        case 26: return &S26;
        case 27: return &S27;
        case 28: return &S28;
        case 29: return &S29;
        case 30: return &S30;
        default: return nullptr;
        }
    }
};
