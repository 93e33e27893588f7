#pragma once
// The mouse and key handling of the vector layer's tools: creation of every kind, the
// selection tool with click and rubber-band selection, grip drags, polylines and their
// point editing, angles and the measuring tools. Events come in as plain values (control
// pixels), so tables of events test it; the widget paints the feedback it describes.
// No Qt here.

#include <cstdint>
#include <functional>

#include "drawboard/vector/VectLayer.h"

enum TPxVectTool : unsigned {
    vtPolygonArea = 0x0001,
    vtPolylineLength = 0x0002,
    vtLine = 0x0004,
    vtBox = 0x0008,
    vtEllipse = 0x0010,
    vtBitmap = 0x0020,
    vtText = 0x0040,
    vtSelect = 0x0080,
    vtDragLength = 0x0100,
    vtRuler = 0x0200,
    vtPolyline = 0x0400,
    vtAngle = 0x0800,
    vtMemo = 0x1000,
    vtLineLabel = 0x2000,
    vtPointEdit = 0x4000,
    vtKeepBit = 0x8000,
};

// Shift state bits of an event.
enum : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssDouble = 8 };
enum TVectButton : int { vbLeft = 1, vbRight = 2, vbMiddle = 3 };

struct TVectMouse {
    int Button = vbLeft; // for moves: the button held, 0 none
    unsigned Shift = 0;
    int X = 0, Y = 0;
};

// What the widget draws over the picture while a tool runs (inverted one-pixel lines).
enum class TVectFeedback { None, Line, Rect, Ellipse, RubberBand };

class TVectInteraction {
public:
    explicit TVectInteraction(TVectLayer &layer) : L_(layer) {}

    unsigned GetVectorTool() const { return Tool_; }
    void SetVectorTool(unsigned tools);

    void MouseDown(const TVectMouse &m);
    void MouseMove(const TVectMouse &m);
    void MouseUp(const TVectMouse &m);
    // Escape and F2 (Qt key codes are not used here: 27 and 113 as the platform gives them).
    void KeyDown(int key, unsigned shift);
    // Clears the creation and the grip; commits an edit in progress.
    void EndTextEdit();
    // A tool change or an outside change of interaction: finishes a polyline as its
    // release would and removes an angle whose points are not all set.
    void FinishCreation();

    int CreatingKind() const { return Creating_; }
    TVectFeedback Feedback() const { return Feedback_; }
    // Feedback corners in control pixels.
    int PressX() const { return PressX_; }
    int PressY() const { return PressY_; }
    int CurX() const { return CurX_; }
    int CurY() const { return CurY_; }
    bool MeasureHintOn() const { return HintOn_; }
    const std::string &MeasureHint() const { return HintText_; }
    int LastMouseX() const { return LastX_; }
    int LastMouseY() const { return LastY_; }
    // The cursor number the view should show (view numbers, crDefault for its own).
    int Cursor() const { return Cursor_; }
    int EditedObject() const { return Edited_; }

    // Hooks: the view's own mouse interaction off; open the editor of an object (true
    // when it opened); the view's drag-scrolling step.
    std::function<void()> OnViewInteractOff;
    std::function<bool(int hobj, int x, int y)> OnOpenEditor;
    std::function<void(int x, int y)> OnDragScroll;

private:
    void ClickSelect(unsigned shift, int x, int y, bool selectableOnly, bool fromPress);
    void SelectPress(const TVectMouse &m);
    void PolylinePress(const TVectMouse &m);
    void AngleClick(const TVectMouse &m);
    void CreateObject(const TVectMouse &m);
    void FinishPolyline();
    void AddPolylinePoint(int slot, int bx, int by);
    void OpenEditor(int hobj, int x, int y);
    int GripCursor(int grip) const;
    void UpdateHint(int x, int y);
    int BX(int x) const { return L_.View().XScr2Bmp(x); }
    int BY(int y) const { return L_.View().YScr2Bmp(y); }

    TVectLayer &L_;
    unsigned Tool_ = 0;
    int Creating_ = 0;
    int PolySlot_ = -1, AngleSlot_ = -1, AngleSet_ = 0;
    int LastPolyX_ = 0, LastPolyY_ = 0;
    int PressX_ = 0, PressY_ = 0, CurX_ = 0, CurY_ = 0, LastX_ = 0, LastY_ = 0;
    bool GripAtPress_ = false;
    bool DeferredSelect_ = false;
    bool SkipNextMove_ = false;
    bool Moved_ = false;
    int Vertex_ = -1, Segment_ = -1;
    int Edited_ = -1;
    bool HintOn_ = false;
    std::string HintText_;
    TVectFeedback Feedback_ = TVectFeedback::None;
    int Cursor_ = 0;
};
