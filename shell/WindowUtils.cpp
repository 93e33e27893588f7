#include "shell/WindowUtils.h"

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/Analysis.h"
#include "platform/x11/SyntheticInput.h"
#include "platform/x11/WindowInfo.h"
#include "platform/x11/WindowTree.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

bool OnX11()
{
    return QGuiApplication::instance() && QGuiApplication::platformName() == QLatin1String("xcb");
}

// The program's monitor order: the primary one first, then Qt's order.
QList<QScreen *> OrderedScreens()
{
    QList<QScreen *> list;
    if (!QGuiApplication::instance())
        return list;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        list << primary;
    for (QScreen *s : QGuiApplication::screens())
        if (s != primary)
            list << s;
    return list;
}

// A message box's text: "\r" is a line break.
QString BoxText(const QString &message)
{
    QString t = message;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// The monitor a message box goes to.
QRect MessageBoxMonitor(bool mainFormMonitor)
{
    QWidget *anchor = nullptr;
    if (mainFormMonitor && MainPanel)
        anchor = MainPanel;
    else if (QWidget *active = QApplication::activeWindow())
        anchor = active;
    else if (MainPanel && MainPanel->EditorWin && MainPanel->EditorWin->isVisible())
        anchor = MainPanel->EditorWin;
    else
        anchor = MainPanel;
    if (anchor) {
        const QRect g = anchor->frameGeometry();
        return MonitorRectOfPoint(g.center().x(), g.center().y());
    }
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect();
}

void CentreOn(QWidget *box, const QRect &monitor)
{
    if (monitor.isEmpty())
        return;
    const QSize size = box->isVisible() ? box->frameGeometry().size() : box->size().expandedTo(box->sizeHint());
    const QPoint at = CenteredOnMonitor(monitor, size);
    if (box->frameGeometry().topLeft() != at)
        box->move(at);
}

int RunBox(QMessageBox &box, bool mainFormMonitor)
{
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const QRect monitor = MessageBoxMonitor(mainFormMonitor);
    box.adjustSize();
    CentreOn(&box, monitor);
    // Once the window manager has framed it, centred again with its frame.
    for (int ms : {0, 60, 200})
        QTimer::singleShot(ms, &box, [&box, monitor] { CentreOn(&box, monitor); });
    return box.exec();
}

} // namespace

// ---- Monitors, points and windows ------------------------------------------------

bool IsPointInRect(int x, int y, const QRect &r)
{
    return r.left() <= x && x <= r.left() + r.width() && r.top() <= y && y <= r.top() + r.height();
}

void RefreshMonitorList()
{
    // Qt keeps its screen list current from the server's notifications.
}

QList<QRect> MonitorRects()
{
    QList<QRect> rects;
    for (QScreen *s : OrderedScreens())
        rects << s->geometry();
    return rects;
}

int MonitorIndexOfPointIn(const QList<QRect> &monitors, int x, int y)
{
    if (monitors.size() < 2)
        return 0;
    for (int i = 0; i < monitors.size(); ++i)
        if (IsPointInRect(x, y, monitors[i]))
            return i;
    return 0;
}

int MonitorIndexOfPoint(int x, int y)
{
    try {
        RefreshMonitorList();
        return MonitorIndexOfPointIn(MonitorRects(), x, y);
    } catch (...) {
        return 0;
    }
}

QRect MonitorRectOfPoint(int x, int y)
{
    const QList<QRect> rects = MonitorRects();
    if (rects.isEmpty())
        return {};
    const int i = MonitorIndexOfPoint(x, y);
    return rects.value(i, rects.first());
}

