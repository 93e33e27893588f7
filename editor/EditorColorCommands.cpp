// The editor's colour and effect commands: black and white, negative, sepia, counting and
// reducing colours, blurring the selection, making the background transparent, the caption
// band, the edge effects and the launchers of the effect dialogs.

#include "editor/ImgFrame.h"
#include "editor/EdgeSettings.h"
#include "editor/EnhanceColors.h"
#include "editor/MainWin.h"
#include "editor/ReflectionWin.h"
#include "editor/Sharp_Blur.h"
#include "editor/effects/ColorEffects.h"
#include "editor/effects/EdgeEffects.h"
#include "capture/ShapedCapture.h"
#include "formats/Quantizer.h"
#include "platform/imaging/ColorOps.h"
#include "platform/imaging/Filters.h"
#include "platform/imaging/Resample.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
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

// ---- Caption, edges, reflection ----------------------------------------------------------

void TimgFrame::BntCaptionClick()
{
    try {
        if (!MainPanel || Pic->IsEmpty())
            return;
        const bool prev = Owner_ ? Owner_->ModalDialogUp : false;
        if (Owner_)
            Owner_->ModalDialogUp = true;
        // Asked even when captions are off; the last caption is offered again.
        MainPanel->AskCaptionText(false, true, true);
        if (Owner_)
            Owner_->ModalDialogUp = prev;
        if (MainPanel->CaptionText.isEmpty())
            return;
        TPicProc &proc = Pic->Proc();
        const bool autoUndo = proc.AutoUndo();
        proc.SetAutoUndo(false);
        try {
            // The new picture is made apart, so that a failure leaves the picture and its steps.
            TPxBitmap b = Pic->Bitmap();
            const TMainPanel::TCaptionBandState &band = MainPanel->CaptionBand;
            // A band stamped last on this very picture is replaced, not stacked.
            CutCaptionBand(b, band.HeightBefore, band.HeightAfter, band.AtBottom);
            if (b.HasAlphaChannel())
                FlattenAlphaChannel(b, PxRGB(255, 255, 255));
            MainPanel->StampCaption(b, true);
            proc.SaveUndo("AddCaption");
            {
                TPicViewLock lock(*Pic);
                Pic->Bitmap() = std::move(b);
                Pic->ImageChange();
            }
            Pic->SetViewY(Settings().CaptionBottom ? Pic->MaxViewY() : 0);
        } catch (...) {
        }
        proc.SetAutoUndo(autoUndo);
    } catch (...) {
    }
    UpdateStatusBar();
}

void TimgFrame::ApplyShadowAndWatermark(TPicView &view) { ApplyShadowAndWatermark(view.Bitmap()); }

void TimgFrame::ApplyShadowAndWatermark(TPxBitmap &img)
{
    try {
        if (!MainPanel)
            return;
        const TProgramSettings &s = Settings();
        // A picture that already carries its shape as transparency gets only its shadow and
        // the watermark.
        bool shaped = false;
        if (const TPxMask *a = img.AlphaChannelPtr();
            a && img.Width() > 2 && img.Height() > 2 && s.UseDropShadow && !s.UseFrame) {
            for (int x = 0; x < a->Width && !shaped; ++x)
                for (int y = 0; y < a->Height; ++y)
                    if (a->At(x, y) < 200) {
                        shaped = true;
                        break;
                    }
        }
        if (shaped) {
            TPxBitmap out = img;
            TSoftShadow sh;
            sh.OffsetX = sh.OffsetY = s.DropShadowSize;
            sh.Radius = s.DropShadowBlur;
            sh.Color = PxRGB(0, 0, 0);
            sh.Intensity = std::clamp(s.DropShadowDark, 1, 10) * 10;
            sh.Adapt = true;
            AddSoftShadow(out, sh);
            if (s.UseWatermark) {
                const TPxBitmap wm = LoadWatermarkImage(s.WatermarkFile);
                if (!wm.Empty() && out.PixelFormat() == px24bit) {
                    const TPxPoint at = WatermarkOrigin(out.Width(), out.Height(), wm.Width(), wm.Height(),
                                                        s.WatermarkPos, s.WatermarkX, s.WatermarkY);
                    PxDrawBlended(wm, PxRectOf(wm.Width(), wm.Height()), out,
                                  TPxRect{at.x, at.y, at.x + wm.Width(), at.y + wm.Height()}, rfFastLinear,
                                  WatermarkOpacity(std::clamp(s.WatermarkTrans, 1, 10)));
                }
            }
            img = std::move(out);
            return;
        }
        const TClipRegions &regions = MainPanel->ClipRegions;
        if (regions.Matches(img.Width(), img.Height())) {
            // A shaped capture still whole: outside its shape is the key colour.
            TPxBitmap key(img.Width(), img.Height(), px24bit);
            for (int y = 0; y < key.Height(); ++y)
                for (int x = 0; x < key.Width(); ++x)
                    key.Row24(y)[x] = kEffectKeyColor;
            MainPanel->EffectKeyColor = key.Row24(0)[0];
            TPxBitmap colour = img;
            colour.ConvertTo24Bit();
            colour.RemoveAlphaChannel();
            regions.DrawThrough(colour, key);
            MainPanel->ApplyAutoEffects(key, true);
            img = std::move(key);
        } else {
            MainPanel->EffectKeyColor = kEffectKeyColor;
            TPxBitmap out = img;
            MainPanel->ApplyAutoEffects(out, true);
            img = std::move(out);
        }
    } catch (...) {
    }
}

void TimgFrame::BntEdgeClick()
{
    try {
        if (Pic->IsEmpty())
            return;
        TEdgeSettings dialog(Settings(), Owner_ ? static_cast<QWidget *>(Owner_) : this);
        dialog.FromEditor = true;
        RunEditorDialog(dialog);
        if (!dialog.ApplyEffects)
            return;
        TPicProc &proc = Pic->Proc();
        const bool autoUndo = proc.AutoUndo();
        proc.SetAutoUndo(false);
        try {
            TBusyScope busy;
            proc.SaveUndo("EdgeEffects");
            TPicViewLock lock(*Pic);
            ApplyShadowAndWatermark(*Pic);
            Pic->ImageChange();
        } catch (...) {
        }
        proc.SetAutoUndo(autoUndo);
    } catch (...) {
    }
    UpdateStatusBar();
}

void TimgFrame::TbItem15Click()
{
    try {
        if (Pic->IsEmpty())
            return;
        TReflectionWin dialog(*this, Settings());
        RunEditorDialog(dialog);
    } catch (...) {
    }
}
