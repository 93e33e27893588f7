#include "shell/MainPanelFactory.h"

#include "editor/EditorOpen.h"
#include "output/ConvertToPDFWin.h"
#include "output/EditorOutputsInstall.h"
#include "output/ScanBoard.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "shell/AddRemovePrograms.h"
#include "shell/MainPanel.h"

std::unique_ptr<TPanelHost> CreateMainPanel(const TProgramStart &start)
{
    // The editor's outputs whose windows are built.
    InstallEditorOutputs();
    // The editor's list dialog of the external editors.
    TimgFrame::AddRemoveProgramsHook = [](QWidget *owner) {
        if (!MainPanel)
            return false;
        TAddRemovePrograms dialog(MainPanel->Store, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    auto host = CreateMainPanelWindow(start);
    if (auto *panel = dynamic_cast<TMainPanel *>(host.get())) {
        // Files from the command line and drops open in the editor, pasted pictures too.
        panel->OpenFileInEditorHandler = OpenFileInNewEditor;
        panel->EditorPasteCommand = PasteIntoEditor;
        panel->EditorOpenCommand = [](TMainWin &win) {
            win.EditorFrame->BntOpenClick();
            return !win.EditorFrame->Pic->IsEmpty();
        };
        panel->EditorOpenRecent = [](TMainWin &win, int tag) { win.EditorFrame->OpenRecentFileItem(tag); };
        // The images-to-PDF converter, made without owner.
        panel->MakeConvertToPDFWin = [panel]() -> QWidget * { return new TConvertToPDFWin(*panel->Settings()); };
        // The scanner board, made without owner.
        panel->MakeScanBoard = [panel]() -> QWidget * { return new TScan_Board(*panel->Settings()); };
    }
    return host;
}
