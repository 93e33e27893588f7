// The object store: exact bytes, round trips, old versions and damaged input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>

#include "VectTestUtil.h"
#include "drawboard/vector/VectLayer.h"
#include "drawboard/vector/VectRecord.h"
#include "formats/ByteOrder.h"
#include "formats/PicIO.h"

namespace {

// Little-endian bytes by hand, field by field.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes &u8(uint8_t v) { b.push_back(v); return *this; }
    Bytes &i32(int32_t v) { for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k))); return *this; }
    Bytes &f64(double v) { uint64_t u; std::memcpy(&u, &v, 8); for (int k = 0; k < 8; ++k) b.push_back(uint8_t(u >> (8 * k))); return *this; }
    Bytes &str(const std::string &s) { i32(int32_t(s.size())); b.insert(b.end(), s.begin(), s.end()); return *this; }
    Bytes &raw(const std::vector<uint8_t> &v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
};

std::vector<uint8_t> Zip(const std::vector<uint8_t> &in)
{
    uLongf n = compressBound(uLong(in.size()));
    std::vector<uint8_t> out(n);
    compress2(out.data(), &n, in.data(), uLong(in.size()), 6);
    out.resize(n);
    return out;
}

std::vector<uint8_t> Unzip(const uint8_t *p, size_t size)
{
    std::vector<uint8_t> out(1 << 22);
    uLongf n = uLongf(out.size());
    uLong srcLen = uLong(size);
    EXPECT_EQ(uncompress2(out.data(), &n, p, &srcLen), Z_OK);
    out.resize(n);
    return out;
}

std::vector<uint8_t> RecordOf(const TPxVObject &o, int slot)
{
    TVectBytesOut out;
    WriteVectRecord(out, o, slot);
    return out.Bytes;
}

std::vector<uint8_t> FontBytes(const TLogFont &f)
{
    std::vector<uint8_t> v(60);
    f.ToBytes(v.data());
    return v;
}

// The header of a record as a hand-written table of its fields in order.
Bytes Head(int slot, const TPxVObject &o)
{
    Bytes h;
    h.i32(slot).i32(o.X1).i32(o.Y1).i32(o.X2).i32(o.Y2).u8(o.Kind);
    h.u8(o.SoftShadow.Enabled).f64(o.SoftShadow.Radius).i32(o.SoftShadow.OffsetX).i32(o.SoftShadow.OffsetY).i32(o.SoftShadow.Intensity);
    h.str(o.StyleText).i32(o.BoxMarker);
    h.i32(o.PenColor).u8(o.PenStyle).i32(o.PenWidth);
    h.i32(o.BrushColor).u8(o.BrushStyle).u8(o.Options).i32(o.Alpha).u8(o.HighlightLayer);
    if (o.Kind == vokLINELABEL)
        h.i32(o.LabelColor).u8(o.LabelByte1).u8(o.LabelByte2);
    h.u8(o.SpareByte).u8(o.LineEnds).i32(o.SpareInt1).i32(o.SpareInt2);
    return h;
}

