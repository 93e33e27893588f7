#pragma once
// A settings file whose hot-key slots hold no keys. A panel made with it takes none of
// the combinations the test desktop's window manager holds (Print, Alt+Print), so a
// test made for something else meets no failure message at the panel's start.

#include "shell/HotKeySlots.h"
#include "shell/SettingsStore.h"

#include <QDir>

#include <functional>

// `configHome` and `dataHome` as XDG_CONFIG_HOME and XDG_DATA_HOME; `change` may set
// more before the file is written.
inline bool WriteSettingsWithoutHotKeys(const QString &configHome, const QString &dataHome,
                                        const std::function<void(TProgramSettings &)> &change = {})
{
    QDir().mkpath(configHome);
    QDir().mkpath(dataHome);
    TSettingsStore store;
    TSettingsFolderSources src;
    src.RoamingAppData = configHome;
    src.LocalAppData = dataHome;
    store.ChooseSettingsFolders(src);
    store.Settings = std::make_unique<TProgramSettings>();
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot)
        HotKeyCodeOf(*store.Settings, slot) = 0;
    if (change)
        change(*store.Settings);
    return store.SaveSettings();
}
