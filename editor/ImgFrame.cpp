#include "editor/ImgFrame.h"

#include "capture/AutoFileName.h"
#include "formats/FileTypes.h"
#include "formats/GifLzw.h"
#include "formats/LzwHooks.h"
#include "formats/dialogs/SaveOptionsForm.h"
#include "formats/PicIO.h"
#include "formats/TiffLzw.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "view/ZoomLadder.h"
#include "shell/DrawBoardObject.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/WindowUtils.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPointer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <locale>

TimgFrame::TMessageBoxFunc TimgFrame::MessageBoxHook;
std::function<bool(const QString &)> TimgFrame::ShowInFolderHook;
TimgFrame::TSaveDialogFunc TimgFrame::SaveDialogHook;

namespace {

const char *const kBuilt = "blcBuilt";

} // namespace

TimgFrame::TimgFrame(TMainWin *owner, TProgramSettings &settings)
    : QWidget(owner), Owner_(owner), Settings_(&settings)
{
    try {
        // 1. Numbers are formatted and parsed with a point, whatever the locale says.
        std::locale::global(std::locale::classic());
        // 3. Without these LZW-coded GIF and TIFF data can be neither read nor written.
        DefaultGIFLZWDecoder() = GIFLZWDecode;
        DefaultGIFLZWEncoder() = GIFLZWEncode;
        DefaultTIFFLZWDecoder() = TIFFLZWStripDecode;
        DefaultTIFFLZWEncoder() = TIFFLZWStripEncode;
        InstallSaveOptionsDialog();
        UpdateGIFFormatAvailability();
        BuildWindow();
        BuildMenus();
        BuildToolbar();

        TProgramSettings &s = Settings();
        // 4. A fast filter when shrinking; pixels stay squares when enlarging.
        const int version = GetWindowsVersionCode();
        if (version == 6 || version == 7 || version == -1) {
            Pic->SetZoomFilter(rfFastLinear);
            Pic->SetNoZoomFilterWhenZoomIn(true);
        }
        // 5. The frame handles the wheel itself.
        Pic->SetWheelAction(mwNone);
        Pic->SetWheelZoomStep(25);
        Pic->Proc().SetUndoLimit(50);
        Pic->Proc().SetAutoUndo(true);
        Pic->SetBackgroundColor(ColorFromTColor(s.EditorBackgroundColor));
        Pic->SetBackgroundStyle(s.EditorChessBoard ? bsChessboard : bsSolid);
        Pic->SetMarkOuter(70);
        Pic->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Pic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Pic->SetEnableAlphaChannel(true);
        Pic->SetSelectionAnimated(true);
        Pic->SetSelectionSizeable(true);
        Pic->SetSelectionMovable(true);
        Pic->SetMouseInteract(miSelect);

        // 6.
        if (MainPanel)
            MainPanel->LoadCustomCursors();
        // 7.
        if (s.SelectMode < 0 || s.SelectMode > 3)
            s.SelectMode = 1;
        // The view's cursors are the panel's.
        for (int id : {1225, 1231, 1780, 1782})
            PxSetScreenCursor(id, TMainPanel::CustomCursor(id));
        ApplySelectMode();
        SetZoomMenuCaption(0);

        // 8.
        ScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        ScrollBarHeight = ScrollBarWidth;

        // 9. Narrow screens leave out the wide buttons.
        const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect();
        if (screen.width() >= 1024 && screen.width() < 1280) {
            BntResize->setVisible(false);
        } else if (screen.width() < 1024) {
            BntResize->setVisible(false);
            BntCaption->setVisible(false);
            BntMSOffice->setVisible(false);
        }
        UpdateOfficeButton();
        // Files come in by the recent steps, drops on the picture and pages.
        OpenRecentFileStep = [this](int step) { RecentFileStep(step); };
        // The external editor's file is watched for the editor's life.
        ExTimer = new QTimer(this);
        ExTimer->setInterval(1000);
        connect(ExTimer, &QTimer::timeout, this, [this] { ExTimerTimer(); });
        ExTimer->start();
        SelectExternalEditor(Settings().ExProgramNo);
        BntEditWithPopup();
        AttachDropTarget();
        connect(Pic, &TPicView::OnDrawBackBuffer, this, [this](QImage *b) { PicDrawBackBuffer(b); });
        // 11. Printing starts with all pages again.
        s.Print_CurrentPageOnly = false;
        CopyCaptureButtonHints();
        UpdateCaptureButtons();
    } catch (...) {
    }
}

TimgFrame::~TimgFrame() = default;

// ---- Building ------------------------------------------------------------------------

void TimgFrame::BuildWindow()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    MainDock = new QWidget(this);
    MainDock->setObjectName(QStringLiteral("MainDock"));
    auto *dock = new QVBoxLayout(MainDock);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(0);

    TbToolbar1 = new QWidget(MainDock);
    TbToolbar1->setObjectName(QStringLiteral("TbToolbar1"));
    auto *bar1 = new QHBoxLayout(TbToolbar1);
    bar1->setContentsMargins(0, 0, 0, 0);
    bar1->setSpacing(2);
    MenuBar = new QMenuBar(TbToolbar1);
    MenuBar->setNativeMenuBar(false);
    bar1->addWidget(MenuBar);
    // The capture buttons the frame hosts and the page buttons, hidden until used.
    static const char *const captureNames[7] = {"BntActiveWindow", "BntWindowObject", "BntRectangle",
                                                "BntFreehand", "BntFullScreen", "BntWeb", "BntFixed"};
    static const char *const captureTexts[7] = {"活动窗口", "窗口 / 对象", "矩形区域", "手绘区域",
                                                "全屏", "滚动窗口", "固定区域"};
    for (int i = 0; i < 7; ++i) {
        auto *b = new QToolButton(TbToolbar1);
        b->setObjectName(QString::fromLatin1(captureNames[i]));
        b->setText(QString::fromUtf8(captureTexts[i]));
        b->setAutoRaise(true);
        // The captures run on the panel's drivers: without a panel there are none.
        b->setEnabled(MainPanel != nullptr);
        b->setVisible(false);
        connect(b, &QToolButton::clicked, this, [this, i] { RunCaptureButton(i); });
        bar1->addWidget(b);
        CaptureButtons[i] = b;
    }
    BntPrevPage = new QToolButton(TbToolbar1);
    BntPrevPage->setObjectName(QStringLiteral("BntPrevPage"));
    BntPrevPage->setText(QStringLiteral("上一页"));
    BntPrevPage->setVisible(false);
    BntPrevPage->setEnabled(false);
    BntNextPage = new QToolButton(TbToolbar1);
    BntNextPage->setObjectName(QStringLiteral("BntNextPage"));
    BntNextPage->setText(QStringLiteral("下一页"));
    BntNextPage->setVisible(false);
    BntNextPage->setEnabled(false);
    connect(BntPrevPage, &QToolButton::clicked, this, [this] { BntPrevPageClick(); });
    connect(BntNextPage, &QToolButton::clicked, this, [this] { BntNextPageClick(); });
    bar1->addWidget(BntPrevPage);
    bar1->addWidget(BntNextPage);
    bar1->addStretch(1);
    dock->addWidget(TbToolbar1);

    TbToolbar2 = new QToolBar(MainDock);
    TbToolbar2->setObjectName(QStringLiteral("TbToolbar2"));
    TbToolbar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TbToolbar2->setMovable(false);
    dock->addWidget(TbToolbar2);
    root->addWidget(MainDock);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    Panel1 = panel;
    auto *pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    Pic = new TPicView(panel);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFrameShape(QFrame::NoFrame);
    pl->addWidget(Pic);
    root->addWidget(panel, 1);

    StatusBar = new TEditorStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->Panels.resize(4);
    StatusBar->Panels[0].Width = 130;
    StatusBar->Panels[1].Width = 100;
    StatusBar->Panels[2].Width = 130;
    StatusBar->Panels[3].Width = 100;
    StatusBar->Panels[3].RightAligned = true;
    root->addWidget(StatusBar);

    CheckerTimer = new QTimer(this);
    CheckerTimer->setInterval(500);
    connect(CheckerTimer, &QTimer::timeout, this, [this] { CheckerTimerTimer(); });

    connect(StatusBar, &TEditorStatusBar::OnMouseMove, this, [this](int x) { StatusBarMouseMove(x); });
    connect(StatusBar, &TEditorStatusBar::OnPanelClick, this, [this](int i) { StatusBarPanelClick(i); });
    connect(StatusBar, &TEditorStatusBar::OnResize, this, [this] { StatusBarResize(); });
    connect(Pic, &TPicView::OnSelectionChanging, this, [this] { UpdateStatusBar(); });
    connect(Pic, &TPicView::OnSelectionChange, this, [this] { UpdateStatusBar(); });
    connect(Pic, &TPicView::OnImageChange, this, [this] { UpdateStatusBar(); });
    connect(Pic, &TPicView::OnViewChange, this, [this] {
        UpdateStatusBar();
        RefreshViewCursor();
    });
    connect(Pic, &TPicView::OnKeyDown, this, [this](QKeyEvent *e) { PicKeyDown(e->key(), e->modifiers()); });
    connect(Pic, &TPicView::OnKeyUp, this, [this](QKeyEvent *e) { PicKeyUp(e->key()); });
    connect(Pic, &TPicView::OnMouseWheelDown, this,
            [this](Qt::KeyboardModifiers m, QPoint, bool *handled) { PicMouseWheelDown(m, handled); });
    connect(Pic, &TPicView::OnMouseWheelUp, this,
            [this](Qt::KeyboardModifiers m, QPoint, bool *handled) { PicMouseWheelUp(m, handled); });
    connect(Pic, &TPicView::OnMouseDown, this,
            [this](QMouseEvent *e) { PicMouseDown(e->button(), e->globalPosition().toPoint()); });
    connect(Pic, &TPicView::OnMouseMove, this, [this](QMouseEvent *e) {
        PicMouseMove(e->buttons(), e->modifiers(), e->globalPosition().toPoint());
    });
    connect(Pic, &TPicView::OnMouseUp, this,
            [this](QMouseEvent *e) { PicMouseUp(e->button(), e->globalPosition().toPoint()); });
    connect(Pic, &TPicView::OnDblClick, this, [this](QMouseEvent *e) { PicDblClick(e->globalPosition().toPoint()); });
}

