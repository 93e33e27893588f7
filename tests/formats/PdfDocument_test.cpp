#include "formats/PdfDocument.h"
#include "formats/PdfObjects.h"
#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "platform/bitmap/PxStream.h"

#include "io_tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

std::string Text(TPxPDFObject &obj)
{
    TPxMemoryStream s;
    obj.WriteToStream(s);
    return std::string(s.Data().begin(), s.Data().end());
}

std::string Text(const TPxMemoryStream &s) { return std::string(s.Data().begin(), s.Data().end()); }

TEST(PdfObjects, ValuesAreWrittenAsPdfText)
{
    TPxPDFNameObject blank("a b");
    EXPECT_EQ(Text(blank), "/a#20b");
    TPxPDFNameObject high(std::string("x\xE9y"));
    EXPECT_EQ(Text(high), "/x#E9y");
    TPxPDFStringObject s(std::string("a(b)c\\d\re\n\t\b\f"));
    EXPECT_EQ(Text(s), "(a\\(b\\)c\\\\d\\re\\n\\t\\b\\f)");
    TPxPDFArrayObject arr;
    arr.Add(PDFRef(3));
    arr.Add(PDFRef(4));
    EXPECT_EQ(Text(arr), "[3 0 R 4 0 R ]");
    TPxPDFNumericObject whole(595.0), frac(0.5), negZero(-0.0);
    EXPECT_EQ(Text(whole), "595");
    EXPECT_EQ(Text(frac), "0.5");
    EXPECT_EQ(Text(negZero), "0");
    TPxPDFBooleanObject t(true), f(false);
    EXPECT_EQ(Text(t), "true");
    EXPECT_EQ(Text(f), "false");
}

TEST(PdfObjects, StreamLengthIsTheDataLength)
{
    auto st = TPxPDFStreamObject::CreateFromData("abcde", 5);
    st->Dictionary->Set("Length", PDFNumber(99));
    EXPECT_EQ(Text(*st), "<< /Length 5\n>>\nstream\nabcde\nendstream");
}

TEST(PdfObjects, TrailerCountsAndPositions)
{
    TPxPDFObjectList list;
    AddPDFCatalog(list);
    auto a = std::make_shared<TPxPDFDictionaryObject>();
    AddPDFObject(list, a);
    auto info = std::make_shared<TPxPDFDictionaryObject>();
    AddPDFObject(list, info);
    TPxMemoryStream s;
    WritePDFHeader(s);
    WritePDFObjects(s, list);
    WritePDFTrailer(s, list, *info);
    const std::string out = Text(s);
    EXPECT_EQ(out.substr(0, 9), "%PDF-1.4\n");
    EXPECT_EQ(uint8_t(out[10]), 0xC8);
    EXPECT_NE(out.find("xref\n0 4\n0000000000 65535 f \n"), std::string::npos);
    EXPECT_NE(out.find("/Size 4\n/Root 1 0 R\n/Info 3 0 R\n"), std::string::npos);
    // startxref names the position of "xref".
    const size_t sx = out.rfind("startxref\n");
    const long pos = std::stol(out.substr(sx + 10));
    EXPECT_EQ(out.substr(size_t(pos), 5), "xref\n");
    // Each table line points at the first digit of its object's number line.
    size_t line = out.find("65535 f \n") + 9;
    for (int n = 1; n <= 3; ++n, line += 20) {
        const long at = std::stol(out.substr(line, 10));
        EXPECT_EQ(out.substr(size_t(at), std::to_string(n).size() + 6), std::to_string(n) + " 0 obj");
    }
}

TEST(PdfDocument, ScaleSizeToFit)
{
    int w = 0, h = 0;
    ScaleSizeToFit(100, 50, 595, 842, w, h);
    EXPECT_EQ(w, 595);
    EXPECT_EQ(h, 298); // 297.5 rounds to even
    ScaleSizeToFit(1000, 10, 595, 842, w, h);
    EXPECT_EQ(w, 595);
    EXPECT_EQ(h, 6);
    ScaleSizeToFit(1, 100000, 10, 10, w, h);
    EXPECT_EQ(w, 1); // never below 1
    int keepW = 7, keepH = 8;
    ScaleSizeToFit(0, 10, 100, 100, keepW, keepH);
    EXPECT_EQ(keepW, 7);
    EXPECT_EQ(keepH, 8);
}

