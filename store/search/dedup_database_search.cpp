// The duplicate search: sorted-neighbourhood passes through the similarity
// library, exact-key passes over phone and e-mail, and the write-back of the
// duplicate groups as marks.

#include "connection/sqlite_integer_function.h"
#include "connection/sqlite_range_text_function.h"
#include "connection/sqlite_range_text_mask.h"
#include "connection/sqlite_transaction.h"
#include "project/composed_text.h"
#include "project/dedup_database.h"
#include "project/early_writeback.h"
#include "project/small_page_cache.h"
#include "project/vt_state_manager.h"
#include "search/address_buffer.h"
#include "search/batch_thread.h"
#include "search/duplicate_list.h"
#include "search/pair_evaluation.h"
#include "search/pair_log.h"
#include "search/similarity_check.h"
#include "settings/threshold_matrix.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

#include "messages/ade_message_data.h"
#include "text/command_line_switch.h"
#include "text/german_format.h"
#include "text/german_number.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>

namespace {

// Progress reports of the exact passes and of the writing come every so many rows.
constexpr int cProgressStep = 213;
const QString cSortDB = QStringLiteral("SORTDB");

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point aStart) {
    return std::chrono::duration<double>(Clock::now() - aStart).count();
}

int PassStateID(int aPass) {
    switch (aPass) {
    case 1:
        return sidDupsIndex1;
    case 2:
        return sidDupsIndex2;
    case 3:
        return sidDupsIndex3;
    case 4:
        return sidDupsPhone;
    default:
        return sidDupsEMail;
    }
}

QString TimeText(const QDateTime &aTime) {
    return FormatTimeDate(aTime);
}

// The library's comparison workers: the searching thread takes blocks of
// every round itself and the helper reads the next rows meanwhile, so each
// of them keeps a processor. One thread more than the processors left a
// worker pushed off its processor in the middle of a block, and every round
// waited for it: a pass took three times as long.
int ComparisonThreads() {
    const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, processors - 2);
}

// Threads for the work of a pass: the processors, one left to the rest of
// the machine when there are more than two.
int ProcessorThreads() {
    const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
    return processors > 2 ? processors - 1 : processors;
}

// The memory figure of the log line, by the physical memory of the machine.
int MemoryFigure() {
    const double total = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    if (total < 1024000000.0)
        return 100000;
    return total < 2048000000.0 ? 200000 : 300000;
}

// Without the blanks and control characters at both ends.
std::u16string_view TrimKey(std::u16string_view aKey) {
    while (!aKey.empty() && aKey.front() <= u' ')
        aKey.remove_prefix(1);
    while (!aKey.empty() && aKey.back() <= u' ')
        aKey.remove_suffix(1);
    return aKey;
}

// The key of the current row, read in place (valid until the cursor moves),
// without the blanks and control characters at both ends. Null: no key.
std::u16string_view KeyText(const TSQLite3Resultset &aRows, int aColumn, bool &aNull) {
    const TSQLiteApi &api = aRows.GetDatabase()->Api();
    const void *text = api.column_text16(aRows.Statement(), aColumn);
    aNull = text == nullptr;
    if (!text)
        return {};
    return TrimKey(std::u16string_view(static_cast<const char16_t *>(text),
                                       std::size_t(api.column_bytes16(aRows.Statement(), aColumn)) / 2));
}

// Equal without regard to the case of the letters a-z (umlauts keep theirs).
bool SameKey(std::u16string_view aFirst, std::u16string_view aSecond) {
    if (aFirst.size() != aSecond.size())
        return false;
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    for (std::size_t i = 0; i < aFirst.size(); ++i)
        if (upper(aFirst[i]) != upper(aSecond[i]))
            return false;
    return true;
}

using TKeys = std::vector<TAddressRows::TKey>;

QString ColumnName(TAddressRows::TColumn aColumn) {
    static const char *const names[] = {"_VT_TABLEID_",   "_VT_COMPANY_", "_VT_SEXCODE_",  "_VT_FIRSTNAME_",
                                        "_VT_LASTNAME_",  "_VT_STREET1_", "_VT_HNO_",      "_VT_ZIPCODE_",
                                        "_VT_LOCATION1_", "_VT_COUNTRY_", "_VT_INTPHONE_", "_VT_INTEMAIL_"};
    return QLatin1String(names[aColumn]);
}

// The keys of a pass as an ORDER BY list. A column without a collation of its
// own is compared with the connection's default, which in the session that
// created the project is the UTF-8 one: every comparison of the sort would
// then convert both texts. Named BINARY is the collation of the project's own
// encoding; for German text (Latin-1) it gives the same order.
// Exact keys are compared trimmed and without regard to the case of a-z; they
// are sorted the same way, so that equal keys meet. LOWER folds a-z only, as
// NOCASE does, but once per row instead of in every comparison.
// The other keys sort a text with a combining mark composed (VT_COMPOSED), so
// that a name written decomposed meets the same name written composed, as
// TAddressRows sorts it. Only a column that holds such text (aMarked) takes
// the function: a key that is a column as it stands keeps the sort's records
// small and costs no call per row.
QString SortKeys(const TKeys &aKeys, std::uint32_t aMarked) {
    QStringList keys;
    for (const TAddressRows::TKey &key : aKeys)
        keys << (key.Folded                     ? QStringLiteral("LOWER(TRIM(%1)) COLLATE BINARY")
                 : aMarked & (1u << key.Column) ? QStringLiteral("VT_COMPOSED(%1) COLLATE BINARY")
                                                : QStringLiteral("%1 COLLATE BINARY"))
                    .arg(ColumnName(key.Column));
    return keys.join(QStringLiteral(", "));
}

bool ComposedOf(void *, QStringView aText, QString &aComposed) {
    aComposed.resize(aText.size());
    aComposed.truncate(ComposeInto(aText, reinterpret_cast<char16_t *>(aComposed.data())));
    return true;
}