QAction *TimgFrame::Later(QMenu *menu, const QString &caption, const QKeySequence &key)
{
    QAction *a = menu->addAction(caption);
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setEnabled(false);
    a->setProperty(kBuilt, false);
    return a;
}

QString TimgFrame::ShortcutText(const QKeySequence &key)
{
    if (key.isEmpty())
        return {};
    const QKeyCombination c = key[0];
    const Qt::KeyboardModifiers mods = c.keyboardModifiers();
    if (!(mods & Qt::KeypadModifier))
        return key.toString(QKeySequence::NativeText);
    // Qt writes "Num++" and "Num+-"; the menus read "Num +" and "Num −".
    const Qt::KeyboardModifiers rest = mods & ~Qt::KeypadModifier;
    QString prefix;
    if (rest) {
        prefix = QKeySequence(QKeyCombination(rest, Qt::Key_A)).toString(QKeySequence::NativeText);
        prefix.chop(1);
    }
    const QString name = c.key() == Qt::Key_Minus ? QStringLiteral("−")
                                                  : QKeySequence(c.key()).toString(QKeySequence::NativeText);
    return prefix + QStringLiteral("Num ") + name;
}

QAction *TimgFrame::Item(QMenu *menu, const QString &caption, const QKeySequence &key,
                         std::function<void()> run)
{
    QAction *a = menu->addAction(caption);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // A text after a tab is what the menu shows instead of Qt's own for keypad keys.
        if (key[0].keyboardModifiers() & Qt::KeypadModifier)
            a->setText(caption + QLatin1Char('\t') + ShortcutText(key));
    }
    a->setProperty(kBuilt, true);
    connect(a, &QAction::triggered, this, [run = std::move(run)] {
        try {
            run();
        } catch (...) {
        }
    });
    return a;
}

QAction *TimgFrame::PopItem(QMenu *menu, const QString &caption, const QKeySequence &twinKey,
                            std::function<void()> run)
{
    QAction *a = Item(menu, caption, QKeySequence(), std::move(run));
    if (!twinKey.isEmpty())
        a->setText(caption + QLatin1Char('\t') + ShortcutText(twinKey));
    return a;
}

void TimgFrame::Allow(QAction *a, bool on)
{
    if (a)
        a->setEnabled(on && a->property(kBuilt).toBool());
}

void TimgFrame::Allow(QToolButton *b, bool on)
{
    if (b && b->isEnabled() != (on && b->property(kBuilt).toBool()))
        b->setEnabled(on && b->property(kBuilt).toBool());
}

void TimgFrame::AddOutputItems(QMenu *menu)
{
    using K = QKeySequence;
    // Each shows the key of its File-menu twin.
    auto output = [this](QMenu *m, const QString &caption, const K &key, bool built, std::function<void()> run) {
        QAction *a = built ? PopItem(m, caption, key, std::move(run)) : Later(m, caption);
        if (!built && !key.isEmpty())
            a->setText(caption + QLatin1Char('\t') + ShortcutText(key));
        return a;
    };
    output(menu, QStringLiteral("电子邮件"), K(), HasEmailOutput(), [this] { BntEmailClick(nullptr); });
    output(menu, QStringLiteral("打印"), K(Qt::CTRL | Qt::Key_P), HasPrintOutput(), [this] { BntPrintClick(nullptr); });
    if (HasWordOutput() || HasPowerPointOutput() || HasFtpOutput()) {
        QMenu *to = menu->addMenu(QStringLiteral("发送到"));
        output(to, QStringLiteral("Word"), K(Qt::ALT | Qt::Key_W), HasWordOutput(), [this] { MenuWordClick(); });
        output(to, QStringLiteral("PowerPoint"), K(Qt::ALT | Qt::Key_P), HasPowerPointOutput(),
               [this] { MenuPowerPointClick(); });
        output(to, QStringLiteral("网络 (FTP)"), K(Qt::ALT | Qt::Key_T), HasFtpOutput(), [this] { MenuFTPClick(); });
    } else {
        Later(menu, QStringLiteral("发送到"));
    }
}

