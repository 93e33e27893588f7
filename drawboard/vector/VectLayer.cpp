// Objects, the shared bitmap table, the drawing order, the selection and whole-layer
// operations of the vector layer.
#include "drawboard/vector/VectLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "drawboard/vector/VectCallout.h"
#include "drawboard/vector/VectGeometry.h"
#include "formats/PicIO.h"

namespace {


bool SameBitmap(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat() ||
        a.HasAlphaChannel() != b.HasAlphaChannel() || a.Palette != b.Palette)
        return false;
    if (a.SizeInBytes() != b.SizeInBytes() || std::memcmp(a.Bits(), b.Bits(), a.SizeInBytes()) != 0)
        return false;
    if (a.HasAlphaChannel() && a.AlphaChannelPtr()->Data != b.AlphaChannelPtr()->Data)
        return false;
    return true;
}

} // namespace

TVectLayer::TVectLayer()
{
    SetupTemplate();
    RecomputeUnits();
}

TVectLayer::~TVectLayer() = default;

TLogFont TVectLayer::DefaultLogFont()
{
    TLogFont f;
    f.Height = -11;
    f.Weight = 400;
    f.SetFaceName("Arial");
    return f;
}

TPxBitmap TVectLayer::ErrorIconBitmap(int width, int height)
{
    // A red disc with a white cross, on black: the picture a bitmap object starts with.
    TPxBitmap b;
    if (width <= 0 || height <= 0 || !b.Allocate(width, height, px24bit))
        return b;
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const double r = std::min(width, height) * 0.45;
    const double arm = r * 0.5, thick = std::max(1.0, r * 0.13);
    for (int y = 0; y < height; ++y) {
        TRGB *row = b.Row24(y);
        for (int x = 0; x < width; ++x) {
            const double dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > r * r)
                continue;
            const bool inArm = std::fabs(dx) <= arm && std::fabs(dy) <= arm &&
                               (std::fabs(dx - dy) <= thick * 1.41 || std::fabs(dx + dy) <= thick * 1.41);
            row[x] = inArm ? PxRGB(255, 255, 255) : PxRGB(220, 30, 30);
        }
    }
    return b;
}

void TVectLayer::SetupTemplate()
{
    Template_ = TPxVObject{};
    Template_.LogFont = DefaultLogFont();
    Template_.PenColor = kPxBlack;
    Template_.RulerUnit = MUnit_;
    Bitmaps_.clear();
    const TPxBitmap icon = ErrorIconBitmap();
    Bitmaps_.push_back({std::make_unique<TPxBitmap>(icon), 1});
    Template_.BitmapIndex = 0;
}

void TVectLayer::SetViewPort(TVectViewPort *view)
{
    View_ = view ? view : &PlainView_;
    RecomputeUnits();
}

void TVectLayer::Repaint() const
{
    if (OnRepaint)
        OnRepaint();
}

void TVectLayer::EndTextEdit() const
{
    if (OnEndTextEdit)
        OnEndTextEdit();
}

// ---------------------------------------------------------------- records

TPxVObject *TVectLayer::Obj(int index)
{
    return const_cast<TPxVObject *>(std::as_const(*this).Obj(index));
}

const TPxVObject *TVectLayer::Obj(int index) const
{
    if (index == kPxVTemplate)
        return &Template_;
    if (index == kPxVLastSlot)
        index = SlotCount() - 1;
    if (index < 0 || index >= SlotCount() || !Slots_[size_t(index)].Live)
        return nullptr;
    return &Slots_[size_t(index)].Rec;
}

bool TVectLayer::IsLive(int slot) const
{
    return slot >= 0 && slot < SlotCount() && Slots_[size_t(slot)].Live;
}

// ---------------------------------------------------------------- bitmaps

const TPxBitmap *TVectLayer::BitmapAt(int slot) const
{
    if (slot < 0 || slot >= BitmapTableSize())
        return nullptr;
    return Bitmaps_[size_t(slot)].Bmp.get();
}

int TVectLayer::BitmapRefCount(int slot) const
{
    if (slot < 0 || slot >= BitmapTableSize())
        return 0;
    return Bitmaps_[size_t(slot)].Count;
}

