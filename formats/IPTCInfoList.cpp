#include "formats/IPTCInfoList.h"

#include <cstdlib>

int TPxIPTCInfoList::AddRecord(int record, int dataSet, int length, const void *data)
{
    TRecord r;
    r.Record = record;
    r.DataSet = dataSet;
    if (length > 0 && data) {
        const uint8_t *p = static_cast<const uint8_t *>(data);
        r.Data.assign(p, p + length);
    }
    Records_.push_back(std::move(r));
    UserChanged = true;
    return int(Records_.size()) - 1;
}

void TPxIPTCInfoList::RemoveAll()
{
    Records_.clear();
    UserChanged = true;
}

void TPxIPTCInfoList::CopyFrom(const TPxIPTCInfoList *other)
{
    if (!other)
        return;
    if (other != this)
        Records_ = other->Records_;
    UserChanged = true;
}

std::vector<uint8_t> TPxIPTCInfoList::EncodeRecords(bool head) const
{
    if (Records_.empty())
        return {};
    std::vector<uint8_t> out;
    if (head) {
        static const char kHead[] = "Photoshop 3.0";
        out.insert(out.end(), kHead, kHead + 13);
        out.push_back(0);
        out.insert(out.end(), {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 0});
    } else {
        out.insert(out.end(), {0x1C, 2, 0, 0, 2, 0, 2});
    }
    for (const TRecord &r : Records_) {
        if ((r.Record == 2 && r.DataSet == 0) || r.Data.empty())
            continue;
        size_t n = r.Data.size();
        out.push_back(0x1C);
        out.push_back(uint8_t(r.Record));
        out.push_back(uint8_t(r.DataSet));
        if (n < 32768) {
            out.push_back(uint8_t(n >> 8));
            out.push_back(uint8_t(n));
        } else {
            out.insert(out.end(), {0x80, 0x04, uint8_t(n >> 24), uint8_t(n >> 16),
                                   uint8_t(n >> 8), uint8_t(n)});
        }
        out.insert(out.end(), r.Data.begin(), r.Data.end());
    }
    if (head) {
        size_t size = out.size() - 26;
        out[22] = uint8_t(size >> 24);
        out[23] = uint8_t(size >> 16);
        out[24] = uint8_t(size >> 8);
        out[25] = uint8_t(size);
    }
    if (out.size() % 2)
        out.push_back(0);
    return out;
}

void TPxIPTCInfoList::DecodeRecords(const uint8_t *data, size_t length)
{
    Records_.clear();
    if (!data || length == 0) {
        UserChanged = false;
        return;
    }
    size_t i = 0;
    while (i < length && data[i] != 0x1C)
        ++i;
    while (i < length) {
        if (data[i] != 0x1C || length - i < 5)
            break;
        int record = data[i + 1], dataSet = data[i + 2];
        uint64_t len;
        size_t start;
        if (data[i + 3] & 0x80) {
            if (length - i < 9)
                break;
            int32_t v = int32_t((uint32_t(data[i + 5]) << 24) | (uint32_t(data[i + 6]) << 16) |
                                (uint32_t(data[i + 7]) << 8) | uint32_t(data[i + 8]));
            len = v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v);
            start = i + 9;
        } else {
            len = (uint64_t(data[i + 3]) << 8) | data[i + 4];
            start = i + 5;
        }
        if (len > length - start)
            break;
        TRecord r;
        r.Record = record;
        r.DataSet = dataSet;
        r.Data.assign(data + start, data + start + len);
        Records_.push_back(std::move(r));
        i = start + size_t(len);
    }
    UserChanged = false;
}
