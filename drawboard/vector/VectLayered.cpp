// The layered drawing of objects: each object is drawn into a layer of its own area (its
// box with room for pen, arrow heads and shadow), a second time in greys for its opacity,
// given its soft shadow, and blended onto the target. Smoothing draws the layer at two or
// three times the size and resamples it down.
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "drawboard/vector/VectCallout.h"
#include "drawboard/vector/VectGeometry.h"
#include "drawboard/vector/VectParallel.h"
#include "drawboard/vector/VectRender.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "platform/imaging/Filters.h"
#include "platform/imaging/Resample.h"
#include "platform/imaging/RowKernels.h"

namespace {

int Grey(int a)
{
    a = std::clamp(a, 0, 255);
    return a | (a << 8) | (a << 16);
}

bool EndsWithUpper(const std::string &s, const char *ext)
{
    const size_t n = std::strlen(ext);
    if (s.size() < n)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (std::toupper(static_cast<unsigned char>(s[s.size() - n + k])) != ext[k])
            return false;
    return true;
}

// The canvas area an object's drawing can reach, before clipping.
QRect ObjectArea(const TVectLayer &layer, const TPxVObject &o, const TVectDrawContext &ctx)
{
    TPxVRect r = CalloutRect(o);
    if (o.Kind == vokANGLE)
        for (const TPxVPoint &p : o.AnglePoints)
            if (p.x != kPxVUnsetPoint)
                ExtendRectToPoint(r, p.x, p.y);
    const double g = ctx.G() / std::max(1, ctx.Scale);
    const int l = ctx.LX(r.x1), t = ctx.LY(r.y1);
    const int rr = ctx.LX(PxSat32((long long)r.x2 + 1)), b = ctx.LY(PxSat32((long long)r.y2 + 1));
    TSoftShadow s;
    s.Radius = o.SoftShadow.Radius;
    s.OffsetX = o.SoftShadow.OffsetX;
    s.OffsetY = o.SoftShadow.OffsetY;
    long long m = 4 + (long long)std::ceil(std::max(1, o.PenWidth) * g) * 2;
    if (o.SoftShadow.Enabled)
        m += (long long)std::ceil(PxSoftShadowMargin(s) * g);
    if (PxVIsLineKind(o.Kind) && o.LineEnds)
        m += (long long)std::ceil((2.0 * std::max(1, o.PenWidth) + 23) * g);
    if (o.Kind == vokRULER || o.Kind == vokANGLE || o.Kind == vokTEXT)
        m += (long long)std::ceil(80 * g);
    (void)layer;
    const long long x1 = std::min(l, rr) - m, y1 = std::min(t, b) - m;
    const long long x2 = std::max(l, rr) + m, y2 = std::max(t, b) + m;
    return QRect(QPoint(PxSat32(x1), PxSat32(y1)), QPoint(PxSat32(x2), PxSat32(y2)));
}

// The target's pixels, taken once on the calling thread (scanLine() on a shared image
// would detach it), so that bands of rows can be blended from several threads.
struct TTargetRows {
    uchar *Bits;
    qsizetype Stride;
    int Width, Height;
    explicit TTargetRows(QImage &t) : Bits(t.bits()), Stride(t.bytesPerLine()), Width(t.width()), Height(t.height()) {}
    QRgb *Row(int y) const { return reinterpret_cast<QRgb *>(Bits + Stride * y); }
};

// Blends `layer` (with its alpha) over the target's rows [y0, y1) at `at`.
void BlendOnto(const TTargetRows &target, const TPxBitmap &layer, QPoint at, int y0, int y1)
{
    const TPxMask *a = layer.AlphaChannelPtr();
    const int tw = target.Width;
    const int x0 = std::max(0, -at.x()), x1 = std::min(layer.Width(), tw - at.x());
    const int ly0 = std::max({0, y0 - at.y(), -at.y()});
    const int ly1 = std::min({layer.Height(), y1 - at.y(), target.Height - at.y()});
    for (int y = ly0; y < ly1; ++y) {
        QRgb *row = target.Row(at.y() + y);
        const TRGB *src = layer.Row24(y);
        const uint8_t *ar = a ? a->Row(y) : nullptr;
        // Only the runs of visible pixels, found eight alpha bytes at a time.
        for (int x = x0; x < x1;) {
            if (ar) {
                x += pximaging::FirstNonZero(ar + x, x1 - x);
                if (x >= x1)
                    break;
            }
            for (; x < x1 && (!ar || ar[x] != 0); ++x) {
                const int tx = at.x() + x;
                const int al = ar ? ar[x] : 255;
                const QRgb d = row[tx];
                const int ia = 255 - al;
                row[tx] = qRgb((src[x].r * al + qRed(d) * ia + 127) / 255,
                               (src[x].g * al + qGreen(d) * ia + 127) / 255, (src[x].b * al + qBlue(d) * ia + 127) / 255);
            }
        }
    }
}

void BlendOnto(QImage &target, const TPxBitmap &layer, QPoint at)
{
    BlendOnto(TTargetRows(target), layer, at, 0, target.height());
}

// Shapes whose every stroke and fill is opaque plain painting in the pen or brush colour
// (a closed polyline's fill is ANDed onto its pen colour: not one of them).
bool OnePassShape(const TPxVObject &o)
{
    switch (o.Kind) {
    case vokLINE: case vokELLIPSE: case vokARC: return true;
    case vokBOX: return o.BoxMarker != kMemoBoxMarker;
    case vokPOLYLINE: return !o.PolylineClosed || o.BrushStyle != 0;
    default: return false;
    }
}

// A layer made and waiting to be blended.
struct TMadeLayer {
    bool Ok = true;      // false: the object failed, nothing of it is blended
    TPxBitmap Pixels;    // empty: nothing of it shows
    QPoint At;
};

struct TCompose {
    TVectLayer &Layer;
    QImage &Target;
    TVectDrawContext Base;

