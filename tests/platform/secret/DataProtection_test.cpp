// Protection of small secrets under the per-user key kept in a file (no keyring here)
// and, when the test runs inside a session with a keyring, under the Secret Service.

#include "platform/secret/DataProtection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DataProtectionFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/blc-secret-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        Options.UseSecretService = false;
        Options.KeyFile = Dir + "/data/Brisklane/keys/data.key";
    }
    void TearDown() override { fs::remove_all(Dir); }
    std::string Dir;
    TDataProtection::TOptions Options;
};

TEST_F(DataProtectionFile, RoundTripsAndMakesAPrivateKey)
{
    TDataProtection p(Options);
    for (std::string plain : {std::string("a"), std::string("pass word 中文"), std::string(1000, 'z'), std::string()}) {
        auto blob = p.Protect(plain);
        ASSERT_TRUE(blob);
        if (plain.size() >= 8) {
            EXPECT_EQ(blob->find(plain), std::string::npos);
        }
        auto back = p.Unprotect(*blob);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, plain);
    }
    struct stat st;
    ASSERT_EQ(::stat(Options.KeyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::getuid());
    ASSERT_EQ(::stat((Dir + "/data/Brisklane/keys").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DataProtectionFile, TwoProtectionsDifferAndASecondObjectReadsThem)
{
    TDataProtection a(Options);
    auto x = a.Protect("same");
    auto y = a.Protect("same");
    ASSERT_TRUE(x && y);
    EXPECT_NE(*x, *y) << "a fresh nonce every time";
    TDataProtection b(Options); // a later run of the program
    EXPECT_EQ(b.Unprotect(*x).value_or("?"), "same");
}

TEST_F(DataProtectionFile, RefusesChangedOrForeignBlobs)
{
    TDataProtection p(Options);
    auto blob = p.Protect("secret");
    ASSERT_TRUE(blob);
    for (size_t i = 0; i < blob->size(); ++i) {
        std::string bad = *blob;
        bad[i] = char(bad[i] ^ 0x01);
        EXPECT_FALSE(p.Unprotect(bad)) << "byte " << i;
    }
    EXPECT_FALSE(p.Unprotect(blob->substr(0, blob->size() - 1)));
    EXPECT_FALSE(p.Unprotect("secret"));
    EXPECT_FALSE(p.Unprotect(""));
    // Another user's key (another key file) cannot open it.
    TDataProtection::TOptions other = Options;
    other.KeyFile = Dir + "/other/data.key";
    TDataProtection q(other);
    ASSERT_TRUE(q.Protect("x"));
    EXPECT_FALSE(q.Unprotect(*blob));
}

TEST_F(DataProtectionFile, AKeyOthersCanReadIsNotUsed)
{
    TDataProtection p(Options);
    auto blob = p.Protect("secret");
    ASSERT_TRUE(blob);
    ASSERT_EQ(::chmod(Options.KeyFile.c_str(), 0644), 0);
    TDataProtection later(Options);
    EXPECT_FALSE(later.Unprotect(*blob));
}

TEST_F(DataProtectionFile, NoKeyNoProtection)
{
    fs::create_directories(Dir + "/ro");
    ASSERT_EQ(::chmod((Dir + "/ro").c_str(), 0500), 0);
    TDataProtection::TOptions o = Options;
    o.KeyFile = Dir + "/ro/keys/data.key";
    TDataProtection p(o);
    if (::geteuid() != 0) {
        EXPECT_FALSE(p.Protect("secret"));
    }
    ::chmod((Dir + "/ro").c_str(), 0700);
}

// Runs only inside a session bus with an unlocked keyring (see the README's recipe);
// elsewhere the file key above is what the program uses.
TEST(DataProtectionService, KeyInTheKeyring)
{
    if (!std::getenv("BLC_TEST_KEYRING"))
        GTEST_SKIP() << "no keyring session";
    char tmpl[] = "/tmp/blc-secret-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    TDataProtection::TOptions o;
    o.KeyFile = std::string(tmpl) + "/data.key";
    TDataProtection p(o);
    auto blob = p.Protect("keyring secret");
    ASSERT_TRUE(blob);
    EXPECT_FALSE(fs::exists(o.KeyFile)) << "the key went to the keyring, not to the file";
    TDataProtection again(o);
    EXPECT_EQ(again.Unprotect(*blob).value_or("?"), "keyring secret");
    fs::remove_all(tmpl);
}

} // namespace