struct RleCase {
    std::vector<uint8_t> In;
    std::vector<uint8_t> Out;
};

TEST(PdfDocument, RunLengthEncodeTable)
{
    std::vector<uint8_t> equal130(130, 7);
    const RleCase cases[] = {
        {equal130, {129, 7, 255, 7, 128}},
        {{1, 2, 3}, {2, 1, 2, 3, 128}},
        {{}, {128}},
        {{5}, {0, 5, 128}},
        // The literal group keeps the byte before a repeat; the repeat's rest follows.
        {{1, 2, 2, 2}, {1, 1, 2, 255, 2, 128}},
    };
    for (const RleCase &c : cases) {
        std::vector<uint8_t> out(c.In.size() * 2 + 1);
        out.resize(RunLengthEncode(c.In.data(), c.In.size(), out.data()));
        EXPECT_EQ(out, c.Out);
    }
}

// Decodes PackBits to check that what we code comes back.
std::vector<uint8_t> RunLengthDecode(const std::vector<uint8_t> &in)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < in.size();) {
        const uint8_t n = in[i++];
        if (n == 128)
            break;
        if (n < 128) {
            out.insert(out.end(), in.begin() + ptrdiff_t(i), in.begin() + ptrdiff_t(i + n + 1));
            i += n + 1;
        } else {
            out.insert(out.end(), size_t(257 - n), in[i++]);
        }
    }
    return out;
}

TEST(PdfDocument, RunLengthEncodeRoundTrips)
{
    uint32_t s = 9;
    for (int len : {1, 2, 127, 128, 129, 255, 256, 1000}) {
        std::vector<uint8_t> in(static_cast<size_t>(len), 0);
        for (auto &b : in) {
            s = s * 1103515245u + 12345u;
            b = uint8_t((s >> 16) % 3); // many short runs
        }
        std::vector<uint8_t> out(in.size() * 2 + 1);
        out.resize(RunLengthEncode(in.data(), in.size(), out.data()));
        EXPECT_EQ(RunLengthDecode(out), in) << len;
    }
}

TPxBitmap Mono(int w, int h)
{
    TPxBitmap b(w, h, px1bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, ((x / 4 + y / 3) % 3 == 0 || x == y) ? PxRGB(0, 0, 0) : PxRGB(255, 255, 255));
    return b;
}

std::string DocText(const TPxBitmap &bmp, TIOParams &p)
{
    TPxMemoryStream s;
    bool aborting = false;
    TPxProgressRec pr = PxSilentProgress(&aborting);
    WritePDFSingleImage(s, bmp, p, pr);
    EXPECT_FALSE(aborting);
    return Text(s);
}

TEST(PdfDocument, FilterByPictureKindAndCompression)
{
    struct Case {
        bool Mono;
        int Compression;
        const char *Filter;
        int CompressionAfter;
    } cases[] = {
        {true, 0, "/Filter /LZWDecode", 0},
        {true, 1, "/Filter [/RunLengthDecode ]", 1},
        {true, 2, "/Filter /CCITTFaxDecode\n/DecodeParms << /K -1", 2},
        {true, 3, "/Filter /CCITTFaxDecode\n/DecodeParms << /K 1", 3},
        {true, 4, "/Filter /CCITTFaxDecode\n/DecodeParms << /K 1", 3},
        {false, 0, "/Filter /FlateDecode", 0},
        {false, 1, "/Filter /FlateDecode", 1},
        {false, 2, "/Filter /FlateDecode", 2},
        {false, 3, "/Filter /FlateDecode", 3},
        {false, 4, "/Filter /DCTDecode", 4},
        {false, 5, "/Filter /LZWDecode", 5},
    };
    for (const Case &c : cases) {
        TIOParams p;
        p.PDFCompression = uint8_t(c.Compression);
        const std::string doc = DocText(c.Mono ? Mono(40, 20) : iotest::Picture(40, 20), p);
        EXPECT_NE(doc.find(c.Filter), std::string::npos) << c.Compression << (c.Mono ? " mono" : " rgb");
        EXPECT_EQ(p.PDFCompression, c.CompressionAfter);
        EXPECT_NE(doc.find(c.Mono ? "/ColorSpace /DeviceGray\n/BitsPerComponent 1" : "/BitsPerComponent 8"),
                  std::string::npos);
        EXPECT_NE(doc.find("<< /Type /XObject\n/Subtype /Image\n/Length "), std::string::npos);
        EXPECT_EQ(p.BitsPerSample, c.Mono ? 1 : 8);
    }
}

