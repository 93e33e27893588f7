#include "TestSettingsFolders.h"
#include "editor/EditorOpen.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "platform/x11/Monitors.h"
#include "shell/MainPanel.h"
#include "shell/MainPanelFactory.h"
#include "shell/ProductInfo.h"
#include "shell/ScreenRecorder.h"
#include "output/ConvertToPDFWin.h"
#include "shell/SettingsStore.h"
#include "shell/WindowUtils.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

struct TAsked {
    QString Text;
    QMessageBox::Icon Type;
    QMessageBox::StandardButtons Buttons;
    bool BusyWhileAsked;
};

// A panel with settings folders of its own; its boxes and shell opens are recorded.
class PanelMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        TMainWin::ScreensHook = [] {
            TEditorScreens s;
            s.Monitors = {QRect(0, 0, 1920, 1080)};
            s.VirtualDesktop = QRect(0, 0, 1920, 1080);
            s.PanelMonitor = s.Monitors[0];
            s.PrimaryWidth = 1920;
            return s;
        };
    }
    void TearDown() override
    {
        Panel.reset();
        TMainWin::ScreensHook = nullptr;
        TimgFrame::SaveDialogHook = nullptr;
    }
    TMainPanel &MakePanel()
    {
        Panel = std::make_unique<TMainPanel>();
        Panel->PanelMessageHook = [this](const QString &text, QMessageBox::Icon type,
                                         QMessageBox::StandardButtons buttons) {
            Asked.push_back({text, type, buttons, Panel->Busy});
            return Answer;
        };
        Panel->ShellOpenHook = [this](const QString &path) {
            Opened << path;
            return true;
        };
        return *Panel;
    }
    std::unique_ptr<TProgramSettings> StoredSettings()
    {
        TSettingsStore store;
        store.ChooseSettingsFolders(DefaultSettingsFolderSources());
        store.LoadSettings(DefaultRepairContext());
        return std::move(store.Settings);
    }
    QString WritePicture(const QString &name)
    {
        QImage img(7, 5, QImage::Format_RGB32);
        img.fill(QColor(10, 200, 30));
        const QString path = Home.filePath(name);
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    // The destination ticks of the toolbar list and of the tray submenu.
    std::vector<int> Ticked(QAction *const *items) const
    {
        std::vector<int> t;
        for (int d = 0; d < 10; ++d)
            if (items[d]->isChecked())
                t.push_back(d);
        return t;
    }
    // A settings dialog stand-in: records its page, runs `change`, closes at once.
    void SettingsDialogDoes(std::function<void(TProgramSettings &)> change)
    {
        Panel->MakeSettingsDialog = [this, change](QWidget *owner, int page) {
            Pages.push_back(page);
            auto *d = new QDialog(owner);
            QTimer::singleShot(0, d, [this, d, change] {
                if (change)
                    change(*Panel->Settings());
                d->reject();
            });
            return d;
        };
    }

    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
    std::vector<TAsked> Asked;
    int Answer = QMessageBox::Ok;
    QStringList Opened;
    std::vector<int> Pages;
};

} // namespace

