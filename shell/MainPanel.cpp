#include "shell/MainPanel.h"

#include "editor/FullScreenPreview.h"

#include "formats/dialogs/PDFOptionsWin.h"
#include "view/PicView.h"
#include "platform/sound/WaveSound.h"
#include "platform/x11/WindowState.h"
#include "platform/x11/WindowInfo.h"
#include "shell/KorvexUtils.h"
#include "shell/PanelGlyphs.h"
#include "shell/TrayAnimation.h"
#include "shell/PanelSkins.h"
#include "shell/SettingsWin.h"
#include "shell/WindowUtils.h"
#include "shell/XPHintWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cstdio>

#include <malloc.h>

TMainPanel *MainPanel = nullptr;

// The embedded sounds live in this static library; their registration must be named.
static void InitResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(sounds);
        Q_INIT_RESOURCE(editor); // the skins' style sheet draws its menu arrow from it
        return true;
    }();
    (void)done;
}

namespace {

const TNotifySound kNotifySounds[] = {
    {"ClickX", true, false},        {"WavBee", true, false},        {"WavBi", true, false},
    {"RecordResumeX", false, true}, {"RecordPauseX2", false, false}, {"RecordPauseX1", false, true},
};

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QRect DesktopRect()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry() : QRect(0, 0, 1024, 768);
}

QRect PrimaryRect()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// A flat 18x18 glyph button of the title strip.
QToolButton *TitleButton(QWidget *parent, const QIcon &icon, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(icon);
    b->setIconSize(QSize(12, 12));
    b->setFixedSize(18, 18);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

const TNotifySound *NotifySoundOf(int number)
{
    if (number < 0 || number >= int(std::size(kNotifySounds)))
        return nullptr;
    return &kNotifySounds[number];
}

const QSet<QString> &PanelImageExts()
{
    static const QSet<QString> exts = {".JPG", ".JPE", ".JPEG", ".BMP", ".GIF",
                                       ".TIF", ".TIFF", ".PNG", ".PCX", ".TGA"};
    return exts;
}

TPanelDropKind PanelDropKindOf(const QString &path, bool exists)
{
    if (!exists || path.isEmpty())
        return TPanelDropKind::Refused;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return TPanelDropKind::Refused;
    const QString ext = QLatin1Char('.') + suffix.toUpper();
    if (ext == QLatin1String(".PDF"))
        return TPanelDropKind::Pdf;
    if (ext == QLatin1String(".WMV"))
        return TPanelDropKind::ScreenRecording;
    if (PanelImageExts().contains(ext))
        return TPanelDropKind::Image;
    return TPanelDropKind::Refused;
}

// ---- Creation --------------------------------------------------------------------

TMainPanel::TMainPanel(const TProgramStart &start)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    InitResources();
    TXPHintWindow::Install();
    // The image I/O component's PDF options open the page setup.
    InstallPDFSetupHook();
    Clock.start();
    MainPanel = this;
    setObjectName(QStringLiteral("MainPanel"));
    setWindowTitle(QStringLiteral("Brisklane Capture"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The panel never takes the focus, and Qt shows tips only over the active window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::StrongFocus);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // 1-2: state, version, desktop size.
    IsReady = false;
    Busy = false;
    WinVersion = GetWindowsVersionCode();
    const QRect desk = DesktopRect();
    LargeDesktop = (WinVersion > 5 || WinVersion == -1) && int64_t(desk.width()) * desk.height() > 1919999;
    // 3: a file to open.
    if (start.Mode == TStartMode::OpenFile)
        StartupFile = start.StartupFile;
    // 6: extension lists.
    ImageExts = PanelImageExts();
    ImageAndPdfExts = ImageExts;
    ImageAndPdfExts.insert(QStringLiteral(".PDF"));
    // 7-8: settings.
    try {
        Store.ChooseSettingsFolders(DefaultSettingsFolderSources());
        Store.LoadSettings(DefaultRepairContext());
        Store.ReadAdditionalSettings();
    } catch (...) {
    }
    if (!Store.Settings)
        Store.Settings = std::make_unique<TProgramSettings>();
    Store.Settings->ApplyPanelRepairs();
    LoadRecentFiles();

    MyStringCollection = new TMyStringCollection30(this);
    MyStringCollection->S01 = QStringLiteral("清除历史");
    MyStringCollection->S02 = QStringLiteral("您确定要清除近期文件历史清单吗？");

    BuildWindow();
    BuildMenus();
    InitHotKeys();
    InitCaptureCommands();
    MakeSettingsDialog = [this](QWidget *owner, int page) { return MakeSettingsWin(*this, owner, page); };
    InitPanelMenus();
    // 9: skin and button bar; 11: placement.
    ApplySkin();
    LayoutButtonBar();
    PlaceAtCreation();

    // 13-14: a start file or a silent start keeps the panel off the screen for now. The
    // hot keys are not taken for a start file; what they could not take is told now,
    // or after a silent start once the panel has gone to the notification area.
    const bool silent = start.Mode == TStartMode::Silent;
    if (StartupFile.isEmpty()) {
        LastHotKeyFailure.clear();
        RegisterHotKeys(false);
        if (!silent && !LastHotKeyFailure.isEmpty()) {
            const QString text = LastHotKeyFailure;
            LastHotKeyFailure.clear();
            ShowMessageBox(text, QMessageBox::Information);
        }
    }
    StartUpTimer = new QTimer(this);
    StartUpTimer->setSingleShot(true);
    connect(StartUpTimer, &QTimer::timeout, this, [this] { StartUpTimerTimer(); });
    // 15: cursors, close buttons, drop target.
    LoadCustomCursors();
    UpdateCloseButtons();
    ByHotKey = false;
    DropFileTarget = new TDropFileTarget(this);
    DropFileTarget->Dragtypes = dtCopy | dtMove;
    DropFileTarget->GetDataOnEnter = true;
    DropFileTarget->ShowImage = true;
    DropFileTarget->OnEnter = [this](TDropTargetEvent &e) { DropFileTargetEnter(e); };
    DropFileTarget->OnDragOver = [this](TDropTargetEvent &e) { DropFileTargetDragOver(e); };
    DropFileTarget->OnDrop = [this](TDropTargetEvent &e) { DropFileTargetDrop(e); };
    try {
        DropFileTarget->Register(this);
    } catch (...) {
    }

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        SaveSettings();
        SessionEndSaveTime = Now();
    });

    // 16.
    IsReady = true;
    if (StartupFile.isEmpty() && !silent) {
        ShowPanel();
        RestartIdleTimer();
    } else {
        StartUpTimer->start(30);
    }
}