void ExpectSameObject(const TPxVObject &a, const TPxVObject &b)
{
    EXPECT_EQ(a.X1, b.X1); EXPECT_EQ(a.Y1, b.Y1); EXPECT_EQ(a.X2, b.X2); EXPECT_EQ(a.Y2, b.Y2);
    EXPECT_EQ(a.Kind, b.Kind); EXPECT_EQ(a.Alpha, b.Alpha); EXPECT_EQ(a.SoftShadow, b.SoftShadow);
    EXPECT_EQ(a.StyleText, b.StyleText); EXPECT_EQ(a.BoxMarker, b.BoxMarker);
    EXPECT_EQ(a.PenColor, b.PenColor); EXPECT_EQ(a.PenStyle, b.PenStyle); EXPECT_EQ(a.PenWidth, b.PenWidth);
    EXPECT_EQ(a.BrushColor, b.BrushColor); EXPECT_EQ(a.BrushStyle, b.BrushStyle); EXPECT_EQ(a.Options, b.Options);
    EXPECT_EQ(a.HighlightLayer, b.HighlightLayer); EXPECT_EQ(a.SpareByte, b.SpareByte); EXPECT_EQ(a.LineEnds, b.LineEnds);
    EXPECT_EQ(a.SpareInt1, b.SpareInt1); EXPECT_EQ(a.SpareInt2, b.SpareInt2);
    switch (a.Kind) {
    case vokARC: EXPECT_EQ(a.ArcStart, b.ArcStart); EXPECT_EQ(a.ArcEnd, b.ArcEnd); break;
    case vokBITMAP: EXPECT_EQ(a.BitmapFrame, b.BitmapFrame); break;
    case vokLINELABEL:
        EXPECT_EQ(a.LabelColor, b.LabelColor); EXPECT_EQ(a.LabelByte1, b.LabelByte1); EXPECT_EQ(a.LabelByte2, b.LabelByte2);
        [[fallthrough]];
    case vokTEXT:
        EXPECT_EQ(a.TextAlign, b.TextAlign); EXPECT_EQ(a.TextAutoSize, b.TextAutoSize); EXPECT_EQ(a.Text, b.Text);
        EXPECT_EQ(a.LogFont, b.LogFont); EXPECT_EQ(a.CurvePoints, b.CurvePoints); EXPECT_EQ(a.CurveCharAngle, b.CurveCharAngle);
        break;
    case vokMEMO:
        EXPECT_EQ(a.Text, b.Text); EXPECT_EQ(a.LogFont, b.LogFont); EXPECT_EQ(a.CharFormatIndex, b.CharFormatIndex);
        EXPECT_EQ(a.CharFormats, b.CharFormats); EXPECT_EQ(a.UniformFormat, b.UniformFormat); EXPECT_EQ(a.TextAutoSize, b.TextAutoSize);
        EXPECT_EQ(a.LineSpacing, b.LineSpacing); EXPECT_EQ(a.TextBorderColor, b.TextBorderColor); EXPECT_EQ(a.TextBorderStyle, b.TextBorderStyle);
        EXPECT_EQ(a.TextAlign, b.TextAlign); EXPECT_EQ(a.FixedCharHeight, b.FixedCharHeight);
        EXPECT_EQ(a.TailX, b.TailX); EXPECT_EQ(a.TailY, b.TailY); EXPECT_EQ(a.TailSide, b.TailSide);
        EXPECT_EQ(a.TailBaseFrom, b.TailBaseFrom); EXPECT_EQ(a.TailBaseTo, b.TailBaseTo); EXPECT_EQ(a.TailBaseFixed, b.TailBaseFixed);
        EXPECT_EQ(a.Tail2Enabled, b.Tail2Enabled); EXPECT_EQ(a.Tail2X, b.Tail2X); EXPECT_EQ(a.Tail2Y, b.Tail2Y); EXPECT_EQ(a.Tail2Side, b.Tail2Side);
        EXPECT_EQ(a.Tail2BaseFrom, b.Tail2BaseFrom); EXPECT_EQ(a.Tail2BaseTo, b.Tail2BaseTo); EXPECT_EQ(a.Tail2BaseFixed, b.Tail2BaseFixed);
        break;
    case vokRULER: EXPECT_EQ(a.RulerUnit, b.RulerUnit); EXPECT_EQ(a.RulerType, b.RulerType); EXPECT_EQ(a.LogFont, b.LogFont); break;
    case vokPOLYLINE: EXPECT_EQ(a.Points, b.Points); EXPECT_EQ(a.PointsBox, b.PointsBox); EXPECT_EQ(a.PolylineClosed, b.PolylineClosed); break;
    case vokANGLE: EXPECT_EQ(a.AnglePoints, b.AnglePoints); break;
    default: break;
    }
}

// Offsets of the PNG images a store carries in its bitmap table.
std::vector<std::pair<size_t, size_t>> TablePngs(const std::vector<uint8_t> &s)
{
    std::vector<std::pair<size_t, size_t>> out;
    const int32_t n = int32_t(pxbytes::LE32(s.data() + 16));
    size_t pos = 20;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t count = int32_t(pxbytes::LE32(s.data() + pos));
        pos += 4;
        if (count > 0) {
            const size_t len = PngImageLength(s.data() + pos, s.size() - pos);
            out.push_back({pos, len});
            pos += len;
        }
    }
    return out;
}