TEST_F(PanelMenus, OutputMenuRepairsTheDestinationAndTicksOneItemInBothMenus)
{
    TMainPanel &p = MakePanel();
    const QString folder = Home.filePath("out");
    QDir().mkpath(folder);
    struct TCase {
        const char *Name;
        int Destination;
        QString AutoFolder;
        QString Server;
        int Expected;
        const char *Hint;
    } cases[] = {
        {"editor", 0, {}, {}, 0, "输出 -> 到编辑器"},
        {"clipboard", 1, {}, {}, 1, "输出 -> 到剪贴板"},
        {"save as", 2, {}, {}, 2, "输出 -> 到文件"},
        {"automatic save, folder there", 3, folder, {}, 3, "输出 -> 到文件（自动保存）"},
        {"automatic save, empty folder", 3, {}, {}, 0, "输出 -> 到编辑器"},
        {"automatic save, missing folder", 3, folder + "/gone", {}, 0, "输出 -> 到编辑器"},
        {"printer kept though not built", 4, {}, {}, 4, "输出 -> 到打印机"},
        {"FTP with a server", 8, {}, "ftp.example.org", 8, "输出 -> 到网络 (FTP)"},
        {"FTP without a server", 8, {}, {}, 0, "输出 -> 到编辑器"},
    };
    for (const TCase &c : cases) {
        TProgramSettings &s = *p.Settings();
        s.CaptureDestination = c.Destination;
        s.AutoOutputFolder = c.AutoFolder;
        s.FTPServer = c.Server;
        p.UpdateOutputMenu();
        EXPECT_EQ(s.CaptureDestination, c.Expected) << c.Name;
        EXPECT_EQ(Ticked(p.DestinationMenu), std::vector<int>{c.Expected}) << c.Name;
        EXPECT_EQ(Ticked(p.DestinationPopup), std::vector<int>{c.Expected}) << c.Name;
        EXPECT_EQ(p.OutputList->toolTip(), QString::fromUtf8(c.Hint)) << c.Name;
    }
}

TEST_F(PanelMenus, DestinationIsSavedOnlyWhenThePanelIsReady)
{
    TMainPanel &p = MakePanel();
    p.SetReady(false);
    p.DestinationMenu[1]->trigger();
    EXPECT_EQ(p.Settings()->CaptureDestination, 1);
    EXPECT_EQ(StoredSettings()->CaptureDestination, 0) << "not ready: nothing written";
    p.SetReady(true);
    p.DestinationPopup[2]->trigger();
    EXPECT_EQ(StoredSettings()->CaptureDestination, 2);
}

TEST_F(PanelMenus, DestinationsOfOutputsNotBuiltAreDisabledAndTheBoardItemsHidden)
{
    TMainPanel &p = MakePanel();
    emit p.OutputMenuList->aboutToShow();
    for (int d = 0; d <= 3; ++d)
        EXPECT_TRUE(p.DestinationMenu[d]->isEnabled()) << d;
    for (int d = 4; d <= 8; ++d) {
        EXPECT_EQ(p.DestinationMenu[d]->isEnabled(), EditorHasOutputCommand(OutputOfDestination(d))) << d;
        EXPECT_EQ(p.DestinationPopup[d]->isEnabled(), p.DestinationMenu[d]->isEnabled()) << d;
    }
    EXPECT_FALSE(p.DestinationMenu[9]->isVisible());
    EXPECT_FALSE(p.DestinationPopup[9]->isVisible());
}

TEST_F(PanelMenus, AutomaticSaveWithoutFolderTellsAndKeepsTheOldDestination)
{
    TMainPanel &p = MakePanel();
    p.DestinationMenu[1]->trigger();
    // Without a settings dialog: the message, then the old tick, as a cancelled dialog.
    p.MakeSettingsDialog = nullptr;
    p.DestinationPopup[3]->trigger();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QString::fromUtf8("“自动保存”输出文件夹为空或无效。\r\r请首先在“设置”中指定有效的输出文件夹。"));
    EXPECT_EQ(Asked[0].Type, QMessageBox::Information);
    EXPECT_EQ(p.Settings()->CaptureDestination, 1);
    EXPECT_EQ(Ticked(p.DestinationPopup), std::vector<int>{1}) << "the clicked item's own tick is taken back";
    EXPECT_EQ(Ticked(p.DestinationMenu), std::vector<int>{1});

    // A dialog cancelled on the automatic-save page changes nothing either.
    SettingsDialogDoes(nullptr);
    p.DestinationMenu[3]->trigger();
    EXPECT_EQ(Pages, std::vector<int>{1});
    EXPECT_EQ(p.Settings()->CaptureDestination, 1);

    // A folder chosen there makes automatic save the destination.
    const QString folder = Home.filePath("auto");
    QDir().mkpath(folder);
    SettingsDialogDoes([folder](TProgramSettings &s) { s.AutoOutputFolder = folder; });
    p.DestinationMenu[3]->trigger();
    EXPECT_EQ(p.Settings()->CaptureDestination, 3);
    EXPECT_EQ(Ticked(p.DestinationMenu), std::vector<int>{3});
    // With the folder there, no question is asked again.
    Asked.clear();
    p.DestinationMenu[0]->trigger();
    p.DestinationMenu[3]->trigger();
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(p.Settings()->CaptureDestination, 3);
}

