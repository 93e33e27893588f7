#pragma once
// The binary stream of the settings files: "TPF0", the class name, an empty object
// name, then name-value pairs (one type byte, then its payload), ended by two zero
// bytes. Little-endian throughout; a short string is one length byte and its bytes.

#include "shell/SettingsTypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

enum class TSettingKind { Int, Bool, Str, WStr, Color, Font };

// Type bytes of the stream.
enum TStreamValueType : uint8_t {
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaSet = 11,
    vaLString = 12,
    vaWString = 18,
    vaUTF8String = 20,
};

// The name of a colour that has one (52 of them), else nullptr.
const char *ColorToIdent(TColor color);
// The colour of a name; false for a name not in the table (exact letter case).
bool IdentToColor(const QByteArray &name, TColor *color);

class TSettingsStreamWriter {
public:
    explicit TSettingsStreamWriter(const char *className);
    void WriteInt(const char *name, int32_t value);   // smallest of the three integer types
    void WriteBool(const char *name, bool value);
    void WriteColor(const char *name, TColor value);  // its name when it has one
    void WriteFont(const char *name, TFontStyles value);
    void WriteText(const char *name, const QString &value); // an empty text is left out
    QByteArray Finish();                              // the stream, with both end markers

private:
    void Name(const char *name);
    QByteArray Out;
};

// One value as found in the stream.
struct TStreamValue {
    uint8_t Type = 0;
    int32_t Int = 0;       // vaInt8, vaInt16, vaInt32
    QByteArray Ident;      // vaIdent
    QString Text;          // the four text types, already converted
    TFontStyles Set = 0;   // vaSet
};

struct TStreamProperty {
    QByteArray Name;
    TStreamValue Value;
};

struct TStreamObject {
    QByteArray ClassName;
    QByteArray ObjectName;
    std::vector<TStreamProperty> Properties;
};

// Parses a whole stream. False (with a reason) for a wrong signature, a type byte the
// settings never use, an unknown font style, owned components, or a stream that ends early.
bool ParseSettingsStream(const QByteArray &data, TStreamObject *object, QString *error);

// A settings class's property: its stream name, kind and field.
template <class T>
struct TSettingsProperty {
    const char *Name;
    TSettingKind Kind;
    std::variant<int32_t T::*, bool T::*, QString T::*, TFontStyles T::*> Member;
};

// Whether a value of the stream may be assigned to a property of the kind.
bool StreamValueFits(TSettingKind kind, const TStreamValue &value, QString *error);

template <class T>
QByteArray WriteSettingsObject(const char *className, const T &object,
                               std::span<const TSettingsProperty<T>> properties)
{
    TSettingsStreamWriter w(className);
    for (const auto &p : properties) {
        switch (p.Kind) {
        case TSettingKind::Int: w.WriteInt(p.Name, object.*std::get<int32_t T::*>(p.Member)); break;
        case TSettingKind::Color: w.WriteColor(p.Name, object.*std::get<int32_t T::*>(p.Member)); break;
        case TSettingKind::Bool: w.WriteBool(p.Name, object.*std::get<bool T::*>(p.Member)); break;
        case TSettingKind::Font: w.WriteFont(p.Name, object.*std::get<TFontStyles T::*>(p.Member)); break;
        case TSettingKind::Str:
        case TSettingKind::WStr: w.WriteText(p.Name, object.*std::get<QString T::*>(p.Member)); break;
        }
    }
    return w.Finish();
}

// Reads a stream into `object` (which holds its defaults). Fails, leaving `object`
// partly assigned, for another class, an unknown property name or a value of the wrong type.
template <class T>
bool ReadSettingsObject(const QByteArray &data, const char *className, T &object,
                        std::span<const TSettingsProperty<T>> properties, QString *error)
{
    TStreamObject parsed;
    if (!ParseSettingsStream(data, &parsed, error))
        return false;
    if (parsed.ClassName != className) {
        if (error)
            *error = QStringLiteral("class %1 where %2 was expected")
                         .arg(QString::fromLatin1(parsed.ClassName), QString::fromLatin1(className));
        return false;
    }
    for (const TStreamProperty &sp : parsed.Properties) {
        const TSettingsProperty<T> *p = nullptr;
        for (const auto &cand : properties)
            if (sp.Name == cand.Name) {
                p = &cand;
                break;
            }
        if (!p) {
            if (error)
                *error = QStringLiteral("unknown property %1").arg(QString::fromLatin1(sp.Name));
            return false;
        }
        if (!StreamValueFits(p->Kind, sp.Value, error))
            return false;
        const TStreamValue &v = sp.Value;
        switch (p->Kind) {
        case TSettingKind::Int: object.*std::get<int32_t T::*>(p->Member) = v.Int; break;
        case TSettingKind::Color: {
            TColor c = v.Int;
            if (v.Type == vaIdent)
                IdentToColor(v.Ident, &c);
            object.*std::get<int32_t T::*>(p->Member) = c;
            break;
        }
        case TSettingKind::Bool: object.*std::get<bool T::*>(p->Member) = v.Type == vaTrue; break;
        case TSettingKind::Font: object.*std::get<TFontStyles T::*>(p->Member) = v.Set; break;
        case TSettingKind::Str:
        case TSettingKind::WStr: object.*std::get<QString T::*>(p->Member) = v.Text; break;
        }
    }
    return true;
}
