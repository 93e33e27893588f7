#include "TestSettingsFolders.h"
#include "editor/FullScreenPreview.h"
#include "formats/PicIO.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"
#include "shell/PanelSkins.h"
#include "shell/SettingsStore.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Each panel gets settings folders of its own.
class PanelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
    }
    // Writes a settings file the next panel reads.
    void WriteSettings(const std::function<void(TProgramSettings &)> &change)
    {
        TSettingsStore store;
        store.ChooseSettingsFolders(DefaultSettingsFolderSources());
        store.LoadSettings(DefaultRepairContext());
        change(*store.Settings);
        ASSERT_TRUE(store.SaveSettings());
    }
    std::unique_ptr<TProgramSettings> ReadSettingsBack()
    {
        TSettingsStore store;
        store.ChooseSettingsFolders(DefaultSettingsFolderSources());
        EXPECT_TRUE(QFile::exists(store.SettingsFolder + "blc.db"));
        store.LoadSettings(DefaultRepairContext());
        return std::move(store.Settings);
    }
    QTemporaryDir Home;
};

TEST_F(PanelWindow, BuildsItsBarFromTheSwitches)
{
    WriteSettings([](TProgramSettings &s) {
        s.IncludeFileOpen = true;
        s.IncludeFixed = false;
        s.IncludeRecorder = true;
        s.IncludeMagnifier = true;
        s.IncludePicker = false;
        s.IncludeRuler = false;
    });
    TMainPanel panel;
    EXPECT_EQ(MainPanel, &panel);
    EXPECT_TRUE(panel.Ready());
    EXPECT_EQ(panel.PanelWidth, 213 + 3 * 23);
    EXPECT_EQ(panel.size(), QSize(panel.PanelWidth, panel.PanelHeight));
    EXPECT_EQ(panel.BntMinimize->x(), 3 * 23 + 172);
    EXPECT_EQ(panel.BntClose->x(), 3 * 23 + 190);
    EXPECT_FALSE(panel.BntOpenFile->isHidden());
    EXPECT_TRUE(panel.BntFixed->isHidden());
    EXPECT_FALSE(panel.BntMagnifier->isHidden());
    EXPECT_TRUE(panel.BntRuler->isHidden());
    // The settings menu offers what the bar does not.
    EXPECT_FALSE(panel.OpenFileMenu->isVisible());
    EXPECT_TRUE(panel.RulerMenu->isVisible());
    EXPECT_TRUE(panel.PickColorMenu->isVisible());
    EXPECT_FALSE(panel.MagnifierMenu->isVisible());
    // Every shown button fits in the toolbar, the last one ending at its right edge.
    int right = 0;
    for (QToolButton *b : panel.TbToolbar2->findChildren<QToolButton *>())
        if (!b->isHidden())
            right = std::max(right, b->geometry().right() + 1);
    EXPECT_EQ(right, panel.TbToolbar2->width());
    EXPECT_EQ(panel.windowTitle(), QString("Brisklane Capture"));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(PanelWindow, CommandsOfLaterWorkAreShownDisabledWithTheirHints)
{
    TMainPanel panel;
    // The colour picker stands for the tools still to come.
    EXPECT_EQ(panel.BntPicker->isEnabled(), bool(panel.ColorPickerHook));
    EXPECT_TRUE(panel.BntFreehand->isEnabled());
    EXPECT_EQ(panel.BntFreehand->toolTip(), QString("捕捉手绘区域"));
    EXPECT_EQ(panel.BntWeb->toolTip(), QString("捕捉滚动窗口"));
    EXPECT_TRUE(panel.BntSettings->isEnabled());
    // The exit and skin items work.
    bool exitEnabled = false;
    for (QAction *a : panel.TrayMenu->actions())
        if (a->text() == QString("退出"))
            exitEnabled = a->isEnabled();
    EXPECT_TRUE(exitEnabled);
    EXPECT_TRUE(panel.SkinMenu[3]->isEnabled());
}

TEST_F(PanelWindow, CloseButtonOnlyHidesMinimiseAndTakesItsHint)
{
    WriteSettings([](TProgramSettings &s) { s.CloseButtonOnly = true; });
    TMainPanel panel;
    EXPECT_TRUE(panel.BntMinimize->isHidden());
    EXPECT_EQ(panel.BntClose->toolTip(), QString("最小化"));
    panel.Settings()->CloseButtonOnly = false;
    panel.UpdateCloseButtons();
    EXPECT_FALSE(panel.BntMinimize->isHidden());
    EXPECT_EQ(panel.BntClose->toolTip(), QString("退出"));
}

TEST_F(PanelWindow, SavedPositionComesBackAndIsSavedOnDestruction)
{
    const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
    WriteSettings([&](TProgramSettings &s) {
        s.LastMainX = desk.x() + 40;
        s.LastMainY = desk.y() + 60;
        s.LastDeskWidth = desk.width();
        s.LastDeskHeight = desk.height();
    });
    {
        TMainPanel panel;
        EXPECT_EQ(panel.pos(), QPoint(desk.x() + 40, desk.y() + 60));
        panel.move(desk.x() + 70, desk.y() + 90);
    }
    EXPECT_EQ(MainPanel, nullptr);
    const auto back = ReadSettingsBack();
    EXPECT_EQ(back->LastMainX, desk.x() + 70);
    EXPECT_EQ(back->LastMainY, desk.y() + 90);
    EXPECT_EQ(back->LastDeskWidth, desk.width());
}

TEST_F(PanelWindow, ChangedDesktopGivesTheDefaultPosition)
{
    WriteSettings([](TProgramSettings &s) {
        s.LastMainX = 40;
        s.LastMainY = 60;
        s.LastDeskWidth = 12345;
        s.LastDeskHeight = 678;
    });
    TMainPanel panel;
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(panel.pos(), QPoint(primary.x() + primary.width() - panel.PanelWidth - 18, primary.y() + 150));
    panel.ResetToLowerRightClick();
    EXPECT_EQ(panel.y(), primary.y() + primary.height() - 30 - panel.PanelHeight - 3);
    EXPECT_EQ(panel.Settings()->RulerW, 500);
    EXPECT_EQ(panel.Settings()->RulerDTSize, -1);
    panel.Busy = true; // refused while busy
    panel.ResetToUpperRightClick();
    EXPECT_NE(panel.y(), primary.y() + 150);
}

TEST_F(PanelWindow, WithoutTrayTheIconClickMinimisesAndComesBack)
{
    TMainPanel panel;
    ASSERT_TRUE(panel.PanelShown());
    if (panel.TrayAvailable())
        GTEST_SKIP() << "a notification area answers here";
    panel.TrayIcon1Click();
    QApplication::processEvents();
    EXPECT_FALSE(panel.PanelShown());
    EXPECT_TRUE(panel.isVisible() || panel.isMinimized());
    panel.ShowFromNotificationArea();
    QApplication::processEvents();
    EXPECT_TRUE(panel.PanelShown());
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::Tool));
}

