#pragma once
// An editor's own capture: the editor and the panel hidden for it, the panel's driver
// run as for a capture of its own, and the finished picture taken back into that same
// editor after its save question, in place of a new editor window.

#include "platform/bitmap/PxBitmap.h"
#include "capture/ClipRegions.h"

#include <optional>

class TMainPanel;
class TimgFrame;

class TEditorCaptureRun {
public:
    // Registers with the panel as its hosted capture and takes the panel's clip regions
    // aside: they belong to the picture now in the editor. `clearRegions` is what the
    // new picture's reset does with the regions its capture pushed; `soundAfterLoad`
    // plays the capture sound once loaded instead of before.
    TEditorCaptureRun(TMainPanel &panel, TimgFrame &frame, bool clearRegions, bool soundAfterLoad);
    // The editor shown again whatever happened; the old picture's clip regions back
    // unless a new picture was loaded.
    ~TEditorCaptureRun();
    TEditorCaptureRun(const TEditorCaptureRun &) = delete;
    TEditorCaptureRun &operator=(const TEditorCaptureRun &) = delete;

    // The driver's finished picture (instead of a new editor).
    void TakePicture(TPxBitmap &&picture);
    // A driver failed on its way: its unfinished picture is dropped.
    void Drop() { Picture_.reset(); }
    // Shows the editor again and asks its save question, once; true to go on.
    bool Confirm();
    // Shows the editor again and, when a picture came and the save question agrees,
    // loads it; true when the editor now holds it.
    bool Finish();
    bool Loaded() const { return Loaded_; }

private:
    void Restore();

    TMainPanel &Panel_;
    TimgFrame &Frame_;
    bool ClearRegions_;
    bool SoundAfterLoad_;
    std::optional<TPxBitmap> Picture_;
    std::optional<bool> Answer_;
    bool Restored_ = false;
    bool Loaded_ = false;
    TClipRegions OldRegions_;
};