// The sort keys of a pass; aKey is the key column of the address mode.
TKeys PassKeys(int aPass, TAddressRows::TColumn aKey) {
    using R = TAddressRows;
    switch (aPass) {
    case 1:
        return {{R::cZIP}, {aKey}, {R::cStreet}};
    case 2:
        return {{R::cZIP}, {R::cStreet}, {aKey}};
    case 3:
        return {{R::cCity}, {R::cStreet}, {R::cHNo}};
    case 4:
        return {{R::cPhone, true}};
    default:
        return {{R::cEMail, true}};
    }
}

// The engine sorts in runs of this many KiB, each run on one of its helper
// threads, then merges them; one run as large as the page cache would be
// sorted by a single thread.
constexpr int cSortRunKiB = 8192;

} // namespace

QString TDedupDatabase::SortDatabaseFile() const {
    const QFileInfo project(fFilename);
    QString folder = project.absolutePath();
    if (!fTempDirectory.isEmpty() && QFileInfo(fTempDirectory).isDir())
        folder = fTempDirectory;
    return QDir(folder).filePath(project.completeBaseName() + QStringLiteral(".tmp"));
}

bool TDedupDatabase::DedupIdle(TDedupAction aIndex, int aPos, int aMax, TADEMessageData *aMessage,
                               int aDupCount) {
    const int index = int(aIndex);
    if (index >= 1 && index <= 5)
        fState->SetValueAsInteger(PassStateID(index), aDupCount);
    return fRunIdleEvent ? fRunIdleEvent(aIndex, aPos, aMax, aDupCount, aMessage) : true;
}

TADEMessageData *TDedupDatabase::DedupMessage(const QString &aText, TADEMessageData *aLine) {
    TADEMessageData *line = LogMessage(aText, aLine);
    DedupIdle(TDedupAction::daMessage, 0, 0, line, 0);
    return line;
}

int TDedupDatabase::CountRows(const QString &aTable) {
    try {
        auto rows =
            Connection().RunQuery(QStringLiteral("SELECT COUNT(ROWID) AS ANZAHL FROM %1").arg(aTable));
        if (!rows || rows->Eof())
            return -1;
        return int(rows->FieldByName(QStringLiteral("ANZAHL")).AsInteger());
    } catch (const std::exception &) {
        return -1; // no address table yet
    }
}

