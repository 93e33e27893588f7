#pragma once
// The image I/O component: every picture of the program is read and written through it.
// It is attached to one image (a view's bitmap or a caller's TPxBitmap), dispatches each
// load and save to the codec of the format, hands the codec the parameters and a progress
// record, and after a read updates the attached view. Everything runs on the calling thread.
//
// How a codec plugs in
// --------------------
// A codec is a pair of free functions in its own file pair (formats/JpegCodec.h/.cpp ...):
//
//   void JPEGReadStream(TPxStream &s, TPxBitmap &bmp, TIOParams &p, bool paramsOnly,
//                       TPxProgressRec &progress);              // shape TPxReadFunc
//   void JPEGWriteStream(TPxStream &s, const TPxBitmap &bmp, TIOParams &p,
//                        TPxProgressRec &progress);             // shape TPxWriteFunc
//
// (see FileTypes.h for the contract: read at the stream's position, transparency into the
// bitmap's alpha channel, params-only mode, bad data -> progress.Abort(), writes through
// StreamWriteChecked). A multi-image reader reads the index the params name
// (TIFFImageIndex, GIFImageIndex, DCXImageIndex) and stores the count (TIFFImageCount,
// GIFImageCount). TIFF adds a TPxInsertFunc, PDF a TPxNewDocumentFunc (Codecs.h).
//
// Registration: add one line to PxRegisterBuiltInCodecs() in formats/Codecs.cpp,
//   PxRegisterCodec(pxftJPEG, {JPEGReadStream, JPEGWriteStream});
// Until a format's codec is registered its operations here set Aborting and do nothing.
// The component does the rest: opening files, the temporary file a save goes to (renamed
// over the target only when the codec finished without abort), stream headers, clearing
// metadata, default resolutions, the 24-bit conversion before formats that need it, GIF
// frame composition, EXIF repair before JPEG/TIFF saves, updating the view.
//
// Readers cap what they allocate at kPxMaxReadPixels and bounds-check everything the file
// says; a corrupt file gives Aborting, never a half-read image reported as read.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "formats/Codecs.h"
#include "formats/FileTypes.h"
#include "formats/IOParams.h"
#include "formats/PixelHelpers.h"
#include "formats/ProgressRec.h"
#include "formats/PxView.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

// Largest picture any reader accepts.
inline constexpr int64_t kPxMaxReadPixels = 200'000'000;

// Pages of the save-options dialog (bit values of the registry's options page).
enum : int {
    ppTIFF = 8,
    ppGIF = 16,
    ppJPEG = 4,
    ppPCX = 64,
    ppBMP = 32,
    ppPNG = 128,
    ppTGA = 256,
};

// Save-options dialog flags (PreviewsParams).
enum : uint8_t {
    sofDefaultLockPreview = 1,
    sofApplyButton = 2,
};

class TPicIO;
class TPxSafeFile;

// The save-options dialog and the PDF page setup live in the application tier; it installs
// them here. Without them ShowOptionsDialog answers false.
using TPxOptionsDialogFunc = bool (*)(TPicIO &io, int pages);
using TPxPDFSetupFunc = void (*)(TPicIO &io);
extern TPxOptionsDialogFunc PxOptionsDialogHook;
extern TPxPDFSetupFunc PxPDFSetupHook;

class TPicIO {
public:
    TPicIO();
    // Reads into and writes from a caller's bitmap (not owned).
    explicit TPicIO(TPxBitmap *bitmap);
    static std::unique_ptr<TPicIO> CreateForBitmap(TPxBitmap *bitmap);
    virtual ~TPicIO();
    TPicIO(const TPicIO &) = delete;
    TPicIO &operator=(const TPicIO &) = delete;

