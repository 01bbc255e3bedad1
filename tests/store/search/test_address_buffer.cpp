// ctest-labels: threads
// The address window buffer against the real similarity library: which pairs
// reach the library, how rows become records, and the window limit.

#include "connection/sqlite3_database.h"
#include "search/address_buffer.h"
#include "search/address_rows.h"
#include "search/similarity_check.h"
#include "statements/sqlite3_resultset.h"

#include "streams/ade_base.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The ROWS inserts give their values without a column list, so their order must follow this list
// exactly. TABLE01 in one test repeats the same columns, then adds two more.
const char *const cColumns =
    "_VT_ID_ INTEGER, _VT_PRIO_ INTEGER, _VT_TABLEID_ NVARCHAR(255), _VT_HASDUPLICATES_ INTEGER, "
    "_VT_DUBHEADID_ INTEGER, _VT_COMPANY_ NVARCHAR(255), _VT_SEXCODE_ NVARCHAR(255), "
    "_VT_FIRSTNAME_ NVARCHAR(255), _VT_LASTNAME_ NVARCHAR(255), _VT_STREET1_ NVARCHAR(255), "
    "_VT_HNO_ NVARCHAR(255), _VT_ZIPCODE_ NVARCHAR(255), _VT_LOCATION1_ NVARCHAR(255), "
    "_VT_COUNTRY_ NVARCHAR(255)";

// Each test gets a fresh temporary directory whose rows.db holds an empty ROWS table; the tests
// fill it as they need.
class AddressBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fDir.isValid());
        fDatabase.OpenDatabase(fDir.filePath(QStringLiteral("rows.db")));
        fDatabase.Execute(QStringLiteral("CREATE TABLE ROWS(%1)").arg(QLatin1String(cColumns)));
    }

    // Rows 1..aCount in sort order: each address is told apart by its id alone.
    void AddNumberedRows(int aCount) {
        fDatabase.Execute(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO ROWS SELECT i, 2, 'A', NULL, 0, 'Firma ' || i, 'Herr', 'Hans', 'Name ' || i, "
                "'Weg ' || i, i, '10115', 'Berlin', 'DEU' FROM n")
                .arg(aCount));
    }

    // In SQLite LIMIT -1 means no limit, so the default reads every row. Rows come in id order, so
    // a window pairs neighbouring ids.
    std::unique_ptr<TSQLite3Resultset> Rows(int aLimit = -1) {
        return fDatabase.RunQuery(QStringLiteral("SELECT * FROM ROWS ORDER BY _VT_ID_ LIMIT %1").arg(aLimit));
    }

    // Threads and window settings are set before Init, which must return 0 for the engine to be
    // usable.
    std::unique_ptr<TSimilarityCheck> MakeCheck(int aWindowSize, int aWindowCount, int aThreads = 2) {
        auto check = std::make_unique<TSimilarityCheck>(true, QStringLiteral(VETAK_SIM_LIBRARY));
        check->SetThreads(aThreads);
        check->SetWindowSize(aWindowSize);
        check->SetWindowCount(aWindowCount);
        EXPECT_EQ(check->Init(TSimilarityCheck::DefaultThresholds(), 2), 0);
        return check;
    }

    QTemporaryDir fDir;
    TSQLite3Database fDatabase;
};

using Pairs = std::set<std::pair<std::uint32_t, std::uint32_t>>;

// Drives the bound buffer as a sorted pass does and collects every pair of two
// real addresses in the results of every batch. aReadAhead, called where the
// ring has room, reads the rows of the next step before the results are
// looked at, as while the library compares: they must neither overwrite a
// record of the batch nor end it early.
template <class TReadAhead>
Pairs CollectPairs(TSimilarityCheck &aCheck, TAddressBuffer &aBuffer, const TReadAhead &aReadAhead) {
    // The loop looks at the current batch first and only then steps one address on. This way the
    // last batch's results are counted before Eof ends the pass.
    Pairs pairs;
    for (;;) {
        const TSimResult *results = aCheck.Check(TSimCheckMWaitEvent());
        // The read-ahead runs after Check has handed over the batch but before its results are
        // read. A read-ahead that overwrote a record of the batch would change the pairs collected
        // below.
        if (aBuffer.CanPrefetch())
            aReadAhead();
        // Each of the W windows gives S - 1 comparisons. For example, S = 4 and W = 2 give 6
        // result slots.
        const int count = aCheck.WindowCount() * (aCheck.WindowSize() - 1);
        for (int i = 0; results && i < count; ++i) {
            const TSimAddress *a = results[i].Address1;
            const TSimAddress *b = results[i].Address2;
            // Copies: the fields of the packed records are not aligned for a reference.
            const std::uint32_t first = a ? a->ID : 0, second = b ? b->ID : 0;
            // Slots with a missing address or ID 0 hold no real pair. The rows start at id 1, so
            // every real address has a nonzero id.
            if (first != 0 && second != 0)
                pairs.emplace(first, second);
        }
        if (aBuffer.Eof())
            break;
        aBuffer.AddAddress();
    }
    return pairs;
}

