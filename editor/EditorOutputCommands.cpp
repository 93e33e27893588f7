// The editor's output commands: e-mail, printer, Word, PowerPoint, FTP and clipboard, as
// ordinary commands and as the preview mode's done buttons that hand the picture to one
// destination and close the editor.
#include "editor/EditorOutputs.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"

#include "editor/EditorFileCommands.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "formats/PixelHelpers.h"
#include "shell/KorvexUtils.h"
#include "view/PicProc.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

std::function<void(const QString &)> TimgFrame::UrlOpenHook;

TEditorOutputs &EditorOutputs()
{
    static TEditorOutputs outputs;
    return outputs;
}

namespace {

const char kNoPrinter[] = "找不到打印机！";

// The editor window's dialog flag and the panel's busy flag for one output window, put
// back on every road.
class TOutputRun {
public:
    explicit TOutputRun(TMainWin *owner, bool busy) : Owner_(owner)
    {
        if (Owner_) {
            OldModal_ = Owner_->ModalDialogUp;
            Owner_->ModalDialogUp = true;
        }
        if (MainPanel) {
            OldBusy_ = MainPanel->Busy;
            if (busy)
                MainPanel->Busy = true;
        }
    }
    ~TOutputRun()
    {
        if (Owner_)
            Owner_->ModalDialogUp = OldModal_;
        if (MainPanel) {
            MainPanel->Busy = OldBusy_;
            MainPanel->LoadCustomCursors();
        }
    }
    TOutputRun(const TOutputRun &) = delete;
    TOutputRun &operator=(const TOutputRun &) = delete;

private:
    TMainWin *Owner_;
    bool OldModal_ = false;
    bool OldBusy_ = false;
};

// Only addresses a browser or FTP client should open: never file:, javascript: or a
// program's own scheme taken from a server's answer.
bool OpenableUrl(const QString &url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp") ||
           scheme == QLatin1String("ftps");
}

void SetButtonShown(QToolBar *bar, QToolButton *b, bool shown)
{
    if (!bar || !b)
        return;
    for (QAction *a : bar->actions())
        if (bar->widgetForAction(a) == b)
            a->setVisible(shown);
}

} // namespace

bool TimgFrame::HasEmailOutput() { return bool(EditorOutputs().Email); }
bool TimgFrame::HasPrintOutput() { return bool(EditorOutputs().Print); }
bool TimgFrame::HasFtpOutput() { return bool(EditorOutputs().Ftp); }
bool TimgFrame::HasWordOutput() { return bool(EditorOutputs().Word); }
bool TimgFrame::HasPowerPointOutput() { return bool(EditorOutputs().PowerPoint); }

void TimgFrame::SetPreviewDestination(int mode)
{
    PreviewDestination = mode;
    SetButtonShown(TbToolbar2, BntOpen, false);
    SetButtonShown(TbToolbar2, BntSave, false);
    QToolButton *done[] = {nullptr, BntWord, BntPowerPoint, BntFTP, BntClipboard, BntFile, BntAutoSave, BntPrinter, BntToEmail};
    for (int i = 1; i <= 8; ++i)
        SetButtonShown(TbToolbar2, done[i], i == mode);
    if (mode == 6) {
        // 另存为 runs the automatic save and says so.
        for (QAction *a : {MenuSave, PopSave})
            if (a)
                a->setText(BntAutoSave->text());
    }
    SetButtonShown(TbToolbar2, BntPrint, mode != 7);
    SetButtonShown(TbToolbar2, BntEmail, mode != 8);
    SetButtonShown(TbToolbar2, BntMSOffice, mode == 0);
    // A tool bar enables an action again when it is shown: a command without its window
    // stays disabled all the same.
    for (QToolButton *b : {done[mode], BntPrint, BntEmail})
        Allow(b, true);
    UpdateOfficeButton();
}

