#pragma once
// Re-editable drawings: the opening of a board on a view (a drawing reopened when the
// view's newest undo caption carries its tag), the reload of its objects, and the merge
// of OK that burns the objects into the caller's picture, keeps them under a new tag and
// marks the caller's undo captions with it.

#include "shell/DrawBoardObject.h"

#include <QString>

#include <memory>

class TBoardUndo;
class TPicVect;
class TPicView;

// The opener's own test: a picture that is empty, or narrower and lower than 2 pixels,
// opens no board.
bool CanOpenDrawingBoard(const TPicView &v);

// The board's picture for view `v`: zoom 100 %, then either the reopened drawing's
// background (its own, or the picture from before its objects were burnt in) with its
// undo history moved into `undo`, or a copy of `v`. Returns the reopened drawing, null
// for a new one.
std::shared_ptr<TDrawBoardObject> PrepareDrawingOpening(TPicVect &board, TBoardUndo &undo, TPicView &v,
                                                        TDrawingList &drawings);

// The reopened drawing's objects onto the layer; loading is no change of the user's.
void LoadDrawingObjects(TPicVect &board, TBoardUndo &undo, const TDrawBoardObject &drawing);

struct TDrawingMergeArgs {
    TPicVect *Board = nullptr;
    TBoardUndo *Undo = nullptr;
    TPicView *SourceView = nullptr;
    TDrawingList *Drawings = nullptr;
    // The drawing being edited again (null for a new one); null after a merge.
    std::shared_ptr<TDrawBoardObject> *Drawing = nullptr;
    // The board saves to a file: nothing is kept or marked, and the board's objects and
    // picture stay as they are.
    bool StandAlone = false;
    // The window's HasChanges; without changes nothing is merged.
    bool HasChanges = false;
};

struct TDrawingMergeResult {
    // A burn that did not draw every object: nothing was changed anywhere, the board
    // stays open with its objects.
    bool Failed = false;
    // Changes were merged into SourceView (the panel's BoardApplied).
    bool Merged = false;
    // Stand-alone mode: SourceView's undo step (empty caption) saved before the objects
    // went in; a cancelled save restores and removes it.
    bool StandAloneStepSaved = false;
    // The board's scroll position, zoom and HasBitmapSteps before anything changed.
    int ScrollX = 0;
    int ScrollY = 0;
    double Zoom = 100;
    bool BitmapSteps = false;
    // The new drawing's tag (empty when nothing was merged).
    QString Tag;
};

TDrawingMergeResult MergeDrawing(const TDrawingMergeArgs &args);

// Burns every object of `layer` into the box of them in its picture and copies that box
// back into `target` (a picture of the same size) at the same place, keeping the
// target's own last column and row as the merge of OK does. False when an object could
// not be drawn (then `target` is unchanged).
bool BurnObjectsInto(TPicVect &layer, TPxBitmap &target);
