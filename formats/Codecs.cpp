#include "formats/Codecs.h"

#include <array>
#include <mutex>

#include "formats/BmpCodec.h"
#include "formats/Exif.h"
#include "formats/JpegCodec.h"
#include "formats/GifCodec.h"
#include "formats/PcxCodec.h"
#include "formats/PdfDocument.h"
#include "formats/PngCodec.h"
#include "formats/TgaCodec.h"
#include "formats/TiffReader.h"

TPxBuildEXIFFunc PxBuildEXIFBlockHook = nullptr;

namespace {
constexpr int kMaxType = 32;
std::array<TPxCodec, kMaxType> &Table()
{
    static std::array<TPxCodec, kMaxType> t;
    return t;
}
bool InBuiltIns = false;
} // namespace

void PxRegisterCodec(TPxFileType type, const TPxCodec &codec)
{
    // Built-ins first, so a later registration (a test's, a plug-in's) replaces them.
    if (!InBuiltIns)
        PxRegisterBuiltInCodecs();
    if (type > 0 && type < kMaxType)
        Table()[size_t(type)] = codec;
}

const TPxCodec &PxFindCodec(TPxFileType type)
{
    static const TPxCodec none;
    PxRegisterBuiltInCodecs();
    if (type > 0 && type < kMaxType)
        return Table()[size_t(type)];
    return none;
}

void PxRegisterBuiltInCodecs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InBuiltIns = true;
        // One line per codec compiled into this library.
        PxRegisterCodec(pxftBMP, {BMPReadStream, BMPWriteStream});
        PxRegisterCodec(pxftPNG, {PNGReadStream, PNGWriteStream});
        RegisterTIFFCodec();
        PxRegisterCodec(pxftJPEG, {JPEGReadStream, JPEGWriteStream});
        PxBuildEXIFBlockHook = BuildEXIFBlock;
        PxRegisterCodec(pxftGIF, {GIFReadStream, GIFWriteStream});
        RegisterPDFCodec();
        PxRegisterCodec(pxftTGA, {TGAReadStream, TGAWriteStream});
        PxRegisterCodec(pxftPCX, {PCXReadStream, PCXWriteStream});
        PxRegisterCodec(pxftDCX, {DCXReadStream, DCXWriteStream});
        InBuiltIns = false;
    });
}
