#include "platform/imaging/RowKernels.h"

#include <algorithm>

// Not under ThreadSanitizer: it instruments the clones' resolver, which the loader runs
// before the sanitizer is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define BLC_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BLC_ROW_CLONES
#endif

namespace pximaging {

BLC_ROW_CLONES void MacRow(int32_t *acc, const uint8_t *q, int32_t w, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        acc[i] += w * q[i];
}

BLC_ROW_CLONES void MacRow(int32_t *acc, const uint16_t *q, int32_t w, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        acc[i] += w * q[i];
}

BLC_ROW_CLONES void MacRowPair(int32_t *acc, const uint8_t *a, const uint8_t *b, int32_t w, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        acc[i] += w * (a[i] + b[i]);
}

BLC_ROW_CLONES void InitRow(int32_t *acc, const uint8_t *q, int32_t w, int32_t bias, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        acc[i] = bias + w * q[i];
}

BLC_ROW_CLONES void StoreRow(uint8_t *o, const int32_t *acc, int shift, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        o[i] = uint8_t(std::clamp(acc[i] >> shift, 0, 255));
}

} // namespace pximaging