void TimgFrame::BuildMenus()
{
    using K = QKeySequence;
    MenuFile = MenuBar->addMenu(QStringLiteral("文件"));
    Item(MenuFile, QStringLiteral("打开"), K(Qt::CTRL | Qt::Key_O), [this] { MenuOpenClick(); });
    MenuSave = Item(MenuFile, QStringLiteral("另存为"), K(Qt::CTRL | Qt::Key_S), [this] { MenuSaveClick(); });
    MenuSaveSelection = Item(MenuFile, QStringLiteral("选择区域另存为"), K(Qt::ALT | Qt::Key_S),
                             [this] { MenuSaveSelectionClick(); });
    RecentFilesList = MenuFile->addMenu(QStringLiteral("近期文件"));
    MenuRecent = RecentFilesList->menuAction();
    MenuRecent->setProperty(kBuilt, true);
    MenuFile->addSeparator();
    // Output commands: built once their window is installed.
    auto output = [this](QMenu *menu, const QString &caption, const QKeySequence &key, bool built,
                         std::function<void()> run) {
        return built ? Item(menu, caption, key, std::move(run)) : Later(menu, caption, key);
    };
    MenuEmail = output(MenuFile, QStringLiteral("电子邮件"), K(), HasEmailOutput(), [this] { BntEmailClick(nullptr); });
    MenuPrint = output(MenuFile, QStringLiteral("打印"), K(Qt::CTRL | Qt::Key_P), HasPrintOutput(),
                       [this] { BntPrintClick(nullptr); });
    MenuWord = output(MenuFile, QStringLiteral("发送到 Word"), K(Qt::ALT | Qt::Key_W), HasWordOutput(),
                      [this] { MenuWordClick(); });
    MenuPowerPoint = output(MenuFile, QStringLiteral("发送到 PowerPoint"), K(Qt::ALT | Qt::Key_P),
                            HasPowerPointOutput(), [this] { MenuPowerPointClick(); });
    MenuFTP = output(MenuFile, QStringLiteral("发送到网络 (FTP)"), K(Qt::ALT | Qt::Key_T), HasFtpOutput(),
                     [this] { MenuFTPClick(); });
    MenuFileInfoSep = MenuFile->addSeparator();
    {
        QMenu *info = MenuFile->addMenu(QStringLiteral("文件信息"));
        MenuFileInfo = info->menuAction();
        MenuFileInfo->setProperty(kBuilt, true);
        Item(info, QStringLiteral("打开所在文件夹"), K(Qt::Key_W), [this] { MenuOpenFileLocationClick(); });
        Item(info, QStringLiteral("查看文件属性"), K(Qt::Key_I), [this] { MenuFilePropertiesClick(); });
    }
    MenuFile->addSeparator();
    MenuExit = Item(MenuFile, QStringLiteral("关闭"), K(Qt::ALT | Qt::Key_X), [this] {
        if (Owner_)
            Owner_->close();
    });
    connect(MenuFile, &QMenu::aboutToShow, this, [this] { MenuFilePopup(); });

    MenuEdit = MenuBar->addMenu(QStringLiteral("编辑"));
    MenuUndo = Item(MenuEdit, QStringLiteral("撤销"), K(Qt::CTRL | Qt::Key_Z), [this] { MenuUndoClick(); });
    MenuRedo = Item(MenuEdit, QStringLiteral("重做"), K(Qt::CTRL | Qt::Key_Y), [this] { MenuRedoClick(); });
    MenuEdit->addSeparator();
    MenuExternal = MenuEdit->addMenu(QStringLiteral("使用外部编辑器编辑"));
    MenuExternal->menuAction()->setProperty(kBuilt, true);
    connect(MenuExternal, &QMenu::aboutToShow, this, [this] { MenuExternalClick(); });
    MenuEdit->addSeparator();
    Item(MenuEdit, QStringLiteral("选择全部"), K(Qt::CTRL | Qt::Key_A), [this] { MenuSelectAllClick(); });
    MenuDeselect = Item(MenuEdit, QStringLiteral("全部不选"), K(Qt::CTRL | Qt::Key_D), [this] { MenuSelectNoneClick(); });
    Item(MenuEdit, QStringLiteral("设置选择区域大小"), K(Qt::CTRL | Qt::Key_J), [this] { MenuSelectSizeClick(); });
    MenuInvertSel = Item(MenuEdit, QStringLiteral("反向选择"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
                         [this] { MenuInvertSelectionClick(); });
    MenuEdit->addSeparator();
    MenuCrop = Item(MenuEdit, QStringLiteral("裁剪"), K(Qt::Key_X), [this] { BntCropClick(); });
    MenuCut = Item(MenuEdit, QStringLiteral("剪切"), K(Qt::CTRL | Qt::Key_X), [this] { BntCutClick(); });
    Item(MenuEdit, QStringLiteral("复制"), K(Qt::CTRL | Qt::Key_C), [this] { BntCopyClick(); });
    MenuPaste = Item(MenuEdit, QStringLiteral("粘贴"), K(Qt::CTRL | Qt::Key_V), [this] { MenuPasteClick(); });
    MenuDelete = Item(MenuEdit, QStringLiteral("删除"), K(Qt::Key_Delete), [this] { DeleteMenuClick(); });
    MenuEdit->addSeparator();
    {
        QMenu *rotate = MenuEdit->addMenu(QStringLiteral("旋转"));
        Item(rotate, QStringLiteral("向左旋转"), K(Qt::Key_L), [this] { RotateFlip('L'); });
        Item(rotate, QStringLiteral("向右旋转"), K(Qt::Key_R), [this] { RotateFlip('R'); });
        Item(rotate, QStringLiteral("水平翻转"), K(Qt::Key_H), [this] { RotateFlip('H'); });
        Item(rotate, QStringLiteral("垂直翻转"), K(Qt::Key_V), [this] { RotateFlip('V'); });
        rotate->addSeparator();
        Item(rotate, QStringLiteral("任意角度旋转"), K(Qt::ALT | Qt::Key_R), [this] { MenuRotateClick(); });
    }
    Item(MenuEdit, QStringLiteral("调整大小"), K(Qt::CTRL | Qt::Key_R), [this] { BntResizeClick(); });
    Item(MenuEdit, QStringLiteral("画布大小"), K(Qt::CTRL | Qt::Key_K), [this] { ShowCanvasDialog(false); });
    Item(MenuEdit, QStringLiteral("扩展画布"), K(Qt::CTRL | Qt::Key_Q), [this] { ShowCanvasDialog(true); });
    MenuEdit->addSeparator();
    MenuDraw = Item(MenuEdit, QStringLiteral("绘制文本、线条..."), K(Qt::Key_D), [this] { MenuDrawClick(); });
    Item(MenuEdit, QStringLiteral("标题"), K(Qt::Key_T), [this] { MenuCaptionClick(); });
    MenuTransparent = Item(MenuEdit, QStringLiteral("令背景透明"), K(Qt::CTRL | Qt::Key_T), [this] { MenuTBClick(); });
    connect(MenuEdit, &QMenu::aboutToShow, this, [this] { MenuEditPopup(); });

    MenuColor = MenuBar->addMenu(QStringLiteral("颜色"));
    Item(MenuColor, QStringLiteral("调整颜色"), K(Qt::CTRL | Qt::Key_E), [this] { MenuColorsClick(); });
    // The lighting dialog is reached through ShowColorsDialog(1); its item is kept hidden.
    Menu_Lighting = Item(MenuColor, QStringLiteral("调整光线"), K(), [this] { ShowColorsDialog(1); });
    Menu_Lighting->setVisible(false);
    {
        QMenu *reduce = MenuColor->addMenu(QStringLiteral("减少颜色"));
        // "256 色 (8 位)" on Ctrl+Shift+8 down to "2 色 (1 位)" on Ctrl+Shift+1.
        for (int bits = 8; bits >= 1; --bits) {
            const int n = 1 << bits;
            Item(reduce, QStringLiteral("%1 色 (%2 位)").arg(n).arg(bits),
                 K(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_0 + bits)), [this, n] { ReduceColors(n); });
        }
    }
    Item(MenuColor, QStringLiteral("颜色数量"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [this] { TbItem7Click(); });
    Item(MenuColor, QStringLiteral("屏幕取色器"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this] { TbItem14Click(); });

    MenuEffects = MenuBar->addMenu(QStringLiteral("效果"));
    Item(MenuEffects, QStringLiteral("边缘 / 水印"), K(Qt::Key_G), [this] { MenuEdgeClick(); });
    Item(MenuEffects, QStringLiteral("倒影效果"), K(Qt::Key_F), [this] { TbItem15Click(); });
    Item(MenuEffects, QStringLiteral("黑白效果"), K(), [this] { MenuGrayClick(); });
    Item(MenuEffects, QStringLiteral("旧照效果"), K(), [this] { MenuSpeiaClick(); });
    Item(MenuEffects, QStringLiteral("底片效果"), K(), [this] { MenuNegativeClick(); });
    Item(MenuEffects, QStringLiteral("素描效果"), K(), [this] { MenuSketchClick(); });
    Item(MenuEffects, QStringLiteral("油画效果"), K(), [this] { MenuOilClick(); });
    Item(MenuEffects, QStringLiteral("锐化 / 模糊"), K(Qt::Key_U), [this] { MenuSBClick(); });
    Item(MenuEffects, QStringLiteral("模糊选择区域"), K(Qt::Key_O), [this] { MenuBlurSelectionClick(); });

    MenuView = MenuBar->addMenu(QStringLiteral("查看"));
    MenuZoomIn = Item(MenuView, QStringLiteral("放大"), K(Qt::KeypadModifier | Qt::Key_Plus), [this] { ZoomIn(false); });
    MenuZoomOut = Item(MenuView, QStringLiteral("缩小"), K(Qt::KeypadModifier | Qt::Key_Minus), [this] { ZoomOut(false); });
    MenuView->addSeparator();
    MenuActualSize = Item(MenuView, QStringLiteral("实际尺寸 (100%)"), K(Qt::Key_A), [this] { MenuActualSizeClick(); });
    MenuFitToWindow = Item(MenuView, QStringLiteral("适合窗口"), K(Qt::Key_B), [this] { MenuFitToWindowClick(); });
    MenuFitToWidth = Item(MenuView, QStringLiteral("适合宽度"), K(Qt::Key_K), [this] { MenuFitToWidthClick(); });
    MenuZoomSelection = Item(MenuView, QStringLiteral("缩放选择区域"), K(Qt::Key_Z), [this] { MenuZoomSelectionClick(); });
    MenuView->addSeparator();
    for (int n = 1; n <= 9; ++n)
        Item(MenuView, QString::number(n * 100) + QLatin1Char('%'), K(Qt::Key(Qt::Key_0 + n)),
             [this, n] { MenuZoomNClick(n); });
    connect(MenuView, &QMenu::aboutToShow, this, [this] { MenuViewPopup(); });

    MenuSettings = MenuBar->addMenu(QStringLiteral("设置"));
    {
        // The panel's settings dialog over this window, whose capture buttons follow it.
        QAction *settings = Item(MenuSettings, QStringLiteral("设置"), K(Qt::Key_F12), [this] {
            if (!MainPanel)
                return;
            const bool prev = Owner_ ? Owner_->ModalDialogUp : false;
            if (Owner_)
                Owner_->ModalDialogUp = true;
            MainPanel->ShowSettingsDialog(0);
            if (Owner_)
                Owner_->ModalDialogUp = prev;
            UpdateCaptureButtons();
        });
        settings->setEnabled(MainPanel && bool(MainPanel->MakeSettingsDialog));
        connect(MenuSettings, &QMenu::aboutToShow, settings,
                [settings] { settings->setEnabled(MainPanel && bool(MainPanel->MakeSettingsDialog)); });
    }
    MenuHelp = MenuBar->addMenu(QStringLiteral("帮助"));
    // The panel's help commands, with this window's modal flag up while they run.
    const auto panelCommand = [this](void (TMainPanel::*command)()) {
        return [this, command] {
            if (!MainPanel)
                return;
            const bool prev = Owner_ ? Owner_->ModalDialogUp : false;
            if (Owner_)
                Owner_->ModalDialogUp = true;
            (MainPanel->*command)();
            if (Owner_)
                Owner_->ModalDialogUp = prev;
        };
    };
    Item(MenuHelp, QStringLiteral("帮助"), {}, panelCommand(&TMainPanel::MenuHelpClick));
    Item(MenuHelp, QStringLiteral("下载教程"), {}, panelCommand(&TMainPanel::MenuTutorialClick));
    Item(MenuHelp, QStringLiteral("关于"), {}, panelCommand(&TMainPanel::AboutMenuClick));

    // Pop-up of the image and of a selection; the mouse work opens them.
    PopupMenu1 = new QMenu(this);
    PopItem(PopupMenu1, QStringLiteral("打开"), K(Qt::CTRL | Qt::Key_O), [this] { MenuOpenClick(); });
    PopSave = PopItem(PopupMenu1, QStringLiteral("另存为"), K(Qt::CTRL | Qt::Key_S), [this] { PopSaveClick(); });
    PopSaveSelection = PopItem(PopupMenu1, QStringLiteral("选择区域另存为"), K(Qt::ALT | Qt::Key_S),
                               [this] { SaveSelectionAs1Click(); });
    EditwithExternalProgram1 = PopupMenu1->addMenu(QStringLiteral("使用外部编辑器编辑"));
    EditwithExternalProgram1->menuAction()->setProperty(kBuilt, true);
    connect(EditwithExternalProgram1, &QMenu::aboutToShow, this, [this] { EditwithExternalProgram1Click(); });
    PopCrop = PopItem(PopupMenu1, QStringLiteral("裁剪"), K(Qt::Key_X), [this] { BntCropClick(); });
    PopCut = PopItem(PopupMenu1, QStringLiteral("剪切"), K(Qt::CTRL | Qt::Key_X), [this] { BntCutClick(); });
    PopItem(PopupMenu1, QStringLiteral("复制"), K(Qt::CTRL | Qt::Key_C), [this] { BntCopyClick(); });
    PopPaste = PopItem(PopupMenu1, QStringLiteral("粘贴"), K(Qt::CTRL | Qt::Key_V), [this] { BntPasteClick(); });
    PopDelete = PopItem(PopupMenu1, QStringLiteral("删除"), K(Qt::Key_Delete), [this] { DeleteMenuClick(); });
    AddOutputItems(PopupMenu1);
    {
        QMenu *rotate = PopupMenu1->addMenu(QStringLiteral("旋转"));
        PopItem(rotate, QStringLiteral("向左旋转"), K(Qt::Key_L), [this] { RotateFlip('L'); });
        PopItem(rotate, QStringLiteral("向右旋转"), K(Qt::Key_R), [this] { RotateFlip('R'); });
        PopItem(rotate, QStringLiteral("水平翻转"), K(Qt::Key_H), [this] { RotateFlip('H'); });
        PopItem(rotate, QStringLiteral("垂直翻转"), K(Qt::Key_V), [this] { RotateFlip('V'); });
        rotate->addSeparator();
        PopItem(rotate, QStringLiteral("任意角度旋转"), K(Qt::ALT | Qt::Key_R), [this] { MenuRotateClick(); });
    }
    PopItem(PopupMenu1, QStringLiteral("调整大小"), K(Qt::CTRL | Qt::Key_R), [this] { BntResizeClick(); });
    PopItem(PopupMenu1, QStringLiteral("画布大小"), K(Qt::CTRL | Qt::Key_K), [this] { ShowCanvasDialog(false); });
    PopItem(PopupMenu1, QStringLiteral("扩展画布"), K(Qt::CTRL | Qt::Key_Q), [this] { ShowCanvasDialog(true); });
    PopDraw = PopItem(PopupMenu1, QStringLiteral("绘制文本、线条..."), K(Qt::Key_D), [this] { PopDrawClick(); });
    PopItem(PopupMenu1, QStringLiteral("标题"), K(Qt::Key_T), [this] { BntCaptionClick(); });
    PopItem(PopupMenu1, QStringLiteral("边缘 / 水印"), K(Qt::Key_G), [this] { BntEdgeClick(); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });

    SelectionPopUpMenu = new QMenu(this);
    PopItem(SelectionPopUpMenu, QStringLiteral("裁剪"), K(Qt::Key_X), [this] { BntCropClick(); });
    PopItem(SelectionPopUpMenu, QStringLiteral("模糊选择区域"), K(Qt::Key_O), [this] { MenuBlurSelectionClick(); });
    PopItem(SelectionPopUpMenu, QStringLiteral("选择区域另存为"), K(Qt::ALT | Qt::Key_S),
            [this] { SaveSelectiontoFile1Click(); });
    PopItem(SelectionPopUpMenu, QStringLiteral("缩放选择区域"), K(Qt::Key_Z), [this] { MenuZoomSelectionClick(); });
    PopItem(SelectionPopUpMenu, QStringLiteral("剪切"), K(Qt::CTRL | Qt::Key_X), [this] { BntCutClick(); });
    PopItem(SelectionPopUpMenu, QStringLiteral("复制"), K(Qt::CTRL | Qt::Key_C), [this] { BntCopyClick(); });
    SelPaste = PopItem(SelectionPopUpMenu, QStringLiteral("粘贴"), K(Qt::CTRL | Qt::Key_V),
                       [this] { BntPasteClick(); });
    PopItem(SelectionPopUpMenu, QStringLiteral("删除"), K(Qt::Key_Delete), [this] { DeleteMenuClick(); });
    AddOutputItems(SelectionPopUpMenu);
    PopItem(SelectionPopUpMenu, QStringLiteral("取消选择"), K(Qt::CTRL | Qt::Key_D), [this] { MenuSelectNoneClick(); });
    PopItem(SelectionPopUpMenu, QStringLiteral("设置选择区域大小"), K(Qt::CTRL | Qt::Key_J),
            [this] { MenuSelectSizeClick(); });
    SelInvert = PopItem(SelectionPopUpMenu, QStringLiteral("反向选择"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
                        [this] { MenuInvertSelectionClick(); });
    connect(SelectionPopUpMenu, &QMenu::aboutToShow, this, [this] { SelectionPopUpMenuPopup(); });

    // A pop-up disables what does not apply at that moment; the keys of the built
    // commands work again once it is gone (each command checks its own conditions).
    for (QMenu *m : {MenuFile, MenuEdit, MenuColor, MenuEffects, MenuView, PopupMenu1, SelectionPopUpMenu})
        connect(m, &QMenu::aboutToHide, this, [m] {
            for (QAction *a : m->actions())
                if (a->property(kBuilt).toBool())
                    a->setEnabled(true);
        });
}

// The editor's pictures live in this static library; their registration must be named.
static void InitEditorResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(editor);
        return true;
    }();
    (void)done;
}

