#include "formats/JpegCodec.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "formats/Exif.h"
#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "formats/PixelHelpers.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

// libjpeg reports errors by calling error_exit, which must not return. We leave through
// longjmp back into the frame that made the call; no C++ object with a destructor lives
// in the frames it skips (those are libjpeg's own and our C-shaped callbacks), and no C++
// exception ever passes through libjpeg.

namespace {

constexpr size_t kBufferSize = 65536;
// More scans than any encoder writes: a guard against files that loop the decoder.
constexpr int kMaxScans = 1000;
// Working memory libjpeg may take (progressive images keep all coefficients): no more than a
// 24-bit picture at the readers' cap.
constexpr long kMaxLibMemory = long(kPxMaxReadPixels * 3);

struct TJpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool *aborting = nullptr;
    bool *eofSupplied = nullptr; // the source's flag, to tell truncation from corruption
    bool truncated = false;
    // The output row at which the entropy data first ran into a marker (-1: never).
    int64_t hitMarkerRow = -1;
    int lastWarning = 0;
    char message[JMSG_LENGTH_MAX + 16];
};

// The library's text of a code, with each printf placeholder shown as "?".
void MessageText(j_common_ptr cinfo, char *out, size_t size)
{
    jpeg_error_mgr *err = cinfo->err;
    int code = err->msg_code;
    const char *fmt = nullptr;
    if (code > 0 && code <= err->last_jpeg_message && err->jpeg_message_table)
        fmt = err->jpeg_message_table[code];
    if (!fmt) {
        std::snprintf(out, size, "Corrupted");
        return;
    }
    size_t o = 0;
    for (const char *p = fmt; *p && o + 1 < size; ++p) {
        if (*p == '%' && p[1] == '%') {
            out[o++] = '%';
            ++p;
        } else if (*p == '%') {
            ++p;
            while (*p && std::strchr("0123456789.-+ #lhz", *p))
                ++p;
            out[o++] = '?';
            if (!*p)
                break;
        } else {
            out[o++] = *p;
        }
    }
    out[o] = 0;
}

extern "C" void JPEGErrorExit(j_common_ptr cinfo)
{
    TJpegError *e = reinterpret_cast<TJpegError *>(cinfo->err);
    MessageText(cinfo, e->message, sizeof e->message);
    if (e->aborting)
        *e->aborting = true;
    std::longjmp(e->jump, 1);
}

extern "C" void JPEGEmitMessage(j_common_ptr cinfo, int level)
{
    if (level != -1)
        return;
    TJpegError *e = reinterpret_cast<TJpegError *>(cinfo->err);
    ++cinfo->err->num_warnings;
    e->lastWarning = cinfo->err->msg_code;
    e->truncated = e->truncated ||
                   (cinfo->err->msg_code == JWRN_HIT_MARKER && e->eofSupplied && *e->eofSupplied);
    if (cinfo->err->msg_code == JWRN_HIT_MARKER && e->hitMarkerRow < 0 && cinfo->is_decompressor)
        e->hitMarkerRow = reinterpret_cast<j_decompress_ptr>(cinfo)->output_scanline;
}

extern "C" void JPEGOutputMessage(j_common_ptr) {}
extern "C" void JPEGFormatMessage(j_common_ptr, char *buffer)
{
    if (buffer)
        buffer[0] = 0;
}
extern "C" void JPEGResetErrorMgr(j_common_ptr cinfo)
{
    cinfo->err->num_warnings = 0;
    cinfo->err->msg_code = 0;
}

void InitError(TJpegError &e, bool *aborting)
{
    jpeg_std_error(&e.pub);
    e.pub.error_exit = JPEGErrorExit;
    e.pub.emit_message = JPEGEmitMessage;
    e.pub.output_message = JPEGOutputMessage;
    e.pub.format_message = JPEGFormatMessage;
    e.pub.reset_error_mgr = JPEGResetErrorMgr;
    e.pub.trace_level = 0;
    e.aborting = aborting;
    e.message[0] = 0;
}

// --- source -------------------------------------------------------------------------

struct TJpegSource {
    jpeg_source_mgr pub;
    TPxStream *stream = nullptr;
    bool startOfFile = true;
    bool eofSupplied = false;
    bool *aborting = nullptr;
    JOCTET *buffer = nullptr;
};

extern "C" void SrcInit(j_decompress_ptr cinfo)
{
    reinterpret_cast<TJpegSource *>(cinfo->src)->startOfFile = true;
}

