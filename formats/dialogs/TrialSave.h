#pragma once
// Trial saves of the save-options dialog: the picture encoded with one page's options into
// memory and read back, on a worker thread so that a slow encoder never freezes the dialog.

#include "formats/IOParams.h"
#include "formats/dialogs/SaveOptionsLogic.h"
#include "platform/bitmap/PxBitmap.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TTrialRequest {
    uint64_t Generation = 0;
    TSaveOptionsPage Page = TSaveOptionsPage::JPEG;
    std::unique_ptr<TIOParams> Params; // the opener's parameters with the page's options in
    uint8_t MonoConversion = 1;
    // JPEG only: the source file's EXIF segment, spliced in after the start of the image.
    std::vector<uint8_t> ExifSegment;
};

struct TTrialResult {
    uint64_t Generation = 0;
    bool Ok = false;            // written whole and read back
    int64_t Size = 0;           // bytes written (EXIF included); 0 when the trial failed
    std::vector<uint8_t> Data;  // the written file
    TPxBitmap Picture;          // the file read back
};

// One trial save of `source` (never changed). `progress` gets 0..100 (JPEG: 0..50 writing,
// 50..100 reading back); when `cancelled` turns true the codecs are aborted and the
// result is a failure.
TTrialResult RunTrialSave(const TPxBitmap &source, const TTrialRequest &request,
                          const std::function<void(int)> &progress = {},
                          const std::function<bool()> &cancelled = {});

// One worker over one source bitmap that stays unchanged while the worker lives. Only the
// newest request counts: scheduling another aborts the running trial and drops a pending
// one. The callbacks run on the worker thread.
class TTrialWorker {
public:
    TTrialWorker(const TPxBitmap *source, std::function<void(TTrialResult)> onResult,
                 std::function<void(uint64_t generation, int percent)> onProgress);
    ~TTrialWorker();
    TTrialWorker(const TTrialWorker &) = delete;
    TTrialWorker &operator=(const TTrialWorker &) = delete;

    void Schedule(TTrialRequest request);
    // Aborts the running trial and drops a pending one.
    void Cancel();
    // A trial is pending or running.
    bool Busy() const;
    uint64_t NewestGeneration() const { return Newest_.load(); }

private:
    void Loop();

    const TPxBitmap *Source_;
    std::function<void(TTrialResult)> OnResult_;
    std::function<void(uint64_t, int)> OnProgress_;
    mutable std::mutex M_;
    std::condition_variable Cv_;
    std::unique_ptr<TTrialRequest> Pending_;
    bool Running_ = false;
    bool Stop_ = false;
    std::atomic<uint64_t> Newest_{0};
    std::atomic<bool> CancelAll_{false};
    std::thread Thread_;
};