QPoint GetMonitorCornerPoint()
{
    const QList<QRect> rects = MonitorRects();
    if (rects.size() < 2)
        return {10, 10};
    const QPoint c = GetCursorPointOrZero();
    const QRect m = MonitorRectOfPoint(c.x(), c.y());
    const QPoint p = m.topLeft() + QPoint(10, 10);
    QRect desk;
    for (const QRect &r : rects)
        desk = desk.united(r);
    if (desk.left() <= p.x() && p.x() < desk.left() + desk.width() && desk.top() <= p.y() &&
        p.y() < desk.top() + desk.height())
        return p;
    return {10, 10};
}

void SafeSetFocus(QWidget *control)
{
    if (!control || !QGuiApplication::instance())
        return;
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && !control->hasFocus())
        control->setFocus();
}

bool IsWindowMaximized(uint32_t window)
{
    try {
        return OnX11() && x11::IsWindowMaximized(window);
    } catch (...) {
        return false;
    }
}

QString GetVisibleWindowClassName(uint32_t window)
{
    if (!OnX11() || !x11::IsWindowVisible(window))
        return {};
    return QString::fromStdString(x11::GetWindowClassName(window)).left(255);
}

void HideFocusRects(QWidget *form)
{
    if (!form)
        return;
    for (QWidget *w : form->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_MacShowFocusRect, false);
    form->setStyleSheet(form->styleSheet() + QStringLiteral("\n*:focus { outline: none; }"));
}

namespace {

// The cached frame metric of the panel: -1 until needed. X11 windows have no system
// frame metric, so it reads as 0.
int PanelFrameMetric()
{
    if (!MainPanel)
        return 0;
    if (MainPanel->FrameMetric == -1)
        MainPanel->FrameMetric = 0;
    return MainPanel->FrameMetric;
}

} // namespace

bool AdjustWin8WindowRect(uint32_t, TEdgeRect &)
{
    // Only Windows 8 frames need it, and this system never reports Windows 8.
    return false;
}

bool IsRoundCornerWindow(uint32_t, TEdgeRect &)
{
    // Rounded corners come with a frame metric of 8 or more; X11 windows have none, so
    // the rectangle stays as the window manager reports it.
    PanelFrameMetric();
    return false;
}

bool SendMouseClick()
{
    return OnX11() && x11::SendMouseClick();
}

void ClickToActivate(QWidget *form, bool useMonitorCorner)
{
    if (!form)
        return;
    QApplication::setOverrideCursor(Qt::BlankCursor);
    try {
        const QRect g = form->frameGeometry();
        const QPoint at = useMonitorCorner ? GetMonitorCornerPoint()
                                           : QPoint(g.left() + g.width() - 1, g.top() + g.height() - 1);
        QThread::msleep(100);
        QElapsedTimer t;
        t.start();
        const x11::TWindowHandle own = x11::TWindowHandle(form->winId());
        auto under = [&] {
            if (!OnX11())
                return false;
            const x11::TWindowHandle w = x11::TopLevelWindowFromPoint({at.x(), at.y()});
            return w == own;
        };
        bool hit = under();
        while (!hit && t.elapsed() < 1000) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
            hit = under();
        }
        if (hit) {
            const QPoint back = QCursor::pos();
            x11::SendMouseClickAt({at.x(), at.y()});
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            DiscardPendingInput();
            QCursor::setPos(back);
        }
    } catch (...) {
    }
    QApplication::restoreOverrideCursor();
}

void BringApplicationToFront()
{
    if (QWidget *w = QApplication::activeWindow())
        ForceForegroundWindow(w);
    else if (MainPanel && MainPanel->isVisible())
        MainPanel->raise();
}

void PumpMessages(int count)
{
    for (int i = 0; i < count; ++i)
        QCoreApplication::processEvents();
}

void PokeMessageQueue()
{
    // Lets the windowing system know the program still answers, without serving input.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 0);
}

void RaiseThreadPriority()
{
    if (QThread *t = QThread::currentThread())
        t->setPriority(QThread::HighPriority);
}

void RestoreThreadPriority()
{
    if (QThread *t = QThread::currentThread())
        t->setPriority(QThread::NormalPriority);
}