bool TDedupDatabase::RunDedup(const TThresholdMatrix &aThresholds, const TDedupIdleEvent &aIdleEvent) {
    if (!fState)
        throw std::runtime_error("RunDedup: no project is open");
    fCanceled = false;
    fRunMarkedColumns.reset();
    fSearchTimes = {};
    const auto runStart = Clock::now();
    TDuplicateList list;
    TPairLog pairLog;
    fRunMatrix = &aThresholds;
    fRunIdleEvent = aIdleEvent;
    fRunList = &list;
    fRunPairLog = nullptr;
    struct RunScope {
        TDedupDatabase &fDB;
        ~RunScope() {
            fDB.fRunPairLog = nullptr;
            fDB.fRunRows = nullptr;
            fDB.fRunMarkedColumns.reset();
            fDB.fRunList = nullptr;
            fDB.fRunMatrix = nullptr;
            fDB.fRunIdleEvent = nullptr;
            fDB.fCanceled = false;
        }
    } scope{*this};

    if (!DedupIdle(TDedupAction::daReset, 0, 0, nullptr, 0))
        return false;
    // The phone and e-mail passes compare keys exactly: keys of an earlier rule would miss.
    RenewOutdatedKeys(QStringLiteral("die Suche wurde nicht gestartet."));

    fState->BeginUpdate();
    const QDateTime start = QDateTime::currentDateTime();
    int heads = 0;
    int members = 0;
    QDateTime end;
    auto recordFigures = [&] {
        if (!end.isValid())
            end = QDateTime::currentDateTime();
        fState->SetValueAsString(sidEndedAt, TimeText(end));
        fState->SetValueAsString(sidDuration, SearchDurationText(start.msecsTo(end)));
        fState->SetValueAsString(sidHeadCount, FormatGroupedInteger(heads));
        fState->SetValueAsString(sidDupCount, FormatGroupedInteger(members));
    };
    auto finish = [&] {
        recordFigures();
        DedupIdle(TDedupAction::daReload, 0, 0, nullptr, 0);
        fState->EndUpdate();
    };

    bool result = false;
    try {
        fState->SetValueAsString(sidStartedAt, TimeText(start));
        fState->SetValueAsString(sidSearchStatus, cSearchActive);
        DedupIdle(TDedupAction::daStarted, 0, 0, nullptr, 0);

        const bool passes[] = {fUseIndex1, fUseIndex2, fUseIndex3, fUsePhone, fUseEMail};
        const bool anyPass = std::find(std::begin(passes), std::end(passes), true) != std::end(passes);
        // The rows are read once for every pass, unless they cannot be held
        // here; read, they are counted as well, which spares a walk over
        // every page of the table.
        std::unique_ptr<TAddressRows> rows;
        std::optional<TSmallPageCache> smallCache;
        TADEMessageData *line = DedupMessage(QStringLiteral("Lese Anzahl Adressen in der Importtabelle aus"));
        {
            TWaitDialogScope wait(*this);
            if (!fSortInDatabase && anyPass) {
                const auto loadStart = Clock::now();
                // The project's pages are not read again before the marks
                // are written: their memory is better left to the rows.
                smallCache.emplace(Connection());
                try {
                    rows = TAddressRows::Load(Connection(), ProcessorThreads());
                } catch (...) {
                    // Without an address table there is nothing to search,
                    // as the count below finds; any other error is the search's.
                    if (CountRows(QStringLiteral("TABLE01")) >= 0)
                        throw;
                }
                if (!rows)
                    smallCache.reset();
                fSearchTimes.Sort += SecondsSince(loadStart);
            }
            fRecordCount = rows ? int(rows->Count()) : CountRows(QStringLiteral("TABLE01"));
        }
        const QString addresses = FormatGroupedInteger(std::max(0, fRecordCount));
        fState->SetValueAsString(sidAddressCount, addresses);
        DedupMessage(QStringLiteral("%1 Adressen in der Importtabelle gefunden").arg(addresses), line);
        DedupIdle(TDedupAction::daRecordCount, 0, fRecordCount, nullptr, 0);

        using enum TAddressDeDUBMode;
        const QString key = fAddressMode == admCompanyOnly || fAddressMode == admCompanyCustomer ||
                                    fAddressMode == admLastnameCompany
                                ? QStringLiteral("_VT_COMPANY_")
                                : QStringLiteral("_VT_LASTNAME_");

        // The switch is read once per search.
        if (HasCommandLineSwitch(QLatin1String(TPairLog::cSwitch))) {
            std::array<int, 9> first{};
            for (int i = 0; i < aThresholds.Count(); ++i)
                if (!aThresholds.Columns(i)->Deleted()) {
                    for (int v = 0; v < 9; ++v)
                        first[std::size_t(v)] = aThresholds.Columns(i)->Value(TThresholdColumn::TValue(v));
                    break;
                }
            // The program's folder is not writable: the log goes beside the project.
            pairLog.Open(QFileInfo(fFilename).absolutePath(), first);
            fRunPairLog = &pairLog;
        }

        using R = TAddressRows;
        const R::TColumn keyColumn = key == QStringLiteral("_VT_COMPANY_") ? R::cCompany : R::cLastname;
        if (rows && fRecordCount < 2) {
            rows.reset();
            smallCache.reset();
        }
        if (rows) {
            const auto rankStart = Clock::now();
            TWaitDialogScope wait(*this);
            fRunRows = rows.get();
            {
                std::vector<R::TKey> keys;
                for (int pass = 1; pass <= 5; ++pass)
                    if (passes[pass - 1])
                        for (const R::TKey &k : PassKeys(pass, keyColumn))
                            keys.push_back(k);
                rows->RankKeys(keys, ProcessorThreads());
                // The sorted passes read every row's texts in their order: the
                // first two by postcode, the third by city, which mostly
                // follows it.
                if (passes[0] || passes[1] || passes[2])
                    rows->GroupTexts(passes[0] || passes[1] ? R::cZIP : R::cCity, ProcessorThreads());
                // The scratch memory of the ranking threads goes back to the system.
                malloc_trim(0);
            }
            fSearchTimes.Sort += SecondsSince(rankStart);
        }
        for (int pass = 1; pass <= 5; ++pass) {
            if (!passes[pass - 1])
                continue;
            if (fRecordCount < 2) {
                // No pair to compare: a sorted pass would only get an empty result array.
                DedupIdle(TDedupAction(pass), std::max(0, fRecordCount) + 1, std::max(0, fRecordCount),
                          nullptr, 0);
                continue;
            }
            const bool completed = pass <= 3 ? RunSortedPass(pass, PassKeys(pass, keyColumn))
                                             : RunExactPass(pass, PassKeys(pass, keyColumn).front().Column);
            if (!completed)
                break;
        }
        fRunRows = nullptr;
        rows.reset();
        smallCache.reset();

        if (fCanceled) {
            DedupMessage(QStringLiteral("Deduplizierung vom Anwender abgebrochen!"));
            fState->SetValueAsString(sidSearchStatus, cSearchCanceled);
        } else {
            const auto writeStart = Clock::now();
            // The figures of the run reach the file in the transaction of the
            // marks: a project killed after it never shows marks without them.
            result = WriteMarks([&](int aHeads, int aMembers) {
                heads = aHeads;
                members = aMembers;
                fState->SetValueAsString(sidSearchStatus, cSearchDone);
                recordFigures();
                fState->FlushCache();
            });
            fSearchTimes.WriteBack = SecondsSince(writeStart);
        }
    } catch (...) {
        // A run ended by an error did not complete; its figures are kept all the same.
        try {
            fState->SetValueAsString(sidSearchStatus, cSearchCanceled);
            finish();
        } catch (...) {
        }
        throw;
    }
    finish();
    fSearchTimes.Total = SecondsSince(runStart);
    return result;
}

void TDedupDatabase::BuildSortDatabase(const QString &aOrder) {
    TSQLite3Database &db = Connection();
    if (db.IsAttached(cSortDB))
        db.DetachDatabase(cSortDB);
    const QString file = SortDatabaseFile();
    if (QFile::exists(file)) {
        DedupMessage(QStringLiteral("Lösche vorhandene Sortierung"));
        QFile::remove(file);
    }
    db.AttachDatabase(file, cSortDB);
    db.Execute(QStringLiteral("PRAGMA SORTDB.synchronous = off;"));
    db.Execute(QStringLiteral("PRAGMA SORTDB.cache_size = -") + QString::number(cCacheKiB) +
               QLatin1Char(';'));
    // A scratch file that lives for one pass needs no journal and no shared lock.
    db.RunQuery(QStringLiteral("PRAGMA SORTDB.journal_mode = OFF;"));
    db.RunQuery(QStringLiteral("PRAGMA SORTDB.locking_mode = EXCLUSIVE;"));
    DedupMessage(QStringLiteral("Erstelle neue Sortierung"));
    // ROWID last: rows with equal keys keep the order of the address table,
    // however the engine splits the sort among its threads.
    const QString sql =
        QStringLiteral(
            "CREATE TABLE SORTDB.TEMPSORT AS SELECT   ROWID AS ORIGID, _VT_ID_, _VT_TABLEID_, _VT_PRIO_, "
            "_VT_HASDUPLICATES_, _VT_DUBHEADID_,   _VT_COMPANY_, _VT_SEXCODE_, _VT_FIRSTNAME_, "
            "_VT_LASTNAME_, _VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, _VT_COUNTRY_, "
            "_VT_INTPHONE_, _VT_INTEMAIL_ FROM TABLE01 ORDER BY %1, [_VT_PRIO_] ASC, ROWID ASC")
            .arg(aOrder);
    // The engine's sort runs are as large as the project's page cache; smaller
    // runs let its helper threads sort them side by side. Both settings are put
    // back once the table is made.
    auto sortSettings = [&db](int aThreads, int aCacheKiB) {
        db.RunQuery(QStringLiteral("PRAGMA threads = %1;").arg(aThreads));
        db.Execute(QStringLiteral("PRAGMA main.cache_size = -%1;").arg(aCacheKiB));
    };
    const TSQLiteRangeTextFunction composed(db, "VT_COMPOSED", 0x0300, 0x036F, &ComposedOf, nullptr);
    // The table is made in one transaction, committed also when the statement fails.
    sortSettings(ProcessorThreads(), cSortRunKiB);
    db.StartTransaction();
    try {
        db.Execute(sql);
    } catch (...) {
        try {
            db.Commit();
        } catch (...) {
        }
        try {
            sortSettings(0, cCacheKiB);
        } catch (...) {
        }
        throw;
    }
    db.Commit();
    sortSettings(0, cCacheKiB);
}

