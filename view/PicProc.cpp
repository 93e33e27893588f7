#include "view/PicProc.h"

#include "platform/bitmap/qt/PxBitmapQt.h"
#include "platform/imaging/ColorOps.h"
#include "platform/imaging/Geometry.h"
#include "platform/imaging/Resample.h"
#include "view/PicView.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>

namespace {

TRGB ToRGB(const QColor &c) { return PxRGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

// Copies the pixels of rows and columns of src at (sx, sy) into dst at (0, 0), same format.
void CopyBlock(const TPxBitmap &src, int sx, int sy, TPxBitmap &dst)
{
    const int bits = src.BitCount();
    for (int y = 0; y < dst.Height(); ++y) {
        if (bits >= 8) {
            const size_t bpp = size_t(bits / 8);
            std::memcpy(dst.Scanline(y), src.Scanline(sy + y) + size_t(sx) * bpp,
                        size_t(dst.Width()) * bpp);
        } else {
            for (int x = 0; x < dst.Width(); ++x)
                dst.SetPixel(x, y, src.GetPixel(sx + x, sy + y));
        }
    }
    if (const TPxMask *a = src.AlphaChannelPtr()) {
        TPxMask &d = dst.AlphaChannel();
        for (int y = 0; y < dst.Height(); ++y)
            std::memcpy(d.Row(y), a->Row(sy + y) + sx, size_t(dst.Width()));
        d.SyncFull();
    }
}

} // namespace

TPicProc::TPicProc(TPicView &view) : View_(view) {}

void TPicProc::SetUndoLimit(int limit)
{
    Undo_.SetLimit(limit);
    Redo_.SetLimit(limit);
}

bool TPicProc::SaveUndo(const std::string &caption)
{
    const TPxBitmap &b = View_.Bitmap();
    if (b.Width() < 2 || b.Height() < 2)
        return false;
    if (!Undo_.Push(b, caption))
        return false;
    Redo_.Clear();
    return true;
}

bool TPicProc::SaveRedo(const std::string &caption)
{
    const TPxBitmap &b = View_.Bitmap();
    if (b.Width() < 2 || b.Height() < 2)
        return false;
    return Redo_.Push(b, caption);
}

bool TPicProc::Undo()
{
    if (Undo_.Empty())
        return false;
    const std::string caption = Undo_.Caption(0);
    TPxBitmap prev;
    if (!Undo_.Get(0, prev))
        return false;
    Redo_.Push(View_.Bitmap(), caption);
    Undo_.DropNewest();
    View_.SetBitmap(std::move(prev));
    return true;
}

bool TPicProc::Redo()
{
    if (Redo_.Empty())
        return false;
    const std::string caption = Redo_.Caption(0);
    TPxBitmap next;
    if (!Redo_.Get(0, next))
        return false;
    Undo_.Push(View_.Bitmap(), caption);
    Redo_.DropNewest();
    View_.SetBitmap(std::move(next));
    return true;
}

void TPicProc::AutoStep(const char *caption)
{
    if (AutoUndo_)
        SaveUndo(caption);
}

bool TPicProc::SelCopyToBitmap(TPxBitmap &out) const
{
    const TPxBitmap &src = View_.Bitmap();
    if (src.Empty())
        return false;
    const TPicSelection &sel = View_.Selection();
    int x1 = 0, y1 = 0, x2 = src.Width() - 1, y2 = src.Height() - 1;
    if (sel.Selected()) {
        x1 = sel.SelX1();
        y1 = sel.SelY1();
        x2 = sel.SelX2();
        y2 = sel.SelY2();
    }
    TPxBitmap r;
    if (!r.Allocate(x2 - x1 + 1, y2 - y1 + 1, src.PixelFormat()))
        return false;
    r.Palette = src.Palette;
    CopyBlock(src, x1, y1, r);
    if (sel.Selected() && sel.Shape() != ssRect) {
        const TRGB bg = ToRGB(View_.BackgroundColor());
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x)
                if (!sel.Contains(x1 + x, y1 + y))
                    r.SetPixel(x, y, bg);
    }
    out = std::move(r);
    return true;
}

bool TPicProc::CropSel()
{
    if (!View_.Selected())
        return false;
    TPxBitmap r;
    if (!SelCopyToBitmap(r))
        return false;
    AutoStep("Crop");
    View_.Deselect();
    View_.SetBitmap(std::move(r));
    return true;
}

bool TPicProc::ClearSel()
{
    TPxBitmap &b = View_.Bitmap();
    const TPicSelection &sel = View_.Selection();
    if (!sel.Selected() || b.Empty())
        return false;
    AutoStep("ClearSel");
    const TRGB bg = ToRGB(View_.BackgroundColor());
    for (int y = sel.SelY1(); y <= sel.SelY2(); ++y) {
        if (b.PixelFormat() == px24bit) {
            TRGB *row = b.Row24(y);
            for (int x = sel.SelX1(); x <= sel.SelX2(); ++x)
                if (sel.Contains(x, y))
                    row[x] = bg;
        } else {
            for (int x = sel.SelX1(); x <= sel.SelX2(); ++x)
                if (sel.Contains(x, y))
                    b.SetPixel(x, y, bg);
        }
    }
    View_.ImageChange();
    return true;
}

void TPicProc::FlipHorizontal()
{
    if (View_.Bitmap().Empty())
        return;
    AutoStep("Flip");
    View_.Deselect();
    View_.Bitmap().FlipHorizontal();
    View_.ImageChange();
}

void TPicProc::FlipVertical()
{
    if (View_.Bitmap().Empty())
        return;
    AutoStep("Flip");
    View_.Deselect();
    View_.Bitmap().FlipVertical();
    View_.ImageChange();
}

