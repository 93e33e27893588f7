// Per-object property getters and setters of the vector layer. A setter repaints unless
// it shaped the template; a bad index does nothing and a getter gives 0 or empty.
#include <algorithm>

#include "drawboard/vector/VectCallout.h"
#include "drawboard/vector/VectLayer.h"

#define BLC_VECT_FIELD(Get, Set, Field)                                                           \
    int TVectLayer::Get(int i) const                                                              \
    {                                                                                             \
        const TPxVObject *o = Obj(i);                                                             \
        return o ? int(o->Field) : 0;                                                             \
    }                                                                                             \
    void TVectLayer::Set(int i, int v)                                                            \
    {                                                                                             \
        TPxVObject *o = Obj(i);                                                                   \
        if (!o)                                                                                   \
            return;                                                                               \
        o->Field = decltype(o->Field)(v);                                                         \
        if (i != kPxVTemplate)                                                                    \
            Repaint();                                                                            \
    }

BLC_VECT_FIELD(GetObjectPenColor, SetObjectPenColor, PenColor)
BLC_VECT_FIELD(GetObjectPenWidth, SetObjectPenWidth, PenWidth)
BLC_VECT_FIELD(GetObjectBrushColor, SetObjectBrushColor, BrushColor)
BLC_VECT_FIELD(GetObjectBrushStyle, SetObjectBrushStyle, BrushStyle)
BLC_VECT_FIELD(GetObjectAlpha, SetObjectAlpha, Alpha)
BLC_VECT_FIELD(GetObjectLineEnds, SetObjectLineEnds, LineEnds)
BLC_VECT_FIELD(GetObjectTextBorderColor, SetObjectTextBorderColor, TextBorderColor)
BLC_VECT_FIELD(GetObjectLineSpacing, SetObjectLineSpacing, LineSpacing)
#undef BLC_VECT_FIELD

#define BLC_VECT_SETTER(Set, Field, Type)                                                         \
    void TVectLayer::Set(int i, Type v)                                                           \
    {                                                                                             \
        TPxVObject *o = Obj(i);                                                                   \
        if (!o)                                                                                   \
            return;                                                                               \
        o->Field = decltype(o->Field)(v);                                                         \
        if (i != kPxVTemplate)                                                                    \
            Repaint();                                                                            \
    }

BLC_VECT_SETTER(SetObjectPenStyle, PenStyle, int)
BLC_VECT_SETTER(SetObjectTextBorderStyle, TextBorderStyle, int)
BLC_VECT_SETTER(SetObjectUniformFormat, UniformFormat, bool)
BLC_VECT_SETTER(SetObjectTextAlignment, TextAlign, int)
BLC_VECT_SETTER(SetObjectHighlightLayer, HighlightLayer, bool)
#undef BLC_VECT_SETTER

bool TVectLayer::GetObjectHighlightLayer(int i) const
{
    const TPxVObject *o = Obj(i);
    return o && o->HighlightLayer;
}

int TVectLayer::GetObjectKind(int i) const
{
    const TPxVObject *o = Obj(i);
    return o ? int(o->Kind) : 0;
}

void TVectLayer::SetObjectKind(int i, int kind)
{
    TPxVObject *o = Obj(i);
    if (!o || kind < 0 || kind > kPxVLastKind)
        return;
    o->Kind = uint8_t(kind);
    if (kind == vokTEXT || kind == vokLINELABEL) {
        if (!o->LogFont)
            o->LogFont = Template_.LogFont;
        if (!o->Text)
            o->Text = std::string();
    } else if ((kind == vokRULER || kind == vokMEMO) && !o->LogFont) {
        o->LogFont = Template_.LogFont;
    }
    if (i != kPxVTemplate)
        Repaint();
}

int TVectLayer::GetObjectLeft(int i) const
{
    const TPxVObject *o = Obj(i);
    return o ? o->X1 : 0;
}

int TVectLayer::GetObjectTop(int i) const
{
    const TPxVObject *o = Obj(i);
    return o ? o->Y1 : 0;
}

