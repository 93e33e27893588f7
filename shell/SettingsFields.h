#pragma once
// Field types and default wrappers that the property lists expand into.

#include "shell/SettingsTypes.h"

#include <QString>

#include <cstdint>

#define BLC_SETTING_TYPE_Int int32_t
#define BLC_SETTING_TYPE_Bool bool
#define BLC_SETTING_TYPE_Str QString
#define BLC_SETTING_TYPE_WStr QString
#define BLC_SETTING_TYPE_Color TColor
#define BLC_SETTING_TYPE_Font TFontStyles

#define BLC_SETTING_DEFAULT_Int(d) (d)
#define BLC_SETTING_DEFAULT_Bool(d) (d)
#define BLC_SETTING_DEFAULT_Str(d) QString::fromUtf8(d)
#define BLC_SETTING_DEFAULT_WStr(d) QString::fromUtf8(d)
#define BLC_SETTING_DEFAULT_Color(d) TColor(d)
#define BLC_SETTING_DEFAULT_Font(d) TFontStyles(d)

#define BLC_SETTING_FIELD(kind, name, def, repair) \
    BLC_SETTING_TYPE_##kind name = BLC_SETTING_DEFAULT_##kind(def);