TEST_F(PanelMenus, FtpNeedsAServerEnteredOnTheFtpPage)
{
    TMainPanel &p = MakePanel();
    p.Settings()->FTPServer = "   ";
    SettingsDialogDoes(nullptr);
    EXPECT_FALSE(p.CheckFTPServer()) << "blanks are no server";
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QString::fromUtf8("请首先在“设置”中指定有效的 FTP 服务器。"));
    EXPECT_EQ(Pages, std::vector<int>{2});

    // (The FTP items wait for the FTP output; the command itself is ready.)
    SettingsDialogDoes([](TProgramSettings &s) { s.FTPServer = "ftp.example.org"; });
    p.ToFTPMenuClick();
    EXPECT_EQ(p.Settings()->CaptureDestination, 8);
    EXPECT_EQ(Ticked(p.DestinationPopup), std::vector<int>{8});
}

TEST_F(PanelMenus, OutputListTicksFollowTheSettings)
{
    TMainPanel &p = MakePanel();
    TProgramSettings &s = *p.Settings();
    struct TCase {
        bool UseEffects, AnyEdge;
        bool EffectsTicked;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const TCase &c : cases) {
        s.UseEffects = c.UseEffects;
        s.UseDropShadow = c.AnyEdge;
        s.UseFrame = s.UseTornEdge = s.UseFadeEdge = s.UseWatermark = false;
        emit p.OutputMenuList->aboutToShow();
        EXPECT_EQ(p.EffectsMenu->isChecked(), c.EffectsTicked);
        emit p.TrayMenu->aboutToShow();
        EXPECT_EQ(p.EffectsPopup->isChecked(), c.EffectsTicked);
    }
    s.UseCaption = true;
    s.DisplayMouseCursor = true;
    s.PreviewInEditor = true;
    s.CaptureDestination = 0;
    emit p.OutputMenuList->aboutToShow();
    EXPECT_TRUE(p.CaptionMenu->isChecked());
    EXPECT_TRUE(p.IncludeMouseMenu->isChecked());
    EXPECT_TRUE(p.PrevEditorMenu->isChecked());
    EXPECT_FALSE(p.PrevEditorMenu->isEnabled()) << "no preview for the editor destination";
    s.CaptureDestination = 1;
    emit p.OutputMenuList->aboutToShow();
    EXPECT_TRUE(p.PrevEditorMenu->isEnabled());

    // The two toggles work now, from either menu.
    p.IncludeMousePopup->trigger();
    EXPECT_FALSE(s.DisplayMouseCursor);
    EXPECT_FALSE(p.IncludeMouseMenu->isChecked());
    p.PrevEditorMenu->trigger();
    EXPECT_FALSE(s.PreviewInEditor);
    EXPECT_FALSE(p.PrevEditorPopup->isChecked());
    // The caption and edge dialogs are there.
    EXPECT_TRUE(p.CaptionMenu->isEnabled());
    EXPECT_TRUE(p.EffectsPopup->isEnabled());
}

