// The panel's menus: output destination, the recent-file list and its three menus,
// pictures into a new editor, and the launchers of the dialogs, documents and screen
// tools that run from the panel.

#include "shell/MainPanel.h"

#include "capture/CaptureRouting.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "platform/x11/WindowState.h"
#include "shell/AboutWindow.h"
#include "shell/KorvexUtils.h"
#include "shell/ProductInfo.h"
#include "shell/RecentFiles.h"
#include "shell/ScreenRecorder.h"
#include "shell/WindowUtils.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The editor window the panel made, when it is one.
TMainWin *PanelEditor(const QPointer<QWidget> &editorWin)
{
    return qobject_cast<TMainWin *>(editorWin.data());
}

// Sets the newest editor window's modal flag for its lifetime, then puts it back.
class TEditorModalFlag {
public:
    TEditorModalFlag() : Win_(MainWin)
    {
        if (Win_) {
            Old_ = Win_->ModalDialogUp;
            Win_->ModalDialogUp = true;
        }
    }
    ~TEditorModalFlag()
    {
        if (Win_)
            Win_->ModalDialogUp = Old_;
    }
    TEditorModalFlag(const TEditorModalFlag &) = delete;
    TEditorModalFlag &operator=(const TEditorModalFlag &) = delete;

private:
    QPointer<TMainWin> Win_;
    bool Old_ = false;
};

// Busy for its lifetime, the old value back afterwards.
class TBusyScope {
public:
    explicit TBusyScope(bool &busy) : Busy_(busy), Old_(busy) { Busy_ = true; }
    ~TBusyScope() { Busy_ = Old_; }
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;

private:
    bool &Busy_;
    bool Old_;
};

// The automatic edge item is ticked only when some edge would be drawn.
bool EffectsTicked(const TProgramSettings &s)
{
    return s.UseEffects && (s.UseDropShadow || s.UseFrame || s.UseTornEdge || s.UseFadeEdge || s.UseWatermark);
}

// The images-to-PDF window and the scanner board: no owner, the panel out of the way
// while they are up.
void RunDocumentWindow(TMainPanel &p, const std::function<QWidget *()> &make, const std::function<int(QWidget *, bool)> &run)
{
    try {
        const bool idle = !p.Busy;
        TBusyScope busy(p.Busy);
        TEditorModalFlag flag;
        const bool wasVisible = p.PanelShown();
        std::unique_ptr<QWidget> window(make());
        p.HidePanelForCapture(false, true);
        run(window.get(), idle);
        window.reset();
        if (wasVisible)
            p.ShowPanel();
    } catch (...) {
    }
}

constexpr const char *kAutoSaveFolderText =
    "“自动保存”输出文件夹为空或无效。\r\r请首先在“设置”中指定有效的输出文件夹。";
constexpr const char *kFTPServerText = "请首先在“设置”中指定有效的 FTP 服务器。";

} // namespace

// ---- Connections -----------------------------------------------------------------