QPoint GetCursorPointOrZero()
{
    if (!QGuiApplication::instance())
        return {0, 0};
    return QCursor::pos();
}

void SetBusyCursor()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void SetDefaultCursor()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

int GetWheelScrollLines()
{
    return x11::GetWheelScrollLines();
}

void SetWheelScrollLines(int lines)
{
    x11::SetWheelScrollLines(lines);
}

QRect GetTaskbarRect()
{
    x11::TRect r;
    if (OnX11() && x11::GetTaskbarRect(r) && !r.IsEmpty())
        return x11::ToQRect(r);
    return {};
}

TEdgeRect ExcludeTaskbarFromRect(const TEdgeRect &r, const TEdgeRect &taskbar)
{
    TEdgeRect t = taskbar;
    if (!(t.Left < t.Right && t.Top < t.Bottom))
        return r;
    if (t.Left < r.Left - 5 || t.Top < r.Top - 5 || t.Right > r.Right + 5 || t.Bottom > r.Bottom + 5)
        return r;
    if (t.Right - t.Left < 10 || t.Bottom - t.Top < 10)
        return r;
    auto snap = [](int &edge, int target) {
        if (std::abs(edge - target) <= 5)
            edge = target;
    };
    snap(t.Left, r.Left);
    snap(t.Top, r.Top);
    snap(t.Right, r.Right);
    snap(t.Bottom, r.Bottom);
    const bool fullWidth = t.Left == r.Left && t.Right == r.Right;
    const bool fullHeight = t.Top == r.Top && t.Bottom == r.Bottom;
    if (fullWidth && t.Top > r.Top && t.Bottom == r.Bottom)
        return {r.Left, r.Top, r.Right, t.Top};
    if (fullWidth && t.Top == r.Top && t.Bottom < r.Bottom)
        return {r.Left, t.Bottom, r.Right, r.Bottom};
    if (t.Left == r.Left && t.Right < r.Right && fullHeight)
        return {t.Right, r.Top, r.Right, r.Bottom};
    if (t.Left > r.Left && t.Right == r.Right && fullHeight)
        return {r.Left, r.Top, t.Left, r.Bottom};
    return r;
}

TEdgeRect ExcludeTaskbarFromRect(const TEdgeRect &r)
{
    const QRect t = GetTaskbarRect();
    if (t.isEmpty())
        return r;
    return ExcludeTaskbarFromRect(r, {t.left(), t.top(), t.left() + t.width(), t.top() + t.height()});
}

// ---- Message boxes ---------------------------------------------------------------

int ShowMessageBox(const QString &message, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                   int helpContext)
{
    (void)helpContext;
    const bool hadPanel = MainPanel != nullptr;
    const bool oldBusy = hadPanel && MainPanel->Busy;
    int result = 0;
    try {
        const bool panelHidden = hadPanel && !MainPanel->PanelShown();
        const bool editorVisible = hadPanel && MainPanel->EditorWin && MainPanel->EditorWin->isVisible();
        QMessageBox box(type, QStringLiteral("Brisklane Capture"), BoxText(message), buttons);
        if (hadPanel)
            MainPanel->Busy = true;
        result = RunBox(box, panelHidden && !editorVisible);
    } catch (...) {
        result = 0;
    }
    if (hadPanel && MainPanel)
        MainPanel->Busy = oldBusy;
    return result;
}

int MessageDlgWithCheck(const QString &message, const QString &checkText, bool &checked,
                        QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                        const QString &caption, bool ownTaskbarButton, bool mainFormMonitor)
{
    try {
        QMessageBox box(type, caption.isEmpty() ? QStringLiteral("Brisklane Capture") : caption,
                        BoxText(message), buttons);
        QCheckBox *check = nullptr;
        if (!checkText.isEmpty()) {
            check = new QCheckBox(checkText, &box);
            check->setChecked(checked);
            box.setCheckBox(check);
        }
        if (ownTaskbarButton)
            box.setWindowFlag(Qt::Tool, false);
        const int r = RunBox(box, mainFormMonitor);
        if (check)
            checked = check->isChecked();
        return r;
    } catch (...) {
        return 0;
    }
}

