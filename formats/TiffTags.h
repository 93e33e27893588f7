#pragma once
// TIFF tag directories: reading one from a stream in either byte order, walking the
// directory chain, and collecting tags for writing (always Intel order). The TIFF
// codec and the EXIF block code (EXIF is a small TIFF stream) both build on this.

#include "platform/bitmap/PxStream.h"

#include <cstdint>
#include <string>
#include <vector>

enum TTIFFFieldType : uint16_t {
    tiffBYTE = 1,
    tiffASCII = 2,
    tiffSHORT = 3,
    tiffLONG = 4,
    tiffRATIONAL = 5,
    tiffSBYTE = 6,
    tiffUNDEFINED = 7,
    tiffSSHORT = 8,
    tiffSLONG = 9,
    tiffSRATIONAL = 10,
    tiffFLOAT = 11,
    tiffDOUBLE = 12,
};

// Bytes one value of the type takes; type 0 and unknown types count as 1.
int TIFFTypeSize(uint16_t type);

// One 12-byte directory entry. `Value` is the 4-byte value field read as a 32-bit number
// in the file's byte order; `Raw` keeps its bytes in file order, so inline values of any
// type can be taken apart without guessing where a SHORT sits.
struct TIFFTagEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;
    uint8_t Raw[4] = {0, 0, 0, 0};

    // Bytes all values take; 64-bit so that a hostile count cannot wrap.
    uint64_t DataSize() const { return uint64_t(Count) * uint64_t(TIFFTypeSize(Type)); }
    bool Inline() const { return DataSize() <= 4; }
};

// A directory read from a stream. Offsets in it count from `Base`. Reads never go past
// the end of the stream: missing bytes read as zero, and arrays are cut to what the
// stream can hold.
class TIFFTagDirectory {
public:
    bool Intel = true;
    TPxStream *Stream = nullptr;
    int64_t Base = 0;
    std::vector<TIFFTagEntry> Entries;

    // Reads the entry count and the entries at base + offset. False when the count or the
    // entries cannot be read whole.
    bool ReadEntries(uint32_t offset);

    int FindTIFFTag(uint16_t tag) const;
    bool HasTag(uint16_t tag) const { return FindTIFFTag(tag) >= 0; }
    uint32_t GetTIFFTagCount(uint16_t tag) const;
    uint16_t GetTIFFTagType(uint16_t tag) const;
    // SHORT: the first inline value; other types: the value field as it is.
    uint32_t GetTIFFTagValue(uint16_t tag, uint32_t def) const;
    // Value number `index` of a SHORT or LONG tag (BYTE too); 0 when missing or of another type.
    uint32_t GetTIFFTagInteger(uint16_t tag, uint32_t index) const;
    // RATIONAL/SRATIONAL as signed halves, a zero denominator taken as 1; 0 when missing or
    // index >= count.
    double GetTIFFTagRational(uint16_t tag) const { return GetTIFFTagRationalAt(tag, 0); }
    double GetTIFFTagRationalAt(uint16_t tag, uint32_t index) const;
    // All values of a BYTE/SHORT/LONG tag, at most `maxCount` and never more than the stream
    // can hold; empty when missing.
    std::vector<uint32_t> GetTIFFTagArray(uint16_t tag, uint32_t maxCount = 0x1000000) const;
    // The raw value bytes (inline or at the offset), count x type size, cut to the stream.
    std::vector<uint8_t> GetTIFFTagBytes(uint16_t tag, uint64_t maxBytes = 0x4000000) const;
    // ASCII text with trailing zeros dropped; empty when missing or 1 MiB or longer.
    std::string GetTIFFTagString(uint16_t tag) const;
    // UTF-16 text stored as bytes (the Windows XP fields); terminator dropped.
    std::u16string GetTIFFTagWideString(uint16_t tag) const;

    // Reads `size` bytes at base + offset into `out` (missing bytes zero); false when
    // nothing of it lies inside the stream.
    bool ReadAt(uint64_t offset, void *out, uint64_t size) const;
    uint16_t U16(const uint8_t *p) const;
    uint32_t U32(const uint8_t *p) const;

private:
    const TIFFTagEntry *Find(uint16_t tag) const;
};

