#pragma once
// The scanner service of the program: every SANE call on one worker thread of its own,
// replies handed back on the owner's thread through its event queue. A scan delivers its
// pages one by one; after each page the worker waits until the owner lets it go on, so
// that the owner's pause between pages is a timer, never a sleep.

#include "platform/scan/SaneSession.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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

    // Each call queues a job on the worker; its answer runs later on this object's thread.
    void ListDevices(std::function<void(std::vector<TScanDevice>)> done);
    // Opens the device (closing one open before); its options on success.
    void Open(const std::string &name, std::function<void(int status, std::vector<TScanOption>)> done);
    // Sets the options in their order (an option the device refuses is left as it is),
    // then scans one page, or with `batch` pages until the feeder is empty. After each
    // page the worker waits for Continue() or Cancel(). `done` gets the status that ended
    // the scan: ssGood after a single page, ssNoDocs for an emptied feeder, ssCancelled,
    // or the failure; and the number of pages delivered.
    void Acquire(const TOptionValues &options, bool batch, std::function<void(TScannedPage)> onPage,
                 std::function<void(int status, int pages)> done);
    void Continue();
    // Stops a running scan at the next read (thread-safe; the worker calls sane_cancel).
    void Cancel();
    void CloseDevice();

    // Blocking forms for callers that must have the answer before going on: they serve
    // this thread's events meanwhile.
    std::vector<TScanDevice> ListDevicesWait();
    int OpenWait(const std::string &name, std::vector<TScanOption> *options = nullptr);

private:
    void Post(std::function<void(TSaneSession &)> job);
    void Reply(std::function<void()> fn);
    TSaneSession &Session();

    QThread *Thread_ = nullptr;
    QObject *Context_ = nullptr;     // lives on the worker
    std::unique_ptr<TSaneSession> Session_; // made and destroyed on the worker
    std::atomic<bool> Cancel_{false};
    std::mutex Mutex_;
    std::condition_variable Wake_;
    int Continues_ = 0;
};

} // namespace scan