TEST_F(PanelWindow, IconClickBeforeReadyOrWhileBusyLeavesThePanel)
{
    TMainPanel panel;
    panel.SetReady(false);
    panel.TrayIcon1Click();
    EXPECT_TRUE(panel.PanelShown());
    panel.SetReady(true);
    panel.Busy = true;
    QWidget editor;
    editor.show();
    editor.showMinimized();
    panel.EditorWin = &editor;
    panel.TrayIcon1Click();
    EXPECT_TRUE(panel.PanelShown());
    EXPECT_FALSE(editor.isMinimized());
}

TEST_F(PanelWindow, CloseWithCloseButtonOnlyRightAfterAltF4Minimises)
{
    WriteSettings([](TProgramSettings &s) { s.CloseButtonOnly = true; });
    TMainPanel panel;
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QApplication::sendEvent(&panel, &altF4);
    EXPECT_FALSE(panel.close());
    EXPECT_FALSE(panel.PanelShown());
}

TEST_F(PanelWindow, DialogOwnerAndCentring)
{
    TMainPanel panel;
    EXPECT_EQ(panel.DialogOwner(), &panel);
    QWidget editor;
    panel.EditorWin = &editor;
    EXPECT_EQ(panel.DialogOwner(), &panel); // hidden editor
    editor.show();
    EXPECT_EQ(panel.DialogOwner(), &editor);

    QDialog dialog;
    dialog.resize(301, 201);
    panel.CenterFormOnMonitor(&dialog);
    const QRect m = panel.screen()->geometry();
    EXPECT_EQ(dialog.pos(), CenteredOnMonitor(m, dialog.frameGeometry().size()));

    QWidget form;
    form.resize(100, 80);
    TMainPanel::SetFormClientSize(&form, 250, 120);
    EXPECT_EQ(form.size(), QSize(250, 120));
}