void TimgFrame::UpdateOfficeButton()
{
    static const struct {
        const char *Caption, *Icon;
    } modes[] = {{"Word", "BntWord"}, {"PowerPoint", "BntPowerPoint"}, {"网络(FTP)", "BntFTP"}};
    // One width for every caption, so that a change of mode never moves the buttons beside
    // it under the pointer.
    if (BntMSOffice->property("fixedOfficeWidth").isNull()) {
        const QString shown = BntMSOffice->text();
        int w = 0;
        for (const auto &m : modes) {
            BntMSOffice->setText(QString::fromUtf8(m.Caption));
            w = std::max(w, BntMSOffice->sizeHint().width());
        }
        BntMSOffice->setFixedWidth(w);
        BntMSOffice->setProperty("fixedOfficeWidth", w);
        BntMSOffice->setText(shown);
    }
    const int mode = Settings().MSOffice;
    if (mode >= 0 && mode <= 2) {
        BntMSOffice->setText(QString::fromUtf8(modes[mode].Caption));
        const QIcon icon = EditorButtonIcon(QString::fromLatin1(modes[mode].Icon));
        if (!icon.isNull())
            BntMSOffice->setIcon(icon);
    }
    const int to = Settings().MSOffice;
    Allow(BntMSOffice, to == 0 ? HasWordOutput() : to == 1 ? HasPowerPointOutput() : HasFtpOutput());
    TbToolbar2->update();
}

void TimgFrame::BntEmailClick(QObject *sender)
{
    EmailSent = false;
    EmailFailed = false;
    if (!EditorOutputs().Email)
        return;
    try {
        TOutputRun run(Owner_, false);
        bool sent = false, failed = false;
        EditorOutputs().Email(Owner_, sender && sender == static_cast<QObject *>(MainPanel), sent, failed);
        EmailSent = sent;
        EmailFailed = failed;
    } catch (...) {
    }
}

void TimgFrame::BntPrintClick(QObject *sender)
{
    PrintEditorImage(false, sender && sender == static_cast<QObject *>(MainPanel));
}