void TDedupDatabase::DropSortDatabase() {
    TSQLite3Database &db = Connection();
    if (db.Connected() && db.IsAttached(cSortDB))
        db.DetachDatabase(cSortDB);
    const QString file = SortDatabaseFile();
    if (QFile::exists(file)) {
        DedupMessage(QStringLiteral("Lösche vorhandene Sortierung"));
        QFile::remove(file);
    }
}

std::vector<std::uint32_t> TDedupDatabase::MakeSortOrder(const std::vector<TAddressRows::TKey> &aKeys) {
    if (!fRunRows) {
        // Folded keys are never composed: an exact pass needs no scan for marks.
        const bool composes =
            std::any_of(aKeys.begin(), aKeys.end(), [](const auto &aKey) { return !aKey.Folded; });
        BuildSortDatabase(SortKeys(aKeys, composes ? MarkedColumns() : 0));
        return {};
    }
    // The log reads as with the sort database: a stale one still goes first.
    DropSortDatabase();
    DedupMessage(QStringLiteral("Erstelle neue Sortierung"));
    return fRunRows->Order(aKeys, ProcessorThreads());
}

std::uint32_t TDedupDatabase::MarkedColumns() {
    if (fRunMarkedColumns)
        return *fRunMarkedColumns;
    using R = TAddressRows;
    const R::TColumn columns[] = {R::cCompany, R::cLastname, R::cStreet, R::cHNo, R::cZIP, R::cCity};
    QStringList names;
    std::uint32_t all = 0;
    for (const R::TColumn column : columns) {
        names << ColumnName(column);
        all |= 1u << column;
    }
    const TSQLiteRangeTextMask marks(Connection(), "VT_MARKS", int(std::size(columns)), 0x0300, 0x036F);
    auto rows = Connection().RunQuery(
        QStringLiteral("SELECT VT_MARKS(%1) AS MARKS FROM TABLE01 WHERE MARKS <> 0").arg(names.join(u',')));
    std::uint32_t marked = 0;
    for (; rows && !rows->Eof() && marked != all; rows->Next()) {
        const std::int64_t mask = rows->Fields(0).AsInteger();
        for (std::size_t i = 0; i < std::size(columns); ++i)
            if (mask & (std::int64_t(1) << i))
                marked |= 1u << columns[i];
    }
    fRunMarkedColumns = marked;
    return marked;
}

void TDedupDatabase::DropSortOrder() {
    if (fRunRows)
        DedupMessage(QStringLiteral("Lösche vorhandene Sortierung"));
    else
        DropSortDatabase();
}

namespace {

// Undoes the stages of a pass that were reached, in reverse order, also when
// an error leaves the pass.
class TPassStages {
public:
    explicit TPassStages(TveTAKDBLayer &aLayer) : fLayer(aLayer) {}
    ~TPassStages() {
        for (auto it = fUndo.rbegin(); it != fUndo.rend(); ++it) {
            try {
                (*it)();
            } catch (...) {
                // A failing clean-up must not hide the error that ended the pass.
            }
        }
    }
    TPassStages(const TPassStages &) = delete;
    TPassStages &operator=(const TPassStages &) = delete;
    void Reached(std::function<void()> aUndo) { fUndo.push_back(std::move(aUndo)); }
    TveTAKDBLayer &Layer() { return fLayer; }

private:
    TveTAKDBLayer &fLayer;
    std::vector<std::function<void()>> fUndo;
};

} // namespace

