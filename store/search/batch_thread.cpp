#include "search/batch_thread.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// A little longer than a batch of a duplicate search takes: the helper is then
// still awake for the next job, and the owner for the end of this one, without
// a wake-up through the system each time. Longer waits sleep.
constexpr std::chrono::microseconds cSpinTime{250};

// True as soon as aFlag holds, false once the spin time is over.
bool SpinFor(const std::atomic<bool> &aFlag) {
    const auto deadline = std::chrono::steady_clock::now() + cSpinTime;
    for (;;) {
        for (int spin = 0; spin < 64; ++spin) {
            if (aFlag.load(std::memory_order_acquire))
                return true;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return aFlag.load(std::memory_order_acquire);
    }
}

} // namespace

TBatchThread::TBatchThread() : fThread([this] { Loop(); }) {}

TBatchThread::~TBatchThread() {
    {
        std::unique_lock lock(fLock);
        fChanged.wait(lock, [this] { return fDone; });
        fQuit = true;
        fPosted.store(true, std::memory_order_release);
    }
    fChanged.notify_all();
    fThread.join();
}

void TBatchThread::Start(const std::function<void()> &aJob) {
    Post(aJob, false);
}

void TBatchThread::StartShared(const std::function<void()> &aJob) {
    Post(aJob, true);
}

void TBatchThread::Post(const std::function<void()> &aJob, bool aShared) {
    fShared = aShared ? &aJob : nullptr;
    {
        std::lock_guard lock(fLock);
        fJob = &aJob;
        fDone = false;
        fFinished.store(false, std::memory_order_relaxed);
        fError = nullptr;
        fPosted.store(true, std::memory_order_release);
    }
    fChanged.notify_all();
}

void TBatchThread::Wait() {
    const std::function<void()> *job = nullptr;
    {
        std::lock_guard lock(fLock);
        job = std::exchange(fJob, nullptr);
        if (job)
            fPosted.store(false, std::memory_order_relaxed);
    }
    if (job) {
        // The helper has not taken the job yet: on a machine busy with other
        // work it may not get a processor for milliseconds, while the job
        // takes microseconds. The owner runs it itself instead.
        std::exception_ptr error;
        try {
            (*job)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(fLock);
            fDone = true;
            fFinished.store(true, std::memory_order_release);
        }
        fChanged.notify_all();
        if (error)
            std::rethrow_exception(error);
        return;
    }
    if (fShared) {
        // Begun by the helper: the owner does the parts still left.
        try {
            (*fShared)();
        } catch (...) {
            // The job's data must outlive the helper's part; the owner's
            // error is the one reported.
            try {
                WaitForHelper();
            } catch (...) {
            }
            throw;
        }
    }
    WaitForHelper();
}

void TBatchThread::WaitForHelper() {
    SpinFor(fFinished);
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return fDone; });
    if (fError)
        std::rethrow_exception(std::exchange(fError, nullptr));
}

void TBatchThread::Loop() {
    for (;;) {
        const bool posted = SpinFor(fPosted);
        std::unique_lock lock(fLock);
        // A job the owner took back while this thread was on its way goes
        // back to watching, not to sleep: the next job follows soon.
        if (posted && !fQuit && fJob == nullptr)
            continue;
        fChanged.wait(lock, [this] { return fQuit || fJob != nullptr; });
        if (fQuit)
            return;
        const std::function<void()> *job = std::exchange(fJob, nullptr);
        fPosted.store(false, std::memory_order_relaxed);
        lock.unlock();
        std::exception_ptr error;
        try {
            (*job)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        fError = error;
        fDone = true;
        fFinished.store(true, std::memory_order_release);
        lock.unlock();
        fChanged.notify_all();
    }
}
