#pragma once
// The drawing board's own undo history: each step a store of every object and, around
// changes of the picture itself, a deflated copy of the picture. The board window owns
// one and wires the layer's change and text-edit callbacks to it; a reopened drawing's
// history is handed in at opening and handed back, cut to where it was, on Cancel.

#include "shell/DrawBoardObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPicVect;

class TBoardUndo {
public:
    explicit TBoardUndo(TPicVect &view);
    ~TBoardUndo();
    TBoardUndo(const TBoardUndo &) = delete;
    TBoardUndo &operator=(const TBoardUndo &) = delete;

    // The history, oldest first; null once OK has moved it into the kept drawing.
    std::unique_ptr<TUndoList> UndoList;
    // -1 for an empty history; normally the number of steps (the current state is not in
    // the list); after an undo the position of the step shown.
    int UndoIndex = -1;
    // A reopened drawing's UndoIndex at opening, -1 otherwise.
    int InitialUndoIndex = -1;
    // Inherited steps dropped from the redo tail, the newest dropped first.
    TUndoList SetAsideList;
    // Set by restoring a step (and by BeforeVectorialChanged); the window's HasChanges
    // reads them.
    bool ObjectsChanged = false;
    bool BitmapChanged = false;

    // The undo and redo buttons' state, after every change of the history.
    std::function<void(bool undoEnabled, bool redoEnabled)> OnUpdateButtons;
    // Leaving a text edit hides the text style window.
    std::function<void()> OnHideTextStyle;

    int Count() const { return UndoList ? int(UndoList->size()) : 0; }
    // Records the state before a change; withPicture also the picture.
    void PushUndo(bool withPicture);
    // The layer's OnBeforeVectorialChanged: objects are about to change.
    void BeforeVectorialChanged();
    void Undo();
    void Redo();
    bool CanUndo() const { return UndoIndex > 0; }
    bool CanRedo() const { return UndoIndex < Count() - 1; }
    void UpdateUndoButtons();
    // Whether an active step carries a picture, that is the picture itself was changed.
    bool HasBitmapSteps() const;

    // The layer's in-place text edit hooks: a changed memo text becomes one step.
    void BeforeActivateTextEdit();
    void DeactivateTextEdit();

    // A reopened drawing's history moves in (the drawing keeps none meanwhile).
    void TakeOverHistory(TDrawBoardObject &drawing);
    // At show: every step inherited, the newest the last one.
    void MarkInheritedAtShow();
    // At destroy after Cancel of a reopened drawing: the drawing takes its history back
    // as it was at opening. Nothing when the drawing has a history of its own or the
    // board has none (after OK).
    void HandBack(TDrawBoardObject *drawing);
    // OK: the history leaves the board (with UndoIndex in `index`).
    std::unique_ptr<TUndoList> TakeHistory(int &index);

    // Bytes the steps hold (the history and the set-aside steps).
    size_t MemoryBytes() const;

    // A deflated copy of the board's picture; null when it could not be made.
    std::unique_ptr<TPackedBitmap> PictureCopy() const;

private:
    TUndoList &List();
    // Takes out the steps from the newest down to UndoIndex (inherited ones set aside).
    void DropRedoTail();
    // Shows step `index`: its picture and its objects.
    void RestoreStep(int index);
    // The newest step carries a picture taken before a picture change.
    bool NewestChangesBitmap() const;
    // The memo the edit hooks look at: the one selected object when it is a memo.
    int SelectedMemo() const;

    TPicVect &View_;
    std::unique_ptr<std::vector<uint8_t>> TextEditSnapshot_;
    std::string TextEditOldText_;
};
