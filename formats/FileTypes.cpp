#include "formats/FileTypes.h"
#include "formats/ByteOrder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "formats/LzwHooks.h"
#include "platform/bitmap/PxStream.h"

namespace {

// Built-in entries carry these: they only mark which directions exist.
void PlaceholderRead(TPxStream &, TPxBitmap &, TIOParams &, bool, TPxProgressRec &) {}
void PlaceholderWrite(TPxStream &, const TPxBitmap &, TIOParams &, TPxProgressRec &) {}
bool PlaceholderDetect(TPxStream &, TPxFileType) { return false; }

struct TBuiltIn {
    TPxFileType Type;
    const char *Name;
    const char *Exts;
    uint16_t Page;
    bool CanRead, CanWrite;
};

constexpr TBuiltIn kBuiltIns[] = {
    {pxftTIFF, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F", 8, true, true},
    {pxftGIF, "CompuServe Bitmap", "GIF", 16, true, true},
    {pxftJPEG, "JPEG Bitmap", "JPG;JPEG;JPE", 4, true, true},
    {pxftPCX, "PaintBrush", "PCX", 64, true, true},
    {pxftBMP, "Windows Bitmap", "BMP;DIB;RLE", 32, true, true},
    {pxftICO, "Windows Icon", "ICO", 0, true, true},
    {pxftCUR, "Windows Cursor", "CUR", 0, true, false},
    {pxftPNG, "Portable Network Graphics", "PNG", 128, true, true},
    {pxftWMF, "Windows Metafile", "WMF", 0, true, false},
    {pxftEMF, "Enhanced Windows Metafile", "EMF", 0, true, false},
    {pxftTGA, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", 256, true, true},
    {pxftPXM, "Portable Pixmap, GrayMap, BitMap", "PXM;PPM;PGM;PBM", 0, true, true},
    {pxftWBMP, "Wireless Bitmap", "WBMP", 0, true, true},
    {pxftPS, "PostScript Level 2", "PS;EPS", 0, false, true},
    {pxftPDF, "Adobe PDF", "PDF", 0, false, true},
    {pxftDCX, "Multipage PCX", "DCX", 0, true, true},
};

struct TRegistry {
    std::mutex Lock;
    std::vector<std::unique_ptr<TPxFileFormatInfo>> List;
    bool Ready = false;
};

TRegistry &Reg()
{
    static TRegistry r;
    return r;
}

void FillBuiltIns(TRegistry &r)
{
    r.List.clear();
    for (const TBuiltIn &b : kBuiltIns) {
        auto e = std::make_unique<TPxFileFormatInfo>();
        e->FileType = b.Type;
        e->FullName = b.Name;
        e->Extensions = b.Exts;
        e->BuiltIn = 1;
        e->OptionsPage = b.Page;
        e->ReadFunction = b.CanRead ? PlaceholderRead : nullptr;
        e->WriteFunction = b.CanWrite ? PlaceholderWrite : nullptr;
        e->DetectFunction = PlaceholderDetect;
        r.List.push_back(std::move(e));
    }
    r.Ready = true;
}

TRegistry &ReadyReg()
{
    TRegistry &r = Reg();
    std::lock_guard<std::mutex> g(r.Lock);
    if (!r.Ready)
        FillBuiltIns(r);
    return r;
}

std::string Lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> SplitExts(const std::string &list)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < list.size()) {
        size_t p = list.find(';', start);
        if (p == std::string::npos)
            p = list.size();
        out.push_back(list.substr(start, p - start));
        start = p + 1;
    }
    return out;
}

// Reads up to n bytes at the stream's start position; restores the position.
size_t Peek(TPxStream &s, int64_t at, void *buf, size_t n)
{
    int64_t pos = s.Position();
    s.Seek(at, TPxSeekOrigin::Begin);
    int64_t got = s.Read(buf, int64_t(n));
    s.Seek(pos, TPxSeekOrigin::Begin);
    return got > 0 ? size_t(got) : 0;
}

using pxbytes::BE16;
using pxbytes::BE32;
using pxbytes::LE16;
using pxbytes::LE32;

// The tag of a 12-byte stream header: characters up to a zero byte, at most 5.
std::string HeaderTag(const uint8_t *h)
{
    std::string t;
    for (int i = 0; i < 5 && h[i]; ++i)
        t += char(h[i]);
    return t;
}

bool TiffTest(TPxStream &s, int64_t start, int64_t size)
{
    if (size - start <= 8)
        return false;
    uint8_t h[9];
    if (Peek(s, start, h, 9) < 9)
        return false;
    if (h[0] == 'I' && h[1] == 'I')
        return LE32(h + 4) < uint64_t(size);
    if (h[0] == 'M' && h[1] == 'M')
        return BE32(h + 4) < uint64_t(size) && h[8] != 0xBA;
    return false;
}

bool DngTest(TPxStream &s, int64_t start, int64_t size)
{
    uint8_t h[8];
    if (Peek(s, start, h, 8) < 8)
        return false;
    bool le = h[0] == 'I';
    uint32_t ifd = le ? LE32(h + 4) : BE32(h + 4);
    uint8_t c[2];
    if (int64_t(ifd) + 2 > size - start || Peek(s, start + ifd, c, 2) < 2)
        return false;
    int n = le ? LE16(c) : BE16(c);
    for (int i = 0; i < n; ++i) {
        uint8_t e[12];
        if (Peek(s, start + ifd + 2 + int64_t(i) * 12, e, 12) < 12)
            return false;
        uint16_t tag = le ? LE16(e) : BE16(e);
        uint16_t type = le ? LE16(e + 2) : BE16(e + 2);
        uint32_t cnt = le ? LE32(e + 4) : BE32(e + 4);
        if (tag == 50706 && type == 1 && cnt == 4)
            return true;
    }
    return false;
}

bool IconTest(TPxStream &s, int64_t start, int64_t size, int kind)
{
    int64_t len = size - start;
    if (len <= 22)
        return false;
    uint8_t h[6];
    if (Peek(s, start, h, 6) < 6)
        return false;
    if (LE16(h) != 0 || LE16(h + 2) != kind)
        return false;
    int n = LE16(h + 4);
    if (n < 1)
        return false;
    for (int i = 0; i < n; ++i) {
        uint8_t e[16];
        if (Peek(s, start + 6 + int64_t(i) * 16, e, 16) < 16)
            return false;
        uint32_t bytes = LE32(e + 8), off = LE32(e + 12);
        if (e[3] != 0 || bytes == 0 || uint64_t(off) + bytes > uint64_t(len))
            return false;
    }
    return true;
}

bool TargaTest(TPxStream &s, int64_t start, int64_t size)
{
    if (size - start < 18)
        return false;
    uint8_t h[18];
    if (Peek(s, start, h, 18) < 18)
        return false;
    int cmType = h[1], imgType = h[2], depth = h[16];
    int w = LE16(h + 12), hgt = LE16(h + 14);
    bool typeOk = imgType == 1 || imgType == 2 || imgType == 3 || imgType == 9 ||
                  imgType == 10 || imgType == 11;
    bool depthOk = depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 ||
                   depth == 32;
    return typeOk && depthOk && (cmType == 0 || cmType == 1) && w > 0 && hgt > 0;
}

bool PxmTest(TPxStream &s, int64_t start, int64_t size)
{
    uint8_t buf[4096];
    size_t n = Peek(s, start, buf, std::min<int64_t>(size - start, int64_t(sizeof buf)));
    if (n < 3 || buf[0] != 'P' || buf[1] < '1' || buf[1] > '6' || !std::isspace(buf[2]))
        return false;
    size_t i = 2;
    long vals[2] = {0, 0};
    int got = 0, tokens = 0;
    while (i < n && got < 2 && tokens < 500) {
        unsigned char c = buf[i];
        if (std::isspace(c)) {
            ++i;
        } else if (c == '#') {
            while (i < n && buf[i] != '\n' && buf[i] != '\r')
                ++i;
        } else {
            ++tokens;
            long v = 0;
            bool digits = false;
            while (i < n && std::isdigit(buf[i])) {
                v = std::min<long>(v * 10 + (buf[i] - '0'), 1L << 30);
                ++i;
                digits = true;
            }
            if (!digits)
                return false;
            vals[got++] = v;
        }
    }
    return got == 2 && vals[0] > 0 && vals[1] > 0;
}

bool DcxTest(TPxStream &s, int64_t start, int64_t size)
{
    int64_t len = size - start;
    if (len < 8)
        return false;
    uint8_t h[4];
    if (Peek(s, start, h, 4) < 4 || LE32(h) != 0x3ADE68B1u)
        return false;
    // Up to 1023 page offsets, ended by 0.
    for (int i = 0; i < 1023; ++i) {
        uint8_t o[4];
        if (Peek(s, start + 4 + int64_t(i) * 4, o, 4) < 4)
            return false;
        uint32_t off = LE32(o);
        if (off == 0)
            return i > 0;
        if (int64_t(off) >= len)
            return false;
    }
    return true;
}

bool WmfTest(TPxStream &s, int64_t start, int64_t size)
{
    uint8_t h[40];
    size_t n = Peek(s, start, h, 40);
    size_t off = 0;
    if (n >= 4 && LE32(h) == 0x9AC6CDD7u)
        off = 22;
    if (n < off + 18)
        return false;
    (void)size;
    const uint8_t *m = h + off;
    return LE16(m) == 1 && LE16(m + 2) == 9 && LE16(m + 16) == 0;
}

bool EmfTest(TPxStream &s, int64_t start, int64_t)
{
    uint8_t h[44];
    if (Peek(s, start, h, 44) < 44)
        return false;
    return LE32(h) == 1 && std::memcmp(h + 40, " EMF", 4) == 0;
}

} // namespace

