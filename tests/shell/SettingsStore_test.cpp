// The settings files on disk: which folders are chosen, which file is read, what
// happens to a file that cannot be read, how saving writes, the ini switches and the
// external-editor list.

#include "platform/secret/DataProtection.h"
#include "shell/PasswordCodec.h"
#include "shell/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tmp.isValid());
        Root = Tmp.path() + '/';
        Sources.ProgramFolder = Root + "program";
        Sources.RoamingAppData = Root + "config";
        Sources.LocalAppData = Root + "data";
        QDir().mkpath(Sources.ProgramFolder);
        QDir().mkpath(Sources.RoamingAppData);
        QDir().mkpath(Sources.LocalAppData);
        TDataProtection::TOptions o;
        o.UseSecretService = false;
        o.KeyFile = (Root + "keys/data.key").toStdString();
        Protection = std::make_unique<TDataProtection>(o);
    }
    std::unique_ptr<TSettingsStore> MakeStore()
    {
        auto s = std::make_unique<TSettingsStore>();
        s->PasswordCodec = MakePasswordCodec(Protection.get());
        s->ChooseSettingsFolders(Sources);
        return s;
    }
    QByteArray SettingsWith(std::function<void(TProgramSettings &)> set)
    {
        TProgramSettings p;
        set(p);
        return p.WriteToStream(MakePasswordCodec(Protection.get()));
    }
    QTemporaryDir Tmp;
    QString Root;
    TSettingsFolderSources Sources;
    std::unique_ptr<TDataProtection> Protection;
    TSettingsRepairContext Ctx{false, 96, QStringLiteral(" \r\n")};
};

// The folder rules, one row a situation.
TEST_F(SettingsStore, FolderChoice)
{
    struct {
        const char *What;
        bool Portable, Old, Roaming, Local, SameText;
        const char *Settings, *Mirror;
    } const table[] = {
        {"normal", false, false, true, true, false, "config/Brisklane/BLC/", "data/Brisklane/BLC/"},
        {"portable", true, false, true, true, false, "program/", ""},
        {"old system", false, true, true, true, false, "program/", ""},
        {"no roaming folder", false, false, false, true, false, "program/", "data/Brisklane/BLC/"},
        {"no local folder", false, false, true, false, false, "config/Brisklane/BLC/", ""},
        {"the same folder twice", false, false, true, true, true, "config/Brisklane/BLC/", ""},
    };
    for (const auto &c : table) {
        QTemporaryDir t;
        const QString r = t.path() + '/';
        TSettingsFolderSources s;
        s.ProgramFolder = r + "program";
        QDir().mkpath(s.ProgramFolder);
        if (c.Portable)
            WriteFile(r + "program/Portable.db", "");
        s.OldWindows = c.Old;
        s.RoamingAppData = c.Roaming ? r + "config" : QString();
        s.LocalAppData = c.Local ? r + (c.SameText ? "config" : "data") : QString();
        if (c.Roaming)
            QDir().mkpath(r + "config");
        if (c.Local)
            QDir().mkpath(s.LocalAppData);
        TSettingsStore store;
        store.ChooseSettingsFolders(s);
        EXPECT_EQ(store.ProgramFolder, r + "program/") << c.What;
        EXPECT_EQ(store.SettingsFolder, r + c.Settings) << c.What;
        EXPECT_EQ(store.MirrorFolder, *c.Mirror ? r + c.Mirror : QString()) << c.What;
        EXPECT_TRUE(store.SettingsFolder.isEmpty() || QFileInfo(store.SettingsFolder).isDir()) << c.What;
    }
}

TEST_F(SettingsStore, AMissingApplicationDataFolderIsNotMade)
{
    Sources.RoamingAppData = Root + "nowhere";
    auto s = MakeStore();
    EXPECT_EQ(s->SettingsFolder, Root + "program/");
    EXPECT_FALSE(QFileInfo::exists(Root + "nowhere"));
}

