#include "drawboard/board/BoardUndo.h"

#include "drawboard/vector/PxVObject.h"
#include "drawboard/vector/widgets/PicVect.h"

#include <algorithm>
#include <set>

namespace {

bool BlankText(const std::string &s)
{
    return std::all_of(s.begin(), s.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
    });
}

} // namespace

TBoardUndo::TBoardUndo(TPicVect &view) : UndoList(std::make_unique<TUndoList>()), View_(view) {}

TBoardUndo::~TBoardUndo() = default;

TUndoList &TBoardUndo::List()
{
    if (!UndoList)
        UndoList = std::make_unique<TUndoList>();
    return *UndoList;
}

std::unique_ptr<TPackedBitmap> TBoardUndo::PictureCopy() const
{
    try {
        // As a difference to the newest whole copy, so that a fill of a large picture
        // costs about what it changed.
        const TPackedBitmap *near = nullptr;
        if (UndoList)
            for (auto it = UndoList->rbegin(); it != UndoList->rend() && !near; ++it)
                if ((*it)->Background && (*it)->Background->IsWhole())
                    near = (*it)->Background.get();
        return TPackedBitmap::FromNear(View_.Bitmap(), near);
    } catch (...) {
        return nullptr;
    }
}

bool TBoardUndo::NewestChangesBitmap() const
{
    if (!UndoList || UndoList->empty())
        return false;
    const TUndoObject &s = *UndoList->back();
    return s.Background && s.ChangesBitmap;
}

void TBoardUndo::UpdateUndoButtons()
{
    if (OnUpdateButtons)
        OnUpdateButtons(CanUndo(), CanRedo());
}

void TBoardUndo::DropRedoTail()
{
    TUndoList &l = List();
    const int count = int(l.size());
    if (UndoIndex < 0 || UndoIndex >= count - 1)
        return;
    while (int(l.size()) > UndoIndex) {
        std::unique_ptr<TUndoObject> s = std::move(l.back());
        l.pop_back();
        if (s->Inherited)
            SetAsideList.push_back(std::move(s));
    }
}

void TBoardUndo::PushUndo(bool withPicture)
{
    try {
        TUndoList &l = List();
        const int count = int(l.size());
        if (UndoIndex >= 0 && UndoIndex == count - 1) {
            // The current state is the newest step already (redone to the end).
            if (withPicture) {
                TUndoObject &s = *l.back();
                if (auto copy = PictureCopy())
                    s.Background = std::move(copy);
                s.ChangesBitmap = true;
            }
            UndoIndex = count;
            UpdateUndoButtons();
            return;
        }
        DropRedoTail();
        // After a picture change the next object step carries the changed picture, so
        // that redo brings the change back.
        const bool pictureToo = !withPicture && NewestChangesBitmap();
        auto step = std::make_unique<TUndoObject>();
        step->Objects = View_.Layer().SaveObjectsToBytes();
        if (withPicture || pictureToo) {
            step->Background = PictureCopy();
            step->ChangesBitmap = withPicture;
        }
        l.push_back(std::move(step));
        UndoIndex = int(l.size());
        UpdateUndoButtons();
    } catch (...) {
    }
}

void TBoardUndo::BeforeVectorialChanged()
{
    ObjectsChanged = true;
    PushUndo(false);
}

void TBoardUndo::RestoreStep(int index)
{
    if (!UndoList || index < 0 || index >= int(UndoList->size()))
        return;
    const TUndoObject &s = *(*UndoList)[size_t(index)];
    try {
        if (s.Background) {
            BitmapChanged = true;
            TPxBitmap bmp;
            if (s.Background->Unpack(bmp))
                View_.SetBitmap(std::move(bmp));
        }
    } catch (...) {
    }
    try {
        if (s.Objects) {
            ObjectsChanged = true;
            View_.Layer().LoadObjectsFromBytes(s.Objects->data(), s.Objects->size());
            View_.Layer().Repaint();
        }
    } catch (...) {
    }
}

void TBoardUndo::Undo()
{
    try {
        if (UndoIndex > 0) {
            View_.EndTextEdit();
            View_.Layer().UnselectAllObjects();
            TUndoList &l = List();
            if (UndoIndex == int(l.size()) - 1 && !l.back()->Background && !l.back()->Inherited)
                l.pop_back();
            if (UndoIndex == int(l.size())) {
                auto step = std::make_unique<TUndoObject>();
                step->Objects = View_.Layer().SaveObjectsToBytes();
                if (NewestChangesBitmap())
                    step->Background = PictureCopy();
                l.push_back(std::move(step));
            }
            --UndoIndex;
            RestoreStep(UndoIndex);
        }
    } catch (...) {
    }
    UpdateUndoButtons();
}

void TBoardUndo::Redo()
{
    try {
        if (UndoIndex < Count() - 1) {
            View_.EndTextEdit();
            View_.Layer().UnselectAllObjects();
            ++UndoIndex;
            RestoreStep(UndoIndex);
        }
    } catch (...) {
    }
    UpdateUndoButtons();
}

