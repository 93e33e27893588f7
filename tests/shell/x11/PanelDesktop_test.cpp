// The panel's documents and links reach the desktop's real handlers through xdg-open,
// and the folder chooser driven with real input on the test desktop.

#include "editor/MainWin.h"
#include "shell/AboutWindow.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/MainPanel.h"
#include "shell/MyBrowseForFolder.h"
#include "shell/ProductInfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void Xdotool(const QStringList &args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
}

// Clicks the middle of a widget with the real pointer.
void ClickOn(QWidget *w)
{
    const QPoint c = w->mapToGlobal(w->rect().center());
    Xdotool({"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
}

// A home whose desktop hands PDFs, https and mailto addresses to a script that notes them.
class ShellOpenDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        const QString data = Home.filePath("data"), config = Home.filePath("config");
        QDir().mkpath(data + "/applications");
        QDir().mkpath(config);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        Log = Home.filePath("opened.log");
        const QString script = Home.filePath("handler.sh");
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(Log).toUtf8());
        s.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QString defaults = "[Default Applications]\n";
        for (const char *type : {"application/pdf", "x-scheme-handler/https", "x-scheme-handler/mailto"}) {
            const QString id = QString::fromLatin1(type).replace('/', '-') + ".desktop";
            QFile d(data + "/applications/blc-test-" + id);
            ASSERT_TRUE(d.open(QIODevice::WriteOnly));
            d.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Test\nExec=%1 %2 %u\nMimeType=%2;\n")
                        .arg(script, QString::fromLatin1(type))
                        .toUtf8());
            defaults += QString::fromLatin1(type) + "=blc-test-" + id + "\n";
        }
        QFile m(config + "/mimeapps.list");
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write(defaults.toUtf8());
        m.close();
        // The window manager holds Print: a panel with the default keys would stop at its message.
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(config, data));
    }
    // The handler's lines once `count` have arrived (at most a few seconds).
    QStringList Handled(int count)
    {
        QElapsedTimer t;
        t.start();
        QStringList lines;
        while (t.elapsed() < 8000) {
            QFile f(Log);
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= count)
                break;
            Pump(100);
        }
        return lines;
    }
    QTemporaryDir Home;
    QString Log;
};

} // namespace

TEST_F(ShellOpenDesktop, RecentPdfGoesToTheDesktopsPdfViewer)
{
    TMainPanel panel;
    const QString pdf = Home.filePath("report.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n%%EOF\n");
    f.close();
    panel.RecentFiles = {pdf};
    panel.OpenRecentFile(0);
    const QStringList lines = Handled(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("application/pdf ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("report.pdf")) << lines[0].toStdString();
    EXPECT_TRUE(panel.EditorWin.isNull()) << "a PDF does not open in the editor";
}

TEST_F(ShellOpenDesktop, AboutBoxLinksReachTheirHandlers)
{
    TMainPanel panel;
    TAboutWindow about(&panel);
    about.show();
    Pump(300);
    about.BntHomeClick();
    Handled(1);
    about.LblEmailClick();
    const QStringList lines = Handled(2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "x-scheme-handler/https " + QString::fromLatin1(kHomePageAddress));
    EXPECT_EQ(lines[1], "x-scheme-handler/mailto mailto:" + QString::fromLatin1(kSupportMailAddress));
}

TEST(FolderChooserDesktop, NewFolderRenamedByTypingAndChosenWithOK)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMyBrowseForFolder chooser;
    chooser.Prepare({}, dir.path(), false);
    QString typed;
    QTimer::singleShot(500, &chooser, [&] {
        ClickOn(chooser.BntCreate);
        Pump(400);
        // The new folder's caption is being edited: the typed name replaces it.
        Xdotool({"type", "--delay", "20", "Shots2026"});
        Pump(200);
        ClickOn(chooser.BntOK);
    });
    QTimer::singleShot(6000, &chooser, [&] { chooser.reject(); });
    chooser.exec();
    EXPECT_EQ(chooser.ChosenFolder, dir.filePath("Shots2026"));
    EXPECT_TRUE(QFileInfo(dir.filePath("Shots2026")).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("新建文件夹")));
}

TEST(FolderChooserDesktop, EscapeChoosesNothing)
{
    QTemporaryDir dir;
    TMyBrowseForFolder chooser;
    chooser.Prepare({}, dir.path(), false);
    QTimer::singleShot(500, &chooser, [] { Xdotool({"key", "Escape"}); });
    QTimer::singleShot(5000, &chooser, [&] { chooser.reject(); });
    chooser.exec();
    EXPECT_EQ(chooser.ChosenFolder, QString());
}

TEST(TrayDuringEditor, IconBringsTheEditorBackAndItsMenuOpens)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("c")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("d")));
    ASSERT_TRUE(WriteSettingsWithoutHotKeys(home.filePath("c"), home.filePath("d")));
    TMainPanel panel;
    Pump(800);
    ASSERT_TRUE(panel.TrayAvailable()) << "the test desktop has a tray";
    const QRect icon = panel.TrayIcon1->geometry();
    ASSERT_FALSE(icon.isEmpty());
    const QString x = QString::number(icon.center().x()), y = QString::number(icon.center().y());

    auto editor = std::make_unique<TMainWin>(*panel.Settings());
    editor->setWindowTitle("tray test editor");
    panel.EditorWin = editor.get();
    panel.hide();
    bool restored = false, menuUp = false, captureAllowed = false, toolRefused = false;
    QTimer::singleShot(800, editor.get(), [&] {
        editor->showMinimized();
        Pump(500);
        Xdotool({"mousemove", x, y, "click", "1"});
        Pump(800);
        restored = editor->isVisible() && !editor->isMinimized();
        Xdotool({"mousemove", x, y, "click", "3"});
        Pump(800);
        menuUp = panel.TrayMenu->isVisible();
        captureAllowed = panel.TrayCaptureItems[0]->isEnabled();
        toolRefused = !panel.OutputDestination1->isEnabled() && !panel.ScreenRecorder1->isEnabled();
        panel.TrayMenu->hide();
        Pump(200);
        editor->close();
    });
    QTimer::singleShot(10000, editor.get(), [&] { editor->close(); });
    panel.Busy = true;
    panel.ShowEditorModal();
    panel.Busy = false;
    panel.EditorWin = nullptr;
    EXPECT_TRUE(restored) << "a click on the icon brings the minimised editor back";
    EXPECT_TRUE(menuUp) << "the icon's menu opens while the editor runs";
    // With the editor up a capture is the editor's own command, which it has only for the
    // modes it builds.
    EXPECT_EQ(captureAllowed, EditorHasCaptureCommand(TCaptureMode::ActiveWindow));
    EXPECT_TRUE(toolRefused) << "what busy refuses stays off";
}