std::string Layout(const TVectLayer &l)
{
    // A short fingerprint of what a layer holds, to see that a refused read changed nothing.
    std::string s = std::to_string(l.SlotCount()) + "/" + std::to_string(l.ObjectCount()) + "/" +
                    std::to_string(l.BitmapTableSize()) + "/" + std::to_string(l.MeasureScale());
    for (int slot : l.DrawOrder())
        s += "," + std::to_string(l.Obj(slot)->Kind) + ":" + std::to_string(l.Obj(slot)->X1);
    return s;
}

} // namespace

TEST(VectStore, EmptyLayerBytes)
{
    TVectLayer l;
    const std::vector<uint8_t> s = l.SaveObjectsToBytes();
    ASSERT_GE(s.size(), 24u);
    EXPECT_EQ(std::string(s.begin(), s.begin() + 4), "PXVB");
    EXPECT_EQ(pxbytes::LE32(s.data() + 4), s.size());
    double scale;
    std::memcpy(&scale, s.data() + 8, 8);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(pxbytes::LE32(s.data() + 16), 1u); // the template's icon entry
    EXPECT_EQ(pxbytes::LE32(s.data() + 20), 0u); // count 0 and no image
    EXPECT_EQ(Unzip(s.data() + 24, s.size() - 24), Bytes().i32(0).b);
}

TEST(VectStore, RecordBytesByKind)
{
    TVectLayer l;
    const std::vector<int> made = AddEveryKind(l);
    for (int slot : made) {
        const TPxVObject &o = *l.Obj(slot);
        Bytes want = Head(slot, o);
        const TLogFont f = *o.LogFont;
        switch (o.Kind) {
        case vokARC: want.f64(0.25).f64(2.5); break;
        case vokBITMAP: want.i32(o.BitmapIndex).u8(1); break;
        case vokTEXT:
        case vokLINELABEL:
            want.u8(2).u8(1).str("中文 Test").u8(1).raw(FontBytes(f)).i32(3);
            want.f64(0.0).f64(0.5).f64(0.5).f64(0.25).f64(1.0).f64(0.75).i32(450);
            break;
        case vokMEMO:
            want.str("中文 Test").u8(1).raw(FontBytes(f));
            for (int k = 0; k < 11; ++k)
                want.i32(k == 3 ? 1 : 0);
            want.i32(2);
            for (uint8_t seed : {1, 2}) {
                const TPxCharFormatRec r = TestFormat(seed);
                want.raw(std::vector<uint8_t>(r.Bytes.begin(), r.Bytes.end()));
            }
            want.u8(0).u8(1).i32(3).i32(0x0F0F0F).u8(5).u8(2).i32(14);
            want.i32(150).i32(90).i32(2).f64(12.5).f64(33.25).u8(1).u8(0);
            want.i32(-20).i32(7).i32(3).f64(41).f64(52).u8(1);
            break;
        case vokRULER: want.u8(pxuCENTIMETERS).u8(1).u8(1).raw(FontBytes(f)); break;
        case vokPOLYLINE:
            want.i32(4).i32(0).i32(0).i32(10).i32(5).i32(20).i32(0).i32(30).i32(15);
            want.i32(0).i32(0).i32(30).i32(15).u8(1);
            break;
        case vokANGLE: want.i32(1).i32(2).i32(30).i32(40).i32(70).i32(45); break;
        default: break;
        }
        EXPECT_EQ(RecordOf(o, slot), want.b) << "kind " << int(o.Kind);
    }
}

TEST(VectStore, UneditedMemoWritesZeroIndexes)
{
    TPxVObject m;
    m.Kind = vokMEMO;
    m.Text = "abc";
    Bytes want = Head(0, m);
    want.str("abc").u8(0).i32(0).i32(0).i32(0).i32(0); // three zero indexes, m = 0
    const std::vector<uint8_t> got = RecordOf(m, 0);
    ASSERT_GE(got.size(), want.b.size());
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + long(want.b.size())), want.b);
}

