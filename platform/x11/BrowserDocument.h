#pragma once
// The scrolling capture asks a browser window for its document to drive it directly.
// No browser on Linux hands its document to other programs, so the lookup finds none
// and the scrolling capture always uses its image-matching engines.

#include "platform/x11/ScreenTypes.h"

#include <memory>
#include <string>

namespace x11 {

// What the scrolling capture reads and does through a document.
class TBrowserDocument {
public:
    virtual ~TBrowserDocument() = default;
    virtual std::string AppVersion() = 0;
    virtual int ScrollHeight(bool body) = 0;
    virtual int ScrollWidth(bool body) = 0;
    virtual int ScrollTop(bool body) = 0;
    virtual int ScrollLeft(bool body) = 0;
    virtual int ClientWidth(bool body) = 0;
    virtual void ScrollTo(int x, int y) = 0;
    virtual void ScrollBy(int dx, int dy) = 0;
};

// The document shown in the window; always null here.
std::unique_ptr<TBrowserDocument> GetBrowserDocument(TWindowHandle window);

} // namespace x11
