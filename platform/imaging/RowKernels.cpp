#include "platform/imaging/RowKernels.h"

#include <algorithm>
#include <cstring>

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

// The first byte of p[0, n) that is not zero (n when there is none), eight at a time.
int FirstNonZero(const uint8_t *p, int n)
{
    int x = 0;
    for (uint64_t v; x + 8 <= n; x += 8) {
        std::memcpy(&v, p + x, 8);
        if (v)
            break;
    }
    while (x < n && p[x] == 0)
        ++x;
    return x;
}

// The last byte of p[0, n) that is not zero (-1 when there is none).
int LastNonZero(const uint8_t *p, int n)
{
    int x = n;
    for (uint64_t v; x - 8 >= 0; x -= 8) {
        std::memcpy(&v, p + x - 8, 8);
        if (v)
            break;
    }
    while (x > 0 && p[x - 1] == 0)
        --x;
    return x - 1;
}

} // namespace pximaging
