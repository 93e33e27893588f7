#include "capture/FreehandState.h"

#include <cstdlib>

namespace {

bool Within3(x11::TPoint a, x11::TPoint b)
{
    return std::abs(a.X - b.X) <= 3 && std::abs(a.Y - b.Y) <= 3;
}

} // namespace

bool TFreehandState::NearStart(x11::TPoint p) const
{
    return Points_.size() > 2 && Within3(p, Points_.front());
}

bool TFreehandState::Closed() const
{
    return Points_.size() > 3 && Within3(Points_.back(), Points_.front());
}

bool TFreehandState::MouseMove(x11::TPoint p)
{
    if (Finishing_ || !Dragging_ || (!Points_.empty() && Points_.back() == p))
        return false;
    Points_.push_back(p);
    return true;
}

bool TFreehandState::MouseDown(x11::TPoint p)
{
    if (Finishing_)
        return false;
    Dragging_ = true;
    if (!Points_.empty() && Points_.back() == p)
        return false;
    Points_.push_back(p);
    return true;
}

TFreehandOutcome TFreehandState::MouseUp(bool left)
{
    if (Finishing_)
        return TFreehandOutcome::Continue;
    if (!left)
        return TFreehandOutcome::Cancel;
    Dragging_ = false;
    return Closed() ? Finish() : TFreehandOutcome::Continue;
}

TFreehandOutcome TFreehandState::DoubleClick()
{
    if (Finishing_ || Points_.size() <= 2)
        return TFreehandOutcome::Continue;
    return Finish();
}

TFreehandOutcome TFreehandState::Space(x11::TPoint cursor, bool &appended)
{
    appended = false;
    if (Finishing_)
        return TFreehandOutcome::Continue;
    const bool dragging = Dragging_;
    appended = MouseDown(cursor);
    Dragging_ = dragging;
    return Closed() ? Finish() : TFreehandOutcome::Continue;
}

TFreehandOutcome TFreehandState::Enter(x11::TPoint cursor, bool &appended)
{
    const TFreehandOutcome o = Space(cursor, appended);
    if (o != TFreehandOutcome::Continue || Finishing_)
        return o;
    return DoubleClick();
}

TFreehandOutcome TFreehandState::Finish()
{
    Finishing_ = true;
    return TFreehandOutcome::Finish;
}
