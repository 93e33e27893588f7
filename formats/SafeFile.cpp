#include "formats/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

bool TPxSafeFile::UnnamedTemporaryFiles = true;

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

// A link is followed, so the save replaces the file it points to and the link stays; but only
// where the kernel itself would follow it for us: a link in a sticky, world-writable folder
// (/tmp) that belongs neither to us nor to the folder's owner was planted by another user, and
// the save is refused (the protected_symlinks rule, whatever the system's setting).
std::string Resolve(const std::string &target)
{
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        const size_t slash = target.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
        struct stat ds;
        if (stat(dir.c_str(), &ds) == 0 && (ds.st_mode & S_ISVTX) && (ds.st_mode & S_IWOTH) &&
            st.st_uid != geteuid() && st.st_uid != ds.st_uid)
            throw EPxStreamError("cannot write \"" + target + "\": it is a link another user placed in a shared folder");
        if (char *real = realpath(target.c_str(), nullptr)) {
            std::string r = real;
            std::free(real);
            return r;
        }
    }
    return target;
}

[[noreturn]] void Fail(const char *what, const std::string &target, int err)
{
    throw EPxStreamError(std::string(what) + " \"" + target + "\": " + std::strerror(err));
}

constexpr char kTempMark[] = ".blctmp-";

// ".<name>.blctmp-XXXXXX" with six random letters or digits.
std::string NewTempName(const std::string &base)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 gen(std::random_device{}());
    std::string n = "." + base + kTempMark;
    for (int i = 0; i < 6; ++i)
        n += kChars[gen() % (sizeof kChars - 1)];
    return n;
}

bool IsOurTempName(const char *name)
{
    const size_t n = std::strlen(name);
    const size_t mark = sizeof kTempMark - 1;
    return name[0] == '.' && n > 1 + mark + 6 && std::strncmp(name + n - 6 - mark, kTempMark, mark) == 0;
}

} // namespace

void TPxSafeFile::RemoveStaleTemporaryFiles(int dirFd)
{
    const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *d = fdopendir(fd);
    if (!d) {
        close(fd);
        return;
    }
    const time_t dayAgo = time(nullptr) - 24 * 60 * 60;
    while (dirent *e = readdir(d)) {
        if (!IsOurTempName(e->d_name))
            continue;
        struct stat st;
        // Only our own regular files, untouched for a day: a save under way is never older.
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid() && st.st_mtime < dayAgo)
            unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

TPxSafeFile::TPxSafeFile(const std::string &targetName) : Target_(Resolve(targetName))
{
    const std::string &target = Target_;
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : target.substr(0, slash);
    Base_ = slash == std::string::npos ? target : target.substr(slash + 1);
    if (Base_.empty() || Base_ == "." || Base_ == "..")
        throw EPxStreamError("cannot create \"" + target + "\": no file name");
    DirFd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DirFd_ < 0)
        Fail("cannot create", target, errno);
    Mode_ = NewFileMode();
    struct stat st;
    if (fstatat(DirFd_, Base_.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode))
        Mode_ = st.st_mode & 07777;
    RemoveStaleTemporaryFiles(DirFd_);

    // An unnamed file in the folder, linked in only once complete: a killed save leaves
    // nothing. Where the file system has none, a named one that is never reopened by name.
    int fd = -1;
    if (UnnamedTemporaryFiles) {
        fd = openat(DirFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            const int err = errno;
            close(DirFd_);
            Fail("cannot create", target, err);
        }
    }
    if (fd < 0) {
        for (int tries = 0; fd < 0 && tries < 100; ++tries) {
            Temp_ = NewTempName(Base_);
            fd = openat(DirFd_, Temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) {
                const int err = errno;
                close(DirFd_);
                Fail("cannot create", target, err);
            }
        }
        if (fd < 0) {
            close(DirFd_);
            Fail("cannot create", target, EEXIST);
        }
    }
    Stream_ = std::make_unique<TPxFileStream>(fd, target);
}

TPxSafeFile::~TPxSafeFile()
{
    Stream_.reset();
    if (!Done_ && !Temp_.empty())
        unlinkat(DirFd_, Temp_.c_str(), 0);
    if (DirFd_ >= 0)
        close(DirFd_);
}

void TPxSafeFile::Commit()
{
    Stream_->Sync();
    const int fd = Stream_->Handle();
    (void)fchmod(fd, Mode_);
    if (Temp_.empty()) {
        // Linked in under a fresh name, then renamed over the target in one step.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        for (int tries = 0; tries < 100; ++tries) {
            const std::string name = NewTempName(Base_);
            if (linkat(fd, "", DirFd_, name.c_str(), AT_EMPTY_PATH) == 0 ||
                linkat(AT_FDCWD, proc.c_str(), DirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                Temp_ = name;
                break;
            }
            if (errno != EEXIST)
                Fail("cannot write", Target_, errno);
        }
        if (Temp_.empty())
            Fail("cannot write", Target_, EEXIST);
    }
    // The name must still be our file: the rename goes by name.
    struct stat ours, named;
    if (fstat(fd, &ours) != 0 || fstatat(DirFd_, Temp_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        ours.st_ino != named.st_ino || ours.st_dev != named.st_dev) {
        Temp_.clear(); // not ours to remove
        Fail("cannot write", Target_, EEXIST);
    }
    if (renameat(DirFd_, Temp_.c_str(), DirFd_, Base_.c_str()) != 0)
        Fail("cannot write", Target_, errno);
    Done_ = true;
    Stream_->Close();
    (void)fsync(DirFd_);
}
