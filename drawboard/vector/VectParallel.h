#pragma once
// Items of work spread over the calling thread and idle threads of Qt's shared pool.

#include <functional>

// Calls fn(i) once for every i in [0, count), on the calling thread and on up to
// `threads` - 1 idle threads of QThreadPool::globalInstance() (threads <= 0: as many as
// there are cores), and returns when every item has ended. On those threads the imaging
// routines run single-threaded, and Qt's painting on a pool thread fills its spans there
// instead of queueing them onto the pool. After an exception no further item starts; the
// first one is rethrown here.
void VectParallelFor(int count, int threads, const std::function<void(int)> &fn);