void RegisterBuiltInFileFormats()
{
    TRegistry &r = Reg();
    std::lock_guard<std::mutex> g(r.Lock);
    FillBuiltIns(r);
}

void RegisterFileFormat(const TPxFileFormatInfo &info)
{
    TRegistry &r = ReadyReg();
    std::lock_guard<std::mutex> g(r.Lock);
    auto e = std::make_unique<TPxFileFormatInfo>(info);
    if (e->FullName.size() > 80)
        e->FullName.resize(80);
    if (e->Extensions.size() > 80)
        e->Extensions.resize(80);
    r.List.push_back(std::move(e));
}

void UnregisterFileFormat(TPxFileType type)
{
    TRegistry &r = ReadyReg();
    std::lock_guard<std::mutex> g(r.Lock);
    for (auto it = r.List.begin(); it != r.List.end(); ++it)
        if ((*it)->FileType == type) {
            r.List.erase(it);
            return;
        }
}

TPxFileFormatInfo *FindFileFormatInfo(TPxFileType type)
{
    TRegistry &r = ReadyReg();
    std::lock_guard<std::mutex> g(r.Lock);
    for (auto &e : r.List)
        if (e->FileType == type)
            return e.get();
    return nullptr;
}

TPxFileFormatInfo *FindFileFormatInfoByExt(const std::string &extIn)
{
    std::string ext = Lower(extIn);
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    if (ext == "arw" || ext == "rw2" || ext == "x3f")
        ext = "srf";
    if (ext.empty())
        return nullptr;
    TRegistry &r = ReadyReg();
    std::lock_guard<std::mutex> g(r.Lock);
    for (auto &e : r.List)
        for (const std::string &x : SplitExts(e->Extensions))
            if (Lower(x) == ext)
                return e.get();
    return nullptr;
}