void TMainPanel::InitPanelMenus()
{
    const auto onClick = [this](QAction *a, auto run) {
        if (a)
            connect(a, &QAction::triggered, this, run);
    };
    for (int d = 0; d < 10; ++d)
        for (QAction *a : {DestinationMenu[d], DestinationPopup[d]})
            onClick(a, [this, d] {
                switch (d) {
                case 3: ToAutoSaveMenuClick(); break;
                case 8: ToFTPMenuClick(); break;
                default: SetDestination(d); break;
                }
            });
    for (QAction *a : {CaptionMenu, CaptionPopup})
        onClick(a, [this] { CaptionMenuClick(); });
    for (QAction *a : {EffectsMenu, EffectsPopup})
        onClick(a, [this] { EffectsMenuClick(); });
    for (QAction *a : {IncludeMouseMenu, IncludeMousePopup})
        onClick(a, [this] { IncludeMouseMenuClick(); });
    for (QAction *a : {PrevEditorMenu, PrevEditorPopup})
        onClick(a, [this] { PrevEditorMenuClick(); });
    for (QAction *a : {SettingsMenu, Settings1})
        onClick(a, [this] { SettingsMenuClick(); });
    onClick(MenuHelp, [this] { MenuHelpClick(); });
    onClick(MenuTutorial, [this] { MenuTutorialClick(); });
    onClick(AboutMenu, [this] { AboutMenuClick(); });
    for (QAction *a : {ScreenRecorderMenu, ScreenRecorder1})
        onClick(a, [this] { BntScreenRecorderClick(); });
    onClick(MagnifierMenu, [this] { MagnifierMenuClick(MagnifierMenu); });
    onClick(ScreenMagnifier1, [this] { MagnifierMenuClick(ScreenMagnifier1); });
    onClick(PickColorMenu, [this] { PickColorMenuClick(PickColorMenu); });
    onClick(PickScreenColor1, [this] { PickColorMenuClick(PickScreenColor1); });
    for (QAction *a : {RulerMenu, ScreenRuler1})
        onClick(a, [this] { RulerMenuClick(); });
    for (QAction *a : {AcquireMenu, Acquire1})
        onClick(a, [this] { AcquireMenuClick(); });
    for (QAction *a : {ConvertToPDFMenu, ConvertPDFfile1})
        onClick(a, [this] { ConvertToPDFMenuClick(); });
    for (int i = 0; i < 3; ++i) {
        onClick(OpenFileItems[i], [this] { BrowseFileMenuClick(); });
        onClick(PasteItems[i], [this] { PasteFromClipboardMenuClick(); });
    }
    connect(BntScreenRecorder, &QToolButton::clicked, this, [this] { BntScreenRecorderClick(); });
    connect(BntMagnifier, &QToolButton::clicked, this, [this] { MagnifierMenuClick(BntMagnifier); });
    connect(BntPicker, &QToolButton::clicked, this, [this] { PickColorMenuClick(BntPicker); });
    connect(BntRuler, &QToolButton::clicked, this, [this] { RulerMenuClick(); });

    // Each menu's state is decided as it opens (after the capture commands' own update).
    connect(RecentMenus[0], &QMenu::aboutToShow, this, [this] { BntOpenFilePopup(); });
    connect(RecentMenus[1], &QMenu::aboutToShow, this, [this] { OpenFileMenuPopup(); });
    connect(RecentMenus[2], &QMenu::aboutToShow, this, [this] { OpenFileinEditor1Click(); });
    connect(OutputMenuList, &QMenu::aboutToShow, this, [this] { OutputListPopup(); });
    connect(SettingsMenuList, &QMenu::aboutToShow, this, [this] { UpdateLauncherItems(); });
    connect(TrayMenu, &QMenu::aboutToShow, this, [this] { TrayMenuPopup(); });
    if (QMenu *sub = OutputDestination1 ? OutputDestination1->menu() : nullptr)
        connect(sub, &QMenu::aboutToShow, this, [this] { TrayMenuPopup(); });

    // A menu button keeps its hover look when the pointer left it while its menu was up
    // (the menu had the pointer): it goes as the menu closes.
    for (QToolButton *b : {BntOpenFile, OutputList, BntSettings})
        connect(b->menu(), &QMenu::aboutToHide, b, [b] {
            QTimer::singleShot(0, b, [b] {
                if (b->rect().contains(b->mapFromGlobal(QCursor::pos())))
                    return;
                b->setAttribute(Qt::WA_UnderMouse, false);
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(b, &leave);
                b->update();
            });
        });

    UpdateOutputMenu();
    UpdateLauncherItems();
    // Hooks set right after the panel is made count from the first idle moment on.
    QTimer::singleShot(0, this, [this] { UpdateLauncherItems(); });
}