    // Attachment
    void SetAttachedBitmap(TPxBitmap *bitmap);
    void ReplacePxBitmap(TPxBitmap *bitmap);
    TPxView *AttachedPic() const { return AttachedPic_; }
    void SetAttachedPic(TPxView *view);
    // Called by the attached view (see PxView.h).
    void OnViewBitmapChanged(bool removed);
    TPxBitmap *PxBitmap() const { return PxBitmap_; }
    bool OwnsBitmap() const { return OwnsBitmap_; }
    void AssignParams(const TPicIO &source);
    void AssignParams(const TIOParams &source);
    void SetMonoConversionMethod(uint8_t method) { MonoConversionMethod = method; }
    TRGB Background() const;
    void SetBackground(TRGB c);
    bool NativePixelFormat() const { return Params.NativePixelFormat; }
    void SetNativePixelFormat(bool v) { Params.NativePixelFormat = v; }

    // Dispatching operations
    virtual void LoadFromFile(const std::string &fileName);
    virtual void LoadFromFileAutoDetect(const std::string &fileName);
    virtual void SaveToFile(const std::string &fileName);
    virtual void LoadFromFileFormat(const std::string &fileName, TPxFileType type);
    virtual void LoadFromBuffer(const void *buffer, size_t size, TPxFileType type = 0);
    virtual void ReadParamsFromFile(const std::string &fileName);
    virtual void ReadParamsFromFileFormat(const std::string &fileName, TPxFileType type);
    virtual void ReadParamsFromStream(TPxStream &stream);
    virtual void ReadParamsFromStreamFormat(TPxStream &stream, TPxFileType type);
    virtual void LoadFromStream(TPxStream &stream);
    virtual void LoadFromStreamFormat(TPxStream &stream, TPxFileType type);
    virtual void SaveToStream(TPxStream &stream, TPxFileType type);

    virtual void DoFinishWork();
    // The bitmap behind the image (the attached one).
    virtual TPxBitmap *GetTBitmap() { return PxBitmap_; }
    // Opens the save-options dialog on the given pages; true when the user accepted.
    virtual bool ShowOptionsDialog(int pages);

    // Per-format operations. File saves write a temporary file in the target's folder and
    // rename it over the target only after the codec finished without abort.
    int LoadFromFileTIFF(const std::string &fileName);  // page count
    int LoadFromStreamTIFF(TPxStream &stream);          // page count
    void SaveToFileTIFF(const std::string &fileName);
    int InsertPageToFileTIFF(const std::string &fileName); // new page count
    // Into a multi-page file open for reading and writing, at Params.TIFFImageIndex.
    int InsertPageToStreamTIFF(TPxStream &stream);         // new page count
    void SaveToStreamTIFF(TPxStream &stream);

    int LoadFromFileGIF(const std::string &fileName); // frame count
    int LoadFromStreamGIF(TPxStream &stream);         // frame count
    void SaveToFileGIF(const std::string &fileName);
    void SaveToStreamGIF(TPxStream &stream);

    void LoadFromFileJPEG(const std::string &fileName);
    void LoadFromStreamJPEG(TPxStream &stream);
    void SaveToFileJPEG(const std::string &fileName);
    void SaveToStreamJPEG(TPxStream &stream);

    void LoadFromFilePCX(const std::string &fileName);
    void LoadFromStreamPCX(TPxStream &stream);
    void SaveToFilePCX(const std::string &fileName);
    void SaveToStreamPCX(TPxStream &stream);

    void LoadFromFileBMP(const std::string &fileName);
    void LoadFromStreamBMP(TPxStream &stream);
    void SaveToFileBMP(const std::string &fileName);
    void SaveToStreamBMP(TPxStream &stream);

    void LoadFromFilePNG(const std::string &fileName);
    void LoadFromStreamPNG(TPxStream &stream);
    void SaveToFilePNG(const std::string &fileName);
    void SaveToStreamPNG(TPxStream &stream);

    void LoadFromFileTGA(const std::string &fileName);
    void LoadFromStreamTGA(TPxStream &stream);
    void SaveToFileTGA(const std::string &fileName);
    void SaveToStreamTGA(TPxStream &stream);

