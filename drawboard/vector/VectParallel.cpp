#include "drawboard/vector/VectParallel.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/imaging/Parallel.h"

namespace {

// Shared with the pool threads, which may still start after the call has returned: they
// then find nothing left and end. Everything in it is read and written under `M` (Qt's
// own locking is not visible to the thread checker).
struct TItems {
    std::mutex M;
    std::condition_variable Ended;
    const std::function<void(int)> *Fn = nullptr;
    int Count = 0;
    int Next = 0;
    int Running = 0;
    std::exception_ptr Error;

    void Work()
    {
        pximaging::TOneThreadScope one;
        std::unique_lock<std::mutex> lock(M);
        while (Next < Count) {
            const int i = Next++;
            ++Running;
            const std::function<void(int)> &fn = *Fn;
            lock.unlock();
            std::exception_ptr e;
            try {
                fn(i);
            } catch (...) {
                e = std::current_exception();
            }
            lock.lock();
            if (e) {
                if (!Error)
                    Error = e;
                Next = Count;
            }
            if (--Running == 0 && Next >= Count)
                Ended.notify_all();
        }
    }
};

// What a started pool task works on, handed over under a mutex of our own: the task
// itself captures nothing (the thread checker does not see Qt's locking, and a capture
// would be data our thread wrote and Qt's thread read). Each started task takes one entry
// (not always the one pushed for it: any entry is work to do); an entry is pushed and its
// task started under the mutex, so that an entry whose task could not start is still the
// last one and is taken back, and every entry left has a task.
std::mutex gHandMutex;
std::deque<std::shared_ptr<TItems>> gHanded;

void RunHanded()
{
    std::shared_ptr<TItems> items;
    {
        std::lock_guard<std::mutex> lock(gHandMutex);
        items = std::move(gHanded.front());
        gHanded.pop_front();
    }
    items->Work();
}

} // namespace

void VectParallelFor(int count, int threads, const std::function<void(int)> &fn, bool callerJoins)
{
    if (count <= 0)
        return;
    if (threads <= 0)
        threads = std::max(1, QThread::idealThreadCount());
    const int helpers = std::min(threads, count) - (callerJoins ? 1 : 0);
    auto items = std::make_shared<TItems>();
    {
        std::lock_guard<std::mutex> lock(items->M);
        items->Fn = &fn;
        items->Count = count;
    }
    QThreadPool *pool = QThreadPool::globalInstance();
    // tryStart only takes a thread that is free now: a busy pool never holds the caller up.
    int started = 0;
    while (started < helpers) {
        std::lock_guard<std::mutex> lock(gHandMutex);
        gHanded.push_back(items);
        if (!pool->tryStart(std::function<void()>(RunHanded))) {
            gHanded.pop_back();
            break;
        }
        ++started;
    }
    if (callerJoins || started == 0)
        items->Work();
    std::unique_lock<std::mutex> lock(items->M);
    items->Ended.wait(lock, [&] { return items->Next >= items->Count && items->Running == 0; });
    items->Fn = nullptr;
    if (items->Error)
        std::rethrow_exception(items->Error);
}
