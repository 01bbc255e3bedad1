#include "search/batch_thread.h"

TBatchThread::TBatchThread() : fThread([this] { Loop(); }) {}

TBatchThread::~TBatchThread() {
    {
        std::unique_lock lock(fLock);
        fChanged.wait(lock, [this] { return fDone; });
        fQuit = true;
    }
    fChanged.notify_all();
    fThread.join();
}

void TBatchThread::Start(const std::function<void()> &aJob) {
    {
        std::lock_guard lock(fLock);
        fJob = &aJob;
        fDone = false;
        fError = nullptr;
    }
    fChanged.notify_all();
}

void TBatchThread::Wait() {
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return fDone; });
    if (fError)
        std::rethrow_exception(std::exchange(fError, nullptr));
}

void TBatchThread::Loop() {
    std::unique_lock lock(fLock);
    for (;;) {
        fChanged.wait(lock, [this] { return fQuit || fJob != nullptr; });
        if (fQuit)
            return;
        const std::function<void()> *job = std::exchange(fJob, nullptr);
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
        fChanged.notify_all();
    }
}
