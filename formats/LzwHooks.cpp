#include "formats/LzwHooks.h"

#include "formats/TiffLzw.h"

TPxGIFLZWDecoder &DefaultGIFLZWDecoder()
{
    static TPxGIFLZWDecoder f;
    return f;
}
TPxGIFLZWEncoder &DefaultGIFLZWEncoder()
{
    static TPxGIFLZWEncoder f;
    return f;
}
// The TIFF slots start filled, so every parameter set made at any time carries them.
TPxTIFFLZWDecoder &DefaultTIFFLZWDecoder()
{
    static TPxTIFFLZWDecoder f = TIFFLZWStripDecode;
    return f;
}
TPxTIFFLZWEncoder &DefaultTIFFLZWEncoder()
{
    static TPxTIFFLZWEncoder f = TIFFLZWStripEncode;
    return f;
}