void TVectLayer::SetObjectLeft(int i, int v)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    const long long d = (long long)v - o->X1;
    SetObjectBounds(i, v, o->Y1, PxSat32(o->X2 + d), o->Y2);
}

void TVectLayer::SetObjectTop(int i, int v)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    const long long d = (long long)v - o->Y1;
    SetObjectBounds(i, o->X1, v, o->X2, PxSat32(o->Y2 + d));
}

int TVectLayer::GetObjectWidth(int i) const
{
    const TPxVObject *o = Obj(i);
    return o ? PxSat32((long long)o->X2 - o->X1 + 1) : 0;
}

int TVectLayer::GetObjectHeight(int i) const
{
    const TPxVObject *o = Obj(i);
    return o ? PxSat32((long long)o->Y2 - o->Y1 + 1) : 0;
}

void TVectLayer::SetObjectWidth(int i, int v)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    if (o->Kind == vokMEMO)
        v = std::max(v, 1);
    SetObjectBounds(i, o->X1, o->Y1, PxSat32((long long)o->X1 + v - 1), o->Y2);
}

void TVectLayer::SetObjectHeight(int i, int v)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    if (o->Kind == vokMEMO)
        v = std::max(v, 1);
    SetObjectBounds(i, o->X1, o->Y1, o->X2, PxSat32((long long)o->Y1 + v - 1));
}

void TVectLayer::GetObjectBounds(int i, int &x1, int &y1, int &x2, int &y2) const
{
    const TPxVObject *o = Obj(i);
    x1 = o ? o->X1 : 0;
    y1 = o ? o->Y1 : 0;
    x2 = o ? o->X2 : 0;
    y2 = o ? o->Y2 : 0;
}

void TVectLayer::SetObjectBounds(int i, int x1, int y1, int x2, int y2)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    if (o->Kind == vokMEMO) {
        SetMemoBounds(*o, x1, y1, x2, y2);
    } else {
        o->X1 = x1;
        o->Y1 = y1;
        o->X2 = x2;
        o->Y2 = y2;
    }
    if (i != kPxVTemplate)
        Repaint();
}

TPxVSoftShadow *TVectLayer::GetObjectSoftShadow(int i)
{
    TPxVObject *o = Obj(i);
    return o ? &o->SoftShadow : nullptr;
}

void TVectLayer::SetObjectLogFont(int i, const TLogFont &font, int color)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    o->LogFont = font;
    o->PenColor = color;
    if (i != kPxVTemplate)
        Repaint();
}

const TLogFont *TVectLayer::GetObjectLogFont(int i) const
{
    const TPxVObject *o = Obj(i);
    return o && o->LogFont ? &*o->LogFont : nullptr;
}

unsigned TVectLayer::GetObjectFontStyle(int i) const
{
    const TLogFont *f = GetObjectLogFont(i);
    if (!f)
        return 0;
    unsigned s = 0;
    if (f->Weight >= 700)
        s |= pxfsBold;
    if (f->Italic)
        s |= pxfsItalic;
    if (f->Underline)
        s |= pxfsUnderline;
    if (f->StrikeOut)
        s |= pxfsStrikeOut;
    return s;
}

std::string TVectLayer::GetObjectText(int i) const
{
    const TPxVObject *o = Obj(i);
    return o && o->Text ? *o->Text : std::string();
}

void TVectLayer::SetObjectText(int i, const std::string &text)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    o->Text = text.substr(0, text.find('\0'));
    // Per-character formats follow the text's length; new bytes take the first format.
    if (o->HasCharData())
        o->CharFormatIndex.resize(o->Text->size(), 0);
    if (i != kPxVTemplate)
        Repaint();
}

std::string TVectLayer::GetObjectStyleText(int i) const
{
    const TPxVObject *o = Obj(i);
    return o ? o->StyleText : std::string();
}

void TVectLayer::SetObjectStyleText(int i, const std::string &text)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    o->StyleText = text.substr(0, text.find('\0'));
    if (i != kPxVTemplate)
        Repaint();
}
