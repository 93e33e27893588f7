#include "shell/MainPanelFactory.h"

#include "editor/EditorOpen.h"
#include "shell/MainPanel.h"

std::unique_ptr<TPanelHost> CreateMainPanel(const TProgramStart &start)
{
    auto host = CreateMainPanelWindow(start);
    // Files from the command line and drops open in the editor.
    if (auto *panel = dynamic_cast<TMainPanel *>(host.get()))
        panel->OpenFileInEditorHandler = OpenFileInNewEditor;
    return host;
}
