#pragma once
// The program stores keys as the virtual-key numbers of its settings (Print Screen 44,
// digits 48..57, letters 65..90, F1..F12 112..123, ...); X11 speaks of key symbols.

#include <cstdint>

namespace x11 {

// Modifier flags of a stored key combination (the values the settings hold).
enum : unsigned {
    kModAlt = 1,
    kModControl = 2,
    kModShift = 4,
    kModWin = 8,
};

// The X key symbol of a virtual key; 0 for one without an equivalent.
uint32_t VirtualKeyToKeysym(unsigned virtualKey);
// The virtual key of an X key symbol (either case of a letter); 0 for none.
unsigned KeysymToVirtualKey(uint32_t keysym);
// The virtual key of a physical key by its unshifted symbol on the current keyboard map,
// so that Shift+1 is still 49 and Alt+Print still 44; 0 for none or without X11.
unsigned KeycodeToVirtualKey(unsigned keycode);

} // namespace x11