TEST(PdfDocument, PagePlacementAndObjectNumbers)
{
    TIOParams p;
    p.PDFTitle = "";
    p.PDFAuthor = "Ann (QA)";
    auto doc = BeginPDFDocument(p);
    bool aborting = false;
    TPxProgressRec pr = PxSilentProgress(&aborting);
    for (int i = 0; i < 3; ++i)
        AddPDFImagePage(*doc, iotest::Picture(100, 50), p, pr);
    TPxMemoryStream s;
    EndPDFDocument(std::move(doc), s, p);
    const std::string out = Text(s);
    EXPECT_NE(out.find("q\n595 0 0 298 0 544 cm\n/lm1 Do\nQ"), std::string::npos);
    EXPECT_NE(out.find("/lm3 Do"), std::string::npos);
    EXPECT_NE(out.find("/XObject << /lm1 3 0 R\n/lm2 6 0 R\n/lm3 9 0 R\n>>"), std::string::npos);
    EXPECT_NE(out.find("12 0 obj\n<< /Type /Pages\n/Kids [5 0 R 8 0 R 11 0 R ]\n/Count 3\n>>"),
              std::string::npos);
    EXPECT_NE(out.find("/Info 13 0 R"), std::string::npos);
    EXPECT_NE(out.find("/Parent 12 0 R"), std::string::npos);
    EXPECT_EQ(out.find("/Title"), std::string::npos);
    EXPECT_NE(out.find("/Author (Ann \\(QA\\))"), std::string::npos);
    EXPECT_NE(out.find("/CreationDate (D:"), std::string::npos);
    EXPECT_NE(out.find("1 0 obj\n<< /Type /Catalog\n/Pages 12 0 R\n>>"), std::string::npos);
}

// ---- Interop: what independent tools make of our documents ----

// The value of a "Name:   value" line of pdfinfo.
std::string Field(const std::string &info, const std::string &name)
{
    const size_t at = info.find("\n" + name);
    if (at == std::string::npos)
        return {};
    size_t v = at + 1 + name.size();
    while (v < info.size() && info[v] == ' ')
        ++v;
    return info.substr(v, info.find('\n', v) - v);
}

class PdfInterop : public ::testing::Test {
protected:
    iotest::TTempDir Dir{"pdf"};

    // Writes one page the size of the picture in points, so that pdftoppm at 72 dpi
    // gives the picture's own pixels back.
    std::string Write(TPxBitmap bmp, int compression, int jpegColorSpace = 2)
    {
        TPicIO io(&bmp);
        io.Params.PDFCompression = uint8_t(compression);
        io.Params.PDFPaperWidth = bmp.Width();
        io.Params.PDFPaperHeight = bmp.Height();
        io.Params.JPEGQuality = 95;
        io.Params.JPEGColorSpace = uint8_t(jpegColorSpace);
        const std::string f = Dir / ("p" + std::to_string(compression) + "_" + std::to_string(jpegColorSpace) + ".pdf");
        io.SaveToFilePDF(f);
        EXPECT_FALSE(io.Aborting);
        return f;
    }

    void ExpectValid(const std::string &f, int pages, int w, int h)
    {
        EXPECT_EQ(iotest::RunTool({"qpdf", "--check", f}), 0) << f;
        std::string info;
        ASSERT_EQ(iotest::RunTool({"pdfinfo", f}, &info), 0) << f;
        EXPECT_EQ(Field(info, "Pages:"), std::to_string(pages)) << info;
        EXPECT_EQ(Field(info, "Page size:").rfind(std::to_string(w) + " x " + std::to_string(h) + " pts", 0), 0u)
            << info;
    }

    // The page at five device pixels a point, read back at the centre of each 5 x 5
    // block: at exactly one pixel a point the renderer smooths the picture.
    TPxBitmap Render(const std::string &f)
    {
        const std::string base = Dir / "render";
        EXPECT_EQ(iotest::RunTool({"pdftoppm", "-r", "360", "-singlefile", f, base}), 0);
        TPxBitmap big;
        EXPECT_TRUE(iotest::ReadPNM(base + ".ppm", big));
        TPxBitmap out(big.Width() / 5, big.Height() / 5);
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x)
                out.Row24(y)[x] = big.GetPixel(x * 5 + 2, y * 5 + 2);
        return out;
    }
};