TEST(VectStore, EveryKindRoundTrips)
{
    TVectLayer a;
    AddEveryKind(a);
    a.SetMeasureScale(1.75);
    const std::vector<uint8_t> s = a.SaveObjectsToBytes();
    TVectLayer b;
    ASSERT_TRUE(b.LoadObjectsFromBytes(s.data(), s.size()));
    ASSERT_EQ(b.ObjectCount(), a.ObjectCount());
    EXPECT_EQ(b.MeasureScale(), 1.75);
    for (int k = 0; k < a.ObjectCount(); ++k) {
        SCOPED_TRACE(k);
        ExpectSameObject(*a.Obj(a.GetObjectByOrder(k)), *b.Obj(b.GetObjectByOrder(k)));
    }
    const TPxBitmap *ba = a.GetObjectBitmap(a.GetObjectByOrder(4));
    const TPxBitmap *bb = b.GetObjectBitmap(b.GetObjectByOrder(4));
    ASSERT_NE(bb, nullptr);
    EXPECT_EQ(std::memcmp(ba->Bits(), bb->Bits(), ba->SizeInBytes()), 0);
    ASSERT_TRUE(bb->HasAlphaChannel());
    EXPECT_EQ(bb->AlphaChannelPtr()->Data, ba->AlphaChannelPtr()->Data);
    // And the second store is the first one byte for byte.
    EXPECT_EQ(b.SaveObjectsToBytes(), s);
}

TEST(VectStore, SharedBitmapIsWrittenOnce)
{
    TVectLayer a;
    const TPxBitmap bmp = TestBitmap(8, 8, 5);
    for (int k = 0; k < 2; ++k) {
        TPxVObject o;
        o.Kind = vokBITMAP;
        a.SetObjectBitmap(a.AddObject(o), &bmp);
    }
    const std::vector<uint8_t> s = a.SaveObjectsToBytes();
    const auto pngs = TablePngs(s);
    ASSERT_EQ(pngs.size(), 1u);
    EXPECT_EQ(pxbytes::LE32(s.data() + pngs[0].first - 4), 2u);
    TVectLayer b;
    ASSERT_TRUE(b.LoadObjectsFromBytes(s.data(), s.size()));
    EXPECT_EQ(b.Obj(0)->BitmapIndex, b.Obj(1)->BitmapIndex);
    EXPECT_EQ(b.BitmapRefCount(b.Obj(0)->BitmapIndex), 2);
    EXPECT_NE(b.GetObjectBitmap(kPxVTemplate), nullptr); // the template keeps its own
    EXPECT_EQ(b.GetObjectBitmap(kPxVTemplate)->Width(), 64);
}

TEST(VectStore, EmbeddedImagesPassPngcheck)
{
    TVectLayer a;
    AddEveryKind(a);
    TPxVObject o;
    o.Kind = vokBITMAP;
    const TPxBitmap other = TestBitmap(30, 20, 9);
    a.SetObjectBitmap(a.AddObject(o), &other);
    const std::vector<uint8_t> s = a.SaveObjectsToBytes();
    const auto pngs = TablePngs(s);
    ASSERT_EQ(pngs.size(), 2u);
    for (const auto &[pos, len] : pngs) {
        char path[] = "/tmp/vec-pngXXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, s.data() + pos, len), ssize_t(len));
        close(fd);
        const std::string cmd = std::string("pngcheck -q ") + path + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        unlink(path);
    }
}

TEST(VectStore, WrongSignatureOrVersionChangesNothing)
{
    TVectLayer src;
    AddEveryKind(src);
    std::vector<uint8_t> good = src.SaveObjectsToBytes();
    TVectLayer l;
    l.SetMeasureScale(4);
    const TPxVObject box = [] { TPxVObject o; o.Kind = vokBOX; o.X1 = 7; return o; }();
    l.AddObject(box);
    const std::string before = Layout(l);
    for (const char *head : {"PXVC", "PXV0", "PXWB"}) {
        std::vector<uint8_t> s = good;
        std::memcpy(s.data(), head, 4);
        EXPECT_FALSE(l.LoadObjectsFromBytes(s.data(), s.size())) << head;
        EXPECT_EQ(Layout(l), before) << head;
    }
}