std::string GetFileFormatExtension(TPxFileType type, int index)
{
    TPxFileFormatInfo *e = FindFileFormatInfo(type);
    if (!e || index < 0)
        return {};
    std::vector<std::string> x = SplitExts(e->Extensions);
    return size_t(index) < x.size() ? x[size_t(index)] : std::string();
}

int GetFileFormatExtensionCount(TPxFileType type)
{
    TPxFileFormatInfo *e = FindFileFormatInfo(type);
    return e ? int(SplitExts(e->Extensions).size()) : 0;
}

void UpdateGIFFormatAvailability()
{
    TPxFileFormatInfo *e = FindFileFormatInfo(pxftGIF);
    if (!e)
        return;
    e->ReadFunction = DefaultGIFLZWDecoder() ? PlaceholderRead : nullptr;
    e->WriteFunction = DefaultGIFLZWEncoder() ? PlaceholderWrite : nullptr;
}

int FileFormatCount()
{
    TRegistry &r = ReadyReg();
    std::lock_guard<std::mutex> g(r.Lock);
    return int(r.List.size());
}

TPxFileFormatInfo *FileFormatAt(int index)
{
    TRegistry &r = ReadyReg();
    std::lock_guard<std::mutex> g(r.Lock);
    return index >= 0 && size_t(index) < r.List.size() ? r.List[size_t(index)].get() : nullptr;
}

