#include "editor/MainWin.h"

#include "editor/ImgFrame.h"
#include "view/PicView.h"
#include "shell/ForegroundKeeper.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

TMainWin *MainWin = nullptr;
std::function<TEditorScreens()> TMainWin::ScreensHook;

TEditorScreens TMainWin::CurrentScreens()
{
    if (ScreensHook)
        return ScreensHook();
    TEditorScreens s;
    for (QScreen *sc : QGuiApplication::screens()) {
        s.Monitors << sc->geometry();
        s.VirtualDesktop = s.VirtualDesktop.united(sc->geometry());
    }
    if (QScreen *p = QGuiApplication::primaryScreen()) {
        s.PrimaryWidth = p->geometry().width();
        s.LogicalDpi = int(p->logicalDotsPerInch());
        s.PanelMonitor = p->geometry();
    }
    // The monitor that shows the capture panel.
    if (MainPanel) {
        const QPoint c = MainPanel->frameGeometry().center();
        s.PanelMonitor = MonitorOfPoint(s.Monitors, c);
    }
    return s;
}

TMainWin::TMainWin(TProgramSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window), Settings_(&settings)
{
    setObjectName(QStringLiteral("MainWin"));
    setWindowTitle(QStringLiteral("Brisklane 编辑器"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MPanel = new QWidget(this);
    MPanel->setObjectName(QStringLiteral("MPanel"));
    MPanel->setAutoFillBackground(true);
    layout->addWidget(MPanel);
    auto *inner = new QVBoxLayout(MPanel);
    inner->setContentsMargins(0, 0, 0, 0);
    ForegroundKeeper = new TForegroundKeeper(this, [this] { return ModalDialogUp; });
    SetForegroundTimer = ForegroundKeeper->Timer();
    FormCreate();
    qApp->installEventFilter(this);
}

TMainWin::~TMainWin()
{
    qApp->removeEventFilter(this);
    try {
        if (EditorFrame)
            EditorFrame->ReleaseResources();
    } catch (...) {
    }
    delete EditorFrame;
    EditorFrame = nullptr;
    if (MainWin == this)
        MainWin = nullptr;
}

void TMainWin::FormCreate()
{
    try {
        BaseCaption = windowTitle();
        MainWin = this;
        ModalDialogUp = false;
        ActivatedOnce_ = false;

        const TEditorScreens screens = CurrentScreens();
        Placement_ = PlanEditorPlacement(screens, Settings());
        if (Placement_.Remembered)
            SetNormalWindowBounds(this, Placement_.Rect.left(), Placement_.Rect.top(), Placement_.Rect.width(),
                                  Placement_.Rect.height());
        else
            setGeometry(Placement_.Rect);
        if (Placement_.Maximized)
            setWindowState(windowState() | Qt::WindowMaximized);

        EditorFrame = new TimgFrame(this, Settings());
        EditorFrame->setObjectName(QStringLiteral("EditorFrame"));
        MPanel->layout()->addWidget(EditorFrame);
        FrameParented_ = true;

        const bool wide = EditorWideButtonsFit(Placement_.EditorMonitor, screens.LogicalDpi);
        EditorFrame->BntResize->setVisible(wide);
        EditorFrame->BntEmail->setVisible(wide);

        QPalette pal = MPanel->palette();
        pal.setColor(QPalette::Window, ColorFromTColor(Settings().EditorBackgroundColor));
        MPanel->setPalette(pal);
        EditorFrame->SetZoomMenuCaption(0);
        EditorFrame->UpdateStatusBar();
    } catch (...) {
    }
}

void TMainWin::CenterFormOnMonitor(QWidget *form) const
{
    if (!form)
        return;
    const TEditorScreens screens = CurrentScreens();
    const TMainWin *shown = MainWin ? MainWin : this;
    const QRect monitor = MonitorOfPoint(screens.Monitors, shown->frameGeometry().center());
    form->move(CenterRectOnMonitor(form->frameGeometry().size(), monitor).topLeft());
}

void TMainWin::SetFormClientSize(QWidget *form, int width, int height)
{
    // A widget's size is its client area; the frame grows with it.
    if (form)
        form->resize(width, height);
}

void TMainWin::FormShow()
{
    try {
        raise();
        activateWindow();
    } catch (...) {
    }
}

void TMainWin::FormActivate()
{
    if (ActivatedOnce_)
        return;
    try {
        if (EditorFrame) {
            EditorFrame->CheckerTimer->start();
            EditorFrame->CheckerTimerTimer();
            EditorFrame->UpdateStatusBar();
        }
    } catch (...) {
    }
    try {
        raise();
        activateWindow();
    } catch (...) {
    }
    try {
        if (EditorFrame)
            EditorFrame->Pic->setFocus();
    } catch (...) {
    }
    ActivatedOnce_ = true;
}

bool TMainWin::FormCloseQuery()
{
    bool canClose = true;
    try {
        if (Settings().RemindSave && EditorFrame && EditorFrame->ImageChanged()) {
            const int r = EditorFrame->ShowMessageDialog(
                QStringLiteral("图像已被更改。\r\r您需要在关闭编辑器前保存它吗？"), QMessageBox::Question,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (r == QMessageBox::Yes) {
                EditorFrame->BntSaveClick(nullptr);
                // The picture is never lost: without a written file the window stays.
                canClose = EditorFrame->SaveSucceeded;
            } else if (r == QMessageBox::No) {
                canClose = true;
            } else {
                canClose = false;
            }
        }
    } catch (...) {
        canClose = true;
    }
    return canClose;
}

void TMainWin::FormClose()
{
    try {
        QRect normal;
        GetNormalWindowRect(this, normal);
        StoreEditorGeometry(Settings(), isMaximized(), normal, CurrentScreens().VirtualDesktop);
    } catch (...) {
    }
}

void TMainWin::SetForegroundTimerTimer()
{
    ForegroundKeeper->Tick();
}

bool TMainWin::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    // E and Alt+1..Alt+9 start the external editors.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (EditorFrame && key == Qt::Key_E && mods == Qt::NoModifier) {
        EditorFrame->EditWithExternalProgram(0);
        return true;
    }
    if (EditorFrame && mods == Qt::AltModifier && key >= Qt::Key_1 && key <= Qt::Key_9) {
        EditorFrame->EditWithExternalProgram(key - Qt::Key_1);
        return true;
    }
    return false;
}

void TMainWin::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TMainWin::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

bool TMainWin::event(QEvent *e)
{
    const bool r = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate) {
        FormActivate();
        ForegroundKeeper->WindowActivated();
    }
    return r;
}

bool TMainWin::eventFilter(QObject *watched, QEvent *e)
{
    // The window sees every key before the focused control does.
    // The first receiver of a key is the focused widget; the propagation to its parents
    // is not looked at again.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        if ((w == focus || (!focus && w == this)) && (w == this || isAncestorOf(w))) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (FormKeyDown(k->key(), k->modifiers()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