TMainPanel::~TMainPanel()
{
    try {
        UnregisterHotKeys();
    } catch (...) {
    }
    // Saved unless the session's end saved a moment ago.
    try {
        if (Now() - SessionEndSaveTime >= 30000)
            SaveSettings();
    } catch (...) {
    }
    // The editor goes before the settings and the external-editor list it reads.
    try {
        delete EditorWin.data();
    } catch (...) {
    }
    try {
        if (DropFileTarget)
            DropFileTarget->Unregister();
    } catch (...) {
    }
    DroppedStream.reset();
    try {
        Store.TextBoardSettings.reset();
        Store.ExPrograms.clear();
    } catch (...) {
    }
    if (TrayIcon1)
        TrayIcon1->hide();
    if (MainPanel == this)
        MainPanel = nullptr;
}

void TMainPanel::BuildWindow()
{
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(2);

    Panel1 = new QWidget(Panel2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    TitleImage = new QLabel(Panel1);
    TitleImage->setObjectName(QStringLiteral("TitleImage"));
    TitleImage->setMouseTracking(true);
    TitleImage->installEventFilter(this);
    BntMinimize = TitleButton(Panel1, PanelGlyph(TPanelGlyph::Minimize), QStringLiteral("最小化"));
    BntMinimize->setObjectName(QStringLiteral("BntMinimize"));
    BntClose = TitleButton(Panel1, PanelGlyph(TPanelGlyph::Close), QStringLiteral("退出"));
    BntClose->setObjectName(QStringLiteral("BntClose"));
    connect(BntMinimize, &QToolButton::clicked, this, [this] { BntMinimizeClick(); });
    connect(BntClose, &QToolButton::clicked, this, [this] { BntCloseClick(); });

    TBDock1 = new QWidget(Panel2);
    TBDock1->setObjectName(QStringLiteral("TBDock1"));
    TBDock1->setAutoFillBackground(true);
    TbToolbar2 = new QWidget(TBDock1);
    TbToolbar2->setObjectName(QStringLiteral("TbToolbar2"));
    auto *row = new QHBoxLayout(TbToolbar2);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(0);

    auto button = [&](const char *name, TPanelGlyph glyph, const QString &hint, int width = 23) {
        auto *b = new QToolButton(TbToolbar2);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(PanelGlyph(glyph));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(width, 22);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    auto separator = [&] {
        auto *s = new QFrame(TbToolbar2);
        s->setFrameShape(QFrame::VLine);
        s->setFrameShadow(QFrame::Sunken);
        s->setFixedSize(5, 22);
        row->addWidget(s);
    };
    BntOpenFile = button("BntOpenFile", TPanelGlyph::OpenFile, QStringLiteral("在编辑器中打开文件"));
    BntActiveWindow = button("BntActiveWindow", TPanelGlyph::ActiveWindow, QStringLiteral("捕捉活动窗口"));
    BntWindowObject = button("BntWindowObject", TPanelGlyph::WindowObject, QStringLiteral("捕捉窗口/对象"));
    BntRectangle = button("BntRectangle", TPanelGlyph::Rectangle, QStringLiteral("捕捉矩形区域"));
    BntFreehand = button("BntFreehand", TPanelGlyph::Freehand, QStringLiteral("捕捉手绘区域"));
    BntFullScreen = button("BntFullScreen", TPanelGlyph::FullScreen, QStringLiteral("捕捉整个屏幕"));
    BntWeb = button("BntWeb", TPanelGlyph::Scrolling, QStringLiteral("捕捉滚动窗口"));
    BntFixed = button("BntFixed", TPanelGlyph::Fixed, QStringLiteral("捕捉固定区域"));
    BntScreenRecorder = button("BntScreenRecorder", TPanelGlyph::Recorder, QStringLiteral("屏幕录像机"));
    BntMagnifier = button("BntMagnifier", TPanelGlyph::Magnifier, QStringLiteral("屏幕放大镜"));
    BntPicker = button("BntPicker", TPanelGlyph::Picker, QStringLiteral("屏幕取色器"));
    BntRuler = button("BntRuler", TPanelGlyph::Ruler, QStringLiteral("屏幕标尺"));
    separator();
    OutputList = button("OutputList", TPanelGlyph::Output, QStringLiteral("输出"), 31);
    separator();
    BntSettings = button("BntSettings", TPanelGlyph::Settings, QStringLiteral("设置"), 30);
    row->addStretch(1);
    for (QToolButton *b : {BntOpenFile, OutputList, BntSettings})
        b->setPopupMode(QToolButton::InstantPopup);
    // The capture commands and tools come with their own issues; until then they are
    // shown, with their hints, but cannot be pressed.
    for (QToolButton *b : {BntActiveWindow, BntWindowObject, BntRectangle, BntFreehand, BntFullScreen, BntWeb,
                           BntFixed, BntScreenRecorder, BntMagnifier, BntPicker, BntRuler})
        b->setEnabled(false);

    MinimizeRAMTimer = new QTimer(this);
    connect(MinimizeRAMTimer, &QTimer::timeout, this, [this] { MinimizeRAMTimerTimer(); });
    FullPreviewTimer = new QTimer(this);
    FullPreviewTimer->setSingleShot(true);
    connect(FullPreviewTimer, &QTimer::timeout, this, [this] { FullPreviewTimerTimer(FullPreviewTimer); });

    TrayIcon1 = new QSystemTrayIcon(PanelGlyph(TPanelGlyph::AppIcon), this);
    TrayIcon1->setToolTip(QStringLiteral("Brisklane Capture"));
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            TrayIcon1Click();
    });
    setWindowIcon(PanelGlyph(TPanelGlyph::AppIcon));
}

