#include "formats/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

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

// The folder part of a path ("." for a bare name, "/" for a name in the root).
std::string FolderOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A link is followed, so the save replaces the file it points to and the link stays; but only
// where the kernel itself would follow it for us: a link in a sticky, world-writable folder
// (/tmp) that belongs neither to us nor to the folder's owner was planted by another user, and
// the save is refused (the protected_symlinks rule, whatever the system's setting).
void RefusePlantedLink(const std::string &link, const struct stat &st, const std::string &target)
{
    struct stat ds;
    if (stat(FolderOf(link).c_str(), &ds) == 0 && (ds.st_mode & S_ISVTX) && (ds.st_mode & S_IWOTH) &&
        st.st_uid != geteuid() && st.st_uid != ds.st_uid)
        throw EPxStreamError("cannot write \"" + target + "\": it is a link another user placed in a shared folder");
}

// As many links as the kernel follows for one name.
constexpr int kMaxLinks = 40;

// The file a save to `target` replaces. Every link on the way, the name's own and those of the
// folders above it, is followed here one at a time, so that the rule above holds for each link
// of a chain: realpath() would follow a planted link behind one of our own. A name without
// links is kept as given; a link to nothing is followed to the file it names.
std::string Resolve(const std::string &target)
{
    std::vector<std::string> todo; // the names still to walk, the next one last
    auto push = [&todo](const std::string &path) {
        std::vector<std::string> parts;
        for (size_t at = 0; at <= path.size();) {
            const size_t slash = std::min(path.find('/', at), path.size());
            if (slash > at)
                parts.push_back(path.substr(at, slash - at));
            at = slash + 1;
        }
        todo.insert(todo.end(), parts.rbegin(), parts.rend());
    };
    std::string done; // what is walked, without links; "" is the root
    if (target.empty() || target[0] != '/') {
        char *cwd = getcwd(nullptr, 0);
        if (!cwd)
            return target;
        done = cwd;
        std::free(cwd);
        if (done == "/")
            done.clear();
    }
    push(target);
    int links = 0;
    while (!todo.empty()) {
        const std::string name = todo.back();
        todo.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            const size_t slash = done.find_last_of('/');
            done.resize(slash == std::string::npos ? 0 : slash);
            continue;
        }
        const std::string path = done + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            // Missing: the save creates it there, or fails on the folder that is not there.
            if (!links)
                return target;
            std::string rest = path;
            for (auto k = todo.rbegin(); k != todo.rend(); ++k)
                rest += "/" + *k;
            return rest;
        }
        if (!S_ISLNK(st.st_mode)) {
            done = path;
            continue;
        }
        if (++links > kMaxLinks)
            throw EPxStreamError("cannot write \"" + target + "\": " + std::strerror(ELOOP));
        RefusePlantedLink(path, st, target);
        std::string to(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), to.data(), to.size());
        if (n <= 0 || size_t(n) >= to.size())
            throw EPxStreamError("cannot write \"" + target + "\": its link could not be read");
        to.resize(size_t(n));
        if (to[0] == '/')
            done.clear();
        push(to);
    }
    if (!links)
        return target;
    return done.empty() ? "/" : done;
}

// The folder, opened without following any link on its path: the path was just walked link
// by link, and a link put there since would take the save elsewhere. Kernels without openat2
// open it as before.
int OpenFolderWithoutLinks(const std::string &dir)
{
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = syscall(SYS_openat2, AT_FDCWD, dir.c_str(), &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
        return int(fd);
    return open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    Base_ = slash == std::string::npos ? target : target.substr(slash + 1);
    if (Base_.empty() || Base_ == "." || Base_ == "..")
        throw EPxStreamError("cannot create \"" + target + "\": no file name");
    DirFd_ = OpenFolderWithoutLinks(FolderOf(target));
    if (DirFd_ < 0)
        Fail("cannot create", target, errno);
    Mode_ = NewFileMode();
    // The file that is replaced keeps its permission bits, less setuid, setgid and sticky (as
    // cp and install do): what a save writes is a picture, never a program to run as another.
    struct stat st;
    if (fstatat(DirFd_, Base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        Mode_ = st.st_mode & 0777;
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
