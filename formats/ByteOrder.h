#pragma once
// Fixed-order integer fields of file headers, read from and written into byte buffers.

#include <cstdint>

namespace pxbytes {

inline uint16_t LE16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LE32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t BE16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t BE32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void Put16(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace pxbytes
