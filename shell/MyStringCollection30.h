#pragma once
// A window's longer message texts, S01 to S30.

#include "shell/MyStringCollection.h"

class TMyStringCollection30 : public TMyStringCollection<30> {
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
    QString &S11 = Texts_[10];
    QString &S12 = Texts_[11];
    QString &S13 = Texts_[12];
    QString &S14 = Texts_[13];
    QString &S15 = Texts_[14];
    QString &S16 = Texts_[15];
    QString &S17 = Texts_[16];
    QString &S18 = Texts_[17];
    QString &S19 = Texts_[18];
    QString &S20 = Texts_[19];
    QString &S21 = Texts_[20];
    QString &S22 = Texts_[21];
    QString &S23 = Texts_[22];
    QString &S24 = Texts_[23];
    QString &S25 = Texts_[24];
    QString &S26 = Texts_[25];
    QString &S27 = Texts_[26];
    QString &S28 = Texts_[27];
    QString &S29 = Texts_[28];
    QString &S30 = Texts_[29];
};