TEST_F(PanelWindow, SkinsFollowSkinNoAndAreStored)
{
    TMainPanel panel;
    struct Case {
        int no;
        int applied;
        TSkinTheme theme;
    } cases[] = {{1, 1, TSkinTheme::Athen}, {2, 2, TSkinTheme::Office11Adaptive}, {3, 3, TSkinTheme::Dream},
                 {4, 4, TSkinTheme::OfficeC}};
    for (const Case &c : cases) {
        panel.SkinMenuXClick(c.no);
        EXPECT_EQ(panel.AppliedSkin(), c.applied);
        EXPECT_TRUE(panel.SkinMenu[c.no]->isChecked());
        EXPECT_EQ(qApp->styleSheet(), SkinStyleSheet(SkinOfNumber(c.no, panel.Settings()->SkinCutomColor)));
        EXPECT_EQ(SkinOfNumber(c.no, 0).Theme, c.theme);
    }
    EXPECT_EQ(ReadSettingsBack()->SkinNO, 4);
    // Skin 4 and a yellow custom colour: yellow and green; another custom colour: it and grey.
    EXPECT_EQ(SkinOfNumber(4, clRed).Second, QColor(0, 128, 0));
    EXPECT_EQ(SkinOfNumber(5, clYellow).Second, QColor(0, 128, 0));
    EXPECT_EQ(SkinOfNumber(5, clRed).Base, QColor(255, 0, 0));
    EXPECT_EQ(SkinOfNumber(5, clRed).Second, QColor(128, 128, 128));
    EXPECT_EQ(SkinOfNumber(9, clRed).Theme, TSkinTheme::Athen);
    EXPECT_NE(SkinStyleSheet(SkinOfNumber(5, clRed)), SkinStyleSheet(SkinOfNumber(5, clBlue)));
}

TEST_F(PanelWindow, CaptureDpiFromScreenOrSetting)
{
    TMainPanel panel;
    const int screen = int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    panel.Settings()->UseScreenDPI = true;
    panel.Settings()->DPI = 300;
    EXPECT_EQ(panel.GetCaptureDPI(), screen);
    panel.Settings()->UseScreenDPI = false;
    EXPECT_EQ(panel.GetCaptureDPI(), 300);
    panel.Settings()->DPI = 9;
    EXPECT_EQ(panel.GetCaptureDPI(), screen);
    EXPECT_EQ(panel.Settings()->DPI, screen);
}

TEST_F(PanelWindow, NotificationSoundTable)
{
    struct Case {
        int no;
        const char *resource;
        bool needsSwitch, sync;
    } cases[] = {{0, "ClickX", true, false},        {1, "WavBee", true, false},
                 {2, "WavBi", true, false},         {3, "RecordResumeX", false, true},
                 {4, "RecordPauseX2", false, false}, {5, "RecordPauseX1", false, true}};
    TMainPanel panel; // registers the embedded sounds
    for (const Case &c : cases) {
        const TNotifySound *s = NotifySoundOf(c.no);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->Resource, c.resource);
        EXPECT_EQ(s->NeedsAudioNotification, c.needsSwitch);
        EXPECT_EQ(s->Synchronous, c.sync);
        QFile wav(QString(":/sounds/") + c.resource + ".wav");
        ASSERT_TRUE(wav.open(QIODevice::ReadOnly)) << c.resource;
        const QByteArray head = wav.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") << c.resource;
        // Playing never fails or hangs, with or without an audio device.
        panel.PlayNotifySound(c.no, c.sync);
    }
    EXPECT_EQ(NotifySoundOf(6), nullptr);
    EXPECT_EQ(NotifySoundOf(-1), nullptr);
}