TEST(VectStore, ReadingReplacesTheObjects)
{
    TVectLayer src;
    TPxVObject o;
    o.Kind = vokELLIPSE;
    o.X1 = 3;
    src.AddObject(o);
    const std::vector<uint8_t> s = src.SaveObjectsToBytes();
    TVectLayer l;
    AddEveryKind(l);
    int changed = 0;
    l.OnVectorialChanged = [&] { ++changed; };
    TPxMemoryStream stream;
    stream.WriteBuffer(s.data(), int64_t(s.size()));
    stream.WriteBuffer("tail", 4);
    stream.SetPosition(0);
    ASSERT_TRUE(l.LoadObjectsFromStream(stream));
    EXPECT_EQ(stream.Position(), int64_t(s.size())); // just past the store
    EXPECT_EQ(l.ObjectCount(), 1);
    EXPECT_EQ(l.Obj(0)->Kind, vokELLIPSE);
    EXPECT_EQ(changed, 1);
}

namespace {

// A store of an old version, written as that version's table says.
// `planeExtra`: bytes more than the picture's rows in an alpha plane.
std::vector<uint8_t> OldStore(uint8_t v, const std::vector<TPxVObject> &objs, const TPxBitmap *bmp = nullptr,
                              size_t planeExtra = 0)
{
    Bytes s;
    s.raw({'P', 'X', 'V', v}).i32(0);
    if (v == '1')
        s.i32(3);
    else
        s.f64(3.0);
    if (bmp) {
        s.i32(1).i32(1);
        TPxBitmap copy = *bmp;
        copy.RemoveAlphaChannel();
        std::vector<uint8_t> img;
        {
            TPxMemoryStream ms;
            TPicIO io(&copy);
            io.SaveToStream(ms, v <= '2' ? pxftBMP : pxftPNG);
            img = ms.Data();
        }
        s.raw(img);
        if (v >= '7' && v <= '<') {
            std::vector<uint8_t> rows;
            for (int y = bmp->Height() - 1; y >= 0; --y)
                for (int x = 0; x < bmp->Width(); ++x)
                    rows.push_back(bmp->AlphaChannelPtr()->At(x, y));
            rows.resize(rows.size() + planeExtra);
            const std::vector<uint8_t> z = Zip(rows);
            s.i32(int32_t(z.size())).raw(z);
        }
    } else {
        s.i32(0);
    }
    Bytes body;
    body.i32(int32_t(objs.size()));
    for (const TPxVObject &o : objs) {
        if (v >= '<')
            body.i32(0);
        body.i32(o.X1).i32(o.Y1).i32(o.X2).i32(o.Y2).u8(o.Kind);
        if (v >= '=')
            body.u8(1).f64(6).i32(1).i32(1).i32(50);
        body.str(o.StyleText).i32(0).i32(o.PenColor).u8(0).i32(o.PenWidth).i32(o.BrushColor).u8(o.BrushStyle).u8(15);
        if (v >= '=')
            body.i32(128);
        if (v >= 0x40)
            body.u8(1);
        if (o.Kind == vokLINELABEL)
            body.i32(0xFF).u8(1).u8(2);
        body.u8(0).u8(o.LineEnds).i32(10).i32(20);
        switch (o.Kind) {
        case vokBITMAP:
            body.i32(0);
            if (v >= 'B')
                body.u8(1);
            break;
        case vokTEXT:
            if (v >= '4')
                body.u8(1);
            if (v >= '9')
                body.u8(1);
            body.str(*o.Text).u8(0);
            if (v >= '?')
                body.i32(0);
            break;
        case vokRULER:
            if (v >= '5') {
                body.u8(pxuMILLIMETERS).u8(3);
                if (v >= 'A')
                    body.u8(0);
            }
            break;
        case vokPOLYLINE:
            if (v >= '8') {
                body.i32(2).i32(0).i32(0).i32(9).i32(9).i32(0).i32(0).i32(9).i32(9);
                if (v >= ';')
                    body.u8(1);
            }
            break;
        case vokANGLE:
            if (v >= ':')
                body.i32(0).i32(10).i32(0).i32(0).i32(10).i32(0);
            break;
        default:
            break;
        }
    }
    s.raw(Zip(body.b));
    return s.b;
}

} // namespace

