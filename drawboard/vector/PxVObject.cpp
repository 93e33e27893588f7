#include "drawboard/vector/PxVObject.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "formats/ByteOrder.h"

std::string_view PxUtf8Cut(std::string_view s, size_t maxBytes)
{
    if (s.size() <= maxBytes)
        return s;
    size_t n = maxBytes;
    // Step back over continuation bytes so that no sequence is split.
    while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

void TLogFont::SetFaceName(std::string_view name)
{
    FaceName.fill(0);
    const size_t nul = name.find('\0');
    if (nul != std::string_view::npos)
        name = name.substr(0, nul);
    const std::string_view cut = PxUtf8Cut(name, FaceName.size() - 1);
    std::memcpy(FaceName.data(), cut.data(), cut.size());
}

std::string TLogFont::Face() const
{
    const auto end = std::find(FaceName.begin(), FaceName.end(), '\0');
    return std::string(FaceName.begin(), end);
}

void TLogFont::ToBytes(uint8_t *out) const
{
    using pxbytes::Put32;
    Put32(out + 0, uint32_t(Height));
    Put32(out + 4, uint32_t(Width));
    Put32(out + 8, uint32_t(Escapement));
    Put32(out + 12, uint32_t(Orientation));
    Put32(out + 16, uint32_t(Weight));
    out[20] = Italic;
    out[21] = Underline;
    out[22] = StrikeOut;
    out[23] = CharSet;
    out[24] = OutPrecision;
    out[25] = ClipPrecision;
    out[26] = Quality;
    out[27] = PitchAndFamily;
    std::memcpy(out + 28, FaceName.data(), 32);
}

TLogFont TLogFont::FromBytes(const uint8_t *in)
{
    using pxbytes::LE32;
    TLogFont f;
    f.Height = int32_t(LE32(in + 0));
    f.Width = int32_t(LE32(in + 4));
    f.Escapement = int32_t(LE32(in + 8));
    f.Orientation = int32_t(LE32(in + 12));
    f.Weight = int32_t(LE32(in + 16));
    f.Italic = in[20];
    f.Underline = in[21];
    f.StrikeOut = in[22];
    f.CharSet = in[23];
    f.OutPrecision = in[24];
    f.ClipPrecision = in[25];
    f.Quality = in[26];
    f.PitchAndFamily = in[27];
    // A face read from outside is cut like one set here: terminated, whole characters.
    f.SetFaceName(std::string_view(reinterpret_cast<const char *>(in + 28), 32));
    return f;
}

bool PxVIsLineKind(int kind)
{
    return kind == vokLINE || kind == vokRULER || kind == vokLINELABEL;
}

bool TPxVObject::IsPointPair() const
{
    return PxVIsLineKind(Kind) || Kind == vokPOLYLINE;
}

void TPxVObject::OrderBox()
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
}

int32_t PxSat32(long long v)
{
    return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

void TPxVObject::Offset(int dx, int dy)
{
    X1 = PxSat32((long long)X1 + dx);
    X2 = PxSat32((long long)X2 + dx);
    Y1 = PxSat32((long long)Y1 + dy);
    Y2 = PxSat32((long long)Y2 + dy);
    if (Kind == vokANGLE)
        for (TPxVPoint &p : AnglePoints)
            if (p.x != kPxVUnsetPoint) {
                p.x = PxSat32((long long)p.x + dx);
                p.y = PxSat32((long long)p.y + dy);
            }
}