void TVectLayer::ReleaseBitmapSlot(int slot)
{
    if (slot < 0 || slot >= BitmapTableSize())
        return;
    TBitmapEntry &e = Bitmaps_[size_t(slot)];
    if (e.Count <= 1) {
        e.Bmp.reset();
        e.Count = 0;
    } else {
        --e.Count;
    }
}

int TVectLayer::FreeBitmapEntry()
{
    for (size_t k = 0; k < Bitmaps_.size(); ++k)
        if (!Bitmaps_[k].Bmp)
            return int(k);
    Bitmaps_.push_back({});
    return int(Bitmaps_.size() - 1);
}

int TVectLayer::SharedBitmapEntry(const TPxBitmap &bmp) const
{
    for (int k = BitmapTableSize() - 1; k >= 0; --k) {
        const TBitmapEntry &e = Bitmaps_[size_t(k)];
        if (e.Bmp && SameBitmap(*e.Bmp, bmp))
            return k;
    }
    return -1;
}

int TVectLayer::FindOrAddBitmap(const TPxBitmap &bmp, bool share)
{
    if (const int k = share ? SharedBitmapEntry(bmp) : -1; k >= 0) {
        ++Bitmaps_[size_t(k)].Count;
        return k;
    }
    return FindOrAddBitmap(TPxBitmap(bmp), false);
}

int TVectLayer::FindOrAddBitmap(TPxBitmap &&bmp, bool share)
{
    if (const int k = share ? SharedBitmapEntry(bmp) : -1; k >= 0) {
        ++Bitmaps_[size_t(k)].Count;
        return k;
    }
    const int k = FreeBitmapEntry();
    Bitmaps_[size_t(k)].Bmp = std::make_unique<TPxBitmap>(std::move(bmp));
    Bitmaps_[size_t(k)].Count = 1;
    return k;
}

void TVectLayer::SetObjectBitmap(int i, const TPxBitmap *bmp)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    ReleaseBitmapSlot(o->BitmapIndex);
    o->BitmapIndex = -1;
    if (bmp)
        o->BitmapIndex = FindOrAddBitmap(*bmp, ShareBitmaps);
    if (i != kPxVTemplate)
        Repaint();
}

void TVectLayer::SetObjectBitmapIndex(int i, int slot)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    ReleaseBitmapSlot(o->BitmapIndex);
    o->BitmapIndex = -1;
    if (slot < 0 || slot >= BitmapTableSize() || !Bitmaps_[size_t(slot)].Bmp)
        return; // nothing to reference: the object shows no bitmap
    if (ShareBitmaps) {
        ++Bitmaps_[size_t(slot)].Count;
        o->BitmapIndex = slot;
    } else {
        const TPxBitmap copy = *Bitmaps_[size_t(slot)].Bmp;
        const int k = FreeBitmapEntry();
        Bitmaps_[size_t(k)].Bmp = std::make_unique<TPxBitmap>(copy);
        Bitmaps_[size_t(k)].Count = 1;
        o->BitmapIndex = k;
    }
}

const TPxBitmap *TVectLayer::GetObjectBitmap(int i) const
{
    const TPxVObject *o = Obj(i);
    return o ? BitmapAt(o->BitmapIndex) : nullptr;
}

bool TVectLayer::SetObjectBitmapFromIcon(int i, int icon, int width, int height)
{
    constexpr int kErrorIcon = 32513;
    if (icon != kErrorIcon || width <= 0 || height <= 0 || int64_t(width) * height > kPxMaxReadPixels)
        return false;
    const TPxBitmap b = ErrorIconBitmap(width, height);
    if (b.Empty())
        return false;
    SetObjectBitmap(i, &b);
    return true;
}

bool TVectLayer::LoadObjectBitmapFromFile(int i, const std::string &fileName)
{
    if (!Obj(i))
        return false;
    TPxBitmap b;
    TPicIO io(&b);
    try {
        io.LoadFromFile(fileName);
    } catch (const std::exception &) {
        return false;
    }
    if (io.Aborting || b.Empty())
        return false;
    TPxVObject *o = Obj(i);
    ReleaseBitmapSlot(o->BitmapIndex);
    o->BitmapIndex = FindOrAddBitmap(b, ShareBitmaps);
    return true;
}

