#include "formats/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
mode_t NewFileMode()
{
    static const mode_t m = [] {
        mode_t u = umask(0);
        umask(u);
        return mode_t(0666 & ~u);
    }();
    return m;
}
} // namespace

namespace {
// A link is followed, so the save replaces the file it points to and the link stays.
std::string Resolve(const std::string &target)
{
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char *real = realpath(target.c_str(), nullptr)) {
            std::string r = real;
            std::free(real);
            return r;
        }
    }
    return target;
}
} // namespace

TPxSafeFile::TPxSafeFile(const std::string &targetName) : Target_(Resolve(targetName))
{
    const std::string &target = Target_;
    size_t slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty())
        throw EPxStreamError("cannot create \"" + target + "\": no file name");
    std::string pattern = (slash == std::string::npos ? std::string() : dir + "/") + "." + base +
                          ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0)
        throw EPxStreamError("cannot create \"" + target + "\": " + std::strerror(errno));
    Temp_ = buf.data();
    struct stat st;
    mode_t mode = NewFileMode();
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 07777;
    (void)fchmod(fd, mode);
    close(fd);
    try {
        Stream_ = std::make_unique<TPxFileStream>(Temp_, TPxFileMode::Create);
    } catch (...) {
        unlink(Temp_.c_str());
        throw;
    }
}

TPxSafeFile::~TPxSafeFile()
{
    if (!Done_) {
        Stream_.reset();
        unlink(Temp_.c_str());
    }
}

void TPxSafeFile::Commit()
{
    Stream_->Close();
    if (std::rename(Temp_.c_str(), Target_.c_str()) != 0)
        throw EPxStreamError("cannot write \"" + Target_ + "\": " + std::strerror(errno));
    Done_ = true;
}
