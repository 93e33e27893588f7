#include "formats/LzwHooks.h"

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
TPxTIFFLZWDecoder &DefaultTIFFLZWDecoder()
{
    static TPxTIFFLZWDecoder f;
    return f;
}
TPxTIFFLZWEncoder &DefaultTIFFLZWEncoder()
{
    static TPxTIFFLZWEncoder f;
    return f;
}
