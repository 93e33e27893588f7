#pragma once
// A TIFF-style tag directory held in memory (the camera maker note).

#include <cstdint>
#include <vector>

#include "platform/bitmap/PxStream.h"

class TPxTagsHandler {
public:
    // Reads the entry count and entries from the stream's start (nothing when empty);
    // a directory that runs past the data keeps the entries that fit.
    void LoadTagDirectory();
    bool HasTag(int tag) const;
    int GetValueCount(int tag) const;
    // Value number index of a SHORT or LONG tag; 0 when missing, of another type or out
    // of the data.
    int GetIntegerAt(int tag, int index) const;
    void Clear();
    void CopyFrom(const TPxTagsHandler &other);

    TPxMemoryStream Data;
    bool LittleEndian = true;
    int TagCount = 0;

private:
    struct TEntry {
        uint16_t Tag = 0, Type = 0;
        uint32_t Count = 0, Value = 0;
        uint8_t Inline[4] = {};
    };
    std::vector<TEntry> Entries_;
    const TEntry *Find(int tag) const;
};
