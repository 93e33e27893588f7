#include "capture/TipsPanelRule.h"

namespace {

bool Near(const x11::TRect &r, x11::TPoint p, int m)
{
    return x11::TRect{r.Left - m, r.Top - m, r.Right + m, r.Bottom + m}.Contains(p);
}

} // namespace

TTipsShown NextTipsShown(bool tipsOn, TTipsShown now, const x11::TRect &first, const x11::TRect &second,
                         x11::TPoint pointer, int margin, TTipsShown whenNone)
{
    if (!tipsOn)
        return TTipsShown::None;
    if (Near(first, pointer, margin) && now != TTipsShown::Second)
        return TTipsShown::Second;
    if (Near(second, pointer, margin) && now != TTipsShown::First)
        return TTipsShown::First;
    if (now == TTipsShown::None)
        return whenNone;
    return now;
}