TEST_F(PanelMenus, TrayMenuFollowsTheBusyAndEditorStates)
{
    TMainPanel &p = MakePanel();
    p.MakeSettingsDialog = [](QWidget *owner, int) { return new QDialog(owner); };
    // A recorder beside the program, so that only the busy flag turns its item off.
    p.Store.ProgramFolder = Home.filePath("program") + "/";
    QDir().mkpath(p.Store.ProgramFolder);
    WriteFile(p.Store.ProgramFolder + "BLRecorder", "#!/bin/sh\n");
    QFile::setPermissions(p.Store.ProgramFolder + "BLRecorder", QFile::ReadOwner | QFile::ExeOwner);
    auto editor = std::make_unique<TMainWin>(*p.Settings());
    struct TCase {
        const char *Name;
        bool Busy;
        bool Editor;       // the panel's editor window exists
        bool Visible;      // and is shown
        bool ModalUp;      // with a dialog over it
        bool A;            // captures and open-file allowed
    } cases[] = {
        {"idle", false, false, false, false, true},
        {"busy without editor", true, false, false, false, false},
        {"busy with the editor up", true, true, true, false, true},
        {"editor shows a dialog", true, true, true, true, false},
        {"hidden editor with a dialog flag", true, true, false, true, true},
    };
    // Which capture commands are built: their items at idle.
    emit p.TrayMenu->aboutToShow();
    bool built[7];
    for (int i = 0; i < 7; ++i)
        built[i] = p.TrayCaptureItems[i]->isEnabled();
    ASSERT_TRUE(built[0]) << "the active-window capture works";
    for (const TCase &c : cases) {
        p.Busy = c.Busy;
        p.EditorWin = c.Editor ? editor.get() : nullptr;
        editor->setVisible(c.Visible);
        editor->ModalDialogUp = c.ModalUp;
        emit p.TrayMenu->aboutToShow();
        // A command not built stays off; with an editor up a capture is the editor's own.
        for (int i = 0; i < 7; ++i) {
            const bool capture = built[i] && c.A && (!c.Visible || EditorHasCaptureCommand(TCaptureMode(i)));
            EXPECT_EQ(p.TrayCaptureItems[i]->isEnabled(), capture) << c.Name << ": capture " << i;
        }
        EXPECT_EQ(p.OpenFileinEditor1->isEnabled(), c.A) << c.Name;
        for (QAction *busyOnly : {p.OutputDestination1, p.PanelToMainScreen, p.ScreenRecorder1})
            EXPECT_EQ(busyOnly->isEnabled(), !c.Busy) << c.Name << ": " << busyOnly->text().toStdString();
        EXPECT_EQ(p.MinimizeMenu->isVisible(), !c.Busy) << c.Name;
        EXPECT_TRUE(p.Settings1->isEnabled()) << c.Name;
    }
    editor->hide();
    p.EditorWin = nullptr;
    p.Busy = false;

    p.hide();
    emit p.TrayMenu->aboutToShow();
    EXPECT_EQ(p.MinimizeMenu->text(), "恢复");
    p.ShowPanel();
    emit p.TrayMenu->aboutToShow();
    EXPECT_EQ(p.MinimizeMenu->text(), "最小化");

    p.SkinDialogUp = true;
    emit p.TrayMenu->aboutToShow();
    EXPECT_FALSE(p.Settings1->isEnabled()) << "not while the skin colour dialog is up";
    p.SkinDialogUp = false;
}

TEST_F(PanelMenus, RepeatLastCaptureNeedsItsWindowsStillThere)
{
    TMainPanel &p = MakePanel();
    auto &memo = p.LastCaptureInfo;
    memo.RememberDesktopRect(x11::GetDesktopRect());
    memo.Kind = 2;
    memo.Rect = {0, 0, 10, 10};
    emit p.TrayMenu->aboutToShow();
    EXPECT_TRUE(p.LastCapture1->isEnabled()) << "a rectangle can always be grabbed again";
    p.Busy = true;
    emit p.TrayMenu->aboutToShow();
    EXPECT_FALSE(p.LastCapture1->isEnabled()) << "not while busy without an editor";
    p.Busy = false;

    memo.Kind = 1; // a window that is gone
    memo.Window = {};
    emit p.TrayMenu->aboutToShow();
    EXPECT_FALSE(p.LastCapture1->isEnabled());
    memo.Kind = 4; // a set whose windows are gone
    memo.Windows = {};
    emit p.TrayMenu->aboutToShow();
    EXPECT_FALSE(p.LastCapture1->isEnabled());
}