QString FileMissingText(const QString &fileName)
{
    return QLatin1Char('"') + fileName + QLatin1Char('"') + QStringLiteral(" 不存在！");
}

// ---- Shell and folders -----------------------------------------------------------

bool ShellOpen(QWidget *owner, const QString &path)
{
    (void)owner;
    try {
        return ShellOpenDocument(path);
    } catch (...) {
        return false;
    }
}

bool ShellOpen(QWidget *owner, const QString &path, std::function<void()> noHandler)
{
    (void)owner;
    try {
        return ShellOpenDocumentOrTell(path, std::move(noHandler));
    } catch (...) {
        return false;
    }
}

bool ShellOpenFromPanel(const QString &path)
{
    return ShellOpen(MainPanel, path);
}

bool OpenFolderAndSelectFile(const QString &path)
{
    try {
        return ShowFileInFolder(path);
    } catch (...) {
        return false;
    }
}

bool OpenFolderAndSelectFile(const QString &path, std::function<void()> noHandler)
{
    try {
        return ShowFileInFolder(path, std::move(noHandler));
    } catch (...) {
        return false;
    }
}

QString GetMyDocumentsFolder()
{
    return GetSpecialFolder(CSIDL_PERSONAL);
}

QString GetDefaultDialogFolder()
{
    QString folder = QStringLiteral("/");
    if (IsWindowsXPOrLater()) {
        const QString desk = GetDesktopFolder();
        if (!desk.isEmpty())
            folder = desk;
    }
    return folder;
}

QString StartupShortcutPath(int which)
{
    return AddTrailingBackslash(GetStartupFolder(which == 1 ? 1 : 0)) + QStringLiteral("Brisklane Capture.desktop");
}

bool HasStartupShortcut()
{
    try {
        return QFileInfo::exists(StartupShortcutPath(1)) || QFileInfo::exists(StartupShortcutPath(0));
    } catch (...) {
        return false;
    }
}

bool CreateStartupShortcut()
{
    try {
        CreateShellLink(QCoreApplication::applicationFilePath(), StartupShortcutPath(1),
                        {QStringLiteral("-Silent")}, QStringLiteral("Brisklane Capture"));
        return HasStartupShortcut();
    } catch (...) {
        return false;
    }
}

void SetStartWithWindows(bool on)
{
    if (on) {
        CreateStartupShortcut();
        return;
    }
    try {
        QFile::remove(StartupShortcutPath(1));
    } catch (...) {
    }
    try {
        QFile::remove(StartupShortcutPath(0));
    } catch (...) {
    }
}

// ---- Text helpers ----------------------------------------------------------------

QString NormalizeFTPPath(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    t.replace(QLatin1String("///"), QLatin1String("/"));
    t.replace(QLatin1String("//"), QLatin1String("/"));
    return t;
}

QString StripURLScheme(const QString &text)
{
    QString t = text;
    if (t.toUpper().startsWith(QLatin1String("FTP://")) && t.size() > 6)
        t = t.mid(6, 255);
    const QString web = QStringLiteral("HTTP://");
    if (t.toUpper().startsWith(web) && t.size() > 7)
        t = t.mid(7, 255);
    return t;
}

QString GetDrawingTag(const QString &undoCaption)
{
    if (!undoCaption.startsWith(QLatin1String("17688_")))
        return {};
    const int star = int(undoCaption.indexOf(QLatin1Char('*')));
    return star < 0 ? undoCaption : undoCaption.left(star);
}

QString StripNulChars(const QString &text)
{
    QString t = text;
    while (!t.isEmpty() && t.back() == QChar(0))
        t.chop(1);
    t.replace(QChar(0), QLatin1Char(' '));
    return t;
}

