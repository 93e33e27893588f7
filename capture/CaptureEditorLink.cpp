#include "capture/CaptureEditor.h"

// The editor window for captures. Until the program has its editor, there is none: the
// capture commands stay disabled.
std::unique_ptr<TCaptureEditor> MakeEditorForCapture()
{
    return nullptr;
}

bool CaptureEditorAvailable()
{
    return false;
}

bool EditorHasModalDialog()
{
    return false;
}

bool RunEditorCaptureCommand(TCaptureMode)
{
    return false;
}
