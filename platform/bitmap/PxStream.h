#pragma once
// Seekable byte streams for the codecs: files and memory. Sizes and positions are 64-bit.
// Read and Write move as much as they can and say how much; ReadBuffer and WriteBuffer
// raise EPxStreamError on a short move, as the codecs' callers expect of file streams.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class EPxStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TPxSeekOrigin { Begin, Current, End };

class TPxStream {
public:
    virtual ~TPxStream() = default;
    virtual int64_t Read(void *buffer, int64_t count) = 0;
    virtual int64_t Write(const void *buffer, int64_t count) = 0;
    // New position; a seek before 0 stays at 0. Seeking past the end is allowed; a
    // later write fills the gap with zeros.
    virtual int64_t Seek(int64_t offset, TPxSeekOrigin origin) = 0;
    virtual int64_t Size() const = 0;
    // Cuts or extends (zeros); the position stays, clamped to the new size.
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, TPxSeekOrigin::Current); }
    void SetPosition(int64_t pos) { Seek(pos, TPxSeekOrigin::Begin); }
    int64_t Remaining() { return Size() - Position(); }

    void ReadBuffer(void *buffer, int64_t count);
    void WriteBuffer(const void *buffer, int64_t count);
    // True when every byte went out; a short write leaves the stream where it stopped.
    bool WriteChecked(const void *buffer, int64_t count) { return Write(buffer, count) == count; }
    // Copies `count` bytes (all that remain when count < 0) from `source`; returns the count.
    int64_t CopyFrom(TPxStream &source, int64_t count);

    // Little-endian helpers; ReadXX raise on a short read.
    uint8_t ReadU8();
    uint16_t ReadU16LE();
    uint32_t ReadU32LE();
    uint16_t ReadU16BE();
    uint32_t ReadU32BE();
    void WriteU8(uint8_t v) { WriteBuffer(&v, 1); }
    void WriteU16LE(uint16_t v);
    void WriteU32LE(uint32_t v);
    void WriteU16BE(uint16_t v);
    void WriteU32BE(uint32_t v);
};

enum class TPxFileMode {
    OpenRead,      // existing file, read only
    OpenReadWrite, // existing file
    Create,        // new or truncated file, read and write
};

// Buffered file stream. Opening or creating raises EPxStreamError with the file name
// and the system's reason.
class TPxFileStream : public TPxStream {
public:
    TPxFileStream(const std::string &fileName, TPxFileMode mode);
    // Takes over an open read-write descriptor; `name` is for messages only.
    TPxFileStream(int fd, const std::string &name);
    ~TPxFileStream() override;
    TPxFileStream(const TPxFileStream &) = delete;
    TPxFileStream &operator=(const TPxFileStream &) = delete;

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TPxSeekOrigin origin) override;
    int64_t Size() const override;
    void SetSize(int64_t size) override;
    // Writes buffered data through to the system; raises on failure (a full disk).
    void Flush();
    // Flush and fsync, keeping the file open; raises on failure.
    void Sync();
    // Flush, fsync and close; raises on failure. The destructor closes quietly.
    void Close();
    // The open descriptor (-1 once closed).
    int Handle() const;
    const std::string &FileName() const { return Name_; }

private:
    struct Impl;
    Impl *D_;
    std::string Name_;
};

// Growable in-memory stream that owns its bytes.
class TPxMemoryStream : public TPxStream {
public:
    TPxMemoryStream() = default;
    explicit TPxMemoryStream(std::vector<uint8_t> data) : Data_(std::move(data)) {}
    TPxMemoryStream(const void *data, size_t size);

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TPxSeekOrigin origin) override;
    int64_t Size() const override { return int64_t(Data_.size()); }
    void SetSize(int64_t size) override;

    const std::vector<uint8_t> &Data() const { return Data_; }
    std::vector<uint8_t> &Data() { return Data_; }
    const uint8_t *Memory() const { return Data_.data(); }
    void Clear() { Data_.clear(); Pos_ = 0; }

    // Room a write may grow the stream to; past it Write moves what fits (for tests of
    // short writes and for callers that bound their output).
    void SetLimit(int64_t limit) { Limit_ = limit; }

private:
    std::vector<uint8_t> Data_;
    int64_t Pos_ = 0;
    int64_t Limit_ = INT64_MAX;
};

// Read-only view over memory the caller keeps alive.
class TPxReadOnlyMemoryStream : public TPxStream {
public:
    TPxReadOnlyMemoryStream(const void *data, size_t size)
        : Data_(static_cast<const uint8_t *>(data)), Size_(int64_t(size)) {}
    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, TPxSeekOrigin origin) override;
    int64_t Size() const override { return Size_; }
    void SetSize(int64_t) override { throw EPxStreamError("read-only stream"); }

private:
    const uint8_t *Data_;
    int64_t Size_;
    int64_t Pos_ = 0;
};