extern "C" boolean SrcFill(j_decompress_ptr cinfo)
{
    TJpegSource *src = reinterpret_cast<TJpegSource *>(cinfo->src);
    int64_t n = 0;
    bool failed = false;
    try {
        n = src->stream->Read(src->buffer, int64_t(kBufferSize));
    } catch (...) {
        failed = true;
    }
    if (failed)
        ERREXIT(cinfo, JERR_FILE_READ);
    if (n <= 0) {
        if (src->startOfFile) {
            if (src->aborting)
                *src->aborting = true;
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        }
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake EOI lets a truncated file end cleanly; the reader decides what it means.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
        src->eofSupplied = true;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = size_t(n);
    src->startOfFile = false;
    return TRUE;
}

extern "C" void SrcSkip(j_decompress_ptr cinfo, long count)
{
    TJpegSource *src = reinterpret_cast<TJpegSource *>(cinfo->src);
    if (count <= 0)
        return;
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        SrcFill(cinfo);
    }
    src->pub.next_input_byte += size_t(count);
    src->pub.bytes_in_buffer -= size_t(count);
}

extern "C" void SrcTerm(j_decompress_ptr) {}

void InitSource(TJpegSource &s, TPxStream &stream, bool *aborting, JOCTET *buffer)
{
    s.pub.init_source = SrcInit;
    s.pub.fill_input_buffer = SrcFill;
    s.pub.skip_input_data = SrcSkip;
    s.pub.resync_to_restart = jpeg_resync_to_restart;
    s.pub.term_source = SrcTerm;
    s.pub.bytes_in_buffer = 0;
    s.pub.next_input_byte = nullptr;
    s.stream = &stream;
    s.aborting = aborting;
    s.buffer = buffer;
    s.startOfFile = true;
    s.eofSupplied = false;
}

// Scan guard and abort polling while libjpeg reads a multi-scan file on its own.
struct TJpegProgress {
    jpeg_progress_mgr pub;
    bool *aborting = nullptr;
};

extern "C" void ProgressMonitor(j_common_ptr cinfo)
{
    TJpegProgress *p = reinterpret_cast<TJpegProgress *>(cinfo->progress);
    if (cinfo->is_decompressor) {
        j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kMaxScans)
            ERREXIT(cinfo, JERR_BAD_PROGRESSION);
    }
    if (p->aborting && *p->aborting)
        ERREXIT(cinfo, JERR_UNKNOWN_MARKER);
}

// --- destination ----------------------------------------------------------------------

struct TJpegDest {
    jpeg_destination_mgr pub;
    TPxStream *stream = nullptr;
    bool *aborting = nullptr;
    JOCTET *buffer = nullptr;
};

