// The editor's colour and effect commands: black and white, negative, sepia, counting and
// reducing colours, blurring the selection and making the background transparent.

#include "editor/ImgFrame.h"
#include "editor/EnhanceColors.h"
#include "editor/MainWin.h"
#include "editor/Sharp_Blur.h"
#include "editor/effects/ColorEffects.h"
#include "capture/ShapedCapture.h"
#include "formats/Quantizer.h"
#include "platform/imaging/ColorOps.h"
#include "platform/imaging/Filters.h"
#include "platform/view/PicView.h"
#include "shell/MainPanel.h"
#include "shell/WindowUtils.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// The hourglass for the length of a scope.
class TBusyScope {
public:
    TBusyScope() { SetBusyCursor(); }
    ~TBusyScope() { SetDefaultCursor(); }
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;
};

TPxRect SelectionOrWhole(const TPicView &v)
{
    return v.Selected() ? PxRectInclusive(v.SelX1(), v.SelY1(), v.SelX2(), v.SelY2())
                        : PxRectOf(v.ImageWidth(), v.ImageHeight());
}

} // namespace

void TimgFrame::MenuGrayClick()
{
    try {
        Pic->Proc().ConvertToGray();
    } catch (...) {
    }
}

void TimgFrame::MenuNegativeClick()
{
    try {
        Pic->Proc().Negative();
    } catch (...) {
    }
}

void TimgFrame::MenuSpeiaClick()
{
    try {
        if (Pic->Bitmap().Empty())
            return;
        // Worked on a copy, so that a picture that cannot be made leaves no step behind.
        TPxBitmap b = Pic->Bitmap();
        ApplySepia(b, SelectionOrWhole(*Pic));
        Pic->Proc().SaveUndo("Speia");
        Pic->Bitmap() = std::move(b);
        Pic->ImageChange();
    } catch (...) {
    }
}

void TimgFrame::TbItem7Click()
{
    try {
        int64_t n = 0;
        {
            TBusyScope busy;
            n = PxCountColors(Pic->Bitmap());
        }
        ShowMessageDialog(QStringLiteral("图像中不同颜色数量为：") + QString::number(n), QMessageBox::Information,
                          QMessageBox::Ok);
    } catch (...) {
    }
}

void TimgFrame::ReduceColors(int n)
{
    try {
        if (Pic->Bitmap().Empty() || n < 2)
            return;
        TBusyScope busy;
        TPxBitmap b = Pic->Bitmap();
        if (n == 2) {
            if (!b.ConvertTo1Bit(PxAutoThreshold(b)))
                return;
        } else {
            if (b.PixelFormat() != px24bit)
                b.ConvertTo24Bit();
            // The picture's own colours when there are few enough, else the histogram's boxes.
            std::vector<TRGB> palette;
            std::unordered_map<uint32_t, int> index;
            if (!BuildExactPalette(b, n, palette, index)) {
                palette.assign(256, TRGB{});
                const TPxHistogramQuantizerPtr q = BuildHistogramQuantizer(b, palette.data(), std::min(n, 256));
                if (!q)
                    return;
                palette.resize(size_t(std::clamp(HistogramBoxCount(*q), 1, 256)));
            }
            TPxBitmap r = PxMapToPalette(b, palette, true);
            if (r.Empty())
                return;
            b = std::move(r);
        }
        Pic->Proc().SaveUndo("ReduceColors");
        Pic->Deselect();
        Pic->SetBitmap(std::move(b));
    } catch (...) {
    }
}

void TimgFrame::MenuBlurSelectionClick()
{
    try {
        if (!Pic->Selected()) {
            ShowMessageDialog(QStringLiteral("请先在图像中选择一定区域！"), QMessageBox::Information, QMessageBox::Ok);
            return;
        }
        Pic->Proc().ApplyToSelection("Blur", [](TPxBitmap &b) { PxGaussianBlur(b, 3.5); });
    } catch (...) {
    }
}

void TimgFrame::MenuTBClick()
{
    try {
        if (Pic->IsEmpty())
            return;
        TBusyScope busy;
        TPicProc &proc = Pic->Proc();
        const bool autoUndo = proc.AutoUndo();
        proc.SetAutoUndo(false);
        try {
            TPxBitmap image = Pic->Bitmap();
            TPxBitmap key;
            TRGB keyColour{};
            const TClipRegions *regions = MainPanel ? &MainPanel->ClipRegions : nullptr;
            if (regions && regions->Matches(image.Width(), image.Height())) {
                // A shaped capture that is still whole: outside its shape is the key colour.
                key = TPxBitmap(image.Width(), image.Height(), px24bit);
                for (int y = 0; y < key.Height(); ++y)
                    for (int x = 0; x < key.Width(); ++x)
                        key.Row24(y)[x] = kEffectKeyColor;
                TPxBitmap colour = image;
                colour.ConvertTo24Bit();
                colour.RemoveAlphaChannel();
                regions->DrawThrough(colour, key);
                keyColour = key.Row24(0)[0];
            } else {
                key = image;
                key.ConvertTo24Bit();
                keyColour = key.Row24(0)[0];
            }
            if (MakeKeyColourTransparent(image, key, keyColour)) {
                proc.SaveUndo("Transparent");
                TPicViewLock lock(*Pic);
                Pic->Bitmap() = std::move(image);
                Pic->ImageChange();
            }
        } catch (...) {
        }
        proc.SetAutoUndo(autoUndo);
    } catch (...) {
    }
}

void TimgFrame::ShowSharpBlurDialog(int mode)
{
    try {
        if (Pic->IsEmpty())
            return;
        TSharp_Blur dialog(*this, Settings(), mode);
        RunEditorDialog(dialog);
    } catch (...) {
        if (Owner_)
            Owner_->ModalDialogUp = false;
    }
}

void TimgFrame::ShowColorsDialog(int mode)
{
    try {
        if (Pic->IsEmpty())
            return;
        TEnhanceColors dialog(*this, Settings());
        dialog.Mode = mode;
        SetBusyCursor();
        RunEditorDialog(dialog);
        SetDefaultCursor();
    } catch (...) {
        if (Owner_)
            Owner_->ModalDialogUp = false;
    }
}
