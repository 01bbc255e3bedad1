#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// One helper thread that runs one job at a time for its owner: the owner hands
// a job over, does its own work meanwhile and then waits for the job, or runs
// it itself when the helper has not begun it by then. A
// duplicate search lets the library compare a batch of windows on it while
// the search reads the rows of the next batch.
class TBatchThread {
public:
    TBatchThread();
    // Waits for a running job and ends the thread.
    ~TBatchThread();
    TBatchThread(const TBatchThread &) = delete;
    TBatchThread &operator=(const TBatchThread &) = delete;

    // Starts aJob on the helper thread; the job handed over before must have
    // been waited for. aJob must stay valid until Wait returns.
    void Start(const std::function<void()> &aJob);
    // The same for a job that the owner, when it waits and the helper has
    // begun it, runs as well: the job must allow two threads at once, each
    // taking parts of the work that the other has not taken.
    void StartShared(const std::function<void()> &aJob);
    // Waits until the job has ended; an exception of the job is raised here.
    // A job the helper has not begun yet runs on the calling thread instead.
    void Wait();

private:
    void Post(const std::function<void()> &aJob, bool aShared);
    void WaitForHelper();
    void Loop();

    std::mutex fLock;
    std::condition_variable fChanged;
    const std::function<void()> *fJob = nullptr;
    const std::function<void()> *fShared = nullptr; // the owner's alone
    bool fDone = true;
    bool fQuit = false;
    std::exception_ptr fError;
    // Mirrors of "a job or the end is posted" and fDone, for the short spin
    // before either side sleeps; set and cleared under the lock.
    std::atomic<bool> fPosted{false};
    std::atomic<bool> fFinished{true};
    std::thread fThread; // last: started once the fields above exist
};
