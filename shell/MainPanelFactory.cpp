#include "shell/MainPanelFactory.h"

#include "shell/MainPanel.h"

std::unique_ptr<TPanelHost> CreateMainPanel(const TProgramStart &start)
{
    return CreateMainPanelWindow(start);
}
