#include "platform/secret/DataProtection.h"

#include <libsecret/secret.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[4] = {'B', 'L', 'P', '1'};
constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

const SecretSchema *KeySchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.brisklane.Capture.DataKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "purpose";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

std::string Base64(const std::string &raw)
{
    std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                            reinterpret_cast<const unsigned char *>(raw.data()), int(raw.size()));
    out.resize(size_t(n));
    return out;
}

std::optional<std::string> UnBase64Key(const char *text)
{
    const size_t len = std::strlen(text);
    if (len != 44)
        return std::nullopt;
    std::string out(33, '\0');
    if (EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                        reinterpret_cast<const unsigned char *>(text), int(len)) != 33)
        return std::nullopt;
    out.resize(kKeySize); // the block decoder counts the padding byte
    return out;
}

std::optional<std::string> RandomBytes(size_t n)
{
    std::string s(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(s.data()), int(n)) != 1)
        return std::nullopt;
    return s;
}

// A session bus to ask: without one, libsecret would try to start one.
bool SessionBusPresent()
{
    const char *addr = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (addr && *addr)
        return true;
    const char *run = std::getenv("XDG_RUNTIME_DIR");
    if (!run || !*run)
        return false;
    struct stat st;
    return ::stat((std::string(run) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::string DefaultKeyFile()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !*home)
            return {};
        base = std::string(home) + "/.local/share";
    }
    return base + "/Brisklane/keys/data.key";
}

// Creates every missing folder of `dir` (the last ones 0700).
bool MakeFolders(const std::string &dir)
{
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/')
            continue;
        const std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The key of a file that only this user can read, else nothing.
std::optional<std::string> ReadKeyFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> key;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0 && st.st_size == off_t(kKeySize)) {
        std::string k(kKeySize, '\0');
        if (::read(fd, k.data(), kKeySize) == ssize_t(kKeySize))
            key = std::move(k);
    }
    ::close(fd);
    return key;
}

// Cancels a Secret Service call that has not answered in time (a hung daemon, or an
// unlock prompt nobody answers), so that a save never hangs the program.
class TCancelAfter {
public:
    explicit TCancelAfter(std::chrono::milliseconds limit) : Cancel(g_cancellable_new())
    {
        Watch = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(M);
            if (!Cv.wait_for(lock, limit, [this] { return Done; }))
                g_cancellable_cancel(Cancel);
        });
    }
    ~TCancelAfter()
    {
        {
            std::lock_guard<std::mutex> lock(M);
            Done = true;
        }
        Cv.notify_all();
        Watch.join();
        g_object_unref(Cancel);
    }
    TCancelAfter(const TCancelAfter &) = delete;
    TCancelAfter &operator=(const TCancelAfter &) = delete;
    GCancellable *Get() const { return Cancel; }

private:
    GCancellable *Cancel;
    std::mutex M;
    std::condition_variable Cv;
    bool Done = false;
    std::thread Watch;
};

constexpr std::chrono::seconds kServiceLimit{60};

struct TCtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<std::string> Seal(const std::string &key, const std::string &plain)
{
    auto nonce = RandomBytes(kNonceSize);
    std::unique_ptr<EVP_CIPHER_CTX, TCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!nonce || !ctx)
        return std::nullopt;
    const auto *k = reinterpret_cast<const unsigned char *>(key.data());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce->data());
    std::string out(kMagic, sizeof kMagic);
    out += *nonce;
    const size_t head = out.size();
    out.resize(head + plain.size() + kTagSize);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    int len = 0, fin = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, iv) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(kMagic),
                             int(sizeof kMagic)) != 1
        || EVP_EncryptUpdate(ctx.get(), o + head, &len,
                             reinterpret_cast<const unsigned char *>(plain.data()), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), o + head + len, &fin) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize),
                               o + head + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<std::string> Open(const std::string &key, const std::string &blob)
{
    const size_t head = sizeof kMagic + kNonceSize;
    const size_t n = blob.size() - head - kTagSize;
    std::unique_ptr<EVP_CIPHER_CTX, TCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    const auto *b = reinterpret_cast<const unsigned char *>(blob.data());
    std::string plain(n, '\0');
    auto *p = reinterpret_cast<unsigned char *>(plain.data());
    std::string tag = blob.substr(head + n, kTagSize);
    int len = 0, fin = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.data()), b + sizeof kMagic) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, b, int(sizeof kMagic)) != 1
        || EVP_DecryptUpdate(ctx.get(), p, &len, b + head, int(n)) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), p + len, &fin) != 1)
        return std::nullopt;
    return plain;
}

} // namespace

