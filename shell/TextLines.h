#pragma once
// A multi-line setting as the settings file keeps it: every line ends with "\r\n".

#include <QRegularExpression>
#include <QStringList>

// The lines of the text; a break at the very end opens no further line.
inline QStringList LinesOfText(const QString &text)
{
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(kBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

inline QString TextOfLines(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}