Pairs ComparedPairs(TSimilarityCheck &aCheck, TAddressBuffer &aBuffer, TSQLite3Resultset &aRows,
                    bool aPrefetch = false) {
    // The result set is bound before the pass starts. Without aPrefetch the read-ahead does
    // nothing, and rows are only read by AddAddress.
    aBuffer.SetDataset(aRows);
    return CollectPairs(aCheck, aBuffer, [&] {
        if (aPrefetch)
            aBuffer.Prefetch();
    });
}

// Rows 1..aCount, each paired with the next aSize - 1.
Pairs PairsWithin(int aCount, int aSize) {
    // For example, PairsWithin(4, 3) gives (1,2), (1,3), (2,3), (2,4) and (3,4): each id with the
    // next two, cut at the last row.
    Pairs expected;
    for (int i = 1; i <= aCount; ++i)
        for (int j = i + 1; j <= aCount && j - i <= aSize - 1; ++j)
            expected.emplace(std::uint32_t(i), std::uint32_t(j));
    return expected;
}

TEST_F(AddressBufferTest, EveryPairWithinTheWindowReachesTheLibraryAlsoAtTheEndOfTheRows) {
    AddNumberedRows(300);
    // Window size and count as the search sets them; small counts used to lose
    // the last pairs of a pass.
    const std::pair<int, int> settings[] = {{2, 1}, {25, 1}, {4, 2}, {4, 5}, {10, 7}, {3, 50}, {25, 100}};
    for (const bool prefetch : {false, true}) {
        for (const auto &[size, count] : settings) {
            std::unique_ptr<TSimilarityCheck> check;
            // Every list length from 1 to 300 is run, so the end of the rows falls at every place
            // relative to the window boundaries.
            for (int n = 1; n <= 300; ++n) {
                SCOPED_TRACE(testing::Message()
                             << "S=" << size << " W=" << count << " rows=" << n << " prefetch=" << prefetch);
                const Pairs expected = PairsWithin(n, size);
                // A fresh engine per list: the library keeps one ring per process.
                check.reset();
                check = MakeCheck(size, count, 1);
                TAddressBuffer buffer(*check);
                auto rows = Rows(n);
                ASSERT_TRUE(rows);
                const Pairs pairs = ComparedPairs(*check, buffer, *rows, prefetch);
                ASSERT_EQ(pairs, expected);
                // After the pass the buffer has read exactly the n rows, no more and no fewer.
                EXPECT_EQ(buffer.RecordPosistion(), n);
            }
        }
    }
}

TEST_F(AddressBufferTest, RowsInMemoryReadAheadInPartsByTwoThreadsGiveEveryPair) {
    AddNumberedRows(300);
    fDatabase.Execute(QStringLiteral("CREATE TABLE TABLE01(%1, _VT_INTPHONE_ NVARCHAR(255), "
                                     "_VT_INTEMAIL_ NVARCHAR(255))")
                          .arg(QLatin1String(cColumns)));
    // TABLE01 gets the same 300 rows in id order, with the phone and e-mail columns left NULL, so
    // that the rows held in memory match ROWS.
    fDatabase.Execute(QStringLiteral("INSERT INTO TABLE01 SELECT *, NULL, NULL FROM ROWS ORDER BY _VT_ID_"));
    const std::unique_ptr<TAddressRows> rows = TAddressRows::Load(fDatabase);
    ASSERT_TRUE(rows);
    const std::pair<int, int> settings[] = {{2, 1}, {4, 5}, {3, 50}, {25, 100}};
    for (const auto &[size, count] : settings) {
        // The lengths lie around 50 and 100, the window counts in use, so that the rows end just
        // before, at and just after a batch boundary.
        for (const int n : {1, 2, 3, 49, 50, 51, 99, 100, 101, 250, 300}) {
            SCOPED_TRACE(testing::Message() << "S=" << size << " W=" << count << " rows=" << n);
            // The order holds the row indices 0 to n - 1 in load order. These are ids 1 to n,
            // which PairsWithin expects.
            std::vector<std::uint32_t> order(std::size_t(n), 0);
            std::iota(order.begin(), order.end(), 0u);
            auto check = MakeCheck(size, count, 1);
            TAddressBuffer buffer(*check);
            buffer.SetRows(*rows, order);
            const Pairs pairs = CollectPairs(*check, buffer, [&] {
                // The next step is read in two parts by two threads. The second thread is joined
                // before EndPrefetch, so both parts are done when the step is closed.
                buffer.BeginPrefetch();
                std::thread other([&] { buffer.PrefetchPart(); });
                buffer.PrefetchPart();
                other.join();
                buffer.EndPrefetch();
            });
            ASSERT_EQ(pairs, PairsWithin(n, size));
            EXPECT_EQ(buffer.RecordPosistion(), n);
            // The engine is freed before the next one is made, as in the test above.
            check.reset();
        }
    }
}