TEST(VectStore, OldVersionsRead)
{
    std::vector<TPxVObject> objs;
    for (int kind : {vokLINE, vokBITMAP, vokTEXT, vokRULER, vokPOLYLINE, vokANGLE}) {
        TPxVObject o;
        o.Kind = uint8_t(kind);
        o.X1 = 1;
        o.Y1 = 2;
        o.X2 = 40;
        o.Y2 = 30;
        o.Text = "t";
        o.LineEnds = 2;
        objs.push_back(o);
    }
    const TPxBitmap bmp = TestBitmap(6, 3, 7, true);
    for (uint8_t v = '1'; v <= 'B'; ++v) {
        SCOPED_TRACE(std::string(1, char(v)));
        const std::vector<uint8_t> s = OldStore(v, objs, &bmp);
        TVectLayer l;
        ASSERT_TRUE(l.LoadObjectsFromBytes(s.data(), s.size()));
        EXPECT_EQ(l.MeasureScale(), 3.0);
        ASSERT_EQ(l.ObjectCount(), 6);
        const TPxVObject &line = *l.Obj(0);
        EXPECT_EQ(line.X2, 40);
        EXPECT_EQ(line.LineEnds, 2);
        EXPECT_EQ(line.Alpha, v >= '=' ? 128 : 255);
        EXPECT_EQ(line.HighlightLayer, v >= 0x40);
        if (v < '=') {
            EXPECT_EQ(line.SoftShadow, (TPxVSoftShadow{false, 3.0, 2, 2, 100}));
        } else {
            EXPECT_EQ(line.SoftShadow, (TPxVSoftShadow{true, 6.0, 1, 1, 50}));
        }
        const TPxBitmap *got = l.GetObjectBitmap(1);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->GetPixel(2, 1), bmp.GetPixel(2, 1));
        EXPECT_EQ(got->HasAlphaChannel() && got->AlphaChannelPtr()->At(2, 1) == bmp.AlphaChannelPtr()->At(2, 1),
                  v >= '7' && v <= '<');
        EXPECT_EQ(l.Obj(1)->BitmapFrame, v >= 'B');
        EXPECT_EQ(l.Obj(2)->TextAlign, v >= '4' ? 1 : 0);
        EXPECT_EQ(l.Obj(2)->TextAutoSize, v >= '9');
        EXPECT_EQ(l.Obj(2)->CurveCharAngle, -10);
        EXPECT_EQ(l.Obj(3)->RulerUnit, v >= '5' ? pxuMILLIMETERS : pxuPIXELS);
        if (v < 'A') {
            // An old ruler takes the template's font at 12 in Arial.
            ASSERT_TRUE(l.Obj(3)->LogFont.has_value());
            EXPECT_EQ(l.Obj(3)->LogFont->Height, 12);
            EXPECT_EQ(l.Obj(3)->LogFont->Face(), "Arial");
        } else {
            EXPECT_FALSE(l.Obj(3)->LogFont.has_value()); // its flag said: no font
        }
        EXPECT_EQ(l.Obj(4)->Points.size(), v >= '8' ? 2u : 0u);
        EXPECT_EQ(l.Obj(4)->PolylineClosed, v >= ';');
        EXPECT_EQ(l.Obj(5)->AnglePoints[0], v >= ':' ? (TPxVPoint{0, 10}) : (TPxVPoint{0, 0}));
    }
}

// A store's pictures get one budget, judged from their headers before any is decoded, and an
// old store's alpha plane may not inflate beyond its picture: either refusal changes nothing.
TEST(VectStore, PicturesOfAStoreShareOneBudget)
{
    const TPixelCapForTest cap(60000); // three of the 20,000-pixel pictures
    for (int pictures : {3, 4, 12}) {
        SCOPED_TRACE(pictures);
        TVectLayer src;
        AddDistinctPictures(src, pictures);
        const std::vector<uint8_t> s = src.SaveObjectsToBytes();
        TVectLayer l;
        AddEveryKind(l);
        const std::string before = Layout(l);
        const bool read = l.LoadObjectsFromBytes(s.data(), s.size());
        EXPECT_EQ(read, pictures * 20000 <= 60000);
        if (read)
            EXPECT_EQ(l.ObjectCount(), pictures);
        else
            EXPECT_EQ(Layout(l), before);
    }

    TPxVObject o;
    o.Kind = vokBITMAP;
    const TPxBitmap bmp = TestBitmap(6, 3, 7, true);
    for (size_t extra : {size_t(0), size_t(1) << 20}) {
        SCOPED_TRACE(extra);
        const std::vector<uint8_t> s = OldStore('<', {o}, &bmp, extra);
        TVectLayer l;
        EXPECT_EQ(l.LoadObjectsFromBytes(s.data(), s.size()), extra == 0);
    }
}

