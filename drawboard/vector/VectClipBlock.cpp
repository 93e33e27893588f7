// The clipboard block of selected objects: a count, then each selected object's record
// (version 'B') with the PNG of a bitmap object right after it. No header, no compression.
#include <algorithm>

#include "drawboard/vector/VectLayer.h"
#include "drawboard/vector/VectRecord.h"

std::vector<uint8_t> TVectLayer::BuildClipboardBlock() const
{
    TVectBytesOut out;
    out.I32(int32_t(Selection_.size()));
    for (int slot : Order_) {
        if (!IsObjectSelected(slot))
            continue;
        const TPxVObject &o = Slots_[size_t(slot)].Rec;
        WriteVectRecord(out, o, slot);
        if (o.Kind == vokBITMAP)
            if (const TPxBitmap *b = BitmapAt(o.BitmapIndex)) {
                const std::vector<uint8_t> png = EncodePng(*b);
                out.Raw(png.data(), png.size());
            }
    }
    return std::move(out.Bytes);
}

bool TVectLayer::PasteClipboardBlock(const uint8_t *data, size_t size, int dx, int dy)
{
    std::vector<TPxVObject> objects;
    std::vector<std::unique_ptr<TPxBitmap>> images;
    try {
        TVectBytesIn in(data, size);
        const int32_t k = in.Count(1);
        const TLogFont font = Template_.LogFont.value_or(DefaultLogFont());
        std::vector<TVectImageSpan> spans;
        for (int32_t n = 0; n < k; ++n)
            ReadVectRecords(in, kPxvVersionLast, font, objects, &spans);
        // The block's pictures share one budget, judged from every header before any is
        // decoded: another program's block can ask for no more than that.
        if (!EmbeddedImagesFit(spans, MaxStoreBitmapPixels))
            return false;
        for (const TVectImageSpan &s : spans) {
            auto b = std::make_unique<TPxBitmap>();
            if (!DecodeEmbeddedImage(s.Data, s.Size, false, MaxStoreBitmapPixels, *b))
                return false;
            images.push_back(std::move(b));
        }
    } catch (const EVectRead &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }

    // The whole block was read: the pasted objects replace the selection.
    if (ObjAutoUndo)
        TakeUndoSnapshot();
    RemoveSelectedObjects();
    for (TPxVObject &rec : objects) {
        const int image = rec.BitmapIndex;
        rec.BitmapIndex = -1;
        const int slot = AddObject(rec);
        TPxVObject &o = Slots_[size_t(slot)].Rec;
        o.Offset(dx, dy);
        // Each picture of the block belongs to one object: it is taken over, not copied.
        if (o.Kind == vokBITMAP && image >= 0 && size_t(image) < images.size())
            o.BitmapIndex = FindOrAddBitmap(std::move(*images[size_t(image)]), ShareBitmaps);
        Selection_.push_back(slot);
    }
    Repaint();
    return true;
}