extern "C" void DestInit(j_compress_ptr cinfo)
{
    TJpegDest *d = reinterpret_cast<TJpegDest *>(cinfo->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kBufferSize;
}

void DestWrite(TJpegDest *d, size_t count)
{
    bool dummy = false;
    StreamWriteChecked(*d->stream, d->aborting ? *d->aborting : dummy, d->buffer, int64_t(count));
}

extern "C" boolean DestEmpty(j_compress_ptr cinfo)
{
    TJpegDest *d = reinterpret_cast<TJpegDest *>(cinfo->dest);
    DestWrite(d, kBufferSize);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

extern "C" void DestTerm(j_compress_ptr cinfo)
{
    TJpegDest *d = reinterpret_cast<TJpegDest *>(cinfo->dest);
    size_t n = kBufferSize - d->pub.free_in_buffer;
    if (n)
        DestWrite(d, n);
}

// --- reading --------------------------------------------------------------------------

struct TReadState {
    jpeg_decompress_struct cinfo;
    TJpegError err;
    TJpegSource src;
    TJpegProgress prog;
    bool created = false;
    bool fileRGB = false;
    bool decodedAll = false;
    int jfifX = 0, jfifY = 0; // the resolution the JFIF step set (0: none)
};

void SetResolutionFromJFIF(TReadState &st, TIOParams &p)
{
    const jpeg_decompress_struct &c = st.cinfo;
    // A file without a JFIF header reads as unit 0 with density 1 x 1.
    int unit = c.saw_JFIF_marker ? c.density_unit : 0;
    int x = c.saw_JFIF_marker ? c.X_density : 1, y = c.saw_JFIF_marker ? c.Y_density : 1;
    if (unit == 0 || unit == 1) {
        p.SetDpiX(x);
        p.SetDpiY(y);
    } else if (unit == 2) {
        p.SetDpiX(int(x * 2.54));
        p.SetDpiY(int(y * 2.54));
    } else {
        return;
    }
    st.jfifX = p.DpiX;
    st.jfifY = p.DpiY;
}

int ScaleDenominator(const TIOParams &p, int width, int height, int wantW, int wantH)
{
    switch (p.JPEGScale) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    case 0:
        if (wantW > 0 && wantH > 0) {
            for (int n = 3; n >= 0; --n)
                if (width / (1 << n) >= wantW && height / (1 << n) >= wantH)
                    return 1 << n;
        }
        return 1;
    default: return 1;
    }
}

// A progressive or multi-scan file keeps every coefficient of the picture (128 bytes a block)
// until its last scan. Huffman coding spends at least one bit on each block's DC value, so
// what is left of the stream can stand for at most 8 blocks a byte: a tiny file claiming a
// huge picture fails here, before those arrays are allocated. Arithmetic coding may code a
// block in less than a bit; libjpeg's memory cap bounds those files.
bool DataCanFillCoefficients(TReadState &st)
{
    jpeg_decompress_struct &c = st.cinfo;
    if (!jpeg_has_multiple_scans(&c) || c.arith_code)
        return true;
    double blocks = 0;
    for (int i = 0; i < c.num_components; ++i)
        blocks += double(c.comp_info[i].width_in_blocks) * double(c.comp_info[i].height_in_blocks);
    double left = double(st.src.pub.bytes_in_buffer);
    try {
        left += double(std::max<int64_t>(0, st.src.stream->Size() - st.src.stream->Position()));
    } catch (const EPxStreamError &) {
        return true; // a stream of unknown size: the memory cap holds
    }
    return blocks * 128.0 <= left * 1024.0 + 65536.0;
}

// Header, parameters and (unless paramsOnly) the pixels. False when libjpeg raised.
bool DecodeCore(TReadState &st, TPxStream &stream, TPxStream *tables, TPxBitmap &bitmap,
                TIOParams &p, TPxProgressRec &progress, bool paramsOnly, bool rawYCbCr,
                bool invertCMYK, uint8_t *rowBuf, size_t rowBufSize)
{
    jpeg_decompress_struct &c = st.cinfo;
    if (setjmp(st.err.jump))
        return false;
    jpeg_create_decompress(&c);
    st.created = true;
    c.mem->max_memory_to_use = kMaxLibMemory;
    st.prog.pub.progress_monitor = ProgressMonitor;
    st.prog.aborting = progress.Aborting;
    c.progress = &st.prog.pub;
    c.src = &st.src.pub;
    if (tables && tables != &stream) {
        jpeg_read_header(&c, FALSE);
        // Same buffer, emptied, on the image stream.
        st.src.stream = &stream;
        st.src.pub.bytes_in_buffer = 0;
        st.src.startOfFile = true;
        st.src.eofSupplied = false;
    }
    if (!p.SkipMetadata) {
        jpeg_save_markers(&c, JPEG_COM, 0xFFFF);
        for (int m = 0; m < 16; ++m)
            jpeg_save_markers(&c, JPEG_APP0 + m, 0xFFFF);
    }
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK)
        ERREXIT(&c, JERR_NO_IMAGE);
    p.BitsPerSample = 8;
    c.out_color_space = c.jpeg_color_space;
    switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE:
        p.JPEGColorSpace = 1;
        p.SamplesPerPixel = 1;
        break;
    case JCS_RGB:
        // libjpeg-turbo reorders to blue, green, red itself.
        p.JPEGColorSpace = 0;
        p.SamplesPerPixel = 3;
        c.out_color_space = JCS_EXT_BGR;
        st.fileRGB = true;
        break;
    case JCS_YCbCr:
        p.JPEGColorSpace = 2;
        p.SamplesPerPixel = 3;
        c.out_color_space = JCS_EXT_BGR;
        break;
    case JCS_CMYK:
        p.JPEGColorSpace = 3;
        p.SamplesPerPixel = 4;
        break;
    case JCS_YCCK:
        p.JPEGColorSpace = 4;
        p.SamplesPerPixel = 4;
        c.out_color_space = JCS_CMYK;
        break;
    default: break;
    }
    if (rawYCbCr)
        c.out_color_space = JCS_YCbCr;
    c.dct_method = p.JPEGDCTMethod == 1 ? JDCT_IFAST : p.JPEGDCTMethod == 2 ? JDCT_FLOAT : JDCT_ISLOW;
    SetResolutionFromJFIF(st, p);
    p.SetColorMap(nullptr, 0);
    p.JPEGProgressive = jpeg_has_multiple_scans(&c);
    p.JPEGOriginalWidth = int(c.image_width);
    p.JPEGOriginalHeight = int(c.image_height);
    c.scale_num = 1;
    c.scale_denom = unsigned(ScaleDenominator(p, int(c.image_width), int(c.image_height), p.Width, p.Height));
    p.JPEGScaleUsed = int(c.scale_denom);
    jpeg_calc_output_dimensions(&c);
    if (int64_t(c.output_width) * int64_t(c.output_height) > kPxMaxReadPixels ||
        size_t(c.output_width) * 4 > rowBufSize)
        ERREXIT(&c, JERR_IMAGE_TOO_BIG);
    if (paramsOnly) {
        p.Width = int(c.output_width);
        p.Height = int(c.output_height);
        return true;
    }
    if (!DataCanFillCoefficients(st))
        ERREXIT(&c, JERR_IMAGE_TOO_BIG);
    jpeg_start_decompress(&c);
    const int w = int(c.output_width), h = int(c.output_height);
    p.Width = w;
    p.Height = h;
    // Everything a multi-scan file holds is read by now; a fake end means it was cut.
    if (c.progressive_mode && st.src.eofSupplied)
        st.err.truncated = true;

    TPxPixelFormat fmt = px24bit;
    const J_COLOR_SPACE out = c.out_color_space;
    if (p.NativePixelFormat) {
        if (out == JCS_GRAYSCALE)
            fmt = px8gray;
        else if (out == JCS_CMYK)
            fmt = pxCMYK;
        else if (out != JCS_EXT_BGR && out != JCS_YCbCr)
            ERREXIT(&c, JERR_CONVERSION_NOTIMPL);
    } else if (out != JCS_GRAYSCALE && out != JCS_CMYK && out != JCS_EXT_BGR && out != JCS_YCbCr) {
        ERREXIT(&c, JERR_CONVERSION_NOTIMPL);
    }
    // Every row is written below before any is read; a short or failed decode frees the
    // bitmap, so clearing it first would only cost time.
    if (!bitmap.AllocateForWriting(w, h, fmt))
        ERREXIT1(&c, JERR_OUT_OF_MEMORY, 99);

    while (c.output_scanline < c.output_height && int(c.output_scanline) < bitmap.Height()) {
        const int y = int(c.output_scanline);
        uint8_t *row = bitmap.Scanline(y);
        JSAMPROW target = (out == JCS_GRAYSCALE && fmt == px8gray) || out == JCS_EXT_BGR ||
                                  out == JCS_YCbCr
                              ? row
                              : rowBuf;
        JDIMENSION n = jpeg_read_scanlines(&c, &target, 1);
        if (n == 0)
            break;
        if (out == JCS_GRAYSCALE && fmt != px8gray) {
            for (int x = 0; x < w; ++x)
                row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = rowBuf[x];
        } else if (out == JCS_CMYK) {
            // Adobe-style files store inverted CMYK; TIFF pages store it plain.
            if (invertCMYK)
                for (size_t i = 0; i < size_t(w) * 4; ++i)
                    rowBuf[i] = uint8_t(255 - rowBuf[i]);
            if (fmt == pxCMYK) {
                for (size_t i = 0; i < size_t(w) * 4; ++i)
                    row[i] = uint8_t(255 - rowBuf[i]);
            } else {
                PxConvertColors(rowBuf, pxlInvCMYK, row, &p, w, pxlBGR);
            }
        }
        progress.Report(int64_t(c.output_scanline), h);
        if (progress.Aborted())
            break;
    }
    st.decodedAll = c.output_scanline >= c.output_height;
    // Data that ran out well before the last rows (a size field enlarged past what the data
    // fills, or a stream cut before its end marker) is no picture; a slip within the last two
    // rows of blocks is an encoder's sloppy end.
    if (st.err.hitMarkerRow >= 0) {
        const int64_t block = int64_t(c.max_v_samp_factor) * DCTSIZE / std::max<int64_t>(1, c.scale_denom);
        if (int64_t(c.output_height) - st.err.hitMarkerRow > 2 * std::max<int64_t>(block, 1))
            st.err.truncated = true;
    }
    return true;
}

