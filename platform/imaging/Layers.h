#pragma once
// Merging a second layer (a watermark, a pasted picture) into a picture.

#include "platform/bitmap/PxBitmap.h"

// The picture with `layer` laid over it at (x, y) with `opacity` 0..255. The result covers
// both: a negative origin moves the picture right or down, a layer reaching past the right
// or bottom edge widens or heightens it; pixels neither covers are white and transparent.
// Where one layer covers a pixel its colour stays and its alpha becomes min(alpha, that
// layer's opacity) (the picture's is 255). Where both do, with a = min(layer alpha,
// opacity) / 255 and b = (1 - a) x picture alpha / 255, each channel is
// Round((layer x a + picture x b) / (a + b)) and the alpha Round((a + b) x 255); where
// a + b is 0 the layer's colour with alpha 0. Missing alpha channels count as opaque.
// The result is 24-bit with an alpha channel.
TPxBitmap PxMergeLayer(const TPxBitmap &picture, const TPxBitmap &layer, int x, int y, int opacity);
