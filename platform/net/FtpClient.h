#pragma once
// One FTP upload on one libcurl easy handle: connect, log in, change to the folder, store
// a file under a name, with progress and abort, passive or active, explicit TLS when the
// server offers it. The password goes only to libcurl's login option, never into a URL,
// a message or a log.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace net {

struct TFtpConfig {
    std::string Host;
    int Port = 21;
    bool Passive = false;
    std::string User;
    std::string Password;
    std::string Folder;       // empty, "\" or "/": no folder change
    long ConnectTimeout = 15; // seconds
    long ReplyTimeout = 30;   // seconds without a server reply or data progress
};

// The phases the server's replies mark.
enum class TFtpPhase { Connected, LoggedIn, Storing };

struct TFtpCallbacks {
    // Bytes sent so far of `total`; called while connecting too. Abort is read every time.
    std::function<void(int64_t sent, int64_t total)> Progress;
    std::function<void(TFtpPhase)> Phase;
    const std::atomic<bool> *Abort = nullptr;
};

struct TFtpResult {
    bool Ok = false;
    bool Aborted = false;
    // The server's last reply line when it refused, else libcurl's own message.
    std::string Error;
};

// "ftp://host:port/" + folder + "/" + name with every part percent-encoded (UTF-8);
// no folder part for an empty folder, "\" or "/". Backslashes in the folder count as "/".
std::string FtpUploadUrl(const TFtpConfig &config, const std::string &remoteName);

// Stores the local file under `remoteName` in the configured folder.
TFtpResult FtpUpload(const TFtpConfig &config, const std::string &localPath, const std::string &remoteName,
                     const TFtpCallbacks &callbacks);

enum TFtpTestResult {
    ftpNoConnection = -1, // no connection or no login
    ftpFolderMissing = 0, // logged in, but the folder could not be entered
    ftpOk = 1,
};
// Connects and logs in as an upload would, then enters the configured folder (none for
// "", "" or "/"). Blocks until done or timed out; safe to run on any thread.
TFtpTestResult TestFTPConnection(const TFtpConfig &config);

} // namespace net
