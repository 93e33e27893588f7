#include "shell/CodePage.h"

#include <QList>

#include <cerrno>
#include <iconv.h>

namespace {

// One conversion descriptor for the length of a call.
class TIconv {
public:
    TIconv(const char *to, const char *from) : Cd(iconv_open(to, from)) {}
    ~TIconv()
    {
        if (Valid())
            iconv_close(Cd);
    }
    TIconv(const TIconv &) = delete;
    TIconv &operator=(const TIconv &) = delete;
    bool Valid() const { return Cd != reinterpret_cast<iconv_t>(-1); }
    // Converts as much as it can; returns false at an invalid or incomplete sequence
    // (in/inLeft then point at it).
    bool Convert(char *&in, size_t &inLeft, QByteArray &out)
    {
        char buf[1024];
        while (inLeft > 0) {
            char *o = buf;
            size_t oLeft = sizeof buf;
            size_t r = iconv(Cd, &in, &inLeft, &o, &oLeft);
            out.append(buf, int(o - buf));
            if (r == size_t(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t Cd;
};

bool IsAscii(const QByteArray &b)
{
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

QString DecodeSystemCodePage(const QByteArray &bytes)
{
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    TIconv cv("UTF-8", "GBK");
    if (!cv.Valid())
        return QString::fromUtf8(bytes);
    QByteArray src = bytes;
    char *in = src.data();
    size_t left = size_t(src.size());
    QByteArray out;
    while (left > 0) {
        if (cv.Convert(in, left, out))
            break;
        out.append("\xEF\xBF\xBD"); // U+FFFD for the byte that is not GBK
        ++in;
        --left;
    }
    return QString::fromUtf8(out);
}
