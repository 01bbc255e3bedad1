#pragma once

#include "results/export_query_rows.h"
#include "results/export_row_batch.h"

#include <QString>
#include <QVariantList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TSQLite3Database;
struct TSQLiteApi;

// Reads the rows of an export statement ordered by the address id on
// connections of their own, a few ranges of ids at once, and gives them back
// range by range in the order of the ids. Each reader keeps at most a few
// ranges ready, so the memory stays small however long the list.
class TExportRangeReaders {
public:
    struct TStatement {
        QString File;
        // Its last two parameters: the first and the last id of a range.
        QString SQL;
        // The values of the parameters before those two.
        QVariantList Params;
        std::vector<TExportColumnRead> Columns;
        bool StoredAsUtf16 = false;
        std::shared_ptr<const TExportColumns> Names;
    };

    // The ids from aFirstId to aLastId (aFirstId <= aLastId), by aReaders threads.
    TExportRangeReaders(const TSQLiteApi &aApi, TStatement aStatement, qint64 aFirstId, qint64 aLastId,
                        int aReaders);
    // Stops the readers without waiting for what they still read.
    ~TExportRangeReaders();
    TExportRangeReaders(const TExportRangeReaders &) = delete;
    TExportRangeReaders &operator=(const TExportRangeReaders &) = delete;

    // The rows of the next range (there may be none); null after the last.
    // Rethrows a reader's failure.
    std::unique_ptr<TExportRowBatch> Take();

private:
    void Run(std::size_t aReader);
    void Read(std::size_t aRange, TExportRowBatch &aBatch, TSQLite3Database &aDatabase);

    const TSQLiteApi &fApi;
    const TStatement fStatement;
    qint64 fFirstId;
    qint64 fLastId;
    quint64 fRangeSize = 1;
    std::size_t fRangeCount = 1;
    std::size_t fNextRange = 0;
    std::mutex fMutex;
    std::condition_variable fChanged;
    // Per reader, its ranges read and not yet taken, in order.
    std::vector<std::deque<std::unique_ptr<TExportRowBatch>>> fReady;
    bool fStop = false;
    std::exception_ptr fFailure;
    std::vector<std::thread> fThreads;
};
