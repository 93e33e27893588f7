#include "formats/PdfObjects.h"

#include "platform/bitmap/PxStream.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

void Put(TPxStream &s, const std::string &text) { s.WriteBuffer(text.data(), int64_t(text.size())); }
void Put(TPxStream &s, const char *text) { Put(s, std::string(text)); }

std::string Num(int64_t v) { return std::to_string(v); }

} // namespace

void TPxPDFRefObject::WriteToStream(TPxStream &stream)
{
    StreamPosition = stream.Position();
    Put(stream, Num(Number) + " " + Num(Generation) + " R");
}

void TPxPDFBooleanObject::WriteToStream(TPxStream &stream)
{
    StreamPosition = stream.Position();
    Put(stream, Value ? "true" : "false");
}

void TPxPDFNumericObject::WriteToStream(TPxStream &stream)
{
    StreamPosition = stream.Position();
    // Shortest round-trip form with '.', whatever the locale; whole numbers have no fraction.
    char buf[64];
    double v = std::isfinite(Value) ? Value : 0.0;
    if (v == 0.0)
        v = 0.0; // no "-0"
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    Put(stream, std::string(buf, res.ptr));
}

void TPxPDFStringObject::WriteToStream(TPxStream &stream)
{
    StreamPosition = stream.Position();
    std::string out = "(";
    for (unsigned char c : Text) {
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\\': out += "\\\\"; break;
        default: out += char(c);
        }
    }
    out += ")";
    Put(stream, out);
}

