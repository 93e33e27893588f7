#pragma once
// JPEG application and comment markers: payloads (without 0xFF, kind and length) and kinds.

#include <cstddef>
#include <cstdint>
#include <vector>

class TPxMarkerList {
public:
    int GetCount() const { return int(Data_.size()); }
    const uint8_t *GetMarkerData(int index) const { return Data_[index].data(); }
    int GetMarkerSize(int index) const { return int(Data_[index].size()); }
    uint8_t GetMarkerKind(int index) const { return Kinds_[index]; }
    int FindMarkerKind(uint8_t kind) const;
    // Payloads longer than 65535 bytes cannot be held: false, nothing added.
    bool AppendMarker(uint8_t kind, const void *data, int length);
    bool ReplaceMarker(int index, uint8_t kind, int length, const void *data);
    void RemoveMarker(int index);
    void RemoveAll();
    void CopyFrom(const TPxMarkerList *other);

private:
    std::vector<std::vector<uint8_t>> Data_;
    std::vector<uint8_t> Kinds_;
};