void TMainPanel::UpdateLauncherItems()
{
    const auto allow = [](std::initializer_list<QAction *> items, bool on) {
        for (QAction *a : items)
            if (a)
                a->setEnabled(on);
    };
    allow({SettingsMenu, Settings1}, bool(MakeSettingsDialog));
    allow({CaptionMenu, CaptionPopup}, bool(MakeCaptionSettings));
    allow({EffectsMenu, EffectsPopup}, bool(MakeEdgeSettings));
    allow({IncludeMouseMenu, IncludeMousePopup, PrevEditorMenu, PrevEditorPopup}, true);
    allow({MenuHelp, MenuTutorial, AboutMenu}, true);
    // Without the recorder beside the program its command is off, and its tip says why.
    const bool recorder = RecorderPresent();
    allow({ScreenRecorderMenu, ScreenRecorder1}, recorder);
    const QString recorderTip = recorder ? QStringLiteral("屏幕录像机")
                                         : QStringLiteral("屏幕录像机\n") + QString::fromUtf8(kRecorderMissingTip);
    for (QAction *a : {ScreenRecorderMenu, ScreenRecorder1})
        if (a)
            a->setToolTip(recorder ? QString() : recorderTip);
    BntScreenRecorder->setToolTip(recorderTip);
    allow({MagnifierMenu, ScreenMagnifier1}, bool(MagnifierHook));
    allow({PickColorMenu, PickScreenColor1}, bool(ColorPickerHook));
    allow({RulerMenu, ScreenRuler1}, bool(MakeScreenRuler));
    allow({AcquireMenu, Acquire1}, bool(MakeScanBoard));
    allow({ConvertToPDFMenu, ConvertPDFfile1}, bool(MakeConvertToPDFWin));
    allow({OutputDestination1, OpenFileinEditor1, PanelToMainScreen}, true);
    for (int d = 0; d < 9; ++d) {
        const bool on = d <= 3 || EditorHasOutputCommand(OutputOfDestination(d));
        allow({DestinationMenu[d], DestinationPopup[d]}, on);
    }
    BntScreenRecorder->setEnabled(recorder);
    BntMagnifier->setEnabled(bool(MagnifierHook));
    BntPicker->setEnabled(bool(ColorPickerHook));
    BntRuler->setEnabled(bool(MakeScreenRuler));
}

int TMainPanel::PanelMessage(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons)
{
    if (PanelMessageHook)
        return PanelMessageHook(text, type, buttons);
    return ShowMessageBox(text, type, buttons);
}

bool TMainPanel::PanelShellOpen(const QString &pathOrUrl)
{
    try {
        if (ShellOpenHook)
            return ShellOpenHook(pathOrUrl);
        return ShellOpen(this, pathOrUrl);
    } catch (...) {
        return false;
    }
}

bool TMainPanel::PanelShellOpen(const QString &pathOrUrl, const QString &noHandlerText)
{
    bool started = false;
    try {
        if (ShellOpenHook) {
            started = ShellOpenHook(pathOrUrl);
        } else {
            QPointer<TMainPanel> self = this;
            started = ShellOpen(this, pathOrUrl, [self, noHandlerText] {
                if (self)
                    self->PanelMessage(noHandlerText);
            });
        }
    } catch (...) {
        started = false;
    }
    if (!started)
        PanelMessage(noHandlerText);
    return started;
}

bool TMainPanel::RecorderPresent() const
{
    const QFileInfo program(RecorderProgramPath(Store.ProgramFolder));
    return program.isFile() && program.isExecutable();
}

// ---- Output destination ----------------------------------------------------------

void TMainPanel::SetDestination(int destination)
{
    Settings()->CaptureDestination = destination;
    UpdateOutputMenu();
}

void TMainPanel::UpdateOutputMenu()
{
    TProgramSettings &s = *Settings();
    if (s.CaptureDestination == 3 && !AutoOutputFolderUsable(s.AutoOutputFolder))
        s.CaptureDestination = 0;
    if (s.CaptureDestination == 8 && s.FTPServer.isEmpty())
        s.CaptureDestination = 0;
    QString ticked;
    for (int d = 0; d < 10; ++d) {
        const bool on = d == s.CaptureDestination;
        if (DestinationMenu[d]) {
            DestinationMenu[d]->setChecked(on);
            if (on)
                ticked = DestinationMenu[d]->text();
        }
        if (DestinationPopup[d])
            DestinationPopup[d]->setChecked(on);
    }
    if (IsReady)
        SaveSettings();
    const QString caption = QStringLiteral("输出");
    OutputList->setToolTip(ticked.isEmpty() ? caption : caption + QStringLiteral(" -> ") + ticked);
}

