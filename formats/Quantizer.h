#pragma once
// Palette of at most n colours for a bitmap, and the mapping of any colour to an index.
// The cheapest exact answer wins: the bitmap's own palette, a grey ramp, or the image's own
// colours when there are few enough; otherwise a 32x32x32 histogram cut into boxes by variance.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/bitmap/PxBitmap.h"

struct TPxHistogramQuantizer;
void FreeHistogramQuantizer(TPxHistogramQuantizer *q);
struct TPxHistogramQuantizerFree {
    void operator()(TPxHistogramQuantizer *q) const { FreeHistogramQuantizer(q); }
};
using TPxHistogramQuantizerPtr = std::unique_ptr<TPxHistogramQuantizer, TPxHistogramQuantizerFree>;

// Builds the histogram quantizer with n colours and fills palette[0 .. boxes-1].
TPxHistogramQuantizerPtr BuildHistogramQuantizer(const TPxBitmap &bitmap, TRGB *palette, int n);
int HistogramColorToIndex(const TPxHistogramQuantizer &q, TRGB c);
// Number of boxes (palette entries) it made.
int HistogramBoxCount(const TPxHistogramQuantizer &q);

class TPxQuantizer {
public:
    // Fills the first entries of palette (capacity entries at most) for n colours.
    TPxQuantizer(const TPxBitmap &bitmap, TRGB *palette, int capacity, int n);
    ~TPxQuantizer();
    TPxQuantizer(const TPxQuantizer &) = delete;
    TPxQuantizer &operator=(const TPxQuantizer &) = delete;

    // -1 when an exact palette does not hold the colour.
    int ColorToIndex(TRGB c) const;
    bool IsGray() const { return Gray_; }
    // Exact palette in use (the image's own colours) and its size.
    bool HasExactPalette() const { return Exact_; }
    int ExactCount() const { return int(ExactColors_.size()); }

private:
    const TPxBitmap &Bitmap_;
    int N_;
    bool Gray_ = false;
    bool Exact_ = false;
    std::vector<TRGB> ExactColors_;
    std::unordered_map<uint32_t, int> ExactIndex_;
    TPxHistogramQuantizerPtr Hist_;
};

// The image's distinct colours in first-seen order, or false when there are more than n.
bool BuildExactPalette(const TPxBitmap &bitmap, int n, std::vector<TRGB> &colors,
                       std::unordered_map<uint32_t, int> &index);
