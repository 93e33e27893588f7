#pragma once
// The 8-bit code page of text written by the program's Windows versions (GBK).
// Inside the program every text is Unicode; this converts at the file edge.

#include <QByteArray>
#include <QString>

// GBK bytes to text; each byte that does not begin a GBK character becomes U+FFFD.
QString DecodeSystemCodePage(const QByteArray &bytes);
