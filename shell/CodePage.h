#pragma once
// The 8-bit code page of text written by the program's Windows versions (GBK).
// Inside the program every text is Unicode; these convert at the file edge.

#include <QByteArray>
#include <QString>

// GBK bytes to text. A byte sequence that is not GBK becomes U+FFFD, one a bad byte.
QString DecodeSystemCodePage(const QByteArray &bytes);

// Text to GBK bytes. Characters GBK lacks become '?'; `lossless` (when given) says
// whether every character could be kept.
QByteArray EncodeSystemCodePage(const QString &text, bool *lossless = nullptr);
