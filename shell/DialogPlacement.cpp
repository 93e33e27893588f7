#include "shell/DialogPlacement.h"

#include "editor/MainWin.h"
#include "shell/MainPanel.h"

void PlaceDialog(QWidget *form, int width, int height)
{
    if (!form)
        return;
    if (MainWin) {
        TMainWin::SetFormClientSize(form, width, height);
        MainWin->CenterFormOnMonitor(form);
    } else if (MainPanel) {
        TMainPanel::SetFormClientSize(form, width, height);
        MainPanel->CenterFormOnMonitor(form);
    } else {
        form->resize(width, height);
    }
}