QString RepeatString(const QString &text, int count)
{
    return count <= 0 ? QString() : text.repeated(count);
}

double StrToFloatDefault(const QString &text, double def)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? v : def;
}

QString FloatToNumberText(double value, int decimals)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(value, 'f', std::clamp(decimals, 0, 12)).trimmed();
}

// ---- Image and view helpers ------------------------------------------------------

QColor ContrastColor(const QColor &color)
{
    auto ch = [](int v) { return v > 64 ? 0 : 255; };
    return QColor(ch(color.red()), ch(color.green()), ch(color.blue()));
}

QSize FitSizeInBox(int w, int h, int boxW, int boxH)
{
    if (w == 0 || h == 0 || boxW == 0 || boxH == 0)
        return {boxW, boxH};
    if (double(h) / boxH >= double(w) / boxW)
        return {std::max(1, int(std::nearbyint(double(w) * boxH / h))), std::max(1, boxH)};
    return {std::max(1, boxW), std::max(1, int(std::nearbyint(double(h) * boxW / w)))};
}

namespace {

// The ladder with the fit zoom in place of its nearest rung (when 2 < fit < 5000).
std::array<double, 23> LadderWithFit(double fit)
{
    std::array<double, 23> l;
    std::copy(std::begin(ZoomLadder), std::end(ZoomLadder), l.begin());
    if (fit > 2 && fit < 5000) {
        for (int i = 0; i < 22; ++i)
            if (l[i] <= fit && fit <= l[i + 1]) {
                const bool upper = (fit - l[i]) >= (l[i + 1] - fit);
                l[upper ? i + 1 : i] = fit;
                break;
            }
    }
    return l;
}

} // namespace

double ZoomInStep(double current, double fit)
{
    for (double v : LadderWithFit(fit))
        if (v > current)
            return v;
    return current;
}

double ZoomOutStep(double current, double fit)
{
    const auto l = LadderWithFit(fit);
    for (int i = 22; i >= 0; --i)
        if (l[i] < current)
            return l[i];
    return current;
}

double FitZoomPercent(int imageW, int imageH, int clientW, int clientH)
{
    if (imageW <= 0 || imageH <= 0)
        return 100;
    if (imageW <= clientW - 4 && imageH <= clientH - 4)
        return 100;
    return 100.0 * std::min(double(clientW - 4) / imageW, double(clientH - 4) / imageH);
}

int FindDrawingUndoIndex(const QStringList &captionsNewestFirst, const QString &tag)
{
    const int n = int(captionsNewestFirst.size());
    if (n < 2)
        return -1;
    // Whole tags only: "*17688_12" must not be found inside "*17688_123".
    const QString needle = QLatin1Char('*') + tag;
    for (int i = 1; i < n; ++i) {
        const QString &c = captionsNewestFirst[i];
        for (qsizetype at = c.indexOf(needle); at >= 0; at = c.indexOf(needle, at + 1)) {
            const qsizetype end = at + needle.size();
            if (end == c.size() || c[end] == QLatin1Char('*'))
                return i - 1;
        }
    }
    return -1;
}

void FloodFillAt(TPxBitmap &bitmap, int x, int y, const QColor &color)
{
    if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height())
        return;
    try {
        PxFloodFill(bitmap, x, y, TRGB{uint8_t(color.blue()), uint8_t(color.green()), uint8_t(color.red())});
    } catch (...) {
    }
}

void CopyPxBitmap(const TPxBitmap &source, TPxBitmap &target)
{
    if (source.PixelFormat() == px24bit && target.PixelFormat() == px24bit && source.Width() == target.Width() &&
        source.Height() == target.Height()) {
        for (int y = 0; y < source.Height(); ++y)
            std::memcpy(target.Scanline(y), source.Scanline(y), size_t(source.Width()) * 3);
        return;
    }
    target.Assign(source);
}
