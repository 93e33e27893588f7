#include "shell/ProgramSettings.h"

#include "shell/HotKeyText.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

static_assert([] {
    int n = 0;
#define BLC_COUNT(kind, name, def, repair) ++n;
    BLC_PROGRAM_SETTINGS(BLC_COUNT)
#undef BLC_COUNT
    return n;
}() == 309, "the program settings have 309 properties");

int SettingsDefaultScreenDpi()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (const QScreen *s = QGuiApplication::primaryScreen()) {
            const int dpi = int(std::lround(s->logicalDotsPerInch()));
            if (dpi > 0)
                return dpi;
        }
    return 96;
}

std::span<const TSettingsProperty<TProgramSettings>> TProgramSettings::Properties()
{
    static const TSettingsProperty<TProgramSettings> kProperties[] = {
#define BLC_PROPERTY(kind, name, def, repair) {#name, TSettingKind::kind, &TProgramSettings::name},
        BLC_PROGRAM_SETTINGS(BLC_PROPERTY)
#undef BLC_PROPERTY
    };
    return kProperties;
}

namespace {

// Blank after trimming: only characters up to the space, as the old trimming did.
bool IsBlank(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

} // namespace

// The repair column of the property list, one macro a kind of repair.
#define BLC_LOAD_NONE
#define BLC_LOAD_HOTKEY
#define BLC_LOAD_PANEL_SET(val)
#define BLC_LOAD_PANEL_ZERO(val)
#define BLC_LOAD_RANGE(lo, hi, val) if (v < (lo) || v > (hi)) v = (val);
#define BLC_LOAD_BELOW(limit, val) if (v < (limit)) v = (val);
#define BLC_LOAD_SET(val) v = (val);
#define BLC_LOAD_BLANK(val) if (IsBlank(v)) v = QString::fromUtf8(val);
#define BLC_LOAD_EMPTY(val) if (v.isEmpty()) v = (val);
#define BLC_LOAD_DESTINATION if (v < 0 || v > 9) v = 0;

#define BLC_PANEL_NONE
#define BLC_PANEL_HOTKEY v = NormalizeHotKeyCode(v);
#define BLC_PANEL_PANEL_SET(val) v = (val);
#define BLC_PANEL_PANEL_ZERO(val) if (v == 0) v = (val);
#define BLC_PANEL_RANGE(lo, hi, val)
#define BLC_PANEL_BELOW(limit, val)
#define BLC_PANEL_SET(val)
#define BLC_PANEL_BLANK(val)
#define BLC_PANEL_EMPTY(val)
// Destination 9 (the drawing board) only while it is offered.
#define BLC_PANEL_DESTINATION if (v < 0 || v > 9 || (v == 9 && !SupportToDraw)) v = 0;

void TProgramSettings::ApplyLoadRepairs(const TSettingsRepairContext &ctx)
{
#define BLC_REPAIR(kind, name, def, repair) \
    {                                       \
        [[maybe_unused]] auto &v = name;    \
        BLC_LOAD_##repair                   \
    }
    BLC_PROGRAM_SETTINGS(BLC_REPAIR)
#undef BLC_REPAIR
}

void TProgramSettings::ApplyPanelRepairs()
{
#define BLC_REPAIR(kind, name, def, repair) \
    {                                       \
        [[maybe_unused]] auto &v = name;    \
        BLC_PANEL_##repair                  \
    }
    BLC_PROGRAM_SETTINGS(BLC_REPAIR)
#undef BLC_REPAIR
}

QByteArray TProgramSettings::WriteToStream(const TPasswordCodec &codec) const
{
    TProgramSettings out = *this;
    if (!out.FTPPW.isEmpty())
        out.FTPPW = codec.Protect ? codec.Protect(out.FTPPW) : QString();
    return WriteSettingsObject<TProgramSettings>(ClassName, out, Properties());
}

std::unique_ptr<TProgramSettings> TProgramSettings::ReadFromStream(const QByteArray &data,
                                                                   const TPasswordCodec &codec,
                                                                   QString *error)
{
    auto s = std::make_unique<TProgramSettings>();
    if (!ReadSettingsObject<TProgramSettings>(data, ClassName, *s, Properties(), error))
        return nullptr;
    if (!s->FTPPW.isEmpty() && codec.Unprotect)
        s->FTPPW = codec.Unprotect(s->FTPPW);
    return s;
}