bool GuardedFinish(TReadState &st)
{
    if (setjmp(st.err.jump))
        return false;
    jpeg_finish_decompress(&st.cinfo);
    return true;
}

void CollectMarkers(jpeg_decompress_struct &c, TIOParams &p)
{
    p.JPEGMarkers.RemoveAll();
    bool firstApp0 = true;
    for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 && firstApp0) {
            firstApp0 = false;
            continue;
        }
        p.JPEGMarkers.AppendMarker(m->marker, m->data, int(m->data_length));
    }
}

void ReadMetadata(TIOParams &p, int jfifX, int jfifY)
{
    int at = p.JPEGMarkers.FindMarkerKind(0xED);
    if (at >= 0)
        p.IPTCInfo.DecodeRecords(p.JPEGMarkers.GetMarkerData(at), size_t(p.JPEGMarkers.GetMarkerSize(at)));
    // The first APP1 that is an EXIF block (others hold XMP).
    for (int i = 0; i < p.JPEGMarkers.GetCount(); ++i) {
        if (p.JPEGMarkers.GetMarkerKind(i) != 0xE1)
            continue;
        if (!ParseEXIFBlock(p.JPEGMarkers.GetMarkerData(i), size_t(p.JPEGMarkers.GetMarkerSize(i)), p))
            continue;
        const double exifX = p.EXIFXResolution, exifY = p.EXIFYResolution;
        if (jfifX == 1 && jfifY == 1) {
            const double f = p.EXIFResolutionUnit == 3 ? 2.54 : 1.0;
            auto dpi = [f](double v) { return std::isfinite(v) ? int(std::clamp(v * f, 0.0, 1e6)) : 0; };
            p.SetDpiX(dpi(exifX));
            p.SetDpiY(dpi(exifY));
        } else if (jfifX > 0 || jfifY > 0) {
            p.SetDpiX(jfifX);
            p.SetDpiY(jfifY);
        }
        // The setters above write the EXIF fields too; keep what the block said.
        p.EXIFXResolution = exifX;
        p.EXIFYResolution = exifY;
        break;
    }
}

} // namespace

