// The object store: the whole layer (measure scale, shared bitmaps, every object in
// drawing order) as "PXV" bytes, written at version 'B' and read from '1' to 'B'.
#include <zlib.h>

#include <cstring>

#include "drawboard/vector/VectLayer.h"
#include "drawboard/vector/VectRecord.h"
#include "formats/ByteOrder.h"
#include "formats/PicIO.h"

namespace {

// Inflated object blocks larger than this are refused (a real one holds a few MB).
constexpr size_t kMaxObjectBlock = size_t(1) << 30;

std::vector<uint8_t> Deflate(const std::vector<uint8_t> &in)
{
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK)
        throw std::bad_alloc();
    std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())));
    z.next_in = const_cast<Bytef *>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::bad_alloc();
    return out;
}

// Inflates one zlib stream from `p`, refusing one that gives more than `most` bytes; `used`
// gets the compressed bytes it took.
bool Inflate(const uint8_t *p, size_t size, std::vector<uint8_t> &out, size_t &used, size_t most)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef *>(p);
    z.avail_in = uInt(std::min<size_t>(size, UINT32_MAX));
    out.clear();
    uint8_t buf[65536];
    int rc;
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const size_t got = sizeof buf - z.avail_out;
        if (out.size() + got > most) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), buf, buf + got);
        if (rc == Z_OK && got == 0 && z.avail_in == 0)
            break; // cut short: no more input and no end
    } while (rc != Z_STREAM_END);
    used = size_t(z.total_in);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

} // namespace

// Everything a store holds, read whole before the layer is touched.
struct TVectStoreReader {
    double Scale = 1.0;
    std::vector<std::unique_ptr<TPxBitmap>> Bitmaps;
    std::vector<TPxVObject> Objects;
    size_t Used = 0;

