#include "output/EditorOutputsInstall.h"

#include "editor/EditorOutputs.h"
#include "editor/ImgFrame.h"
#include "output/EmailWindow.h"
#include "output/OfficeOutput.h"
#include "formats/PicIO.h"
#include "output/PrintWindow.h"
#include "output/SendToFTP.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"

#include <QWidget>

void InstallEditorOutputs()
{
    TEditorOutputs &o = EditorOutputs();
    o.HasPrinter = [] { return HasPrinter(); };
    o.Print = [](QWidget *owner, const TPxBitmap &picture, int dpiX, int dpiY, bool ownTaskbarButton) {
        if (!MainPanel || !MainPanel->Settings())
            return false;
        TPrintWindow w(owner, *MainPanel->Settings());
        w.TempPic->SetBitmap(picture);
        w.TempPic->SetDpiX(dpiX);
        w.TempPic->SetDpiY(dpiY);
        w.TempPic->GetIO().Params.SetDpiX(dpiX);
        w.TempPic->GetIO().Params.SetDpiY(dpiY);
        w.TempPic->Update();
        if (ownTaskbarButton)
            w.setWindowFlag(Qt::Window, true);
        w.exec();
        return w.Printed;
    };
    o.Email = [](QWidget *owner, bool ownTaskbarButton, bool &sent, bool &sendFailed) {
        auto *win = qobject_cast<TMainWin *>(owner);
        TimgFrame *frame = win ? win->EditorFrame : (MainWin ? MainWin->EditorFrame : nullptr);
        if (!frame || !frame->Pic || !MainPanel || !MainPanel->Settings())
            return;
        TEmailWindow w(frame->Pic, *MainPanel->Settings(), owner);
        if (ownTaskbarButton)
            w.setWindowFlag(Qt::Window, true);
        w.exec();
        sent = w.Sent;
        sendFailed = w.SendFailed;
        if (MainPanel)
            MainPanel->LoadCustomCursors();
    };
    o.Ftp = [](QWidget *owner, QString &url) {
        auto *win = qobject_cast<TMainWin *>(owner);
        TimgFrame *frame = win ? win->EditorFrame : (MainWin ? MainWin->EditorFrame : nullptr);
        if (!frame || !MainPanel || !MainPanel->Settings())
            return false;
        TSendToFTP w(frame, *MainPanel->Settings(), owner);
        w.exec();
        url = w.URL;
        return w.Succeeded.load();
    };
    o.Word = [](bool activate, uint32_t &window) { return SendToWord(activate, window); };
    o.PowerPoint = [](bool activate, uint32_t &window) { return SendToPowerPoint(activate, window); };
}
