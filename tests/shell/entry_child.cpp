// A program that runs the real entry with a stand-in panel that reports what reaches
// it on stdout, one line an event. BLC_CHILD_VISIBLE=1 makes the panel count as shown;
// BLC_CHILD_SAVE names a file the panel writes when it is destroyed (its last save);
// BLC_CHILD_LOCALE=1 has it report the locales it runs with and the locale variables.

#include "shell/ProgramEntry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

void Say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class TReportingPanel : public TPanelHost {
public:
    explicit TReportingPanel(const TProgramStart &start) : Visible(qEnvironmentVariableIntValue("BLC_CHILD_VISIBLE") == 1)
    {
        const char *modes[] = {"UNINSTALL", "OPEN", "SILENT", "NORMAL"};
        Say(QStringLiteral("START %1 %2").arg(QString::fromLatin1(modes[int(start.Mode)]), start.StartupFile));
        const QDateTime when(QDate(2026, 12, 28), QTime(3, 30, 15));
        if (qEnvironmentVariableIntValue("BLC_CHILD_LOCALE") == 1)
            Say(QStringLiteral("LOCALE %1 %2 %3 LANG=%4 LC_ALL=%5")
                .arg(QLocale::system().name(), QLocale().name(),
                     QLocale::system().toString(when.date(), QLocale::ShortFormat),
                     qEnvironmentVariable("LANG"), qEnvironmentVariable("LC_ALL", QStringLiteral("(none)"))));
        if (start.Mode == TStartMode::OpenFile)
            QTimer::singleShot(300, [] { QCoreApplication::quit(); }); // the editor closes
        QTimer::singleShot(0, [] { Say(QStringLiteral("READY")); });
    }
    ~TReportingPanel() override
    {
        const QString save = qEnvironmentVariable("BLC_CHILD_SAVE");
        if (!save.isEmpty()) {
            QThread::msleep(300); // a slow last save
            QFile f(save);
            if (f.open(QIODevice::WriteOnly))
                f.write("saved");
        }
        Say(QStringLiteral("DESTROYED"));
    }
    bool Ready() const override { return true; }
    bool PanelShown() const override { return Visible; }
    void ShowFromNotificationArea() override { Say(QStringLiteral("SHOWN")); }
    void PlayNotifySound(int index, bool wait) override
    {
        Say(QStringLiteral("SOUND %1 %2").arg(index).arg(wait ? "wait" : "nowait"));
    }

private:
    bool Visible;
};

} // namespace

int main(int argc, char **argv)
{
    return RunProgram(argc, argv, [](const TProgramStart &start) { return std::make_unique<TReportingPanel>(start); });
}