void TMainPanel::ToAutoSaveMenuClick()
{
    try {
        if (AutoOutputFolderUsable(Settings()->AutoOutputFolder)) {
            SetDestination(3);
            return;
        }
        PanelMessage(QString::fromUtf8(kAutoSaveFolderText));
        ShowSettingsDialog(1);
        if (AutoOutputFolderUsable(Settings()->AutoOutputFolder))
            SetDestination(3);
        else
            UpdateOutputMenu(); // the clicked item's tick goes back to the old destination
    } catch (...) {
    }
}

bool TMainPanel::CheckFTPServer()
{
    if (!Settings()->FTPServer.trimmed().isEmpty())
        return true;
    {
        TEditorModalFlag flag;
        PanelMessage(QString::fromUtf8(kFTPServerText));
    }
    ShowSettingsDialog(2);
    return !Settings()->FTPServer.trimmed().isEmpty();
}

void TMainPanel::ToFTPMenuClick()
{
    try {
        if (CheckFTPServer())
            SetDestination(8);
        else
            UpdateOutputMenu();
    } catch (...) {
    }
}

void TMainPanel::OutputListPopup()
{
    UpdateLauncherItems();
    UpdateOutputMenu();
    const TProgramSettings &s = *Settings();
    const bool effects = EffectsTicked(s);
    EffectsMenu->setChecked(effects);
    CaptionMenu->setChecked(s.UseCaption);
    IncludeMouseMenu->setChecked(s.DisplayMouseCursor);
    PrevEditorMenu->setEnabled(!DestinationMenu[0]->isChecked() && !DestinationMenu[9]->isChecked());
    PrevEditorMenu->setChecked(s.PreviewInEditor);
}

void TMainPanel::TrayMenuPopup()
{
    UpdateLauncherItems();
    UpdateOutputMenu();
    const TProgramSettings &s = *Settings();
    MinimizeMenu->setText(PanelShown() ? QStringLiteral("最小化") : QStringLiteral("恢复"));
    MinimizeMenu->setVisible(!Busy);

    const bool editorVisible = EditorWin && EditorWin->isVisible();
    const bool a = !((Busy && !EditorWin) || (editorVisible && EditorHasModalDialog()));
    // A capture command not built yet stays disabled whatever the state says; with an
    // editor up the command is the editor's own.
    for (int i = 0; i < 7; ++i)
        if (QAction *item = TrayCaptureItems[i])
            item->setEnabled(item->isEnabled() && a &&
                             (!editorVisible || EditorHasCaptureCommand(TCaptureMode(i))));
    if (LastCapture1)
        LastCapture1->setEnabled(LastCapture1->isEnabled() && a &&
                                 (!editorVisible || EditorHasCaptureCommand(TCaptureMode::Repeat)));
    OpenFileinEditor1->setEnabled(a);

    for (QAction *item : {PickScreenColor1, ScreenMagnifier1, ScreenRuler1, ScreenRecorder1, Acquire1,
                          ConvertPDFfile1, OutputDestination1, PanelToMainScreen})
        item->setEnabled(item->isEnabled() && !Busy);

    const bool effects = EffectsTicked(s);
    EffectsPopup->setChecked(effects);
    CaptionPopup->setChecked(s.UseCaption);
    IncludeMousePopup->setChecked(s.DisplayMouseCursor);
    PrevEditorPopup->setEnabled(!DestinationPopup[0]->isChecked());
    PrevEditorPopup->setChecked(s.PreviewInEditor);

    Settings1->setEnabled(Settings1->isEnabled() && !SkinDialogUp);
}

void TMainPanel::IncludeMouseMenuClick()
{
    Settings()->DisplayMouseCursor = !Settings()->DisplayMouseCursor;
    IncludeMouseMenu->setChecked(Settings()->DisplayMouseCursor);
    IncludeMousePopup->setChecked(Settings()->DisplayMouseCursor);
}

void TMainPanel::PrevEditorMenuClick()
{
    Settings()->PreviewInEditor = !Settings()->PreviewInEditor;
    PrevEditorMenu->setChecked(Settings()->PreviewInEditor);
    PrevEditorPopup->setChecked(Settings()->PreviewInEditor);
}

// ---- Launched windows ------------------------------------------------------------

