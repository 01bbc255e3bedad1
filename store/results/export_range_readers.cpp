/*
 * Splits the ids from the first to the last into at most cMaxRanges ranges and reads them on a few
 * threads, each with a database connection of its own. Reader i takes ranges i, i plus the reader
 * count, and so on, and queues each finished batch in its own deque. Range r therefore always
 * waits in fReady[r % readers], and Take can hand the ranges out in id order. fMutex guards the
 * deques, fNextRange, fStop and fFailure, and fChanged wakes both sides when a batch is queued or
 * taken, or when a reader fails.
 */
#include "results/export_range_readers.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite_api.h"
#include "statements/sqlite3_resultset.h"

#include <algorithm>

namespace {

// Ids per range, and ranges at most: a range's rows fit a batch of a few
// megabytes; ids far apart give wider ranges, not more.
constexpr quint64 cRangeIds = 8192;
constexpr quint64 cMaxRanges = 4096;
// Ranges a reader reads ahead of the one taken.
constexpr std::size_t cReadyRanges = 2;

} // namespace

TExportRangeReaders::TExportRangeReaders(const TSQLiteApi &aApi, TStatement aStatement, qint64 aFirstId,
                                         qint64 aLastId, int aReaders)
    : fApi(aApi), fStatement(std::move(aStatement)), fFirstId(aFirstId), fLastId(aLastId) {
    // Example: ids 1 to 100000 give a span of 99999. That makes 99999 / 8192 + 1 = 13 ranges of
    // 99999 / 13 + 1 = 7693 ids, and 13 × 7693 covers all 100000. Equal ids give one range of size
    // 1.
    const quint64 span = quint64(aLastId) - quint64(aFirstId);
    fRangeCount = std::size_t(std::min(span / cRangeIds + 1, cMaxRanges));
    fRangeSize = span / fRangeCount + 1;
    // There are never more readers than ranges, so every reader gets at least one range; a zero or
    // negative count gives one reader.
    const std::size_t readers = std::clamp(std::size_t(std::max(aReaders, 1)), std::size_t(1), fRangeCount);
    fReady.resize(readers);
    // If a thread cannot be started, the ones already running are stopped and joined before the
    // error leaves, since destroying a joinable std::thread ends the program.
    try {
        for (std::size_t i = 0; i < readers; ++i)
            fThreads.emplace_back([this, i] { Run(i); });
    } catch (...) {
        {
            std::lock_guard lock(fMutex);
            fStop = true;
        }
        fChanged.notify_all();
        for (std::thread &thread : fThreads)
            thread.join();
        throw;
    }
}

TExportRangeReaders::~TExportRangeReaders() {
    {
        std::lock_guard lock(fMutex);
        fStop = true;
    }
    fChanged.notify_all();
    for (std::thread &thread : fThreads)
        thread.join();
}

std::unique_ptr<TExportRowBatch> TExportRangeReaders::Take() {
    std::unique_lock lock(fMutex);
    if (fNextRange >= fRangeCount)
        return nullptr;
    std::deque<std::unique_ptr<TExportRowBatch>> &ready = fReady[fNextRange % fReady.size()];
    // Waits for the reader that owns this range; a failure of any reader also ends the wait and is
    // rethrown.
    fChanged.wait(lock, [&] { return fFailure || !ready.empty(); });
    if (fFailure)
        std::rethrow_exception(fFailure);
    std::unique_ptr<TExportRowBatch> batch = std::move(ready.front());
    ready.pop_front();
    ++fNextRange;
    lock.unlock();
    fChanged.notify_all();
    return batch;
}

void TExportRangeReaders::Run(std::size_t aReader) {
    try {
        TSQLite3Database database(fApi);
        database.OpenDatabase(fStatement.File);
        for (std::size_t range = aReader; range < fRangeCount; range += fReady.size()) {
            {
                std::unique_lock lock(fMutex);
                // At most cReadyRanges batches wait per reader. A reader sees fStop only here,
                // between ranges.
                fChanged.wait(lock, [&] { return fStop || fReady[aReader].size() < cReadyRanges; });
                if (fStop)
                    return;
            }
            auto batch = std::make_unique<TExportRowBatch>(fStatement.Names);
            Read(range, *batch, database);
            {
                std::lock_guard lock(fMutex);
                fReady[aReader].push_back(std::move(batch));
            }
            fChanged.notify_all();
        }
    } catch (...) {
        {
            std::lock_guard lock(fMutex);
            if (!fFailure)
                fFailure = std::current_exception();
        }
        fChanged.notify_all();
    }
}

void TExportRangeReaders::Read(std::size_t aRange, TExportRowBatch &aBatch, TSQLite3Database &aDatabase) {
    // Reckoned without a sign, so that ids far apart cannot overflow.
    const quint64 from = quint64(fFirstId) + quint64(aRange) * fRangeSize;
    // The last range ends at fLastId itself, because its computed end may lie past it.
    const qint64 last = aRange + 1 == fRangeCount ? fLastId : qint64(from + fRangeSize - 1);
    QVariantList params = fStatement.Params;
    params << qint64(from) << last;
    TSQLite3Resultset query(aDatabase, fStatement.SQL);
    query.SetParams(params);
    query.Open();
    auto *const statement = static_cast<sqlite3_stmt *>(query.GetHandle());
    // The lock is held across the whole copy, as CopyExportRow requires.
    const TSQLiteConnectionLock lock(fApi, aDatabase.Handle());
    for (; !query.Eof(); query.Next())
        CopyExportRow(fApi, statement, fStatement.Columns, fStatement.StoredAsUtf16, aBatch);
}
