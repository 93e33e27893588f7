#pragma once
// The small object model behind the PDF writer and the routine that writes a list of
// objects as a complete PDF 1.4 file: header, numbered objects, cross-reference table,
// trailer. Lines end with a single line feed everywhere.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TPxStream;

class TPxPDFObject {
public:
    virtual ~TPxPDFObject() = default;
    // Writes the object's text; records where it began in StreamPosition.
    virtual void WriteToStream(TPxStream &stream) = 0;

    int32_t ObjectNumber = 0;    // 0 until added to a document's list
    int64_t StreamPosition = 0;  // for document objects: the start of "N 0 obj"
    bool Indirect = false;       // owned by the document while also held in a container
};

using TPxPDFObjectPtr = std::shared_ptr<TPxPDFObject>;

class TPxPDFRefObject : public TPxPDFObject {
public:
    TPxPDFRefObject(int32_t number, int32_t generation) : Number(number), Generation(generation) {}
    void WriteToStream(TPxStream &stream) override;
    int32_t Number;
    int32_t Generation;
};

class TPxPDFBooleanObject : public TPxPDFObject {
public:
    explicit TPxPDFBooleanObject(bool value) : Value(value) {}
    void WriteToStream(TPxStream &stream) override;
    bool Value;
};

class TPxPDFNumericObject : public TPxPDFObject {
public:
    explicit TPxPDFNumericObject(double value) : Value(value) {}
    void WriteToStream(TPxStream &stream) override;
    double Value;
};

class TPxPDFStringObject : public TPxPDFObject {
public:
    explicit TPxPDFStringObject(std::string text) : Text(std::move(text)) {}
    void WriteToStream(TPxStream &stream) override;
    std::string Text;
};

class TPxPDFNameObject : public TPxPDFObject {
public:
    explicit TPxPDFNameObject(std::string name) : Name(std::move(name)) {}
    void WriteToStream(TPxStream &stream) override;
    std::string Name;
};

class TPxPDFArrayObject : public TPxPDFObject {
public:
    void WriteToStream(TPxStream &stream) override;
    void Add(TPxPDFObjectPtr item) { Items.push_back(std::move(item)); }
    std::vector<TPxPDFObjectPtr> Items;
};

class TPxPDFDictionaryObject : public TPxPDFObject {
public:
    void WriteToStream(TPxStream &stream) override;
    void Add(const std::string &key, TPxPDFObjectPtr value);
    void Insert(size_t index, const std::string &key, TPxPDFObjectPtr value);
    // The value of a key, or null.
    TPxPDFObjectPtr Find(const std::string &key) const;
    // Replaces the value of a key in place, or appends it.
    void Set(const std::string &key, TPxPDFObjectPtr value);
    std::vector<std::pair<std::string, TPxPDFObjectPtr>> Entries;
};

class TPxPDFStreamObject : public TPxPDFObject {
public:
    // A stream with a copy of the data and a dictionary holding "Length" 0.
    static std::shared_ptr<TPxPDFStreamObject> CreateFromData(const void *data, size_t length);
    TPxPDFStreamObject();
    void WriteToStream(TPxStream &stream) override;
    std::shared_ptr<TPxPDFDictionaryObject> Dictionary;
    std::vector<uint8_t> Data;
};

using TPxPDFObjectList = std::vector<TPxPDFObjectPtr>;

// Value helpers.
inline TPxPDFObjectPtr PDFName(std::string n) { return std::make_shared<TPxPDFNameObject>(std::move(n)); }
inline TPxPDFObjectPtr PDFNumber(double v) { return std::make_shared<TPxPDFNumericObject>(v); }
inline TPxPDFObjectPtr PDFBool(bool v) { return std::make_shared<TPxPDFBooleanObject>(v); }
inline TPxPDFObjectPtr PDFString(std::string s) { return std::make_shared<TPxPDFStringObject>(std::move(s)); }
inline TPxPDFObjectPtr PDFRef(int32_t number) { return std::make_shared<TPxPDFRefObject>(number, 0); }

// Appends the object and numbers it with the list's new count.
void AddPDFObject(TPxPDFObjectList &list, const TPxPDFObjectPtr &object);
// "Type" /Catalog, added as object 1.
std::shared_ptr<TPxPDFDictionaryObject> AddPDFCatalog(TPxPDFObjectList &list);
// The page tree over the pages in order; each page gets "Parent", the catalog (object 1)
// gets "Pages".
std::shared_ptr<TPxPDFDictionaryObject> AddPDFPageTree(TPxPDFObjectList &list,
                                                       const TPxPDFObjectList &pages);
// A page added to both lists. `resources` may be null.
std::shared_ptr<TPxPDFDictionaryObject> AddPDFPage(TPxPDFObjectList &list, TPxPDFObjectList &pages,
                                                   const TPxPDFObjectPtr &resources,
                                                   int32_t contentsNumber,
                                                   const TPxPDFObjectPtr &mediaBox);

void WritePDFHeader(TPxStream &stream);
void WritePDFObjects(TPxStream &stream, const TPxPDFObjectList &list);
void WritePDFTrailer(TPxStream &stream, const TPxPDFObjectList &list, const TPxPDFObject &info);