    QRect TargetRect;

    // The part of the target an object's layer covers.
    QRect Area(const TPxVObject &o) const
    {
        TVectDrawContext ctx = Base;
        ctx.Scale = 1;
        return ObjectArea(Layer, o, ctx).intersected(TargetRect);
    }

    // One object, one pass, through a layer; false when the drawing failed.
    bool Pass(int slot, int factor, int fillColor, int pass, int passCount, bool copyMode, bool partialMask)
    {
        TMadeLayer made = Make(slot, Area(*Layer.Obj(slot)), factor, fillColor, pass, passCount, copyMode, partialMask);
        if (made.Ok && !made.Pixels.Empty())
            BlendOnto(Target, made.Pixels, made.At);
        return made.Ok;
    }

    // The object's layer over `area`. Reads the target only in copy mode and for a
    // highlighter's background: otherwise it touches nothing but the object, and objects
    // can be made side by side.
    TMadeLayer Make(int slot, QRect area, int factor, int fillColor, int pass, int passCount, bool copyMode,
                    bool partialMask)
    {
        TPxVObject &o = *Layer.Obj(slot);
        TVectDrawContext ctx = Base;
        ctx.Scale = 1;
        TMadeLayer made;
        if (area.isEmpty())
            return made; // nothing of it shows
        const int f = copyMode ? 1 : factor;
        // Opaque shapes drawn with nothing but plain painting cover the same pixels in the
        // colour and the mask pass, the mask taking the object's grey wherever colour went:
        // one pass onto a transparent layer gives both (drawn pixels are those with alpha).
        const bool onePass = !copyMode && !o.HighlightLayer && !Base.SeparateMaskPass && OnePassShape(o);
        QImage color(area.size() * f, onePass ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        QImage mask;
        if (!onePass)
            mask = QImage(area.size() * f, QImage::Format_RGB32);
        if (onePass) {
            color.fill(Qt::transparent);
        } else if (copyMode) {
            color = Target.copy(area);
            mask.fill(qRgb(o.Alpha, o.Alpha, o.Alpha));
        } else {
            color.fill(PxColor(fillColor));
            mask.fill(Qt::black);
            if (o.HighlightLayer) {
                // The picture under the object, for the highlighter to darken.
                TPxVRect r{std::min(o.X1, o.X2), std::min(o.Y1, o.Y2), std::max(o.X1, o.X2), std::max(o.Y1, o.Y2)};
                const int c = o.Kind == vokPOLYLINE ? std::min(50, std::max(0, (o.PenWidth + 2) / 2)) : 0;
                const QRect under = QRect(QPoint(ctx.LX(r.x1 - c), ctx.LY(r.y1 - c)),
                                          QPoint(ctx.LX(r.x2 + c + 1) - 1, ctx.LY(r.y2 + c + 1) - 1))
                                        .intersected(area);
                if (!under.isEmpty()) {
                    QImage piece = Target.copy(under);
                    if (o.LineEnds == 2) {
                        TPxBitmap b = PxFromQImage(piece);
                        PxGaussianBlur(b, 3.2);
                        piece = PxToQImage(b).convertToFormat(QImage::Format_RGB32);
                    }
                    QPainter p(&color);
                    p.drawImage(QRect((under.topLeft() - area.topLeft()) * f, under.size() * f), piece);
                }
            }
        }
        ctx.Scale = f;
        ctx.OriginX = area.left() * f;
        ctx.OriginY = area.top() * f;
        // A polyline ANDs its colour onto the layer's fill, which is its own colour: a copy.
        ctx.CopyStrokes = ctx.CopyStrokes || onePass;
        bool drawn;
        {
            TGdiCanvas cc(color);
            cc.Painter().translate(-ctx.OriginX, -ctx.OriginY);
            drawn = DrawVectObject(cc, Layer, slot, ctx);
        }
        if (!drawn) { // culled, hidden, or failed: nothing of it is composed
            made.Ok = Base.ViewMode || !(o.Options & pxvoVisible);
            return made;
        }
        if (!copyMode && !onePass) {
            const int pen = o.PenColor, brush = o.BrushColor, label = o.LabelColor, border = o.TextBorderColor;
            o.PenColor = o.BrushColor = o.LabelColor = o.TextBorderColor = Grey(o.Alpha);
            TVectDrawContext mctx = ctx;
            mctx.MaskPass = true;
            {
                TGdiCanvas mc(mask);
                mc.Painter().translate(-ctx.OriginX, -ctx.OriginY);
                drawn = DrawVectObject(mc, Layer, slot, mctx);
            }
            o.PenColor = pen;
            o.BrushColor = brush;
            o.LabelColor = label;
            o.TextBorderColor = border;
            if (!drawn) {
                made.Ok = false;
                return made;
            }
        }
        const bool solidMemo = o.Kind == vokMEMO && o.BrushStyle == 0;
        const bool shadow = pass == 1 && o.SoftShadow.Enabled && !solidMemo && !copyMode;
        made.At = area.topLeft();
        if (onePass && !shadow && f > 1) {
            // Straight from the drawn layer to its size.
            made.Pixels = PxResampleDrawnLayer(reinterpret_cast<const uint32_t *>(color.constBits()),
                                               color.bytesPerLine() / 4, color.width(), color.height(),
                                               uint8_t(std::clamp(o.Alpha, 0, 255)), area.width(), area.height(),
                                               rfLanczos2);
            return made;
        }
        // Colour and opacity into one 24-bit layer in a single sweep. A copy of a target in
        // another format than RGB32 is read as the bitmap layer reads it.
        const bool rgb32 = color.format() == QImage::Format_RGB32 || onePass;
        TPxBitmap lb;
        if (!rgb32) {
            lb = PxFromQImage(color);
            if (lb.PixelFormat() != px24bit)
                lb.ConvertTo24Bit();
        } else if (!lb.AllocateForWriting(color.width(), color.height(), px24bit)) {
            made.Ok = false;
            return made;
        }
        TPxMask &alpha = lb.AlphaChannel(0);
        if (onePass) {
            const QColor fc = PxColor(fillColor); // what the two-pass layer is filled with
            const TRGB back = PxRGB(uint8_t(fc.red()), uint8_t(fc.green()), uint8_t(fc.blue()));
            const uint8_t grey = uint8_t(std::clamp(o.Alpha, 0, 255));
            for (int y = 0, ch = color.height(), cw = color.width(); y < ch; ++y) {
                const QRgb *cr = reinterpret_cast<const QRgb *>(color.constScanLine(y));
                TRGB *dr = lb.Row24(y);
                uint8_t *ar = alpha.Row(y);
                for (int x = 0; x < cw; ++x) {
                    const bool in = qAlpha(cr[x]) != 0;
                    dr[x] = in ? PxRGB(uint8_t(qRed(cr[x])), uint8_t(qGreen(cr[x])), uint8_t(qBlue(cr[x]))) : back;
                    ar[x] = in ? grey : 0;
                }
            }
        }
        for (int y = 0, mh = mask.height(), mw = mask.width(); y < mh; ++y) {
            const QRgb *cr = reinterpret_cast<const QRgb *>(color.constScanLine(y));
            const QRgb *mr = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
            TRGB *dr = lb.Row24(y);
            uint8_t *ar = alpha.Row(y);
            if (rgb32)
                for (int x = 0; x < mw; ++x)
                    dr[x] = PxRGB(uint8_t(qRed(cr[x])), uint8_t(qGreen(cr[x])), uint8_t(qBlue(cr[x])));
            for (int x = 0; x < mw; ++x)
                ar[x] = uint8_t(qRed(mr[x]));
        }
        alpha.SyncFull();
        if (shadow) {
            TSoftShadow s;
            s.Radius = o.SoftShadow.Radius * f;
            s.OffsetX = o.SoftShadow.OffsetX * f;
            s.OffsetY = o.SoftShadow.OffsetY * f;
            s.Color = TRGB{};
            s.Intensity = std::clamp(o.SoftShadow.Intensity, 0, 100);
            s.Adapt = false;
            s.ShadowOnly = passCount == 2;
            s.ObjectAlpha = partialMask ? 100 : 1;
            AddSoftShadow(lb, s);
        }
        if (f > 1)
            lb = PxResample(lb, area.width(), area.height(), rfLanczos2);
        made.Pixels = std::move(lb);
        return made;
    }
};

bool PointerIsSteep(const TPxVObject &o)
{
    for (int which = 0; which < 2; ++which) {
        if (!PointerShows(o, which))
            continue;
        TPxVPoint s, e;
        BasePoints(o, which, s, e);
        const TPxVPoint t = PointerTip(o, which);
        for (const TPxVPoint &b : {s, e}) {
            const long long dx = std::llabs((long long)t.x - b.x), dy = std::llabs((long long)t.y - b.y);
            if (dx && dy && 6 * std::min(dx, dy) < std::max(dx, dy))
                return true;
        }
    }
    return false;
}

bool AnyPointerShows(const TPxVObject &o) { return PointerShows(o, 0) || PointerShows(o, 1); }

} // namespace

namespace {

// The smoothing factor and the colour the layer is filled with, for an object that is not
// a memo's box.
void LayerParams(const TPxVObject &o, const TVectDrawContext &ctx, int &factor, int &fill)
{
    const bool memo = o.Kind == vokMEMO;
    bool super = true;
    if (ctx.Antialias && (memo || o.Kind == vokBITMAP || (o.Kind == vokPOLYLINE && o.HighlightLayer) ||
                          (o.Kind == vokBOX && (o.HighlightLayer || o.StyleText != "Round"))))
        super = false;
    factor = ctx.Antialias && super ? 2 : 1;
    fill = (super && (o.Kind == vokBOX || o.Kind == vokELLIPSE) && o.PenWidth == 0 && o.BrushStyle == 0) ? o.BrushColor
                                                                                                        : o.PenColor;
}

// A plain shape (no text, no bitmap, no highlighter) drawn in one pass: its layer depends on
// nothing but the object, so it can be made on another thread while others are made.
bool LayerStandsAlone(const TPxVObject &o)
{
    const bool shape = o.Kind == vokLINE || o.Kind == vokBOX || o.Kind == vokELLIPSE || o.Kind == vokARC ||
                       o.Kind == vokPOLYLINE;
    return shape && !o.HighlightLayer;
}

// Bounds of the layers made side by side: per object (a bigger one is made alone, with the
// imaging routines' own bands, so that many huge layers are never held at once) and per
// batch of layers waiting to be blended.
constexpr long long kAloneArea = 512 * 512;
constexpr int kBatchLayers = 1024;
constexpr long long kBatchArea = 4LL << 20;

} // namespace

bool RenderVectObjects(TGdiCanvas &c, TVectLayer &layer, const TVectDrawContext &ctx, QImage *target)
{
    bool all = true;
    const std::vector<int> order = layer.DrawOrder();
    if (!layer.LayeredDrawing || !target) {
        for (int slot : order) {
            const TPxVObject *o = layer.Obj(slot);
            const bool shown = o && (o->Options & pxvoVisible);
            if (!DrawVectObject(c, layer, slot, ctx) && shown && !ctx.ViewMode)
                all = false;
        }
        return all;
    }
    TCompose comp{layer, *target, ctx, target->rect()};
    const int threads = ctx.Threads > 0 ? ctx.Threads : std::max(1, QThread::idealThreadCount());
    struct TBatchItem {
        int Slot;
        QRect Area;
        int Factor, Fill;
        TMadeLayer Made;
        std::exception_ptr Error;
    };
    // An opaque, unshadowed, unsmoothed shape comes out of its layer exactly as drawn
    // straight (its mask is 255 wherever it drew): it skips the layer.
    auto straightOf = [&ctx](const TPxVObject &o) {
        const bool plainKind = o.Kind == vokLINE || o.Kind == vokBOX || o.Kind == vokELLIPSE || o.Kind == vokARC ||
                               o.Kind == vokRULER || o.Kind == vokANGLE || o.Kind == vokLINELABEL;
        return (plainKind || o.Kind == vokPOLYLINE) && !ctx.Antialias && o.Alpha >= 255 && !o.SoftShadow.Enabled &&
               !o.HighlightLayer;
    };
    std::vector<TBatchItem> batch;
    for (size_t next = 0; next < order.size();) {
        const int slot = order[next];
        TPxVObject &o = *layer.Obj(slot);
        const bool straight = straightOf(o);
        if (!straight && threads > 1 && LayerStandsAlone(o)) {
            // A run of such objects: their layers made side by side, then blended in the
            // drawing order, each thread taking a band of the target's rows.
            batch.clear();
            long long batchArea = 0;
            for (; next < order.size() && int(batch.size()) < kBatchLayers && batchArea < kBatchArea; ++next) {
                const TPxVObject &b = *layer.Obj(order[next]);
                if (straightOf(b) || !LayerStandsAlone(b))
                    break;
                const QRect area = comp.Area(b);
                const long long px = (long long)area.width() * area.height();
                if (px > kAloneArea && !batch.empty())
                    break;
                TBatchItem item{order[next], area, 1, 0, {}, {}};
                LayerParams(b, ctx, item.Factor, item.Fill);
                batch.push_back(std::move(item));
                batchArea += px;
                if (px > kAloneArea) {
                    ++next;
                    break;
                }
            }
            const bool alone = batch.size() == 1;
            auto make = [&](int k) {
                TBatchItem &it = batch[size_t(k)];
                try {
                    it.Made = comp.Make(it.Slot, it.Area, it.Factor, it.Fill, 1, 1, false, false);
                } catch (...) {
                    it.Error = std::current_exception();
                }
            };
            if (alone)
                make(0);
            else
                VectParallelFor(int(batch.size()), threads, make, false);
            // Up to the first object that threw, as drawing them one after the other would.
            size_t upto = 0;
            while (upto < batch.size() && !batch[upto].Error)
                ++upto;
            const TTargetRows rows(*target);
            auto blend = [&](int y0, int y1) {
                for (size_t k = 0; k < upto; ++k)
                    if (batch[k].Made.Ok && !batch[k].Made.Pixels.Empty())
                        BlendOnto(rows, batch[k].Made.Pixels, batch[k].Made.At, y0, y1);
            };
            const int bands = alone ? 1 : int(std::clamp<long long>(batchArea / 65536, 1, threads));
            if (bands == 1)
                blend(0, rows.Height);
            else
                VectParallelFor(bands, threads, [&](int b) {
                    blend(int((long long)rows.Height * b / bands), int((long long)rows.Height * (b + 1) / bands));
                }, true);
            for (size_t k = 0; k < upto; ++k)
                if (!batch[k].Made.Ok && (layer.Obj(batch[k].Slot)->Options & pxvoVisible))
                    all = false;
            if (upto < batch.size())
                std::rethrow_exception(batch[upto].Error);
            continue;
        }
        ++next;
        if (straight) {
            TVectDrawContext direct = ctx;
            direct.CopyStrokes = true;
            if (!DrawVectObject(c, layer, slot, direct) && !ctx.ViewMode && (o.Options & pxvoVisible))
                all = false;
            continue;
        }
        const uint8_t brushStyle = o.BrushStyle;
        const TPxVSoftShadow shadow = o.SoftShadow;
        bool ok = true;
        if (o.Kind == vokMEMO && o.BrushStyle == 0) {
            // The memo's box, frame and pointers first, with its shadow.
            const uint8_t kind = o.Kind;
            const int pen = o.PenColor, marker = o.BoxMarker;
            o.Kind = vokBOX;
            o.PenColor = o.TextBorderColor;
            o.BoxMarker = kMemoBoxMarker;
            int f = 1;
            if (ctx.Antialias) {
                f = PointerIsSteep(o) ? 3 : 2;
                if (!AnyPointerShows(o) && o.StyleText != "Round")
                    f = 1;
            }
            ok = comp.Pass(slot, f, o.PenWidth != 0 ? o.PenColor : o.BrushColor, 1, 1, false, false);
            o.Kind = kind;
            o.PenColor = pen;
            o.BoxMarker = marker;
            o.BrushStyle = 1;
            o.SoftShadow.Enabled = false;
        }
        const bool memo = o.Kind == vokMEMO;
        int passes = 1;
        if (memo && o.BrushStyle == 1 && o.SoftShadow.Enabled)
            passes = 2;
        const bool bmpHas = o.Kind == vokBITMAP && layer.BitmapAt(o.BitmapIndex);
        if (bmpHas && o.SoftShadow.Enabled && o.Alpha == 255 &&
            (o.HighlightLayer || EndsWithUpper(o.StyleText, ".PNG") || EndsWithUpper(o.StyleText, ".GIF") ||
             EndsWithUpper(o.StyleText, ".WMF") || EndsWithUpper(o.StyleText, ".EMF")))
            passes = 2;
        const bool partial = o.Kind == vokBITMAP && o.SoftShadow.Enabled && o.Alpha > 100 && o.Alpha < 255;
        for (int p = 1; p <= passes && ok; ++p) {
            const bool copy = (memo && passes == 1) || p == 2;
            int f, fill;
            LayerParams(o, ctx, f, fill);
            ok = comp.Pass(slot, f, fill, p, passes, copy, partial);
        }
        o.BrushStyle = brushStyle;
        o.SoftShadow = shadow;
        if (!ok && (o.Options & pxvoVisible))
            all = false;
    }
    return all;
}