TEST(VectStore, GroupHeadersAddTheirMembers)
{
    Bytes body;
    body.i32(1);
    TPxVObject g;
    g.Kind = vokNONE;
    Bytes head;
    head.i32(0).i32(0).i32(0).i32(0).i32(0).u8(0).u8(0).f64(3).i32(0).i32(0).i32(100).str("").i32(0);
    head.i32(0).u8(0).i32(1).i32(0).u8(1).u8(15).i32(255).u8(0).i32(2).u8(0).u8(0).i32(10).i32(20);
    body.raw(head.b);
    for (int k = 0; k < 2; ++k) {
        TPxVObject o;
        o.Kind = vokBOX;
        o.X1 = k;
        body.raw(RecordOf(o, k));
    }
    Bytes s;
    s.raw({'P', 'X', 'V', 'B'}).i32(0).f64(1).i32(0).raw(Zip(body.b));
    TVectLayer l;
    ASSERT_TRUE(l.LoadObjectsFromBytes(s.b.data(), s.b.size()));
    EXPECT_EQ(l.ObjectCount(), 2);
    EXPECT_EQ(l.Obj(1)->X1, 1);
}

TEST(VectStore, DeepGroupsAreRefused)
{
    Bytes body;
    body.i32(1);
    for (int depth = 0; depth < 40; ++depth)
        body.i32(0).i32(0).i32(0).i32(0).i32(0).u8(0).u8(0).f64(3).i32(0).i32(0).i32(100).str("").i32(0)
            .i32(0).u8(0).i32(1).i32(0).u8(1).u8(15).i32(255).u8(0).i32(1).u8(0).u8(0).i32(10).i32(20);
    body.raw(RecordOf([] { TPxVObject o; o.Kind = vokBOX; return o; }(), 0));
    Bytes s;
    s.raw({'P', 'X', 'V', 'B'}).i32(0).f64(1).i32(0).raw(Zip(body.b));
    TVectLayer l;
    EXPECT_FALSE(l.LoadObjectsFromBytes(s.b.data(), s.b.size()));
}

TEST(VectStore, CutAndCorruptedStoresNeverHalfRead)
{
    TVectLayer src;
    AddEveryKind(src);
    const std::vector<uint8_t> good = src.SaveObjectsToBytes();
    TVectLayer l;
    l.AddObject([] { TPxVObject o; o.Kind = vokBOX; o.X1 = 9; return o; }());
    const std::string before = Layout(l);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        ASSERT_FALSE(l.LoadObjectsFromBytes(good.data(), cut)) << cut;
        ASSERT_EQ(Layout(l), before);
    }
    std::mt19937 rng(2026);
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> s = good;
        const int flips = 1 + int(rng() % 6);
        for (int k = 0; k < flips; ++k)
            s[rng() % s.size()] = uint8_t(rng());
        TVectLayer t;
        t.AddObject([] { TPxVObject o; o.Kind = vokBOX; o.X1 = 9; return o; }());
        if (t.LoadObjectsFromBytes(s.data(), s.size())) {
            // What was read is whole: it writes and reads back the same.
            const std::vector<uint8_t> again = t.SaveObjectsToBytes();
            TVectLayer u;
            ASSERT_TRUE(u.LoadObjectsFromBytes(again.data(), again.size()));
            ASSERT_EQ(u.ObjectCount(), t.ObjectCount());
        } else {
            ASSERT_EQ(Layout(t), before);
        }
    }
}

TEST(VectStore, HugeCountsAreRefusedQuickly)
{
    Bytes body;
    body.i32(0x7FFFFFFF);
    Bytes s;
    s.raw({'P', 'X', 'V', 'B'}).i32(0).f64(1).i32(0x7FFFFFF0).raw(Zip(body.b));
    TVectLayer l;
    EXPECT_FALSE(l.LoadObjectsFromBytes(s.b.data(), s.b.size()));
    Bytes s2;
    s2.raw({'P', 'X', 'V', 'B'}).i32(0).f64(1).i32(0).raw(Zip(body.b));
    EXPECT_FALSE(l.LoadObjectsFromBytes(s2.b.data(), s2.b.size()));
}

