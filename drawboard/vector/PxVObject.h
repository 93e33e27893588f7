#pragma once
// One annotation object of the vector layer, its soft shadow and its font description.
// Owned parts are value members; a copy is a deep copy. No Qt here.

#include <array>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum TPxVObjectKind : uint8_t {
    vokNONE = 0, // a group header in a store
    vokLINE = 1,
    vokBOX = 2,
    vokELLIPSE = 3,
    vokARC = 4,
    vokBITMAP = 5,
    vokTEXT = 6,
    vokRULER = 7,
    vokPOLYLINE = 8,
    vokANGLE = 9,
    vokMEMO = 10,
    vokLINELABEL = 11,
};
inline constexpr int kPxVLastKind = vokLINELABEL;

// Measure units of rulers and hints.
enum TPxUnits : uint8_t {
    pxuPIXELS = 0,
    pxuINCHES = 1,
    pxuKM = 2,
    pxuMETERS = 3,
    pxuCENTIMETERS = 4,
    pxuMILLIMETERS = 5,
    pxuMICRONS = 6,
    pxuNANOMETERS = 7,
};
inline constexpr int kPxLastUnit = pxuNANOMETERS;

// Options bits.
enum : uint8_t {
    pxvoSelectable = 1,
    pxvoMovable = 2,
    pxvoSizeable = 4,
    pxvoVisible = 8,
};

// Special object indexes.
enum : int {
    kPxVTemplate = -1,
    kPxVLastSlot = -2,
    kPxVAll = -3,
    kPxVNone = -4,
};

// An angle point whose x is this value is not set yet.
inline constexpr int32_t kPxVUnsetPoint = -1000000;

// Colours are 0x00BBGGRR.
inline constexpr int32_t kPxWhite = 0x00FFFFFF;
inline constexpr int32_t kPxBlack = 0;

// The 60-byte font description the store and the clipboard carry. The face name is UTF-8,
// zero-terminated within its 32 bytes.
struct TLogFont {
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Escapement = 0;
    int32_t Orientation = 0;
    int32_t Weight = 0;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharSet = 0;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    std::array<char, 32> FaceName{};

    static constexpr int kBytes = 60;
    // Cut at a character boundary so that 31 bytes and the terminator fit.
    void SetFaceName(std::string_view name);
    std::string Face() const;
    void ToBytes(uint8_t *out) const;       // kBytes bytes
    static TLogFont FromBytes(const uint8_t *in);
    friend bool operator==(const TLogFont &, const TLogFont &) = default;
};

// One memo character format record, kept as the bytes the store carries.
struct TPxCharFormatRec {
    static constexpr int kBytes = 280;
    std::array<uint8_t, kBytes> Bytes{};
    friend bool operator==(const TPxCharFormatRec &, const TPxCharFormatRec &) = default;
};

struct TPxVSoftShadow {
    bool Enabled = false;
    double Radius = 3.0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    int32_t Intensity = 100;
    friend bool operator==(const TPxVSoftShadow &, const TPxVSoftShadow &) = default;
};

struct TPxVPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const TPxVPoint &, const TPxVPoint &) = default;
};
struct TPxVPointF {
    double x = 0;
    double y = 0;
    friend bool operator==(const TPxVPointF &, const TPxVPointF &) = default;
};
struct TPxVRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const TPxVRect &, const TPxVRect &) = default;
};

struct TPxVObject {
    int32_t X1 = 0, Y1 = 0, X2 = 63, Y2 = 63;
    uint8_t Kind = vokNONE;
    int32_t Alpha = 255;
    uint8_t SpareByte = 0;
    uint8_t LineEnds = 0;
    int32_t SpareInt1 = 10, SpareInt2 = 20;
    int32_t LabelColor = kPxWhite;
    uint8_t LabelByte1 = 0, LabelByte2 = 1;
    int32_t PenColor = kPxBlack;
    uint8_t PenStyle = 0;
    int32_t PenWidth = 1;
    int32_t BrushColor = kPxWhite;
    uint8_t BrushStyle = 1; // 0 solid, 1 none
    bool HighlightLayer = false;
    double ArcStart = 0, ArcEnd = 2 * std::numbers::pi;
    int32_t BitmapIndex = -1;
    bool BitmapFrame = false;
    std::optional<std::string> Text; // UTF-8; nullopt is "no text"
    std::optional<TLogFont> LogFont;
    uint8_t TextAlign = 0; // 0 left, 1 right, 2 centred, 3 justified
    bool TextAutoSize = false;
    bool UniformFormat = true;
    std::vector<TPxVPointF> CurvePoints; // fractions of the box
    int32_t CurveCharAngle = -10;
    std::vector<int32_t> CharFormatIndex; // memo: one per text byte when there is per-character data
    std::vector<TPxCharFormatRec> CharFormats;
    int32_t LineSpacing = 0;
    int32_t TextBorderColor = kPxWhite;
    uint8_t TextBorderStyle = 0;
    int32_t FixedCharHeight = 0;
    std::string StyleText;
    int32_t BoxMarker = 0;
    uint8_t Options = pxvoSelectable | pxvoMovable | pxvoSizeable | pxvoVisible;
    uint8_t RulerUnit = pxuPIXELS;
    uint8_t RulerType = 2;
    std::vector<TPxVPoint> Points;
    TPxVRect PointsBox;
    bool PolylineClosed = false;
    std::vector<TPxVPoint> ScreenPoints;
    std::array<TPxVPoint, 3> AnglePoints{TPxVPoint{0, 0}, TPxVPoint{50, 0}, TPxVPoint{50, 50}};
    TPxVRect ResizeStartBox;
    TPxVRect DrawnRect;
    int32_t DrawnPenWidth = 0;
    TPxVSoftShadow SoftShadow;
    int32_t TailX = 0, TailY = 0, TailSide = 0;
    double TailBaseFrom = 70, TailBaseTo = 80;
    bool TailBaseFixed = false;
    bool Tail2Enabled = true;
    int32_t Tail2X = 0, Tail2Y = 0, Tail2Side = 0;
    double Tail2BaseFrom = 20, Tail2BaseTo = 30;
    bool Tail2BaseFixed = false;

    bool HasCharData() const { return !CharFormats.empty(); }
    // Kinds whose two points keep their direction (lines and the like).
    bool IsPointPair() const;
    // Orders the box so that X1 <= X2 and Y1 <= Y2.
    void OrderBox();
    // Moves the box and an angle's set points (which are absolute).
    void Offset(int dx, int dy);
    int32_t TextLength() const { return Text ? int32_t(Text->size()) : 0; }
};

// The value clamped to the int32 range: coordinates from outside never wrap.
int32_t PxSat32(long long v);

// True for kinds 1, 7 and 11 (which have only their end grips).
bool PxVIsLineKind(int kind);

// The longest prefix of `s` no longer than `maxBytes` that does not split a UTF-8 sequence.
std::string_view PxUtf8Cut(std::string_view s, size_t maxBytes);