bool TBoardUndo::HasBitmapSteps() const
{
    if (UndoIndex <= 0 || !UndoList)
        return false;
    const int count = int(UndoList->size());
    const int last = std::min(count - 1, UndoIndex - 1);
    for (int i = 0; i <= last; ++i)
        if ((*UndoList)[size_t(i)]->Background)
            return true;
    return false;
}

int TBoardUndo::SelectedMemo() const
{
    const TVectLayer &layer = View_.Layer();
    if (layer.SelectionCount() != 1)
        return -1;
    const int obj = layer.GetSelectedObject(0);
    return layer.GetObjectKind(obj) == vokMEMO ? obj : -1;
}

void TBoardUndo::BeforeActivateTextEdit()
{
    try {
        TextEditOldText_.clear();
        TextEditSnapshot_.reset();
        const int memo = SelectedMemo();
        if (memo < 0)
            return;
        TextEditOldText_ = View_.Layer().GetObjectText(memo);
        // A new, empty memo's creation has its step already.
        if (!BlankText(TextEditOldText_))
            TextEditSnapshot_ = std::make_unique<std::vector<uint8_t>>(View_.Layer().SaveObjectsToBytes());
    } catch (...) {
    }
}

void TBoardUndo::DeactivateTextEdit()
{
    try {
        if (OnHideTextStyle)
            OnHideTextStyle();
    } catch (...) {
    }
    try {
        const int memo = SelectedMemo();
        if (TextEditSnapshot_ && memo >= 0 && View_.Layer().GetObjectText(memo) != TextEditOldText_) {
            TUndoList &l = List();
            if (UndoIndex >= 0 && UndoIndex == int(l.size()) - 1) {
                // The newest step holds the state before the edit already.
                UndoIndex = int(l.size());
            } else {
                DropRedoTail();
                auto step = std::make_unique<TUndoObject>();
                step->Objects = std::move(*TextEditSnapshot_);
                if (NewestChangesBitmap())
                    step->Background = PictureCopy();
                l.push_back(std::move(step));
                UndoIndex = int(l.size());
            }
            UpdateUndoButtons();
        }
    } catch (...) {
    }
    TextEditOldText_.clear();
    TextEditSnapshot_.reset();
}

void TBoardUndo::TakeOverHistory(TDrawBoardObject &drawing)
{
    if (!drawing.UndoList)
        return;
    UndoList = std::move(drawing.UndoList);
    UndoIndex = drawing.UndoIndex;
    InitialUndoIndex = drawing.UndoIndex;
    drawing.UndoIndex = -1;
    UpdateUndoButtons();
}

void TBoardUndo::MarkInheritedAtShow()
{
    if (!UndoList)
        return;
    // Only the newest is the last: a mark left from an earlier board would cut a later
    // Cancel short.
    for (auto &s : *UndoList) {
        s->Inherited = true;
        s->WasLast = false;
    }
    if (!UndoList->empty())
        UndoList->back()->WasLast = true;
}

void TBoardUndo::HandBack(TDrawBoardObject *drawing)
{
    if (!drawing || !UndoList || drawing->UndoList)
        return;
    try {
        TUndoList &l = *UndoList;
        int p = -1;
        for (int i = 0; i < int(l.size()) && p < 0; ++i)
            if (l[size_t(i)]->WasLast)
                p = i;
        if (p >= 0) {
            l.erase(l.begin() + p + 1, l.end());
            UndoIndex = InitialUndoIndex;
        } else {
            // The last step was dropped by a change after undoing: bring the set-aside
            // steps back in their order.
            std::erase_if(l, [](const std::unique_ptr<TUndoObject> &s) { return !s->Inherited; });
            while (!SetAsideList.empty()) {
                l.push_back(std::move(SetAsideList.back()));
                SetAsideList.pop_back();
            }
            UndoIndex = l.empty() ? -1 : std::min(int(l.size()), InitialUndoIndex);
        }
        for (auto &s : l)
            s->WasLast = false;
    } catch (...) {
    }
    drawing->UndoList = std::move(UndoList);
    drawing->UndoIndex = UndoIndex;
}

std::unique_ptr<TUndoList> TBoardUndo::TakeHistory(int &index)
{
    index = UndoIndex;
    return std::move(UndoList);
}

size_t TBoardUndo::MemoryBytes() const
{
    // Whole copies a difference shares are counted once, also when their own step is gone.
    std::set<const TDeflatedBytes *> counted;
    size_t n = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (const TUndoList *l : {static_cast<const TUndoList *>(UndoList.get()), &SetAsideList}) {
            if (!l)
                continue;
            for (const auto &s : *l) {
                const TPackedBitmap *bg = s->Background.get();
                if (pass == 0) {
                    n += sizeof(TUndoObject) + (s->Objects ? s->Objects->capacity() : 0);
                    if (bg && bg->IsWhole()) {
                        n += bg->MemoryBytes();
                        counted.insert(bg->WholeBytes());
                    }
                } else if (bg && !bg->IsWhole()) {
                    n += bg->MemoryBytes();
                    if (counted.insert(bg->WholeBytes()).second)
                        n += bg->WholeBytes()->MemoryBytes();
                }
            }
        }
    return n;
}
