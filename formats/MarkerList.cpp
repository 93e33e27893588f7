#include "formats/MarkerList.h"

int TPxMarkerList::FindMarkerKind(uint8_t kind) const
{
    for (size_t i = 0; i < Kinds_.size(); ++i)
        if (Kinds_[i] == kind)
            return int(i);
    return -1;
}

bool TPxMarkerList::AppendMarker(uint8_t kind, const void *data, int length)
{
    if (length < 0 || length > 65535)
        return false;
    const uint8_t *p = static_cast<const uint8_t *>(data);
    Data_.emplace_back(p, p + length);
    Kinds_.push_back(kind);
    return true;
}

bool TPxMarkerList::ReplaceMarker(int index, uint8_t kind, int length, const void *data)
{
    if (index < 0 || size_t(index) >= Data_.size() || length < 0 || length > 65535)
        return false;
    const uint8_t *p = static_cast<const uint8_t *>(data);
    Data_[size_t(index)].assign(p, p + length);
    Kinds_[size_t(index)] = kind;
    return true;
}

void TPxMarkerList::RemoveMarker(int index)
{
    if (index < 0 || size_t(index) >= Data_.size())
        return;
    Data_.erase(Data_.begin() + index);
    Kinds_.erase(Kinds_.begin() + index);
}

void TPxMarkerList::RemoveAll()
{
    Data_.clear();
    Kinds_.clear();
}

void TPxMarkerList::CopyFrom(const TPxMarkerList *other)
{
    if (!other || other == this)
        return;
    Data_ = other->Data_;
    Kinds_ = other->Kinds_;
}
