#include "shell/MainPanelFactory.h"

std::unique_ptr<TPanelHost> CreateMainPanel(const TProgramStart &start)
{
    // The capture panel window (TMainPanel) makes itself here once it is built.
    (void)start;
    return nullptr;
}
