// The panel's screen tools: the magnifier over a frozen desktop, the colour picker and
// the screen ruler, and their hot-key slots.

#include "shell/MainPanel.h"

#include "capture/ColorPicker.h"
#include "capture/ScreenMagnifier.h"
#include "capture/ScreenRuler.h"
#include "platform/imaging/ColorOps.h"
#include "shell/KorvexUtils.h"
#include "shell/ProgramSettings.h"

#include <memory>

namespace {

void RunScreenMagnifier(TMainPanel &panel)
{
    auto form = std::make_unique<TScreenMagnifier>(panel, panel.ByHotKey);
    panel.MagnifierWin = form.get();
    try {
        // The frozen desktop without the pointer: the lens shows what lies under it.
        if (panel.GrabDesktop(form->Snapshot, false)) {
            DiscardPendingInput();
            if (panel.Settings()->NegativeMagnifier) {
                try {
                    if (form->Snapshot.PixelFormat() != px24bit)
                        form->Snapshot.ConvertTo24Bit();
                    PxNegative(form->Snapshot);
                } catch (...) {
                }
            }
            form->RunModal();
        }
    } catch (...) {
    }
    panel.MagnifierWin = nullptr;
}

} // namespace

void TMainPanel::InitScreenTools()
{
    MagnifierHook = [](TMainPanel &panel) { RunScreenMagnifier(panel); };
    ColorPickerHook = [](TMainPanel &panel) { RunColorPickerLoop(panel); };
    MakeScreenRuler = [this](QWidget *owner) -> QWidget * { return new TScreenRuler(*this, owner); };
    SetHotKeyCommand(
        7, [this](QObject *s) { MagnifierMenuClick(s); }, [this] { MagnifierMenuClick(CaptureTimer); });
    SetHotKeyCommand(
        8, [this](QObject *s) { PickColorMenuClick(s); }, [this] { RunColorPicker(); });
    SetHotKeyCommand(
        9, [this](QObject *) { RulerMenuClick(); }, [] {});
}
