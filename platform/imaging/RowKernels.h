#pragma once
// Row loops of the separable filters, built for AVX2 and a plain fallback (picked at run
// time). Internal to the imaging layer.

#include <cstddef>
#include <cstdint>

namespace pximaging {

// acc[i] += w * q[i]
void MacRow(int32_t *acc, const uint8_t *q, int32_t w, size_t n);
void MacRow(int32_t *acc, const uint16_t *q, int32_t w, size_t n);
// acc[i] += w * (a[i] + b[i])
void MacRowPair(int32_t *acc, const uint8_t *a, const uint8_t *b, int32_t w, size_t n);
// acc[i] = bias + w * q[i]
void InitRow(int32_t *acc, const uint8_t *q, int32_t w, int32_t bias, size_t n);
// o[i] = clamp(acc[i] >> shift, 0, 255)
void StoreRow(uint8_t *o, const int32_t *acc, int shift, size_t n);

// The first byte of p[0, n) that is not zero (n when there is none), and the last one (-1
// when there is none): where a row of a mostly transparent alpha channel shows anything.
int FirstNonZero(const uint8_t *p, int n);
int LastNonZero(const uint8_t *p, int n);

} // namespace pximaging