void TVectLayer::CompactBitmaps()
{
    std::vector<int> remap(Bitmaps_.size(), -1);
    std::vector<TBitmapEntry> kept;
    for (size_t k = 0; k < Bitmaps_.size(); ++k) {
        if (!Bitmaps_[k].Bmp)
            continue;
        remap[k] = int(kept.size());
        kept.push_back(std::move(Bitmaps_[k]));
    }
    Bitmaps_ = std::move(kept);
    auto fix = [&](TPxVObject &o) {
        if (o.BitmapIndex >= 0 && size_t(o.BitmapIndex) < remap.size())
            o.BitmapIndex = remap[size_t(o.BitmapIndex)];
        else
            o.BitmapIndex = -1;
    };
    fix(Template_);
    for (TSlot &s : Slots_)
        if (s.Live)
            fix(s.Rec);
}

// ---------------------------------------------------------------- lifecycle

void TVectLayer::GrowForAdd()
{
    // The room grows in the steps the layer always used; a slot count that reaches the
    // room between two steps (dead slots) grows it as well instead of running past it.
    const int n = SlotCount();
    if (n % 512 == 0 || n >= ObjCap_)
        ObjCap_ = n + 522;
    const int m = ObjectCount();
    if (m % 512 == 0 || m >= OrderCap_)
        OrderCap_ = m + 522;
    Slots_.reserve(size_t(ObjCap_));
    Order_.reserve(size_t(OrderCap_));
}

int TVectLayer::AddObject(const TPxVObject &src)
{
    GrowForAdd();
    const int slot = SlotCount();
    Slots_.push_back({src, true});
    Order_.push_back(slot);
    TPxVObject &o = Slots_.back().Rec;

    o.BitmapIndex = -1;
    o.Text.reset();
    o.LogFont.reset();
    o.CharFormatIndex.clear();
    o.CharFormats.clear();
    o.CurvePoints.clear();
    o.ScreenPoints.clear();
    o.SoftShadow = src.SoftShadow;
    o.Points.clear();
    o.PointsBox = {};

    switch (src.Kind) {
    case vokBITMAP:
        SetObjectBitmapIndex(slot, src.BitmapIndex);
        break;
    case vokTEXT:
    case vokLINELABEL:
        o.Text = src.Text ? *src.Text : std::string();
        o.LogFont = src.LogFont;
        o.CurvePoints = src.CurvePoints;
        break;
    case vokMEMO:
        o.Text = src.Text;
        o.LogFont = src.LogFont;
        if (src.HasCharData()) {
            o.CharFormatIndex = src.CharFormatIndex;
            o.CharFormatIndex.resize(size_t(o.TextLength()), 0);
            o.CharFormats = src.CharFormats;
        }
        break;
    case vokRULER:
        o.LogFont = src.LogFont;
        break;
    default:
        break;
    }
    o.StyleText = src.StyleText;
    if (!o.IsPointPair())
        o.OrderBox();
    if (src.Kind == vokPOLYLINE) {
        o.Points = src.Points;
        o.PointsBox = src.PointsBox;
    }
    return slot;
}

int TVectLayer::AddObjectFromTemplate()
{
    const int slot = AddObject(Template_);
    Repaint();
    return slot;
}

void TVectLayer::RemoveFromOrder(int slot)
{
    const auto it = std::find(Order_.begin(), Order_.end(), slot);
    if (it == Order_.end())
        return;
    Order_.erase(it);
    OrderCap_ = ObjectCount() + 522;
}

void TVectLayer::RemoveObject(int i)
{
    if (i == kPxVLastSlot)
        i = SlotCount() - 1;
    if (!IsLive(i))
        return;
    EndTextEdit();
    if (ObjAutoUndo)
        TakeUndoSnapshot();
    const auto sel = std::find(Selection_.begin(), Selection_.end(), i);
    if (sel != Selection_.end()) {
        Selection_.erase(sel);
        if (OnSelectObject)
            OnSelectObject();
    }
    TSlot &s = Slots_[size_t(i)];
    ReleaseBitmapSlot(s.Rec.BitmapIndex);
    s.Rec = TPxVObject{};
    s.Live = false;
    RemoveFromOrder(i);
    if (i == SlotCount() - 1)
        Slots_.pop_back();
    DoVectorialChanged();
    Repaint();
}