TEST_F(PdfInterop, LosslessColourPagesRenderExactly)
{
    const TPxBitmap src = iotest::Picture(64, 48);
    for (int compression : {0, 5}) {
        const std::string f = Write(src, compression);
        ExpectValid(f, 1, 64, 48);
        const TPxBitmap r = Render(f);
        ASSERT_EQ(r.Width(), 64);
        ASSERT_EQ(r.Height(), 48);
        EXPECT_EQ(iotest::MaxDiff(r, src), 0) << compression;
    }
}

TEST_F(PdfInterop, MonoPagesKeepTheirPolarity)
{
    const TPxBitmap src = Mono(61, 37); // odd width: padding bits must not show
    for (int compression : {0, 1, 2, 3}) {
        const std::string f = Write(src, compression);
        ExpectValid(f, 1, 61, 37);
        TPxBitmap r = Render(f);
        ASSERT_EQ(r.Width(), 61);
        TPxBitmap want = src;
        want.ConvertTo24Bit();
        EXPECT_EQ(iotest::MaxDiff(r, want), 0) << compression;
    }
}

TEST_F(PdfInterop, JpegPagesColourAndGrey)
{
    TPxBitmap src(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            src.Row24(y)[x] = PxRGB(uint8_t(x * 4), uint8_t(y * 5), uint8_t(128));
    const std::string colour = Write(src, 4, 2);
    ExpectValid(colour, 1, 64, 48);
    EXPECT_LE(iotest::MaxDiff(Render(colour), src), 24);

    const std::string grey = Write(src, 4, 1);
    ExpectValid(grey, 1, 64, 48);
    std::string text;
    {
        const auto bytes = iotest::Slurp(grey);
        text.assign(bytes.begin(), bytes.end());
    }
    EXPECT_NE(text.find("/ColorSpace /DeviceGray\n/BitsPerComponent 8"), std::string::npos);
    // Grey data shown as grey: every pixel neutral, near the picture's luminance (the
    // JPEG library weighs the channels a little differently from our grey).
    TPxBitmap want = src;
    want.ConvertTo(px8gray);
    want.ConvertTo24Bit();
    const TPxBitmap shown = Render(grey);
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x) {
            const TRGB c = shown.GetPixel(x, y);
            ASSERT_TRUE(c.r == c.g && c.g == c.b) << x << "," << y;
        }
    EXPECT_LE(iotest::MaxDiff(shown, want), 40);
}

TEST_F(PdfInterop, MultiPageDocument)
{
    TPxBitmap a = iotest::Picture(30, 20), b = Mono(50, 10);
    TPicIO io(&a);
    io.Params.PDFCompression = 2;
    const std::string f = Dir / "multi.pdf";
    io.BeginPDFFile(f);
    io.AddPageToPDF();
    io.SetAttachedBitmap(&b);
    io.AddPageToPDF();
    io.SetAttachedBitmap(&a);
    io.AddPageToPDF();
    io.EndPDFFile();
    EXPECT_FALSE(io.Aborting);
    ExpectValid(f, 3, 595, 842);
}

TEST_F(PdfInterop, FailedPageLeavesNoDocumentAndKeepsTheOldFile)
{
    const std::string f = Dir / "keep.pdf";
    iotest::Spit(f, {'o', 'l', 'd'});
    TPxBitmap bmp = Mono(20, 20);
    TPicIO io(&bmp);
    io.Params.PDFCompression = 0;
    io.Params.TIFFLZWEncoder = nullptr; // no LZW coder: the page cannot be written
    io.SaveToFilePDF(f);
    EXPECT_TRUE(io.Aborting);
    EXPECT_EQ(iotest::Slurp(f), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(PdfInterop, UnwritableFolderIsReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string sub = Dir / "ro";
    mkdir(sub.c_str(), 0500);
    TPxBitmap bmp = iotest::Picture(8, 8);
    TPicIO io(&bmp);
    bool failed = false;
    try {
        io.SaveToFilePDF(sub + "/x.pdf");
        failed = io.Aborting;
    } catch (const std::exception &) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(std::filesystem::exists(sub + "/x.pdf"));
}

} // namespace