TEST_F(AddressBufferTest, NextStepIsReadAheadOnlyWhileTheRingHasRoomForIt) {
    AddNumberedRows(3000);
    // The library holds S + W - 1 records and the step read ahead adds W: with
    // 2W + S - 1 = 2048 the ring holds both exactly, one more and it cannot.
    const std::pair<int, int> settings[] = {{49, 1000}, {50, 1000}};
    for (const auto &[size, count] : settings) {
        SCOPED_TRACE(testing::Message() << "S=" << size << " W=" << count);
        auto check = MakeCheck(size, count, 1);
        TAddressBuffer buffer(*check);
        auto rows = Rows();
        ASSERT_TRUE(rows);
        buffer.SetDataset(*rows);
        // For S = 49 and W = 1000, 2 * 1000 + 48 = 2048 fits and prefetching is allowed. For S =
        // 50 it is 2049, and it is not.
        EXPECT_EQ(buffer.CanPrefetch(), 2 * count + size - 1 <= TAddressBuffer::cSlots);
        check.reset();
    }
    auto check = MakeCheck(49, 1000, 1);
    TAddressBuffer buffer(*check);
    auto rows = Rows();
    ASSERT_TRUE(rows);
    Pairs expected;
    for (int i = 1; i <= 3000; ++i)
        for (int j = i + 1; j <= 3000 && j - i <= 48; ++j)
            expected.emplace(std::uint32_t(i), std::uint32_t(j));
    // The largest setting that still prefetches must lose no pair over 3000 rows: each id with the
    // next 48.
    EXPECT_EQ(ComparedPairs(*check, buffer, *rows, true), expected);
}

TEST_F(AddressBufferTest, ReadsFillTheWindowsFirstThenOneStep) {
    AddNumberedRows(300);
    struct Case {
        int size, count, first, later;
    };
    // The first read fills all windows, S + W - 1 rows, and each later step reads W rows. For 25
    // and 100 that is 124 and then 100, at position 224. For 25 and 1 it is 25 and then 1, at
    // position 26.
    for (const Case c : {Case{25, 100, 124, 100}, Case{25, 1, 25, 1}}) {
        auto check = MakeCheck(c.size, c.count);
        TAddressBuffer buffer(*check);
        // Size already reports the first read before any rows are bound.
        EXPECT_EQ(buffer.Size(), c.first);
        auto rows = Rows();
        buffer.SetDataset(*rows);
        EXPECT_EQ(buffer.Size(), c.first);
        EXPECT_TRUE(buffer.AddAddress());
        EXPECT_EQ(buffer.Size(), c.later);
        EXPECT_EQ(buffer.RecordPosistion(), c.first + c.later);
    }
}

TEST_F(AddressBufferTest, EndOfTheRowsIsNoError) {
    AddNumberedRows(60);
    {
        // 60 rows fill less than the first read: one batch covers them all.
        auto check = MakeCheck(25, 100);
        TAddressBuffer buffer(*check);
        auto rows = Rows();
        buffer.SetDataset(*rows);
        // With 124 rows needed for the first read, 60 rows are all read when bound. Eof holds at
        // once and a further step returns false.
        EXPECT_TRUE(buffer.Eof());
        EXPECT_FALSE(buffer.AddAddress());
    }
    {
        auto check = MakeCheck(4, 1);
        TAddressBuffer buffer(*check);
        auto rows = Rows(10);
        buffer.SetDataset(*rows);
        int steps = 0;
        while (!buffer.Eof()) {
            buffer.AddAddress();
            ++steps;
        }
        // Windows start at addresses 1 to 9: nine batches, so eight steps.
        EXPECT_EQ(steps, 8);
        // Once Eof holds, further steps keep failing instead of reading past the end.
        EXPECT_FALSE(buffer.AddAddress());
    }
}

