#pragma once
// Holds one SANE call back on whatever thread makes it, as a backend that freezes in that
// call would, until Release(). The real backend answers every other call.

#include "platform/scan/SaneSession.h"

#include <atomic>
#include <cstring>
#include <thread>

class TSaneCallHold {
public:
    // `call` is a name TSaneSession::CallHook is given ("sane_cancel", "sane_read" ...).
    static void Hold(const char *call)
    {
        static const bool installed = [] {
            scan::TSaneSession::CallHook = [](const char *c) {
                const char *held = Held();
                if (!held || std::strcmp(held, c) != 0)
                    return;
                ++Reached();
                while (Held() == held)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            };
            return true;
        }();
        (void)installed;
        Reached() = 0;
        Held() = call;
    }
    static void Release() { Held() = nullptr; }
    // How often the held call was reached since Hold().
    static int TimesReached() { return Reached(); }

private:
    static std::atomic<const char *> &Held()
    {
        static std::atomic<const char *> held{nullptr};
        return held;
    }
    static std::atomic<int> &Reached()
    {
        static std::atomic<int> n{0};
        return n;
    }
};