TEST_F(SettingsStore, NoFileGivesDefaultsAndSaveWritesBoth)
{
    auto s = MakeStore();
    s->LoadSettings(Ctx);
    ASSERT_TRUE(s->Settings);
    EXPECT_EQ(s->Settings->RulerW, 500);
    EXPECT_EQ(s->Settings->FilenameTemplate, "$Y-$M-$D_$H$N$S");
    s->Settings->RulerW = 777;
    s->Settings->FTPPW = "pw-in-store";
    ASSERT_TRUE(s->SaveSettings());
    for (const QString &f : {s->SettingsFolder + "blc.db", s->MirrorFolder + "blc.db"}) {
        const QByteArray data = ReadFile(f);
        EXPECT_TRUE(data.startsWith("TPF0")) << f.toStdString();
        EXPECT_FALSE(data.contains("pw-in-store"));
        EXPECT_EQ(QFileInfo(f).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    }
    EXPECT_EQ(QDir(s->SettingsFolder).entryList(QDir::Files), QStringList{"blc.db"}) << "no temporary file left";
    auto again = MakeStore();
    again->LoadSettings(Ctx);
    EXPECT_EQ(again->Settings->RulerW, 777);
    EXPECT_EQ(again->Settings->FTPPW, "pw-in-store");
}

TEST_F(SettingsStore, OnlyTheMirrorHoldsTheFile)
{
    auto s = MakeStore();
    WriteFile(s->MirrorFolder + "blc.db", SettingsWith([](auto &p) { p.RulerH = 42; }));
    s->LoadSettings(Ctx);
    EXPECT_EQ(s->Settings->RulerH, 42);
    ASSERT_TRUE(s->SaveSettings());
    EXPECT_TRUE(QFileInfo::exists(s->SettingsFolder + "blc.db"));
}

TEST_F(SettingsStore, TheSettingsFolderWinsOverTheMirror)
{
    auto s = MakeStore();
    WriteFile(s->SettingsFolder + "blc.db", SettingsWith([](auto &p) { p.RulerH = 1; }));
    WriteFile(s->MirrorFolder + "blc.db", SettingsWith([](auto &p) { p.RulerH = 2; }));
    WriteFile(s->ProgramFolder + "blc.db", SettingsWith([](auto &p) { p.RulerH = 3; }));
    s->LoadSettings(Ctx);
    EXPECT_EQ(s->Settings->RulerH, 1);
}

TEST_F(SettingsStore, AnOlderProgramFolderFileIsTakenAndItsFolderExpanded)
{
    auto s = MakeStore();
    WriteFile(s->ProgramFolder + "blc.db", SettingsWith([](auto &p) {
                  p.AutoOutputFolder = "%MYDOCUMENTS%/Shots";
                  p.RulerH = 3;
              }));
    const QString docs = Root + "docs";
    s->ExpandPathTemplate = [docs](const QString &t) { return QString(t).replace("%MYDOCUMENTS%", docs); };
    s->LoadSettings(Ctx);
    EXPECT_EQ(s->Settings->RulerH, 3);
    EXPECT_EQ(s->Settings->AutoOutputFolder, docs + "/Shots");
    EXPECT_EQ(s->Settings->lastSaveAsPath, docs + "/Shots");
    EXPECT_TRUE(QFileInfo(docs + "/Shots").isDir());
}

TEST_F(SettingsStore, TheFolderOfASettingsFolderFileIsNotExpanded)
{
    auto s = MakeStore();
    WriteFile(s->SettingsFolder + "blc.db", SettingsWith([](auto &p) { p.AutoOutputFolder = "%MYDOCUMENTS%/Shots"; }));
    s->ExpandPathTemplate = [](const QString &) { return QStringLiteral("/expanded"); };
    s->LoadSettings(Ctx);
    EXPECT_EQ(s->Settings->AutoOutputFolder, "%MYDOCUMENTS%/Shots");
}

TEST_F(SettingsStore, ABadFileIsKeptAsideAndTheMirrorRead)
{
    auto s = MakeStore();
    WriteFile(s->SettingsFolder + "blc.db", "TPF0 broken");
    WriteFile(s->MirrorFolder + "blc.db", SettingsWith([](auto &p) { p.RulerH = 2; }));
    s->LoadSettings(Ctx);
    EXPECT_EQ(s->Settings->RulerH, 2);
    EXPECT_EQ(ReadFile(s->SettingsFolder + "blc.db.bad"), "TPF0 broken");
}

TEST_F(SettingsStore, OnlyRegularFilesOfASaneSizeAreRead)
{
    // A FIFO (which would block start-up), a link to /dev/zero (which never ends) and a file
    // past the size cap are bad files: kept aside, the mirror read.
    struct TCase {
        const char *Name;
        std::function<void(const QString &)> Make;
    } cases[] = {
        {"fifo", [](const QString &p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"link to /dev/zero", [](const QString &p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }},
        {"past the cap", [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(qint64(17) * 1024 * 1024));
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto s = MakeStore();
        QFile::remove(s->SettingsFolder + "blc.db");
        QFile::remove(s->SettingsFolder + "blc.db.bad");
        c.Make(s->SettingsFolder + "blc.db");
        WriteFile(s->MirrorFolder + "blc.db", SettingsWith([](auto &p) { p.RulerH = 7; }));
        s->LoadSettings(Ctx);
        EXPECT_EQ(s->Settings->RulerH, 7);
        EXPECT_TRUE(QFileInfo(s->SettingsFolder + "blc.db.bad").exists() || QFileInfo(s->SettingsFolder + "blc.db.bad").isSymLink());
    }
}

TEST_F(SettingsStore, EveryBadCopyKeptThenDefaults)
{
    auto s = MakeStore();
    const QByteArray unknown = SettingsWith([](auto &) {}).replace("RulerH", "RulerZ");
    WriteFile(s->SettingsFolder + "blc.db", unknown);
    WriteFile(s->MirrorFolder + "blc.db", "");
    s->LoadSettings(Ctx);
    ASSERT_TRUE(s->Settings);
    EXPECT_EQ(s->Settings->RulerH, 300);
    EXPECT_EQ(ReadFile(s->SettingsFolder + "blc.db.bad"), unknown);
    EXPECT_TRUE(QFileInfo::exists(s->MirrorFolder + "blc.db.bad"));
    ASSERT_TRUE(s->SaveSettings());
    EXPECT_EQ(ReadFile(s->SettingsFolder + "blc.db.bad"), unknown) << "the save leaves the bad copy alone";
}

TEST_F(SettingsStore, AFileCutAnywhereGivesDefaultsAndIsKept)
{
    TTextBoardSettings t;
    t.TextSize = 99;
    const QByteArray board = t.WriteToStream();
    const QByteArray program = SettingsWith([](auto &p) { p.RulerH = 5; });
    auto s = MakeStore();
    for (qsizetype n = 0; n < board.size(); ++n) {
        WriteFile(s->SettingsFolder + "TBSettings.db", board.left(n));
        s->LoadTextBoardSettings();
        ASSERT_TRUE(s->TextBoardSettings);
        ASSERT_EQ(s->TextBoardSettings->TextSize, 12) << n;
        ASSERT_EQ(ReadFile(s->SettingsFolder + "TBSettings.db.bad"), board.left(n)) << n;
        s->TextBoardSettings.reset();
    }
    for (qsizetype n = 0; n < program.size(); n += 7) {
        WriteFile(s->SettingsFolder + "blc.db", program.left(n));
        s->LoadSettings(Ctx);
        ASSERT_EQ(s->Settings->RulerH, 300) << n;
        ASSERT_EQ(ReadFile(s->SettingsFolder + "blc.db.bad"), program.left(n)) << n;
    }
}

TEST_F(SettingsStore, AnUnwritableFolderStillLetsTheOtherBeWritten)
{
    auto s = MakeStore();
    s->LoadSettings(Ctx);
    WriteFile(Root + "plainfile", "x");
    s->SettingsFolder = Root + "plainfile/"; // cannot hold files
    EXPECT_FALSE(s->SaveSettings());
    EXPECT_TRUE(QFileInfo::exists(s->MirrorFolder + "blc.db"));
}

TEST_F(SettingsStore, TextBoardSettingsLoadOnceAndAreFreedOnSave)
{
    auto s = MakeStore();
    s->LoadTextBoardSettings();
    ASSERT_TRUE(s->TextBoardSettings);
    s->TextBoardSettings->MarkerColor = clAqua;
    s->LoadTextBoardSettings(); // already there: kept as it is
    EXPECT_EQ(s->TextBoardSettings->MarkerColor, clAqua);
    ASSERT_TRUE(s->SaveTextBoardSettings());
    EXPECT_FALSE(s->TextBoardSettings);
    EXPECT_TRUE(QFileInfo::exists(s->MirrorFolder + "TBSettings.db"));
    QFile::remove(s->SettingsFolder + "TBSettings.db");
    s->LoadTextBoardSettings(); // from the mirror
    EXPECT_EQ(s->TextBoardSettings->MarkerColor, clAqua);
}

TEST_F(SettingsStore, LoadRepairsAndEditorsApply)
{
    auto s = MakeStore();
    WriteFile(s->SettingsFolder + "blc.db", SettingsWith([](auto &p) {
                  p.SkinNO = 0;
                  p.CaptureDestination = 9;
                  p.ExProgramsStringText = "Pinta:Program_LocationIs:/usr/bin/pinta\r\nGimp:Program_LocationIs:/usr/bin/gimp\r\n";
              }));
    s->LoadSettings(Ctx);
    EXPECT_EQ(s->Settings->SkinNO, 2);
    ASSERT_EQ(s->ExPrograms.size(), 2);
    EXPECT_EQ(s->ExPrograms[1].Name, "Gimp");
    EXPECT_EQ(s->ExPrograms[1].Path, "/usr/bin/gimp");
    EXPECT_EQ(s->ExPrograms[1].IconIndex, -1);
    s->Settings->ApplyPanelRepairs();
    EXPECT_EQ(s->Settings->CaptureDestination, 0);
}

TEST(ExternalEditors, Lines)
{
    struct {
        const char *Text;
        std::vector<std::pair<QString, QString>> Entries;
    } const table[] = {
        {"", {}},
        {" \r\n", {}},
        {":Program_LocationIs:/usr/bin/x\r\n", {}},
        {"a:Program_LocationIs:\r\n", {{"a", ""}}},
        {"No marker here\r\nB:Program_LocationIs:/b\r\n", {{"B", "/b"}}},
        {"Same:Program_LocationIs:/1\r\nSame:Program_LocationIs:/2\r\n", {{"Same", "/1"}, {"Same", "/2"}}},
        {"A:Program_LocationIs:/x:Program_LocationIs:/y\r\n", {{"A", "/x:Program_LocationIs:/y"}}},
        {"画图:Program_LocationIs:/opt/画图\r\nlast without break:Program_LocationIs:/z",
         {{QString::fromUtf8("画图"), QString::fromUtf8("/opt/画图")}, {"last without break", "/z"}}},
    };
    for (const auto &c : table) {
        const auto list = TSettingsStore::ParseExternalEditors(QString::fromUtf8(c.Text));
        ASSERT_EQ(size_t(list.size()), c.Entries.size()) << c.Text;
        for (size_t i = 0; i < c.Entries.size(); ++i) {
            EXPECT_EQ(list[qsizetype(i)].Name, c.Entries[i].first) << c.Text;
            EXPECT_EQ(list[qsizetype(i)].Path, c.Entries[i].second) << c.Text;
        }
    }
    const auto longPath = TSettingsStore::ParseExternalEditors("L:Program_LocationIs:" + QString(600, 'p'));
    ASSERT_EQ(longPath.size(), 1);
    EXPECT_EQ(longPath[0].Path, QString(500, 'p'));
}

TEST(ExternalEditors, PaintIsTheFirstPainterOnPath)
{
    QTemporaryDir a, b;
    const QByteArray oldPath = qgetenv("PATH");
    auto makeTool = [](const QString &path) {
        WriteFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    makeTool(b.path() + "/gimp");
    makeTool(b.path() + "/pinta");
    makeTool(a.path() + "/gimp");
    qputenv("PATH", (a.path() + ':' + b.path()).toUtf8());
    EXPECT_EQ(TSettingsStore::DefaultExternalEditors(), "Paint:Program_LocationIs:" + b.path() + "/pinta\r\n")
        << "pinta comes before gimp whatever the PATH order";
    qputenv("PATH", a.path().toUtf8());
    EXPECT_EQ(TSettingsStore::DefaultExternalEditors(), "Paint:Program_LocationIs:" + a.path() + "/gimp\r\n");
    qputenv("PATH", (a.path() + "/none").toUtf8());
    EXPECT_EQ(TSettingsStore::DefaultExternalEditors(), " \r\n");
    qputenv("PATH", oldPath);
}

TEST_F(SettingsStore, AdditionalSettingsIni)
{
    struct {
        const char *What;
        const char *Ini; // null: no file
        bool Bmp, LowerRight, Text, Tab, ActualName;
    } const table[] = {
        {"no file", nullptr, true, false, false, false, false},
        {"empty section", "[AdditionalSettings]\r\n", true, false, false, false, false},
        {"all switched", "[AdditionalSettings]\r\nSupportBMP=NO\r\nDefaultScreenPositionLowerRight=YES\r\n"
                         "DefaultDrawFunctionIsText=yes\r\nTABJumpingInDraw=Yes\r\nUseActualFileNameInExternalEditor=YES\r\n",
         false, true, true, true, true},
        {"any letter case of keys and section", "[additionalsettings]\nsupportbmp=no\ntabjumpingindraw=yes\n",
         false, false, false, true, false},
        {"a leading blank does not switch on", "[AdditionalSettings]\r\nTABJumpingInDraw= yes\r\n", true, false, false, false, false},
        {"a trailing blank does not switch BMP off", "[AdditionalSettings]\r\nSupportBMP=no \r\n", true, false, false, false, false},
        {"any other value keeps BMP", "[AdditionalSettings]\r\nSupportBMP=0\r\n", true, false, false, false, false},
        {"another section", "[Other]\r\nSupportBMP=NO\r\nTABJumpingInDraw=YES\r\n", true, false, false, false, false},
        {"blanks around the key", "[AdditionalSettings]\r\n  TABJumpingInDraw =YES\r\n", true, false, false, true, false},
    };
    for (const auto &c : table) {
        QFile::remove(Sources.ProgramFolder + "/AdditionalSettings.ini");
        if (c.Ini)
            WriteFile(Sources.ProgramFolder + "/AdditionalSettings.ini", c.Ini);
        auto s = MakeStore();
        s->TABJumpingInDraw = true; // a stale value is reset
        s->ReadAdditionalSettings();
        EXPECT_EQ(s->SupportBMP, c.Bmp) << c.What;
        EXPECT_EQ(s->DefaultScreenPositionLowerRight, c.LowerRight) << c.What;
        EXPECT_EQ(s->DefaultDrawFunctionIsText, c.Text) << c.What;
        EXPECT_EQ(s->TABJumpingInDraw, c.Tab) << c.What;
        EXPECT_EQ(s->UseActualFileNameInExternalEditor, c.ActualName) << c.What;
    }
}

} // namespace

namespace {

TEST(SettingsStoreDefaults, TheProgramsFoldersAreTheXdgOnes)
{
    QTemporaryDir t;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME"), oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(t.path() + "/c"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(t.path() + "/d"));
    QDir().mkpath(t.path() + "/c");
    QDir().mkpath(t.path() + "/d");
    const TSettingsFolderSources s = DefaultSettingsFolderSources();
    EXPECT_EQ(QDir::cleanPath(s.RoamingAppData), t.path() + "/c");
    EXPECT_EQ(QDir::cleanPath(s.LocalAppData), t.path() + "/d");
    EXPECT_EQ(QDir::cleanPath(s.ProgramFolder), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(s.OldWindows);
    TSettingsStore store;
    store.ChooseSettingsFolders(s);
    EXPECT_EQ(store.SettingsFolder, t.path() + "/c/Brisklane/BLC/");
    EXPECT_EQ(store.MirrorFolder, t.path() + "/d/Brisklane/BLC/");
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
}

} // namespace
