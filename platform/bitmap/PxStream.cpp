#include "platform/bitmap/PxStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------- TPxStream

void TPxStream::ReadBuffer(void *buffer, int64_t count)
{
    if (count <= 0)
        return;
    if (Read(buffer, count) != count)
        throw EPxStreamError("Stream read error: unexpected end of data");
}

void TPxStream::WriteBuffer(const void *buffer, int64_t count)
{
    if (count <= 0)
        return;
    if (Write(buffer, count) != count)
        throw EPxStreamError("Stream write error: not all data could be written");
}

int64_t TPxStream::CopyFrom(TPxStream &source, int64_t count)
{
    if (count < 0)
        count = std::max<int64_t>(0, source.Remaining());
    std::vector<uint8_t> buf(size_t(std::min<int64_t>(count, 1 << 16)));
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, int64_t(buf.size()));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        left -= n;
    }
    return count;
}

uint8_t TPxStream::ReadU8()
{
    uint8_t v;
    ReadBuffer(&v, 1);
    return v;
}

uint16_t TPxStream::ReadU16LE()
{
    uint8_t b[2];
    ReadBuffer(b, 2);
    return uint16_t(b[0] | (b[1] << 8));
}

uint32_t TPxStream::ReadU32LE()
{
    uint8_t b[4];
    ReadBuffer(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

uint16_t TPxStream::ReadU16BE()
{
    uint8_t b[2];
    ReadBuffer(b, 2);
    return uint16_t((b[0] << 8) | b[1]);
}

uint32_t TPxStream::ReadU32BE()
{
    uint8_t b[4];
    ReadBuffer(b, 4);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

void TPxStream::WriteU16LE(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    WriteBuffer(b, 2);
}

void TPxStream::WriteU32LE(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    WriteBuffer(b, 4);
}

void TPxStream::WriteU16BE(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    WriteBuffer(b, 2);
}

void TPxStream::WriteU32BE(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    WriteBuffer(b, 4);
}

namespace {

int64_t SeekTarget(int64_t pos, int64_t size, int64_t offset, TPxSeekOrigin origin)
{
    int64_t base = 0;
    switch (origin) {
    case TPxSeekOrigin::Begin: base = 0; break;
    case TPxSeekOrigin::Current: base = pos; break;
    case TPxSeekOrigin::End: base = size; break;
    }
    if (offset > 0 && base > INT64_MAX - offset)
        return INT64_MAX;
    return std::max<int64_t>(0, base + offset);
}

} // namespace

// ---------------------------------------------------------------- TPxFileStream

// Writes gather in one buffer that covers a contiguous run of the file; reads fill
// the same kind of buffer. Both use positioned I/O, so a seek costs nothing.
struct TPxFileStream::Impl {
    static constexpr size_t kBufSize = 64 * 1024;
    int Fd = -1;
    bool ReadOnly = false;
    int64_t Pos = 0;
    std::vector<uint8_t> WBuf;
    int64_t WStart = 0;
    std::vector<uint8_t> RBuf;
    int64_t RStart = 0;
    size_t RLen = 0;
};

namespace {

[[noreturn]] void Fail(const char *what, const std::string &name, int err)
{
    throw EPxStreamError(std::string(what) + " \"" + name + "\": " + std::strerror(err));
}

} // namespace

TPxFileStream::TPxFileStream(const std::string &fileName, TPxFileMode mode) : D_(new Impl), Name_(fileName)
{
    int flags = O_CLOEXEC;
    switch (mode) {
    case TPxFileMode::OpenRead: flags |= O_RDONLY; break;
    case TPxFileMode::OpenReadWrite: flags |= O_RDWR; break;
    case TPxFileMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    int fd;
    do
        fd = ::open(fileName.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        delete D_;
        D_ = nullptr;
        Fail(mode == TPxFileMode::Create ? "Cannot create file" : "Cannot open file", fileName, err);
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        delete D_;
        D_ = nullptr;
        Fail("Cannot open file", fileName, EISDIR);
    }
    D_->Fd = fd;
    D_->ReadOnly = mode == TPxFileMode::OpenRead;
    D_->WBuf.reserve(Impl::kBufSize);
}

TPxFileStream::TPxFileStream(int fd, const std::string &name) : D_(new Impl), Name_(name)
{
    D_->Fd = fd;
    D_->WBuf.reserve(Impl::kBufSize);
}

int TPxFileStream::Handle() const { return D_ ? D_->Fd : -1; }

void TPxFileStream::Sync()
{
    if (!D_ || D_->Fd < 0)
        throw EPxStreamError("Cannot write to file \"" + Name_ + "\": it is closed");
    Flush();
    if (::fsync(D_->Fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        Fail("Cannot write to file", Name_, errno);
}

TPxFileStream::~TPxFileStream()
{
    if (!D_)
        return;
    if (D_->Fd >= 0) {
        try {
            Flush();
        } catch (...) {
            // Closing quietly: callers that care call Close() and see the error.
        }
        ::close(D_->Fd);
    }
    delete D_;
}

namespace {

void WriteAllAt(int fd, const uint8_t *p, size_t n, int64_t at, const std::string &name)
{
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, off_t(at));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            Fail("Cannot write to file", name, errno);
        }
        if (w == 0)
            Fail("Cannot write to file", name, ENOSPC);
        p += w;
        n -= size_t(w);
        at += w;
    }
}

size_t ReadAt(int fd, uint8_t *p, size_t n, int64_t at, const std::string &name)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, p + got, n - got, off_t(at + int64_t(got)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            Fail("Cannot read from file", name, errno);
        }
        if (r == 0)
            break;
        got += size_t(r);
    }
    return got;
}

} // namespace

void TPxFileStream::Flush()
{
    if (!D_ || D_->Fd < 0 || D_->WBuf.empty())
        return;
    // Drop the buffer even on failure so the destructor does not retry forever.
    std::vector<uint8_t> pending;
    pending.swap(D_->WBuf);
    D_->WBuf.reserve(Impl::kBufSize);
    WriteAllAt(D_->Fd, pending.data(), pending.size(), D_->WStart, Name_);
}

void TPxFileStream::Close()
{
    if (!D_ || D_->Fd < 0)
        return;
    int err = 0;
    try {
        Flush();
    } catch (...) {
        ::close(D_->Fd);
        D_->Fd = -1;
        throw;
    }
    // Devices and pipes cannot sync; that is no failure of the data.
    if (::fsync(D_->Fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        err = errno;
    if (::close(D_->Fd) != 0 && err == 0 && errno != EINTR)
        err = errno;
    D_->Fd = -1;
    if (err)
        Fail("Cannot write to file", Name_, err);
}

int64_t TPxFileStream::Read(void *buffer, int64_t count)
{
    if (!D_ || D_->Fd < 0)
        throw EPxStreamError("Stream read error: \"" + Name_ + "\" is closed");
    if (count <= 0)
        return 0;
    Flush();
    auto *out = static_cast<uint8_t *>(buffer);
    int64_t done = 0;
    while (done < count) {
        const int64_t pos = D_->Pos;
        if (pos >= D_->RStart && pos < D_->RStart + int64_t(D_->RLen)) {
            const size_t off = size_t(pos - D_->RStart);
            const size_t n = size_t(std::min<int64_t>(count - done, int64_t(D_->RLen - off)));
            std::memcpy(out + done, D_->RBuf.data() + off, n);
            done += int64_t(n);
            D_->Pos += int64_t(n);
            continue;
        }
        const int64_t want = count - done;
        if (want >= int64_t(Impl::kBufSize)) {
            // Large reads go straight into the caller's memory.
            const size_t got = ReadAt(D_->Fd, out + done, size_t(want), pos, Name_);
            done += int64_t(got);
            D_->Pos += int64_t(got);
            break;
        }
        D_->RBuf.resize(Impl::kBufSize);
        D_->RStart = pos;
        D_->RLen = ReadAt(D_->Fd, D_->RBuf.data(), Impl::kBufSize, pos, Name_);
        if (D_->RLen == 0)
            break;
    }
    return done;
}

int64_t TPxFileStream::Write(const void *buffer, int64_t count)
{
    if (!D_ || D_->Fd < 0)
        throw EPxStreamError("Stream write error: \"" + Name_ + "\" is closed");
    if (count <= 0)
        return 0;
    // Said at once, not at the next flush where the caller no longer knows why.
    if (D_->ReadOnly)
        Fail("Cannot write to file", Name_, EBADF);
    D_->RLen = 0;
    const auto *in = static_cast<const uint8_t *>(buffer);
    if (!D_->WBuf.empty() && D_->Pos != D_->WStart + int64_t(D_->WBuf.size()))
        Flush();
    if (D_->WBuf.empty())
        D_->WStart = D_->Pos;
    if (D_->WBuf.size() + size_t(count) > Impl::kBufSize) {
        Flush();
        if (count >= int64_t(Impl::kBufSize)) {
            WriteAllAt(D_->Fd, in, size_t(count), D_->Pos, Name_);
            D_->Pos += count;
            return count;
        }
        D_->WStart = D_->Pos;
    }
    D_->WBuf.insert(D_->WBuf.end(), in, in + count);
    D_->Pos += count;
    return count;
}

int64_t TPxFileStream::Seek(int64_t offset, TPxSeekOrigin origin)
{
    if (!D_ || D_->Fd < 0)
        throw EPxStreamError("Stream seek error: \"" + Name_ + "\" is closed");
    const int64_t size = origin == TPxSeekOrigin::End ? Size() : 0;
    D_->Pos = SeekTarget(D_->Pos, size, offset, origin);
    return D_->Pos;
}

int64_t TPxFileStream::Size() const
{
    if (!D_ || D_->Fd < 0)
        return 0;
    struct stat st;
    int64_t size = 0;
    if (::fstat(D_->Fd, &st) == 0)
        size = int64_t(st.st_size);
    if (!D_->WBuf.empty())
        size = std::max(size, D_->WStart + int64_t(D_->WBuf.size()));
    return size;
}

void TPxFileStream::SetSize(int64_t size)
{
    if (!D_ || D_->Fd < 0)
        throw EPxStreamError("Stream error: \"" + Name_ + "\" is closed");
    if (size < 0)
        size = 0;
    if (D_->ReadOnly)
        Fail("Cannot change the size of file", Name_, EBADF);
    Flush();
    D_->RLen = 0;
    int r;
    do
        r = ::ftruncate(D_->Fd, off_t(size));
    while (r != 0 && errno == EINTR);
    if (r != 0)
        Fail("Cannot change the size of file", Name_, errno);
    D_->Pos = std::min(D_->Pos, size);
}

// ---------------------------------------------------------------- TPxMemoryStream

TPxMemoryStream::TPxMemoryStream(const void *data, size_t size)
    : Data_(static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + size)
{
}

int64_t TPxMemoryStream::Read(void *buffer, int64_t count)
{
    const int64_t n = std::min<int64_t>(count, int64_t(Data_.size()) - Pos_);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, Data_.data() + Pos_, size_t(n));
    Pos_ += n;
    return n;
}

int64_t TPxMemoryStream::Write(const void *buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const int64_t n = std::min<int64_t>(count, std::max<int64_t>(0, Limit_ - Pos_));
    if (n <= 0)
        return 0;
    const size_t end = size_t(Pos_ + n);
    if (end > Data_.size()) {
        // A gap after a seek past the end reads as zeros. No room is a short write.
        try {
            Data_.resize(end);
        } catch (const std::exception &) {
            return 0;
        }
    }
    std::memcpy(Data_.data() + Pos_, buffer, size_t(n));
    Pos_ += n;
    return n;
}

int64_t TPxMemoryStream::Seek(int64_t offset, TPxSeekOrigin origin)
{
    Pos_ = SeekTarget(Pos_, int64_t(Data_.size()), offset, origin);
    return Pos_;
}

void TPxMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        size = 0;
    Data_.resize(size_t(size));
    Pos_ = std::min(Pos_, size);
}

// ---------------------------------------------------------------- TPxReadOnlyMemoryStream

int64_t TPxReadOnlyMemoryStream::Read(void *buffer, int64_t count)
{
    const int64_t n = std::min<int64_t>(count, Size_ - Pos_);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, Data_ + Pos_, size_t(n));
    Pos_ += n;
    return n;
}

int64_t TPxReadOnlyMemoryStream::Seek(int64_t offset, TPxSeekOrigin origin)
{
    Pos_ = SeekTarget(Pos_, Size_, offset, origin);
    return Pos_;
}