void TVectLayer::RemoveSelectedObjects()
{
    while (!Selection_.empty())
        RemoveObject(Selection_.front());
}

void TVectLayer::RemoveAllObjects()
{
    EndTextEdit();
    if (ObjAutoUndo)
        TakeUndoSnapshot();
    std::unique_ptr<TPxBitmap> keep;
    if (Template_.BitmapIndex >= 0 && Template_.BitmapIndex < BitmapTableSize())
        keep = std::move(Bitmaps_[size_t(Template_.BitmapIndex)].Bmp);
    Slots_.clear();
    Slots_.shrink_to_fit();
    Order_.clear();
    Order_.shrink_to_fit();
    ObjCap_ = OrderCap_ = 0;
    Selection_.clear();
    Bitmaps_.clear();
    if (keep) {
        Bitmaps_.push_back({std::move(keep), 1});
        Template_.BitmapIndex = 0;
    } else {
        Template_.BitmapIndex = -1;
    }
    DoVectorialChanged();
    Repaint();
}

int TVectLayer::GetObjectByOrder(int position) const
{
    if (position < 0 || position >= ObjectCount())
        return -1;
    return Order_[size_t(position)];
}

void TVectLayer::BringObjectForward(int i, int reference)
{
    if (i == kPxVLastSlot)
        i = SlotCount() - 1;
    if (!IsLive(i) || i == reference || (reference >= 0 && !IsLive(reference)))
        return;
    Order_.erase(std::find(Order_.begin(), Order_.end(), i));
    if (reference < 0)
        Order_.push_back(i);
    else
        Order_.insert(std::find(Order_.begin(), Order_.end(), reference) + 1, i);
    Repaint();
}

void TVectLayer::SendObjectBackward(int i, int reference)
{
    if (i == kPxVLastSlot)
        i = SlotCount() - 1;
    if (!IsLive(i) || i == reference || (reference >= 0 && !IsLive(reference)))
        return;
    Order_.erase(std::find(Order_.begin(), Order_.end(), i));
    if (reference < 0)
        Order_.insert(Order_.begin(), i);
    else
        Order_.insert(std::find(Order_.begin(), Order_.end(), reference), i);
    Repaint();
}

// ---------------------------------------------------------------- selection

void TVectLayer::AddToSelection(int i)
{
    if (i == kPxVLastSlot)
        i = SlotCount() - 1;
    if (!IsLive(i) || IsObjectSelected(i))
        return;
    if (Slots_[size_t(i)].Rec.Options & pxvoSelectable)
        Selection_.push_back(i);
    if (OnSelectObject)
        OnSelectObject();
    Repaint();
}

void TVectLayer::UnselectObject(int i)
{
    if (i == kPxVLastSlot)
        i = SlotCount() - 1;
    const auto it = std::find(Selection_.begin(), Selection_.end(), i);
    if (it == Selection_.end())
        return;
    Selection_.erase(it);
    if (OnSelectObject)
        OnSelectObject();
}

void TVectLayer::UnselectAllObjects()
{
    Selection_.clear();
    if (OnSelectObject)
        OnSelectObject();
    Repaint();
}

void TVectLayer::SelectAllObjects()
{
    Selection_.clear();
    for (int slot : Order_) {
        const TPxVObject &o = Slots_[size_t(slot)].Rec;
        if (!(o.Options & pxvoSelectable))
            continue;
        // A copy of the corners is ordered: the record keeps its direction (arrow ends).
        const int x1 = std::min(o.X1, o.X2), x2 = std::max(o.X1, o.X2);
        const int y1 = std::min(o.Y1, o.Y2), y2 = std::max(o.Y1, o.Y2);
        if (x1 >= 0 && y1 >= 0 && x2 <= 1000000 && y2 <= 1000000)
            Selection_.push_back(slot);
    }
    if (OnSelectObject)
        OnSelectObject();
    Repaint();
}