TEST_F(PanelMenus, RecentListSurvivesARestartThroughTheSettings)
{
    {
        TMainPanel &p = MakePanel();
        p.AddRecentFile("/pics/one.png");
        p.AddRecentFile("/pics/two.png");
        EXPECT_EQ(p.Settings()->LastestFileName, "/pics/two.png");
        p.Settings()->lastSaveAsPath = "/pics";
        Panel.reset(); // saved as the panel goes
    }
    auto stored = StoredSettings();
    EXPECT_EQ(stored->RecentFile1, "/pics/two.png");
    EXPECT_EQ(stored->RecentFile2, "/pics/one.png");
    EXPECT_TRUE(stored->RecentFile3.isEmpty());

    TMainPanel &p = MakePanel();
    EXPECT_EQ(p.RecentFiles, (QStringList{"/pics/two.png", "/pics/one.png"}));
    emit p.RecentMenus[0]->aboutToShow();
    EXPECT_EQ(p.RecentMenus[0]->actions()[3]->text(), "1:  two.png");

    p.ClearRecentFiles();
    EXPECT_TRUE(p.RecentFiles.isEmpty());
    EXPECT_TRUE(p.Settings()->lastSaveAsPath.isEmpty());

    p.Settings()->KeepRecentFiles = false;
    p.AddRecentFile("/pics/three.png");
    EXPECT_TRUE(p.RecentFiles.isEmpty());
    EXPECT_EQ(p.Settings()->LastestFileName, "/pics/three.png");
}

TEST_F(PanelMenus, OpenRecentFileCases)
{
    TMainPanel &p = MakePanel();
    const QString broken = Home.filePath("broken.png");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    p.RecentFiles = {Home.filePath("gone.png"), broken, Home.filePath("doc.PDF")};
    QFile(Home.filePath("doc.PDF")).open(QIODevice::WriteOnly);

    // A tag outside the list does nothing.
    p.OpenRecentFile(7);
    EXPECT_TRUE(Asked.empty());
    EXPECT_TRUE(Opened.isEmpty());

    // A missing file says so, with the panel busy meanwhile.
    p.OpenRecentFile(0);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, FileMissingText(Home.filePath("gone.png")));
    EXPECT_TRUE(Asked[0].BusyWhileAsked);
    EXPECT_FALSE(p.Busy);

    // An unreadable one: the editor opens nothing and says so.
    Asked.clear();
    p.OpenRecentFile(1);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, "无法识别的格式！");
    EXPECT_FALSE(p.Busy);
    EXPECT_TRUE(p.EditorWin.isNull());

    // A PDF goes to the desktop's viewer.
    Asked.clear();
    p.OpenRecentFile(2);
    EXPECT_EQ(Opened, QStringList{Home.filePath("doc.PDF")});
    EXPECT_TRUE(Asked.empty());

    // The clear item asks first; No keeps the list, Yes empties it.
    Answer = QMessageBox::No;
    p.OpenRecentFile(-1);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, "您确定要清除近期文件历史清单吗？");
    EXPECT_EQ(Asked[0].Type, QMessageBox::Question);
    EXPECT_EQ(Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(p.RecentFiles.size(), 3);
    Answer = QMessageBox::Yes;
    p.OpenRecentFile(-1);
    EXPECT_TRUE(p.RecentFiles.isEmpty());
}