void TMainPanel::BuildMenus()
{
    // Items are connected by InitPanelMenus once the capture commands are; until then
    // every command item is disabled.
    auto later = [](QMenu *m, const QString &text) {
        QAction *a = m->addAction(text);
        a->setEnabled(false);
        return a;
    };
    auto outputItems = [&](QMenu *m, bool tray, QAction **dest, QAction *&caption, QAction *&effects,
                           QAction *&mouse, QAction *&preview) {
        const char *texts[10] = {"到编辑器", "到剪贴板", "到文件", tray ? "到文件 (自动保存)" : "到文件（自动保存）",
                                 "到打印机", "到电子邮件", "到 Word", "到 PowerPoint", "到网络 (FTP)",
                                 tray ? "到绘画（跳过编辑器）" : "到绘图（跳过编辑器）"};
        // The drawing-board item sits second, as the destination list shows it.
        for (int d : {0, 9, 1, 2, 3, 4, 5, 6, 7, 8}) {
            dest[d] = later(m, QString::fromUtf8(texts[d]));
            dest[d]->setCheckable(true);
            dest[d]->setData(d);
        }
        dest[9]->setVisible(false);
        m->addSeparator();
        caption = later(m, QStringLiteral("自动标题"));
        effects = later(m, QStringLiteral("自动边缘/水印"));
        mouse = later(m, QStringLiteral("包括鼠标指针"));
        preview = later(m, QStringLiteral("在编辑器中预览"));
        for (QAction *a : {caption, effects, mouse, preview})
            a->setCheckable(true);
    };
    auto openFileItems = [&](QMenu *m, int which) {
        RecentMenus[which] = m;
        OpenFileItems[which] = later(m, QStringLiteral("打开文件 ..."));
        PasteItems[which] = later(m, QStringLiteral("从剪贴板导入"));
        PasteItems[which]->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
        PasteItems[which]->setShortcutVisibleInContextMenu(true);
        m->addSeparator()->setVisible(false);
    };

    // The open-file button's menu.
    auto *openMenu = new QMenu(this);
    openFileItems(openMenu, 0);
    BntOpenFile->setMenu(openMenu);

    OutputMenuList = new QMenu(this);
    outputItems(OutputMenuList, false, DestinationMenu, CaptionMenu, EffectsMenu, IncludeMouseMenu, PrevEditorMenu);
    OutputList->setMenu(OutputMenuList);

    // The settings button's menu.
    SettingsMenuList = new QMenu(this);
    // Shows the tips of items that say why they are off (the recorder's).
    SettingsMenuList->setToolTipsVisible(true);
    SettingsMenu = later(SettingsMenuList, QStringLiteral("设置"));
    QFont bold = SettingsMenu->font();
    bold.setBold(true);
    SettingsMenu->setFont(bold);
    SettingsMenuList->addSeparator();
    MenuHelp = later(SettingsMenuList, QStringLiteral("帮助"));
    MenuTutorial = later(SettingsMenuList, QStringLiteral("下载教程"));
    SettingsMenuList->addSeparator();
    QMenu *openSub = SettingsMenuList->addMenu(QStringLiteral("编辑器中打开文件"));
    openFileItems(openSub, 1);
    OpenFileMenu = openSub->menuAction();
    ScreenRecorderMenu = later(SettingsMenuList, QStringLiteral("屏幕录像机"));
    MagnifierMenu = later(SettingsMenuList, QStringLiteral("屏幕放大镜"));
    PickColorMenu = later(SettingsMenuList, QStringLiteral("屏幕取色器"));
    RulerMenu = later(SettingsMenuList, QStringLiteral("屏幕标尺"));
    SettingsMenuList->addSeparator();
    AcquireMenu = later(SettingsMenuList, QStringLiteral("从扫描器获取图像"));
    ConvertToPDFMenu = later(SettingsMenuList, QStringLiteral("转换图像为 PDF 文件"));
    SettingsMenuList->addSeparator();
    QMenu *skins = SettingsMenuList->addMenu(QStringLiteral("皮肤"));
    const char *skinNames[] = {"", "典雅", "蓝色", "银色", "黄色", "自定义 ..."};
    for (int i = 1; i <= 5; ++i) {
        SkinMenu[i] = skins->addAction(QString::fromUtf8(skinNames[i]));
        SkinMenu[i]->setCheckable(true);
        SkinMenu[i]->setData(i);
        if (i < 5)
            connect(SkinMenu[i], &QAction::triggered, this, [this, i] { SkinMenuXClick(i); });
        else
            connect(SkinMenu[i], &QAction::triggered, this, [this] { SkinMenu5Click(); });
    }
    connect(skins, &QMenu::aboutToShow, this, [this] { SkinMenuPopup(); });
    SettingsMenuList->addSeparator();
    AboutMenu = later(SettingsMenuList, QStringLiteral("关于"));
    SettingsMenuList->addSeparator();
    ExitMenu = SettingsMenuList->addAction(QStringLiteral("退出"));
    connect(ExitMenu, &QAction::triggered, this, [this] { ExitMenuClick(); });
    BntSettings->setMenu(SettingsMenuList);

    // The notification-area menu, which the title icon opens too.
    TrayMenu = new QMenu(this);
    TrayMenu->setToolTipsVisible(true);
    MinimizeMenu = TrayMenu->addAction(QStringLiteral("最小化"));
    connect(MinimizeMenu, &QAction::triggered, this, [this] { TrayIcon1Click(); });
    TrayMenu->addSeparator();
    int capture = 0;
    for (const char *t : {"捕捉活动窗口", "捕捉窗口/对象", "捕捉矩形区域", "捕捉手绘区域", "捕捉整个屏幕",
                          "捕捉滚动窗口", "捕捉固定区域"})
        TrayCaptureItems[capture++] = later(TrayMenu, QString::fromUtf8(t));
    later(TrayMenu, QStringLiteral("重复上次捕捉"));
    TrayMenu->addSeparator();
    QMenu *outputSub = TrayMenu->addMenu(QStringLiteral("输出"));
    OutputDestination1 = outputSub->menuAction();
    outputItems(outputSub, true, DestinationPopup, CaptionPopup, EffectsPopup, IncludeMousePopup, PrevEditorPopup);
    TrayMenu->addSeparator();
    QMenu *openTray = TrayMenu->addMenu(QStringLiteral("在编辑器中打开文件"));
    openFileItems(openTray, 2);
    OpenFileinEditor1 = openTray->menuAction();
    ScreenRecorder1 = later(TrayMenu, QStringLiteral("屏幕录像机"));
    ScreenMagnifier1 = later(TrayMenu, QStringLiteral("屏幕放大镜"));
    PickScreenColor1 = later(TrayMenu, QStringLiteral("屏幕取色器"));
    ScreenRuler1 = later(TrayMenu, QStringLiteral("屏幕标尺"));
    TrayMenu->addSeparator();
    Acquire1 = later(TrayMenu, QStringLiteral("从扫描仪获取图像"));
    ConvertPDFfile1 = later(TrayMenu, QStringLiteral("转换图像为 PDF 文件"));
    TrayMenu->addSeparator();
    Settings1 = later(TrayMenu, QStringLiteral("设置"));
    QMenu *reset = TrayMenu->addMenu(QStringLiteral("重置捕捉面板位置"));
    PanelToMainScreen = reset->menuAction();
    connect(reset->addAction(QStringLiteral("右上角")), &QAction::triggered, this, [this] { ResetToUpperRightClick(); });
    connect(reset->addAction(QStringLiteral("右下角")), &QAction::triggered, this, [this] { ResetToLowerRightClick(); });
    TrayMenu->addSeparator();
    Exit1 = TrayMenu->addAction(QStringLiteral("退出"));
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    TrayIcon1->setContextMenu(TrayMenu);
    if (StartupFile.isEmpty())
        TrayIcon1->show();
}