void ReadJPEGImage(TPxStream &stream, TPxStream *tables, TPxBitmap &bitmap, TIOParams &p,
                   TPxProgressRec &progress, bool paramsOnly, bool rawYCbCr, bool readMetadata,
                   bool invertCMYK, bool /*colorProfile*/)
{
    bool localAbort = false;
    bool *aborting = progress.Aborting ? progress.Aborting : &localAbort;
    try {
        // 1. The EXIF thumbnail instead of the picture, when asked and present.
        if (p.JPEGUseEXIFThumbnail && !paramsOnly) {
            p.EXIFThumbnail.reset();
            p.SetUseEXIFThumbnail(false);
            const int64_t start = stream.Position();
            const int wantW = p.Width, wantH = p.Height; // the automatic scale's target
            TPxBitmap scratch;
            bool a = false;
            TPxProgressRec silent = PxSilentProgress(&a);
            ReadJPEGImage(stream, tables, scratch, p, silent, true, false, true, false, false);
            stream.Seek(start, TPxSeekOrigin::Begin);
            p.SetUseEXIFThumbnail(true);
            if (!a && p.EXIFThumbnail && !p.EXIFThumbnail->Empty()) {
                bitmap = *p.EXIFThumbnail;
                p.Width = bitmap.Width();
                p.Height = bitmap.Height();
                return;
            }
            p.Width = wantW;
            p.Height = wantH;
        }
        // 2.
        p.JPEGWarningCount = 0;
        p.JPEGWarningCode = 0;
        const int64_t start = FindJPEGStart(stream);
        if (start < 0) {
            *aborting = true;
            return;
        }
        stream.Seek(start, TPxSeekOrigin::Begin);

        auto st = std::make_unique<TReadState>();
        // Scratch that is always written before it is read: not cleared, so that a small
        // picture touches only the pages it uses (clearing the row buffer for the widest
        // picture cost every decode 64 page faults).
        const auto buffer = std::make_unique_for_overwrite<JOCTET[]>(kBufferSize);
        InitError(st->err, aborting);
        InitSource(st->src, tables && tables != &stream ? *tables : stream, aborting, buffer.get());
        st->err.eofSupplied = &st->src.eofSupplied;
        st->cinfo.err = &st->err.pub;
        // One row of up to JPEG_MAX_DIMENSION pixels in CMYK.
        const size_t rowBufSize = size_t(JPEG_MAX_DIMENSION) * 4 + 64;
        const auto rowBuf = std::make_unique_for_overwrite<uint8_t[]>(rowBufSize);

        bool ok = false;
        try {
            ok = DecodeCore(*st, stream, tables, bitmap, p, progress, paramsOnly, rawYCbCr,
                            invertCMYK, rowBuf.get(), rowBufSize);
        } catch (...) {
            ok = false;
        }
        if (!ok)
            *aborting = true;
        if (ok && !paramsOnly && (!st->decodedAll || st->err.truncated))
            *aborting = true; // a cut or broken file is no picture
        // 13. Always, once the decompressor exists.
        if (st->created) {
            CollectMarkers(st->cinfo, p);
            if (!*aborting && !paramsOnly) {
                st->err.aborting = nullptr;
                GuardedFinish(*st);
            }
            if (st->err.pub.num_warnings > 0) {
                p.JPEGWarningCount = int(st->err.pub.num_warnings);
                p.JPEGWarningCode = st->err.lastWarning;
            }
            jpeg_destroy_decompress(&st->cinfo);
        }
        // 14.
        if (readMetadata && st->created) {
            ReadMetadata(p, st->jfifX, st->jfifY);
            if (!*aborting && !paramsOnly && p.JPEGApplyOrientation)
                ApplyEXIFOrientation(bitmap, p.EXIFOrientation);
        }
        if (*aborting && !paramsOnly)
            bitmap.Free();
    } catch (...) {
        *aborting = true;
    }
}

