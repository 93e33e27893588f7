#include "shell/SettingsStream.h"

#include "shell/CodePage.h"

#include <cstring>
#include <limits>

namespace {

struct TColorName {
    const char *Name;
    TColor Value;
};

const TColorName kColorNames[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0}, {"clNone", clNone}, {"clDefault", clDefault},
    {"clScrollBar", SystemColor(0)}, {"clBackground", SystemColor(1)},
    {"clActiveCaption", SystemColor(2)}, {"clInactiveCaption", SystemColor(3)},
    {"clMenu", SystemColor(4)}, {"clWindow", SystemColor(5)}, {"clWindowFrame", SystemColor(6)},
    {"clMenuText", SystemColor(7)}, {"clWindowText", SystemColor(8)},
    {"clCaptionText", SystemColor(9)}, {"clActiveBorder", SystemColor(10)},
    {"clInactiveBorder", SystemColor(11)}, {"clAppWorkSpace", SystemColor(12)},
    {"clHighlight", SystemColor(13)}, {"clHighlightText", SystemColor(14)},
    {"clBtnFace", SystemColor(15)}, {"clBtnShadow", SystemColor(16)},
    {"clGrayText", SystemColor(17)}, {"clBtnText", SystemColor(18)},
    {"clInactiveCaptionText", SystemColor(19)}, {"clBtnHighlight", SystemColor(20)},
    {"cl3DDkShadow", SystemColor(21)}, {"cl3DLight", SystemColor(22)},
    {"clInfoText", SystemColor(23)}, {"clInfoBk", SystemColor(24)},
    {"clHotLight", SystemColor(26)}, {"clGradientActiveCaption", SystemColor(27)},
    {"clGradientInactiveCaption", SystemColor(28)}, {"clMenuHighlight", SystemColor(29)},
    {"clMenuBar", SystemColor(30)},
};
static_assert(std::size(kColorNames) == 52);

const char *const kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

void PutLE(QByteArray &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void PutShort(QByteArray &out, const char *s)
{
    size_t n = std::strlen(s);
    Q_ASSERT(n < 256);
    out.append(char(n));
    out.append(s, int(n));
}

bool IsAsciiText(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Reads with bounds checks; every getter fails once the data has run out.
class TCursor {
public:
    explicit TCursor(const QByteArray &d) : Data(d) {}
    bool Byte(uint8_t *v)
    {
        if (Left() < 1)
            return false;
        *v = uint8_t(Data[Pos++]);
        return true;
    }
    bool LE(int bytes, uint32_t *v)
    {
        if (Left() < qsizetype(bytes))
            return false;
        uint32_t r = 0;
        for (int i = 0; i < bytes; ++i)
            r |= uint32_t(uint8_t(Data[Pos + i])) << (8 * i);
        Pos += bytes;
        *v = r;
        return true;
    }
    bool Bytes(qsizetype n, QByteArray *out)
    {
        if (n < 0 || Left() < n)
            return false;
        *out = Data.mid(Pos, n);
        Pos += n;
        return true;
    }
    bool Short(QByteArray *out)
    {
        uint8_t n;
        return Byte(&n) && Bytes(n, out);
    }
    qsizetype Left() const { return Data.size() - Pos; }

private:
    const QByteArray &Data;
    qsizetype Pos = 0;
};

bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool ReadValue(TCursor &c, TStreamValue *v, QString *error)
{
    const QString cut = QStringLiteral("the stream ends early");
    if (!c.Byte(&v->Type))
        return Fail(error, cut);
    uint32_t u = 0;
    QByteArray bytes;
    switch (v->Type) {
    case vaInt8:
        if (!c.LE(1, &u))
            return Fail(error, cut);
        v->Int = int8_t(u);
        return true;
    case vaInt16:
        if (!c.LE(2, &u))
            return Fail(error, cut);
        v->Int = int16_t(u);
        return true;
    case vaInt32:
        if (!c.LE(4, &u))
            return Fail(error, cut);
        v->Int = int32_t(u);
        return true;
    case vaFalse:
    case vaTrue:
        return true;
    case vaIdent:
        if (!c.Short(&v->Ident))
            return Fail(error, cut);
        return true;
    case vaString:
        if (!c.Short(&bytes))
            return Fail(error, cut);
        v->Text = DecodeSystemCodePage(bytes);
        return true;
    case vaLString:
        if (!c.LE(4, &u) || !c.Bytes(qsizetype(u), &bytes))
            return Fail(error, cut);
        v->Text = DecodeSystemCodePage(bytes);
        return true;
    case vaUTF8String:
        if (!c.LE(4, &u) || !c.Bytes(qsizetype(u), &bytes))
            return Fail(error, cut);
        v->Text = QString::fromUtf8(bytes);
        return true;
    case vaWString:
        if (!c.LE(4, &u) || u > uint32_t(std::numeric_limits<int32_t>::max() / 2)
            || !c.Bytes(qsizetype(u) * 2, &bytes))
            return Fail(error, cut);
        v->Text = QString(qsizetype(u), Qt::Uninitialized);
        for (qsizetype i = 0; i < qsizetype(u); ++i)
            v->Text[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)));
        return true;
    case vaSet:
        v->Set = 0;
        for (;;) {
            if (!c.Short(&bytes))
                return Fail(error, cut);
            if (bytes.isEmpty())
                return true;
            bool known = false;
            for (int i = 0; i < 4; ++i)
                if (bytes == kFontStyleNames[i]) {
                    v->Set |= TFontStyles(1u << i);
                    known = true;
                }
            if (!known)
                return Fail(error, QStringLiteral("unknown font style %1").arg(QString::fromLatin1(bytes)));
        }
    default:
        return Fail(error, QStringLiteral("value type %1 is not a settings value").arg(v->Type));
    }
}

} // namespace

