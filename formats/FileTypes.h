#pragma once
// File type codes, the process-wide registry of formats and content detection.

#include <cstdint>
#include <string>

#include "formats/ProgressRec.h"

class TPxStream;
class TPxBitmap;
class TIOParams;

using TPxFileType = int32_t;

inline constexpr TPxFileType pxftUNKNOWN = 0;
inline constexpr TPxFileType pxftTIFF = 1;
inline constexpr TPxFileType pxftGIF = 2;
inline constexpr TPxFileType pxftJPEG = 3;
inline constexpr TPxFileType pxftPCX = 4;
inline constexpr TPxFileType pxftBMP = 5;
inline constexpr TPxFileType pxftICO = 6;
inline constexpr TPxFileType pxftCUR = 7;
inline constexpr TPxFileType pxftPNG = 8;
inline constexpr TPxFileType pxftWMF = 9;
inline constexpr TPxFileType pxftEMF = 10;
inline constexpr TPxFileType pxftTGA = 11;
inline constexpr TPxFileType pxftPXM = 12;
inline constexpr TPxFileType pxftAVI = 15;
inline constexpr TPxFileType pxftWBMP = 16;
inline constexpr TPxFileType pxftPS = 17;
inline constexpr TPxFileType pxftPDF = 18;
inline constexpr TPxFileType pxftDCX = 19;
inline constexpr TPxFileType pxftRAWTIFF = 20; // only a plug-in could supply it

// The shapes every codec has (built-in codecs and plug-in entries alike).
//
// Reader: reads the image that starts at the stream's position into `bitmap` (which it
// reallocates) and fills `params` with what the file says (Width, Height, BitsPerSample,
// SamplesPerPixel, DpiX/DpiY through the setters, the format's own fields). Transparency
// goes into bitmap's alpha channel. With `paramsOnly` it fills `params` only and leaves the
// bitmap alone. On bad or truncated data it calls progress.Abort() and returns; it never
// throws across the component except EPxStreamError from the stream, which the component
// turns into a failure too.
using TPxReadFunc = void (*)(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params,
                             bool paramsOnly, TPxProgressRec &progress);
// Writer: writes `bitmap` (its alpha channel when the format keeps one) at the stream's
// position with the options in `params`; every write goes through StreamWriteChecked so a
// short write sets the abort flag.
using TPxWriteFunc = void (*)(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                              TPxProgressRec &progress);
// Content test of a plug-in entry; the stream stands at the data's start.
using TPxDetectFunc = bool (*)(TPxStream &stream, TPxFileType type);

// One registry entry, copied by value into the registry.
struct TPxFileFormatInfo {
    TPxFileType FileType = pxftUNKNOWN;
    std::string FullName;   // up to 80 characters
    std::string Extensions; // upper case, no dot, ";"-separated, main one first
    uint8_t BuiltIn = 0;    // 1: read and written through the component's own roads
    uint16_t OptionsPage = 0;
    TPxReadFunc ReadFunction = nullptr;
    TPxWriteFunc WriteFunction = nullptr;
    TPxDetectFunc DetectFunction = nullptr;
};

void RegisterBuiltInFileFormats();
void RegisterFileFormat(const TPxFileFormatInfo &info);
void UnregisterFileFormat(TPxFileType type);
// Pointers stay valid until the entry is unregistered.
TPxFileFormatInfo *FindFileFormatInfo(TPxFileType type);
TPxFileFormatInfo *FindFileFormatInfoByExt(const std::string &ext);
std::string GetFileFormatExtension(TPxFileType type, int index);
int GetFileFormatExtensionCount(TPxFileType type);
void UpdateGIFFormatAvailability();
// Number of entries and the entry at an index, in registration order (for filter lists).
int FileFormatCount();
TPxFileFormatInfo *FileFormatAt(int index);

TPxFileType DetectFileFormat(const std::string &fileName, bool matchExtension = false);
// The stream is left where it was.
TPxFileType DetectStreamFormat(TPxStream &stream);
bool IsAVIStream(TPxStream &stream);

// The stream header some writers put before their data (tag, 4 zero bytes, data length).
inline constexpr int kPxStreamHeaderSize = 12;