int TMainPanel::RunLaunched(QWidget *window, bool ownTaskbarEntry)
{
    if (!window)
        return 0;
    if (OnX11()) {
        // The manager reads the taskbar state once the window is mapped.
        QPointer<QWidget> w = window;
        QTimer::singleShot(0, window, [w, ownTaskbarEntry] {
            if (w && w->isVisible())
                x11::SetWindowSkipTaskbar(x11::TWindowHandle(w->winId()), !ownTaskbarEntry);
        });
    }
    if (auto *dialog = qobject_cast<QDialog *>(window))
        return dialog->exec();
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    QEventLoop loop;
    QPointer<QWidget> guard = window;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&loop, guard] {
        // A window that hides for a while on purpose (the ruler while it measures on a
        // frozen screen) says so, and is still running.
        if (!guard || (!guard->isVisible() && !guard->property("HiddenForAWhile").toBool()))
            loop.quit();
    });
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    poll.start(50);
    loop.exec();
    return 0;
}

void TMainPanel::ShowSettingsDialog(int page)
{
    if (!MakeSettingsDialog)
        return;
    try {
        const bool idle = !Busy;
        TBusyScope busy(Busy);
        TEditorModalFlag flag;
        std::unique_ptr<QDialog> dialog(MakeSettingsDialog(DialogOwner(), page));
        RunLaunched(dialog.get(), idle);
    } catch (...) {
    }
}

void TMainPanel::CaptionMenuClick()
{
    RunSettingsWindow(MakeCaptionSettings);
}

void TMainPanel::EffectsMenuClick()
{
    RunSettingsWindow(MakeEdgeSettings);
}

void TMainPanel::RunSettingsWindow(const std::function<QDialog *(QWidget *owner)> &make)
{
    if (!make)
        return;
    try {
        const bool idle = !Busy;
        TBusyScope busy(Busy);
        std::unique_ptr<QDialog> dialog(make(this));
        RunLaunched(dialog.get(), idle);
    } catch (...) {
    }
    OutputListPopup();
}

void TMainPanel::AboutMenuClick()
{
    try {
        const bool idle = !Busy;
        TBusyScope busy(Busy);
        TAboutWindow about(DialogOwner());
        RunLaunched(&about, idle);
    } catch (...) {
    }
}

void TMainPanel::MenuHelpClick()
{
    const QString help = AddTrailingBackslash(Store.ProgramFolder) + QString::fromLatin1(kHelpFileName);
    if (!QFileInfo(help).isFile()) {
        PanelMessage(FileMissingText(help));
        return;
    }
    PanelShellOpen(help, QString::fromUtf8(kNoHelpViewerText));
}

void TMainPanel::MenuTutorialClick()
{
    const QString address = QString::fromLatin1(kTutorialAddress);
    PanelShellOpen(address, QString::fromUtf8(kNoBrowserText) + address);
}

void TMainPanel::ExitMenuClick()
{
    ExitRequested = true;
    close();
    ExitRequested = false;
}

void TMainPanel::BntScreenRecorderClick()
{
    const QString file = FileToOpen;
    FileToOpen.clear();
    try {
        if (!(WinVersion == 6 || WinVersion == 7 || WinVersion == -1)) {
            PanelMessage(QString::fromUtf8(kRecorderIncompatibleText));
            return;
        }
        // No recorder beside the program: nothing to hide the panel for. The command is
        // off then; a dropped recording still arrives here, and is told what is missing.
        if (!RecorderPresent()) {
            PanelMessage(FileMissingText(RecorderProgramPath(Store.ProgramFolder)));
            return;
        }
    } catch (...) {
        return;
    }
    Busy = true;
    try {
        const bool wasVisible = PanelShown();
        const QRect bounds = geometry();
        const QPoint centre = frameGeometry().center();
        const int monitor = MonitorIndexOfPoint(centre.x(), centre.y());
        if (OnX11() && isVisible())
            x11::SetWindowAbove(x11::TWindowHandle(winId()), false);
        hide();
        setGeometry(bounds);
        TrayIcon1->hide();
        IsReady = false;
        try {
            RunScreenRecorder(Store.ProgramFolder, monitor, file);
        } catch (...) {
        }
        IsReady = true;
        TrayIcon1->show();
        if (wasVisible) {
            ShowPanel();
            ReassertPanelTopmost();
        } else {
            HidePanelForCapture(false, true);
        }
    } catch (...) {
        IsReady = true;
    }
    RulerWin = nullptr;
    Busy = false;
    RestartIdleTimer();
}