TEST_F(AddressBufferTest, WindowSizePlusCountIsLimitedByTheRing) {
    AddNumberedRows(10);
    // A sum of 2047 passes; 2048 must throw with the message below.
    EXPECT_NO_THROW(TAddressBuffer::CheckWindowLimit(2000, 47));
    try {
        TAddressBuffer::CheckWindowLimit(2000, 48);
        FAIL() << "2048 accepted";
    } catch (const EADEError &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Anzahl Suchfenster plus Anzahl Suchumgebung darf nicht mehr als 2047 sein!"));
    }
    // Binding refuses too, before anything is handed over.
    TSimilarityCheck check(true, QStringLiteral(VETAK_SIM_LIBRARY));
    check.SetWindowSize(2000);
    check.SetWindowCount(48);
    // Init is never called here. The window settings alone make SetDataset throw, and no row is
    // read, so the position stays 0.
    TAddressBuffer buffer(check);
    auto rows = Rows();
    EXPECT_THROW(buffer.SetDataset(*rows), EADEError);
    EXPECT_EQ(buffer.RecordPosistion(), 0);
}

TEST_F(AddressBufferTest, FetchAddressOnlyWithAsyncFetch) {
    AddNumberedRows(3);
    TSimilarityCheck check(true, QStringLiteral(VETAK_SIM_LIBRARY));
    TAddressBuffer buffer(check);
    // The buffer was never bound to rows or set up for fetching, so FetchAddress must throw rather
    // than read.
    EXPECT_THROW(buffer.FetchAddress(), EADEError);
}

QString FieldText(const char16_t *aField) {
    // Without a length, fromUtf16 reads up to the terminating zero, so each field is compared as
    // far as the record filled it.
    return QString::fromUtf16(aField);
}