TEST_F(PanelMenus, RecentPictureOpensInANewEditorThatTheHotKeysReach)
{
    TMainPanel &p = MakePanel();
    const QString picture = WritePicture("shot.png");
    p.RecentFiles = {"/elsewhere/a.png", picture};
    QString shownFile;
    QSize shownSize;
    bool editorKnown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (p.EditorWin && p.EditorWin->isVisible()) {
            auto *win = qobject_cast<TMainWin *>(p.EditorWin.data());
            shownFile = win->EditorFrame->FileName;
            shownSize = QSize(win->EditorFrame->Pic->Bitmap().Width(), win->EditorFrame->Pic->Bitmap().Height());
            editorKnown = p.Busy;
            // The tray's recent item of the shown file is ticked.
            emit p.RecentMenus[2]->aboutToShow();
            EXPECT_TRUE(p.RecentMenus[2]->actions()[4]->isChecked());
            EXPECT_FALSE(p.RecentMenus[2]->actions()[3]->isChecked());
            win->close();
        }
    });
    poll.start(20);
    p.OpenRecentFile(1);
    poll.stop();
    EXPECT_EQ(shownFile, picture);
    EXPECT_EQ(shownSize, QSize(7, 5));
    EXPECT_TRUE(editorKnown);
    EXPECT_FALSE(p.Busy);
    EXPECT_TRUE(p.EditorWin.isNull());
    EXPECT_TRUE(Asked.empty());
    // Loading a listed file leaves the list's order.
    EXPECT_EQ(p.RecentFiles, (QStringList{"/elsewhere/a.png", picture}));
}

TEST_F(PanelMenus, EditorLoadsAndSavesGrowTheList)
{
    TMainPanel &p = MakePanel();
    const QString picture = WritePicture("in.png");
    TMainWin win(*p.Settings());
    win.EditorFrame->LoadImageFile(picture);
    EXPECT_EQ(p.RecentFiles, QStringList{picture});
    const QString saved = Home.filePath("out.bmp");
    TimgFrame::SaveDialogHook = [saved](QWidget *, const QString &) { return saved; };
    win.EditorFrame->BntSaveClick(nullptr);
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(p.RecentFiles, (QStringList{saved, picture}));
}

TEST_F(PanelMenus, OpenAndPasteWaitForTheEditorsCommands)
{
    TMainPanel &p = MakePanel();
    for (QMenu *m : p.RecentMenus) {
        emit m->aboutToShow();
        EXPECT_FALSE(m->actions()[0]->isEnabled());
        EXPECT_FALSE(m->actions()[1]->isEnabled());
    }
    p.EditorOpenCommand = [](TMainWin &) { return false; };
    emit p.RecentMenus[1]->aboutToShow();
    EXPECT_TRUE(p.OpenFileItems[1]->isEnabled());

    // While an editor window is open its own recent handling answers the recent items.
    p.RecentFiles = {"/a/b.png"};
    auto editor = std::make_unique<TMainWin>(*p.Settings());
    p.EditorWin = editor.get();
    emit p.RecentMenus[0]->aboutToShow();
    EXPECT_FALSE(p.RecentMenus[0]->actions()[3]->isEnabled());
    p.EditorWin = nullptr;
    emit p.RecentMenus[0]->aboutToShow();
    EXPECT_TRUE(p.RecentMenus[0]->actions()[3]->isEnabled());
}

TEST_F(PanelMenus, SettingsDialogFrameSetsBusyAndTheEditorsFlag)
{
    TMainPanel &p = MakePanel();
    bool busyInside = false, flagInside = false;
    QWidget *ownerSeen = nullptr;
    auto editor = std::make_unique<TMainWin>(*p.Settings());
    p.MakeSettingsDialog = [&](QWidget *owner, int page) {
        ownerSeen = owner;
        EXPECT_EQ(page, 0);
        auto *d = new QDialog(owner);
        QTimer::singleShot(0, d, [&, d] {
            busyInside = p.Busy;
            flagInside = MainWin && MainWin->ModalDialogUp;
            d->accept();
        });
        return d;
    };
    emit p.SettingsMenuList->aboutToShow(); // the hook enables the item
    p.SettingsMenu->trigger();
    EXPECT_TRUE(busyInside);
    EXPECT_TRUE(flagInside);
    EXPECT_EQ(ownerSeen, &p) << "the editor window is hidden: the panel owns the dialog";
    EXPECT_FALSE(p.Busy);
    EXPECT_FALSE(editor->ModalDialogUp);
}

