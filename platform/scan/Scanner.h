#pragma once
// The scanner service of the program: every SANE call on one worker thread of its own,
// replies handed back on the owner's thread through its event queue. A scan delivers its
// pages one by one; after each page the worker waits until the owner lets it go on, so
// that the owner's pause between pages is a timer, never a sleep.
//
// A backend may hang in a call (a driver waiting on a device or on a thread of its own that
// never ends). The owner is never held by it: answers come before the device is stopped, a
// wait for an answer has a limit, and a scan that does not end soon after Cancel() is given
// up on. A worker given up on is left to itself (and with it SANE, which is not thread-safe:
// no other worker calls SANE until it comes back); the owner goes on with a new one.

#include "platform/scan/SaneSession.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QThread;

namespace scan {

struct TScannedPage {
    std::shared_ptr<TPxBitmap> Bitmap;
    int Dpi = 0; // the resolution option at the scan; 0 when the device has none
};

using TOptionValues = std::vector<std::pair<std::string, std::string>>;

class TScanner : public QObject {
    Q_OBJECT
public:
    explicit TScanner(QObject *parent = nullptr);
    ~TScanner() override;

    // The status of a call or scan given up on.
    static constexpr int kGivenUp = ssIOError;
    // The limits, in ms: for the device list and an open to answer; for a scan to end after
    // Cancel(); for the worker to end with its owner.
    static inline int AnswerLimitMs = 30000;
    static inline int CancelLimitMs = 5000;
    static inline int EndLimitMs = 2000;

    // Each call queues a job on the worker; its answer runs later on this object's thread.
    void ListDevices(std::function<void(std::vector<TScanDevice>)> done);
    // Opens the device (closing one open before); its options on success.
    void Open(const std::string &name, std::function<void(int status, std::vector<TScanOption>)> done);
    // Sets the options in their order (an option the device refuses is left as it is),
    // then scans one page, or with `batch` pages until the feeder is empty. After each
    // page the worker waits for Continue() or Cancel(). `done` gets the status that ended
    // the scan: ssGood after a single page, ssNoDocs for an emptied feeder, ssCancelled,
    // the failure, or kGivenUp; and the number of pages delivered.
    void Acquire(const TOptionValues &options, bool batch, std::function<void(TScannedPage)> onPage,
                 std::function<void(int status, int pages)> done);
    void Continue();
    // Stops a running scan at the next read (the worker calls sane_cancel); a scan, open or
    // device list that has not ended CancelLimitMs later is given up on.
    void Cancel();
    void CloseDevice();

    // Blocking forms for callers that must have the answer before going on: they serve
    // this thread's events meanwhile, at most AnswerLimitMs (then the call is given up on:
    // no devices, kGivenUp).
    std::vector<TScanDevice> ListDevicesWait();
    int OpenWait(const std::string &name, std::vector<TScanOption> *options = nullptr);

    // Workers given up on in this process so far.
    static int WorkersGivenUp();

private:
    struct TShared;
    struct TWorker;
    void StartWorker();
    // Lets the worker end once it is done (and its owner hears from it no more).
    void EndWorker();
    // Leaves the worker to itself and starts a new one; what was waited for ends now.
    void GiveUp();
    void Post(std::function<void(TSaneSession &, TShared &)> job);
    // A new wait of the owner; `answer` ends it as the call would if it is given up on.
    void BeginWait(const std::function<void()> &answer);

    std::unique_ptr<TWorker> Worker_;
    std::shared_ptr<TShared> Shared_;
    // The owner's present wait: what ends it on a give-up.
    std::function<void()> GiveUpWait_;
    int PagesDelivered_ = 0;
    uint64_t WaitNumber_ = 0;
};

} // namespace scan
