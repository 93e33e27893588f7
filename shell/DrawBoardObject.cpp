#include "shell/DrawBoardObject.h"

#include "view/PicProc.h"

#include <chrono>

QString NewDrawingTag(const TDrawingList &inUse)
{
    using namespace std::chrono;
    long long ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    for (;; ++ms) {
        const QString tag = QLatin1String(kDrawingTagPrefix) + QString::number(ms);
        if (inUse.find(tag) == inUse.end())
            return tag;
    }
}

QStringList UndoCaptions(const TPicProc &proc)
{
    QStringList out;
    const int n = proc.UndoCount();
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << QString::fromStdString(proc.UndoCaption(i));
    return out;
}

QString RenameDrawingMark(const QString &caption, const QString &oldMark, const QString &newMark)
{
    if (oldMark.isEmpty())
        return caption;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = caption.indexOf(oldMark, 1); at >= 0; at = caption.indexOf(oldMark, at + 1)) {
        const qsizetype end = at + oldMark.size();
        if (end != caption.size() && caption[end] != QLatin1Char('*'))
            continue; // a longer tag that only begins like this one
        out += caption.mid(from, at - from);
        out += newMark;
        from = end;
        at = end - 1;
    }
    if (from == 0)
        return caption;
    out += caption.mid(from);
    return out;
}

void RenameDrawingTag(TPicProc &proc, const QString &oldMark, const QString &newMark)
{
    const int n = proc.UndoCount();
    for (int i = 0; i < n; ++i) {
        const QString c = QString::fromStdString(proc.UndoCaption(i));
        const QString r = RenameDrawingMark(c, oldMark, newMark);
        if (r != c)
            proc.SetUndoCaption(i, r.toStdString());
    }
}