void TPxPDFNameObject::WriteToStream(TPxStream &stream)
{
    StreamPosition = stream.Position();
    std::string out = "/";
    for (unsigned char c : Name) {
        if (c < '!' || c > '~') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "#%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    Put(stream, out);
}

void TPxPDFArrayObject::WriteToStream(TPxStream &stream)
{
    StreamPosition = stream.Position();
    Put(stream, "[");
    for (const TPxPDFObjectPtr &item : Items) {
        item->WriteToStream(stream);
        Put(stream, " ");
    }
    Put(stream, "]");
}

void TPxPDFDictionaryObject::Add(const std::string &key, TPxPDFObjectPtr value)
{
    Entries.emplace_back(key, std::move(value));
}

void TPxPDFDictionaryObject::Insert(size_t index, const std::string &key, TPxPDFObjectPtr value)
{
    if (index > Entries.size())
        index = Entries.size();
    Entries.insert(Entries.begin() + ptrdiff_t(index), {key, std::move(value)});
}

TPxPDFObjectPtr TPxPDFDictionaryObject::Find(const std::string &key) const
{
    for (const auto &e : Entries)
        if (e.first == key)
            return e.second;
    return nullptr;
}

void TPxPDFDictionaryObject::Set(const std::string &key, TPxPDFObjectPtr value)
{
    for (auto &e : Entries)
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    Add(key, std::move(value));
}

void TPxPDFDictionaryObject::WriteToStream(TPxStream &stream)
{
    StreamPosition = stream.Position();
    Put(stream, "<< ");
    for (const auto &e : Entries) {
        Put(stream, "/" + e.first + " ");
        e.second->WriteToStream(stream);
        Put(stream, "\n");
    }
    Put(stream, ">>");
}

TPxPDFStreamObject::TPxPDFStreamObject() : Dictionary(std::make_shared<TPxPDFDictionaryObject>())
{
    Dictionary->Add("Length", PDFNumber(0));
}

std::shared_ptr<TPxPDFStreamObject> TPxPDFStreamObject::CreateFromData(const void *data, size_t length)
{
    auto s = std::make_shared<TPxPDFStreamObject>();
    const auto *p = static_cast<const uint8_t *>(data);
    if (length)
        s->Data.assign(p, p + length);
    return s;
}

void TPxPDFStreamObject::WriteToStream(TPxStream &stream)
{
    StreamPosition = stream.Position();
    Dictionary->Set("Length", PDFNumber(double(Data.size())));
    Dictionary->WriteToStream(stream);
    Put(stream, "\nstream\n");
    if (!Data.empty())
        stream.WriteBuffer(Data.data(), int64_t(Data.size()));
    Put(stream, "\nendstream");
}

void AddPDFObject(TPxPDFObjectList &list, const TPxPDFObjectPtr &object)
{
    list.push_back(object);
    object->ObjectNumber = int32_t(list.size());
}

std::shared_ptr<TPxPDFDictionaryObject> AddPDFCatalog(TPxPDFObjectList &list)
{
    auto cat = std::make_shared<TPxPDFDictionaryObject>();
    cat->Add("Type", PDFName("Catalog"));
    AddPDFObject(list, cat);
    return cat;
}

std::shared_ptr<TPxPDFDictionaryObject> AddPDFPageTree(TPxPDFObjectList &list,
                                                       const TPxPDFObjectList &pages)
{
    auto tree = std::make_shared<TPxPDFDictionaryObject>();
    tree->Add("Type", PDFName("Pages"));
    auto kids = std::make_shared<TPxPDFArrayObject>();
    for (const TPxPDFObjectPtr &p : pages)
        kids->Add(PDFRef(p->ObjectNumber));
    tree->Add("Kids", kids);
    tree->Add("Count", PDFNumber(double(pages.size())));
    AddPDFObject(list, tree);
    for (const TPxPDFObjectPtr &p : pages)
        if (auto *d = dynamic_cast<TPxPDFDictionaryObject *>(p.get()))
            d->Add("Parent", PDFRef(tree->ObjectNumber));
    if (!list.empty())
        if (auto *cat = dynamic_cast<TPxPDFDictionaryObject *>(list.front().get()))
            cat->Add("Pages", PDFRef(tree->ObjectNumber));
    return tree;
}

std::shared_ptr<TPxPDFDictionaryObject> AddPDFPage(TPxPDFObjectList &list, TPxPDFObjectList &pages,
                                                   const TPxPDFObjectPtr &resources,
                                                   int32_t contentsNumber,
                                                   const TPxPDFObjectPtr &mediaBox)
{
    auto page = std::make_shared<TPxPDFDictionaryObject>();
    page->Add("Type", PDFName("Page"));
    if (resources)
        page->Add("Resources", PDFRef(resources->ObjectNumber));
    page->Add("MediaBox", mediaBox);
    page->Add("Contents", PDFRef(contentsNumber));
    AddPDFObject(list, page);
    pages.push_back(page);
    return page;
}

void WritePDFHeader(TPxStream &stream)
{
    Put(stream, "%PDF-1.4\n");
    const uint8_t binary[] = {'%', 0xC8, 0xD2, 0xF0, 0xFE, '\n'};
    stream.WriteBuffer(binary, sizeof binary);
}

void WritePDFObjects(TPxStream &stream, const TPxPDFObjectList &list)
{
    for (const TPxPDFObjectPtr &obj : list) {
        const int64_t p = stream.Position();
        Put(stream, Num(obj->ObjectNumber) + " 0 obj\n");
        obj->WriteToStream(stream);
        Put(stream, "\nendobj\n");
        obj->StreamPosition = p;
    }
}

void WritePDFTrailer(TPxStream &stream, const TPxPDFObjectList &list, const TPxPDFObject &info)
{
    const int64_t x = stream.Position();
    std::string out = "xref\n0 " + Num(int64_t(list.size()) + 1) + "\n0000000000 65535 f \n";
    for (const TPxPDFObjectPtr &obj : list) {
        char line[32];
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(obj->StreamPosition));
        out += line;
    }
    out += "trailer\n<< /Size " + Num(int64_t(list.size()) + 1) + "\n/Root 1 0 R\n/Info "
           + Num(info.ObjectNumber) + " 0 R\n>>\nstartxref\n" + Num(x) + "\n%%EOF\n";
    Put(stream, out);
}
