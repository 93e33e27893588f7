#pragma once
// The vector-object layer without its widget: object slots with dead slots, the drawing
// order, the selection, the next-object template (index -1), the shared bitmap table,
// measurement settings, grips and hit testing, the object store and the clipboard block.
// It reaches the view through TVectViewPort and tells its owner about repaints and the
// end of text editing through callbacks. No Qt widgets here, nothing that needs a running
// application.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawboard/vector/PxVObject.h"
#include "drawboard/vector/VectViewPort.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"
#include "platform/imaging/ImagingTypes.h"

// One grip to draw: its point in control pixels and its style (0 white square, 1 centre
// mark, 2 black square, 3 and 4 green diamonds).
struct TVectGrip {
    int x = 0;
    int y = 0;
    int style = 0;
    friend bool operator==(const TVectGrip &, const TVectGrip &) = default;
};

// Font styles of GetObjectFontStyle.
enum : unsigned {
    pxfsBold = 1,
    pxfsItalic = 2,
    pxfsUnderline = 4,
    pxfsStrikeOut = 8,
};

class TVectLayer {
public:
    TVectLayer();
    ~TVectLayer();
    TVectLayer(const TVectLayer &) = delete;
    TVectLayer &operator=(const TVectLayer &) = delete;

    // The view; nullptr goes back to a plain one (whole picture at 100 %, 96 dpi).
    void SetViewPort(TVectViewPort *view);
    TVectViewPort &View() const { return *View_; }

    // ---- records
    // The record of a live slot, -1 (template) or -2 (last slot); nullptr otherwise.
    TPxVObject *Obj(int index);
    const TPxVObject *Obj(int index) const;
    bool IsLive(int slot) const;
    int SlotCount() const { return int(Slots_.size()); }
    int ObjectCount() const { return int(Order_.size()); }
    int SelectionCount() const { return int(Selection_.size()); }
    // The object array's and the drawing order's room, grown in steps of 522 records.
    int ObjectArrayCapacity() const { return ObjCap_; }
    int DrawOrderCapacity() const { return OrderCap_; }
    const std::vector<int> &DrawOrder() const { return Order_; }
    const std::vector<int> &Selection() const { return Selection_; }

    // ---- per-object properties (a dead or out-of-range index: setters do nothing,
    // getters give the neutral value)
    int GetObjectKind(int i) const;
    void SetObjectKind(int i, int kind);
    int GetObjectLeft(int i) const;
    void SetObjectLeft(int i, int v);
    int GetObjectTop(int i) const;
    void SetObjectTop(int i, int v);
    int GetObjectWidth(int i) const;
    void SetObjectWidth(int i, int v);
    int GetObjectHeight(int i) const;
    void SetObjectHeight(int i, int v);
    int GetObjectPenColor(int i) const;
    void SetObjectPenColor(int i, int c);
    void SetObjectPenStyle(int i, int style);
    int GetObjectPenWidth(int i) const;
    void SetObjectPenWidth(int i, int w);
    int GetObjectBrushColor(int i) const;
    void SetObjectBrushColor(int i, int c);
    int GetObjectBrushStyle(int i) const;
    void SetObjectBrushStyle(int i, int style);
    int GetObjectAlpha(int i) const;
    void SetObjectAlpha(int i, int alpha);
    bool GetObjectHighlightLayer(int i) const;
    void SetObjectHighlightLayer(int i, bool on);
    int GetObjectLineEnds(int i) const;
    void SetObjectLineEnds(int i, int ends);
    // The object's own shadow, edited in place (no repaint); nullptr for a bad index.
    TPxVSoftShadow *GetObjectSoftShadow(int i);
    int GetObjectTextBorderColor(int i) const;
    void SetObjectTextBorderColor(int i, int c);
    void SetObjectTextBorderStyle(int i, int style);
    void SetObjectUniformFormat(int i, bool on);
    void SetObjectTextAlignment(int i, int align);
    int GetObjectLineSpacing(int i) const;
    void SetObjectLineSpacing(int i, int v);
    // The font and its colour (the colour becomes PenColor).
    void SetObjectLogFont(int i, const TLogFont &font, int color);
    const TLogFont *GetObjectLogFont(int i) const;
    unsigned GetObjectFontStyle(int i) const;
    std::string GetObjectText(int i) const;
    void SetObjectText(int i, const std::string &text);
    std::string GetObjectStyleText(int i) const;
    void SetObjectStyleText(int i, const std::string &text);
    // The shared bitmap of the object, nullptr when none.
    const TPxBitmap *GetObjectBitmap(int i) const;
    // A copy of `bmp` (or none for nullptr) becomes the object's bitmap, shared with an
    // identical one when ShareBitmaps is on.
    void SetObjectBitmap(int i, const TPxBitmap *bmp);
    // Only the system error icon (32513) is known; false for other icons.
    bool SetObjectBitmapFromIcon(int i, int icon, int width, int height);
    bool LoadObjectBitmapFromFile(int i, const std::string &fileName);
    void SetObjectBitmapIndex(int i, int slot);
    void GetObjectBounds(int i, int &x1, int &y1, int &x2, int &y2) const;
    // Stores the box; a memo's pointer tips follow the box.
    void SetObjectBounds(int i, int x1, int y1, int x2, int y2);

