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

// Why an upload failed, as the user is told.
enum class TFtpFailure {
    None,
    FileUnreadable,   // the local file cannot be opened or read
    Setup,            // no transfer could be set up here
    HostNotFound,     // the server's name does not resolve
    ConnectRefused,   // nothing answers on the port
    TimedOut,         // the server stopped answering
    Certificate,      // the server's TLS certificate is not trusted
    SecureChannel,    // the TLS handshake failed otherwise
    LoginRefused,
    FolderRefused,
    StoreRefused,
    DataChannel,      // the data connection could not be made
    ConnectionLost,
    BadReply,         // the server's reply made no sense
    Aborted,
    Other,
};

struct TFtpResult {
    bool Ok = false;
    bool Aborted = false;
    TFtpFailure Failure = TFtpFailure::None;
    // The server's last reply line when it refused, else the failure's own text (UTF-8
    // Chinese, FtpFailureText).
    std::string Error;
};

// The text of a failure class for this configuration (UTF-8), one sentence.
std::string FtpFailureText(TFtpFailure failure, const TFtpConfig &config, int curlCode = 0);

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
