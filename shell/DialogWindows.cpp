#include "shell/DialogWindows.h"

#include "platform/x11/WindowInfo.h"
#include "platform/x11/WindowState.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

const char kCloseBoxOnly[] = "BlcCloseBoxOnly";
const char kTitleSpacer[] = "BlcTitleSpacer";

// The window manager's icon, up to three boxes and the label's margins beside a title.
constexpr int kTitleBarExtras = 128;
// An overlay whose dialog has no frame yet after this long is stepped down below the
// dialog's own window.
constexpr int kFramePollMs = 15, kFramePolls = 130;

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool IsDialog(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Dialog || type == Qt::Sheet) && !w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

bool IsUnmanaged(const QWidget *w)
{
    return w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

// Windows that can be the owner of a dialog: no menus, tips or splash screens.
bool CanOwnDialogs(const QWidget *w)
{
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return w->isVisible() && !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
    default:
        return false;
    }
}

// An overlay up on the desktop: an unmanaged window of ours that takes input, bigger than
// the helpers that flash for a moment (the corner the capture clicks on).
bool IsOverlay(const QWidget *w)
{
    return IsUnmanaged(w) && CanOwnDialogs(w) && w->width() >= 100 && w->height() >= 100;
}

bool KeptOnTop(const QWidget *w)
{
    if (w->windowFlags() & (Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint))
        return true;
    // The panel is also put in the manager's top layer directly.
    return OnX11() && w->windowHandle() && x11::IsWindowAbove(x11::TWindowHandle(w->windowHandle()->winId()));
}

void WidenForTitle(QMessageBox *box)
{
    if (box->property(kTitleSpacer).toBool())
        return;
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    box->setProperty(kTitleSpacer, true);
    grid->addItem(new QSpacerItem(MessageBoxWidthForTitle(box->windowTitle()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
}

class TDialogWindowRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!o->isWidgetType() || e->spontaneous())
            return false;
        if (e->type() == QEvent::Show) {
            auto *w = static_cast<QWidget *>(o);
            if (w->isWindow() && IsDialog(w)) {
                try {
                    Prepare(w);
                } catch (...) {
                }
            }
        } else if (e->type() == QEvent::Hide) {
            StepOverlayBackUp(static_cast<QWidget *>(o));
        }
        return false;
    }

private:
    void Prepare(QWidget *dialog)
    {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            WidenForTitle(box);
        QWidget *opener = DialogOpener(dialog);
        QWindow *own = dialog->windowHandle();
        if (opener && own && !own->transientParent() && opener->windowHandle())
            own->setTransientParent(opener->windowHandle());
        if (!OnX11() || !own)
            return;
        // Into the top layer through the window's state, not Qt's flag: a changed flag has
        // Qt make the window anew at its map, behind the back of whoever holds its id.
        const auto handle = x11::TWindowHandle(own->winId());
        if (opener && KeptOnTop(opener) && !dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            x11::SetWindowAboveFromMap(handle);
        if (qobject_cast<QMessageBox *>(dialog) || dialog->property(kCloseBoxOnly).toBool())
            x11::RequestCloseBoxOnly(handle);
        if (opener && IsUnmanaged(opener))
            StepOverlayDown(dialog, opener);
    }

    // The manager stacks the dialog's frame among its own windows, all of them below an
    // unmanaged overlay: the overlay goes just below the frame instead, once there is one.
    void StepOverlayDown(QWidget *dialog, QWidget *overlay)
    {
        if (!Stepped_.contains(dialog))
            connect(dialog, &QObject::destroyed, this, [this, dialog] { Stepped_.remove(dialog); });
        Stepped_.insert(dialog, overlay);
        QPointer<QWidget> d = dialog, o = overlay;
        auto *poll = new QTimer(dialog);
        poll->setInterval(kFramePollMs);
        auto tries = std::make_shared<int>(0);
        connect(poll, &QTimer::timeout, poll, [poll, d, o, tries] {
            if (!d || !o || !d->isVisible() || !o->isVisible()) {
                poll->deleteLater();
                return;
            }
            const auto own = x11::TWindowHandle(d->windowHandle()->winId());
            const x11::TWindowHandle frame = x11::GetFrameWindow(own);
            const bool framed = frame && frame != own;
            if (!frame || !x11::IsWindowVisible(own) || (!framed && ++*tries < kFramePolls))
                return;
            x11::RestackUnmanagedWindow(x11::TWindowHandle(o->windowHandle()->winId()), frame);
            poll->deleteLater();
        });
        poll->start();
    }

    void StepOverlayBackUp(QWidget *w)
    {
        const auto it = Stepped_.find(w);
        if (it == Stepped_.end())
            return;
        const QPointer<QWidget> overlay = it.value();
        Stepped_.erase(it);
        if (overlay && overlay->isVisible() && overlay->windowHandle() && OnX11())
            x11::RestackUnmanagedWindow(x11::TWindowHandle(overlay->windowHandle()->winId()), 0);
    }

    QHash<QWidget *, QPointer<QWidget>> Stepped_;
};

TDialogWindowRules *Rules = nullptr;

} // namespace

void InstallDialogWindowRules()
{
    if (Rules || !qApp)
        return;
    Rules = new TDialogWindowRules(qApp);
    qApp->installEventFilter(Rules);
    QObject::connect(Rules, &QObject::destroyed, [] { Rules = nullptr; });
}

QWidget *DialogOpener(const QWidget *dialog)
{
    if (!dialog)
        return nullptr;
    if (QWidget *parent = dialog->parentWidget()) {
        QWidget *owner = parent->window();
        if (owner && owner->isVisible())
            return owner;
    }
    auto usable = [dialog](QWidget *w) { return w && w != dialog && CanOwnDialogs(w); };
    if (QWidget *modal = QApplication::activeModalWidget(); usable(modal))
        return modal;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != dialog && IsOverlay(w))
            return w;
    if (QWidget *active = QApplication::activeWindow(); usable(active))
        return active;
    // Unmanaged windows other than overlays are helpers (the tray icon's own window).
    for (QWidget *w : QApplication::topLevelWidgets())
        if (usable(w) && !IsUnmanaged(w) && KeptOnTop(w))
            return w;
    return nullptr;
}

void MarkCloseBoxOnly(QWidget *dialog)
{
    if (dialog)
        dialog->setProperty(kCloseBoxOnly, true);
}

int MessageBoxWidthForTitle(const QString &title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarExtras;
}
