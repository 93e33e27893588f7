#pragma once
// Protects small secrets (the FTP password in the settings file) for the current
// user: AES-256-GCM under a random per-user key. The key lives in the Secret Service
// when one answers, else in a file only the user can read. No Qt here.

#include <optional>
#include <string>

class TDataProtection {
public:
    struct TOptions {
        bool UseSecretService = true;
        // The key file; empty: $XDG_DATA_HOME/Brisklane/keys/data.key (~/.local/share when unset).
        std::string KeyFile;
    };
    TDataProtection();
    explicit TDataProtection(TOptions options);

    // The protected bytes of `plain`; nullopt when no key could be had or made.
    std::optional<std::string> Protect(const std::string &plain);
    // The plain bytes; nullopt when `blob` was not protected by a key of this user
    // or has been changed.
    std::optional<std::string> Unprotect(const std::string &blob);

    // The key file this object uses.
    const std::string &KeyFilePath() const { return Options.KeyFile; }

    // The instance the program uses (default options), made on first use.
    static TDataProtection &Default();

private:
    std::optional<std::string> ServiceKey(bool create);
    std::optional<std::string> FileKey(bool create);
    TOptions Options;
    std::optional<std::string> CachedServiceKey;
    bool ServiceFailed = false;
};