bool TDedupDatabase::RunSortedPass(int aPass, const TKeys &aKeys) {
    if (fCanceled)
        return false;
    const auto action = TDedupAction(aPass);

    int threads = ComparisonThreads();
    const int environment = std::max(fSearchEnv, 10);
    if (environment < 25)
        threads = std::min(threads, 2);

    TSimThresholdArr sets{};
    int setCount = 0;
    const TThresholdColumn *first = nullptr;
    for (int i = 0; i < fRunMatrix->Count() && setCount < int(sets.size()); ++i) {
        const TThresholdColumn *column = fRunMatrix->Columns(i);
        if (column->Deleted())
            continue;
        if (!first)
            first = column;
        TSimThresholds &set = sets[std::size_t(setCount++)];
        set.dwSize = SIM_THRESHOLDS_SIZE;
        set.th_company = float(column->Company()) / 100.0f;
        set.th_title = float(column->Title()) / 100.0f;
        set.th_first_name = float(column->Firstname()) / 100.0f;
        set.th_last_name = float(column->Lastname()) / 100.0f;
        set.th_street = float(column->Street()) / 100.0f;
        set.th_street_nr = float(column->StreetNo()) / 100.0f;
        set.th_zip_code = float(column->ZIPCode()) / 100.0f;
        set.th_city = float(column->City()) / 100.0f;
        set.th_country = float(column->Country()) / 100.0f;
        if (fAddressMode == TAddressDeDUBMode::admLastnameOnly)
            set.th_title = set.th_first_name = 0.0f;
    }
    TPairEvaluation evaluation;
    evaluation.MinSim = first ? double(first->MinSimularity()) / 100.0 : 0.0;
    evaluation.MatrixID = fRunMatrix->ID();
    evaluation.Mode = fAddressMode;
    evaluation.List = fRunList;
    evaluation.Log = fRunPairLog;

    const int windowSize = std::min(environment, fRecordCount);
    const int windowCount = fRecordCount < environment ? 1 : std::max(1, fWindowCount);
    // Refused before anything is sorted or handed over.
    TAddressBuffer::CheckWindowLimit(windowSize, windowCount);

    TSimilarityCheck check(true, fSimLibraryFile);
    check.SetThreads(threads);
    // The library's workers prepare a batch's new addresses, then compare its
    // windows; with as many preparing as comparing, each compares the windows
    // that end in addresses it prepared, which are still in its cache.
    check.SetPreProThreads(threads);
    check.SetWindowCount(windowCount);
    check.SetWindowSize(windowSize);
    DedupMessage(QStringLiteral("Anzahl Threads: %1, Speicher: %2 MB, Suchumgebung %3, Anzahl Suchfenster %4")
                     .arg(threads)
                     .arg(FormatGroupedFloat(MemoryFigure() / 256.0, 2), 5)
                     .arg(windowSize)
                     .arg(windowCount));
    if (check.Init(sets, setCount) != 0)
        return false;

    // Declared before the stages, whose undoing still reaches them.
    std::unique_ptr<TSQLite3Resultset> rows;
    int duplicates = 0;
    TEvaluateTimes times;
    // Evaluation handed to the helper times itself there.
    TEvaluateTimes besideTimes;
    TAddressBuffer buffer(check);
    TPassStages stages(*this);
    stages.Reached([this, &times, &besideTimes] {
        fSearchTimes.Compare += times.Compare;
        fSearchTimes.Evaluate += times.Evaluate;
        fSearchTimes.Feed += times.Meanwhile;
        fSearchTimes.EvaluateBeside += besideTimes.Evaluate;
    });
    buffer.SetAddressMode(fAddressMode);
    buffer.SetUsePhonetik(fUsePhonetik);
    EnableWaitDialog();
    stages.Reached([this] { DisableWaitDialog(); });

    if (!DedupIdle(action, 0, fRecordCount, nullptr, 0))
        return false;

    const auto sortStart = Clock::now();
    stages.Reached([this] { DropSortOrder(); });
    const std::vector<std::uint32_t> order = MakeSortOrder(aKeys);
    fSearchTimes.Sort += SecondsSince(sortStart);
    TADEMessageData *progress = DedupMessage(QStringLiteral("Bearbeite Index %1").arg(aPass));

    if (!fRunRows)
        rows = Connection().RunQuery(QStringLiteral("SELECT * FROM SORTDB.TEMPSORT ORDER BY ROWID"));
    bool completed = false;
    if (rows || fRunRows) {
        stages.Reached([this, aPass, &duplicates, &rows] {
            rows.reset();
            fState->SetValueAsInteger(PassStateID(aPass), duplicates);
            DedupMessage(QStringLiteral("Index %1 bearbeitet, %2 Dubletten gefunden")
                             .arg(aPass)
                             .arg(FormatGroupedInteger(duplicates)));
        });
        DisableWaitDialog();
        auto feedStart = Clock::now();
        if (fRunRows)
            buffer.SetRows(*fRunRows, order);
        else
            buffer.SetDataset(*rows);
        fSearchTimes.Feed += SecondsSince(feedStart);
        if (!DedupIdle(action, 0, fRecordCount, nullptr, 0))
            return false;
        int counter = buffer.Size();
        // The rows of the next step are read while the library compares the
        // current batch: rows held in memory on the helper thread, rows of
        // the sort database on this one, which owns the connection. Rows in
        // memory are then evaluated on the helper while this thread hands
        // the next addresses to the library.
        const TSimResult *compared = nullptr;
        // Declared before the helper, which may still run it when it goes.
        const std::function<void()> evaluateCompared = [&] {
            EvaluateBatch(compared, check, duplicates, evaluation, &besideTimes);
        };
        TBatchThread helper;
        const std::function<void()> readNext = [this, &buffer] {
            const auto readStart = Clock::now();
            buffer.Prefetch();
            fSearchTimes.Feed += SecondsSince(readStart);
        };
        // Rows in memory are read in parts, by the helper and, once it has
        // compared, by this thread too: on a machine busy with other work the
        // helper may lose its processor halfway. This thread's parts count
        // with the comparison's Meanwhile.
        const auto owner = std::this_thread::get_id();
        std::atomic<std::int64_t> besideNanoseconds{0};
        const std::function<void()> readParts = [&buffer, &besideNanoseconds, owner] {
            const auto readStart = Clock::now();
            buffer.PrefetchPart();
            if (std::this_thread::get_id() != owner)
                besideNanoseconds.fetch_add(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - readStart).count(),
                    std::memory_order_relaxed);
        };
        // The wait for the helper's evaluation counts as evaluation.
        auto waitForEvaluation = [this, &helper] {
            const auto waitStart = Clock::now();
            helper.Wait();
            fSearchTimes.Evaluate += SecondsSince(waitStart);
        };
        for (;;) {
            if (fCanceled)
                return false;
            bool evaluating = false;
            if (!fDoIOSpeedTest) {
                if (buffer.CanPrefetch() && fRunRows) {
                    buffer.BeginPrefetch();
                    compared = CompareWindows(check, buffer, &times, helper, readParts);
                    buffer.EndPrefetch();
                    fSearchTimes.FeedBeside += double(besideNanoseconds.exchange(0)) / 1e9;
                    evaluating = compared != nullptr;
                    if (evaluating)
                        helper.Start(evaluateCompared);
                } else if (buffer.CanPrefetch()) {
                    EvaluateWindows(check, buffer, duplicates, evaluation, &times, helper, readNext);
                } else {
                    EvaluateWindows(check, buffer, duplicates, evaluation, &times);
                }
            }
            if (buffer.Eof()) {
                if (evaluating)
                    waitForEvaluation();
                completed = true;
                // The pass's line ends with the addresses it went through,
                // not with the last figure of the reports between.
                DedupIdle(action, buffer.RecordPosistion(), fRecordCount, progress, duplicates);
                break;
            }
            feedStart = Clock::now();
            buffer.AddAddress();
            fSearchTimes.Feed += SecondsSince(feedStart);
            if (evaluating)
                waitForEvaluation();
            counter += buffer.Size();
            if (counter > cProgressStep) {
                counter = 0;
                if (!DedupIdle(action, buffer.RecordPosistion(), fRecordCount, progress, duplicates))
                    return false;
            }
        }
    }
    DedupIdle(action, fRecordCount + 1, fRecordCount, nullptr, duplicates);
    return completed;
}

