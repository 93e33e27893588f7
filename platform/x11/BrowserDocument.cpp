#include "platform/x11/BrowserDocument.h"

namespace x11 {

std::unique_ptr<TBrowserDocument> GetBrowserDocument(TWindowHandle)
{
    return nullptr;
}

} // namespace x11
