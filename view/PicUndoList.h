#pragma once
// A list of whole-picture steps, each with a caption, newest first. The newest step is
// held as it is; older ones deflated (fast level, bands in parallel), and a step with the
// size and format of the next newer one as its difference to it, so that a small edit of
// a large picture costs little memory. No Qt here.

#include "platform/bitmap/PxBitmap.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class TPicUndoList {
public:
    TPicUndoList();
    ~TPicUndoList();
    TPicUndoList(const TPicUndoList &) = delete;
    TPicUndoList &operator=(const TPicUndoList &) = delete;

    // Most steps kept; older ones are dropped. 0 keeps none.
    int Limit() const { return Limit_; }
    void SetLimit(int limit);

    int Count() const { return int(Steps_.size()); }
    bool Empty() const { return Steps_.empty(); }
    // Caption of step `index`, 0 the newest; empty for an index out of range.
    std::string Caption(int index) const;
    // Renames step `index`; false out of range.
    bool SetCaption(int index, const std::string &caption);

    // Stores a copy of the picture as the newest step. False when the limit is 0 or
    // memory ran out (the list is then unchanged).
    bool Push(const TPxBitmap &bmp, const std::string &caption);
    // The picture of step `index` (0 the newest); false when out of range.
    bool Get(int index, TPxBitmap &out) const;
    // Takes the newest step out into `out` (and its caption); false when empty.
    bool Pop(TPxBitmap &out, std::string *caption = nullptr);
    // Drops the newest step.
    void DropNewest();
    void Clear();

    // Bytes the stored steps take.
    size_t MemoryBytes() const;

private:
    struct Step;
    void Trim();
    // Raw pixels and alpha of step `index`, rebuilt from the newest full step.
    bool Raw(int index, std::vector<uint8_t> &raw) const;

    int Limit_ = 50;
    std::deque<std::unique_ptr<Step>> Steps_; // front is the newest
};
