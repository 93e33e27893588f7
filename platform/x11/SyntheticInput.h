#pragma once
// Input made up by the program, as a user's mouse and keyboard would give it (the X
// test extension): the wheel and clicks of the scrolling capture, key presses, pointer
// moves and confinement.

#include "platform/x11/ScreenTypes.h"
#include "platform/x11/VirtualKeys.h"

namespace x11 {

// One wheel notch in the units the scrolling code counts (a negative delta scrolls
// down, or right when horizontal).
inline constexpr int kWheelDelta = 120;

// Moves the pointer to `at` and turns the wheel by |delta| / kWheelDelta notches (at
// least one); the window under the pointer receives it.
bool SendMouseWheel(TPoint at, int delta, bool horizontal = false);
// A left-button press followed by a release at the current pointer position.
bool SendMouseClick();
// The same after moving the pointer to `at`.
bool SendMouseClickAt(TPoint at);
// Presses and releases a key (virtual-key number) with the given modifiers held.
bool SendKeyPress(unsigned virtualKey, unsigned modifiers = 0);

// Keeps the user's pointer inside the rectangle (barriers around it; the pointer is
// moved in first) until released with nullptr. Synthetic clicks still reach the
// windows there. False when the server cannot confine.
bool ClipCursor(const TRect *rect);

// Lines one wheel notch scrolls. X11 has no desktop-wide setting for it (each toolkit
// decides, three lines nearly everywhere): the value is kept for this program only.
int GetWheelScrollLines();
void SetWheelScrollLines(int lines);

} // namespace x11
