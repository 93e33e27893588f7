#include "shell/PasswordCodec.h"

#include "platform/secret/DataProtection.h"

TPasswordCodec MakePasswordCodec(TDataProtection *protection)
{
    TDataProtection *p = protection ? protection : &TDataProtection::Default();
    TPasswordCodec codec;
    codec.Protect = [p](const QString &plain) -> QString {
        const QByteArray utf8 = plain.toUtf8();
        auto blob = p->Protect(std::string(utf8.constData(), size_t(utf8.size())));
        if (!blob)
            return QString(); // no key: better no password in the file than one in the clear
        return QString::fromLatin1(QByteArray(blob->data(), qsizetype(blob->size())).toBase64());
    };
    codec.Unprotect = [p](const QString &text) -> QString {
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (!ascii || !decoded)
            return text; // an older file's password as typed
        auto plain = p->Unprotect(std::string(decoded.decoded.constData(), size_t(decoded.decoded.size())));
        if (!plain)
            return text;
        return QString::fromUtf8(plain->data(), qsizetype(plain->size()));
    };
    return codec;
}
