// Saves through a temporary file beside the target: what a killed save leaves, and the
// clean-up of named temporary files that a killed save left on file systems without
// unnamed ones.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/PicIO.h"
#include "formats/SafeFile.h"
#include "TestOtherUser.h"
#include "io_tools.h"

using namespace iotest;

namespace {

std::vector<std::string> Names(const std::filesystem::path &dir)
{
    std::vector<std::string> n;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

// Saves a picture over `target` in a child process that kills itself halfway through the
// write; true when it died that way.
bool KilledSave(const std::string &target, bool unnamed)
{
    const pid_t pid = fork();
    if (pid == 0) {
        TPxSafeFile::UnnamedTemporaryFiles = unnamed;
        TPxBitmap pic = Picture(800, 600);
        TPicIO io(&pic);
        io.OnProgress = [](void *, int percent) {
            if (percent >= 50)
                kill(getpid(), SIGKILL);
        };
        io.SaveToFile(target);
        _exit(3); // the save ended before the kill
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
}

void MakeOld(const std::string &path, int days)
{
    Spit(path, {1, 2, 3});
    const time_t t = time(nullptr) - days * 24 * 60 * 60 - 60;
    const timeval tv[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimes(path.c_str(), tv), 0);
}

} // namespace

TEST(SafeFile, KilledSaveLeavesNoTemporaryFile)
{
    // ext4 (the temporary folder here) and tmpfs (/dev/shm) both give unnamed files.
    std::vector<std::filesystem::path> roots = {std::filesystem::temp_directory_path()};
    if (access("/dev/shm", W_OK) == 0)
        roots.push_back("/dev/shm");
    for (const auto &root : roots) {
        SCOPED_TRACE(root.string());
        const std::filesystem::path dir = root / ("blc_killed_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string target = (dir / "shot.bmp").string();
        Spit(target, {'o', 'l', 'd'});
        ASSERT_TRUE(KilledSave(target, true));
        EXPECT_EQ(Names(dir), std::vector<std::string>{"shot.bmp"});
        EXPECT_EQ(Slurp(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
        std::filesystem::remove_all(dir);
    }
}

TEST(SafeFile, NamedTemporaryFilesOfKilledSavesGoAfterADay)
{
    TTempDir dir("stale");
    const std::string target = dir / "shot.bmp";
    Spit(target, {'o', 'l', 'd'});
    // Without unnamed files a killed save leaves its named one...
    ASSERT_TRUE(KilledSave(target, false));
    std::vector<std::string> after = Names(dir.Path);
    ASSERT_EQ(after.size(), 2u);
    const std::string left = after[0] == "shot.bmp" ? after[1] : after[0];
    EXPECT_EQ(left.rfind(".shot.bmp.", 0), 0u) << left;
    // ...which the next save there removes once it is a day old; younger ones, other files
    // that look alike and files of another name stay.
    MakeOld(dir / left, 2);
    MakeOld(dir / ".other.png.blctmp-abcdef", 0);
    MakeOld(dir / ".notes.txt.blctmp", 3);
    MakeOld(dir / "plain.blctmp-abcdef", 3);
    TPxBitmap pic = Picture(20, 10);
    TPicIO io(&pic);
    io.SaveToFile(dir / "next.png");
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(Names(dir.Path), (std::vector<std::string>{".notes.txt.blctmp", ".other.png.blctmp-abcdef", "next.png",
                                                          "plain.blctmp-abcdef", "shot.bmp"}));
}

TEST(SafeFile, CommittedFileKeepsTheTargetsPermissionsLessSetuidSetgidStickyOrTheUmask)
{
    // As cp and install: the permission bits stay, the bits that would run it as another or
    // pin it in its folder go.
    const struct {
        mode_t Before, After;
    } modes[] = {{0640, 0640}, {04755, 0755}, {02775, 0775}, {06750, 0750}, {01666, 0666}};
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed);
        TPxSafeFile::UnnamedTemporaryFiles = unnamed;
        TTempDir dir("perm");
        const std::string target = dir / "a.png";
        TPxBitmap pic = Picture(8, 8);
        TPicIO io(&pic);
        for (const auto &m : modes) {
            SCOPED_TRACE(m.Before);
            Spit(target, {'x'});
            ASSERT_EQ(chmod(target.c_str(), m.Before), 0);
            io.SaveToFile(target);
            ASSERT_FALSE(io.Aborting);
            struct stat st;
            ASSERT_EQ(stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, m.After);
        }
        const mode_t old = umask(022);
        io.SaveToFile(dir / "new.png");
        umask(old);
        struct stat st;
        ASSERT_EQ(stat((dir / "new.png").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(Names(dir.Path), (std::vector<std::string>{"a.png", "new.png"}));
    }
    TPxSafeFile::UnnamedTemporaryFiles = true;
}

TEST(SafeFile, LinkAnotherUserPlantedInASharedFolderIsRefused)
{
    TOtherUser other;
    if (!other.Ok())
        GTEST_SKIP() << TOtherUser::kSkipReason;
    TTempDir base("shared");
    const std::string shared = base / "tmp", mine = base / "mine";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(mine);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string victim = mine + "/precious.png";
    Spit(victim, {'k', 'e', 'e', 'p'});
    const std::string link = shared + "/shot.png";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    TPxBitmap pic = Picture(12, 9);
    struct TCase {
        const char *Name;
        uid_t Owner;
        mode_t FolderMode;
        bool Refused;
    } cases[] = {
        {"another user's link in a sticky shared folder", other.Uid(), 01777, true},
        {"our own link there", geteuid(), 01777, false},
        {"another user's link in a folder that is not sticky", other.Uid(), 0777, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Spit(victim, {'k', 'e', 'e', 'p'});
        ASSERT_EQ(lchown(link.c_str(), c.Owner, gid_t(-1)), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.FolderMode), 0);
        TPicIO io(&pic);
        io.SaveToFile(link);
        EXPECT_EQ(io.Aborting, c.Refused);
        struct stat st;
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
        if (c.Refused)
            EXPECT_EQ(Slurp(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
        else
            EXPECT_EQ(Slurp(victim).size() > 100, true) << "written through the link";
        EXPECT_EQ(Names(shared), std::vector<std::string>{"shot.png"});
    }
}

// A chain of links is followed one link at a time, and every link on the way, the name's own
// and those of the folders above it, is held to the planted-link rule: our own link to
// another user's link in a shared folder must not carry the save to our private file.
TEST(SafeFile, EveryLinkOfAChainIsHeldToThePlantedLinkRule)
{
    TOtherUser other;
    if (!other.Ok())
        GTEST_SKIP() << TOtherUser::kSkipReason;
    TTempDir base("chain");
    const std::string shared = base / "tmp", mine = base / "mine", pics = base / "pics";
    for (const std::string &d : {shared, mine, pics})
        std::filesystem::create_directories(d);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string victim = mine + "/precious.png";
    const std::string planted = shared + "/x";
    struct TCase {
        const char *Name;
        std::string Save, Link, LinkTo, Planted, PlantedTo;
        uid_t PlantedBy;
        bool Refused;
    } cases[] = {
        {"our link to another user's link in the shared folder", pics + "/shot.png", pics + "/shot.png", planted,
         planted, victim, other.Uid(), true},
        {"the same written as a relative link", pics + "/shot.png", pics + "/shot.png", "../tmp/x", planted, victim,
         other.Uid(), true},
        {"our link to our own link there", pics + "/shot.png", pics + "/shot.png", planted, planted, victim,
         geteuid(), false},
        {"a folder on the way reached through another user's link", pics + "/dir/precious.png", pics + "/dir",
         planted, planted, mine, other.Uid(), true},
    };
    TPxBitmap pic = Picture(12, 9);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Spit(victim, {'k', 'e', 'e', 'p'});
        ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
        unlink(c.Link.c_str());
        unlink(c.Planted.c_str());
        ASSERT_EQ(symlink(c.LinkTo.c_str(), c.Link.c_str()), 0);
        ASSERT_EQ(symlink(c.PlantedTo.c_str(), c.Planted.c_str()), 0);
        ASSERT_EQ(lchown(c.Planted.c_str(), c.PlantedBy, gid_t(-1)), 0);
        TPicIO io(&pic);
        io.SaveToFile(c.Save);
        EXPECT_EQ(io.Aborting, c.Refused);
        if (c.Refused)
            EXPECT_EQ(Slurp(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
        else
            EXPECT_GT(Slurp(victim).size(), 100u) << "written through both links";
        struct stat st;
        EXPECT_TRUE(lstat(c.Link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "our link stays";
        EXPECT_TRUE(lstat(c.Planted.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "the planted link stays";
        EXPECT_EQ(Names(shared), std::vector<std::string>{"x"});
        EXPECT_EQ(Names(mine), std::vector<std::string>{"precious.png"});
    }
}

TEST(SafeFile, AChainOfLinksEndsAtFortyAndALoopIsRefused)
{
    TTempDir dir("links");
    const std::string target = dir / "pic.png";
    TPxBitmap pic = Picture(8, 8);
    // link0.png -> link1.png -> ... -> pic.png
    auto chain = [&](int n) {
        for (int k = 0; k < 64; ++k)
            unlink((dir / ("link" + std::to_string(k) + ".png")).c_str());
        for (int k = 0; k < n; ++k) {
            const std::string to = k + 1 < n ? "link" + std::to_string(k + 1) + ".png" : "pic.png";
            EXPECT_EQ(symlink(to.c_str(), (dir / ("link" + std::to_string(k) + ".png")).c_str()), 0);
        }
        return dir / "link0.png";
    };
    const struct {
        int Links;
        bool Written;
    } cases[] = {{1, true}, {40, true}, {41, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Links);
        Spit(target, {'o', 'l', 'd'});
        TPicIO io(&pic);
        io.SaveToFile(chain(c.Links));
        EXPECT_EQ(io.Aborting, !c.Written);
        EXPECT_EQ(Slurp(target).size() > 100, c.Written);
    }
    // Two links naming each other.
    chain(0);
    ASSERT_EQ(symlink("link1.png", (dir / "link0.png").c_str()), 0);
    ASSERT_EQ(symlink("link0.png", (dir / "link1.png").c_str()), 0);
    TPicIO io(&pic);
    io.SaveToFile(dir / "link0.png");
    EXPECT_TRUE(io.Aborting);
    // A link to a file not there yet makes that file; the link stays.
    chain(0);
    ASSERT_EQ(symlink("later.png", (dir / "link0.png").c_str()), 0);
    io.SaveToFile(dir / "link0.png");
    EXPECT_FALSE(io.Aborting);
    EXPECT_GT(Slurp(dir / "later.png").size(), 100u);
    struct stat st;
    EXPECT_TRUE(lstat((dir / "link0.png").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
}

TEST(SafeFile, TemporaryFileSwappedForALinkIsNeverWrittenThrough)
{
    // The named temporary file is written through the descriptor it was made with: another
    // user who swaps the name for a link reaches nothing, and the save fails.
    TPxSafeFile::UnnamedTemporaryFiles = false;
    TTempDir dir("swap");
    const std::string victim = dir / "victim", target = dir / "out.png";
    Spit(victim, {'v'});
    Spit(target, {'o', 'l', 'd'});
    bool failed = false;
    {
        TPxSafeFile f(target);
        const std::string temp = dir / f.TempName();
        ASSERT_EQ(unlink(temp.c_str()), 0);
        ASSERT_EQ(symlink(victim.c_str(), temp.c_str()), 0);
        const uint8_t data[4] = {1, 2, 3, 4};
        f.Stream().WriteBuffer(data, 4);
        try {
            f.Commit();
        } catch (const EPxStreamError &) {
            failed = true;
        }
        unlink(temp.c_str());
    }
    TPxSafeFile::UnnamedTemporaryFiles = true;
    EXPECT_TRUE(failed);
    EXPECT_EQ(Slurp(victim), std::vector<uint8_t>{'v'});
    EXPECT_EQ(Slurp(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
}