// ---- Screen tools and document windows -------------------------------------------

void TMainPanel::MagnifierMenuClick(QObject *sender)
{
    if (!MagnifierHook)
        return;
    try {
        if (sender && sender == ScreenMagnifier1)
            WaitForMenuToClose();
        Busy = true;
        const bool wasVisible = PanelShown();
        const QPoint mouse = GetCursorPointOrZero();
        HidePanelForCapture(false, ByHotKey);
        RememberForegroundWindow();
        RunMagnifier();
        // The pointer is nudged so that what lies under it learns where it is again.
        const bool nudged = GetCursorPointOrZero() == mouse;
        if (nudged)
            QCursor::setPos(mouse + QPoint(1, 1));
        if (wasVisible) {
            ShowPanel();
            if (nudged)
                QCursor::setPos(mouse);
        }
    } catch (...) {
    }
    Busy = false;
    LoadCustomCursors();
    RestoreForegroundWindow();
    RestartIdleTimer();
}

void TMainPanel::RunMagnifier()
{
    if (MagnifierHook)
        MagnifierHook(*this);
}

void TMainPanel::PickColorMenuClick(QObject *sender)
{
    if (!ColorPickerHook)
        return;
    try {
        if (sender && sender == PickScreenColor1)
            WaitForMenuToClose();
        Busy = true;
        const bool wasVisible = PanelShown();
        HidePanelForCapture(false, ByHotKey);
        RememberForegroundWindow();
        RunColorPicker();
        if (wasVisible)
            ShowPanel();
    } catch (...) {
    }
    Busy = false;
    RestoreForegroundWindow();
    RestartIdleTimer();
}

void TMainPanel::RunColorPicker()
{
    if (ColorPickerHook)
        ColorPickerHook(*this);
}

void TMainPanel::RulerMenuClick()
{
    if (!MakeScreenRuler)
        return;
    Busy = true;
    try {
        const bool wasVisible = PanelShown();
        const QRect bounds = geometry();
        if (OnX11() && isVisible())
            x11::SetWindowAbove(x11::TWindowHandle(winId()), false);
        hide();
        setGeometry(bounds);
        std::unique_ptr<QWidget> ruler(MakeScreenRuler(this));
        RulerWin = ruler.get();
        RunLaunched(ruler.get(), true);
        ruler.reset();
        if (wasVisible)
            ShowPanel();
        else
            HidePanelForCapture(false, true);
    } catch (...) {
    }
    RulerWin = nullptr;
    Busy = false;
    RestartIdleTimer();
}

void TMainPanel::ConvertToPDFMenuClick()
{
    if (MakeConvertToPDFWin)
        RunDocumentWindow(*this, MakeConvertToPDFWin, [this](QWidget *w, bool own) { return RunLaunched(w, own); });
}

void TMainPanel::AcquireMenuClick()
{
    if (MakeScanBoard)
        RunDocumentWindow(*this, MakeScanBoard, [this](QWidget *w, bool own) { return RunLaunched(w, own); });
}

// ---- Pictures into a new editor --------------------------------------------------

void TMainPanel::RunNewEditor(const std::function<bool(TMainWin &)> &fill, bool clearCaptureState, bool hideFirst)
{
    if (clearCaptureState) {
        ResetCaptionState();
        ClearClipRegions();
    }
    Busy = true;
    const bool wasVisible = PanelShown();
    try {
        if (hideFirst && wasVisible) {
            hide();
            QThread::msleep(100);
        }
        auto win = std::make_unique<TMainWin>(*Settings());
        EditorWin = win.get();
        const bool loaded = fill(*win);
        if (!hideFirst && wasVisible) {
            hide();
            QThread::msleep(100);
        }
        if (loaded)
            ShowEditorModal();
        win.reset();
    } catch (...) {
    }
    EditorWin = nullptr;
    if (wasVisible)
        ShowPanel();
    Busy = false;
    LoadCustomCursors();
    RestartIdleTimer();
}

