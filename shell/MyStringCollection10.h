#pragma once
// A window's longer message texts, S01 to S10.

#include "shell/MyStringCollection.h"

class TMyStringCollection10 : public TMyStringCollection<10> {
public:
    using TMyStringCollection::TMyStringCollection;
    QString &S01 = Texts_[0];
    QString &S02 = Texts_[1];
    QString &S03 = Texts_[2];
    QString &S04 = Texts_[3];
    QString &S05 = Texts_[4];
    QString &S06 = Texts_[5];
    QString &S07 = Texts_[6];
    QString &S08 = Texts_[7];
    QString &S09 = Texts_[8];
    QString &S10 = Texts_[9];
};
