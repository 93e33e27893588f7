#include "editor/EditorOpen.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"
#include "shell/WindowUtils.h"

#include <memory>

void OpenFileInNewEditor(TMainPanel &panel)
{
    panel.Busy = true;
    std::unique_ptr<TMainWin> win;
    try {
        win = std::make_unique<TMainWin>(*panel.Settings());
        panel.EditorWin = win.get();
        win->EditorFrame->Pic->Clear();
        win->EditorFrame->LoadImageFile(panel.FileToOpen);
        if (win->EditorFrame->Pic->IsEmpty()) {
            BringApplicationToFront();
            ShowMessageBox(QStringLiteral("无法识别的格式！"), QMessageBox::Information, QMessageBox::Ok);
        } else {
            panel.ShowEditorModal();
        }
    } catch (...) {
    }
    try {
        win.reset();
    } catch (...) {
    }
    panel.EditorWin = nullptr;
    panel.Busy = false;
}

bool PasteIntoEditor(TMainWin &win)
{
    if (!win.EditorFrame)
        return false;
    win.EditorFrame->BntPasteClick();
    return !win.EditorFrame->Pic->IsEmpty();
}
