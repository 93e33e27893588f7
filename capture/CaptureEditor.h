#pragma once
// The editor window as the capture road sees it: made for one capture, loaded with the
// finished picture, then shown or handed to one of its output commands. The editor
// provides the real one; the road itself knows only this.

#include "capture/CaptureRouting.h"

#include <memory>

class QObject;
class QWidget;
class TPicView;
class TPxBitmap;

// The capture commands, in the order of the panel's buttons.
enum class TCaptureMode { ActiveWindow, WindowObject, Rectangle, Freehand, FullScreen, Scrolling, Fixed, Repeat };

class TCaptureEditor {
public:
    virtual ~TCaptureEditor() = default;
    // The editor's top-level window (shown modally by the panel).
    virtual QWidget *Window() = 0;
    // Takes the finished capture as the new picture at `dpi`; false when it could not.
    virtual bool LoadCapture(const TPxBitmap &bitmap, int dpi) = 0;
    // The picture now in the editor (null when none).
    virtual const TPxBitmap *Picture() const = 0;
    // The editor has this output command (commands not built yet answer false).
    virtual bool HasOutput(TCaptureOutput output) const = 0;
    // Runs an output command with the panel as sender (only when HasOutput). False when
    // the output failed and the picture was not handed on (a cancel by the user is no
    // failure).
    virtual bool RunOutput(TCaptureOutput output, QObject *sender) = 0;
    // Shows the single done button of preview destination n when next shown.
    virtual void SetPreviewDestination(int n) = 0;
    virtual bool OutputDone() const = 0;
    virtual bool EmailFailed() const = 0;
};

// A new editor window for a capture, without owner; null when the program has no
// editor to hand captures to.
std::unique_ptr<TCaptureEditor> MakeEditorForCapture();
// The editor has this output command (what HasOutput answers for the real editor); the
// panel enables its destination items by it.
bool EditorHasOutputCommand(TCaptureOutput output);
// MakeEditorForCapture can make one.
bool CaptureEditorAvailable();
// The newest editor window has a dialog, message box or tool up over it.
bool EditorHasModalDialog();
// The editor has its own capture command of that mode (what RunEditorCaptureCommand runs).
bool EditorHasCaptureCommand(TCaptureMode mode);
// Runs the newest editor's own capture command of that mode; false when it has none.
bool RunEditorCaptureCommand(TCaptureMode mode);

// The picture into a view as a capture arrives: written as a 24-bit BMP into memory and
// read back through the view's I/O component, parameters reset, resolution `dpi`.
// False when the view did not end up with the picture at its size.
bool LoadCaptureIntoView(TPicView &view, const TPxBitmap &bitmap, int dpi);
