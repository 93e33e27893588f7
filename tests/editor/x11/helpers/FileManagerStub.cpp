// A file manager's D-Bus service for the tests, run on a private bus (dbus-run-session):
// prints the bus address once the name is taken, then one line per ShowItemProperties call
// with the addresses it was given. Ends when its input closes, which ends the private bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

class TFileManagerStub : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public Q_SLOTS:
    Q_SCRIPTABLE void ShowItemProperties(const QStringList &uris, const QString &startupId)
    {
        std::printf("ShowItemProperties %s|%s\n", uris.join(QLatin1Char(' ')).toUtf8().constData(),
                    startupId.toUtf8().constData());
        std::fflush(stdout);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TFileManagerStub stub;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &stub,
                            QDBusConnection::ExportScriptableSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return 1;
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::printf("%s\n", address ? address : "");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char b[64];
        if (read(STDIN_FILENO, b, sizeof b) <= 0)
            app.quit();
    });
    return app.exec();
}

#include "FileManagerStub.moc"