TEST_F(AddressBufferTest, RowsBecomeRecordsByMode) {
    // 300 characters go beyond what a company field takes; row 9 shows the cut.
    const QString company300(300, u'x');
    fDatabase.Execute(
        QStringLiteral(
            "INSERT INTO ROWS VALUES "
            "(7, 1, 'B', 1, 3, 'Meyer GmbH', 'Frau', 'Anna', 'Meyer', 'Hauptstr.', '3a', '10115', 'Berlin', "
            "'DEU'),"
            "(8, 1, 'A', 2, NULL, 'Bau AG', 'Herr', 'Jörg', 'Schulz', 'Weg', '1', '20095', 'Hamburg', 'DEU'),"
            "(9, 4, '', NULL, 0, '%1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            "(10, 2, 'A', NULL, 0, 'Bau AG', NULL, NULL, '  ', NULL, NULL, NULL, NULL, NULL),"
            "(11, 2, 'A', NULL, 0, 'ONeil \"Bau\" GmbH', NULL, NULL, 'O\"Neil', '\"Am Anger\"', NULL, NULL, "
            "NULL, NULL),"
            "(12, 2, 'A', NULL, 0, '\"Bau\" AG', NULL, NULL, ' \" ', NULL, NULL, NULL, NULL, NULL)")
            .arg(company300));
    auto rows = fDatabase.RunQuery(QStringLiteral("SELECT * FROM ROWS ORDER BY _VT_ID_"));
    TAddressItem item{};
    using enum TAddressDeDUBMode;

    // The first row, with company and customer both used, shows the common fields and the
    // duplicate marks as the record carries them.
    ASSERT_TRUE(FillAddressItem(item, *rows, admCompanyCustomer));
    EXPECT_EQ(+item.dwSize, 2138u);
    EXPECT_EQ(+item.ID, 7u);
    EXPECT_EQ(+item.PrioOrig, 1);
    EXPECT_EQ(+item.Table, u'B');
    EXPECT_EQ(+item.PrioSim, 2);
    EXPECT_EQ(+item.HasDublicates, -1);
    EXPECT_EQ(+item.HeadID, 3);
    EXPECT_EQ(FieldText(item.company), QStringLiteral("Meyer GmbH"));
    EXPECT_EQ(FieldText(item.title), QStringLiteral("Frau"));
    EXPECT_EQ(FieldText(item.first_name), QStringLiteral("Anna"));
    EXPECT_EQ(FieldText(item.last_name), QStringLiteral("Meyer"));
    EXPECT_EQ(FieldText(item.street_nr), QStringLiteral("3a"));
    EXPECT_EQ(FieldText(item.city), QStringLiteral("Berlin"));

    struct ModeCase {
        TAddressDeDUBMode mode;
        const char16_t *company, *title, *first, *last;
    };
    const ModeCase modes[] = {
        {admNotUsed, u"", u"", u"", u""},
        {admCustomer, u"", u"Frau", u"Anna", u"Meyer"},
        {admCompanyOnly, u"Meyer GmbH", u"", u"", u""},
        // One text holds the other: only the last name stays.
        {admLastnameCompany, u"Meyer", u"", u"", u""},
        {admLastnameOnly, u"", u"", u"", u"Meyer"},
    };
    for (const ModeCase &c : modes) {
        SCOPED_TRACE(int(c.mode));
        ASSERT_TRUE(FillAddressItem(item, *rows, c.mode));
        EXPECT_EQ(FieldText(item.company), QString::fromUtf16(c.company));
        EXPECT_EQ(FieldText(item.title), QString::fromUtf16(c.title));
        EXPECT_EQ(FieldText(item.first_name), QString::fromUtf16(c.first));
        EXPECT_EQ(FieldText(item.last_name), QString::fromUtf16(c.last));
        // The street stays the same in every mode; only company, title and the names depend on it.
        EXPECT_EQ(FieldText(item.street), QStringLiteral("Hauptstr."));
    }

    rows->Next();
    ASSERT_TRUE(FillAddressItem(item, *rows, admLastnameCompany));
    // When neither text holds the other, the record gets the last name and the company joined by a
    // blank.
    EXPECT_EQ(FieldText(item.company), QStringLiteral("Schulz Bau AG"));
    EXPECT_EQ(+item.PrioSim, 1);
    EXPECT_EQ(+item.HasDublicates, 0);
    EXPECT_EQ(+item.HeadID, 0);

    rows->Next();
    ASSERT_TRUE(FillAddressItem(item, *rows, admCompanyOnly));
    // Row 9's 300-character company is cut to 254 characters. Its empty table id gives 0.
    EXPECT_EQ(FieldText(item.company), company300.left(254));
    EXPECT_EQ(+item.Table, 0);
    EXPECT_EQ(+item.PrioSim, 4 - 65);

    rows->Next();
    ASSERT_TRUE(FillAddressItem(item, *rows, admLastnameCompany));
    // Row 10's last name is only blanks, so the company stays alone.
    EXPECT_EQ(FieldText(item.company), QStringLiteral("Bau AG"));

    // Quotes count as no character: the library gets the texts without them,
    // and a name with them holds or is held as without them.
    rows->Next();
    ASSERT_TRUE(FillAddressItem(item, *rows, admLastnameCompany));
    // Row 11's quoted last name O"Neil matches the company ONeil with its quotes dropped, so only
    // the name is left. The street loses its quotes as well.
    EXPECT_EQ(FieldText(item.company), QStringLiteral("ONeil"));
    EXPECT_EQ(FieldText(item.street), QStringLiteral("Am Anger"));
    ASSERT_TRUE(FillAddressItem(item, *rows, admCompanyCustomer));
    EXPECT_EQ(FieldText(item.company), QStringLiteral("ONeil Bau GmbH"));
    EXPECT_EQ(FieldText(item.last_name), QStringLiteral("ONeil"));
    rows->Next();
    ASSERT_TRUE(FillAddressItem(item, *rows, admLastnameCompany));
    // Row 12's last name holds only a quote and blanks, so it counts as empty and the company
    // stays without its quotes.
    EXPECT_EQ(FieldText(item.company), QStringLiteral("Bau AG"));

    rows->Next();
    // Past the last row there is nothing to fill, so FillAddressItem returns false.
    EXPECT_FALSE(FillAddressItem(item, *rows, admCompanyOnly));
}

TEST_F(AddressBufferTest, MissingColumnIsReportedWhenBound) {
    fDatabase.Execute(QStringLiteral("CREATE TABLE SHORT(_VT_ID_ INTEGER)"));
    fDatabase.Execute(QStringLiteral("INSERT INTO SHORT VALUES (1)"));
    auto rows = fDatabase.RunQuery(QStringLiteral("SELECT * FROM SHORT"));
    TSimilarityCheck check(true, QStringLiteral(VETAK_SIM_LIBRARY));
    TAddressBuffer buffer(check);
    // A table lacking the address columns fails at binding with std::runtime_error, not later
    // during the pass.
    EXPECT_THROW(buffer.SetDataset(*rows), std::runtime_error);
}

} // namespace