namespace {

// The first bytes of a PNG claiming w x h pixels of `depth`-bit samples in colour type
// `colour`, padded with zeros to `size` bytes (no picture data).
std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, size_t size)
{
    std::vector<uint8_t> d(size, 0);
    const uint8_t head[16] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    std::memcpy(d.data(), head, 16);
    for (int k = 0; k < 4; ++k) {
        d[size_t(16 + k)] = uint8_t(w >> (24 - 8 * k));
        d[size_t(20 + k)] = uint8_t(h >> (24 - 8 * k));
    }
    d[24] = depth;
    d[25] = colour;
    return d;
}

} // namespace

// The pictures of a block or store are judged together from their headers: their pixels
// against the cap, and what they claim against what their bytes can expand to, with one
// allowance for the whole block rather than one per picture.
TEST(VectRecord, PicturesAreJudgedTogetherFromTheirHeaders)
{
    const std::vector<uint8_t> real = EncodePng(TestBitmap(40, 30, 3, true));
    // 100 bytes claiming 165 rows of 1,024 bytes: the most one picture of that size may
    // claim on its own (100 x 1,040 + 65,536), but not twice over in one block.
    const std::vector<uint8_t> greedy = PngHeader(1023, 165, 8, 0, 100);
    const std::vector<uint8_t> tall = PngHeader(1000, 600, 1, 0, 4000); // 600,000 one-bit pixels
    const std::vector<uint8_t> noHeader(100, 0x89);
    auto span = [](const std::vector<uint8_t> &d) { return TVectImageSpan{d.data(), d.size(), false}; };
    struct TCase {
        const char *Name;
        std::vector<TVectImageSpan> Images;
        bool Fit;
    } cases[] = {
        {"no pictures", {}, true},
        {"a real picture", {span(real), span(real)}, true},
        {"one picture claiming its most", {span(greedy)}, true},
        {"two such pictures", {span(greedy), span(greedy)}, false},
        {"pixels within the cap", {span(tall), span(real)}, true},
        {"pixels beyond the cap together", {span(tall), span(tall)}, false},
        {"a header that is none", {span(real), span(noHeader)}, false},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(EmbeddedImagesFit(c.Images, 1'000'000), c.Fit) << c.Name;
}

// An embedded picture's header is checked against the cap before anything is decoded or
// allocated, whatever sides it claims (two 32-bit sides once overflowed the product).
TEST(VectRecord, EmbeddedPictureSidesBeyondTheCapAreRefused)
{
    struct TCase {
        uint32_t W, H;
        bool Bmp;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFFFF1Fu, false}, {0x7FFFFFFFu, 0x7FFFFFFFu, false}, {100001u, 100000u, false},
        {0u, 10u, false}, {0x7FFFFFFFu, 0x7FFFFFFFu, true}, {0x80000000u, 0x80000000u, true},
        {100001u, 100000u, true},
    };
    for (const TCase &c : cases) {
        std::vector<uint8_t> d(64, 0);
        if (c.Bmp) {
            d[0] = 'B';
            d[1] = 'M';
            for (int k = 0; k < 4; ++k) {
                d[size_t(18 + k)] = uint8_t(c.W >> (8 * k));
                d[size_t(22 + k)] = uint8_t(c.H >> (8 * k));
            }
        } else {
            const uint8_t head[16] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
            std::memcpy(d.data(), head, 16);
            for (int k = 0; k < 4; ++k) {
                d[size_t(16 + k)] = uint8_t(c.W >> (24 - 8 * k));
                d[size_t(20 + k)] = uint8_t(c.H >> (24 - 8 * k));
            }
        }
        TPxBitmap b;
        EXPECT_FALSE(DecodeEmbeddedImage(d.data(), d.size(), c.Bmp, 10000000000LL, b)) << c.W << " x " << c.H;
        EXPECT_TRUE(b.Empty());
    }
}