QIcon EditorButtonIcon(const QString &name)
{
    InitEditorResources();
    QSvgRenderer svg(QStringLiteral(":/editor/") + name + QStringLiteral(".svg"));
    if (!svg.isValid())
        return {};
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        svg.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QToolButton *TimgFrame::BigButton(const QString &name, const QString &caption, std::function<void()> run)
{
    auto *b = new QToolButton(TbToolbar2);
    b->setObjectName(name);
    b->setText(caption);
    // Our glyph for the button, with its caption beside it.
    const QIcon icon = EditorButtonIcon(name);
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    b->setProperty(kBuilt, bool(run));
    if (run) {
        connect(b, &QToolButton::clicked, this, [run = std::move(run)] {
            try {
                run();
            } catch (...) {
            }
        });
    } else {
        b->setEnabled(false);
    }
    TbToolbar2->addWidget(b);
    return b;
}

void TimgFrame::BuildToolbar()
{
    auto hidden = [this](QToolButton *b) {
        // QToolBar shows the action, not the widget: hide through it.
        for (QAction *a : TbToolbar2->actions())
            if (TbToolbar2->widgetForAction(a) == b)
                a->setVisible(false);
    };
    BntOpen = BigButton(QStringLiteral("BntOpen"), QStringLiteral("打开"), [this] { BntOpenClick(); });
    hidden(BntOpen);
    BntSave = BigButton(QStringLiteral("BntSave"), QStringLiteral("另存为"), [this] { BntSaveClick(BntSave); });
    struct Done {
        QToolButton **Button;
        const char *Name;
        const char *Caption;
    };
    const Done done[] = {{&BntClipboard, "BntClipboard", "完成（剪贴板）"},
                         {&BntFile, "BntFile", "完成（文件）"},
                         {&BntAutoSave, "BntAutoSave", "完成（自动保存）"},
                         {&BntPrinter, "BntPrinter", "完成（打印机）"},
                         {&BntToEmail, "BntToEmail", "完成（电子邮件）"},
                         {&BntWord, "BntWord", "完成（Word）"},
                         {&BntPowerPoint, "BntPowerPoint", "完成（PowerPoint）"},
                         {&BntFTP, "BntFTP", "完成（FTP）"}};
    const std::function<void()> runs[] = {
        [this] { BntClipboardClick(); },
        [this] { BntFileClick(); },
        [this] { BntAutoSaveClick(); },
        HasPrintOutput() ? std::function<void()>([this] { BntPrinterClick(); }) : std::function<void()>(),
        HasEmailOutput() ? std::function<void()>([this] { BntToEmailClick(); }) : std::function<void()>(),
        HasWordOutput() ? std::function<void()>([this] { BntWordClick(); }) : std::function<void()>(),
        HasPowerPointOutput() ? std::function<void()>([this] { BntPowerPointClick(); }) : std::function<void()>(),
        HasFtpOutput() ? std::function<void()>([this] { BntFTPClick(); }) : std::function<void()>(),
    };
    int k = 0;
    for (const Done &d : done) {
        *d.Button = BigButton(QString::fromLatin1(d.Name), QString::fromUtf8(d.Caption), runs[k++]);
        QFont f = (*d.Button)->font();
        f.setBold(true);
        (*d.Button)->setFont(f);
        hidden(*d.Button);
    }
    SelectMode = BigButton(QStringLiteral("SelectMode"), QStringLiteral("矩形"), [] {});
    SelectModeMenu = new QMenu(SelectMode);
    using K = QKeySequence;
    Item(SelectModeMenu, QStringLiteral("平移 / 滚动"), K(), [this] { PanModeClick(); });
    Item(SelectModeMenu, QStringLiteral("矩形"), K(), [this] { RectangleModeClick(); });
    Item(SelectModeMenu, QStringLiteral("圆形"), K(), [this] { CircleModeClick(); });
    Item(SelectModeMenu, QStringLiteral("手绘"), K(), [this] { FreehandModeClick(); });
    SelectMode->setMenu(SelectModeMenu);
    SelectMode->setPopupMode(QToolButton::InstantPopup);
    BntZoomIn = BigButton(QStringLiteral("BntZoomIn"), QStringLiteral("放大"), [this] { ZoomIn(false); });
    BntZoomOut = BigButton(QStringLiteral("BntZoomOut"), QStringLiteral("缩小"), [this] { ZoomOut(false); });
    BntZoom = BigButton(QStringLiteral("BntZoom"), QStringLiteral("100%"), [this] { BntZoomClick(); });
    BntZoom->setToolTip(QStringLiteral("缩放到"));
    BntZoomMenu = new QMenu(BntZoom);
    // Shortcut texts only: the keys belong to the view menu's twins.
    auto zoomItem = [this](const QString &caption, const QString &key, std::function<void()> run) {
        QAction *a = BntZoomMenu->addAction(caption + QLatin1Char('\t') + key);
        a->setProperty(kBuilt, true);
        connect(a, &QAction::triggered, this, [run = std::move(run)] {
            try {
                run();
            } catch (...) {
            }
        });
        return a;
    };
    zoomItem(QStringLiteral("实际尺寸 (100%)"), QStringLiteral("A"), [this] {
        MenuActualSizeClick();
        SetZoomMenuCaption(0);
    });
    zoomItem(QStringLiteral("适合窗口"), QStringLiteral("B"), [this] {
        MenuFitToWindowClick();
        SetZoomMenuCaption(0);
    });
    zoomItem(QStringLiteral("适合宽度"), QStringLiteral("K"), [this] { MenuFitToWidthClick(); });
    ZoomZoomSelection = zoomItem(QStringLiteral("缩放选择区域"), QStringLiteral("Z"), [this] { MenuZoomSelectionClick(); });
    BntZoomMenu->addSeparator();
    for (int n = 1; n <= 9; ++n)
        zoomItem(QString::number(n * 100) + QLatin1Char('%'), QString::number(n), [this, n] { ZoomNClick(n); });
    connect(BntZoomMenu, &QMenu::aboutToShow, this, [this] { BntZoomPopup(); });
    BntZoom->setMenu(BntZoomMenu);
    BntZoom->setPopupMode(QToolButton::MenuButtonPopup);

    BntDraw = BigButton(QStringLiteral("BntDraw"), QStringLiteral("绘图"), [this] { BntDrawClick(BntDraw); });
    {
        QFont f = BntDraw->font();
        f.setBold(true);
        BntDraw->setFont(f);
    }
    BntCaption = BigButton(QStringLiteral("BntCaption"), QStringLiteral("标题"), [this] { BntCaptionClick(); });
    BntEdge = BigButton(QStringLiteral("BntEdge"), QStringLiteral("边缘"), [this] { BntEdgeClick(); });
    BntResize = BigButton(QStringLiteral("BntResize"), QStringLiteral("调整大小"), [this] { BntResizeClick(); });
    BntEditWith = BigButton(QStringLiteral("BntEditWith"), QStringLiteral("编辑"), [this] { BntEditWithClick(); });
    BntEditWithMenu = new QMenu(BntEditWith);
    connect(BntEditWithMenu, &QMenu::aboutToShow, this, [this] { BntEditWithPopup(); });
    BntEditWith->setMenu(BntEditWithMenu);
    BntEditWith->setPopupMode(QToolButton::MenuButtonPopup);
    BntCrop = BigButton(QStringLiteral("BntCrop"), QStringLiteral("裁剪"), [this] { BntCropClick(); });
    BntCut = BigButton(QStringLiteral("BntCut"), QStringLiteral("剪切"), [this] { BntCutClick(); });
    BntCopy = BigButton(QStringLiteral("BntCopy"), QStringLiteral("复制"), [this] { BntCopyClick(); });
    BntPaste = BigButton(QStringLiteral("BntPaste"), QStringLiteral("粘贴"), [this] { BntPasteClick(); });
    BntEmail = BigButton(QStringLiteral("BntEmail"), QStringLiteral("电子邮件"),
                         HasEmailOutput() ? std::function<void()>([this] { BntEmailClick(BntEmail); }) : nullptr);
    BntPrint = BigButton(QStringLiteral("BntPrint"), QStringLiteral("打印"),
                         HasPrintOutput() ? std::function<void()>([this] { BntPrintClick(BntPrint); }) : nullptr);
    const bool office = HasWordOutput() || HasPowerPointOutput() || HasFtpOutput();
    BntMSOffice = BigButton(QStringLiteral("BntMSOffice"), QStringLiteral("Word"),
                            office ? std::function<void()>([this] { BntMSOfficeClick(); }) : nullptr);
    if (office) {
        BntMSOfficeMenu = new QMenu(BntMSOffice);
        auto item = [this](const QString &caption, const QKeySequence &key, bool built, std::function<void()> run) {
            QAction *a = built ? Item(BntMSOfficeMenu, caption, QKeySequence(), std::move(run))
                               : Later(BntMSOfficeMenu, caption);
            if (!key.isEmpty()) // the text only: the File menu's twins hold the keys
                a->setText(caption + QLatin1Char('\t') + ShortcutText(key));
            return a;
        };
        item(QStringLiteral("发送到 Word"), QKeySequence(Qt::ALT | Qt::Key_W), HasWordOutput(), [this] { MSOfficeWordClick(); });
        item(QStringLiteral("发送到 PowerPoint"), QKeySequence(Qt::ALT | Qt::Key_P), HasPowerPointOutput(),
             [this] { MSOfficePPTClick(); });
        item(QStringLiteral("发送到网络 (FTP)"), QKeySequence(), HasFtpOutput(), [this] { WebFTPClick(); });
        BntMSOffice->setMenu(BntMSOfficeMenu);
        BntMSOffice->setPopupMode(QToolButton::MenuButtonPopup);
    }
    BntClose = BigButton(QStringLiteral("BntClose"), QStringLiteral("关闭"), [this] {
        if (Owner_)
            Owner_->close();
    });
}

// ---- Messages ------------------------------------------------------------------------

int TimgFrame::ShowMessageDialog(const QString &text, QMessageBox::Icon type,
                                 QMessageBox::StandardButtons buttons, int helpContext)
{
    (void)helpContext;
    const bool prev = Owner_ ? Owner_->ModalDialogUp : false;
    if (Owner_)
        Owner_->ModalDialogUp = true;
    int result = 0;
    try {
        if (MessageBoxHook) {
            result = MessageBoxHook(Owner_, text, type, buttons);
        } else {
            QString shown = text;
            shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            QMessageBox box(type, QStringLiteral("Brisklane Capture"), shown, buttons, Owner_);
            result = box.exec();
        }
    } catch (...) {
        result = 0;
    }
    if (Owner_)
        Owner_->ModalDialogUp = prev;
    return result;
}

// ---- Saving --------------------------------------------------------------------------

// Save, save as, auto-save and save selection: EditorFileCommands.cpp.

bool TimgFrame::AskSaveBeforeNewImage()
{
    AskingSave = true;
    bool answer = true;
    try {
        if (Settings().RemindSave && ImageChanged()) {
            const int r = ShowMessageDialog(QStringLiteral("图像已被更改。\r\r您希望在获取新图像前保存它吗？"),
                                            QMessageBox::Question,
                                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (r == QMessageBox::Yes) {
                BntSaveClick(nullptr);
                // A save that did not happen keeps the picture: the new one is dropped.
                answer = SaveSucceeded;
            } else {
                answer = r == QMessageBox::No;
            }
        }
    } catch (...) {
        answer = true;
    }
    AskingSave = false;
    return answer;
}

// ---- Loading -------------------------------------------------------------------------

void TimgFrame::LoadImageFile(const QString &path)
{
    TPicViewLock lock(*Pic);
    try {
        FileName = path;
        TPicIO &io = Pic->GetIO();
        io.Params.SetDefaultParams();
        io.Params.JPEGApplyOrientation = true;
        io.Params.TIFFApplyOrientation = true;
        io.Params.SetImageIndex(0);
        io.Aborting = false;
        if (MainPanel && MainPanel->DroppedStream) {
            // A dropped file still being written was opened when it was dropped.
            FileSize = MainPanel->DroppedFileSize;
            const std::unique_ptr<TPxFileStream> stream = std::move(MainPanel->DroppedStream);
            MainPanel->DroppedFileSize = 0;
            MainPanel->DroppedFileDate = QDateTime();
            io.LoadFromStream(*stream);
        } else {
            ReadFileSize(path);
            io.LoadFromFileAutoDetect(path.toStdString());
            if (MainPanel) {
                MainPanel->AddRecentFile(path);
                for (QString &cache : MainPanel->RecentMenuCache)
                    cache = QStringLiteral("#");
            }
        }
        RecentMenuCache = QStringLiteral("#");
        if (io.Aborting || io.Params.FileType == 0)
            Pic->Clear();
        // BMP and TGA keep their colours as stored; their fourth channel is not alpha.
        if ((io.Params.FileType == pxftBMP || io.Params.FileType == pxftTGA) && Pic->Bitmap().HasAlphaChannel()) {
            Pic->Bitmap().RemoveAlphaChannel();
            Pic->Update();
        }
        FromFile = true;
        Pic->SetZoom(100);
        Settings().lastSaveAsPath = QFileInfo(path).absolutePath();
        UpdateWindowTitle();
        PrintHeaderText.clear();
        Pic->Proc().ClearAllUndo();
        Pic->Proc().ClearAllRedo();
        EditFile.clear();
        EditFileTime = 0;
        ClearDrawings();
        // Another picture: the caption band stamped last is no longer in it.
        if (MainPanel)
            MainPanel->ResetCaptionState();
    } catch (...) {
    }
    UpdateStatusBar();
}

// ---- Lifecycle -----------------------------------------------------------------------

void TimgFrame::ReleaseResources()
{
    try {
        // The drawing board's tool settings are written when its editor goes.
        if (MainPanel)
            MainPanel->Store.SaveTextBoardSettings();
    } catch (...) {
    }
    try {
        PrintHeaderText.clear();
        ClearDrawings();
    } catch (...) {
    }
}

void TimgFrame::ClearDrawings()
{
    try {
        Drawings.clear();
    } catch (...) {
    }
}

void TimgFrame::ResetForNewImage(bool clearRegions)
{
    try {
        if (clearRegions && MainPanel)
            MainPanel->ClearClipRegions();
        FileName.clear();
        RecentMenuCache = QStringLiteral("#");
        FileSize = 0;
        FromFile = false;
        Pic->Proc().ClearAllUndo();
        Pic->Proc().ClearAllRedo();
        TIOParams &p = Pic->GetIO().Params;
        if (p.ImageCount > 1)
            p.SetImageCount(1);
        EditFile.clear();
        EditFileTime = 0;
        PrintHeaderText.clear();
        ClearDrawings();
        UpdateWindowTitle();
    } catch (...) {
    }
}

void TimgFrame::RestoreEditorWindow()
{
    if (!Owner_)
        return;
    if (Owner_->isMinimized())
        Owner_->showNormal();
    else
        Owner_->show();
    Owner_->raise();
    Owner_->activateWindow();
}

void TimgFrame::UpdateCaptureButtons()
{
    const TProgramSettings &s = Settings();
    for (int i = 0; i < 6; ++i)
        CaptureButtons[i]->setVisible(s.ShowCaptureButtons);
    CaptureButtons[6]->setVisible(s.ShowCaptureButtons && s.IncludeFixed);
}

void TimgFrame::CopyCaptureButtonHints()
{
    // The panel's capture buttons carry the hot-key texts in their hints.
    if (!MainPanel)
        return;
    QToolButton *const panel[7] = {MainPanel->BntActiveWindow, MainPanel->BntWindowObject, MainPanel->BntRectangle,
                                   MainPanel->BntFreehand, MainPanel->BntFullScreen, MainPanel->BntWeb,
                                   MainPanel->BntFixed};
    for (int i = 0; i < 7; ++i)
        if (panel[i] && CaptureButtons[i])
            CaptureButtons[i]->setToolTip(panel[i]->toolTip());
}

// ---- Undo model ----------------------------------------------------------------------

bool TimgFrame::ImageChanged() const
{
    return Pic->Proc().UndoCount() > 0;
}

QStringList TimgFrame::UndoCaptions() const
{
    QStringList out;
    for (int i = 0; i < Pic->Proc().UndoCount(); ++i)
        out << QString::fromStdString(Pic->Proc().UndoCaption(i));
    return out;
}

// ---- Zoom ----------------------------------------------------------------------------

double TimgFrame::GetFillZoom(TPicView *view, int reservedHeight, int reservedWidth) const
{
    if (!view)
        return 0;
    const int w = view->ImageWidth();
    const int h = view->ImageHeight();
    if (w <= 0 || h <= 0)
        return 0;
    const double z = std::min(double(view->width() - reservedWidth) / w, double(view->height() - reservedHeight) / h) * 100.0;
    return std::min(z, 5000.0);
}

double TimgFrame::GetFitZoom() const
{
    const int w = Pic->ImageWidth();
    const int h = Pic->ImageHeight();
    if (w <= 0 || h <= 0)
        return 100;
    const int W = Pic->width() - ScrollBarWidth;
    const int H = Pic->height() - ScrollBarHeight;
    if (W >= w && H >= h)
        return 100;
    return std::min(std::min(double(W) / w, double(H) / h) * 100.0, 5000.0);
}

QPoint TimgFrame::MouseInView() const
{
    return Pic->viewport()->mapFromGlobal(QCursor::pos());
}

void TimgFrame::ZoomAboutPoint(bool aboutMouse, double zoom)
{
    try {
        if (zoom == Pic->Zoom())
            return;
        if (aboutMouse) {
            const QPoint p = MouseInView();
            Pic->ZoomAt(p.x(), p.y(), zoom);
        } else {
            Pic->SetZoom(zoom);
        }
    } catch (...) {
    }
}

void TimgFrame::ZoomIn(bool aboutMouse)
{
    try {
        ZoomAboutPoint(aboutMouse, NextZoomIn(GetFitZoom(), Pic->Zoom()));
    } catch (...) {
    }
}

void TimgFrame::ZoomOut(bool aboutMouse)
{
    try {
        ZoomAboutPoint(aboutMouse, NextZoomOut(GetFitZoom(), Pic->Zoom()));
    } catch (...) {
    }
}

void TimgFrame::ZoomToFit()
{
    try {
        Pic->SetZoom(GetFitZoom());
    } catch (...) {
    }
}

void TimgFrame::MenuActualSizeClick()
{
    try {
        if (Pic->Zoom() != 100)
            Pic->SetZoom(100);
    } catch (...) {
    }
}

void TimgFrame::MenuFitToWindowClick()
{
    try {
        if (Pic->ImageWidth() == 0 || Pic->ImageHeight() == 0)
            Pic->SetZoom(100);
        else
            Pic->SetZoom(GetFillZoom(Pic, ScrollBarHeight, ScrollBarWidth));
    } catch (...) {
    }
}

void TimgFrame::MenuFitToWidthClick()
{
    try {
        const int w = Pic->ImageWidth();
        if (w < 2)
            return;
        Pic->SetZoom(std::min(double(Pic->ClientWidth()) / (w + 2) * 100.0, 5000.0));
    } catch (...) {
    }
}

void TimgFrame::MenuZoomSelectionClick()
{
    try {
        if (!Pic->Selected())
            return;
        const int x1 = Pic->SelX1(), y1 = Pic->SelY1();
        const int sw = Pic->SelX2() - x1 + 1, sh = Pic->SelY2() - y1 + 1;
        if (x1 < 0 || y1 < 0 || sw < 2 || sh < 2)
            return;
        TPicViewLock lock(*Pic);
        const double bw = sw + 2, bh = sh + 2;
        const double z = std::min(Pic->ClientHeight() / bh, Pic->ClientWidth() / bw) * 100.0;
        Pic->SetZoom(z);
        const double f = Pic->ZoomFactor();
        Pic->SetViewXY(int(std::lround(x1 * f - (Pic->ClientWidth() - bw * f) / 2)),
                       int(std::lround(y1 * f - (Pic->ClientHeight() - bh * f) / 2)));
    } catch (...) {
    }
}

void TimgFrame::MenuZoomNClick(int n)
{
    ZoomAboutPoint(true, n * 100.0);
}

void TimgFrame::ZoomNClick(int n)
{
    ZoomAboutPoint(true, n * 100.0);
    SetZoomMenuCaption(0);
}

void TimgFrame::BntZoomClick()
{
    try {
        const int n = Settings().ZoomMenuNo;
        if (n < 1 || n > 10)
            MenuActualSizeClick();
        else if (n == 1)
            MenuFitToWindowClick();
        else if (Pic->Zoom() != n * 100.0 - 100)
            Pic->SetZoom(n * 100.0 - 100);
    } catch (...) {
    }
}

void TimgFrame::SetZoomMenuCaption(int n)
{
    if (n < 0 || n > 10)
        n = 0;
    QString caption;
    if (n == 0)
        caption = QStringLiteral("100%");
    else if (n == 1)
        caption = QStringLiteral("Fit");
    else
        caption = QString::number(n * 100 - 100) + QLatin1Char('%');
    if (BntZoom)
        BntZoom->setText(caption);
    Settings().ZoomMenuNo = n;
}

// ---- Status bar ----------------------------------------------------------------------

void TimgFrame::UpdateStatusBar()
{
    try {
        if (!StatusBar || StatusBar->Panels.size() < 4)
            return;
        QString t0 = QStringLiteral("大小：") + QString::number(Pic->ImageWidth()) + QStringLiteral(" x ") +
                     QString::number(Pic->ImageHeight());
        QString hint0;
        if (!FileName.isEmpty() && FileSize > 0) {
            t0 += QStringLiteral("        ") + FormatSizeKB(QStringLiteral(" "), FileSize);
            hint0 = QStringLiteral("点击打开所在文件夹");
        }
        StatusBar->Panels[0].Hint = hint0;
        const QString t1 = QStringLiteral("缩放：") + QString::number(std::llround(std::nearbyint(Pic->Zoom()))) +
                           QLatin1Char('%');
        const QString t2 = Pic->Selected()
                               ? QStringLiteral("选择区域：") + QString::number(Pic->SelX2() - Pic->SelX1() + 1) +
                                     QStringLiteral(" x ") + QString::number(Pic->SelY2() - Pic->SelY1() + 1)
                               : QStringLiteral(" ");
        const QString texts[3] = {t0, t1, t2};
        const int minimum[3] = {80, 50, 100};
        const QFontMetrics fm(Owner_ ? Owner_->font() : font());
        bool widthChanged = false;
        for (int i = 0; i < 3; ++i) {
            auto &p = StatusBar->Panels[size_t(i)];
            if (p.Text == texts[i])
                continue;
            p.Text = texts[i];
            const int w = std::max(minimum[i], fm.horizontalAdvance(texts[i])) + 20;
            if (w != p.Width) {
                p.Width = w;
                widthChanged = true;
            }
        }
        if (widthChanged)
            StatusBarResize();
        StatusBar->Changed();
    } catch (...) {
    }
}

void TimgFrame::StatusBarResize()
{
    if (!StatusBar || StatusBar->Panels.size() < 4)
        return;
    const int used = StatusBar->Panels[0].Width + StatusBar->Panels[1].Width + StatusBar->Panels[2].Width;
    StatusBar->Panels[3].Width = std::max(10, StatusBar->width() - used - 17);
    StatusBar->Changed();
}

void TimgFrame::StatusBarMouseMove(int x)
{
    const bool hand = !FileName.isEmpty() && FileSize > 0 && x < StatusBar->PanelLeft(1);
    StatusBar->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TimgFrame::StatusBarPanelClick(int index)
{
    if (index == 0 && !FileName.isEmpty() && FileSize > 0)
        MenuOpenFileLocationClick();
}

void TimgFrame::ShowInFolderOrTell(const QString &file, const QString &noFileManagerText)
{
    QPointer<TimgFrame> self = this;
    const QString text = noFileManagerText + QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    auto tell = [self, text] {
        if (self)
            self->ShowMessageDialog(text, QMessageBox::Information, QMessageBox::Ok);
    };
    if (!(ShowInFolderHook ? ShowInFolderHook(file) : OpenFolderAndSelectFile(file, tell)))
        tell();
}

void TimgFrame::MenuOpenFileLocationClick()
{
    try {
        if (FileName.isEmpty())
            return;
        if (QFileInfo(FileName).isFile())
            ShowInFolderOrTell(FileName, QString::fromUtf8(kNoFileManagerText));
        else
            ShowMessageDialog(FileMissingText(FileName), QMessageBox::Information, QMessageBox::Ok);
    } catch (...) {
    }
}

void TimgFrame::CheckerTimerTimer()
{
    try {
        const bool sel = Pic->Selected();
        Allow(BntCut, sel);
        Allow(BntCrop, sel);
        Allow(BntPaste, ClipboardHasImage());
        UpdateStatusBar();
    } catch (...) {
    }
}

void TimgFrame::RefreshViewCursor()
{
    UpdateViewCursor();
}

// ---- Menu pop-ups --------------------------------------------------------------------

void TimgFrame::MenuFilePopup()
{
    Allow(MenuSaveSelection, Pic->Selected());
    const bool hasFile = !FileName.isEmpty();
    MenuFileInfo->setVisible(hasFile);
    BuildRecentFilesMenu();
    MenuFileInfoSep->setVisible(hasFile);
}

void TimgFrame::MenuEditPopup()
{
    const bool sel = Pic->Selected();
    for (QAction *a : {MenuCrop, MenuCut, MenuDeselect, MenuDelete, MenuInvertSel})
        Allow(a, sel);
    Allow(MenuUndo, Pic->Proc().UndoCount() > 0);
    Allow(MenuRedo, Pic->Proc().RedoCount() > 0);
    Allow(MenuPaste, ClipboardHasImage());
    Allow(MenuTransparent, true);
}

void TimgFrame::MenuViewPopup()
{
    Allow(MenuZoomSelection, Pic->Selected());
}

void TimgFrame::BntZoomPopup()
{
    Allow(ZoomZoomSelection, Pic->Selected());
}

void TimgFrame::PopupMenu1Popup()
{
    const bool sel = Pic->Selected();
    for (QAction *a : {PopCrop, PopSaveSelection, PopCut, PopDelete})
        Allow(a, sel);
    Allow(PopPaste, ClipboardHasImage());
}

void TimgFrame::SelectionPopUpMenuPopup()
{
    Allow(SelInvert, Pic->Selected());
    Allow(SelPaste, ClipboardHasImage());
}