TEST_F(PanelWindow, ColourDialogCustomColoursRoundTrip)
{
    TMainPanel panel;
    panel.Settings()->CustomeColors = "ColorA=0000FF\r\nColorB=00FF00";
    QColorDialog dialog;
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    EXPECT_FALSE(panel.ExecuteColorDialog(dialog));
    EXPECT_EQ(QColorDialog::customColor(0), QColor(255, 0, 0)); // BBGGRR
    EXPECT_EQ(QColorDialog::customColor(1), QColor(0, 255, 0));
    EXPECT_TRUE(panel.Settings()->CustomeColors.startsWith("ColorA=0000FF\r\nColorB=00FF00\r\nColorC="));
    // A text the dialog cannot take is cleared, then rewritten from the dialog.
    panel.Settings()->CustomeColors = "nonsense";
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    panel.ExecuteColorDialog(dialog);
    EXPECT_TRUE(panel.Settings()->CustomeColors.startsWith("ColorA=0000FF"));
}

TEST(PanelDrop, AcceptanceTable)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        bool exists;
        TPanelDropKind kind;
    } cases[] = {
        {"a.jpg", true, TPanelDropKind::Image},     {"a.JPEG", true, TPanelDropKind::Image},
        {"a.jpe", true, TPanelDropKind::Image},     {"b.png", true, TPanelDropKind::Image},
        {"c.tif", true, TPanelDropKind::Image},     {"c.tiff", true, TPanelDropKind::Image},
        {"d.bmp", true, TPanelDropKind::Image},     {"e.gif", true, TPanelDropKind::Image},
        {"f.pcx", true, TPanelDropKind::Image},     {"g.tga", true, TPanelDropKind::Image},
        {"h.pdf", true, TPanelDropKind::Pdf},       {"i.WMV", true, TPanelDropKind::ScreenRecording},
        {"j.txt", true, TPanelDropKind::Refused},   {"k", true, TPanelDropKind::Refused},
        {"l.jpg", false, TPanelDropKind::Refused},  {"m.jpg.txt", true, TPanelDropKind::Refused},
        {"n.webp", true, TPanelDropKind::Refused},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PanelDropKindOf(dir.filePath(c.name), c.exists), c.kind) << c.name;
}

} // namespace

namespace {

// Drags the file over the panel and drops it; true when the drop was granted.
bool DragOverPanel(TMainPanel &panel, const QString &file, bool drop)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(5, 5), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &enter);
    QDragMoveEvent move(QPoint(6, 6), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
    if (!move.isAccepted() || !drop) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(&panel, &leave);
        return move.isAccepted();
    }
    QDropEvent dropEvent(QPointF(7, 7), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &dropEvent);
    return dropEvent.isAccepted();
}

