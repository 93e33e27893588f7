#pragma once
// Items of work spread over the calling thread and idle threads of Qt's shared pool.

#include <functional>

// Calls fn(i) once for every i in [0, count) on up to `threads` threads (threads <= 0: as
// many as there are cores): idle threads of QThreadPool::globalInstance() and, with
// callerJoins, the calling thread; returns when every item has ended. On them the imaging
// routines run single-threaded. Qt's painting on a pool thread fills its spans on that
// thread; on any other thread it queues them onto the pool, where they would wait behind
// the items: items that paint leave callerJoins off (the caller then only waits, unless no
// pool thread was free). After an exception no further item starts; the first one is
// rethrown here.
void VectParallelFor(int count, int threads, const std::function<void(int)> &fn, bool callerJoins);
