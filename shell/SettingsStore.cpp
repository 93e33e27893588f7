#include "shell/SettingsStore.h"

#include "shell/CodePage.h"
#include "shell/KorvexUtils.h"
#include "shell/PasswordCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kMarker = QStringLiteral(":Program_LocationIs:");
constexpr qint64 kMaxSettingsFile = 16 * 1024 * 1024; // far beyond any real settings file

QString WithSlash(const QString &dir)
{
    if (dir.isEmpty() || dir.endsWith('/'))
        return dir;
    return dir + '/';
}

// A folder that exists, or that could be made with its parents.
bool EnsureFolder(const QString &dir)
{
    return QFileInfo(dir).isDir() || (QDir().mkpath(dir) && QFileInfo(dir).isDir());
}

// The file's bytes; false when it cannot be read whole. Only a regular file (a link to one
// is followed) of at most kMaxSettingsFile bytes is read: a FIFO would block start-up for ever
// and a device such as /dev/zero never ends. Opened without blocking, checked on the open file.
bool ReadWholeFile(const QString &path, QByteArray *data)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxSettingsFile;
    if (ok) {
        data->resize(qsizetype(st.st_size));
        qsizetype got = 0;
        // One byte more than the size said: a file that grew past the cap is refused too.
        char extra = 0;
        while (ok && got < data->size()) {
            const ssize_t n = ::read(fd, data->data() + got, size_t(data->size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            got += n > 0 ? n : 0;
        }
        ok = ok && ::read(fd, &extra, 1) == 0;
    }
    ::close(fd);
    if (!ok)
        data->clear();
    return ok;
}

// Keeps an unreadable settings file beside the others instead of losing it.
void KeepBadCopy(const QString &path)
{
    const QString bad = path + QStringLiteral(".bad");
    QFile::remove(bad);
    if (!QFile::rename(path, bad))
        qWarning("settings: %s cannot be read and cannot be kept aside", qPrintable(path));
    else
        qWarning("settings: %s cannot be read; kept as %s", qPrintable(path), qPrintable(bad));
}

// Reads the first candidate that holds a valid object; bad copies are kept aside.
// `found` tells which candidate (index) gave the object, -1 for none.
template <class T, class Reader>
std::unique_ptr<T> LoadFirst(const QStringList &candidates, Reader read, int *found)
{
    *found = -1;
    for (int i = 0; i < candidates.size(); ++i) {
        const QString &path = candidates[i];
        if (!QFileInfo::exists(path))
            continue;
        QByteArray data;
        QString error;
        std::unique_ptr<T> object;
        if (ReadWholeFile(path, &data))
            object = read(data, &error);
        if (object) {
            *found = i;
            return object;
        }
        if (!error.isEmpty())
            qWarning("settings: %s: %s", qPrintable(path), qPrintable(error));
        KeepBadCopy(path);
    }
    return nullptr;
}

} // namespace

bool WriteFileSafely(const QString &path, const QByteArray &data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(data) != data.size())
        return false;
    return f.commit();
}

TSettingsFolderSources DefaultSettingsFolderSources()
{
    TSettingsFolderSources s;
    s.ProgramFolder = QCoreApplication::applicationDirPath();
    s.RoamingAppData = GetAppDataFolder();
    s.LocalAppData = GetLocalAppDataFolder();
    s.OldWindows = IsOldWindows();
    return s;
}

TSettingsRepairContext DefaultRepairContext()
{
    TSettingsRepairContext c;
    c.OldWindows = IsOldWindows();
    c.ScreenDpi = SettingsDefaultScreenDpi();
    return c;
}

TSettingsStore::TSettingsStore()
    : PasswordCodec(MakePasswordCodec()), ExpandPathTemplate([](const QString &t) { return ::ExpandPathTemplate(t); })
{
}

void TSettingsStore::ChooseSettingsFolders(const TSettingsFolderSources &sources)
{
    ProgramFolder = WithSlash(sources.ProgramFolder);
    SettingsFolder = ProgramFolder;
    MirrorFolder.clear();
    if (QFileInfo::exists(ProgramFolder + QStringLiteral("Portable.db")))
        return; // portable: everything stays beside the program, no mirror
    if (sources.OldWindows)
        return;
    const QString roaming = sources.RoamingAppData;
    if (!roaming.isEmpty() && QFileInfo(roaming).isDir()) {
        const QString dir = WithSlash(roaming) + QStringLiteral("Brisklane/BLC/");
        if (EnsureFolder(dir))
            SettingsFolder = dir;
    }
    const QString local = sources.LocalAppData;
    if (!local.isEmpty() && local != roaming && QFileInfo(local).isDir()) {
        const QString dir = WithSlash(local) + QStringLiteral("Brisklane/BLC/");
        if (EnsureFolder(dir))
            MirrorFolder = dir;
    }
}

bool TSettingsStore::MirrorDiffers() const
{
    return !MirrorFolder.isEmpty() && MirrorFolder.toUpper() != SettingsFolder.toUpper();
}

QStringList TSettingsStore::Candidates(const QString &fileName) const
{
    QStringList c;
    c << SettingsFolder + fileName;
    if (MirrorDiffers())
        c << MirrorFolder + fileName;
    if (ProgramFolder != SettingsFolder)
        c << ProgramFolder + fileName;
    return c;
}

