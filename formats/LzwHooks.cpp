#include "formats/LzwHooks.h"

#include "formats/GifLzw.h"
#include "formats/TiffLzw.h"

// The GIF slots start filled too: every window finds the coders from the start.
TPxGIFLZWDecoder &DefaultGIFLZWDecoder()
{
    static TPxGIFLZWDecoder f = GIFLZWDecode;
    return f;
}
TPxGIFLZWEncoder &DefaultGIFLZWEncoder()
{
    static TPxGIFLZWEncoder f = GIFLZWEncode;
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