void TimgFrame::PrintEditorImage(bool wholeImage, bool ownTaskbarButton)
{
    Printed = false;
    const TEditorOutputs &out = EditorOutputs();
    if (!out.Print)
        return;
    TOutputRun run(Owner_, false);
    if (out.HasPrinter && !out.HasPrinter()) {
        ShowMessageDialog(QString::fromUtf8(kNoPrinter), QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    if (MainPanel) {
        MainPanel->Busy = true;
        MainPanel->LoadCustomCursors();
    }
    // The picture, or the selection with white outside its shape.
    TPxBitmap picture;
    if (!Pic->Selected() || wholeImage) {
        picture = Pic->Bitmap();
    } else {
        const QColor bg = Pic->BackgroundColor();
        Pic->SetBackgroundColor(Qt::white);
        const bool got = Pic->Proc().SelCopyToBitmap(picture);
        Pic->SetBackgroundColor(bg);
        if (!got)
            picture = Pic->Bitmap();
    }
    // Each direction keeps its own resolution: a 204 x 98 dpi fax page prints its shape.
    Printed = out.Print(Owner_, picture, Pic->DpiX(), Pic->DpiY(), ownTaskbarButton);
}

void TimgFrame::BntClipboardClick()
{
    bool copied = false;
    try {
        const TPxBitmap &src = Pic->Bitmap();
        if (!src.Empty()) {
            TPxBitmap b = src;
            if (HasTransparentPixels(b))
                FlattenAlphaChannel(b, PxRGB(255, 255, 255));
            if (QClipboard *cb = QGuiApplication::clipboard()) {
                cb->setImage(PxToQImage(b));
                copied = true;
            }
            if (Settings().ConvertTo256)
                ReduceClipboardTo256Colors();
        }
    } catch (...) {
    }
    CheckerTimerTimer();
    if (copied && Owner_ && Owner_->isVisible()) {
        Pic->Proc().ClearAllUndo();
        Owner_->close();
    }
}

void TimgFrame::BntFileClick()
{
    BntSaveClick(MainPanel);
    // Only this save counts: an earlier one leaves SavedFileName set.
    if (SaveSucceeded && !SavedFileName.isEmpty() && Owner_ && Owner_->isVisible()) {
        Pic->Proc().ClearAllUndo();
        Owner_->close();
    }
}

void TimgFrame::BntAutoSaveClick()
{
    BntSaveClick(MainPanel);
    // A missing folder or a full disk keeps the editor with its picture and steps.
    if (SaveSucceeded && Owner_ && Owner_->isVisible()) {
        Pic->Proc().ClearAllUndo();
        Owner_->close();
    }
}

void TimgFrame::BntPrinterClick()
{
    BntPrintClick(BntPrint);
    if (Printed && Owner_ && Owner_->isVisible()) {
        Pic->Proc().ClearAllUndo();
        Owner_->close();
    }
}

void TimgFrame::BntToEmailClick()
{
    BntEmailClick(BntEmail);
    if (EmailSent && Owner_ && Owner_->isVisible()) {
        Pic->Proc().ClearAllUndo();
        Owner_->close();
    }
}

namespace {

bool SendToOfficeApp(TimgFrame &f, bool word, bool activate, uint32_t &window)
{
    const auto &call = word ? EditorOutputs().Word : EditorOutputs().PowerPoint;
    if (!call)
        return false;
    f.CopyImageToClipboard(true);
    return call(activate, window);
}

} // namespace

void TimgFrame::OfficeDoneClick(bool word)
{
    uint32_t window = 0;
    TOutputRun run(Owner_, false);
    if (!SendToOfficeApp(*this, word, false, window))
        return;
    Pic->Proc().ClearAllUndo();
    if (MainPanel)
        MainPanel->PrevForegroundWnd = window;
    OutputDone = true;
    if (Owner_ && Owner_->isVisible())
        Owner_->close();
}

void TimgFrame::BntWordClick()
{
    OfficeDoneClick(true);
}

void TimgFrame::BntPowerPointClick()
{
    OfficeDoneClick(false);
}

void TimgFrame::BntFTPClick()
{
    if (!RunFTPUpload(true))
        return;
    Pic->Proc().ClearAllUndo();
    OutputDone = true;
    if (Owner_ && Owner_->isVisible())
        Owner_->close();
}

static bool DoneButtonShown(QToolBar *bar, QToolButton *b)
{
    for (QAction *a : bar->actions())
        if (bar->widgetForAction(a) == b)
            return a->isVisible();
    return false;
}

void TimgFrame::MenuWordClick()
{
    if (DoneButtonShown(TbToolbar2, BntWord))
        BntWordClick();
    else
        MSOfficeWordClick();
}

void TimgFrame::MenuPowerPointClick()
{
    if (DoneButtonShown(TbToolbar2, BntPowerPoint))
        BntPowerPointClick();
    else
        MSOfficePPTClick();
}

void TimgFrame::MenuFTPClick()
{
    if (DoneButtonShown(TbToolbar2, BntFTP))
        BntFTPClick();
    else
        WebFTPClick();
}

void TimgFrame::MSOfficeWordClick()
{
    Settings().MSOffice = 0;
    UpdateOfficeButton();
    BntMSOfficeClick();
}

void TimgFrame::MSOfficePPTClick()
{
    Settings().MSOffice = 1;
    UpdateOfficeButton();
    BntMSOfficeClick();
}

void TimgFrame::WebFTPClick()
{
    Settings().MSOffice = 2;
    UpdateOfficeButton();
    BntMSOfficeClick();
}

void TimgFrame::BntMSOfficeClick()
{
    TOutputRun run(Owner_, false);
    uint32_t window = 0;
    switch (Settings().MSOffice) {
    case 0: SendToOfficeApp(*this, true, true, window); break;
    case 1: SendToOfficeApp(*this, false, true, window); break;
    default: RunFTPUpload(false); break;
    }
}

bool TimgFrame::RunFTPUpload(bool deferOpen)
{
    if (!EditorOutputs().Ftp)
        return false;
    if (MainPanel && !MainPanel->CheckFTPServer())
        return false;
    QString url;
    bool ok = false;
    {
        TOutputRun run(Owner_, false);
        ok = EditorOutputs().Ftp(Owner_, url);
    }
    if (!ok || url.isEmpty())
        return ok;
    TProgramSettings &s = Settings();
    if (s.FTPCopyURL)
        if (QClipboard *cb = QGuiApplication::clipboard())
            cb->setText(url);
    if (s.FTPOpenURL && OpenableUrl(url)) {
        if (MainPanel)
            MainPanel->PrevForegroundWnd = 0;
        if (deferOpen && MainPanel)
            MainPanel->OpenAfterOutput = url;
        else if (UrlOpenHook)
            UrlOpenHook(url);
        else
            ShellOpen(Owner_, url);
    }
    return true;
}
