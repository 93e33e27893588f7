#include "shell/TextBoardSettings.h"

static_assert([] {
    int n = 0;
#define BLC_COUNT(kind, name, def, repair) ++n;
    BLC_TEXTBOARD_SETTINGS(BLC_COUNT)
#undef BLC_COUNT
    return n;
}() == 73, "the drawing board settings have 73 properties");

std::span<const TSettingsProperty<TTextBoardSettings>> TTextBoardSettings::Properties()
{
    static const TSettingsProperty<TTextBoardSettings> kProperties[] = {
#define BLC_PROPERTY(kind, name, def, repair) {#name, TSettingKind::kind, &TTextBoardSettings::name},
        BLC_TEXTBOARD_SETTINGS(BLC_PROPERTY)
#undef BLC_PROPERTY
    };
    return kProperties;
}

QByteArray TTextBoardSettings::WriteToStream() const
{
    return WriteSettingsObject<TTextBoardSettings>(ClassName, *this, Properties());
}

std::unique_ptr<TTextBoardSettings> TTextBoardSettings::ReadFromStream(const QByteArray &data,
                                                                       QString *error)
{
    auto s = std::make_unique<TTextBoardSettings>();
    if (!ReadSettingsObject<TTextBoardSettings>(data, ClassName, *s, Properties(), error))
        return nullptr;
    return s;
}
