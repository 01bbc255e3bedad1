/*
 * The calling thread fills fFilling row by row and hands it to the fQueued deque once it holds
 * cBatchRows rows. Run takes batches off the front, writes each row to the stream outside the
 * lock, and returns the cleared batch to fSpare for reuse. At most cQueuedBatches wait, so a slow
 * stream blocks the caller in Hand or Queue. Finish hands over the last partial batch, sets
 * fNoMore and waits until the queue is empty and nothing is being written.
 */
#include "results/export_writer_thread.h"

#include "results/export_query_rows.h"
#include "streams/export_stream.h"

namespace {

// Rows per batch, and batches waiting at most: enough to even out the two
// threads, little enough to hold.
constexpr int cBatchRows = 2048;
constexpr size_t cQueuedBatches = 3;

} // namespace

TExportWriterThread::TExportWriterThread(TExportStream &aStream, const TExportQueryRows &aRows)
    : fStream(aStream), fRows(aRows), fColumns(std::make_shared<const TExportColumns>(aRows.Columns())),
      fFilling(std::make_unique<TExportRowBatch>(fColumns)) {
    // The thread is started last, once every member it reads is set.
    fThread = std::thread([this] { Run(); });
}

TExportWriterThread::~TExportWriterThread() {
    {
        std::lock_guard lock(fMutex);
        fStop = true;
    }
    fChanged.notify_all();
    // Run sees fStop only between batches, so a batch being written is finished before the join
    // returns.
    fThread.join();
}

void TExportWriterThread::RethrowFailure() {
    if (fFailure)
        std::rethrow_exception(fFailure);
}

void TExportWriterThread::Add() {
    fRows.CopyRow(*fFilling);
    if (fFilling->RowCount() >= cBatchRows)
        Hand();
}

void TExportWriterThread::Add(std::unique_ptr<TExportRowBatch> aBatch) {
    // The partly filled batch goes first, so the rows keep the order they were added in.
    if (fFilling->RowCount() > 0)
        Hand();
    Queue(std::move(aBatch));
    // Batches from elsewhere bring their own buffers.
    std::lock_guard lock(fMutex);
    fSpare.clear();
}

void TExportWriterThread::Queue(std::unique_ptr<TExportRowBatch> aBatch) {
    std::unique_lock lock(fMutex);
    fChanged.wait(lock, [&] { return fFailure || fQueued.size() < cQueuedBatches; });
    RethrowFailure();
    fQueued.push_back(std::move(aBatch));
    lock.unlock();
    fChanged.notify_all();
}

void TExportWriterThread::Hand() {
    std::unique_lock lock(fMutex);
    fChanged.wait(lock, [&] { return fFailure || fQueued.size() < cQueuedBatches; });
    RethrowFailure();
    fQueued.push_back(std::move(fFilling));
    // A spare batch keeps its buffers, so reusing it saves allocating them again.
    if (fSpare.empty()) {
        fFilling = std::make_unique<TExportRowBatch>(fColumns);
    } else {
        fFilling = std::move(fSpare.back());
        fSpare.pop_back();
    }
    lock.unlock();
    fChanged.notify_all();
}

void TExportWriterThread::Finish() {
    if (fFilling->RowCount() > 0)
        Hand();
    std::unique_lock lock(fMutex);
    fNoMore = true;
    fChanged.notify_all();
    fChanged.wait(lock, [&] { return fFailure || (fQueued.empty() && !fWriting); });
    RethrowFailure();
}

void TExportWriterThread::Run() {
    std::unique_lock lock(fMutex);
    for (;;) {
        fChanged.wait(lock, [&] { return fStop || fNoMore || !fQueued.empty(); });
        // With fNoMore set and the queue empty, the loop ends here.
        if (fStop || fFailure || fQueued.empty())
            return;
        std::unique_ptr<TExportRowBatch> batch = std::move(fQueued.front());
        fQueued.pop_front();
        fWriting = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            for (batch->Rewind(); !batch->Eof(); batch->Next())
                fStream.WriteRecord(batch.get());
        } catch (...) {
            failure = std::current_exception();
        }
        // The batch is cleared even after a failure, so the spare list holds only empty batches.
        batch->Clear();
        lock.lock();
        fWriting = false;
        fFailure = failure;
        fSpare.push_back(std::move(batch));
        fChanged.notify_all();
        if (fFailure)
            return;
    }
}
