#pragma once
// PDF documents of one picture a page: each page an image object (compression chosen
// by the picture's kind and PDFCompression), a content stream that places it, and the
// page; at the end the page tree and the information dictionary. Nothing is written
// until the document ends.

#include "formats/Codecs.h"
#include "formats/PdfObjects.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPxBitmap;
class TIOParams;
class TPxStream;
struct TPxProgressRec;

class TPxPDFDocument : public TPxPageDocument {
public:
    TPxPDFDocument();
    // A px1bit or px24bit picture as the next page; other formats are refused (abort).
    void AddPage(const TPxBitmap &bitmap, TIOParams &params, TPxProgressRec &progress) override;
    // Page tree, information dictionary, then the whole file.
    void WriteTo(TPxStream &stream, TPxProgressRec &progress) override;
    void SetInfoParams(const TIOParams &params);

    int PageCount() const { return int(Pages_.size()); }

private:
    TPxPDFObjectList Objects_;
    TPxPDFObjectList Pages_;
    TPxPDFObjectList Images_;
    TPxPDFObjectList Contents_;
    std::shared_ptr<TPxPDFDictionaryObject> Catalog_;
    std::shared_ptr<TPxPDFDictionaryObject> Resources_;
    std::shared_ptr<TPxPDFDictionaryObject> XObjects_;
    std::shared_ptr<TPxPDFDictionaryObject> Info_;
};

std::unique_ptr<TPxPDFDocument> BeginPDFDocument(TIOParams &params);
void AddPDFImagePage(TPxPDFDocument &doc, const TPxBitmap &bitmap, TIOParams &params,
                     TPxProgressRec &progress);
void EndPDFDocument(std::unique_ptr<TPxPDFDocument> doc, TPxStream &stream, TIOParams &params);
// One picture as a whole document (the PDF write routine of the codec table).
void WritePDFSingleImage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                         TPxProgressRec &progress);

// The size scaled to fit the box (rounded, halves to even, at least 1); nothing when w or h is 0.
void ScaleSizeToFit(int w, int h, int boxW, int boxH, int &outW, int &outH);
// PackBits coding for RunLengthDecode; `dest` must hold 2 * length + 1 bytes. Returns the
// coded length.
size_t RunLengthEncode(const uint8_t *source, size_t length, uint8_t *dest);

// Registers the PDF writer with the I/O component.
void RegisterPDFCodec();