    static bool Parse(const uint8_t *data, size_t size, const TLogFont &font, TVectStoreReader &r)
    {
        try {
            TVectBytesIn in(data, size);
            char sig[3];
            in.Raw(sig, 3);
            const uint8_t v = in.U8();
            if (std::memcmp(sig, "PXV", 3) != 0 || v < kPxvVersionFirst || v > kPxvVersionLast)
                return false;
            in.I32(); // block length: not relied on
            r.Scale = v == '1' ? double(in.I32()) : in.F64();
            const int32_t n = in.Count(4);
            // First every entry is located, then the pictures are judged together from their
            // headers, and only then decoded.
            std::vector<TVectImageSpan> spans;
            std::vector<int32_t> entryOf;
            const bool bmp = v <= '2';
            for (int32_t k = 0; k < n; ++k) {
                const int32_t count = in.I32();
                if (count <= 0)
                    continue;
                size_t len;
                if (bmp) {
                    if (in.Left() < 14 || in.Pos()[0] != 'B' || in.Pos()[1] != 'M')
                        return false;
                    len = pxbytes::LE32(in.Pos() + 2);
                    if (len < 26 || len > in.Left())
                        return false;
                } else {
                    len = PngImageLength(in.Pos(), in.Left());
                    if (len == 0)
                        return false;
                }
                TVectImageSpan span{in.Pos(), len, bmp};
                in.Skip(len);
                if (v >= '7' && v <= '<') {
                    const int32_t l = in.Count(1);
                    span.Alpha = in.Pos();
                    span.AlphaSize = size_t(l);
                    in.Skip(size_t(l));
                }
                spans.push_back(span);
                entryOf.push_back(k);
            }
            if (!EmbeddedImagesFit(spans, TVectLayer::MaxStoreBitmapPixels))
                return false;
            r.Bitmaps.resize(size_t(n));
            for (size_t i = 0; i < spans.size(); ++i) {
                const TVectImageSpan &span = spans[i];
                auto b = std::make_unique<TPxBitmap>();
                if (!DecodeEmbeddedImage(span.Data, span.Size, span.Bmp, TVectLayer::MaxStoreBitmapPixels, *b))
                    return false;
                if (span.Alpha) {
                    const size_t w = size_t(b->Width()), h = size_t(b->Height());
                    std::vector<uint8_t> alpha;
                    size_t used;
                    // A plane longer than its picture's rows (even padded to four bytes) is no
                    // plane of it.
                    if (!Inflate(span.Alpha, span.AlphaSize, alpha, used, (w + 3) / 4 * 4 * h) ||
                        alpha.size() < w * h)
                        return false;
                    TPxMask &m = b->AlphaChannel();
                    // Rows run from the last to the first.
                    for (size_t y = 0; y < h; ++y)
                        std::memcpy(m.Row(int(h - 1 - y)), alpha.data() + y * w, w);
                    m.SyncFull();
                }
                r.Bitmaps[size_t(entryOf[i])] = std::move(b);
            }
            std::vector<uint8_t> block;
            size_t used;
            if (!Inflate(in.Pos(), in.Left(), block, used, kMaxObjectBlock))
                return false;
            r.Used = size_t(in.Pos() - data) + used;
            TVectBytesIn body(block.data(), block.size());
            const int32_t count = body.Count(1);
            for (int32_t k = 0; k < count; ++k)
                ReadVectRecords(body, v, font, r.Objects);
            return true;
        } catch (const EVectRead &) {
            return false;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
};

void TVectLayer::WriteObjectRecord(TPxStream &stream, int i) const
{
    TVectBytesOut out;
    if (i == kPxVAll) {
        for (int slot : Order_)
            if (Slots_[size_t(slot)].Rec.Kind != vokNONE)
                WriteVectRecord(out, Slots_[size_t(slot)].Rec, slot);
    } else if (i >= 0 || i == kPxVLastSlot) {
        const TPxVObject *o = Obj(i);
        if (o && o->Kind != vokNONE)
            WriteVectRecord(out, *o, i == kPxVLastSlot ? SlotCount() - 1 : i);
    }
    stream.WriteBuffer(out.Bytes.data(), int64_t(out.Bytes.size()));
}

std::vector<uint8_t> TVectLayer::SaveObjectsToBytes()
{
    CompactBitmaps();
    TVectBytesOut out;
    out.Raw("PXVB", 4);
    out.I32(0);
    out.F64(MeasureScale_);
    out.I32(int32_t(Bitmaps_.size()));
    for (size_t k = 0; k < Bitmaps_.size(); ++k) {
        const int count = Bitmaps_[k].Count - (Template_.BitmapIndex == int(k) ? 1 : 0);
        std::vector<uint8_t> png;
        if (count > 0)
            png = EncodePng(*Bitmaps_[k].Bmp);
        // An image that cannot be encoded is written as an entry without image.
        out.I32(png.empty() ? 0 : count);
        out.Raw(png.data(), png.size());
    }
    TVectBytesOut body;
    int32_t n = 0;
    for (int slot : Order_)
        if (Slots_[size_t(slot)].Rec.Kind != vokNONE)
            ++n;
    body.I32(n);
    for (int slot : Order_)
        if (Slots_[size_t(slot)].Rec.Kind != vokNONE)
            WriteVectRecord(body, Slots_[size_t(slot)].Rec, slot);
    const std::vector<uint8_t> z = Deflate(body.Bytes);
    out.Raw(z.data(), z.size());
    pxbytes::Put32(out.Bytes.data() + 4, uint32_t(out.Bytes.size()));
    return std::move(out.Bytes);
}

void TVectLayer::SaveObjectsToStream(TPxStream &stream)
{
    const std::vector<uint8_t> bytes = SaveObjectsToBytes();
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

bool TVectLayer::LoadObjectsFromBytes(const uint8_t *data, size_t size, size_t *used)
{
    TVectStoreReader r;
    TLogFont font = Template_.LogFont.value_or(DefaultLogFont());
    if (!TVectStoreReader::Parse(data, size, font, r))
        return false;
    if (used)
        *used = r.Used;

    // Everything was read: now the layer is replaced.
    std::unique_ptr<TPxBitmap> templateBmp;
    if (const TPxBitmap *b = BitmapAt(Template_.BitmapIndex))
        templateBmp = std::make_unique<TPxBitmap>(*b);
    const bool autoUndo = ObjAutoUndo;
    ObjAutoUndo = false;
    RemoveAllObjects();
    ObjAutoUndo = autoUndo;
    MeasureScale_ = r.Scale;

    const bool share = ShareBitmaps;
    ShareBitmaps = true;
    Bitmaps_.clear();
    Template_.BitmapIndex = -1;
    for (auto &b : r.Bitmaps)
        Bitmaps_.push_back({std::move(b), 0});
    for (const TPxVObject &o : r.Objects)
        AddObject(o);
    // Entries no object took are dropped, so that they are not kept without owner.
    for (TBitmapEntry &e : Bitmaps_)
        if (e.Count == 0)
            e.Bmp.reset();
    ShareBitmaps = share;
    if (templateBmp)
        SetObjectBitmap(kPxVTemplate, templateBmp.get());
    Repaint();
    return true;
}

bool TVectLayer::LoadObjectsFromStream(TPxStream &stream)
{
    const int64_t start = stream.Position();
    const int64_t left = stream.Size() - start;
    if (left <= 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(left));
    if (stream.Read(bytes.data(), left) != left) {
        stream.SetPosition(start);
        return false;
    }
    size_t used = 0;
    if (!LoadObjectsFromBytes(bytes.data(), bytes.size(), &used)) {
        stream.SetPosition(start);
        return false;
    }
    // The position ends after the store's zlib stream.
    stream.SetPosition(start + int64_t(used));
    return true;
}