    void LoadFromFileDCX(const std::string &fileName);
    void LoadFromStreamDCX(TPxStream &stream);
    void SaveToFileDCX(const std::string &fileName);
    void SaveToStreamDCX(TPxStream &stream);

    void SaveToFilePDF(const std::string &fileName);
    void SaveToStreamPDF(TPxStream &stream);

    // Multi-page PDF documents
    void BeginPDFFile(const std::string &fileName);
    void BeginPDFStream(TPxStream &stream);
    void AddPageToPDF();
    void EndPDFFile();
    void EndPDFStream();
    bool PDFDocumentOpen() const { return PdfDoc_ != nullptr; }

    // The asynchronous mode is kept as a switch; nothing turns it on and no worker is ever
    // started, so every operation runs on the caller's thread.
    bool IsInWorkerThread() const { return false; }
    void WaitForPendingWork(bool abort);

    // Properties
    TPxProgressEvent OnProgress;
    std::function<void(TPicIO *)> OnFinishWork;
    std::function<void(TPicIO *, void *previewForm)> OnIOPreview;
    std::function<void(TPicIO *, bool &handled)> OnDoPreviews;
    int MsgLanguage = 0;
    uint8_t PreviewsParams = 0;
    bool StreamHeaders = false;
    int DialogsMeasureUnit = 0;
    bool AutoAdjustDPI = false;
    bool FilteredAdjustDPI = false;
    bool SimplifiedParamsDialogs = true;
    uint8_t MonoConversionMethod = 1;
    bool AsyncMode = false;

    // The abort flag every codec polls and sets; callers read it after each operation.
    bool Aborting = false;

private:
    TPxBitmap *PxBitmap_ = nullptr;
    std::unique_ptr<TPxBitmap> OwnBitmap_;
    bool OwnsBitmap_ = false;
    TPxView *AttachedPic_ = nullptr;
    TRGB Background_{};

public:
    TIOParams Params{this};

private:
    std::unique_ptr<TPxPageDocument> PdfDoc_;
    std::unique_ptr<TPxSafeFile> PdfFile_;
    TPxStream *PdfStream_ = nullptr;

    void LeaveView();
    void TakeViewBitmap();
    bool PrepareBitmap();
    TPxProgressRec MakeProgress();
    void ApplyDefaultDpi();
    void UpdateAttached(bool passDpi = true);
    void RepairEXIF();
    // The read road of one format on a stream (type-specific steps are the callers').
    bool ReadRoad(TPxFileType type, TPxStream &stream, const std::string &fileName,
                  bool passDpi = true);
    void ReadFileRoad(TPxFileType type, const std::string &fileName);
    // A registered (non-built-in) reader into a fresh bitmap, which replaces the picture
    // only when it read; `fileName` is kept for file reads.
    void ReadWithRegisteredReader(const TPxFileFormatInfo &format, TPxStream &stream, TPxFileType type,
                                  const std::string *fileName);
    // The write road onto a stream and onto a file through a temporary file.
    void WriteRoad(TPxFileType type, TPxStream &stream, bool convert24);
    void WriteFileRoad(TPxFileType type, const std::string &fileName, bool convert24);
    // Inserts the bitmap as a TIFF page into the stream; reports by Aborting.
    int InsertPage(TPxStream &stream);
    void ReadParamsRoad(TPxFileType type, TPxStream &stream);
    void LoadFromStreamType(TPxFileType type, TPxStream &stream, bool allowWbmp);
    void LoadFromFileType(TPxFileType type, const std::string &fileName);
    void SaveToStreamHeadered(TPxFileType type, TPxStream &stream, const char *tag,
                              bool convert24);
    int ComposeGIF(TPxStream &stream);
};

// Free helpers
int EstimateJPEGFileQuality(const std::string &fileName);
// Up to three tries a second apart, then a last one whose failure raises.
std::unique_ptr<TPxFileStream> OpenFileRetrying(const std::string &fileName, TPxFileMode mode);
int CountGIFFrames(const std::string &fileName);
int CountTIFFPages(const std::string &fileName);
