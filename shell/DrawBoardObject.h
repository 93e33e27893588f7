#pragma once
// The drawing board's records that outlive a board: its undo steps and the re-editable
// drawings an editor (or the scanner board) keeps under their tags, and the tag helpers
// that mark the drawings in a view's undo captions.

#include "editor/DrawingList.h"
#include "view/PackedBitmap.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TPicProc;

// One step of a board's undo history.
class TUndoObject {
public:
    // Every object of the layer in the object store format.
    std::optional<std::vector<uint8_t>> Objects;
    // A copy of the board's picture, or none.
    std::unique_ptr<TPackedBitmap> Background;
    // The step was taken before a change of the picture.
    bool ChangesBitmap = false;
    // The step came with a reopened drawing.
    bool Inherited = false;
    // The step was the newest of a reopened drawing's history.
    bool WasLast = false;
};

// Oldest first.
using TUndoList = std::vector<std::unique_ptr<TUndoObject>>;

// One re-editable drawing.
class TDrawBoardObject {
public:
    // Every object of the board at OK, taken before they were burnt in.
    std::optional<std::vector<uint8_t>> Objects;
    // The board's picture without objects at OK, kept only when the picture itself was
    // changed.
    std::unique_ptr<TPackedBitmap> Background;
    // The board's undo history, moved back into the next board; null when none.
    std::unique_ptr<TUndoList> UndoList;
    int UndoIndex = -1;
};

inline constexpr const char *kDrawingTagPrefix = "17688_";

// "17688_" and the milliseconds of a monotonic clock; a tag already in `inUse` is never
// given again (two OKs within one millisecond get the next free number).
QString NewDrawingTag(const TDrawingList &inUse);
// The undo captions of a view, newest first.
QStringList UndoCaptions(const TPicProc &proc);
// In every caption where `oldMark` ("*" + a tag) occurs after the first character as a
// whole tag (followed by "*" or the end), each such occurrence becomes `newMark`.
void RenameDrawingTag(TPicProc &proc, const QString &oldMark, const QString &newMark);
// The same on one caption.
QString RenameDrawingMark(const QString &caption, const QString &oldMark, const QString &newMark);
