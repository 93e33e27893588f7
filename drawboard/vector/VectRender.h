#pragma once
// Drawing of the layer's objects by kind onto a canvas: for the view (control pixels at
// its zoom) or burnt into the picture (picture pixels). Needs a running application for
// the texts.

#include <QImage>

#include "drawboard/vector/GdiCanvas.h"
#include "drawboard/vector/VectLayer.h"

struct TVectDrawContext {
    const TVectViewPort *View = nullptr;
    bool ViewMode = true;  // control pixels at the view's zoom; false: picture pixels
    int Scale = 1;         // supersampling factor of the layer drawn into
    bool Antialias = false;
    bool MaskPass = false;
    // Polylines copy their colour instead of ANDing it (what an opaque one's layer gives).
    bool CopyStrokes = false;
    // Where layer pixel (0, 0) lies: a layer that covers part of the canvas is drawn into
    // with its painter moved by (-OriginX, -OriginY).
    int OriginX = 0;
    int OriginY = 0;
    // Threads the layered drawing may use for objects whose layers stand alone: 0 as many
    // as there are cores, 1 the calling thread only. The pixels are the same either way.
    int Threads = 0;
    // Draw every layer's opacity mask in a pass of its own, even where the colour pass
    // gives it (to compare the two).
    bool SeparateMaskPass = false;
    // Drawing scale: the zoom in view mode, 1 when burning, times the supersampling.
    double G() const;
    int LX(int x) const;
    int LY(int y) const;
};

// The offset that puts thin lines on whole pixels at 200 and 400 %.
int GridOffset(const TPxVObject &o, double percent);
int ZoomedPenWidth(const TVectLayer &layer, const TPxVObject &o, double g);
// A line, with an arrow head when `ends` is not 0; `rect` takes in what was painted.
void DrawLineWithArrow(TGdiCanvas &c, int x1, int y1, int x2, int y2, int ends, int width, double g, TPxVRect &rect);
// ANDs the colour into the pixels of the inclusive rectangle.
void AndFillRect(QImage &img, int x1, int y1, int x2, int y2, int color);
// The scale from a polyline's PointsBox to its box (1 on a flat axis).
void GetPolylineScale(const TPxVObject &o, double &sx, double &sy);
// The box from the mapped points, PointsBox from the stored ones.
void NormalizePolyline(TPxVObject &o);
// True when something was drawn; an object that fails draws nothing of itself.
bool DrawVectObject(TGdiCanvas &c, TVectLayer &layer, int index, const TVectDrawContext &ctx);
// Every object in drawing order: with the layer's LayeredDrawing off straight onto the
// canvas in full colour; with it on each through a layer of its own area (opacity, soft
// shadow, highlight background, smoothing when ctx.Antialias) composed onto `target`,
// the image the canvas paints on. False when an object that should show was not drawn.
bool RenderVectObjects(TGdiCanvas &c, TVectLayer &layer, const TVectDrawContext &ctx, QImage *target = nullptr);
// Red dots with a black ring on the vertices of the one selected polyline.
void DrawPolylineVertexMarkers(TGdiCanvas &c, const TVectLayer &layer);
