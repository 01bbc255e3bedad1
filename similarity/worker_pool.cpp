#include "worker_pool.h"

#include <cerrno>
#include <system_error>

namespace vetak::sim {

namespace {

std::atomic<int> gThreadStartsLeft{-1};

// Stands in for std::thread's own failure when the test seam says so.
void check_thread_start_allowed()
{
  int left = gThreadStartsLeft.load();
  while (left > 0 && !gThreadStartsLeft.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
}

}  // namespace

void fail_thread_starts_after(int starts) noexcept { gThreadStartsLeft.store(starts); }

worker_pool::~worker_pool() { stop(); }

bool worker_pool::start(unsigned count, job work)
{
  fWork = std::move(work);
  fGo = std::make_unique<unsigned char[]>(count);
  fThreads.reserve(count);

  std::unique_lock lock(fMutex);
  fCount = count;
  bool allStarted = true;
  for (unsigned k = 0; k < count; ++k) {
    try {
      check_thread_start_allowed();
      fThreads.emplace_back(&worker_pool::worker_main, this, k);
    } catch (const std::system_error&) {
      allStarted = false;
      break;
    }
  }
  // The workers that did start report in once; only then may they be told
  // to end, so the handshake cannot wait for a thread that does not exist.
  fPending = static_cast<int>(fThreads.size());
  fCondition.notify_all();
  fCondition.wait(lock, [this] { return fPending <= 0; });
  lock.unlock();

  if (!allStarted) {
    stop();
  }
  return allStarted;
}

int worker_pool::run_round()
{
  std::unique_lock lock(fMutex);
  if (fThreads.empty()) {
    return 0;
  }
  fRoundResult = 0;
  fPending = static_cast<int>(fThreads.size());
  for (unsigned k = 0; k < fThreads.size(); ++k) {
    fGo[k] = 1;
  }
  fCondition.notify_all();
  fCondition.wait(lock, [this] { return fPending <= 0; });
  return fRoundResult;
}

void worker_pool::stop()
{
  {
    std::lock_guard lock(fMutex);
    fQuit.store(true);
    fCondition.notify_all();
  }
  for (std::thread& thread : fThreads) {
    thread.join();
  }
  fThreads.clear();
  fGo.reset();
  fCount = 0;
}

void worker_pool::worker_main(unsigned index)
{
  std::unique_lock lock(fMutex);
  const unsigned workers = fCount;
  for (;;) {
    if (--fPending <= 0) {
      fCondition.notify_all();
    }
    fGo[index] = 0;
    fCondition.wait(lock, [this, index] { return fQuit.load() || fGo[index] != 0; });
    if (fQuit.load()) {
      return;
    }
    lock.unlock();
    int result;
    try {
      result = fWork(index, workers);
    } catch (...) {
      // Nothing may escape a worker: report the round as failed instead.
      result = -1;
    }
    lock.lock();
    if (result != 0 && fRoundResult == 0) {
      fRoundResult = result;
    }
  }
}

}  // namespace vetak::sim
