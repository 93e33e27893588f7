#include "platform/shell/ShellFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString EnvPath(const char *name)
{
    QString v = qEnvironmentVariable(name);
    // Relative values are invalid by the base-directory rules and are ignored.
    if (v.isEmpty() || !QDir::isAbsolutePath(v))
        return {};
    return QDir::cleanPath(v);
}

// Removes one level of shell quoting from a user-dirs.dirs value: "..." with
// backslash escapes; returns false for a line that is not of that form.
bool UnquoteUserDirValue(const QString &raw, QString &out)
{
    QString v = raw.trimmed();
    if (v.size() < 2 || !v.startsWith(u'"') || !v.endsWith(u'"'))
        return false;
    v = v.mid(1, v.size() - 2);
    out.clear();
    for (qsizetype i = 0; i < v.size(); ++i) {
        QChar c = v[i];
        if (c == u'\\' && i + 1 < v.size()) {
            out += v[++i];
            continue;
        }
        out += c;
    }
    return true;
}

QString EnsureFolder(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFileInfo fi(path);
    if (fi.isDir())
        return path;
    if (fi.exists())
        return {};
    if (!QDir().mkpath(path))
        return {};
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return path;
}

} // namespace

QString ShellHomeFolder()
{
    QString home = EnvPath("HOME");
    if (!home.isEmpty())
        return home;
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return QDir::cleanPath(QFile::decodeName(pw->pw_dir));
    return {};
}

QString XdgConfigHome()
{
    QString v = EnvPath("XDG_CONFIG_HOME");
    if (!v.isEmpty())
        return v;
    QString home = ShellHomeFolder();
    return home.isEmpty() ? QString() : home + QStringLiteral("/.config");
}

QString XdgDataHome()
{
    QString v = EnvPath("XDG_DATA_HOME");
    if (!v.isEmpty())
        return v;
    QString home = ShellHomeFolder();
    return home.isEmpty() ? QString() : home + QStringLiteral("/.local/share");
}

QString XdgSystemConfigFolder()
{
    const QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    for (const QString &d : dirs)
        if (QDir::isAbsolutePath(d))
            return QDir::cleanPath(d);
    return QStringLiteral("/etc/xdg");
}

QString XdgUserDir(const QString &key, const QString &fallback)
{
    const QString home = ShellHomeFolder();
    QString result;
    const QString config = XdgConfigHome();
    QFile f(config + QStringLiteral("/user-dirs.dirs"));
    if (!config.isEmpty() && f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString wanted = QStringLiteral("XDG_") + key + QStringLiteral("_DIR");
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.startsWith(u'#'))
                continue;
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0 || line.left(eq).trimmed() != wanted)
                continue;
            QString value;
            if (!UnquoteUserDirValue(line.mid(eq + 1), value))
                continue;
            if (value.startsWith(QStringLiteral("$HOME")) &&
                (value.size() == 5 || value[5] == u'/')) {
                if (home.isEmpty())
                    continue;
                value = home + value.mid(5);
            } else if (!QDir::isAbsolutePath(value)) {
                continue;
            }
            result = QDir::cleanPath(value); // the last valid line wins, as in a shell
        }
    }
    if (result.isEmpty() && !home.isEmpty() && !fallback.isEmpty())
        result = home + u'/' + fallback;
    if (result.isEmpty() || !QFileInfo(result).isDir())
        result = home;
    return result;
}

QString ShellFolderPath(int csidl)
{
    switch (csidl) {
    case CSIDL_APPDATA:
        return EnsureFolder(XdgConfigHome());
    case CSIDL_LOCAL_APPDATA:
        return EnsureFolder(XdgDataHome());
    case CSIDL_STARTUP: {
        QString c = XdgConfigHome();
        return c.isEmpty() ? QString() : c + QStringLiteral("/autostart");
    }
    case CSIDL_COMMON_STARTUP:
        return XdgSystemConfigFolder() + QStringLiteral("/autostart");
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return XdgUserDir(QStringLiteral("DESKTOP"), QStringLiteral("Desktop"));
    case CSIDL_PERSONAL:
        return XdgUserDir(QStringLiteral("DOCUMENTS"), QStringLiteral("Documents"));
    case CSIDL_MYPICTURES:
        return XdgUserDir(QStringLiteral("PICTURES"), QStringLiteral("Pictures"));
    default:
        return {};
    }
}