    // ---- lifecycle and order
    int AddObject(const TPxVObject &source);
    int AddObjectFromTemplate();
    void RemoveObject(int i);
    void RemoveAllObjects();
    int GetObjectByOrder(int position) const;
    void BringObjectForward(int i, int reference);
    void SendObjectBackward(int i, int reference);

    // ---- selection
    void AddToSelection(int i);
    void UnselectObject(int i);
    void UnselectAllObjects();
    void SelectAllObjects();
    bool IsObjectSelected(int i) const;
    int GetSelectedObject(int n) const;

    // ---- whole layer
    void GetObjectsBoundingBox(int &left, int &top, int &right, int &bottom) const;
    void OffsetAllObjects(int dx, int dy);
    int CopyObjectTo(int i, TVectLayer &other) const;
    void CopyAllObjectsTo(TVectLayer &other) const;
    // nullptr clears; otherwise this layer becomes a copy of the source's objects and scale.
    void Assign(const TVectLayer *source);
    void SetDrawObjects(bool on);
    void DoBeforeVectorialChanged();
    void DoVectorialChanged();
    bool ChangeSequenceOpen() const { return ChangeOpen_; }
    // Rebuilds the bitmap table without free entries; indexes follow.
    void CompactBitmaps();
    int BitmapTableSize() const { return int(Bitmaps_.size()); }
    const TPxBitmap *BitmapAt(int slot) const;
    int BitmapRefCount(int slot) const;

    // ---- object store
    void SaveObjectsToStream(TPxStream &stream);
    std::vector<uint8_t> SaveObjectsToBytes();
    // False, leaving everything as it was, for anything it cannot read whole.
    bool LoadObjectsFromStream(TPxStream &stream);
    // `used`: the bytes the store took.
    bool LoadObjectsFromBytes(const uint8_t *data, size_t size, size_t *used = nullptr);
    // Largest picture a store or a clipboard block may bring in.
    static inline int64_t MaxStoreBitmapPixels = 200'000'000;
    // Version 'B' record of one object (-3: every object in drawing order).
    void WriteObjectRecord(TPxStream &stream, int i) const;

    // ---- clipboard block (the hand-over to the system clipboard is VectClipboard)
    std::vector<uint8_t> BuildClipboardBlock() const;
    // Replaces the selection with the block's objects moved by (dx, dy); false, changing
    // nothing, when the block cannot be read whole.
    bool PasteClipboardBlock(const uint8_t *data, size_t size, int dx, int dy);
    // Cut's removal after a copy: every selected object, one by one.
    void RemoveSelectedObjects();
    // The system clipboard (these need a running application). False when the clipboard
    // could not take or give the block; cut removes nothing then.
    static constexpr const char *kPicVectFormat = "PIC VECT";
    bool CopySelectedToClipboard();
    bool CutSelectedToClipboard();
    bool PasteObjectsFromClipboard(int dx, int dy);
    static bool ClipboardHasObjects();

    // ---- undo snapshots (stores of the whole layer)
    void TakeUndoSnapshot();
    const std::deque<std::vector<uint8_t>> &UndoSnapshots() const { return Undo_; }

    // ---- measurement
    double MeasureScale() const { return MeasureScale_; }
    void SetMeasureScale(double scale);
    TPxUnits MUnit() const { return MUnit_; }
    void SetMUnit(int unit);
    int FloatDigits() const { return FloatDigits_; }
    void SetFloatDigits(int v);
    int FloatPrecision() const { return FloatPrecision_; }
    void SetFloatPrecision(int v);
    // Picture pixel size in the unit (the layer's scale applied).
    void UnitSizes(double &ux, double &uy, int unit) const;
    double UnitX() const { return UX_; }
    double UnitY() const { return UY_; }
    // The view's resolution changed.
    void ResolutionChanged();
    double SelectionArea() const;
    // `mouseX`, `mouseY`: the mouse in picture pixels, added while the polygon is drawn.
    double SelectionLength(int mouseX, int mouseY) const;
    std::string FormatMeasure(double value) const;
    // Measure tools of the hint, as the tool bits: 0x1 polygon area, 0x2 polyline length,
    // 0x100 drag length.
    enum : unsigned { kMeasureArea = 0x1, kMeasurePolyLen = 0x2, kMeasureDragLen = 0x100 };
    // The hint's text for the tool at control point (x, y) with the press at (px, py);
    // the value becomes the last measured value (0 repeats the last one).
    std::string MeasureHintText(unsigned tool, int x, int y, int px, int py, double &value);
    double LastMeasuredValue() const { return LastMeasure_; }
    void ResetLastMeasure() { LastMeasure_ = 0; }

