#pragma once
// Which of an overlay's two tips panels shows: the first (top-left of the panel's
// monitor) unless the pointer comes near it, then the second (bottom-right) until the
// pointer comes near that one. One at a time; none while the tips are switched off.

#include "platform/x11/ScreenTypes.h"

enum class TTipsShown { None, First, Second };

// Near: inside the panel's bounds grown by `margin` on every side. `whenNone` is the
// panel that comes up when none shows and the pointer is near neither.
TTipsShown NextTipsShown(bool tipsOn, TTipsShown now, const x11::TRect &first, const x11::TRect &second,
                         x11::TPoint pointer, int margin = 90, TTipsShown whenNone = TTipsShown::First);
