#include "shell/DropFileTarget.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

int ChooseDropEffect(int dragTypes, Qt::KeyboardModifiers keys, int offered)
{
    const int allowed = offered & dragTypes & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    const bool shift = keys.testFlag(Qt::ShiftModifier), ctrl = keys.testFlag(Qt::ControlModifier);
    if (shift && ctrl && (allowed & DROPEFFECT_LINK))
        return DROPEFFECT_LINK;
    if (shift && !ctrl && (allowed & DROPEFFECT_MOVE))
        return DROPEFFECT_MOVE;
    for (int e : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
        if (allowed & e)
            return e;
    return DROPEFFECT_NONE;
}

TDropTarget::TDropTarget(QObject *owner) : QObject(owner) {}

TDropTarget::~TDropTarget()
{
    try {
        Unregister();
    } catch (...) {
    }
}

void TDropTarget::Register(QWidget *control)
{
    if (control && control == Target)
        return;
    Unregister();
    Target = control;
    if (!control)
        return;
    WasAcceptingDrops = control->acceptDrops();
    control->setAcceptDrops(true);
    control->installEventFilter(this);
    IsRegistered = true;
}

void TDropTarget::Unregister()
{
    IsRegistered = false;
    if (Target) {
        Target->removeEventFilter(this);
        Target->setAcceptDrops(WasAcceptingDrops);
    }
    Target = nullptr;
    Entered = false;
}

int TDropTarget::GetDropEffect(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons, QPoint point, int offered)
{
    const int allowed = offered & Dragtypes;
    if (OnGetDropEffect) {
        TDropTargetEvent e{this, keys, buttons, point, allowed};
        OnGetDropEffect(e);
        return e.Effect;
    }
    return ChooseDropEffect(Dragtypes, keys, offered);
}

namespace {

// Grants the effect to Qt's drag: a single action, or a refusal.
void Grant(QDropEvent *e, int effect)
{
    const int action = effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    if (action == DROPEFFECT_NONE) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::DropAction(action));
    e->accept();
}

} // namespace

bool TDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Target)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *e = static_cast<QDragEnterEvent *>(event);
        ClearDropData();
        Entered = false;
        if (!HasDropFormat(e->mimeData())) {
            e->ignore();
            return true;
        }
        Entered = true;
        if (GetDataOnEnter)
            ReadDropData(e->mimeData());
        const QPoint p = e->position().toPoint();
        TDropTargetEvent te{this, e->modifiers(), e->buttons(), p, 0};
        te.Effect = GetDropEffect(e->modifiers(), e->buttons(), p, int(e->possibleActions()));
        if (OnEnter)
            OnEnter(te);
        Grant(e, te.Effect);
        return true;
    }
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (!Entered) {
            e->ignore();
            return true;
        }
        const QPoint p = e->position().toPoint();
        TDropTargetEvent te{this, e->modifiers(), e->buttons(), p, 0};
        te.Effect = GetDropEffect(e->modifiers(), e->buttons(), p, int(e->possibleActions()));
        if (OnDragOver)
            OnDragOver(te);
        Grant(e, te.Effect);
        return true;
    }
    case QEvent::DragLeave:
        ClearDropData();
        Entered = false;
        if (OnLeave)
            OnLeave();
        return true;
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (!Entered) {
            e->ignore();
            return true;
        }
        Entered = false;
        const QPoint p = e->position().toPoint();
        TDropTargetEvent te{this, e->modifiers(), e->buttons(), p, 0};
        te.Effect = GetDropEffect(e->modifiers(), e->buttons(), p, int(e->possibleActions()));
        if (!GetDataOnEnter && !ReadDropData(e->mimeData()))
            te.Effect = DROPEFFECT_NONE;
        else if (OnDrop)
            OnDrop(te);
        Grant(e, te.Effect);
        ClearDropData();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QStringList TDropFileTarget::LocalFilesOf(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

bool TDropFileTarget::ReadDropData(const QMimeData *data)
{
    Files = LocalFilesOf(data);
    return !Files.isEmpty();
}

bool TDropFileTarget::HasDropFormat(const QMimeData *data) const
{
    return !LocalFilesOf(data).isEmpty();
}
