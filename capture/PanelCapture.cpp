// The capture road of the panel: the commands, the drivers of the modes that need no
// overlay, the repeat of the last capture, and the routing of the finished picture.

#include "shell/MainPanel.h"

#include "capture/CaptionBand.h"
#include "capture/CaptureRouting.h"
#include "capture/CommentSettings.h"
#include "capture/EditorCapture.h"
#include "capture/MultilineInput.h"
#include "capture/MyWinObject.h"
#include "capture/Regrab.h"
#include "capture/ScopedValue.h"
#include "editor/EdgeSettings.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "platform/sound/WaveSound.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/WindowInfo.h"
#include "shell/KorvexUtils.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QThread>
#include <QToolButton>

namespace {

const QString kGrabFailedText = QStringLiteral("无法读取屏幕图像，本次捕捉已取消。");
const QString kEditorFailedText = QStringLiteral("无法将捕捉的图像放入编辑器，本次捕捉已取消。");

// Busy and the panel are put back on every way out of a capture, also when a step
// throws: whatever the routing did not finish is finished here.
class TCaptureRun {
public:
    explicit TCaptureRun(TMainPanel &panel) : Panel_(panel)
    {
        Panel_.Busy = true;
        Panel_.PanelWasVisible = Panel_.PanelShown();
    }
    ~TCaptureRun()
    {
        if (!Panel_.Busy && !Panel_.CaptureEditor)
            return;
        try {
            Panel_.EditorWin = nullptr;
            Panel_.CaptureEditor.reset();
        } catch (...) {
        }
        try {
            if (Panel_.PanelWasVisible)
                Panel_.ShowPanel();
            Panel_.RestoreForegroundWindow();
        } catch (...) {
        }
        Panel_.Busy = false;
        try {
            Panel_.LoadCustomCursors();
            Panel_.RestartIdleTimer();
        } catch (...) {
        }
    }
    TCaptureRun(const TCaptureRun &) = delete;
    TCaptureRun &operator=(const TCaptureRun &) = delete;

private:
    TMainPanel &Panel_;
};

void Sleep(int ms)
{
    QThread::msleep(unsigned(ms));
}

// The panel is on an X desktop (not on an off-screen test platform): only then are the
// desktop's windows its business.
bool OnDesktop()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The active window once none of ours has the focus any more (the window manager hands
// it on when our window hides); 0 when it stays with ours or goes nowhere.
x11::TWindowHandle ForeignForegroundWindow()
{
    auto ours = [](x11::TWindowHandle w) {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->internalWinId() && x11::TWindowHandle(t->internalWinId()) == w)
                return true;
        return false;
    };
    for (int waited = 0;; waited += 20) {
        const x11::TWindowHandle w = x11::GetForegroundWindow();
        if (w && !ours(w))
            return w;
        if (waited >= 1000)
            return 0;
        QCoreApplication::processEvents();
        Sleep(20);
    }
}

} // namespace

// ---- Commands ---------------------------------------------------------------------

void TMainPanel::BntActiveWindowClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::ActiveWindow, sender, CaptureActiveWindow1, [this] { CaptureActiveWindow(); },
                      true);
}

void TMainPanel::BntFullScreenClick(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::FullScreen, sender, CaptureFullScreen1, [this] { CaptureFullScreen(); }, true);
}

void TMainPanel::LastCapture1Click(QObject *sender)
{
    RunCaptureCommand(TCaptureMode::Repeat, sender, LastCapture1, [this] { RepeatLastCapture(); }, true);
}

