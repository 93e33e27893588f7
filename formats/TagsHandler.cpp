#include "formats/TagsHandler.h"

#include <cstring>

namespace {
uint16_t Get16(const uint8_t *p, bool le) { return le ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]); }
uint32_t Get32(const uint8_t *p, bool le)
{
    return le ? uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24)
              : (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
} // namespace

void TPxTagsHandler::LoadTagDirectory()
{
    Entries_.clear();
    TagCount = 0;
    const std::vector<uint8_t> &d = Data.Data();
    if (d.size() < 2)
        return;
    int n = Get16(d.data(), LittleEndian);
    for (int i = 0; i < n; ++i) {
        size_t at = 2 + size_t(i) * 12;
        if (at + 12 > d.size())
            break;
        TEntry e;
        e.Tag = Get16(&d[at], LittleEndian);
        e.Type = Get16(&d[at + 2], LittleEndian);
        e.Count = Get32(&d[at + 4], LittleEndian);
        e.Value = Get32(&d[at + 8], LittleEndian);
        std::memcpy(e.Inline, &d[at + 8], 4);
        Entries_.push_back(e);
    }
    TagCount = int(Entries_.size());
}

const TPxTagsHandler::TEntry *TPxTagsHandler::Find(int tag) const
{
    for (const TEntry &e : Entries_)
        if (e.Tag == tag)
            return &e;
    return nullptr;
}

bool TPxTagsHandler::HasTag(int tag) const { return Find(tag) != nullptr; }

int TPxTagsHandler::GetValueCount(int tag) const
{
    const TEntry *e = Find(tag);
    return e ? int(e->Count) : 0;
}

int TPxTagsHandler::GetIntegerAt(int tag, int index) const
{
    const TEntry *e = Find(tag);
    if (!e || index < 0 || uint32_t(index) >= e->Count || (e->Type != 3 && e->Type != 4))
        return 0;
    size_t width = e->Type == 3 ? 2 : 4;
    const std::vector<uint8_t> &d = Data.Data();
    const uint8_t *p;
    if (uint64_t(e->Count) * width <= 4) {
        p = e->Inline + size_t(index) * width;
    } else {
        uint64_t at = uint64_t(e->Value) + uint64_t(index) * width;
        if (at + width > d.size())
            return 0;
        p = &d[size_t(at)];
    }
    return width == 2 ? int(Get16(p, LittleEndian)) : int(Get32(p, LittleEndian));
}

void TPxTagsHandler::Clear()
{
    Data.Clear();
    Entries_.clear();
    TagCount = 0;
}

void TPxTagsHandler::CopyFrom(const TPxTagsHandler &other)
{
    if (&other == this)
        return;
    Data.Data() = other.Data.Data();
    Data.SetPosition(0);
    LittleEndian = other.LittleEndian;
    LoadTagDirectory();
}
