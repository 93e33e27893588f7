#include "view/PicUndoList.h"

#include "view/PackedBitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>


struct TPicUndoList::Step {
    std::string Caption;
    TPxBitmapShape Shape;
    bool Diff = false; // the packed bytes are the XOR with the next newer step
    std::vector<uint8_t> Plain; // the newest step is held unpacked, for fast pushes and undo
    TDeflatedBytes Packed;

    size_t RawLen() const { return Shape.RawLen(); }
    size_t Bytes() const
    {
        return sizeof(Step) + Caption.size() + Shape.Palette.size() * sizeof(TRGB) +
               Packed.MemoryBytes() + Plain.capacity();
    }
};

TPicUndoList::TPicUndoList() = default;
TPicUndoList::~TPicUndoList() = default;

void TPicUndoList::SetLimit(int limit)
{
    Limit_ = std::max(0, limit);
    Trim();
}

std::string TPicUndoList::Caption(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return Steps_[size_t(index)]->Caption;
}

void TPicUndoList::Trim()
{
    while (int(Steps_.size()) > Limit_)
        Steps_.pop_back(); // the oldest: nothing depends on it
}

bool TPicUndoList::Raw(int index, std::vector<uint8_t> &raw) const
{
    if (index < 0 || index >= Count())
        return false;
    int full = index;
    while (full > 0 && Steps_[size_t(full)]->Diff)
        --full;
    const Step &base = *Steps_[size_t(full)];
    if (base.Diff)
        return false; // the newest is always whole; a broken chain is not restored
    try {
        if (full == 0 && !base.Plain.empty()) {
            raw = base.Plain;
        } else {
            raw.assign(base.RawLen(), 0);
            if (base.Packed.Size() != raw.size() || !base.Packed.Unpack(raw.data()))
                return false;
        }
        std::vector<uint8_t> diff;
        for (int k = full + 1; k <= index; ++k) {
            const Step &s = *Steps_[size_t(k)];
            diff.assign(s.RawLen(), 0);
            if (diff.size() != raw.size() || s.Packed.Size() != raw.size() || !s.Packed.Unpack(diff.data()))
                return false;
            PxXorBytes(raw.data(), diff.data(), raw.size());
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool TPicUndoList::Push(const TPxBitmap &bmp, const std::string &caption)
{
    if (Limit_ <= 0)
        return false;
    try {
        auto step = std::make_unique<Step>();
        step->Caption = caption;
        step->Shape = TPxBitmapShape::Of(bmp);
        std::vector<uint8_t> raw(step->RawLen());
        TPxBitmapShape::CopyRaw(bmp, raw.data());

        // The previous newest gets packed: as its difference to this one when the shapes
        // match, else whole.
        if (!Steps_.empty() && Limit_ > 1) {
            Step &prev = *Steps_.front();
            TDeflatedBytes packed;
            if (prev.Shape.SameLayout(step->Shape) && prev.Plain.size() == raw.size()) {
                PxXorBytes(prev.Plain.data(), raw.data(), raw.size());
                if (!packed.Pack(prev.Plain.data(), prev.Plain.size())) {
                    PxXorBytes(prev.Plain.data(), raw.data(), raw.size()); // back as it was
                    return false;
                }
                prev.Diff = true;
            } else if (!packed.Pack(prev.Plain.data(), prev.Plain.size())) {
                return false;
            }
            prev.Packed = std::move(packed);
            std::vector<uint8_t>().swap(prev.Plain);
        }
        step->Plain = std::move(raw);
        Steps_.push_front(std::move(step));
        Trim();
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool TPicUndoList::Get(int index, TPxBitmap &out) const
{
    if (index < 0 || index >= Count())
        return false;
    std::vector<uint8_t> raw;
    if (!Raw(index, raw))
        return false;
    return Steps_[size_t(index)]->Shape.Build(raw.data(), out);
}

bool TPicUndoList::Pop(TPxBitmap &out, std::string *caption)
{
    if (Steps_.empty())
        return false;
    if (!Get(0, out))
        return false;
    if (caption)
        *caption = Steps_.front()->Caption;
    DropNewest();
    return true;
}

void TPicUndoList::DropNewest()
{
    if (Steps_.empty())
        return;
    if (Steps_.size() > 1) {
        // The next step becomes the newest, so it is held unpacked.
        Step &next = *Steps_[1];
        std::vector<uint8_t> raw;
        if (Raw(1, raw)) {
            next.Plain = std::move(raw);
            next.Packed.Clear();
            next.Diff = false;
        } else {
            // Without memory to rebuild it, the older steps cannot be restored: drop them.
            Steps_.erase(Steps_.begin() + 1, Steps_.end());
        }
    }
    Steps_.pop_front();
}

void TPicUndoList::Clear() { Steps_.clear(); }

bool TPicUndoList::SetCaption(int index, const std::string &caption)
{
    if (index < 0 || index >= Count())
        return false;
    Steps_[size_t(index)]->Caption = caption;
    return true;
}

size_t TPicUndoList::MemoryBytes() const
{
    size_t n = 0;
    for (const auto &s : Steps_)
        n += s->Bytes();
    return n;
}
