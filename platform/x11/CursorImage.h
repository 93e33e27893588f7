#pragma once
// The mouse pointer: its picture, hot spot and position, and drawing it into a grab.

#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/ScreenTypes.h"

#include <cstdint>
#include <vector>

namespace x11 {

struct TCursorImage {
    int Width = 0;
    int Height = 0;
    TPoint HotSpot;  // inside the picture
    TPoint Position; // screen position of the hot spot
    // Width * Height pixels, rows top-down, premultiplied alpha, 0xAARRGGBB.
    std::vector<uint32_t> Pixels;
    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// The current pointer picture. False when the server cannot describe it or it is empty
// (a hidden pointer).
bool GetCursorImage(TCursorImage &out);

// Pointer position on the screen; false when no X server answers.
bool GetCursorPos(TPoint &out);
// Moves the pointer (a warp, the user sees it jump).
bool SetCursorPos(TPoint p);

// Blends the picture into a 24-bit bitmap with its top-left corner at (x, y), clipped
// to the bitmap.
void DrawCursorImage(const TCursorImage &cursor, TPxBitmap &target, int x, int y);

// Reads the pointer and draws it into a bitmap whose pixel 0,0 shows screen point
// `origin`. `drawnAt` receives the top-left corner used (position less hot spot less
// origin). False, drawing nothing and leaving `drawnAt`, when there is no pointer
// picture.
bool DrawCurrentCursor(TPxBitmap &target, TPoint origin, TPoint *drawnAt = nullptr);

} // namespace x11
