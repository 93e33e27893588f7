#pragma once
// The re-editable drawings kept with an editor's image: drawing tag ("17688_" and the
// tick count of the board's OK) -> the stored drawing. The editor frame owns the list;
// the drawing board adds or updates the entry under its tag on OK.

#include <QString>

#include <map>
#include <memory>

class TDrawBoardObject;

using TDrawingList = std::map<QString, std::shared_ptr<TDrawBoardObject>>;
