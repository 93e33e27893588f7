#pragma once
// Value types of the settings objects and the colour names their files use.

#include <cstdint>

// 0x00BBGGRR for a plain colour (red in the low byte); 0x80000000 + index for a
// system colour; clNone / clDefault are special values.
using TColor = int32_t;

// Set of font styles, one bit a member.
using TFontStyles = uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colour `index` as a TColor.
inline constexpr TColor SystemColor(int index) { return TColor(uint32_t(0x80000000u) + uint32_t(index)); }

// Screen pixels per inch for the DPI default: the primary screen's when a GUI runs, else 96.
int SettingsDefaultScreenDpi();