namespace {

// The rows of an exact pass in its order: from the sort database or from
// memory. Each says whether the current row has a key at all, keeps the key
// of a row for later and compares two kept keys as SameKey does.
struct TSortedTableRows {
    TSQLite3Resultset &Rows;
    TAddressColumns Columns;
    int KeyColumn;
    using TKept = std::u16string;
    bool Eof() const { return Rows.Eof(); }
    void Next() { Rows.Next(); }
    bool KeyNull() const {
        bool null = false;
        KeyText(Rows, KeyColumn, null);
        return null;
    }
    bool KeyEmpty() const {
        bool null = false;
        return KeyText(Rows, KeyColumn, null).empty();
    }
    void Keep(TKept &aKey) const {
        bool null = false;
        aKey.assign(KeyText(Rows, KeyColumn, null));
    }
    bool Same(const TKept &aFirst, const TKept &aSecond) const { return SameKey(aFirst, aSecond); }
    void Fill(TAddressItem &aItem) const { FillGroupingFields(aItem, Rows, Columns); }
};

// In memory the keys are compared by their ranks, which the order brought
// along: equal ranks are equal keys. Only a key the two trimmings could
// treat apart is read and compared as text. Reading every key at its row
// cost most of the pass.
struct TMemoryRows {
    const TAddressRows &Rows;
    const std::vector<std::uint32_t> &Order;
    TAddressRows::TColumn KeyColumn;
    const std::vector<std::uint32_t> &Ranks = Rows.FoldedRanks(KeyColumn);
    std::size_t At = 0;
    struct TKept {
        std::uint32_t Row = 0;
        std::uint32_t Rank = 0;
        bool TrimsAlike = false;
    };
    bool Eof() const { return At >= Order.size(); }
    // Grouping reads a row's record and its key's rank; its texts only
    // where the ranks cannot decide.
    void Next() {
        ++At;
        Rows.PrefetchRecordAhead(Order, At);
        if (At + cRankAhead < Order.size())
            __builtin_prefetch(&Ranks[Order[At + cRankAhead]]);
    }
    static constexpr std::size_t cRankAhead = 16;
    bool KeyNull() const { return Ranks[Order[At]] == 0; }
    bool KeyEmpty() const {
        const std::uint32_t row = Order[At];
        if (Ranks[row] == 0)
            return true;
        return !Rows.TrimsAlike(row, KeyColumn) && Text(row).empty();
    }
    void Keep(TKept &aKey) const {
        const std::uint32_t row = Order[At];
        aKey = {row, Ranks[row], Rows.TrimsAlike(row, KeyColumn)};
    }
    bool Same(const TKept &aFirst, const TKept &aSecond) const {
        if (aFirst.TrimsAlike && aSecond.TrimsAlike)
            return aFirst.Rank == aSecond.Rank;
        return SameKey(Text(aFirst.Row), Text(aSecond.Row));
    }
    void Fill(TAddressItem &aItem) const { FillGroupingFields(aItem, Rows, Order[At]); }
    std::u16string_view Text(std::uint32_t aRow) const { return TrimKey(Rows.Text(aRow, KeyColumn)); }
};

// Links every row to the row before it whose key is equal (see SameKey).
// aAdvance moves to the next row and answers false when the pass is to stop.
template <class TRows, class TAdvance>
bool LinkEqualKeys(TRows &aRows, TDuplicateList &aList, const bool &aCanceled, int &aDuplicates,
                   const TAdvance &aAdvance) {
    // Rows without a key sort first; they take part in nothing.
    while (!aRows.Eof() && aRows.KeyEmpty()) {
        if (aCanceled || !aAdvance())
            return false;
    }
    // Two records and their keys, swapped row by row so that nothing is
    // allocated once the key buffers have grown. Grouping reads only the id,
    // priorities, pool and head id of a record, so only those are read; the
    // texts stay empty.
    auto previous = std::make_unique<TAddressItem>();
    auto current = std::make_unique<TAddressItem>();
    typename TRows::TKept previousKey, currentKey;
    if (!aRows.Eof()) {
        aRows.Fill(*previous);
        aRows.Keep(previousKey);
        if (!aAdvance())
            return false;
    }
    while (!aRows.Eof()) {
        if (aCanceled)
            return false;
        if (!aRows.KeyNull()) {
            aRows.Fill(*current);
            aRows.Keep(currentKey);
            if (aRows.Same(previousKey, currentKey) && aList.LinkPair(*previous, *current, 1.0f))
                ++aDuplicates;
            std::swap(previous, current);
            std::swap(previousKey, currentKey);
        }
        if (!aAdvance())
            return false;
    }
    return true;
}

} // namespace