// --- writing --------------------------------------------------------------------------

namespace {

struct TWriteState {
    jpeg_compress_struct cinfo;
    TJpegError err;
    TJpegDest dest;
    bool created = false;
};

bool EncodeCore(TWriteState &st, TPxStream &stream, const TPxBitmap &bmp, TIOParams &p,
                TPxProgressRec &progress, bool *aborting, uint8_t *rowBuf, JOCTET *outBuf)
{
    jpeg_compress_struct &c = st.cinfo;
    if (setjmp(st.err.jump))
        return false;
    jpeg_create_compress(&c);
    st.created = true;
    st.dest.pub.init_destination = DestInit;
    st.dest.pub.empty_output_buffer = DestEmpty;
    st.dest.pub.term_destination = DestTerm;
    st.dest.stream = &stream;
    st.dest.aborting = aborting;
    st.dest.buffer = outBuf;
    c.dest = &st.dest.pub;

    const int w = bmp.Width(), h = bmp.Height();
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    J_COLOR_SPACE target = JCS_RGB;
    bool cmykInput = false;
    switch (p.JPEGColorSpace) {
    case 1: target = JCS_GRAYSCALE; break;
    case 2: target = JCS_YCbCr; break;
    case 3: target = JCS_CMYK; cmykInput = true; break;
    case 4: target = JCS_YCCK; cmykInput = true; break;
    default: target = JCS_RGB; break;
    }
    if (cmykInput) {
        c.input_components = 4;
        c.in_color_space = JCS_CMYK;
    }
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, target);
    c.density_unit = 1;
    c.X_density = UINT16(std::clamp(p.DpiX > 0 ? p.DpiX : kPxDefaultDpi, 1, 65535));
    c.Y_density = UINT16(std::clamp(p.DpiY > 0 ? p.DpiY : kPxDefaultDpi, 1, 65535));
    c.dct_method = p.JPEGDCTMethod == 1 ? JDCT_IFAST : p.JPEGDCTMethod == 2 ? JDCT_FLOAT : JDCT_ISLOW;
    c.optimize_coding = p.JPEGOptimalHuffman ? TRUE : FALSE;
    c.smoothing_factor = std::clamp(p.JPEGSmoothing, 0, 100);
    jpeg_set_quality(&c, std::clamp(p.JPEGQuality, 1, 100), TRUE);
    if (target == JCS_YCbCr) {
        const int s = p.JPEGChromaSubsampling;
        c.comp_info[0].h_samp_factor = s == 0 ? 1 : 2;
        c.comp_info[0].v_samp_factor = s == 2 ? 2 : 1;
        for (int i = 1; i < 3; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    }
    if (cmykInput)
        c.write_Adobe_marker = TRUE;
    if (p.JPEGProgressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    for (int i = 0; i < p.JPEGMarkers.GetCount(); ++i) {
        const uint8_t kind = p.JPEGMarkers.GetMarkerKind(i);
        // libjpeg writes its own Adobe marker; a block too long for one segment is dropped
        // rather than failing the save.
        if (kind == 0xEE || p.JPEGMarkers.GetMarkerSize(i) > 65533)
            continue;
        jpeg_write_marker(&c, kind, p.JPEGMarkers.GetMarkerData(i),
                          unsigned(p.JPEGMarkers.GetMarkerSize(i)));
    }
    while (c.next_scanline < c.image_height) {
        const uint8_t *src = bmp.Scanline(int(c.next_scanline));
        JSAMPROW row;
        if (cmykInput) {
            PxConvertColors(src, pxlBGR, rowBuf, &p, w, pxlInvCMYK);
            row = rowBuf;
        } else {
            row = const_cast<JSAMPROW>(src); // libjpeg only reads input rows
        }
        jpeg_write_scanlines(&c, &row, 1);
        progress.Report(int64_t(c.next_scanline), h);
        if (*aborting)
            break;
    }
    if (!*aborting)
        jpeg_finish_compress(&c);
    return true;
}

} // namespace

void WriteJPEGImage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &p, TPxProgressRec &progress)
{
    bool localAbort = false;
    bool *aborting = progress.Aborting ? progress.Aborting : &localAbort;
    // Transparent pixels are flattened onto white, other formats widened, in a copy: the
    // caller's picture is never touched.
    const TPxBitmap *src = &bitmap;
    std::unique_ptr<TPxBitmap> copy;
    if (bitmap.PixelFormat() != px24bit || HasTransparentPixels(bitmap)) {
        copy = std::make_unique<TPxBitmap>(bitmap);
        if (copy->PixelFormat() != px24bit && !copy->ConvertTo24Bit()) {
            *aborting = true;
            return;
        }
        if (HasTransparentPixels(*copy))
            BlendAlphaOntoColor(*copy, PxRGB(255, 255, 255));
        src = copy.get();
    }
    if (src->Width() == 0 || src->Height() == 0) {
        *aborting = true;
        return;
    }
    if (src->Width() > JPEG_MAX_DIMENSION || src->Height() > JPEG_MAX_DIMENSION) {
        *aborting = true;
        throw EPxJpegException("Maximum supported image dimension is 65500 pixels");
    }
    auto st = std::make_unique<TWriteState>();
    const auto outBuf = std::make_unique_for_overwrite<JOCTET[]>(kBufferSize); // written before it is flushed
    std::vector<uint8_t> rowBuf(size_t(src->Width()) * 4 + 16);
    InitError(st->err, aborting);
    st->cinfo.err = &st->err.pub;
    bool ok = false;
    std::exception_ptr other;
    try {
        ok = EncodeCore(*st, stream, *src, p, progress, aborting, rowBuf.data(), outBuf.get());
    } catch (...) {
        other = std::current_exception();
    }
    const std::string message = st->err.message;
    if (st->created)
        jpeg_destroy_compress(&st->cinfo);
    if (other) {
        *aborting = true;
        std::rethrow_exception(other);
    }
    if (!ok) {
        *aborting = true;
        throw EPxJpegException(message);
    }
}