void TPicProc::RotateQuarters(int quarters)
{
    if (View_.Bitmap().Empty() || quarters % 4 == 0)
        return;
    AutoStep("Rotate");
    View_.Deselect();
    TPxBitmap b = View_.Bitmap();
    b.RotateQuarters(quarters);
    View_.SetBitmap(std::move(b));
}

bool TPicProc::SelCopyToClip() const
{
    TPxBitmap b;
    if (!SelCopyToBitmap(b))
        return false;
    const QImage img = PxToQImage(b);
    if (img.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(img);
    return true;
}

bool TPicProc::PasteFromClipboard()
{
    const QImage img = QGuiApplication::clipboard()->image();
    if (img.isNull())
        return false;
    TPxBitmap b = PxFromQImage(img);
    if (b.Empty())
        return false;
    AutoStep("Paste");
    View_.Deselect();
    View_.SetBitmap(std::move(b));
    return true;
}

void TPicProc::Rotate(double angle, TRGB background, TRotateQuality quality)
{
    if (View_.Bitmap().Empty())
        return;
    TPxBitmap r = PxRotate(View_.Bitmap(), angle, background, quality);
    if (r.Empty())
        return;
    AutoStep("Rotate");
    View_.Deselect();
    View_.SetBitmap(std::move(r));
}

bool TPicProc::Resample(int width, int height, TResampleFilter filter)
{
    if (View_.Bitmap().Empty() || width < 1 || height < 1)
        return false;
    TPxBitmap r = PxResample(View_.Bitmap(), width, height, filter);
    if (r.Empty())
        return false;
    AutoStep("Resample");
    View_.Deselect();
    View_.SetBitmap(std::move(r));
    return true;
}

bool TPicProc::ImageResize(int width, int height, TPxAlign align, TRGB fill)
{
    if (View_.Bitmap().Empty() || width < 1 || height < 1)
        return false;
    TPxBitmap r = View_.Bitmap();
    if (!::ImageResize(r, width, height, align, fill))
        return false;
    AutoStep("ImageResize");
    View_.Deselect();
    View_.SetBitmap(std::move(r));
    return true;
}

bool TPicProc::ApplyToSelection(const std::string &caption, const std::function<void(TPxBitmap &)> &op)
{
    TPxBitmap *b = BeginImageProcessing(caption);
    if (!b)
        return false;
    op(*b);
    EndImageProcessing();
    return true;
}

void TPicProc::ConvertToGray()
{
    ApplyToSelection("ConvertToGray", [](TPxBitmap &b) { PxConvertToGray(b); });
}

void TPicProc::Negative()
{
    ApplyToSelection("Negative", [](TPxBitmap &b) { PxNegative(b); });
}

void TPicProc::SetPicture(const TPxBitmap &bmp, const std::string &caption)
{
    AutoStep(caption.c_str());
    View_.SetBitmap(bmp);
}

TPxBitmap *TPicProc::BeginImageProcessing(const std::string &caption)
{
    TPxBitmap &b = View_.Bitmap();
    if (b.Empty())
        return nullptr;
    if (AutoUndo_)
        SaveUndo(caption);
    Processing_ = true;
    const TPicSelection &sel = View_.Selection();
    if (sel.Selected()) {
        ProcRect_ = QRect(QPoint(sel.SelX1(), sel.SelY1()), QPoint(sel.SelX2(), sel.SelY2()));
        Work_ = TPxBitmap();
        if (!Work_.Allocate(ProcRect_.width(), ProcRect_.height(), b.PixelFormat())) {
            Processing_ = false;
            return nullptr;
        }
        Work_.Palette = b.Palette;
        CopyBlock(b, ProcRect_.x(), ProcRect_.y(), Work_);
        WorkIsCopy_ = true;
        return &Work_;
    }
    ProcRect_ = QRect(0, 0, b.Width(), b.Height());
    WorkIsCopy_ = false;
    return &b;
}

void TPicProc::EndImageProcessing()
{
    if (!Processing_)
        return;
    Processing_ = false;
    if (WorkIsCopy_) {
        TPxBitmap &b = View_.Bitmap();
        const TPicSelection &sel = View_.Selection();
        if (Work_.Width() == ProcRect_.width() && Work_.Height() == ProcRect_.height()) {
            if (Work_.PixelFormat() != b.PixelFormat())
                Work_.ConvertTo(b.PixelFormat());
            const bool same = Work_.PixelFormat() == b.PixelFormat() && b.PixelFormat() == px24bit;
            for (int y = 0; y < Work_.Height(); ++y) {
                const int by = ProcRect_.y() + y;
                for (int x = 0; x < Work_.Width(); ++x) {
                    const int bx = ProcRect_.x() + x;
                    if (!sel.Contains(bx, by))
                        continue;
                    if (same)
                        b.Row24(by)[bx] = Work_.Row24(y)[x];
                    else
                        b.SetPixel(bx, by, Work_.GetPixel(x, y));
                }
            }
            if (const TPxMask *wa = Work_.AlphaChannelPtr(); wa && b.HasAlphaChannel()) {
                TPxMask &ba = *b.AlphaChannelPtr();
                for (int y = 0; y < Work_.Height(); ++y)
                    for (int x = 0; x < Work_.Width(); ++x)
                        if (sel.Contains(ProcRect_.x() + x, ProcRect_.y() + y))
                            ba.At(ProcRect_.x() + x, ProcRect_.y() + y) = wa->At(x, y);
                ba.SyncFull();
            }
        }
        Work_ = TPxBitmap();
        WorkIsCopy_ = false;
    }
    View_.ImageChange();
}