bool TDedupDatabase::RunExactPass(int aPass, TAddressRows::TColumn aKeyColumn) {
    if (fCanceled)
        return false;
    const auto action = TDedupAction(aPass);
    const auto start = Clock::now();
    std::unique_ptr<TSQLite3Resultset> rows;
    TPassStages stages(*this);
    EnableWaitDialog();
    stages.Reached([this] { DisableWaitDialog(); });
    stages.Reached([this] { DropSortOrder(); });
    const std::vector<std::uint32_t> order = MakeSortOrder({{aKeyColumn, true}});
    TADEMessageData *progress = DedupMessage(QStringLiteral("Bearbeite Index %1").arg(aPass));

    if (!fRunRows) {
        rows = Connection().RunQuery(QStringLiteral("SELECT * FROM SORTDB.TEMPSORT ORDER BY ROWID"));
        if (!rows)
            return false;
    }
    stages.Reached([&rows] { rows.reset(); });
    DisableWaitDialog();
    if (!DedupIdle(action, 0, fRecordCount, nullptr, 0))
        return false;

    int counter = 0;
    int duplicates = 0;
    auto linkRows = [&](auto &aRows) {
        auto advance = [&] {
            aRows.Next();
            ++counter;
            return counter % cProgressStep != 0 ||
                   DedupIdle(action, counter, fRecordCount, progress, duplicates);
        };
        return LinkEqualKeys(aRows, *fRunList, fCanceled, duplicates, advance);
    };
    if (fRunRows) {
        TMemoryRows memory{*fRunRows, order, aKeyColumn};
        if (!linkRows(memory))
            return false;
    } else {
        TSortedTableRows table{*rows, TAddressColumns::Lookup(*rows),
                               rows->FieldByName(ColumnName(aKeyColumn)).Index()};
        // Held for the rows of the pass: every column read then only re-enters it.
        const TSQLiteConnectionLock lock(Connection().Api(), Connection().Handle());
        if (!linkRows(table))
            return false;
    }
    DedupIdle(action, counter, fRecordCount, progress, duplicates);
    DedupIdle(action, fRecordCount + 1, fRecordCount, nullptr, duplicates);
    fSearchTimes.Exact += SecondsSince(start);
    return true;
}

namespace {

// The marks of the records of a search as the function VT_DUBMARK(id, what)
// answers them inside the statement that writes them: what 0 to 3 are
// _VT_HASDUPLICATES_, _VT_DUBHEADID_, _VT_SIMVALUE_ and _VT_ADDRESSMODE_,
// what 4 whether the address belongs to a group at all.
struct TMarkAnswers {
    // A record's marks, copied in id order before the writing: the rows ask
    // in that order, and reading the records where the search left them
    // made nearly every row wait for memory inside the engine.
    struct TMark {
        std::uint32_t ID = 0, HeadID = 0;
        std::uint16_t Similarity = 0;
    };
    const std::vector<TMark> &Marks;
    int Mode;
    // A row asks five times in a row about the same id.
    std::int64_t LastID = -1;
    const TMark *Last = nullptr;
    std::size_t At = 0; // the first mark not below the id asked for last

    const TMark *Locate(std::int64_t aID) {
        if (aID <= 0 || aID > 0xFFFFFFFF)
            return nullptr;
        const auto id = std::uint32_t(aID);
        const std::size_t count = Marks.size();
        // Each id is the one asked for before or one of the next two; any
        // other is looked up.
        const bool behind = At > 0 && Marks[At - 1].ID >= id;
        if (!behind && At < count && Marks[At].ID < id)
            ++At;
        if (behind || (At < count && Marks[At].ID < id))
            At = std::size_t(std::lower_bound(Marks.begin(), Marks.end(), id,
                                              [](const TMark &aMark, std::uint32_t aWanted) {
                                                  return aMark.ID < aWanted;
                                              }) -
                             Marks.begin());
        return At < count && Marks[At].ID == id ? &Marks[At] : nullptr;
    }
    static bool Answer(void *aContext, const std::int64_t *aArgs, std::int64_t &aResult) {
        auto &self = *static_cast<TMarkAnswers *>(aContext);
        if (aArgs[0] != self.LastID) {
            self.LastID = aArgs[0];
            self.Last = self.Locate(aArgs[0]);
        }
        const TMark *record = self.Last;
        const bool head = record && record->HeadID == 0;
        switch (aArgs[1]) {
        case 0:
            aResult = 1;
            return head; // NULL for a member
        case 1:
            aResult = record ? record->HeadID : 0;
            break;
        case 2:
            aResult = record && !head ? record->Similarity : 0;
            break;
        case 3:
            aResult = record && !head ? self.Mode : 0;
            break;
        default:
            aResult = record ? 1 : 0;
            break;
        }
        return true;
    }
};

// The project's pages held while the marks are written. Nearly every page
// changes when most rows are marked: the rest go to the file while the
// writing goes on, instead of all of them at the commit, and the memory of a
// cache as large as the file is spared.
constexpr int cMarksCacheKiB = 65536;
// Runs of marks between two hand-overs of the pages written so far (the
// journal's and the project's) to the disk.
constexpr std::size_t cWriteOutRuns = 16;

// The indexes of the address table over a mark column, as name and SQL.
std::vector<std::pair<QString, QString>> MarkIndexes(TSQLite3Database &aDatabase) {
    std::vector<std::pair<QString, QString>> indexes;
    auto rows = aDatabase.RunQuery(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'TABLE01' COLLATE NOCASE "
        "AND sql IS NOT NULL"));
    for (; rows && !rows->Eof(); rows->Next()) {
        const QString sql = rows->Fields(1).AsString();
        for (const char *column :
             {"_VT_HASDUPLICATES_", "_VT_DUBHEADID_", "_VT_SIMVALUE_", "_VT_ADDRESSMODE_", "_VT_DUBBYINDEX_"})
            if (sql.contains(QLatin1String(column), Qt::CaseInsensitive)) {
                indexes.emplace_back(rows->Fields(0).AsString(), sql);
                break;
            }
    }
    return indexes;
}

} // namespace

