#include "worker_pool.h"

#include <chrono>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// How long a side spins before it sleeps: longer than a batch of 100 windows
// takes on one worker, and than the caller takes to read it and feed the next
// 100 addresses, so that neither side sleeps between batches; short enough
// that a pool left idle costs next to nothing.
constexpr std::chrono::microseconds spin_time{1000};

constexpr std::chrono::microseconds caller_spin_time_full_pool{50};

void cpu_relax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// True as soon as ready() holds, false once the spin time is over. After a
// few rounds of pure spinning the thread yields between its looks, so that
// on a busy machine it does not keep a worker with real work off its core.
template <typename Ready>
bool spin_until(Ready ready, std::chrono::microseconds spin = spin_time)
{
  constexpr unsigned pure_spins = 64;
  for (unsigned round = 0; round < pure_spins; ++round) {
    if (ready()) {
      return true;
    }
    cpu_relax();
  }
  const auto deadline = std::chrono::steady_clock::now() + spin;
  for (;;) {
    if (ready()) {
      return true;
    }
    std::this_thread::yield();
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
  }
}

}  // namespace

void fail_thread_starts_after(int starts) noexcept { gThreadStartsLeft.store(starts); }

worker_pool::~worker_pool() { stop(); }

bool worker_pool::start(unsigned count, job work)
{
  fWork = std::move(work);
  fGo = std::make_unique<std::atomic<bool>[]>(count);
  fThreads.reserve(count);
  fCount = count;
  // Each worker reports in once when it starts.
  fPending.store(static_cast<int>(count));
  bool allStarted = true;
  for (unsigned k = 0; k < count; ++k) {
    try {
      check_thread_start_allowed();
      fThreads.emplace_back(&worker_pool::worker_main, this, k);
    } catch (const std::system_error&) {
      // Do not wait for reports of threads that do not exist.
      fPending.fetch_sub(static_cast<int>(count - k));
      allStarted = false;
      break;
    }
  }
  wait_for_reports();
  if (!allStarted) {
    stop();
  }
  return allStarted;
}

int worker_pool::run_round()
{
  if (fThreads.empty()) {
    return 0;
  }
  fRoundResult.store(0, std::memory_order_relaxed);
  fPending.store(static_cast<int>(fThreads.size()), std::memory_order_relaxed);
  {
    std::lock_guard lock(fMutex);
    for (unsigned k = 0; k < fThreads.size(); ++k) {
      fGo[k].store(true, std::memory_order_release);
    }
    fCondition.notify_all();
  }
  wait_for_reports();
  return fRoundResult.load(std::memory_order_relaxed);
}

void worker_pool::wait_for_reports()
{
  const auto reported = [this] { return fPending.load(std::memory_order_acquire) <= 0; };
  // With a worker on every core, a caller that keeps spinning takes a core
  // from one of them and the whole round waits for that worker: it spins only
  // as long as a small round takes, then sleeps.
  static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto spin = fThreads.size() >= cores ? caller_spin_time_full_pool : spin_time;
  if (!spin_until(reported, spin)) {
    std::unique_lock lock(fMutex);
    fCondition.wait(lock, reported);
  }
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

bool worker_pool::may_go(unsigned index) const noexcept
{
  return fQuit.load() || fGo[index].load(std::memory_order_acquire);
}

void worker_pool::worker_main(unsigned index)
{
  const unsigned workers = fCount;
  for (;;) {
    // Report: the go flag is cleared before the caller can set it again,
    // which it does only once every worker has reported.
    fGo[index].store(false, std::memory_order_relaxed);
    if (fPending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Under the mutex, so that a caller about to sleep cannot miss it.
      std::lock_guard lock(fMutex);
      fCondition.notify_all();
    }
    if (!spin_until([this, index] { return may_go(index); })) {
      std::unique_lock lock(fMutex);
      fCondition.wait(lock, [this, index] { return may_go(index); });
    }
    if (fQuit.load()) {
      return;
    }
    int result;
    try {
      result = fWork(index, workers);
    } catch (...) {
      // Nothing may escape a worker: report the round as failed instead.
      result = -1;
    }
    if (result != 0) {
      int none = 0;
      fRoundResult.compare_exchange_strong(none, result);
    }
  }
}

}  // namespace vetak::sim
