#include "platform/net/FtpClient.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace net {

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Encode(const std::string &s)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct TUploadState {
    FILE *File = nullptr;
    const TFtpCallbacks *Callbacks = nullptr;
    std::string LastReply;
    bool LoggedIn = false;
    bool Storing = false;
    bool Connected = false;
};

size_t ReadCallback(char *buffer, size_t size, size_t n, void *user)
{
    auto *st = static_cast<TUploadState *>(user);
    if (st->Callbacks->Abort && st->Callbacks->Abort->load())
        return CURL_READFUNC_ABORT;
    return std::fread(buffer, size, n, st->File);
}

size_t HeaderCallback(char *buffer, size_t size, size_t n, void *user)
{
    auto *st = static_cast<TUploadState *>(user);
    std::string line(buffer, size * n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.size() >= 3 && line[0] >= '1' && line[0] <= '5') {
        // A reply; only its last line (code and a blank) is kept for the message.
        if (line.size() == 3 || line[3] == ' ')
            st->LastReply = line;
        const std::string code = line.substr(0, 3);
        auto phase = [&](TFtpPhase p) {
            if (st->Callbacks->Phase)
                st->Callbacks->Phase(p);
        };
        if (code == "220" && !st->Connected) {
            st->Connected = true;
            phase(TFtpPhase::Connected);
        } else if (code == "230" && !st->LoggedIn) {
            st->LoggedIn = true;
            phase(TFtpPhase::LoggedIn);
        } else if ((code == "150" || code == "125") && !st->Storing) {
            st->Storing = true;
            phase(TFtpPhase::Storing);
        }
    }
    return size * n;
}

int ProgressCallback(void *user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *st = static_cast<TUploadState *>(user);
    if (st->Callbacks->Progress)
        st->Callbacks->Progress(int64_t(ulnow), int64_t(ultotal));
    return (st->Callbacks->Abort && st->Callbacks->Abort->load()) ? 1 : 0;
}

bool NoFolder(const std::string &folder)
{
    return folder.empty() || folder == "\\" || folder == "/";
}

// The connection as every transfer of the configuration makes it: login, mode, TLS when
// offered with the peer verified, time-outs.
void SetUpConnection(CURL *h, const TFtpConfig &c)
{
    curl_easy_setopt(h, CURLOPT_USERNAME, c.User.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, c.Password.c_str());
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    if (c.Passive)
        curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr);
    else
        curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, c.Passive ? 1L : 0L);
    // Explicit TLS when the server offers it, with the peer verified.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, c.ConnectTimeout);
    curl_easy_setopt(h, CURLOPT_FTP_RESPONSE_TIMEOUT, c.ReplyTimeout);
    curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, c.ReplyTimeout * 1000L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, c.ReplyTimeout);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
}

} // namespace

std::string FtpUploadUrl(const TFtpConfig &c, const std::string &remoteName)
{
    std::string url = "ftp://" + c.Host + ":" + std::to_string(c.Port) + "/";
    if (!NoFolder(c.Folder)) {
        std::string folder = c.Folder;
        for (char &ch : folder)
            if (ch == '\\')
                ch = '/';
        // Each part encoded on its own; the separators stay.
        size_t start = 0;
        std::vector<std::string> parts;
        while (start <= folder.size()) {
            const size_t slash = folder.find('/', start);
            const std::string part = folder.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (!part.empty())
                parts.push_back(Encode(part));
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        for (const auto &p : parts)
            url += p + "/";
    }
    return url + Encode(remoteName);
}

TFtpResult FtpUpload(const TFtpConfig &c, const std::string &localPath, const std::string &remoteName,
                     const TFtpCallbacks &callbacks)
{
    GlobalInit();
    TFtpResult result;
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(localPath.c_str(), "rb"), &std::fclose);
    if (!file) {
        result.Error = "the file to upload cannot be read";
        return result;
    }
    std::fseek(file.get(), 0, SEEK_END);
    const long long size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);

    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.Error = "no connection could be set up";
        return result;
    }
    TUploadState st;
    st.File = file.get();
    st.Callbacks = &callbacks;
    const std::string url = FtpUploadUrl(c, remoteName);
    CURL *h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadCallback);
    curl_easy_setopt(h, CURLOPT_READDATA, &st);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &st);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &st);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    SetUpConnection(h, c);

    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK) {
        result.Ok = true;
        return result;
    }
    result.Aborted = callbacks.Abort && callbacks.Abort->load();
    const bool serverSaid = !st.LastReply.empty() && (st.LastReply[0] == '4' || st.LastReply[0] == '5');
    result.Error = serverSaid ? st.LastReply : std::string(curl_easy_strerror(rc));
    return result;
}

static size_t DiscardBody(char *, size_t size, size_t n, void *)
{
    return size * n;
}

TFtpTestResult TestFTPConnection(const TFtpConfig &c)
{
    try {
        GlobalInit();
        std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), &curl_easy_cleanup);
        if (!curl || c.Host.empty())
            return ftpNoConnection;
        CURL *h = curl.get();
        SetUpConnection(h, c);
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DiscardBody);
        // First the login alone, so that a folder that is missing is told apart; the
        // folder is the one an upload would use.
        TFtpConfig root = c;
        root.Folder.clear();
        std::string url = FtpUploadUrl(root, "");
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        if (curl_easy_perform(h) != CURLE_OK)
            return ftpNoConnection;
        if (NoFolder(c.Folder))
            return ftpOk;
        url = FtpUploadUrl(c, "");
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        const CURLcode r = curl_easy_perform(h);
        if (r == CURLE_OK)
            return ftpOk;
        return r == CURLE_REMOTE_ACCESS_DENIED ? ftpFolderMissing : ftpNoConnection;
    } catch (...) {
        return ftpNoConnection;
    }
}

} // namespace net
