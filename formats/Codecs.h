#pragma once
// The table of built-in codecs the I/O component dispatches to (see the block in PicIO.h).

#include <memory>

#include "formats/FileTypes.h"

class TPxStream;
class TPxBitmap;
class TIOParams;

// Inserts a page into an existing multi-page file opened for reading and writing (TIFF);
// returns the new page count, 0 on failure (with the abort flag set).
using TPxInsertFunc = int (*)(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                              TPxProgressRec &progress);

// A multi-page document being built (PDF): pages are added, then written out.
class TPxPageDocument {
public:
    virtual ~TPxPageDocument() = default;
    virtual void AddPage(const TPxBitmap &bitmap, TIOParams &params, TPxProgressRec &progress) = 0;
    virtual void WriteTo(TPxStream &stream, TPxProgressRec &progress) = 0;
};
using TPxNewDocumentFunc = std::unique_ptr<TPxPageDocument> (*)(TIOParams &params);

struct TPxCodec {
    TPxReadFunc Read = nullptr;
    TPxWriteFunc Write = nullptr;
    TPxInsertFunc Insert = nullptr;           // TIFF only
    TPxNewDocumentFunc NewDocument = nullptr; // PDF only
};

// Registers (or replaces) the codec of a built-in file type.
void PxRegisterCodec(TPxFileType type, const TPxCodec &codec);
// The codec of a type; one with null routines when none is registered.
const TPxCodec &PxFindCodec(TPxFileType type);
// Registers every codec compiled into this library (once; the component calls it).
void PxRegisterBuiltInCodecs();

// Builds the EXIF block ("Exif\0\0" and a TIFF stream) of the parameters for a JPEG save;
// installed by the metadata code once the TIFF writer is there. Null: no EXIF marker.
#include <vector>
using TPxBuildEXIFFunc = std::vector<uint8_t> (*)(TIOParams &params);
extern TPxBuildEXIFFunc PxBuildEXIFBlockHook;
