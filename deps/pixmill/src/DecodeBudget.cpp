/*
 * Counts the bytes that decode shares hold across the process, under one mutex. `take` waits on
 * the condition variable in 40 ms steps so that `cancelled` is polled. The destructor subtracts
 * the share's bytes and wakes every waiter.
 */
#include "DecodeBudget.h"

#include "pixmill/DecodePicture.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pixmill {

namespace {

struct Budget {
    std::mutex mutex;
    std::condition_variable freed;
    qint64 held = 0;
};

Budget& budget()
{
    static Budget* theBudget = new Budget;  // used by decodes that may outlive the statics
    return *theBudget;
}

} // namespace

std::unique_ptr<DecodeShare> DecodeShare::take(qint64 bytes, const std::function<bool()>& cancelled)
{
    if (bytes > kDecodeBudgetBytes)
        return nullptr;
    Budget& shared = budget();
    std::unique_lock lock(shared.mutex);
    while (shared.held + bytes > kDecodeBudgetBytes) {
        if (cancelled && cancelled())
            return nullptr;
        shared.freed.wait_for(lock, std::chrono::milliseconds(40));
    }
    shared.held += bytes;
    return std::unique_ptr<DecodeShare>(new DecodeShare(bytes));
}

DecodeShare::~DecodeShare()
{
    Budget& shared = budget();
    {
        std::lock_guard lock(shared.mutex);
        shared.held -= bytes_;
    }
    // Notified after the lock is released, so woken waiters do not block at once on the mutex.
    shared.freed.notify_all();
}

} // namespace pixmill