// ---- Layout and placement --------------------------------------------------------

TPanelBarLayout TMainPanel::BarLayout() const
{
    const TProgramSettings &s = *Settings();
    return LayoutOfButtonBar({s.IncludeFileOpen, s.IncludeFixed, s.IncludeRecorder, s.IncludeMagnifier,
                              s.IncludePicker, s.IncludeRuler});
}

void TMainPanel::LayoutButtonBar()
{
    const TProgramSettings &s = *Settings();
    const TPanelBarLayout l = BarLayout();
    BntOpenFile->setVisible(s.IncludeFileOpen);
    BntFixed->setVisible(s.IncludeFixed);
    BntScreenRecorder->setVisible(s.IncludeRecorder);
    BntMagnifier->setVisible(s.IncludeMagnifier);
    BntPicker->setVisible(s.IncludePicker);
    BntRuler->setVisible(s.IncludeRuler);
    OpenFileMenu->setVisible(!s.IncludeFileOpen);
    ScreenRecorderMenu->setVisible(!s.IncludeRecorder);
    MagnifierMenu->setVisible(!s.IncludeMagnifier);
    PickColorMenu->setVisible(!s.IncludePicker);
    RulerMenu->setVisible(!s.IncludeRuler);

    const int dockHeight = 24;
    PanelWidth = l.Width;
    PanelHeight = PanelHeightOf(dockHeight, kPanelTitleHeight);
    const int inner = PanelWidth - 4;
    Panel2->setGeometry(0, 0, PanelWidth, PanelHeight);
    Panel1->setGeometry(2, 2, inner, kPanelTitleHeight);
    BntMinimize->move(l.MinimizeX, 2);
    BntClose->move(l.CloseX, 2);
    TitleImage->setGeometry(0, 0, l.MinimizeX, kPanelTitleHeight);
    TitleImage->setPixmap(PanelTitlePicture(l.MinimizeX, kPanelTitleHeight, palette().color(QPalette::WindowText)));
    TBDock1->setGeometry(2, 2 + kPanelTitleHeight, inner, dockHeight);
    TbToolbar2->setGeometry(0, 0, inner, dockHeight);
    setFixedSize(PanelWidth, PanelHeight);
}

void TMainPanel::PlaceAtCreation()
{
    try {
        const TProgramSettings &s = *Settings();
        QPoint pos;
        if (!SavedPanelPosition({s.LastMainX, s.LastMainY, s.LastDeskWidth, s.LastDeskHeight}, DesktopRect(),
                                PanelWidth, pos))
            pos = DefaultPanelPosition(PrimaryRect(), PanelWidth, PanelHeight,
                                       Store.DefaultScreenPositionLowerRight, GetTaskbarRect());
        SetNormalWindowBounds(this, pos.x(), pos.y(), PanelWidth, PanelHeight);
    } catch (...) {
        setGeometry(0, 0, PanelWidth, PanelHeight);
    }
}

