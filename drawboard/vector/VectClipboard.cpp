// The hand-over of the layer's clipboard block to the system clipboard, under the private
// format "PIC VECT" (on X11 the selection target of that name).
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "drawboard/vector/VectLayer.h"

bool TVectLayer::CopySelectedToClipboard()
{
    QClipboard *cb = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (!cb)
        return false;
    const std::vector<uint8_t> block = BuildClipboardBlock();
    auto *md = new QMimeData;
    md->setData(QString::fromLatin1(kPicVectFormat),
                QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size())));
    cb->setMimeData(md);
    const QMimeData *now = cb->mimeData();
    return now && now->hasFormat(QString::fromLatin1(kPicVectFormat));
}

bool TVectLayer::CutSelectedToClipboard()
{
    if (ObjAutoUndo)
        TakeUndoSnapshot();
    // The objects go only once their copy is on the clipboard.
    if (!CopySelectedToClipboard())
        return false;
    RemoveSelectedObjects();
    return true;
}

bool TVectLayer::PasteObjectsFromClipboard(int dx, int dy)
{
    QClipboard *cb = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    const QMimeData *md = cb ? cb->mimeData() : nullptr;
    if (!md || !md->hasFormat(QString::fromLatin1(kPicVectFormat)))
        return false;
    const QByteArray data = md->data(QString::fromLatin1(kPicVectFormat));
    return PasteClipboardBlock(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()), dx, dy);
}

bool TVectLayer::ClipboardHasObjects()
{
    QClipboard *cb = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    const QMimeData *md = cb ? cb->mimeData() : nullptr;
    return md && md->hasFormat(QString::fromLatin1(kPicVectFormat));
}
