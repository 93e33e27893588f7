#pragma once
// What every codec is handed to report progress and to learn (or raise) an abort.

#include <cstdint>
#include <functional>

class TPicIO;

// Percentage of the running load or save; Sender is the component.
using TPxProgressEvent = std::function<void(TPicIO *sender, int percent)>;

struct TPxProgressRec {
    TPxProgressEvent Fn;           // none: silent
    TPicIO *Sender = nullptr;
    double PerFactor = 1.0;        // scales the percentage a codec reports
    bool *Aborting = nullptr;      // the component's flag; codecs poll and set it

    // Calls Fn with trunc(done * 100 / total) (times PerFactor).
    void Report(int64_t done, int64_t total) const
    {
        if (!Fn || total <= 0)
            return;
        Fn(Sender, int(double(done) * 100.0 / double(total) * PerFactor));
    }
    void ReportPercent(int percent) const
    {
        if (Fn)
            Fn(Sender, percent);
    }
    bool Aborted() const { return Aborting && *Aborting; }
    // Codecs call this on bad data or a short write.
    void Abort() const
    {
        if (Aborting)
            *Aborting = true;
    }
};

// A silent record that still carries the caller's abort flag.
inline TPxProgressRec PxSilentProgress(bool *aborting)
{
    TPxProgressRec r;
    r.Aborting = aborting;
    return r;
}
