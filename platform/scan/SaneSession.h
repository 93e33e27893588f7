#pragma once
// Scanners through SANE, called from one thread only (SANE is not thread-safe, and its
// calls block): the device list, one open device with its options by name, and the scan
// of one page (all its frames) into a bitmap. TScanner (Scanner.h) runs this on a worker.

#include "platform/bitmap/PxBitmap.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace scan {

// SANE's status codes, as its header numbers them.
enum TScanStatus : int {
    ssGood = 0,
    ssUnsupported = 1,
    ssCancelled = 2,
    ssDeviceBusy = 3,
    ssInval = 4,
    ssEOF = 5,
    ssJammed = 6,
    ssNoDocs = 7,
    ssCoverOpen = 8,
    ssIOError = 9,
    ssNoMem = 10,
    ssAccessDenied = 11,
};
// SANE's own text of a status.
std::string ScanStatusText(int status);

struct TScanDevice {
    std::string Name;   // "test:0"
    std::string Vendor;
    std::string Model;
    std::string Type;
    // The list entry: vendor, model and the SANE name, so that equal models differ.
    std::string ListText() const;
};

enum TScanOptionType : int { otBool = 0, otInt = 1, otFixed = 2, otString = 3, otButton = 4, otGroup = 5 };

struct TScanOption {
    std::string Name;
    std::string Title;
    TScanOptionType Type = otInt;
    int Unit = 0;            // SANE's unit numbers: 3 dpi, 2 mm ...
    bool Active = true;
    bool Settable = true;
    // Constraint: a range (Min, Max, Quant), a word list (Words) or a string list.
    bool HasRange = false;
    double Min = 0, Max = 0, Quant = 0;
    std::vector<double> Words;
    std::vector<std::string> Strings;
    // The current value as text ("300", "12.5", "Color", "yes"/"no").
    std::string Value;
};

// Sessions share the process's one SANE, started by the first: no two may be used at the
// same time from different threads. SANE reads its configuration at that start only.
class TSaneSession {
public:
    TSaneSession();
    ~TSaneSession();
    TSaneSession(const TSaneSession &) = delete;
    TSaneSession &operator=(const TSaneSession &) = delete;

    bool Initialized() const { return Initialized_; }
    std::vector<TScanDevice> Devices();

    // ssGood when the device opened (any open one is closed first).
    int Open(const std::string &name);
    void Close();
    bool IsOpen() const { return Handle_ != nullptr; }

    std::vector<TScanOption> Options();
    // Sets an option by name from text (numbers in '.' notation, "yes"/"no" for switches).
    // ssInval for an unknown, inactive or read-only option or a value it refuses.
    int SetOption(const std::string &name, const std::string &value);
    std::string OptionValue(const std::string &name);

    // Scans one page, every frame of it, into `page`; `dpi` from the resolution option
    // (0 when the device has none). ssGood with a page; ssNoDocs when a feeder is empty;
    // ssCancelled when `cancel` was raised; any other status on a failure. On any status
    // but ssGood the page is empty. The device is left as it is: Cancel() ends the scan,
    // so that a caller can pass the status on before the device takes its time to stop.
    int ScanPage(TPxBitmap &page, int &dpi, const std::atomic<bool> *cancel = nullptr);
    // Ends a batch or a failed scan (sane_cancel; a backend may take its time here).
    void Cancel();

    // Runs before each SANE call that waits on the device, with the call's name
    // ("sane_open", "sane_cancel" ...): a test holds one back to stand for a frozen backend.
    static std::function<void(const char *call)> CallHook;

private:
    bool Initialized_ = false;
    void *Handle_ = nullptr;
    int FindOption(const std::string &name, const void **descriptor);
    static void Call(const char *name);
};

} // namespace scan