// Help and tutorial open through the desktop; when the help file is not beside the
// program, or the desktop has no program for it, a message says what is missing.
TEST_F(PanelMenus, HelpAndTutorialOpenThroughTheDesktopOrSayWhatIsMissing)
{
    TMainPanel &p = MakePanel();
    p.Store.ProgramFolder = Home.filePath("program") + "/";
    QDir().mkpath(p.Store.ProgramFolder);
    const QString help = p.Store.ProgramFolder + "BLCaptureHelp.chm";
    bool handled = true;
    p.ShellOpenHook = [&](const QString &path) {
        Opened << path;
        return handled;
    };
    const QString address = QString::fromLatin1(kTutorialAddress);
    const struct {
        const char *What;
        bool HelpFile, Handled;
        QAction *Item;
        QString Opens, Says; // empty: nothing opened, no message
    } cases[] = {
        {"help file missing", false, true, p.MenuHelp, {}, FileMissingText(help)},
        {"help opens", true, true, p.MenuHelp, help, {}},
        {"no help viewer", true, false, p.MenuHelp, help, QString::fromUtf8(kNoHelpViewerText)},
        {"tutorial opens", true, true, p.MenuTutorial, address, {}},
        {"no web browser", true, false, p.MenuTutorial, address, QString::fromUtf8(kNoBrowserText) + address},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        Opened.clear();
        Asked.clear();
        QFile::remove(help);
        if (c.HelpFile)
            WriteFile(help, "ITSF");
        handled = c.Handled;
        c.Item->trigger();
        EXPECT_EQ(Opened, c.Opens.isEmpty() ? QStringList() : QStringList{c.Opens});
        if (c.Says.isEmpty()) {
            EXPECT_TRUE(Asked.empty()) << Asked[0].Text.toStdString();
        } else {
            ASSERT_EQ(Asked.size(), 1u);
            EXPECT_EQ(Asked[0].Text, c.Says);
        }
    }
}

// The recorder's command on the panel, in the settings menu and in the tray menu is off
// with a tip while the recorder is not beside the program, and on once it is there.
TEST_F(PanelMenus, RecorderCommandIsOffWithATipWhileTheRecorderIsMissing)
{
    TMainPanel &p = MakePanel();
    p.Store.ProgramFolder = Home.filePath("program") + "/";
    QDir().mkpath(p.Store.ProgramFolder);
    // The settings menu's item shows (a hidden item counts as off) when the button does not.
    p.Settings()->IncludeRecorder = false;
    p.LayoutButtonBar();
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "recorder there" : "recorder missing");
        if (present) {
            WriteFile(p.Store.ProgramFolder + "BLRecorder", "#!/bin/sh\n");
            QFile::setPermissions(p.Store.ProgramFolder + "BLRecorder", QFile::ReadOwner | QFile::ExeOwner);
        }
        emit p.TrayMenu->aboutToShow();
        emit p.SettingsMenuList->aboutToShow();
        EXPECT_EQ(p.BntScreenRecorder->isEnabled(), present);
        EXPECT_EQ(p.ScreenRecorder1->isEnabled(), present);
        EXPECT_EQ(p.ScreenRecorderMenu->isEnabled(), present);
        for (const QString &tip : {p.BntScreenRecorder->toolTip(), p.ScreenRecorder1->toolTip(),
                                   p.ScreenRecorderMenu->toolTip()})
            EXPECT_EQ(tip.contains(QString::fromUtf8(kRecorderMissingTip)), !present) << tip.toStdString();
    }
    // A dropped recording without the recorder names what is missing.
    QFile::remove(p.Store.ProgramFolder + "BLRecorder");
    p.FileToOpen = Home.filePath("clip.wmv");
    p.BntScreenRecorderClick();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, FileMissingText(p.Store.ProgramFolder + "BLRecorder"));
    EXPECT_FALSE(p.Busy);
}