// --- stream utilities -----------------------------------------------------------------

int64_t FindJPEGStart(TPxStream &stream)
{
    const int64_t pos = stream.Position();
    uint8_t buf[102] = {};
    const int64_t n = stream.Read(buf, sizeof buf);
    stream.Seek(pos, TPxSeekOrigin::Begin);
    for (int64_t i = 0; i < 100 && i + 2 < n; ++i)
        if (buf[i] == 0xFF && buf[i + 1] == 0xD8 && buf[i + 2] == 0xFF)
            return pos + i;
    return -1;
}

namespace {
// Byte reader over a stream through an 8 KiB buffer.
class TByteReader {
public:
    explicit TByteReader(TPxStream &s) : S_(s) {}
    bool Next(uint8_t &b)
    {
        if (At_ == Len_) {
            Len_ = size_t(std::max<int64_t>(0, S_.Read(Buf_, sizeof Buf_)));
            At_ = 0;
            if (Len_ == 0)
                return false;
        }
        b = Buf_[At_++];
        ++Count_;
        return true;
    }
    // Skips n bytes; false at the end of the stream.
    bool Skip(int64_t n)
    {
        uint8_t b;
        while (n > 0 && At_ < Len_) {
            ++At_;
            ++Count_;
            --n;
        }
        if (n > 0) {
            int64_t here = S_.Position();
            int64_t to = std::min(S_.Size(), here + n);
            S_.Seek(to, TPxSeekOrigin::Begin);
            Count_ += to - here;
            if (to - here < n)
                return false;
        }
        (void)b;
        return true;
    }
    int64_t Count() const { return Count_; }

private:
    TPxStream &S_;
    uint8_t Buf_[8192];
    size_t At_ = 0, Len_ = 0;
    int64_t Count_ = 0;
};

bool ReadLength(TByteReader &r, int &len)
{
    uint8_t a, b;
    if (!r.Next(a) || !r.Next(b))
        return false;
    len = (a << 8) | b;
    return true;
}
} // namespace

