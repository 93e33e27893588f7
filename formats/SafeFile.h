#pragma once
// A file written under a temporary name in the target's folder and renamed over the target
// only on Commit, so a failed save never destroys what was there.

#include <memory>
#include <string>

#include "platform/bitmap/PxStream.h"

class TPxSafeFile {
public:
    // Creates the temporary file; raises EPxStreamError when the folder is not writable.
    explicit TPxSafeFile(const std::string &target);
    ~TPxSafeFile(); // removes the temporary file unless committed
    TPxSafeFile(const TPxSafeFile &) = delete;
    TPxSafeFile &operator=(const TPxSafeFile &) = delete;

    TPxFileStream &Stream() { return *Stream_; }
    // Flushes, syncs and renames over the target (keeping an existing target's permissions);
    // raises on failure, leaving the target untouched.
    void Commit();
    const std::string &TempName() const { return Temp_; }

private:
    std::string Target_;
    std::string Temp_;
    std::unique_ptr<TPxFileStream> Stream_;
    bool Done_ = false;
};