bool IsAVIStream(TPxStream &stream)
{
    try {
        uint8_t h[12];
        if (Peek(stream, stream.Position(), h, 12) < 12)
            return false;
        return std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "AVI ", 4) == 0;
    } catch (...) {
        return false;
    }
}

TPxFileType DetectStreamFormat(TPxStream &stream)
{
    int64_t start = 0;
    try {
        start = stream.Position();
        const int64_t size = stream.Size();
        const int64_t len = size - start;
        uint8_t h[128] = {};
        Peek(stream, start, h, sizeof h);
        auto restore = [&] { stream.Seek(start, TPxSeekOrigin::Begin); };

        if (len > 12 && HeaderTag(h) == "JFIF")
            return pxftJPEG;
        if (len > 13 && std::memcmp(h, "GIF", 3) == 0)
            return pxftGIF;
        if (len > 12 && HeaderTag(h) == "PCX2")
            return pxftPCX;
        if (len > 4) {
            std::string t;
            for (int i = 0; i < 4 && h[i]; ++i)
                t += char(h[i]);
            if (t == "PCX")
                return pxftPCX;
        }
        if (len > 14 && h[0] == 'B' && h[1] == 'M')
            return pxftBMP;
        if (len > 128 && h[0] == 10 && h[1] <= 5)
            return pxftPCX;
        if (len > 12 && HeaderTag(h) == "TIFF")
            return pxftTIFF;
        if (TiffTest(stream, start, size) && !DngTest(stream, start, size)) {
            restore();
            return pxftTIFF;
        }
        if (len > 8 && h[0] == 137 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G')
            return pxftPNG;
        if (IconTest(stream, start, size, 1))
            return pxftICO;
        if (IconTest(stream, start, size, 2))
            return pxftCUR;
        if (TargaTest(stream, start, size))
            return pxftTGA;
        if (PxmTest(stream, start, size))
            return pxftPXM;
        {
            size_t n = size_t(std::min<int64_t>(len, 102));
            for (size_t i = 0; i < 100 && i + 2 < n; ++i)
                if (h[i] == 0xFF && h[i + 1] == 0xD8 && h[i + 2] == 0xFF)
                    return pxftJPEG;
        }
        if (IsAVIStream(stream))
            return pxftAVI;
        if (DcxTest(stream, start, size))
            return pxftDCX;
        if (WmfTest(stream, start, size))
            return pxftWMF;
        if (EmfTest(stream, start, size))
            return pxftEMF;
        for (int i = 0;; ++i) {
            TPxFileFormatInfo *e = FileFormatAt(i);
            if (!e)
                break;
            if (!e->DetectFunction)
                continue;
            restore();
            bool hit = e->DetectFunction(stream, e->FileType);
            restore();
            if (hit)
                return e->FileType;
        }
        restore();
        return pxftUNKNOWN;
    } catch (...) {
        try {
            stream.Seek(start, TPxSeekOrigin::Begin);
        } catch (...) {
        }
        return pxftUNKNOWN;
    }
}

TPxFileType DetectFileFormat(const std::string &fileName, bool matchExtension)
{
    if (fileName.empty())
        return pxftUNKNOWN;
    std::string ext;
    size_t dot = fileName.find_last_of('.');
    size_t slash = fileName.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ext = fileName.substr(dot);
    std::string up = ext;
    for (char &c : up)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (up == ".TIF" || up == ".TIFF")
        return pxftTIFF;
    TPxFileType t = pxftUNKNOWN;
    try {
        TPxFileStream f(fileName, TPxFileMode::OpenRead);
        t = DetectStreamFormat(f);
    } catch (...) {
        return pxftUNKNOWN;
    }
    TPxFileFormatInfo *e = ext.empty() ? nullptr : FindFileFormatInfoByExt(ext);
    if (e && e->FileType == pxftRAWTIFF && t == pxftTIFF)
        t = pxftRAWTIFF;
    if (matchExtension && t != pxftUNKNOWN) {
        if (!e)
            t = pxftUNKNOWN;
        else if (t == pxftICO || t == pxftCUR)
            t = e->FileType;
        else if (t != e->FileType)
            t = pxftUNKNOWN;
    }
    return t;
}
