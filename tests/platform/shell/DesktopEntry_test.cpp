#include "platform/shell/DesktopEntry.h"
#include "platform/shell/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(DesktopEntry, ArgumentsAreQuotedOnlyWhenNeeded)
{
    const struct {
        QString Arg, Want;
    } cases[] = {
        {"-Silent", "-Silent"},
        {"/usr/bin/blc", "/usr/bin/blc"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"it's", "\"it's\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"$HOME", "\"\\$HOME\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"a;b", "\"a;b\""},
        {"tick`x`", "\"tick\\`x\\`\""},
        {"100%", "100%%"},
        {"50% off", "\"50%% off\""},
        {"x>y|z&(w)*?#~", "\"x>y|z&(w)*?#~\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopExecQuoteArg(c.Arg), c.Want) << c.Arg.toStdString();
}

TEST(DesktopEntry, ExecLineSurvivesTheRoundTrip)
{
    const QStringList cases[] = {
        {"/usr/bin/blc", "-Silent"},
        {"/home/u/My Programs/blc", "-Silent"},
        {"/opt/it's \"quoted\"/blc"},
        {"/opt/$HOME;rm -rf ~/blc", "a;b", "$(x)", "`y`"},
        {"/opt/back\\slash\\\\/blc", "\\"},
        {"/opt/100%/blc", "%f", "%%"},
        {"/opt/tab\there/blc", "line\nbreak", ""},
        {"/opt/日本語/截图", "设置"},
    };
    for (const QStringList &argv : cases) {
        const QString line = DesktopExecLine(argv);
        QStringList back;
        ASSERT_TRUE(DesktopExecSplit(line, back)) << line.toStdString();
        EXPECT_EQ(back, argv) << line.toStdString();
        // And through the key-file escaping of a written line.
        ASSERT_TRUE(DesktopExecSplit(DesktopUnescapeValue(DesktopEscapeValue(line)), back));
        EXPECT_EQ(back, argv) << line.toStdString();
    }
}

TEST(DesktopEntry, SplitReadsWhatOthersWrite)
{
    const struct {
        QString Exec;
        QStringList Want;
    } cases[] = {
        {"gimp %U", {"gimp"}},                 // field codes are not arguments
        {"  app   one\ttwo  ", {"app", "one", "two"}},
        {"\"/a b/c\" -x", {"/a b/c", "-x"}},
        {"app \"\\$HOME\" \"\\\\\"", {"app", "$HOME", "\\"}},
        {"app 100%%", {"app", "100%"}},
        {"app \"%%f\"", {"app", "%f"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        QStringList got;
        ASSERT_TRUE(DesktopExecSplit(c.Exec, got)) << c.Exec.toStdString();
        EXPECT_EQ(got, c.Want) << c.Exec.toStdString();
    }
    for (const QString &bad : {QStringLiteral("app \"open"), QStringLiteral("app \"bad \\n escape\""),
                              QStringLiteral("app \"ends with\\")}) {
        QStringList got;
        EXPECT_FALSE(DesktopExecSplit(bad, got)) << bad.toStdString();
    }
}

TEST(DesktopEntry, ValueEscapes)
{
    const struct {
        QString Raw, Escaped;
    } cases[] = {
        {"plain", "plain"},
        {" lead", "\\slead"},
        {"mid dle", "mid dle"},
        {"a\\b", "a\\\\b"},
        {"two\nlines\tand\rcr", "two\\nlines\\tand\\rcr"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DesktopEscapeValue(c.Raw), c.Escaped) << c.Raw.toStdString();
        EXPECT_EQ(DesktopUnescapeValue(c.Escaped), c.Raw) << c.Raw.toStdString();
    }
    EXPECT_EQ(DesktopUnescapeValue("keep \\q and \\;"), QString("keep \\q and \\;"));
}

TEST(DesktopEntry, WriteAndReadBack)
{
    TTempHome t;
    const QString file = t.Root() + "/deep/autostart/Brisklane Capture.desktop";
    TDesktopEntry e;
    e.Name = "Brisklane Capture";
    e.Comment = " two\nlines";
    e.Exec = {"/opt/my $app;/it's \\ \"x\"/blc", "-Silent"};
    e.Path = "/opt/my $app;/it's \\ \"x\"";
    ASSERT_TRUE(WriteDesktopEntry(file, e));

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // Quoting first, then the key-file escaping doubles every backslash once more.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my \\\\$app;/it's \\\\\\\\ \\\\\"x\\\\\"/blc\" -Silent\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nComment=\\stwo\\nlines\n")) << text.toStdString();

    TDesktopEntry back;
    ASSERT_TRUE(ReadDesktopEntry(file, back));
    EXPECT_EQ(back.Name, e.Name);
    EXPECT_EQ(back.Comment, e.Comment);
    EXPECT_EQ(back.Exec, e.Exec);
    EXPECT_EQ(back.Path, e.Path);
}

TEST(DesktopEntry, ProgramPathWithAPercentSignIsRefused)
{
    // GLib's launcher refuses "%%" in the program path and drops a lone "%d"; dex and others
    // take "%%" literally: no entry is written that would not start.
    TTempHome t;
    const QString file = t.Root() + "/autostart/Brisklane Capture.desktop";
    TDesktopEntry e;
    e.Name = "Brisklane Capture";
    e.Exec = {"/opt/100%/blc", "-Silent"};
    EXPECT_FALSE(WriteDesktopEntry(file, e));
    EXPECT_FALSE(QFile::exists(file));
    // A percent sign in a later argument is fine: every launcher takes "%%" there.
    e.Exec = {"/opt/blc", "50%"};
    EXPECT_TRUE(WriteDesktopEntry(file, e));
}

TEST(DesktopEntry, WrittenEntriesStartInGlibsLauncher)
{
    if (QProcess::execute("sh", {"-c", "command -v gio >/dev/null"}) != 0)
        GTEST_SKIP() << "gio is needed";
    TTempHome t;
    const QString dir = t.Root() + "/my \"odd\" $dir;it's";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString prog = dir + "/run me.sh", mark = t.Root() + "/ran";
    {
        QFile f(prog);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/../ran\"\n");
    }
    ASSERT_TRUE(QFile::setPermissions(prog, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    TDesktopEntry e;
    e.Name = "T";
    e.Exec = {prog, "50% $x"};
    const QString file = t.Root() + "/t.desktop";
    ASSERT_TRUE(WriteDesktopEntry(file, e));
    ASSERT_EQ(QProcess::execute("gio", {"launch", file}), 0);
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(mark) && timer.elapsed() < 5000)
        QThread::msleep(20);
    QFile f(mark);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "50% $x");
}

TEST(DesktopEntry, ReadOnlyTheMainGroup)
{
    TTempHome t;
    const QString file = t.Root() + "/x.desktop";
    TTempHome::Write(file, "# comment\n[Desktop Action new]\nName=Other\nExec=other\n"
                           "[Desktop Entry]\nName[de]=Lokal\nName = Main\nExec=main --go\n");
    TDesktopEntry e;
    ASSERT_TRUE(ReadDesktopEntry(file, e));
    EXPECT_EQ(e.Name, "Main");
    EXPECT_EQ(e.Exec, (QStringList{"main", "--go"}));
}

TEST(DesktopEntry, BadFilesAreRefused)
{
    TTempHome t;
    TDesktopEntry e;
    EXPECT_FALSE(ReadDesktopEntry(t.Root() + "/missing.desktop", e));
    TTempHome::Write(t.Root() + "/nogroup.desktop", "Name=x\nExec=y\n");
    EXPECT_FALSE(ReadDesktopEntry(t.Root() + "/nogroup.desktop", e));
    TTempHome::Write(t.Root() + "/badexec.desktop", "[Desktop Entry]\nExec=\"unclosed\n");
    EXPECT_FALSE(ReadDesktopEntry(t.Root() + "/badexec.desktop", e));

    TDesktopEntry w;
    w.Name = "n";
    EXPECT_FALSE(WriteDesktopEntry(t.Root() + "/noexec.desktop", w)); // nothing to start
    w.Exec = {"/bin/true"};
    TTempHome::Write(t.Root() + "/blocker", "file where a folder should be");
    EXPECT_FALSE(WriteDesktopEntry(t.Root() + "/blocker/x.desktop", w));
}

} // namespace