void TMainPanel::RunCaptureCommand(TCaptureMode mode, QObject *sender, QAction *trayItem,
                                   const std::function<void()> &driver, bool withoutOverlay)
{
    try {
        RefreshMonitorList();
    } catch (...) {
    }
    const bool repeat = mode == TCaptureMode::Repeat;
    if (!repeat && sender && sender == trayItem)
        WaitForMenuToClose();
    if (IsEditorActive()) {
        RunEditorCaptureCommand(mode);
        return;
    }
    if (Busy || !CaptureEditorReady)
        return;
    // The repeat does nothing at all unless the memo still fits the desktop and its windows.
    if (repeat && !LastCaptureInfo.CanRepeat(x11::GetDesktopRect()))
        return;
    TCaptureRun run(*this);
    try {
        ClearClipRegions();
        // A repeat keeps the caption state, so that the last caption can be offered again.
        if (!repeat)
            ResetCaptionState();
        HidePanelForCapture(false, false);
        WaitBeforeCapture();
        RememberForegroundWindow();
        driver();
        CapturedWithoutOverlay = withoutOverlay;
    } catch (...) {
        DropUnfinishedCapture();
    }
    AfterCapture();
}

void TMainPanel::InitCaptureCommands()
{
    // The caption settings and the edge and watermark dialogs behind the output menus.
    MakeCaptionSettings = [this](QWidget *owner) -> QDialog * { return new TCommentSettings(*this, owner); };
    MakeEdgeSettings = [this](QWidget *owner) -> QDialog * { return new TEdgeSettings(*Settings(), owner); };
    auto trayItem = [this](const QString &text) -> QAction * {
        if (!TrayMenu)
            return nullptr;
        for (QAction *a : TrayMenu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    CaptureActiveWindow1 = trayItem(QStringLiteral("捕捉活动窗口"));
    CaptureFullScreen1 = trayItem(QStringLiteral("捕捉整个屏幕"));
    LastCapture1 = trayItem(QStringLiteral("重复上次捕捉"));
    CaptureRectangleRegion1 = trayItem(QStringLiteral("捕捉矩形区域"));
    CaptureWindowObject1 = trayItem(QStringLiteral("捕捉窗口/对象"));
    CaptureScrollingWebPage1 = trayItem(QStringLiteral("捕捉滚动窗口"));
    CaptureFixedRegion1 = trayItem(QStringLiteral("捕捉固定区域"));
    CaptureFreehandRegion1 = trayItem(QStringLiteral("捕捉手绘区域"));
    if (BntActiveWindow)
        connect(BntActiveWindow, &QToolButton::clicked, this, [this] { BntActiveWindowClick(BntActiveWindow); });
    if (BntFullScreen)
        connect(BntFullScreen, &QToolButton::clicked, this, [this] { BntFullScreenClick(BntFullScreen); });
    if (CaptureActiveWindow1)
        connect(CaptureActiveWindow1, &QAction::triggered, this,
                [this] { BntActiveWindowClick(CaptureActiveWindow1); });
    if (CaptureFullScreen1)
        connect(CaptureFullScreen1, &QAction::triggered, this, [this] { BntFullScreenClick(CaptureFullScreen1); });
    if (LastCapture1)
        connect(LastCapture1, &QAction::triggered, this, [this] { LastCapture1Click(LastCapture1); });
    if (BntRectangle)
        connect(BntRectangle, &QToolButton::clicked, this, [this] { BntRectangleClick(BntRectangle); });
    if (CaptureRectangleRegion1)
        connect(CaptureRectangleRegion1, &QAction::triggered, this,
                [this] { BntRectangleClick(CaptureRectangleRegion1); });
    if (BntWindowObject)
        connect(BntWindowObject, &QToolButton::clicked, this, [this] { BntWindowObjectClick(BntWindowObject); });
    if (CaptureWindowObject1)
        connect(CaptureWindowObject1, &QAction::triggered, this,
                [this] { BntWindowObjectClick(CaptureWindowObject1); });
    if (BntWeb)
        connect(BntWeb, &QToolButton::clicked, this, [this] { BntWebClick(BntWeb); });
    if (CaptureScrollingWebPage1)
        connect(CaptureScrollingWebPage1, &QAction::triggered, this,
                [this] { BntWebClick(CaptureScrollingWebPage1); });
    if (BntFixed)
        connect(BntFixed, &QToolButton::clicked, this, [this] { BntFixedClick(BntFixed); });
    if (CaptureFixedRegion1)
        connect(CaptureFixedRegion1, &QAction::triggered, this, [this] { BntFixedClick(CaptureFixedRegion1); });
    if (BntFreehand)
        connect(BntFreehand, &QToolButton::clicked, this, [this] { BntFreehandClick(BntFreehand); });
    if (CaptureFreehandRegion1)
        connect(CaptureFreehandRegion1, &QAction::triggered, this,
                [this] { BntFreehandClick(CaptureFreehandRegion1); });
    if (TrayMenu)
        connect(TrayMenu, &QMenu::aboutToShow, this, [this] { UpdateCaptureCommands(); });
    UpdateCaptureCommands();
    // Their hot keys: the panel's command, or the editor's own while an editor is up.
    SetHotKeyCommand(
        1, [this](QObject *s) { BntActiveWindowClick(s); },
        [] { RunEditorCaptureCommand(TCaptureMode::ActiveWindow); });
    SetHotKeyCommand(
        2, [this](QObject *s) { BntWindowObjectClick(s); },
        [] { RunEditorCaptureCommand(TCaptureMode::WindowObject); });
    SetHotKeyCommand(
        3, [this](QObject *s) { BntRectangleClick(s); }, [] { RunEditorCaptureCommand(TCaptureMode::Rectangle); });
    SetHotKeyCommand(
        4, [this](QObject *s) { BntFreehandClick(s); }, [] { RunEditorCaptureCommand(TCaptureMode::Freehand); });
    SetHotKeyCommand(
        5, [this](QObject *s) { BntFullScreenClick(s); }, [] { RunEditorCaptureCommand(TCaptureMode::FullScreen); });
    SetHotKeyCommand(
        6, [this](QObject *s) { BntWebClick(s); }, [] { RunEditorCaptureCommand(TCaptureMode::Scrolling); });
    SetHotKeyCommand(
        10, [this](QObject *s) { BntFixedClick(s); }, [] { RunEditorCaptureCommand(TCaptureMode::Fixed); });
    SetHotKeyCommand(
        11, [this](QObject *s) { LastCapture1Click(s); }, [] { RunEditorCaptureCommand(TCaptureMode::Repeat); });
    InitScreenTools();
}

void TMainPanel::UpdateCaptureCommands()
{
    const bool on = CaptureEditorReady;
    for (QToolButton *b : {BntActiveWindow, BntFullScreen, BntRectangle, BntWindowObject, BntWeb, BntFixed, BntFreehand})
        if (b)
            b->setEnabled(on);
    for (QAction *a : {CaptureActiveWindow1, CaptureFullScreen1, CaptureRectangleRegion1, CaptureWindowObject1,
                       CaptureScrollingWebPage1, CaptureFixedRegion1, CaptureFreehandRegion1})
        if (a)
            a->setEnabled(on);
    if (LastCapture1) {
        bool repeatable = false;
        try {
            repeatable = on && LastCaptureInfo.CanRepeat(x11::GetDesktopRect());
        } catch (...) {
        }
        LastCapture1->setEnabled(repeatable);
    }
}

void TMainPanel::ShowCaptureMessage(const QString &text)
{
    if (CaptureMessageHook) {
        CaptureMessageHook(text);
        return;
    }
    ShowMessageBox(text, QMessageBox::Warning);
}

// ---- Pipeline services ------------------------------------------------------------

bool TMainPanel::IsEditorActive() const
{
    return EditorWin && EditorWin->isVisible() && !EditorHasModalDialog();
}

void TMainPanel::WaitForMenuToClose()
{
    QCoreApplication::processEvents();
    Sleep(150);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void TMainPanel::HidePanelForCapture(bool force, bool quick)
{
    try {
        const x11::TRect desk = x11::GetDesktopRect();
        LargeDesktop = (WinVersion > 5 || WinVersion == -1) && int64_t(desk.Width()) * desk.Height() >= 1920000;
    } catch (...) {
    }
    const bool shown = PanelShown();
    if (shown || QApplication::activeWindow() || force) {
        try {
            if (shown) {
                for (QToolButton *b : {OutputList, BntSettings, BntOpenFile})
                    if (b && b->menu() && b->menu()->isVisible())
                        b->menu()->close();
            }
            hide();
            Sleep(50);
            QCoreApplication::processEvents();
            PumpMessages(5);
            // The windows beneath repaint what the panel covered before the grab.
            Sleep(quick ? 50 : 200);
            PumpMessages(5);
        } catch (...) {
        }
    } else {
        PumpMessages(5);
        Sleep(150);
        PumpMessages(5);
    }
}

void TMainPanel::WaitBeforeCapture()
{
    const int d = Settings()->DelayBeforeCapture;
    if (d <= 0)
        return;
    if (d > 1 && Settings()->AudioNotification && HasWaveOutDevice()) {
        for (int i = 1; i <= d; ++i) {
            Sleep(600);
            PlayNotifySound(i == d ? 2 : 1);
            Sleep(350);
        }
        return;
    }
    Sleep(d * 1000);
}

void TMainPanel::RememberForegroundWindow()
{
    try {
        PrevForegroundWnd = OnDesktop() ? x11::GetForegroundWindow() : 0;
    } catch (...) {
        PrevForegroundWnd = 0;
    }
}

void TMainPanel::RestoreForegroundWindow()
{
    try {
        const auto own = x11::TWindowHandle(winId());
        if (PrevForegroundWnd && PrevForegroundWnd != own && x11::IsWindow(PrevForegroundWnd))
            x11::ActivateWindow(PrevForegroundWnd);
    } catch (...) {
    }
    if (PanelShown())
        ReassertPanelTopmost();
}

void TMainPanel::ReassertPanelTopmost()
{
    PlacePanelTopmost();
}

void TMainPanel::ActivateByCornerClick()
{
    if (!OnDesktop())
        return;
    try {
        const std::vector<x11::TMonitorInfo> mons = x11::GetMonitors();
        if (mons.empty())
            return;
        const x11::TRect m = mons.front().Bounds;
        QWidget corner(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                    Qt::X11BypassWindowManagerHint);
        corner.setGeometry(m.Right - 2, m.Bottom - 2, 2, 2);
        corner.show();
        corner.raise();
        ClickToActivate(&corner, false);
        corner.hide();
    } catch (...) {
    }
}

void TMainPanel::AfterCapture()
{
    if (CaptureEditor) {
        if (NeedsCornerClick(CapturedWithoutOverlay, Settings()->CaptureDestination))
            ActivateByCornerClick();
        EditorTimerTimer();
        return;
    }
    if (PanelWasVisible) {
        ShowPanel();
        RestoreForegroundWindow();
    }
    Busy = false;
    LoadCustomCursors();
    RestartIdleTimer();
}

namespace {

bool CopyPictureToClipboard(const TPxBitmap &picture)
{
    QClipboard *c = QGuiApplication::clipboard();
    const QImage image = PxToQImage(picture);
    if (!c || image.isNull())
        return false;
    c->setImage(image);
    return true;
}

} // namespace

void TMainPanel::EditorTimerTimer()
{
    if (!CaptureEditor)
        return;
    // A routing already under way (messages pumped during an output) finishes itself.
    if (EditorTimerTag == 1)
        return;
    OutputFolderOpened = false;
    OpenAfterOutput.clear();
    TProgramSettings &s = *Settings();
    int destination = s.CaptureDestination;
    {
        TScopedValue<int> guard(EditorTimerTag, 1);
        try {
            TCaptureEditor &ed = *CaptureEditor;
            auto available = [&ed](TCaptureOutput o) {
                // The clipboard is done here until the editor has its command.
                return ed.HasOutput(o) || o == TCaptureOutput::Clipboard;
            };
            auto previewAvailable = [&ed](TCaptureOutput o) { return ed.HasOutput(o); };
            const bool folderUsable = destination != 3 || AutoOutputFolderUsable(s.AutoOutputFolder);
            TCaptureRoute r = RouteCapture(destination, s.PreviewInEditor, CapturedWithoutOverlay, folderUsable,
                                           s.PreviewInEditor ? std::function<bool(TCaptureOutput)>(previewAvailable)
                                                             : std::function<bool(TCaptureOutput)>(available));
            if (r.SwitchToEditor) {
                s.CaptureDestination = 0;
                destination = 0;
                SaveSettings();
            }
            if (r.BringForward)
                BringApplicationToFront();
            if (r.Preview)
                ed.SetPreviewDestination(r.Preview);
            switch (r.Output) {
            case TCaptureOutput::Editor:
                ShowEditorModal();
                break;
            case TCaptureOutput::Clipboard:
                if (ed.HasOutput(r.Output))
                    ed.RunOutput(r.Output, this);
                else if (!ed.Picture() || !CopyPictureToClipboard(*ed.Picture())) {
                    ShowCaptureMessage(QStringLiteral("无法将图像复制到剪贴板。"));
                    ShowEditorModal();
                }
                break;
            case TCaptureOutput::AutoSave:
            case TCaptureOutput::Word:
            case TCaptureOutput::PowerPoint:
            case TCaptureOutput::FTP:
                // A failed automatic save or send does not lose the picture: it stays in
                // the editor to be saved or sent by hand (the output has told why).
                if (!ed.RunOutput(r.Output, this))
                    ShowEditorModal();
                break;
            case TCaptureOutput::Email:
                do {
                    BringApplicationToFront();
                    ed.RunOutput(r.Output, this);
                } while (ed.EmailFailed());
                break;
            default:
                ed.RunOutput(r.Output, this);
                break;
            }
        } catch (...) {
        }
    }
    bool outputDone = false;
    try {
        outputDone = CaptureEditor && CaptureEditor->OutputDone();
    } catch (...) {
    }
    EditorWin = nullptr;
    try {
        CaptureEditor.reset();
    } catch (...) {
    }
    if (PanelWasVisible) {
        if (destination == 5 || OutputFolderOpened) {
            try {
                PrevForegroundWnd = OnDesktop() ? x11::GetForegroundWindow() : 0;
            } catch (...) {
                PrevForegroundWnd = 0;
            }
        }
        ShowPanel();
    }
    Busy = false;
    LoadCustomCursors();
    // Word and PowerPoint hand over their window here; it comes back when minimised.
    if (outputDone && (destination == 6 || destination == 7) && PrevForegroundWnd &&
        x11::IsWindowMinimized(PrevForegroundWnd))
        x11::ActivateWindow(PrevForegroundWnd);
    if (!(OutputFolderOpened && !PanelWasVisible))
        RestoreForegroundWindow();
    ClearClipRegions();
    if (!OpenAfterOutput.isEmpty()) {
        ShellOpen(nullptr, OpenAfterOutput);
        OpenAfterOutput.clear();
    }
    RestartIdleTimer();
}

bool TMainPanel::HandOverToEditor(TPxBitmap &&bitmap)
{
    if (HostedCapture) {
        // The editor that hosts the capture takes it once shown again.
        HostedCapture->TakePicture(std::move(bitmap));
        return true;
    }
    TPxBitmap picture = std::move(bitmap);
    EditorWin = nullptr;
    CaptureEditor.reset();
    std::unique_ptr<TCaptureEditor> editor;
    try {
        editor = MakeCaptureEditor ? MakeCaptureEditor() : nullptr;
        if (editor && !editor->LoadCapture(picture, GetCaptureDPI()))
            editor.reset();
    } catch (...) {
        editor.reset();
    }
    picture.Free();
    if (!editor) {
        ShowCaptureMessage(kEditorFailedText);
        return false;
    }
    CaptureEditor = std::move(editor);
    EditorWin = CaptureEditor->Window();
    PlayNotifySound(0);
    return true;
}

void TMainPanel::ApplyAutoEffects(TPxBitmap &bitmap, bool force, bool noTornEdge)
{
    try {
        const TProgramSettings &s = *Settings();
        if (!force && !s.UseEffects)
            return;
        const bool torn = s.UseTornEdge && !noTornEdge;
        if (!(s.UseDropShadow || s.UseFrame || torn || s.UseFadeEdge || s.UseWatermark))
            return;
        bitmap.ConvertTo24Bit();
        const bool shadow = s.UseDropShadow;
        const bool watermark = s.UseWatermark && QFileInfo(s.WatermarkFile).isFile();
        ApplyEdgeEffects(bitmap, shadow ? s.DropShadowSize : 0, shadow ? s.DropShadowBlur : 0,
                         shadow ? std::clamp(s.DropShadowDark, 1, 10) : 8, torn ? s.TornEdgeSize : 0,
                         torn ? s.TornEdgeBorder : 0, true, s.UseFadeEdge ? s.FadeEdgeSize : 0,
                         s.UseFadeEdge ? s.FadeEdgeBorder : 0, EffectKeyColor, true,
                         watermark ? s.WatermarkFile : QString(), watermark ? s.WatermarkPos : 0,
                         watermark ? s.WatermarkX : 0, watermark ? s.WatermarkY : 0,
                         watermark ? std::clamp(s.WatermarkTrans, 1, 10) : 0, s.UseFrame ? s.FrameWidth : 0,
                         RGBFromTColor(s.FrameColor), &ClipRegions);
    } catch (...) {
    }
}

void TMainPanel::AskCaptionText(bool ownTaskbarButton, bool always, bool reuseLast)
{
    CaptionText.clear();
    CaptionAcceptedEmpty = false;
    const bool editorShown = EditorWin && EditorWin->isVisible();
    QThread::msleep(editorShown ? 50 : 150);
    TProgramSettings &s = *Settings();
    if (!s.UseCaption && !always)
        return;
    try {
        DiscardPendingInput();
        DiscardPendingKeys();
        // Without an owner window the dialog gets a taskbar entry of its own.
        TMyMultilineInput dlg(*this, ownTaskbarButton ? nullptr : this);
        dlg.OfferLastCaption = reuseLast;
        if (!always && s.NotAskForInput) {
            dlg.CaptionText->clear();
            dlg.Accepted = true;
        } else {
            if (CaptionInputHook)
                CaptionInputHook(dlg);
            dlg.exec();
        }
        if (dlg.Accepted) {
            CaptionText = dlg.Text();
            CaptionAcceptedEmpty = CaptionText.isEmpty();
        }
    } catch (...) {
        CaptionText.clear();
        CaptionAcceptedEmpty = false;
    }
}

void TMainPanel::StampCaption(TPxBitmap &bitmap, bool force)
{
    try {
        const TProgramSettings &s = *Settings();
        if ((!s.UseCaption && !force) || !HasCaptionAnswer())
            return;
        bitmap.ConvertTo24Bit();
        const QString info = CaptionInfoLine(s.CaptionComputerName, s.CaptionUsername, s.CaptionDateTime,
                                             QDateTime::currentDateTime());
        ResetCaptionState();
        CaptionBand.Text = CaptionText;
        CaptionBand.AtBottom = s.CaptionBottom;
        CaptionBand.HeightBefore = bitmap.Height();
        DrawCaptionBand(bitmap, info, CaptionText, ColorFromTColor(s.CaptionBorderColor),
                        ColorFromTColor(s.CaptionBKColor), s.CaptionBorderSize, s.CaptionSp, s.CaptionBottom,
                        CaptionSettingsFont(s), ColorFromTColor(s.CaptionFontColor), s.CaptionAlign);
        CaptionBand.HeightAfter = bitmap.Height();
        if (CaptionBand.HeightBefore >= CaptionBand.HeightAfter)
            ResetCaptionState();
    } catch (...) {
    }
}

// ---- Drivers ----------------------------------------------------------------------

void TMainPanel::CaptureFullScreen()
{
    try {
        TProgramSettings &s = *Settings();
        const bool all = s.CaptureMultiScreens;
        TPxBitmap bmp;
        x11::TRect m;
        const bool grabbed = all ? GrabDesktop(bmp, s.DisplayMouseCursor)
                                 : GrabCurrentMonitor(bmp, s.DisplayMouseCursor, m);
        if (!grabbed) {
            ShowCaptureMessage(kGrabFailedText);
            return;
        }
        const x11::TRect desk = x11::GetDesktopRect();
        LastCaptureInfo.RememberDesktopRect(desk);
        LastCaptureInfo.Kind = 2;
        if (!all && !m.IsEmpty() && m.Left >= desk.Left && m.Top >= desk.Top)
            LastCaptureInfo.Rect = {m.Left - desk.Left, m.Top - desk.Top, m.Right - desk.Left - 1,
                                    m.Bottom - desk.Top - 1};
        else
            LastCaptureInfo.Rect = {0, 0, desk.Width() - 1, desk.Height() - 1};
        LastCaptureInfo.Points.clear();
        if (s.UseCaption)
            AskCaptionText(true, false, false);
        EffectKeyColor = kEffectKeyColor;
        ApplyAutoEffects(bmp, false);
        StampCaption(bmp, false);
        HandOverToEditor(std::move(bmp));
    } catch (...) {
        DropUnfinishedCapture();
    }
}

void TMainPanel::CaptureActiveWindow()
{
    try {
        RefreshMonitorList();
        FrameMetric = -1;
        // From an editor: the window that has the focus once the editor is hidden. Its
        // memo stays as it was, so that a repeat repeats the capture before.
        const bool hosted = HostedCapture != nullptr;
        const x11::TWindowHandle w = hosted ? ForeignForegroundWindow() : x11::GetForegroundWindow();
        if (!w || w == x11::TWindowHandle(winId())) {
            CaptureFullScreen();
            return;
        }
        TProgramSettings &s = *Settings();
        if (!hosted) {
            LastCaptureInfo.RememberDesktopRect(x11::GetDesktopRect());
            LastCaptureInfo.Kind = 1;
            LastCaptureInfo.Window = x11::GetWindowIdentity(w);
            LastCaptureInfo.Points.clear();
        }
        TPxBitmap bmp;
        if (!GrabDesktop(bmp, s.DisplayMouseCursor)) {
            ShowCaptureMessage(kGrabFailedText);
            return;
        }
        bool composed = false;
        try {
            const TMyWinObject o = MakeWindowObject(w);
            TRGB key = kEffectKeyColor;
            composed = !o.Rect.IsEmpty() &&
                       ComposeShapedCapture(bmp, o.Rect, {o.Region}, ShapeFillColor(true), ClipRegions, &key);
            if (composed)
                EffectKeyColor = key;
        } catch (...) {
            composed = false;
        }
        if (!composed) {
            CaptureFullScreen();
            return;
        }
        if (s.UseCaption)
            AskCaptionText(true, false, false);
        ApplyAutoEffects(bmp, false);
        StampCaption(bmp, false);
        HandOverToEditor(std::move(bmp));
    } catch (...) {
        DropUnfinishedCapture();
    }
}

void TMainPanel::RepeatLastCapture()
{
    try {
        TProgramSettings &s = *Settings();
        TPxBitmap bmp;
        if (!GrabDesktop(bmp, s.DisplayMouseCursor)) {
            ShowCaptureMessage(kGrabFailedText);
            return;
        }
        switch (LastCaptureInfo.Kind) {
        case 1: RegrabLastWindow(bmp); break;
        case 2: ::RegrabRectangle(bmp, LastCaptureInfo.Rect); break;
        case 3: RegrabFreehand(bmp); break;
        case 4: RegrabWindowSet(bmp); break;
        case 5: RegrabRectangle(bmp); break;
        default: return;
        }
        // From an editor the save question comes first: no caption for a picture refused.
        if (HostedCapture && !HostedCapture->Confirm())
            return;
        if (s.UseCaption)
            AskCaptionText(true, false, true);
        EffectKeyColor = kEffectKeyColor;
        // A repeated freehand region never gets torn edges.
        ApplyAutoEffects(bmp, false, LastCaptureInfo.Kind == 3);
        StampCaption(bmp, false);
        HandOverToEditor(std::move(bmp));
    } catch (...) {
        DropUnfinishedCapture();
    }
}
