#include "platform/net/FtpClient.h"

#include <curl/curl.h>
#include <sys/stat.h>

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
    bool ReadFailed = false;
};

size_t ReadCallback(char *buffer, size_t size, size_t n, void *user)
{
    auto *st = static_cast<TUploadState *>(user);
    if (st->Callbacks->Abort && st->Callbacks->Abort->load())
        return CURL_READFUNC_ABORT;
    const size_t got = std::fread(buffer, size, n, st->File);
    if (got == 0 && std::ferror(st->File)) {
        st->ReadFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return got;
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

TFtpFailure FailureOf(CURLcode rc)
{
    switch (rc) {
    case CURLE_READ_ERROR: return TFtpFailure::FileUnreadable;
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return TFtpFailure::Setup;
    case CURLE_COULDNT_RESOLVE_HOST: return TFtpFailure::HostNotFound;
    case CURLE_COULDNT_CONNECT: return TFtpFailure::ConnectRefused;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT: return TFtpFailure::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE: return TFtpFailure::Certificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED: return TFtpFailure::SecureChannel;
    case CURLE_LOGIN_DENIED: return TFtpFailure::LoginRefused;
    case CURLE_REMOTE_ACCESS_DENIED: return TFtpFailure::FolderRefused;
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_QUOTE_ERROR: return TFtpFailure::StoreRefused;
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_INTERFACE_FAILED: return TFtpFailure::DataChannel;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return TFtpFailure::ConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_COULDNT_SET_TYPE: return TFtpFailure::BadReply;
    case CURLE_ABORTED_BY_CALLBACK: return TFtpFailure::Aborted;
    default: return TFtpFailure::Other;
    }
}

// Failures that happen before or below the FTP dialogue: a refusal reply the server gave
// earlier says nothing about them.
bool BelowTheDialogue(TFtpFailure f)
{
    return f == TFtpFailure::FileUnreadable || f == TFtpFailure::Setup || f == TFtpFailure::HostNotFound ||
           f == TFtpFailure::ConnectRefused || f == TFtpFailure::Certificate || f == TFtpFailure::SecureChannel ||
           f == TFtpFailure::Aborted;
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

std::string FtpFailureText(TFtpFailure failure, const TFtpConfig &c, int curlCode)
{
    switch (failure) {
    case TFtpFailure::None: return {};
    case TFtpFailure::FileUnreadable: return "无法读取要上传的文件。";
    case TFtpFailure::Setup: return "无法建立网络连接。";
    case TFtpFailure::HostNotFound: return "找不到服务器“" + c.Host + "”，请检查服务器名称。";
    case TFtpFailure::ConnectRefused:
        return "无法连接到服务器“" + c.Host + "”的端口 " + std::to_string(c.Port) + "，服务器可能没有运行。";
    case TFtpFailure::TimedOut: return "服务器没有回应，连接已超时。";
    case TFtpFailure::Certificate: return "无法验证服务器的安全证书，连接已中止。";
    case TFtpFailure::SecureChannel: return "无法与服务器建立加密连接。";
    case TFtpFailure::LoginRefused: return "服务器拒绝登录，请检查用户名和密码。";
    case TFtpFailure::FolderRefused: return "无法进入远程文件夹。";
    case TFtpFailure::StoreRefused: return "服务器拒绝保存文件。";
    case TFtpFailure::DataChannel: return "无法建立数据连接，请尝试切换被动模式。";
    case TFtpFailure::ConnectionLost: return "与服务器的连接中断了。";
    case TFtpFailure::BadReply: return "无法识别服务器的回应。";
    case TFtpFailure::Aborted: return "上传已取消。";
    case TFtpFailure::Other: break;
    }
    return "上传失败（错误代码 " + std::to_string(curlCode) + "）。";
}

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
    auto fail = [&](TFtpFailure f) {
        result.Failure = f;
        result.Error = FtpFailureText(f, c);
        return result;
    };
    struct stat info {};
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        return fail(TFtpFailure::FileUnreadable);
    std::fseek(file.get(), 0, SEEK_END);
    const long long size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    if (size < 0)
        return fail(TFtpFailure::FileUnreadable);

    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return fail(TFtpFailure::Setup);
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
    result.Failure = result.Aborted   ? TFtpFailure::Aborted
                     : st.ReadFailed ? TFtpFailure::FileUnreadable
                                     : FailureOf(rc);
    const bool serverSaid = !st.LastReply.empty() && (st.LastReply[0] == '4' || st.LastReply[0] == '5');
    result.Error = serverSaid && !BelowTheDialogue(result.Failure) ? st.LastReply
                                                                   : FtpFailureText(result.Failure, c, int(rc));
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