TEST_F(PanelWindow, DroppedFilesFollowThePanelsRules)
{
    TMainPanel panel;
    const QString fresh = Home.filePath("fresh.jpg"), old = Home.filePath("old.PNG"), text = Home.filePath("a.txt"),
                  pdf = Home.filePath("b.pdf");
    for (const QString &f : {fresh, old, text, pdf}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture bytes");
    }
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(DragOverPanel(panel, text, false));
    EXPECT_FALSE(DragOverPanel(panel, Home.filePath("missing.jpg"), false));
    EXPECT_TRUE(DragOverPanel(panel, pdf, false));
    // Without an editor to open them, pictures are refused rather than lost.
    EXPECT_FALSE(DragOverPanel(panel, fresh, false));

    struct Seen {
        QString file;
        bool hadCopy = false;
        QByteArray copy;
        bool busy = false, panelShown = true;
    };
    QList<Seen> seen;
    panel.OpenFileInEditorHandler = [&seen](TMainPanel &p) {
        // The first bytes of what the panel holds: it must be the file, held open.
        QByteArray copy;
        if (p.DroppedStream) {
            copy.resize(int(std::min<int64_t>(p.DroppedStream->Size(), 64)));
            p.DroppedStream->SetPosition(0);
            copy.resize(int(p.DroppedStream->Read(copy.data(), copy.size())));
        }
        seen.append({p.FileToOpen, p.DroppedStream != nullptr, copy, p.Busy, p.PanelShown()});
    };
    // A picture written a moment ago is read into memory first; an old one is opened from disk.
    for (const QString &f : {fresh, old}) {
        ASSERT_TRUE(DragOverPanel(panel, f, true)) << f.toStdString();
        QElapsedTimer t;
        t.start();
        while (seen.size() < (f == fresh ? 1 : 2) && t.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].file, fresh);
    EXPECT_TRUE(seen[0].hadCopy);
    EXPECT_EQ(seen[0].copy, QByteArray("picture bytes"));
    EXPECT_TRUE(seen[0].busy);
    EXPECT_FALSE(seen[0].panelShown);
    EXPECT_EQ(seen[1].file, old);
    EXPECT_FALSE(seen[1].hadCopy);
    // Afterwards the copy is gone and the panel is back.
    EXPECT_EQ(panel.DroppedStream, nullptr);
    EXPECT_EQ(panel.DroppedFileSize, 0);
    EXPECT_FALSE(panel.Busy);
    EXPECT_TRUE(panel.PanelShown());

    // A huge fresh file (2 GB, sparse) is held, not read into memory.
    const QString big = Home.filePath("big.png");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG");
        ASSERT_TRUE(file.resize(int64_t(2) << 30));
    }
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    ASSERT_TRUE(DragOverPanel(panel, big, true));
    QElapsedTimer t;
    t.start();
    while (seen.size() < 3 && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    getrusage(RUSAGE_SELF, &after);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[2].hadCopy);
    EXPECT_EQ(seen[2].copy.left(4), QByteArray("\x89PNG"));
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kB more";
}