const char *ColorToIdent(TColor color)
{
    for (const auto &c : kColorNames)
        if (c.Value == color)
            return c.Name;
    return nullptr;
}

bool IdentToColor(const QByteArray &name, TColor *color)
{
    for (const auto &c : kColorNames)
        if (name == c.Name) {
            *color = c.Value;
            return true;
        }
    return false;
}

TSettingsStreamWriter::TSettingsStreamWriter(const char *className)
{
    Out.append("TPF0", 4);
    PutShort(Out, className);
    Out.append('\0'); // the object's name is always empty
}

void TSettingsStreamWriter::Name(const char *name) { PutShort(Out, name); }

void TSettingsStreamWriter::WriteInt(const char *name, int32_t v)
{
    Name(name);
    if (v >= -128 && v <= 127) {
        Out.append(char(vaInt8));
        PutLE(Out, uint32_t(v), 1);
    } else if (v >= -32768 && v <= 32767) {
        Out.append(char(vaInt16));
        PutLE(Out, uint32_t(v), 2);
    } else {
        Out.append(char(vaInt32));
        PutLE(Out, uint32_t(v), 4);
    }
}

void TSettingsStreamWriter::WriteBool(const char *name, bool v)
{
    Name(name);
    Out.append(char(v ? vaTrue : vaFalse));
}

void TSettingsStreamWriter::WriteColor(const char *name, TColor v)
{
    if (const char *ident = ColorToIdent(v)) {
        Name(name);
        Out.append(char(vaIdent));
        PutShort(Out, ident);
    } else {
        WriteInt(name, v);
    }
}

void TSettingsStreamWriter::WriteFont(const char *name, TFontStyles v)
{
    Name(name);
    Out.append(char(vaSet));
    for (int i = 0; i < 4; ++i)
        if (v & (1u << i))
            PutShort(Out, kFontStyleNames[i]);
    Out.append('\0');
}

void TSettingsStreamWriter::WriteText(const char *name, const QString &v)
{
    if (v.isEmpty())
        return;
    Name(name);
    const QByteArray utf8 = v.toUtf8();
    if (utf8.size() < 2 * v.size()) {
        if (IsAsciiText(v)) {
            if (utf8.size() < 256) {
                Out.append(char(vaString));
                PutLE(Out, uint32_t(utf8.size()), 1);
            } else {
                Out.append(char(vaLString));
                PutLE(Out, uint32_t(utf8.size()), 4);
            }
        } else {
            Out.append(char(vaUTF8String));
            PutLE(Out, uint32_t(utf8.size()), 4);
        }
        Out.append(utf8);
    } else {
        Out.append(char(vaWString));
        PutLE(Out, uint32_t(v.size()), 4);
        for (QChar c : v)
            PutLE(Out, c.unicode(), 2);
    }
}

QByteArray TSettingsStreamWriter::Finish()
{
    Out.append('\0'); // end of the properties
    Out.append('\0'); // end of the (empty) list of owned components
    return Out;
}

bool ParseSettingsStream(const QByteArray &data, TStreamObject *object, QString *error)
{
    *object = TStreamObject();
    TCursor c(data);
    QByteArray sig;
    if (!c.Bytes(4, &sig) || sig != "TPF0")
        return Fail(error, QStringLiteral("not a settings stream"));
    const QString cut = QStringLiteral("the stream ends early");
    if (!c.Short(&object->ClassName) || !c.Short(&object->ObjectName))
        return Fail(error, cut);
    for (;;) {
        QByteArray name;
        if (!c.Short(&name))
            return Fail(error, cut);
        if (name.isEmpty())
            break;
        TStreamProperty p;
        p.Name = name;
        if (!ReadValue(c, &p.Value, error))
            return false;
        object->Properties.push_back(std::move(p));
    }
    uint8_t children;
    if (!c.Byte(&children))
        return Fail(error, cut);
    if (children != 0)
        return Fail(error, QStringLiteral("owned components are not settings"));
    return true;
}

bool StreamValueFits(TSettingKind kind, const TStreamValue &v, QString *error)
{
    bool ok = false;
    switch (kind) {
    case TSettingKind::Int: ok = v.Type == vaInt8 || v.Type == vaInt16 || v.Type == vaInt32; break;
    case TSettingKind::Color: {
        TColor unused;
        ok = v.Type == vaInt8 || v.Type == vaInt16 || v.Type == vaInt32
            || (v.Type == vaIdent && IdentToColor(v.Ident, &unused));
        break;
    }
    case TSettingKind::Bool: ok = v.Type == vaFalse || v.Type == vaTrue; break;
    case TSettingKind::Font: ok = v.Type == vaSet; break;
    case TSettingKind::Str:
    case TSettingKind::WStr:
        ok = v.Type == vaString || v.Type == vaLString || v.Type == vaWString || v.Type == vaUTF8String;
        break;
    }
    if (!ok)
        return Fail(error, QStringLiteral("value of type %1 does not fit the property").arg(v.Type));
    return true;
}
