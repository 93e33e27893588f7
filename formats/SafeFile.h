#pragma once
// A file written beside its target and put in the target's place only on Commit, so a failed
// or killed save never destroys what was there and leaves nothing behind.

#include <memory>
#include <string>
#include <sys/types.h>

#include "platform/bitmap/PxStream.h"

class TPxSafeFile {
public:
    // Creates the temporary file; raises EPxStreamError when the folder is not writable.
    explicit TPxSafeFile(const std::string &target);
    ~TPxSafeFile(); // removes the temporary file unless committed
    TPxSafeFile(const TPxSafeFile &) = delete;
    TPxSafeFile &operator=(const TPxSafeFile &) = delete;

    TPxFileStream &Stream() { return *Stream_; }
    // Flushes, syncs and renames over the target (keeping an existing target's permission bits,
    // less setuid, setgid and sticky); raises on failure, leaving the target untouched.
    void Commit();
    // The named temporary file; empty while the file is an unnamed one.
    const std::string &TempName() const { return Temp_; }

    // Off: always a named temporary file, as on file systems without unnamed ones (tests).
    static bool UnnamedTemporaryFiles;
    // Removes our own named temporary files of a folder that are more than a day old (left by
    // a save that was killed).
    static void RemoveStaleTemporaryFiles(int dirFd);

private:
    std::string Target_;
    std::string Base_;
    std::string Temp_;
    int DirFd_ = -1;
    mode_t Mode_ = 0644;
    std::unique_ptr<TPxFileStream> Stream_;
    bool Done_ = false;
};
