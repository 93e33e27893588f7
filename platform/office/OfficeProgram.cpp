#include "platform/office/OfficeProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace office {

namespace {

bool IsProgram(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

} // namespace

QStringList DefaultOfficeProgramFolders()
{
    QStringList out{QStringLiteral("/usr/lib/libreoffice/program"),
                    QStringLiteral("/usr/local/lib/libreoffice/program")};
    // Builds from the suite's own packages install under /opt/libreofficeX.Y.
    const QDir opt(QStringLiteral("/opt"));
    for (const QString &d : opt.entryList({QStringLiteral("libreoffice*")}, QDir::Dirs, QDir::Name | QDir::Reversed))
        out << opt.filePath(d + QStringLiteral("/program"));
    return out;
}

QString FindOfficeProgram(const QByteArray &pathList, const QStringList &programFolders)
{
    for (const QByteArray &dir : pathList.split(':')) {
        if (dir.isEmpty())
            continue; // an empty entry would mean the working folder
        const QString p = QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("soffice"));
        if (IsProgram(p))
            return p;
    }
    for (const QString &dir : programFolders) {
        const QString p = QDir(dir).filePath(QStringLiteral("soffice"));
        if (IsProgram(p))
            return p;
    }
    return {};
}

QString FindOfficeProgram()
{
    return FindOfficeProgram(qgetenv("PATH"), DefaultOfficeProgramFolders());
}

bool StartOfficeWithNewDocument(const QString &program, const QString &file)
{
    if (program.isEmpty() || file.isEmpty())
        return false;
    QProcess p;
    p.setProgram(program);
    p.setArguments({QStringLiteral("-n"), file});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    return p.startDetached();
}

} // namespace office
