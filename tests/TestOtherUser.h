#pragma once
// A second local user for the length of a test, for what another user of the machine can do:
// made (and removed again) when the test runs as root, as CI does; otherwise Ok() is false and
// the test skips with kSkipReason.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char **environ;

class TOtherUser {
public:
    static constexpr const char *kSkipReason = "a second local user is needed: run as root to make one";

    TOtherUser()
    {
        if (geteuid() != 0)
            return;
        Name_ = "blcother" + std::to_string(getpid() % 100000);
        if (Run({"useradd", "-M", "-N", "-r", "-s", "/usr/sbin/nologin", Name_}) == 0)
            Made_ = true;
        if (const passwd *pw = getpwnam(Made_ ? Name_.c_str() : "nobody")) {
            Uid_ = pw->pw_uid;
            Gid_ = pw->pw_gid;
        }
    }
    ~TOtherUser()
    {
        if (Made_)
            Run({"userdel", Name_});
    }
    TOtherUser(const TOtherUser &) = delete;
    TOtherUser &operator=(const TOtherUser &) = delete;

    bool Ok() const { return Uid_ != uid_t(-1); }
    uid_t Uid() const { return Uid_; }

    // Whether that user can open `path` (a file or a folder) for reading: tried in a child
    // process that has become them.
    bool CanRead(const std::string &path) const
    {
        const pid_t pid = fork();
        if (pid == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(Gid_) != 0 || setuid(Uid_) != 0)
                _exit(2);
            _exit(open(path.c_str(), O_RDONLY | O_CLOEXEC) >= 0 ? 0 : 1);
        }
        int st = 0;
        if (pid < 0 || waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || WEXITSTATUS(st) == 2)
            return true; // not known: counted against the test
        return WEXITSTATUS(st) == 0;
    }

private:
    static int Run(const std::vector<std::string> &argv)
    {
        std::vector<char *> a;
        for (const std::string &s : argv)
            a.push_back(const_cast<char *>(s.c_str()));
        a.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        const int rc = posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        int st = 0;
        if (rc != 0 || waitpid(pid, &st, 0) != pid)
            return -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    std::string Name_;
    bool Made_ = false;
    uid_t Uid_ = uid_t(-1);
    gid_t Gid_ = gid_t(-1);
};