bool TVectLayer::IsObjectSelected(int i) const
{
    if (i == kPxVLastSlot)
        i = SlotCount() - 1;
    return std::find(Selection_.begin(), Selection_.end(), i) != Selection_.end();
}

int TVectLayer::GetSelectedObject(int n) const
{
    if (n < 0 || n >= SelectionCount())
        return 0;
    return Selection_[size_t(n)];
}

// ---------------------------------------------------------------- whole layer

void TVectLayer::GetObjectsBoundingBox(int &left, int &top, int &right, int &bottom) const
{
    long long l = 2147483647, t = 2147483647, r = 0, b = 0;
    for (int slot : Order_) {
        const TPxVObject &o = Slots_[size_t(slot)].Rec;
        const long long d = std::max<long long>(
            {30, 2LL * o.PenWidth, 4LL * o.SoftShadow.OffsetX, 4LL * o.SoftShadow.OffsetY,
             PxRound(std::clamp(4 * o.SoftShadow.Radius, -1e9, 1e9))});
        TPxVRect box{o.X1, o.Y1, o.X2, o.Y2};
        if (o.Kind == vokMEMO && o.BrushStyle == 0)
            box = CalloutRect(o);
        l = std::min<long long>(l, std::min(box.x1, box.x2) - d);
        t = std::min<long long>(t, std::min(box.y1, box.y2) - d);
        r = std::max<long long>(r, (long long)std::max(box.x1, box.x2) + d + 1);
        b = std::max<long long>(b, (long long)std::max(box.y1, box.y2) + d + 1);
    }
    left = PxSat32(l);
    top = PxSat32(t);
    right = PxSat32(r);
    bottom = PxSat32(b);
}

void TVectLayer::OffsetAllObjects(int dx, int dy)
{
    // An angle's points move too, so that a moved angle stays whole.
    for (int slot : Order_)
        Slots_[size_t(slot)].Rec.Offset(dx, dy);
}

int TVectLayer::CopyObjectTo(int i, TVectLayer &other) const
{
    const TPxVObject *o = Obj(i);
    if (!o || i == kPxVTemplate)
        return -1;
    TPxVObject rec = *o;
    const TPxBitmap *bmp = o->Kind == vokBITMAP ? BitmapAt(o->BitmapIndex) : nullptr;
    rec.BitmapIndex = -1;
    const int added = other.AddObject(rec);
    if (bmp) {
        const int k = other.FreeBitmapEntry();
        other.Bitmaps_[size_t(k)].Bmp = std::make_unique<TPxBitmap>(*bmp);
        other.Bitmaps_[size_t(k)].Count = 1;
        other.Slots_[size_t(added)].Rec.BitmapIndex = k;
    }
    other.Repaint();
    return added;
}

void TVectLayer::CopyAllObjectsTo(TVectLayer &other) const
{
    if (&other == this)
        return;
    for (int slot : std::vector<int>(Order_))
        CopyObjectTo(slot, other);
    other.Repaint();
}

void TVectLayer::Assign(const TVectLayer *source)
{
    if (source == this)
        return;
    EndTextEdit();
    RemoveAllObjects();
    if (!source)
        return;
    source->CopyAllObjectsTo(*this);
    SetMeasureScale(source->MeasureScale());
    DoVectorialChanged();
    Repaint();
}

void TVectLayer::SetDrawObjects(bool on)
{
    LayeredDrawing = on;
    Repaint();
}

void TVectLayer::DoBeforeVectorialChanged()
{
    if (ObjAutoUndo)
        TakeUndoSnapshot();
    if (!ChangeOpen_ && OnBeforeVectorialChanged)
        OnBeforeVectorialChanged();
    ChangeOpen_ = true;
}

void TVectLayer::DoVectorialChanged()
{
    ChangeOpen_ = false;
    if (OnVectorialChanged)
        OnVectorialChanged();
}

void TVectLayer::TakeUndoSnapshot()
{
    const int limit = std::max(1, ObjUndoLimit);
    while (!Undo_.empty() && int(Undo_.size()) >= limit)
        Undo_.pop_front();
    Undo_.push_back(SaveObjectsToBytes());
}

void TVectLayer::SetBitmapResampleFilter(TResampleFilter f)
{
    ResampleFilter_ = f;
    Repaint();
}
