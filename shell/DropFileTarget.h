#pragma once
// Turns a widget into a drop target and tells its owner by events when something is
// dragged over it and dropped: TDropTarget chooses the drop effect from the allowed
// drag types and the keys held; TDropFileTarget accepts lists of local files (Qt
// drag and drop delivers them as URLs) and keeps the dropped names in Files.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QMimeData;

// Drop effects, as the drag source offers them and the target grants one.
inline constexpr int DROPEFFECT_NONE = 0;
inline constexpr int DROPEFFECT_COPY = 1;
inline constexpr int DROPEFFECT_MOVE = 2;
inline constexpr int DROPEFFECT_LINK = 4;
inline constexpr int DROPEFFECT_SCROLL = int(0x80000000u);

// The allowed drag types, a set of bits (dtCopy | dtMove ...).
inline constexpr int dtCopy = DROPEFFECT_COPY;
inline constexpr int dtMove = DROPEFFECT_MOVE;
inline constexpr int dtLink = DROPEFFECT_LINK;

class TDropTarget;

struct TDropTargetEvent {
    TDropTarget *Sender = nullptr;
    Qt::KeyboardModifiers Shift;
    Qt::MouseButtons Buttons;
    QPoint Point; // in the control's coordinates
    int Effect = DROPEFFECT_NONE;
};

// The built-in choice: the offered effects less those not allowed; Shift+Ctrl links,
// Shift alone moves, else copy, else move, else link, else none.
int ChooseDropEffect(int dragTypes, Qt::KeyboardModifiers keys, int offered);

class TDropTarget : public QObject {
    Q_OBJECT
public:
    explicit TDropTarget(QObject *owner = nullptr);
    ~TDropTarget() override;

    int Dragtypes = 0;
    bool GetDataOnEnter = false;
    bool ShowImage = true; // the drag source's image is drawn by the desktop
    std::function<void(TDropTargetEvent &)> OnEnter;
    std::function<void(TDropTargetEvent &)> OnDragOver;
    std::function<void()> OnLeave;
    std::function<void(TDropTargetEvent &)> OnDrop;
    std::function<void(TDropTargetEvent &)> OnGetDropEffect;

    // Attaches the target to a control (once; another control is detached first).
    void Register(QWidget *control);
    void Unregister();
    QWidget *Control() const { return Target; }
    bool Registered() const { return IsRegistered; }

    int GetDropEffect(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons, QPoint point, int offered);

protected:
    virtual bool ReadDropData(const QMimeData *data) = 0;
    virtual void ClearDropData() = 0;
    virtual bool HasDropFormat(const QMimeData *data) const = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> Target;
    bool IsRegistered = false;
    bool WasAcceptingDrops = false;
    bool Entered = false;
};

class TDropFileTarget : public TDropTarget {
    Q_OBJECT
public:
    using TDropTarget::TDropTarget;
    QStringList Files; // the dropped files in drop order

    // The local files of a drag's data, in order.
    static QStringList LocalFilesOf(const QMimeData *data);

protected:
    bool ReadDropData(const QMimeData *data) override;
    void ClearDropData() override { Files.clear(); }
    bool HasDropFormat(const QMimeData *data) const override;
};