int64_t GetJPEGStreamLength(TPxStream &stream)
{
    const int64_t pos = stream.Position();
    TByteReader r(stream);
    uint8_t b;
    while (r.Next(b)) {
        if (b != 0xFF)
            continue;
        uint8_t m;
        if (!r.Next(m))
            break;
        if (m == 0xD9)
            break;
        if ((m >= 0xC0 && m <= 0xCF) || (m >= 0xDA && m <= 0xFE)) {
            int len;
            if (!ReadLength(r, len) || !r.Skip(std::max(0, len - 2)))
                break;
        }
    }
    const int64_t n = r.Count();
    stream.Seek(pos, TPxSeekOrigin::Begin);
    return n;
}

namespace {
// The example tables of the JPEG standard, in zig-zag order.
constexpr uint8_t kStdLuminance[64] = {
    16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40, 26, 24, 22, 22, 24, 49,
    35, 37, 29, 40, 58, 51, 61, 60, 57, 51, 56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56,
    80, 109, 81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
constexpr uint8_t kStdChrominance[64] = {
    17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
} // namespace

int EstimateDQTQualities(TPxStream &stream, std::vector<int> &qualities)
{
    qualities.clear();
    TByteReader r(stream);
    uint8_t b;
    while (r.Next(b)) {
        if (b != 0xFF)
            continue;
        uint8_t m;
        if (!r.Next(m) || m == 0xD9)
            break;
        if (m == 0xDB) {
            int len;
            if (!ReadLength(r, len))
                break;
            int left = len - 2;
            while (left > 0 && qualities.size() < 15) {
                uint8_t pq;
                if (!r.Next(pq))
                    return int(qualities.size());
                --left;
                const bool wide = (pq >> 4) != 0;
                const int index = pq & 15;
                const uint8_t *ref = index == 0 ? kStdLuminance : index == 1 ? kStdChrominance : nullptr;
                double s = 0;
                bool allOnes = true;
                for (int k = 0; k < 64; ++k) {
                    uint8_t hi = 0, lo = 0;
                    if (wide && !r.Next(hi))
                        return int(qualities.size());
                    if (!r.Next(lo))
                        return int(qualities.size());
                    left -= wide ? 2 : 1;
                    const int v = wide ? (hi << 8) | lo : lo;
                    allOnes = allOnes && v == 1;
                    if (ref)
                        s += v * 100.0 / ref[k];
                }
                if (!ref)
                    continue;
                s /= 64.0;
                const double q = allOnes ? 100.0 : s > 100 ? 5000.0 / s : (200.0 - s) / 2.0;
                qualities.push_back(int(std::lround(q)));
            }
            if (qualities.size() >= 15)
                break;
            if (left > 0 && !r.Skip(left))
                break;
            continue;
        }
        if ((m >= 0xC0 && m <= 0xCF) || m == 0xDA || (m >= 0xDC && m <= 0xFE)) {
            int len;
            if (!ReadLength(r, len) || !r.Skip(std::max(0, len - 2)))
                break;
        }
    }
    return int(qualities.size());
}

// --- component entry points -----------------------------------------------------------

void JPEGReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                    TPxProgressRec &progress)
{
    ReadJPEGImage(stream, nullptr, bitmap, params, progress, paramsOnly, false, true, false, true);
}

void JPEGWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                     TPxProgressRec &progress)
{
    WriteJPEGImage(stream, bitmap, params, progress);
}
