#pragma once
// The freehand capture's path, free of any window so that a table of events tests it:
// dragging adds every point passed, clicks and Space add corners; the path closes when a
// point lands within 3 pixels of the first one (more than 3 points), on a double click
// or on Enter (more than 2 points).

#include "platform/x11/ScreenTypes.h"

#include <vector>

enum class TFreehandOutcome { Continue, Finish, Cancel };

class TFreehandState {
public:
    const std::vector<x11::TPoint> &Points() const { return Points_; }
    bool Dragging() const { return Dragging_; }
    bool Finishing() const { return Finishing_; }
    // A click at p would close the path (the zoom cursor shows).
    bool NearStart(x11::TPoint p) const;
    // More than 3 points, the last within 3 pixels of the first.
    bool Closed() const;

    // Returns true when p was appended (a drag step).
    bool MouseMove(x11::TPoint p);
    // Left button only; true when p was appended.
    bool MouseDown(x11::TPoint p);
    TFreehandOutcome MouseUp(bool left);
    TFreehandOutcome DoubleClick();
    // Space: a corner at the cursor; Enter: the same, then the double-click step.
    TFreehandOutcome Space(x11::TPoint cursor, bool &appended);
    TFreehandOutcome Enter(x11::TPoint cursor, bool &appended);

private:
    TFreehandOutcome Finish();
    std::vector<x11::TPoint> Points_;
    bool Dragging_ = false;
    bool Finishing_ = false;
};
