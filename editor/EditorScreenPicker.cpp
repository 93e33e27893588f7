// The editor's screen colour picker and the expand-canvas dialog's pick from the screen.

#include "editor/ImgFrame.h"

#include "capture/ColorPicker.h"
#include "editor/ExpandCanvas.h"
#include "editor/MainWin.h"
#include "shell/MainPanel.h"

void TimgFrame::TbItem14Click()
{
    if (!MainPanel)
        return;
    try {
        TColorPicker picker(*MainPanel);
        if (!MainPanel->GrabDesktop(picker.Screenshot, false))
            return;
        picker.ShowResult = true;
        do {
            picker.Tag = 0;
            const bool prev = Owner_ ? Owner_->ModalDialogUp : false;
            if (Owner_)
                Owner_->ModalDialogUp = true;
            try {
                picker.RunOnce();
            } catch (...) {
            }
            if (Owner_)
                Owner_->ModalDialogUp = prev;
        } while (picker.Tag != 0);
    } catch (...) {
    }
}

void TExpandCanvas::SpeedButton10Click()
{
    TColor c = 0;
    if (PickScreenColor(c))
        SetCanvasColor(QColor(RedOf(c), GreenOf(c), BlueOf(c)));
}
