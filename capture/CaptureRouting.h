#pragma once
// Where a finished capture goes: the capture destination setting turned into one step
// of the routing, and the rules around it. Plain logic, no window.

#include <QString>

#include <functional>

// The editor's outputs a capture can be routed to.
enum class TCaptureOutput {
    Editor,     // shown modally
    Clipboard,
    SaveAs,     // file, asked for
    AutoSave,   // file, saved automatically into the output folder
    Print,
    Email,
    Word,
    PowerPoint,
    FTP,
    Draw,       // the drawing board over the hidden editor; its OK saves to a file
};

// Capture destination 0..9 -> output; anything else is the editor.
TCaptureOutput OutputOfDestination(int destination);
// The editor's preview destination for a capture destination (1 -> 4 ... 8 -> 3); 0 for
// the editor itself and for unknown values.
int PreviewDestinationOf(int destination);

struct TCaptureRoute {
    TCaptureOutput Output = TCaptureOutput::Editor;
    // The editor is shown modally with the single done button of this preview
    // destination (0: plainly, no preview).
    int Preview = 0;
    // The program is brought to the front before the output runs (only the captures
    // without an overlay need it).
    bool BringForward = false;
    // The destination had to change to the editor for good (automatic save without a
    // usable folder): the setting is switched and saved.
    bool SwitchToEditor = false;
};

// What the routing does with a capture. `outputAvailable` tells whether the program
// has that output yet; a capture meant for one it lacks goes to the editor.
TCaptureRoute RouteCapture(int destination, bool previewInEditor, bool capturedWithoutOverlay,
                           bool autoFolderUsable, const std::function<bool(TCaptureOutput)> &outputAvailable);

// True when the 2x2 corner window is clicked before routing, so that the modal editor
// or the output dialog comes up in front: only for captures without an overlay, and not
// for the destinations that show no window of ours (1, 3, 6, 7, 8).
bool NeedsCornerClick(bool capturedWithoutOverlay, int destination);

// The automatic-save folder is usable: not empty, and its path templates expanded name
// an existing folder.
bool AutoOutputFolderUsable(const QString &folder);

// Extension and file type code of the automatic-save format 0..5 (".bmp" 5, ".gif" 2,
// ".jpg" 3, ".png" 8, ".tif" 1, ".pdf" 18); anything else ".png" 8.
struct TAutoOutputFormat {
    const char *Ext;
    int FileType;
};
TAutoOutputFormat AutoOutputFormatOf(int code);