TEST_F(PanelWindow, WithTheViewerSettingADroppedPictureOpensInTheViewer)
{
    WriteSettings([](TProgramSettings &s) { s.DropToFullScreenViewer = true; });
    TMainPanel panel;
    panel.ShowPanel();
    const QString pic = Home.filePath("drop.png"), junk = Home.filePath("junk.png");
    {
        TPxBitmap b(120, 80, px24bit);
        b.Fill(PxRGB(10, 200, 30));
        TPicIO io(&b);
        io.SaveToFile(pic.toStdString());
        ASSERT_FALSE(io.Aborting);
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    }
    // Even without an editor the picture has somewhere to go.
    struct Seen {
        QString file;
        QSize picture;
        QRect bounds;
        bool busy = false, panelShown = true, modal = false;
    };
    std::optional<Seen> seen;
    QString message;
    auto answer = [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *v = qobject_cast<TFullScreenPreview *>(w); v && v->isVisible() && !seen) {
                seen = Seen{v->FileName, QSize(v->Pic->ImageWidth(), v->Pic->ImageHeight()), v->geometry(),
                            panel.Busy, panel.PanelShown(), v->isModal()};
                v->close();
            } else if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                message = box->text();
                box->accept();
            }
        }
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, answer);
    poll.start(20);
    ASSERT_TRUE(DragOverPanel(panel, pic, true));
    QElapsedTimer t;
    t.start();
    while (!seen && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->file, pic);
    EXPECT_EQ(seen->picture, QSize(120, 80));
    EXPECT_EQ(seen->bounds, panel.screen()->geometry());
    EXPECT_TRUE(seen->busy);
    EXPECT_FALSE(seen->panelShown);
    EXPECT_TRUE(seen->modal);
    while (panel.Busy && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(panel.PanelShown());

    // Not a picture: the viewer is not shown, the message says why.
    seen.reset();
    ASSERT_TRUE(DragOverPanel(panel, junk, true));
    t.restart();
    while (message.isEmpty() && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(message, QString::fromUtf8("无法识别的格式！\n\n如果图像是从浏览器中拖来，请确定下载进程是否完成。"));
    EXPECT_FALSE(seen);

    // The PDF converter's images go to the editor whatever the setting says.
    QString edited;
    panel.OpenFileInEditorHandler = [&edited](TMainPanel &p) { edited = p.FileToOpen; };
    panel.FileToOpen = pic;
    panel.FullPreviewTimerTimer(nullptr);
    EXPECT_EQ(edited, pic);
    EXPECT_FALSE(seen);
}

TEST_F(PanelWindow, ViewersF12OpensTheSettingsOnTheirFirstPageAndReadsTheLensAgain)
{
    TMainPanel panel;
    TProgramSettings &s = *panel.Settings();
    s.MagnifierRatio = 1;
    s.MagnifierSize = 9;
    int page = -1;
    panel.MakeSettingsDialog = [&](QWidget *owner, int p) -> QDialog * {
        page = p;
        // What the user changes in the dialog.
        s.MagnifierRatio = 3;
        s.MagnifierSize = 0;
        auto *d = new QDialog(owner);
        QTimer::singleShot(50, d, &QDialog::accept);
        return d;
    };
    TFullScreenPreview v(&panel, s);
    EXPECT_DOUBLE_EQ(v.LensRatio, 2);
    EXPECT_EQ(v.LensSize, 0);
    v.LensPrepared = true;
    v.PicKeyDown(Qt::Key_F12, Qt::NoModifier);
    EXPECT_EQ(page, 0);
    EXPECT_DOUBLE_EQ(v.LensRatio, 3);
    EXPECT_EQ(v.LensSize, 100);
    EXPECT_FALSE(v.LensPrepared) << "a new ratio needs a new lens picture";
    // Unchanged settings keep the lens picture.
    panel.MakeSettingsDialog = [](QWidget *owner, int) -> QDialog * {
        auto *d = new QDialog(owner);
        QTimer::singleShot(50, d, &QDialog::accept);
        return d;
    };
    v.LensPrepared = true;
    v.PicKeyDown(Qt::Key_F12, Qt::NoModifier);
    EXPECT_TRUE(v.LensPrepared);
}

TEST_F(PanelWindow, MessageBoxSetsBusyWhileUpAndRestoresIt)
{
    TMainPanel panel;
    bool busyWhileUp = false;
    QString shownText;
    QTimer::singleShot(100, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                busyWhileUp = panel.Busy;
                shownText = box->text();
                box->accept();
            }
    });
    ShowMessageBox("first\rsecond", QMessageBox::Information);
    EXPECT_TRUE(busyWhileUp);
    EXPECT_EQ(shownText, QString("first\nsecond"));
    EXPECT_FALSE(panel.Busy);
    panel.Busy = true;
    QTimer::singleShot(100, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                box->accept();
    });
    ShowMessageBox("again", QMessageBox::Information);
    EXPECT_TRUE(panel.Busy);
}

} // namespace

namespace {

void PumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST_F(PanelWindow, StartedWithAFileOpensItAndGoes)
{
    const QString file = Home.filePath("start.png");
    QFile(file).open(QIODevice::WriteOnly);
    TProgramStart start;
    start.Mode = TStartMode::OpenFile;
    start.StartupFile = file;
    TMainPanel panel(start);
    EXPECT_FALSE(panel.TrayIcon1->isVisible());
    QString opened;
    bool shownMeanwhile = true;
    panel.OpenFileInEditorHandler = [&](TMainPanel &p) {
        opened = p.FileToOpen;
        shownMeanwhile = p.PanelShown();
    };
    PumpFor(300);
    EXPECT_EQ(opened, file);
    EXPECT_FALSE(shownMeanwhile);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PanelWindow, SilentStartWithoutTrayMinimisesSoThePanelCanComeBack)
{
    TProgramStart start;
    start.Mode = TStartMode::Silent;
    TMainPanel panel(start);
    PumpFor(300);
    EXPECT_FALSE(panel.PanelShown());
    if (!panel.TrayAvailable()) {
        EXPECT_TRUE(panel.isMinimized());
    }
    panel.ShowFromNotificationArea();
    PumpFor(50);
    EXPECT_TRUE(panel.PanelShown());
    EXPECT_EQ(panel.size(), QSize(panel.PanelWidth, panel.PanelHeight));
}

} // namespace