void TMainPanel::BrowseFileMenuClick()
{
    if (!EditorOpenCommand)
        return;
    try {
        if (EditorWin) {
            if (TMainWin *win = PanelEditor(EditorWin); win && !EditorHasModalDialog())
                EditorOpenCommand(*win);
            return;
        }
        RunNewEditor([this](TMainWin &win) { return EditorOpenCommand(win); }, false, false);
    } catch (...) {
    }
}

void TMainPanel::PasteFromClipboardMenuClick()
{
    if (!EditorPasteCommand)
        return;
    try {
        if (EditorWin) {
            if (TMainWin *win = PanelEditor(EditorWin); win && !EditorHasModalDialog())
                EditorPasteCommand(*win);
            return;
        }
        RunNewEditor(
            [this](TMainWin &win) {
                if (EditorPasteCommand(win))
                    return true;
                BringApplicationToFront();
                return false;
            },
            true, true);
    } catch (...) {
    }
}

void TMainPanel::OpenRecentFile(int tag)
{
    try {
        if (EditorWin) {
            if (TMainWin *win = PanelEditor(EditorWin); win && EditorOpenRecent && !EditorHasModalDialog())
                EditorOpenRecent(*win, tag);
            return;
        }
        if (tag == -1) {
            if (PanelMessage(MyStringCollection->S02, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) ==
                QMessageBox::Yes)
                ClearRecentFiles();
            return;
        }
        if (tag < 0 || tag >= RecentFiles.size())
            return;
        const QString path = RecentFiles[tag];
        const QFileInfo info(path);
        if (info.suffix().toUpper() == QLatin1String("PDF")) {
            PanelShellOpen(path);
            return;
        }
        if (!info.isFile()) {
            TBusyScope busy(Busy);
            PanelMessage(FileMissingText(path));
            return;
        }
        RunNewEditor(
            [this, path](TMainWin &win) {
                win.EditorFrame->Pic->Clear();
                win.EditorFrame->LoadImageFile(path);
                if (!win.EditorFrame->Pic->IsEmpty())
                    return true;
                BringApplicationToFront();
                PanelMessage(QStringLiteral("无法识别的格式！"));
                return false;
            },
            true, true);
    } catch (...) {
    }
}

// ---- Recent files ----------------------------------------------------------------

void TMainPanel::AddRecentFile(const QString &path)
{
    Settings()->LastestFileName = path;
    AddRecentFileTo(RecentFiles, path, Settings()->KeepRecentFiles);
}

void TMainPanel::LoadRecentFiles()
{
    RecentFiles = RecentFilesOf(*Settings());
}

void TMainPanel::StoreRecentFiles()
{
    StoreRecentFilesIn(RecentFiles, *Settings());
}

void TMainPanel::ClearRecentFiles()
{
    RecentFiles.clear();
    Settings()->lastSaveAsPath.clear();
}

namespace {

// The open and paste items and the recent items of one of the three menus.
void UpdateOpenFileMenu(TMainPanel &p, int which)
{
    const bool editorOpen = bool(p.EditorWin);
    RebuildRecentMenu(p.RecentMenus[which], p.RecentMenuCache[which], p.RecentFiles, p.Settings()->KeepRecentFiles,
                      p.MyStringCollection->S01, [&p](int tag) { p.OpenRecentFile(tag); });
    p.OpenFileItems[which]->setEnabled(bool(p.EditorOpenCommand));
    p.PasteItems[which]->setEnabled(bool(p.EditorPasteCommand) && ClipboardHasImage());
    // With an editor window open its own recent handling answers these.
    const QList<QAction *> items = p.RecentMenus[which]->actions();
    for (int i = 3; i < items.size(); ++i)
        items[i]->setEnabled(!editorOpen || bool(p.EditorOpenRecent));
}

} // namespace

void TMainPanel::BntOpenFilePopup()
{
    UpdateOpenFileMenu(*this, 0);
}

void TMainPanel::OpenFileMenuPopup()
{
    UpdateOpenFileMenu(*this, 1);
}

void TMainPanel::OpenFileinEditor1Click()
{
    UpdateOpenFileMenu(*this, 2);
    QString shown;
    if (EditorWin && EditorWin->isVisible())
        if (TMainWin *win = PanelEditor(EditorWin); win && win->EditorFrame)
            shown = win->EditorFrame->FileName;
    TickRecentItem(RecentMenus[2], RecentFiles, shown);
}
