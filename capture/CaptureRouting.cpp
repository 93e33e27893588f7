#include "capture/CaptureRouting.h"

#include "shell/KorvexUtils.h"

#include <QDir>
#include <QFileInfo>

TCaptureOutput OutputOfDestination(int destination)
{
    switch (destination) {
    case 1: return TCaptureOutput::Clipboard;
    case 2: return TCaptureOutput::SaveAs;
    case 3: return TCaptureOutput::AutoSave;
    case 4: return TCaptureOutput::Print;
    case 5: return TCaptureOutput::Email;
    case 6: return TCaptureOutput::Word;
    case 7: return TCaptureOutput::PowerPoint;
    case 8: return TCaptureOutput::FTP;
    case 9: return TCaptureOutput::Draw;
    default: return TCaptureOutput::Editor;
    }
}

int PreviewDestinationOf(int destination)
{
    static constexpr int kPreview[9] = {0, 4, 5, 6, 7, 8, 1, 2, 3};
    return destination >= 0 && destination <= 8 ? kPreview[destination] : 0;
}

TCaptureRoute RouteCapture(int destination, bool previewInEditor, bool capturedWithoutOverlay,
                           bool autoFolderUsable, const std::function<bool(TCaptureOutput)> &outputAvailable)
{
    TCaptureRoute r;
    if (destination == 3 && !autoFolderUsable) {
        r.SwitchToEditor = true;
        destination = 0;
    }
    r.Output = OutputOfDestination(destination);
    if (r.Output == TCaptureOutput::Editor)
        return r;
    // The board is a window of its own: there is no preview of it in the editor.
    if (previewInEditor && r.Output != TCaptureOutput::Draw) {
        // The preview is the editor with that output's done button: it needs the output.
        if (outputAvailable && outputAvailable(r.Output))
            r.Preview = PreviewDestinationOf(destination);
        r.Output = TCaptureOutput::Editor;
        return r;
    }
    if (!outputAvailable || !outputAvailable(r.Output)) {
        r.Output = TCaptureOutput::Editor;
        return r;
    }
    // The clipboard shows no window; e-mail brings the program's main form forward itself.
    r.BringForward = capturedWithoutOverlay && r.Output != TCaptureOutput::Clipboard &&
                     r.Output != TCaptureOutput::Email;
    return r;
}

bool NeedsCornerClick(bool capturedWithoutOverlay, int destination)
{
    if (!capturedWithoutOverlay)
        return false;
    switch (destination) {
    case 1: case 3: case 6: case 7: case 8: return false;
    default: return true;
    }
}

bool AutoOutputFolderUsable(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    const QString path = ExpandPathTemplate(folder);
    return !path.isEmpty() && QFileInfo(path).isDir();
}

TAutoOutputFormat AutoOutputFormatOf(int code)
{
    static constexpr TAutoOutputFormat kFormats[6] = {{".bmp", 5}, {".gif", 2}, {".jpg", 3},
                                                      {".png", 8}, {".tif", 1}, {".pdf", 18}};
    return code >= 0 && code <= 5 ? kFormats[code] : TAutoOutputFormat{".png", 8};
}