void TMainPanel::ResetPosition(bool lowerRight)
{
    if (Busy)
        return;
    try {
        LayoutButtonBar();
        const QPoint pos =
            DefaultPanelPosition(PrimaryRect(), PanelWidth, PanelHeight, lowerRight, GetTaskbarRect());
        SetNormalWindowBounds(this, pos.x(), pos.y(), PanelWidth, PanelHeight);
        TProgramSettings &s = *Settings();
        s.RulerDTSize = -1;
        s.RulerHori = true;
        s.RulerX = 0;
        s.RulerY = 0;
        s.RulerW = 500;
        s.RulerH = 300;
        if (!PanelShown())
            TrayIcon1Click();
    } catch (...) {
    }
}

void TMainPanel::ResetToUpperRightClick() { ResetPosition(false); }
void TMainPanel::ResetToLowerRightClick() { ResetPosition(true); }

// ---- Services --------------------------------------------------------------------

bool TMainPanel::PanelShown() const
{
    return isVisible() && !isMinimized() && width() > 0 && windowOpacity() > 0;
}

bool TMainPanel::TrayAvailable() const
{
    return TrayIcon1 && TrayIcon1->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

QWidget *TMainPanel::DialogOwner() const
{
    if (EditorWin && EditorWin->isVisible())
        return EditorWin;
    return const_cast<TMainPanel *>(this);
}

void TMainPanel::CenterFormOnMonitor(QWidget *form) const
{
    if (!form)
        return;
    try {
        const QRect g = frameGeometry();
        const QRect m = MonitorRectOfPoint(g.center().x(), g.center().y());
        form->move(CenteredOnMonitor(m, form->frameGeometry().size()));
    } catch (...) {
    }
}

void TMainPanel::SetFormClientSize(QWidget *form, int width, int height)
{
    if (!form)
        return;
    // A Qt window's size is its client size; the frame is the manager's.
    form->resize(form->width() + (width - form->width()), form->height() + (height - form->height()));
}

QCursor TMainPanel::CustomCursor(int number)
{
    switch (number) {
    case 1225: return QCursor(Qt::OpenHandCursor);  // crMyOpenHand
    case 1782: return QCursor(Qt::ClosedHandCursor); // crMyCloseHand
    case 1226:
    case 1227:
    case 1228: return QCursor(PanelCursorPixmap(TPanelGlyph::Magnifier), 6, 6); // magnifier, zoom
    case 1230: return QCursor(Qt::WaitCursor);
    case 1231: return QCursor(PanelCursorPixmap(TPanelGlyph::Freehand), 1, 14);
    case 1232: return QCursor(PanelCursorPixmap(TPanelGlyph::Picker), 1, 14);
    case 1233: return QCursor(PanelCursorPixmap(TPanelGlyph::Pen), 1, 14);
    case 1234: return QCursor(Qt::SizeVerCursor);
    case 1235: return QCursor(Qt::SizeVerCursor);
    case 1236: return QCursor(Qt::SizeHorCursor);
    case 1237: return QCursor(Qt::SizeHorCursor);
    case 1238: return QCursor(PanelCursorPixmap(TPanelGlyph::FloodFill), 2, 13);
    case 1239:
    case 1240: return QCursor(Qt::PointingHandCursor);
    case 1780: return QCursor(Qt::CrossCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

void TMainPanel::LoadCustomCursors()
{
    // Cursors are made on demand by CustomCursor; nothing is cached that another
    // window could have changed.
}

void TMainPanel::PlayNotifySound(int index, bool wait)
{
    try {
        const TNotifySound *s = NotifySoundOf(index);
        if (!s)
            return;
        if (s->NeedsAudioNotification && !(Settings() && Settings()->AudioNotification))
            return;
        PlayWaveResource(QString::fromLatin1(s->Resource), wait);
    } catch (...) {
    }
}

int TMainPanel::GetCaptureDPI() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const int screenDpi = screen ? int(std::lround(screen->logicalDotsPerInch())) : 96;
    TProgramSettings &s = *Settings();
    if (s.UseScreenDPI)
        return screenDpi;
    if (s.DPI < 10 || s.DPI > 5000)
        s.DPI = screenDpi;
    return s.DPI;
}

bool TMainPanel::ExecuteColorDialog(QColorDialog &dialog)
{
    TProgramSettings &s = *Settings();
    if (!s.CustomeColors.isEmpty()) {
        const QStringList lines = s.CustomeColors.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        bool good = true;
        QList<QColor> colours;
        for (const QString &line : lines) {
            const int eq = int(line.indexOf(QLatin1Char('=')));
            const QString key = line.left(eq).trimmed();
            const QString hex = line.mid(eq + 1).trimmed();
            bool ok = false;
            const uint v = hex.toUInt(&ok, 16);
            if (eq < 0 || key.size() != 6 || !key.startsWith(QLatin1String("Color")) || hex.size() != 6 || !ok) {
                good = false;
                break;
            }
            // Stored as the dialog keeps them: BBGGRR.
            colours << QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
        }
        if (!good || colours.size() > 16)
            s.CustomeColors.clear();
        else
            for (int i = 0; i < colours.size(); ++i)
                QColorDialog::setCustomColor(i, colours[i]);
    }
    const bool chosen = dialog.exec() == QDialog::Accepted;
    QStringList out;
    for (int i = 0; i < 16; ++i) {
        const QColor c = QColorDialog::customColor(i);
        const uint v = uint(c.red()) | (uint(c.green()) << 8) | (uint(c.blue()) << 16);
        out << QStringLiteral("Color") + QChar(char('A' + i)) + QLatin1Char('=') +
                   QStringLiteral("%1").arg(v, 6, 16, QLatin1Char('0')).toUpper();
    }
    s.CustomeColors = out.join(QLatin1String("\r\n"));
    return chosen;
}

void TMainPanel::ShowEditorModal()
{
    try {
        if (!EditorWin)
            return;
        EditorWin->setWindowFlag(Qt::Tool, false); // its own taskbar entry
        ApplySkinToApplication(EditorSkin());
        // The run is modal through this loop and the busy flag (the panel is hidden
        // meanwhile); Qt's application modality would also block the notification-area
        // icon, whose click brings the editor back and whose menu works while busy.
        EditorWin->setWindowModality(Qt::NonModal);
        EditorWin->show();
        QEventLoop loop;
        QPointer<QWidget> editor = EditorWin;
        // The editor hides while it hosts a capture of its own: that does not end its run.
        auto stop = [this, &loop, editor] {
            if (!editor || (!editor->isVisible() && !HostedCapture))
                loop.quit();
        };
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, stop);
        connect(editor, &QObject::destroyed, &loop, &QEventLoop::quit);
        poll.start(50);
        loop.exec();
    } catch (...) {
    }
    try {
        ApplySkin();
    } catch (...) {
    }
}

void TMainPanel::ApplySkin()
{
    TProgramSettings &s = *Settings();
    CurrentSkin = (s.SkinNO >= 1 && s.SkinNO <= 5) ? s.SkinNO : 1;
    ApplySkinToApplication(SkinOfNumber(s.SkinNO, s.SkinCutomColor));
    for (int i = 1; i <= 5; ++i)
        if (SkinMenu[i])
            SkinMenu[i]->setChecked(i == CurrentSkin);
}

void TMainPanel::UpdateCloseButtons()
{
    if (Settings()->CloseButtonOnly) {
        BntMinimize->hide();
        BntClose->setToolTip(BntMinimize->toolTip());
    } else {
        BntMinimize->show();
        BntClose->setToolTip(QStringLiteral("退出"));
    }
}

void TMainPanel::RestartIdleTimer()
{
    if (!Busy) {
        KeepPanelTopmost();
        TrimWorkingSet();
    }
    MinimizeRAMTimer->start(kIdleFirstInterval);
}

void TMainPanel::MinimizeRAMTimerTimer()
{
    MinimizeRAMTimer->setInterval(NextIdleInterval(MinimizeRAMTimer->interval()));
    if (!Busy) {
        // A stuck hover look on the title buttons goes when the pointer is elsewhere.
        const QPoint p = GetCursorPointOrZero();
        if (p.x() != p.y() && !frameGeometry().contains(p)) {
            for (QToolButton *b : {BntMinimize, BntClose}) {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(b, &leave);
            }
        }
        KeepPanelTopmost();
        TrimWorkingSet();
    }
}

void TMainPanel::KeepPanelTopmost()
{
    if (!IsReady || !PanelShown() || !OnX11())
        return;
    const auto h = x11::TWindowHandle(winId());
    if (x11::IsWindowAbove(h))
        return;
    // Back into the band above the others and to its top, without the focus.
    x11::SetWindowAbove(h, true);
    PlacePanelTopmost();
}

void TMainPanel::TrimWorkingSet()
{
    if (WinVersion > 3)
        malloc_trim(0);
}

void TMainPanel::PlacePanelTopmost()
{
    if (size() != LaidOutSize())
        setFixedSize(LaidOutSize());
    if (!isVisible())
        show();
    raise();
    if (OnX11()) {
        const auto h = x11::TWindowHandle(winId());
        x11::SetWindowAbove(h, true);
        x11::SetWindowSkipTaskbar(h, true);
        x11::RaiseWindow(h);
    }
}

void TMainPanel::ShowPanel()
{
    if (size() != LaidOutSize())
        setFixedSize(LaidOutSize());
    if (isMinimized())
        showNormal();
    show();
    PlacePanelTopmost();
}

bool TMainPanel::SaveSettings()
{
    if (!Settings())
        return false;
    try {
        QRect r;
        GetNormalWindowRect(this, r);
        if (!r.isEmpty()) {
            const QRect desk = DesktopRect();
            Settings()->LastDeskWidth = desk.width();
            Settings()->LastDeskHeight = desk.height();
            Settings()->LastMainX = r.x();
            Settings()->LastMainY = r.y();
        }
    } catch (...) {
    }
    try {
        StoreRecentFiles();
        return Store.SaveSettings();
    } catch (...) {
        return false;
    }
}

// ---- Window events ---------------------------------------------------------------

void TMainPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (StartupFile.isEmpty() && OnX11()) {
        // The manager reads the state when the window maps; ask again once it has.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible())
                return;
            const auto h = x11::TWindowHandle(winId());
            if (!MinimizedNoTray)
                x11::SetWindowSkipTaskbar(h, true);
            x11::SetWindowAbove(h, true);
        });
    }
}