TDataProtection::TDataProtection() : TDataProtection(TOptions{}) {}

TDataProtection::TDataProtection(TOptions options) : Options(std::move(options))
{
    if (Options.KeyFile.empty())
        Options.KeyFile = DefaultKeyFile();
}

TDataProtection &TDataProtection::Default()
{
    static TDataProtection instance;
    return instance;
}

std::optional<std::string> TDataProtection::ServiceKey(bool create)
{
    if (CachedServiceKey)
        return CachedServiceKey;
    if (!Options.UseSecretService || ServiceFailed || !SessionBusPresent())
        return std::nullopt;
    GError *error = nullptr;
    gchar *text = nullptr;
    {
        TCancelAfter limit(kServiceLimit);
        text = secret_password_lookup_sync(KeySchema(), limit.Get(), &error, "purpose", "settings", nullptr);
    }
    if (error) {
        g_error_free(error);
        ServiceFailed = true; // no Secret Service answers; do not ask again
        return std::nullopt;
    }
    if (text) {
        CachedServiceKey = UnBase64Key(text);
        secret_password_free(text);
        if (CachedServiceKey || !create)
            return CachedServiceKey;
    }
    if (!create)
        return std::nullopt;
    auto key = RandomBytes(kKeySize);
    if (!key)
        return std::nullopt;
    const std::string b64 = Base64(*key);
    bool stored = false;
    {
        TCancelAfter limit(kServiceLimit);
        stored = secret_password_store_sync(KeySchema(), SECRET_COLLECTION_DEFAULT, "Brisklane Capture settings key",
                                            b64.c_str(), limit.Get(), &error, "purpose", "settings", nullptr);
    }
    if (!stored) {
        if (error)
            g_error_free(error);
        ServiceFailed = true;
        return std::nullopt;
    }
    CachedServiceKey = key;
    return key;
}

std::optional<std::string> TDataProtection::FileKey(bool create)
{
    const std::string &path = Options.KeyFile;
    if (path.empty())
        return std::nullopt;
    if (auto key = ReadKeyFile(path))
        return key;
    if (!create)
        return std::nullopt;
    const std::string dir = path.substr(0, path.rfind('/'));
    if (!MakeFolders(dir))
        return std::nullopt;
    auto key = RandomBytes(kKeySize);
    if (!key)
        return std::nullopt;
    // Written under a temporary name and linked into place, so that a key another
    // copy made meanwhile is never replaced.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return std::nullopt;
    const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, key->data(), kKeySize) == ssize_t(kKeySize)
        && ::fsync(fd) == 0;
    ::close(fd);
    if (written)
        (void)::link(tmp.c_str(), path.c_str()); // EEXIST: the other copy's key is read below
    ::unlink(tmp.c_str());
    return ReadKeyFile(path);
}

std::optional<std::string> TDataProtection::Protect(const std::string &plain)
{
    auto key = ServiceKey(true);
    if (!key)
        key = FileKey(true);
    if (!key)
        return std::nullopt;
    return Seal(*key, plain);
}

std::optional<std::string> TDataProtection::Unprotect(const std::string &blob)
{
    if (blob.size() < sizeof kMagic + kNonceSize + kTagSize || blob.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    // Either key may have protected it: the Secret Service may not answer every time.
    if (auto key = ServiceKey(false))
        if (auto plain = Open(*key, blob))
            return plain;
    if (auto key = FileKey(false))
        if (auto plain = Open(*key, blob))
            return plain;
    return std::nullopt;
}