    // ---- grips and hit testing (control pixels unless said)
    // The screen box of an object: its converted corners, ordered.
    TPxVRect ScreenBox(const TPxVObject &o) const;
    bool ScreenBoxVisible(const TPxVObject &o) const;
    std::vector<TVectGrip> SelectionGrips() const;
    int GripAtPoint(int x, int y, int &grip) const;
    int GripCodeAtPoint(int x, int y) const;
    int ObjectAtPoint(int bx, int by, bool selectableOnly, double &distance) const;
    int ObjectAtScreenPoint(int x, int y, double &distance) const;
    double ObjectDistance(int i, int bx, int by) const;
    void MoveObject(int i, int dx, int dy);
    void ResizeObjectByGrip(int i, int grip, bool keepProportions, int dx1, int dy1, int dx2, int dy2);

    // A grip drag: press at control point (x, y) on `grip` (GripAtPoint's code), moves,
    // release. Ctrl snaps a line's angle, Alt keeps proportions.
    void BeginGripDrag(int x, int y, int grip);
    void DragGripTo(int x, int y, bool ctrl, bool alt);
    void EndGripDrag();
    bool GripDragging() const { return DragGrip_ != 0; }
    int DraggedGrip() const { return DragGrip_; }

    // ---- settings
    bool ShareBitmaps = true;
    bool ZoomObjectsWidth = true;
    TResampleFilter BitmapResampleFilter() const { return ResampleFilter_; }
    void SetBitmapResampleFilter(TResampleFilter f);
    int ObjUndoLimit = 1;
    bool ObjAutoUndo = false;
    bool ObjAntialias = false;
    bool SelectOnMouseDown = true;
    int GripSize = 4;
    int MaxHitDistance = -1;
    bool LayeredDrawing = false;
    bool AllowMoveOutside = true;
    bool RubberBandSelect = true;
    bool EditNewText = true;
    bool CenterNewObject = false;
    bool CenterMark = false;
    // The object being edited in place, -1 none: its text is left to the editor.
    int EditedObject = -1;

    // ---- callbacks and events
    std::function<void()> OnRepaint;      // the view repaints (and the editor follows)
    std::function<void()> OnEndTextEdit;  // commit an in-place edit in progress
    std::function<void()> OnSelectObject;
    std::function<void(std::string &text, double value)> OnMeasureHint;
    std::function<void()> OnVectorialChanged;
    std::function<void()> OnBeforeVectorialChanged;
    std::function<void(double value)> OnDragLenEnd;
    std::function<void(int kind)> OnBeforeNewObject;
    std::function<void(int hobj)> OnNewObject;
    std::function<void(int hobj, int grip, int &dx, int &dy)> OnObjectMoveResize;
    std::function<void(int hobj, int dx)> OnTextHeightChange;
    std::function<void(int hobj)> OnObjectClick;
    std::function<void(int hobj)> OnObjectDblClick;
    std::function<void(int hobj)> OnObjectOver;
    // Keys in the in-place editors, before the editor sees them; a key set to 0 is consumed.
    std::function<void(int &key, unsigned shift)> OnTextKeyDown;
    std::function<void()> OnActivateTextEdit;
    std::function<void()> OnBeforeActivateTextEdit;
    std::function<void()> OnDeactivateTextEdit;
    std::function<void()> OnTextEditCursorMoved;

    void Repaint() const;
    void EndTextEdit() const;

    // The template's 64 x 64 error icon (drawn on black), or at another size.
    static TPxBitmap ErrorIconBitmap(int width = 64, int height = 64);
    static TLogFont DefaultLogFont();

private:
    struct TBitmapEntry {
        std::unique_ptr<TPxBitmap> Bmp;
        int Count = 0;
    };
    struct TSlot {
        TPxVObject Rec;
        bool Live = false;
    };
    friend struct TVectStoreReader;
    friend struct TVectLayerState;

    void GrowForAdd();
    void ReleaseBitmapSlot(int slot);
    int SharedBitmapEntry(const TPxBitmap &bmp) const; // -1 when none is the same
    int FindOrAddBitmap(const TPxBitmap &bmp, bool share);
    int FindOrAddBitmap(TPxBitmap &&bmp, bool share); // takes the pixels over, never copies
    int FreeBitmapEntry();
    void RemoveFromOrder(int slot);
    bool Dead(int i) const { return Obj(i) == nullptr; }
    void RecomputeUnits();
    void SetupTemplate();
    void ClearForLoad();

    TVectPlainViewPort PlainView_;
    TVectViewPort *View_ = &PlainView_;
    std::vector<TSlot> Slots_;
    int ObjCap_ = 0;
    std::vector<int> Order_;
    int OrderCap_ = 0;
    std::vector<int> Selection_;
    std::vector<TBitmapEntry> Bitmaps_;
    TPxVObject Template_;
    bool ChangeOpen_ = false;
    std::deque<std::vector<uint8_t>> Undo_;

    double MeasureScale_ = 1.0;
    TPxUnits MUnit_ = pxuPIXELS;
    int FloatDigits_ = 2;
    int FloatPrecision_ = 15;
    double UX_ = 1, UY_ = 1;
    double LastMeasure_ = 0;
    TResampleFilter ResampleFilter_ = rfNone;

    // grip drag
    int DragGrip_ = 0;
    int PressX_ = 0, PressY_ = 0;
    int AppliedX_ = 0, AppliedY_ = 0;
};
