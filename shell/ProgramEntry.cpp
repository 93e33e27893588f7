#include "formats/dialogs/SaveOptionsForm.h"
#include "shell/ProgramEntry.h"

#include "platform/ipc/MessageWindow.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/ipc/QuitSignals.h"
#include "shell/DialogWindows.h"
#include "shell/KorvexUtils.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

namespace {

const char kStartupLinkName[] = "Brisklane Capture.desktop";

// The uninstall switch: ask a running copy to quit, wait until it has gone (so its
// last save cannot land after the clean-up), then remove the user's settings.
int Uninstall(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        TNamedMutex mutex;
        if (!mutex.Create(QString::fromLatin1(kInstanceMutexName))) {
            SendToRecorderWindow(QStringLiteral("BLQuitNow"));
            QThread::msleep(500);
            SendToPanelWindow(QStringLiteral("BLQuitNow"));
            if (!TNamedMutex::WaitUntilReleased(QString::fromLatin1(kInstanceMutexName), kUninstallWaitMs))
                std::fprintf(stderr, "Brisklane Capture is still running; its settings may be saved again.\n");
        }
    } catch (...) {
    }
    try {
        RemoveUserData();
    } catch (...) {
    }
    return 0;
}

} // namespace

TProgramStart StartOfArguments(const QStringList &arguments)
{
    TProgramStart start;
    start.Arguments = arguments;
    const QString first = arguments.value(0);
    if (first == QLatin1String("-Unstall")) {
        start.Mode = TStartMode::Uninstall;
    } else if (!first.isEmpty() && QFileInfo(first).isFile()) {
        start.Mode = TStartMode::OpenFile;
        start.StartupFile = first;
    } else if (first.toUpper() == QLatin1String("-SILENT")) {
        start.Mode = TStartMode::Silent;
    }
    return start;
}

void RemoveUserData()
{
    try {
        if (!IsOldWindows()) {
            for (const QString &base : {GetAppDataFolder(), GetLocalAppDataFolder()}) {
                if (base.isEmpty() || !QFileInfo(base).isDir())
                    continue;
                const QString dir = AddTrailingBackslash(base) + QStringLiteral("Brisklane/BLC/");
                if (QFileInfo(dir).isDir())
                    DeleteFilesInFolder(dir);
            }
        }
        const QString user = GetStartupFolder(1), common = GetStartupFolder(0);
        const QString userLink = user.isEmpty() ? QString() : AddTrailingBackslash(user) + kStartupLinkName;
        const QString commonLink = common.isEmpty() ? QString() : AddTrailingBackslash(common) + kStartupLinkName;
        if ((!userLink.isEmpty() && QFileInfo::exists(userLink)) || (!commonLink.isEmpty() && QFileInfo::exists(commonLink))) {
            if (!userLink.isEmpty())
                QFile::remove(userLink);
            if (!commonLink.isEmpty())
                QFile::remove(commonLink);
        }
    } catch (...) {
    }
}

void UseChineseLocale()
{
    // Qt reads the system locale from the environment once, at its first use.
    const QByteArray old = qgetenv("LC_ALL");
    const bool had = qEnvironmentVariableIsSet("LC_ALL");
    qputenv("LC_ALL", "zh_CN.UTF-8");
    (void)QLocale::system();
    if (had)
        qputenv("LC_ALL", old);
    else
        qunsetenv("LC_ALL");
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

namespace {

// Texts of Qt's file chooser that its Chinese translation lacks (the context was renamed
// in Qt 6): the type column would read "Folder".
class TMissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char *Source, *Text;
        } texts[] = {{"Folder", "文件夹"}, {"Drive", "驱动器"}, {"Shortcut", "快捷方式"}, {"Alias", "替身"}};
        for (const auto &t : texts)
            if (qstrcmp(source, t.Source) == 0)
                return QString::fromUtf8(t.Text);
        return {};
    }
};

} // namespace

QTranslator *InstallQtTranslations()
{
    auto *qt = new QTranslator(qApp);
    if (!qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return nullptr;
    }
    QCoreApplication::installTranslator(new TMissingQtTexts(qt));
    QCoreApplication::installTranslator(qt);
    return qt;
}

int RunProgram(int argc, char **argv, const TPanelFactory &createPanel)
{
    // Capture and overlays work in device pixels on every desktop scale.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const TProgramStart start = StartOfArguments(args);
    if (start.Mode == TStartMode::Uninstall)
        return Uninstall(argc, argv);
    UseChineseLocale();

    QApplication app(argc, argv);
    // Held until the panel has saved and gone (it is destroyed before the application).
    TNamedMutex mutex;
    // An instance opening a file neither blocks nor looks for others.
    if (start.Mode != TStartMode::OpenFile && !mutex.Create(QString::fromLatin1(kInstanceMutexName))) {
        try {
            SendShowMeToRunningCopy();
        } catch (...) {
        }
        return 0;
    }
    // No display name: Qt would append it to every window title, and the editor's
    // caption is the file name and "Brisklane 编辑器" alone.
    QApplication::setApplicationName(QStringLiteral("Brisklane Capture"));
    InstallSaveOptionsDialog();
    InstallQtTranslations();
    InstallDialogWindowRules();

    try {
        std::unique_ptr<TPanelHost> panel = createPanel ? createPanel(start) : nullptr;
        if (!panel) {
            std::fprintf(stderr, "Brisklane Capture: this build has no capture panel.\n");
            return 1;
        }
        // The panel's window class, found by other copies, the uninstaller and the recorder.
        TMessageWindow window;
        if (start.Mode != TStartMode::OpenFile) {
            window.Create(QString::fromLatin1(kPanelWindowClass));
            QObject::connect(&window, &TMessageWindow::TextReceived, &window,
                             [&panel](const QString &text) { DispatchPanelMessage(*panel, text); });
        }
        // A session that ends or a user who stops the process gets the normal shut-down too.
        TQuitOnSignals quitOnSignals;
        app.exec();
        window.Close();
        panel.reset(); // the panel's shut-down: settings saved, hot keys released
    } catch (...) {
    }
    return 0;
}