bool TDedupDatabase::WriteMarks(const std::function<void(int aHeads, int aMembers)> &aBeforeCommit) {
    const int count = fRunList->Count();
    TADEMessageData *line =
        DedupMessage(QStringLiteral("%1 zu makierende Dubletten").arg(FormatGroupedInteger(count)));
    DedupIdle(TDedupAction::daMarking, 0, count, nullptr, count);

    TSQLite3Database &db = Connection();
    // A statement per row cost three times the updating it did: the marks go
    // in runs of ids instead, each run one statement taking the values of its
    // rows from the list. A run holds the rows between two progress reports.
    const std::vector<std::uint32_t> ids = fRunList->SortedIDs();
    std::vector<TMarkAnswers::TMark> marks;
    marks.reserve(ids.size());
    int heads = 0;
    for (const std::uint32_t id : ids) {
        const TDuplicateRecord *record = fRunList->Find(id);
        marks.push_back({id, record->HeadID, record->Similarity});
        if (record->HeadID == 0)
            ++heads;
    }
    TMarkAnswers answers{marks, int(fAddressMode)};
    const TSQLiteIntegerFunction function(db, "VT_DUBMARK", 2, &TMarkAnswers::Answer, &answers);
    const QString update = QStringLiteral(
        "UPDATE TABLE01 SET [_VT_HASDUPLICATES_] = VT_DUBMARK([_VT_ID_], 0), "
        "[_VT_DUBHEADID_] = VT_DUBMARK([_VT_ID_], 1), [_VT_SIMVALUE_] = VT_DUBMARK([_VT_ID_], 2), "
        "[_VT_ADDRESSMODE_] = VT_DUBMARK([_VT_ID_], 3), [_VT_DUBBYINDEX_] = 0 "
        "WHERE ([_VT_ID_] BETWEEN ? AND ?)");
    TSQLite3Command run(db);
    run.Prepare(update + QStringLiteral(" AND VT_DUBMARK([_VT_ID_], 4) = 1"));
    // A run without gaps between its ids needs no asking which rows are in it.
    TSQLite3Command wholeRun(db);
    wholeRun.Prepare(update);

    const int members = count - heads;
    bool stopped = false;
    {
        const TSmallPageCache cache(db, cMarksCacheKiB);
        TSQLiteTransaction transaction(db);
        // An index over a mark column would change with nearly every row when
        // most rows are marked: it is made again once they are written, in
        // the same transaction, at a fraction of the cost.
        std::vector<std::pair<QString, QString>> dropped;
        if (count > 0 && std::int64_t(count) * 3 >= std::int64_t(fRecordCount)) {
            dropped = MarkIndexes(db);
            for (const auto &index : dropped)
                db.Execute(
                    QStringLiteral("DROP INDEX main.%1;").arg(TSQLite3CustomObj::QuoteName(index.first)));
        }
        std::optional<TEarlyWriteback> journalWriteOut, projectWriteOut;
        // Held for the runs: each call of the library then only re-enters it.
        const TSQLiteConnectionLock lock(db.Api(), db.Handle());
        for (std::size_t first = 0; first < ids.size(); first += cProgressStep) {
            const std::size_t last = std::min(ids.size(), first + cProgressStep) - 1;
            (ids[last] - ids[first] == last - first ? wholeRun : run)
                .ExecuteIntegers({ids[first], ids[last]});
            if ((first / cProgressStep) % cWriteOutRuns == 0) {
                // The journal exists once the first run has changed a page.
                if (!journalWriteOut) {
                    journalWriteOut.emplace(fFilename + QStringLiteral("-journal"));
                    projectWriteOut.emplace(fFilename);
                }
                journalWriteOut->Start();
                projectWriteOut->Start();
            }
            const int n = int(last + 1);
            if (n % cProgressStep == 0 && !DedupIdle(TDedupAction::daMarking, n, count, line, count)) {
                stopped = true;
                break;
            }
            if (fCanceled) {
                stopped = true;
                break;
            }
        }
        if (!stopped && !dropped.empty()) {
            // The engine sorts the index's keys on helper threads.
            db.RunQuery(QStringLiteral("PRAGMA threads = %1;").arg(ProcessorThreads()));
            try {
                for (const auto &index : dropped)
                    db.Execute(index.second);
            } catch (...) {
                db.RunQuery(QStringLiteral("PRAGMA threads = 0;"));
                throw;
            }
            db.RunQuery(QStringLiteral("PRAGMA threads = 0;"));
        }
        // Marks are written whole or not at all: leaving without Commit rolls
        // back, and the state store goes back with the file.
        if (!stopped) {
            const TvtStateManager::TSavepoint before = fState->Save();
            try {
                aBeforeCommit(heads, members);
                transaction.Commit();
            } catch (...) {
                fState->Restore(before);
                throw;
            }
        }
    }
    if (stopped) {
        DedupMessage(QStringLiteral("Deduplizierung vom Anwender abgebrochen!"));
        fState->SetValueAsString(sidSearchStatus, cSearchCanceled);
        return false;
    }
    // The line ends with every row marked, not with the last round step of the reports.
    DedupIdle(TDedupAction::daMarking, count, count, line, count);
    return true;
}