void TMainPanel::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F4 && mods == Qt::AltModifier) {
        AltF4Time = Now();
    } else if (event->key() == Qt::Key_V && mods == Qt::ControlModifier) {
        PasteFromClipboardMenuClick();
        return;
    } else if (event->key() == Qt::Key_F12 && mods == Qt::NoModifier) {
        SettingsMenuClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMainPanel::closeEvent(QCloseEvent *event)
{
    if (!ExitRequested && !PanelCloseAllowed(Settings()->CloseButtonOnly, AltF4Time, Now())) {
        event->ignore();
        BntMinimizeClick();
        return;
    }
    event->accept();
    hide();
    if (TrayIcon1)
        TrayIcon1->hide();
    QCoreApplication::quit();
}

bool TMainPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TitleImage) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            TitleImageMouseDown(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseMove:
            TitleImageMouseMove(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonRelease:
            TitleImageMouseUp(static_cast<QMouseEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainPanel::TitleImageMouseDown(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (e->position().x() > 18) {
        Dragging = true;
        DragStart = e->globalPosition().toPoint();
        return;
    }
    if (!PanelShown() || !TitleMenuGate.Press(Now()))
        return;
    const QPoint at = mapToGlobal(QPoint(0, 23));
    const QRect m = MonitorRectOfPoint(at.x(), at.y());
    const int top = TitleMenuTop(at.y(), m.top(), m.top() + m.height());
    TrayMenu->exec(QPoint(at.x(), top));
    TitleMenuGate.Opened(Now());
}

void TMainPanel::TitleImageMouseMove(QMouseEvent *e)
{
    TitleImage->setCursor(e->position().x() > 18 ? Qt::SizeAllCursor : Qt::ArrowCursor);
    if (!Dragging)
        return;
    const QPoint now = e->globalPosition().toPoint();
    move(pos() + (now - DragStart));
    DragStart = now;
}

void TMainPanel::TitleImageMouseUp(QMouseEvent *)
{
    Dragging = false;
}

// ---- Close, minimise and the notification-area icon ------------------------------

void TMainPanel::BntCloseClick()
{
    if (Settings()->CloseButtonOnly)
        BntMinimizeClick();
    else
        Exit1Click();
}

void TMainPanel::Exit1Click()
{
    // A remaining editor window goes first; one that stays (its picture not given up)
    // keeps the program running.
    if (EditorWin) {
        EditorWin->close();
        if (EditorWin && EditorWin->isVisible())
            return;
    }
    ExitMenuClick();
}

void TMainPanel::BntMinimizeClick()
{
    TrayIcon1Click();
    TProgramSettings &s = *Settings();
    if (!s.ShowMinizeTip && TrayAvailable()) {
        s.ShowMinizeTip = true;
        ShowMinimizeTip();
    }
}

void TMainPanel::ShowMinimizeTip()
{
    TrayIcon1->showMessage(QStringLiteral("Brisklane Capture 已最小化"),
                           QStringLiteral("如需再次显示捕捉面板，请点击此图标。\n"
                                          "如需终止程序，请用鼠标右键点击图标并选择“退出”。"),
                           QSystemTrayIcon::NoIcon, 15000);
}

void TMainPanel::TrayIcon1Click()
{
    try {
        switch (TrayClickActionOf(IsReady, Busy, PanelShown(), TrayAvailable())) {
        case TTrayClickAction::BringToFront:
            BringApplicationToFront();
            break;
        case TTrayClickAction::ShowBusyWindow: {
            QWidget *w = (EditorWin && EditorWin->isVisible()) ? EditorWin.data()
                         : (RulerWin && RulerWin->isVisible()) ? RulerWin.data()
                                                               : nullptr;
            if (w) {
                if (w->isMinimized())
                    w->showNormal();
                w->show();
                ForceForegroundWindow(w);
            }
            break;
        }
        case TTrayClickAction::HideToTray:
            HideToTray();
            break;
        case TTrayClickAction::Minimize:
            // No notification area to come back from: an ordinary minimised window with
            // a taskbar entry, so the panel cannot be lost.
            MinimizedNoTray = true;
            ApplyPanelFlags(true);
            showMinimized();
            break;
        case TTrayClickAction::ShowFromTray:
            RestoreFromTray();
            break;
        }
    } catch (...) {
    }
}

void TMainPanel::ApplyPanelFlags(bool taskbarEntry)
{
    Qt::WindowFlags f = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    f |= taskbarEntry ? Qt::Window : Qt::Tool;
    if (windowFlags() != f) {
        const QRect g = geometry();
        setWindowFlags(f);
        setGeometry(g);
    }
}

void TMainPanel::HideToTray()
{
    AnimatePanelBar(this, TrayIcon1->geometry(), true);
    hide();
    RestartIdleTimer();
}

void TMainPanel::RestoreFromTray()
{
    if (MinimizedNoTray) {
        MinimizedNoTray = false;
        ApplyPanelFlags(false);
    } else {
        AnimatePanelBar(this, TrayIcon1->geometry(), false);
    }
    ShowPanel();
    RestartIdleTimer();
}

// ---- Skins -----------------------------------------------------------------------

void TMainPanel::SkinMenuXClick(int skinNo)
{
    Settings()->SkinNO = skinNo;
    ApplySkin();
    SaveSettings();
}

void TMainPanel::SkinMenu5Click()
{
    const bool oldBusy = Busy;
    Busy = true;
    SkinDialogUp = true;
    try {
        QColorDialog dialog(ColorFromTColor(Settings()->SkinCutomColor), DialogOwner());
        dialog.setWindowTitle(QStringLiteral("自定义 ..."));
        if (ExecuteColorDialog(dialog)) {
            const QColor c = dialog.selectedColor();
            Settings()->SkinCutomColor = TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
            Settings()->SkinNO = 5;
            ApplySkin();
            SaveSettings();
        }
    } catch (...) {
    }
    SkinDialogUp = false;
    Busy = oldBusy;
}

void TMainPanel::SkinMenuPopup()
{
    if (SkinMenu[2])
        SkinMenu[2]->setVisible(!(WinVersion >= 0 && WinVersion <= 4));
    for (int i = 1; i <= 5; ++i)
        if (SkinMenu[i])
            SkinMenu[i]->setChecked(i == CurrentSkin);
}

// ---- Start-up timer (silent start) -----------------------------------------------

void TMainPanel::StartUpTimerTimer()
{
    StartUpTimer->stop();
    if (!StartupFile.isEmpty()) {
        // Started to open one file: the editor shows it, and the program ends with it.
        try {
            FileToOpen = StartupFile;
            if (OpenFileInEditorHandler)
                OpenFileInEditorHandler(*this);
            else
                std::fprintf(stderr, "Brisklane Capture: this build cannot open pictures yet.\n");
        } catch (...) {
        }
        Exit1Click();
        return;
    }
    try {
        // The silent start: into the notification area, or minimised where there is none.
        setWindowOpacity(1.0);
        setFixedSize(LaidOutSize());
        if (TrayAvailable()) {
            if (isVisible())
                hide();
        } else {
            MinimizedNoTray = true;
            ApplyPanelFlags(true);
            showMinimized();
        }
        if (!LastHotKeyFailure.isEmpty()) {
            const QString text = LastHotKeyFailure;
            LastHotKeyFailure.clear();
            ShowMessageBox(text, QMessageBox::Information);
        }
        RestartIdleTimer();
    } catch (...) {
    }
}

// ---- File drop -------------------------------------------------------------------

void TMainPanel::DropFileTargetEnter(TDropTargetEvent &e)
{
    const QString first = DropFileTarget->Files.value(0);
    if (first.isEmpty() || !QFileInfo(first).isFile())
        e.Effect = DROPEFFECT_NONE;
}

void TMainPanel::DropFileTargetDragOver(TDropTargetEvent &e)
{
    const QString first = DropFileTarget->Files.value(0);
    const TPanelDropKind kind = PanelDropKindOf(first, QFileInfo(first).isFile());
    const bool handled = kind == TPanelDropKind::Pdf || kind == TPanelDropKind::ScreenRecording ||
                         (kind == TPanelDropKind::Image && CanOpenDroppedImage());
    if (!handled)
        e.Effect = DROPEFFECT_NONE;
}

void TMainPanel::DropFileTargetDrop(TDropTargetEvent &)
{
    try {
        const QString first = DropFileTarget->Files.value(0);
        const TPanelDropKind kind = PanelDropKindOf(first, QFileInfo(first).isFile());
        if (kind == TPanelDropKind::Pdf) {
            ShellOpenQuoted(this, first, SW_SHOWNORMAL);
        } else if (kind == TPanelDropKind::ScreenRecording) {
            // After the drop has been answered: the recorder run is long.
            QTimer::singleShot(0, this, [this, first] {
                FileToOpen = first;
                BntScreenRecorderClick();
            });
        } else if (kind == TPanelDropKind::Image && CanOpenDroppedImage()) {
            FileToOpen = first;
            DroppedStream.reset();
            DroppedFileSize = 0;
            DroppedFileDate = QDateTime();
            const QDateTime written = GetFileDateTime(first);
            if (written.isValid() && written.secsTo(QDateTime::currentDateTime()) < 60) {
                // A file still being written by a browser: hold it open now, so that it can be
                // read later even when the browser renames or removes it.
                try {
                    WaitWhileFileLocked(first);
                    DroppedStream = std::make_unique<TPxFileStream>(QFile::encodeName(first).toStdString(),
                                                                    TPxFileMode::OpenRead);
                    DroppedFileSize = DroppedStream->Size();
                    DroppedFileDate = GetFileDateTime(first);
                } catch (...) {
                    DroppedStream.reset();
                }
                if (!DroppedStream) {
                    DroppedFileSize = 0;
                    DroppedFileDate = QDateTime();
                }
            }
            FullPreviewTimer->start(50);
        }
    } catch (...) {
    }
}

bool TMainPanel::CanOpenDroppedImage() const
{
    return OpenFileInEditorHandler || (Settings() && Settings()->DropToFullScreenViewer);
}

void TMainPanel::FullPreviewTimerTimer(QObject *sender)
{
    FullPreviewTimer->stop();
    // The viewer takes only the panel's own drops; the PDF converter's images go to the editor.
    const bool toViewer = sender == FullPreviewTimer && Settings() && Settings()->DropToFullScreenViewer;
    if (!toViewer && !OpenFileInEditorHandler)
        return;
    const bool wasVisible = PanelShown();
    Busy = true;
    try {
        if (wasVisible)
            hide();
        QThread::msleep(100);
        if (QFileInfo(FileToOpen).isFile() || DroppedStream) {
            if (toViewer)
                ShowInFullScreenViewer(FileToOpen);
            else
                OpenFileInEditorHandler(*this);
        }
    } catch (...) {
    }
    DroppedStream.reset();
    DroppedFileSize = 0;
    DroppedFileDate = QDateTime();
    if (wasVisible)
        ShowPanel();
    Busy = false;
    LoadCustomCursors();
    RestartIdleTimer();
}

void TMainPanel::ShowInFullScreenViewer(const QString &file)
{
    try {
        TFullScreenPreview viewer(this, *Settings());
        viewer.FileName = file;
        viewer.LoadImage();
        if (viewer.Pic->IsEmpty()) {
            BringApplicationToFront();
            ShowMessageBox(QStringLiteral("无法识别的格式！\r\r如果图像是从浏览器中拖来，请确定下载进程是否完成。"),
                           QMessageBox::Information, QMessageBox::Ok);
        } else {
            viewer.ZoomToFit();
            viewer.exec();
        }
    } catch (...) {
    }
}

std::unique_ptr<TPanelHost> CreateMainPanelWindow(const TProgramStart &start)
{
    return std::make_unique<TMainPanel>(start);
}