QString TSettingsStore::DefaultExternalEditors()
{
    for (const char *name : {"kolourpaint", "pinta", "gimp"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return QStringLiteral("Paint") + kMarker + path + QStringLiteral("\r\n");
    }
    return QStringLiteral(" \r\n");
}

QString TSettingsStore::ExternalEditorLine(const TExProgram &program)
{
    return program.Name + kMarker + program.Path;
}

QList<TExProgram> TSettingsStore::ParseExternalEditors(const QString &text)
{
    QList<TExProgram> list;
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : text.split(kBreak)) {
        const qsizetype at = line.indexOf(kMarker);
        if (at < 1)
            continue; // no marker, or the marker first: no name
        TExProgram p;
        p.Name = line.left(at);
        p.Path = line.mid(at + kMarker.size()).left(500);
        list.append(p);
    }
    return list;
}

void TSettingsStore::LoadSettings(const TSettingsRepairContext &ctx)
{
    const QStringList candidates = Candidates(QString::fromLatin1(SettingsFileName));
    int found = -1;
    Settings = LoadFirst<TProgramSettings>(
        candidates,
        [this](const QByteArray &d, QString *e) { return TProgramSettings::ReadFromStream(d, PasswordCodec, e); },
        &found);
    const bool fromProgramFolder = Settings && ProgramFolder != SettingsFolder
        && candidates[found] == ProgramFolder + QString::fromLatin1(SettingsFileName);
    if (!Settings)
        Settings = std::make_unique<TProgramSettings>();
    // An older version kept its file beside the program, with path templates unexpanded.
    if (fromProgramFolder && !Settings->AutoOutputFolder.trimmed().isEmpty() && ExpandPathTemplate) {
        const QString expanded = ExpandPathTemplate(Settings->AutoOutputFolder);
        Settings->AutoOutputFolder = expanded;
        Settings->lastSaveAsPath = expanded;
        if (!expanded.isEmpty() && !QFileInfo(expanded).isDir())
            QDir().mkpath(expanded);
    }
    TSettingsRepairContext c = ctx;
    if (c.DefaultExternalEditors.isEmpty())
        c.DefaultExternalEditors = DefaultExternalEditors();
    Settings->ApplyLoadRepairs(c);
    ExPrograms = ParseExternalEditors(Settings->ExProgramsStringText);
}

bool TSettingsStore::SaveSettings()
{
    if (!Settings)
        return false;
    const QByteArray data = Settings->WriteToStream(PasswordCodec);
    bool ok = WriteFileSafely(SettingsFolder + QString::fromLatin1(SettingsFileName), data);
    if (MirrorDiffers())
        ok = WriteFileSafely(MirrorFolder + QString::fromLatin1(SettingsFileName), data) && ok;
    return ok;
}

void TSettingsStore::LoadTextBoardSettings()
{
    if (TextBoardSettings)
        return;
    int found = -1;
    TextBoardSettings = LoadFirst<TTextBoardSettings>(
        Candidates(QString::fromLatin1(TextBoardFileName)),
        [](const QByteArray &d, QString *e) { return TTextBoardSettings::ReadFromStream(d, e); }, &found);
    if (!TextBoardSettings)
        TextBoardSettings = std::make_unique<TTextBoardSettings>();
}

bool TSettingsStore::SaveTextBoardSettings()
{
    if (!TextBoardSettings)
        return false;
    const QByteArray data = TextBoardSettings->WriteToStream();
    TextBoardSettings.reset(); // the next use loads it again
    bool ok = WriteFileSafely(SettingsFolder + QString::fromLatin1(TextBoardFileName), data);
    if (MirrorDiffers())
        ok = WriteFileSafely(MirrorFolder + QString::fromLatin1(TextBoardFileName), data) && ok;
    return ok;
}

void TSettingsStore::ReadAdditionalSettings()
{
    SupportBMP = true;
    DefaultScreenPositionLowerRight = false;
    DefaultDrawFunctionIsText = false;
    TABJumpingInDraw = false;
    UseActualFileNameInExternalEditor = false;
    QByteArray data;
    const QString path = ProgramFolder + QStringLiteral("AdditionalSettings.ini");
    if (!QFileInfo::exists(path) || !ReadWholeFile(path, &data))
        return;
    // Values are taken as written, blanks included; keys and sections in any letter case.
    QHash<QString, QString> values;
    bool inSection = false;
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : DecodeSystemCodePage(data).split(kBreak)) {
        const QString t = line.trimmed();
        if (t.startsWith('[')) {
            inSection = t.compare(QStringLiteral("[AdditionalSettings]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || t.startsWith(';'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toUpper();
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1));
    }
    auto value = [&](const char *key, const char *def) {
        return values.value(QString::fromLatin1(key).toUpper(), QString::fromLatin1(def)).toUpper();
    };
    SupportBMP = value("SupportBMP", "YES") != QStringLiteral("NO");
    DefaultScreenPositionLowerRight = value("DefaultScreenPositionLowerRight", "NO") == QStringLiteral("YES");
    DefaultDrawFunctionIsText = value("DefaultDrawFunctionIsText", "NO") == QStringLiteral("YES");
    TABJumpingInDraw = value("TABJumpingInDraw", "NO") == QStringLiteral("YES");
    UseActualFileNameInExternalEditor = value("UseActualFileNameInExternalEditor", "NO") == QStringLiteral("YES");
}

QString TSettingsStore::WorkingFolderBase() const
{
    return !MirrorFolder.isEmpty() && QFileInfo(MirrorFolder).isDir() ? MirrorFolder : SettingsFolder;
}