TEST_F(PanelMenus, PastedPictureOpensInANewEditor)
{
    TMainPanel &p = MakePanel();
    p.EditorPasteCommand = PasteIntoEditor;
    QApplication::clipboard()->clear();
    emit p.RecentMenus[0]->aboutToShow();
    EXPECT_FALSE(p.PasteItems[0]->isEnabled()) << "nothing to paste";

    QImage img(9, 4, QImage::Format_RGB32);
    img.fill(QColor(200, 10, 10));
    QApplication::clipboard()->setImage(img);
    emit p.RecentMenus[0]->aboutToShow();
    ASSERT_TRUE(p.PasteItems[0]->isEnabled());
    QSize shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *win = qobject_cast<TMainWin *>(p.EditorWin.data()); win && win->isVisible()) {
            shown = QSize(win->EditorFrame->Pic->Bitmap().Width(), win->EditorFrame->Pic->Bitmap().Height());
            win->EditorFrame->Pic->Proc().ClearAllUndo(); // no save question
            win->close();
        }
    });
    poll.start(20);
    p.PasteItems[0]->trigger();
    poll.stop();
    EXPECT_EQ(shown, QSize(9, 4));
    EXPECT_FALSE(p.Busy);
    EXPECT_TRUE(p.EditorWin.isNull());
}

TEST_F(PanelMenus, TipsShowWithoutTheFocusAndTheOutputTipNamesTheDestination)
{
    TMainPanel &p = MakePanel();
    EXPECT_TRUE(p.testAttribute(Qt::WA_AlwaysShowToolTips));
    EXPECT_EQ(p.OutputList->toolTip(), "输出 -> 到编辑器");
}

TEST_F(PanelMenus, MenuButtonsLoseTheirHoverLookAsTheirMenuCloses)
{
    TMainPanel &p = MakePanel();
    QCursor::setPos(p.geometry().bottomRight() + QPoint(200, 200));
    for (QToolButton *b : {p.OutputList, p.BntSettings, p.BntOpenFile}) {
        b->setAttribute(Qt::WA_UnderMouse, true); // hovered when its menu opened
        emit b->menu()->aboutToHide();
        QCoreApplication::processEvents();
        EXPECT_FALSE(b->underMouse()) << b->objectName().toStdString();
    }
}

TEST_F(PanelMenus, ProgramsPanelLaunchesTheConverterFromItsMenus)
{
    auto host = CreateMainPanel({});
    auto *p = dynamic_cast<TMainPanel *>(host.get());
    ASSERT_NE(p, nullptr);
    emit p->TrayMenu->aboutToShow();
    EXPECT_TRUE(p->ConvertPDFfile1->isEnabled());
    emit p->SettingsMenuList->aboutToShow();
    ASSERT_TRUE(p->ConvertToPDFMenu->isEnabled());
    bool converterUp = false, busy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<TConvertToPDFWin *>(w); c && c->isVisible()) {
                converterUp = true;
                busy = p->Busy;
                c->reject();
            }
    });
    poll.start(30);
    QTimer::singleShot(10000, &poll, [&] { poll.stop(); }); // never left waiting
    p->ConvertToPDFMenu->trigger();
    poll.stop();
    EXPECT_TRUE(converterUp);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(p->Busy);
    EXPECT_TRUE(p->PanelShown()) << "the panel comes back";
}
