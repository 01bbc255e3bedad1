#pragma once

#include "results/export_row_batch.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

class TExportQueryRows;
class TExportStream;

// Writes the rows of an export query into a stream on a thread of its own,
// while the calling thread reads the query on: the rows go over in batches
// copied from the query. Only the calling thread touches the query, the
// project and the user interface; the writing thread only the stream and the
// batches. A failure of the stream reaches the caller at its next Add or at
// Finish.
class TExportWriterThread {
public:
    // aStream is prepared and its columns named; it is the thread's until
    // Finish or destruction.
    TExportWriterThread(TExportStream &aStream, const TExportQueryRows &aRows);
    // Stops without writing what is still queued.
    ~TExportWriterThread();
    TExportWriterThread(const TExportWriterThread &) = delete;
    TExportWriterThread &operator=(const TExportWriterThread &) = delete;

    // Copies the query's current row for writing; the caller holds the
    // connection's lock.
    void Add();
    // Hands over rows copied elsewhere, after those added before.
    void Add(std::unique_ptr<TExportRowBatch> aBatch);
    std::shared_ptr<const TExportColumns> Columns() const { return fColumns; }
    // Returns once every row added is written; rethrows the stream's failure.
    void Finish();

private:
    void Hand();
    void Queue(std::unique_ptr<TExportRowBatch> aBatch);
    void Run();
    void RethrowFailure();

    TExportStream &fStream;
    const TExportQueryRows &fRows;
    std::shared_ptr<const TExportColumns> fColumns;
    std::unique_ptr<TExportRowBatch> fFilling;
    std::mutex fMutex;
    std::condition_variable fChanged;
    std::deque<std::unique_ptr<TExportRowBatch>> fQueued;
    std::vector<std::unique_ptr<TExportRowBatch>> fSpare;
    bool fWriting = false; // a batch is being written
    bool fNoMore = false;
    bool fStop = false;
    std::exception_ptr fFailure;
    std::thread fThread;
};
