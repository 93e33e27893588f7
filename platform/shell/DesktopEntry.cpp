#include "platform/shell/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Characters that force an argument into double quotes.
bool IsReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// Inside double quotes these four must carry a backslash.
bool NeedsQuoteEscape(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

} // namespace

QString DesktopExecQuoteArg(const QString &arg)
{
    QString a = arg;
    a.replace(u'%', QStringLiteral("%%"));
    bool quote = a.isEmpty() || a.contains(u'=');
    for (QChar c : a)
        quote = quote || IsReserved(c);
    if (!quote)
        return a;
    QString out = QStringLiteral("\"");
    for (QChar c : a) {
        if (NeedsQuoteEscape(c))
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

QString DesktopExecLine(const QStringList &argv)
{
    QStringList parts;
    for (const QString &a : argv)
        parts << DesktopExecQuoteArg(a);
    return parts.join(u' ');
}

bool DesktopExecSplit(const QString &exec, QStringList &argv)
{
    argv.clear();
    QString cur;
    bool inArg = false, quoted = false;
    // Percent signs are resolved per argument after splitting, so that a quoted "%%"
    // and a field code are told apart from the raw text.
    auto finish = [&]() {
        QString out;
        bool fieldOnly = false;
        for (qsizetype i = 0; i < cur.size(); ++i) {
            if (cur[i] == u'%' && i + 1 < cur.size()) {
                QChar n = cur[++i];
                if (n == u'%')
                    out += u'%';
                else if (cur.size() == 2)
                    fieldOnly = true; // a lone field code is not an argument
                continue;
            }
            out += cur[i];
        }
        if (!fieldOnly)
            argv << out;
        cur.clear();
        inArg = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\') {
                if (i + 1 >= exec.size() || !NeedsQuoteEscape(exec[i + 1]))
                    return false;
                cur += exec[++i];
            } else if (c == u'"') {
                quoted = false;
            } else {
                cur += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArg)
                finish();
            continue;
        }
        inArg = true;
        if (c == u'"')
            quoted = true;
        else
            cur += c;
    }
    if (quoted)
        return false;
    if (inArg)
        finish();
    return true;
}

QString DesktopEscapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u' ' && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

QString DesktopUnescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        if (n == u's')
            out += u' ';
        else if (n == u'n')
            out += u'\n';
        else if (n == u't')
            out += u'\t';
        else if (n == u'r')
            out += u'\r';
        else if (n == u'\\')
            out += u'\\';
        else {
            out += c; // unknown escape: kept as written
            out += n;
        }
    }
    return out;
}

bool WriteDesktopEntry(const QString &file, const TDesktopEntry &entry)
{
    if (file.isEmpty() || entry.Exec.isEmpty())
        return false;
    // No Exec form starts a program whose path holds '%' in every launcher: GLib looks the
    // program up before undoing "%%" (and drops a lone "%x"), others never undo "%%". Such an
    // entry would never start, so none is written.
    if (entry.Exec.first().contains(u'%')) {
        qWarning("Brisklane Capture: no desktop entry for \"%s\": desktop launchers cannot start a program "
                 "whose path holds '%%'",
                 qPrintable(entry.Exec.first()));
        return false;
    }
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + DesktopEscapeValue(entry.Name) + u'\n';
    if (!entry.Comment.isEmpty())
        text += QStringLiteral("Comment=") + DesktopEscapeValue(entry.Comment) + u'\n';
    text += QStringLiteral("Exec=") + DesktopEscapeValue(DesktopExecLine(entry.Exec)) + u'\n';
    if (!entry.Path.isEmpty())
        text += QStringLiteral("Path=") + DesktopEscapeValue(entry.Path) + u'\n';
    text += QStringLiteral("Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

bool ReadDesktopEntry(const QString &file, TDesktopEntry &entry)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    entry = TDesktopEntry{};
    bool inGroup = false, seenGroup = false, haveExec = false;
    QString exec;
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine());
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == QStringLiteral("[Desktop Entry]");
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1);
        // Blanks around '=' are allowed; a leading blank of the value itself is \s.
        while (value.startsWith(u' '))
            value.remove(0, 1);
        value = DesktopUnescapeValue(value);
        if (key == QStringLiteral("Name"))
            entry.Name = value;
        else if (key == QStringLiteral("Comment"))
            entry.Comment = value;
        else if (key == QStringLiteral("Path"))
            entry.Path = value;
        else if (key == QStringLiteral("Exec")) {
            exec = value;
            haveExec = true;
        }
    }
    if (!seenGroup)
        return false;
    if (haveExec && !DesktopExecSplit(exec, entry.Exec))
        return false;
    return true;
}
