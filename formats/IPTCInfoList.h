#pragma once
// IPTC datasets of an image and their block coding (with or without the Photoshop head).

#include <cstddef>
#include <cstdint>
#include <vector>

class TPxIPTCInfoList {
public:
    int GetCount() const { return int(Records_.size()); }
    int GetRecordNumber(int index) const { return Records_[index].Record; }
    int GetDataSet(int index) const { return Records_[index].DataSet; }
    const std::vector<uint8_t> &GetData(int index) const { return Records_[index].Data; }
    int AddRecord(int record, int dataSet, int length, const void *data);
    void RemoveAll();
    void CopyFrom(const TPxIPTCInfoList *other);
    // An empty list gives an empty block.
    std::vector<uint8_t> EncodeRecords(bool photoshopHead) const;
    void DecodeRecords(const uint8_t *data, size_t length);

    bool UserChanged = false;

private:
    struct TRecord {
        int Record = 0;
        int DataSet = 0;
        std::vector<uint8_t> Data;
    };
    std::vector<TRecord> Records_;
};