// The 8-byte header at the stream's current position: byte order and first offset.
// False for anything but "II" or "MM" (or a short read).
bool ReadTIFFHeader(TPxStream &stream, bool &intel, uint32_t &firstOffset);

// Walks the chain from `firstOffset` (relative to dir.Base, whose Stream and Intel must
// be set). When directory `pageIndex` is met its entries are left in `dir`. `count` gets
// the number of directories. A chain that returns to any directory already seen, points
// before the header or past the stream ends there. True when the page was found.
bool ReadTIFFDirectory(int pageIndex, uint32_t firstOffset, TIFFTagDirectory &dir, int &count);

// Offsets of the directories of the chain (relative to base), in order, loop-guarded.
std::vector<uint32_t> ListTIFFDirectories(TPxStream &stream, int64_t base, bool intel, uint32_t firstOffset);

// Content tests; both leave the stream where it was.
bool IsTIFFStream(TPxStream &stream);
bool IsDNGStream(TPxStream &stream);
// Directories in the chain of the TIFF at the stream's position; 0 for no TIFF.
int GetTIFFPageCount(TPxStream &stream);

// Collects the entries of one directory while their out-of-line values are written to the
// stream, then writes the directory sorted by tag. Intel byte order; every offset is an
// absolute stream position. A short write or a position past 4 GiB sets `Aborting`.
class TTIFFTagList {
public:
    TTIFFTagList(TPxStream &stream, bool &aborting) : Stream_(stream), Aborting_(aborting) {}

    void AddTIFFShort(uint16_t tag, uint16_t v);
    void AddTIFFShorts(uint16_t tag, const std::vector<uint16_t> &v);
    void AddTIFFLong(uint16_t tag, uint32_t v);
    void AddTIFFLongs(uint16_t tag, const std::vector<uint32_t> &v);
    // Numerator and denominator as given.
    void AddTIFFRationalND(uint16_t tag, int32_t num, int32_t den, uint16_t type = tiffRATIONAL);
    // From floating point: denominator 1,000,000, divided by 10 while value x denominator
    // would not fit; negative values keep their sign in the numerator.
    void AddTIFFRational(uint16_t tag, double v);
    void AddTIFFRationals(uint16_t tag, const std::vector<double> &v);
    // Text with its terminating zero.
    void AddTIFFAscii(uint16_t tag, const std::string &s);
    // UTF-16 little-endian text with its terminator, as BYTE values.
    void AddTIFFWideString(uint16_t tag, const std::u16string &s);
    void AddTIFFUndefined(uint16_t tag, const void *data, uint32_t size);
    // Any type: `count` values whose Intel-order bytes are `data`. `evenStart` puts
    // out-of-line data on an even position.
    void AddTIFFData(uint16_t tag, uint16_t type, uint32_t count, const void *data, uint64_t size,
                     bool evenStart = false);
    // An entry whose value field is given (used for offsets patched in later).
    void AddTIFFEntry(const TIFFTagEntry &e) { Entries_.push_back(e); }

    // Pads to an even position, writes count, sorted entries and `nextOffset`; returns the
    // directory's position (0 when aborting).
    uint32_t WriteDirectory(uint32_t nextOffset);

    const std::vector<TIFFTagEntry> &Entries() const { return Entries_; }
    bool Has(uint16_t tag) const;
    TPxStream &Stream() { return Stream_; }
    bool &Aborting() { return Aborting_; }

    // Checked write at the current position.
    void Write(const void *data, int64_t size);
    // Pads the stream to an even position with one zero byte.
    void PadEven();
    // The current position as a 32-bit offset from `Base`; sets Aborting past 4 GiB.
    uint32_t Offset();
    // Stream position of the TIFF header; offsets are counted from it.
    int64_t Base = 0;

private:
    TPxStream &Stream_;
    bool &Aborting_;
    std::vector<TIFFTagEntry> Entries_;
};

// Little-endian stores used by writers.
inline void PutLE16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void PutLE32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
