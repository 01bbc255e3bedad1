// The address rows a search holds in memory: each pass's order must be the
// one the engine gives for the same ORDER BY in the sort database, and rows
// that could not promise that are declined.

#include "project_test_support.h"
#include "search/address_rows.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using R = TAddressRows;

// Texts that order differently as UTF-16 bytes, as code points and without
// regard to case; NULL, empty text, blanks at both ends; equal keys whose
// priority (or, with equal priority, row) decides.
const char *const cRows = R"SQL(
INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_COMPANY_, _VT_LASTNAME_, _VT_STREET1_, _VT_HNO_,
  _VT_ZIPCODE_, _VT_LOCATION1_, _VT_INTPHONE_, _VT_INTEMAIL_) VALUES
 (1, 'A', 2, 'Bäcker', 'Müller', 'Hauptstraße', '12', '10115', 'Berlin', '0301', 'a@b.de'),
 (2, 'A', 1, 'Bäcker', 'Müller', 'Hauptstraße', '12', '10115', 'Berlin', ' 0301', 'A@B.DE'),
 (3, 'B', NULL, 'bäcker', 'Łukasz', 'Hauptstr.', '12a', '10115', 'berlin', '0301 ', 'A@b.de '),
 (4, 'A', 2, NULL, 'Cäsar', NULL, NULL, NULL, NULL, NULL, NULL),
 (5, 'A', 2, '', 'Czech', '', '', '', '', '', ''),
 (6, 'A', 3, 'C', 'Ärger', 'Č', '7', '01067', 'Dresden', 'x', 'Äb@c.de'),
 (7, 'A', 2, 'B', 'Zander', 'ł', '7', '01067', 'Dresden', 'X', 'äb@c.de'),
 (8, 'A', 2, ' B', 'zander', 'Ł', ' 7', '1', 'Ülm', '0301', '   '),
 (9, 'A', 2, 'B ', 'Zander', 'Aa', '7 ', '10115', 'Ulm', NULL, 'a@b.de'),
 (10, 'A', 2, 'Bäcker', 'Müller', 'Hauptstraße', '12', '10115', 'Berlin', '0301', 'a@b.de');
)SQL";

// A project file made by the program holds UTF-16LE; one whose tables were
// made by another tool may hold UTF-8, where the engine orders by code point.
class AddressRowsTest : public ProjectFileTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        if (QLatin1String(GetParam()) == QLatin1String("UTF-16le")) {
            OpenProject();
            CloseProject();
        }
        CreateTable01(ProjectFile());
        ASSERT_EQ(Scalar(QStringLiteral("PRAGMA encoding")), QLatin1String(GetParam()));
        RunFileScript(ProjectFile(), QString::fromUtf8(cRows));
        OpenProject();
    }

    std::vector<std::int64_t> EngineOrder(const QString &aKeys) {
        std::vector<std::int64_t> ids;
        auto rows = fProject.Connection().RunQuery(
            QStringLiteral("SELECT _VT_ID_ FROM TABLE01 ORDER BY %1, [_VT_PRIO_] ASC, ROWID ASC").arg(aKeys));
        for (; !rows->Eof(); rows->Next())
            ids.push_back(rows->Fields(0).AsInteger());
        return ids;
    }
};

TEST_P(AddressRowsTest, OrdersAsTheEngineSortsEachPass) {
    const std::unique_ptr<TAddressRows> rows = TAddressRows::Load(fProject.Connection());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->Count(), 10u);
    const struct {
        std::vector<R::TKey> keys;
        const char *orderBy;
    } cases[] = {
        {{{R::cZIP}, {R::cCompany}, {R::cStreet}},
         "_VT_ZIPCODE_ COLLATE BINARY, _VT_COMPANY_ COLLATE BINARY, _VT_STREET1_ COLLATE BINARY"},
        {{{R::cZIP}, {R::cStreet}, {R::cLastname}},
         "_VT_ZIPCODE_ COLLATE BINARY, _VT_STREET1_ COLLATE BINARY, _VT_LASTNAME_ COLLATE BINARY"},
        {{{R::cCity}, {R::cStreet}, {R::cHNo}},
         "_VT_LOCATION1_ COLLATE BINARY, _VT_STREET1_ COLLATE BINARY, _VT_HNO_ COLLATE BINARY"},
        {{{R::cLastname}}, "_VT_LASTNAME_ COLLATE BINARY"},
        {{{R::cPhone, true}}, "LOWER(TRIM(_VT_INTPHONE_)) COLLATE BINARY"},
        {{{R::cEMail, true}}, "LOWER(TRIM(_VT_INTEMAIL_)) COLLATE BINARY"},
    };
    for (int threads : {1, 3}) {
        for (const auto &c : cases) {
            std::vector<std::int64_t> ids;
            for (std::uint32_t row : rows->Order(c.keys, threads))
                ids.push_back(rows->ID(row));
            EXPECT_EQ(ids, EngineOrder(QLatin1String(c.orderBy)))
                << c.orderBy << ", " << threads << " threads";
        }
    }
}

// A name written decomposed (u and its combining mark) sorts as the same name
// written composed: equal keys, which priority and row then order.
TEST_P(AddressRowsTest, DecomposedTextSortsWithTheComposed) {
    fProject.Execute(
        QStringLiteral("INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_LASTNAME_) VALUES "
                       "(11, 'A', 1, 'Mu' || char(776) || 'ller'), (12, 'A', 2, 'Mv'), (13, 'A', 2, 'Mu')"));
    const std::unique_ptr<TAddressRows> rows = TAddressRows::Load(fProject.Connection());
    ASSERT_TRUE(rows);
    std::vector<std::int64_t> ids;
    for (std::uint32_t row : rows->Order({{R::cLastname}}, 1))
        ids.push_back(rows->ID(row));
    const auto first = std::find(ids.begin(), ids.end(), 2);
    ASSERT_LE(first + 4, ids.end());
    EXPECT_EQ(std::vector<std::int64_t>(first, first + 4), (std::vector<std::int64_t>{2, 11, 1, 10}));
    EXPECT_LT(std::find(ids.begin(), ids.end(), 12), first);
}

TEST_P(AddressRowsTest, ReadsValuesAsTheSortedRowsWouldGiveThem) {
    const std::unique_ptr<TAddressRows> rows = TAddressRows::Load(fProject.Connection());
    ASSERT_TRUE(rows);
    // Rows in id order.
    EXPECT_EQ(rows->ID(2), 3);
    EXPECT_EQ(rows->Prio(2), 0);
    EXPECT_EQ(rows->Text(2, R::cLastname), u"Łukasz");
    EXPECT_EQ(rows->Text(2, R::cEMail), u"A@b.de ");
    EXPECT_TRUE(rows->IsNull(3, R::cCompany));
    EXPECT_TRUE(rows->Text(3, R::cCompany).empty());
    EXPECT_FALSE(rows->IsNull(4, R::cCompany));
    EXPECT_TRUE(rows->Text(4, R::cCompany).empty());
}

TEST_P(AddressRowsTest, DeclinesRowsWhoseOrderItCannotPromise) {
    // A lone surrogate reaches the file only through a bound UTF-16 text.
    const QString loneSurrogate(QChar(0xD83D));
    const struct {
        const char *sql;
        QString value;
    } changes[] = {
        {"UPDATE TABLE01 SET _VT_ZIPCODE_ = CAST('10115' AS BLOB) WHERE _VT_ID_ = 4", {}},
        {"UPDATE TABLE01 SET _VT_PRIO_ = 'hoch' WHERE _VT_ID_ = 4", {}},
        {"UPDATE TABLE01 SET _VT_INTEMAIL_ = ? WHERE _VT_ID_ = 4", loneSurrogate},
    };
    for (const auto &change : changes) {
        fProject.Connection().Execute(QStringLiteral("SAVEPOINT probe"));
        TSQLite3Command update(fProject.Connection());
        update.Prepare(QLatin1String(change.sql));
        if (update.ParamCount() > 0)
            update.GetParam(0).SetAsString(change.value);
        update.Execute();
        EXPECT_FALSE(TAddressRows::Load(fProject.Connection())) << change.sql;
        fProject.Connection().Execute(QStringLiteral("ROLLBACK TO probe"));
        fProject.Connection().Execute(QStringLiteral("RELEASE probe"));
    }
    EXPECT_TRUE(TAddressRows::Load(fProject.Connection()));
}

TEST_P(AddressRowsTest, ReadInPartsSideBySideGivesTheSameRows) {
    fProject.Connection().Execute(QStringLiteral("DELETE FROM TABLE01 WHERE _VT_ID_ IN (3, 4)"));
    const std::unique_ptr<TAddressRows> whole = TAddressRows::Load(fProject.Connection());
    // Four parts of two rows and more, over row ids with a gap.
    const std::unique_ptr<TAddressRows> parts = TAddressRows::Load(fProject.Connection(), 4, 2);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->Count(), whole->Count());
    for (std::size_t row = 0; row < whole->Count(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(parts->ID(row), whole->ID(row));
        EXPECT_EQ(parts->Prio(row), whole->Prio(row));
        EXPECT_EQ(parts->Table(row), whole->Table(row));
        for (int column = 0; column < R::cTextColumns; ++column) {
            EXPECT_EQ(parts->Text(row, R::TColumn(column)), whole->Text(row, R::TColumn(column)));
            EXPECT_EQ(parts->IsNull(row, R::TColumn(column)), whole->IsNull(row, R::TColumn(column)));
        }
    }
    const std::vector<R::TKey> keys = {{R::cZIP}, {R::cCompany}, {R::cStreet}};
    EXPECT_EQ(parts->Order(keys, 2), whole->Order(keys, 2));
}

TEST_P(AddressRowsTest, ReadInPartsDeclinesAsWhole) {
    // A row that cannot be held in the last part, then a change inside a
    // transaction, which other connections cannot see: read through this one.
    const char *const changes[] = {
        "UPDATE TABLE01 SET _VT_PRIO_ = 'hoch' WHERE _VT_ID_ = 10",
        "SAVEPOINT probe; UPDATE TABLE01 SET _VT_PRIO_ = 'hoch' WHERE _VT_ID_ = 4"};
    fProject.Connection().Execute(QLatin1String(changes[0]));
    EXPECT_FALSE(TAddressRows::Load(fProject.Connection(), 4, 2));
    fProject.Connection().Execute(QStringLiteral("UPDATE TABLE01 SET _VT_PRIO_ = 2 WHERE _VT_ID_ = 10"));
    EXPECT_TRUE(TAddressRows::Load(fProject.Connection(), 4, 2));
    fProject.Connection().Execute(QLatin1String(changes[1]));
    EXPECT_FALSE(TAddressRows::Load(fProject.Connection(), 4, 2));
    fProject.Connection().Execute(QStringLiteral("ROLLBACK TO probe; RELEASE probe"));
}

// Texts moved in memory into a column's order read as before, and every
// pass keeps its order: on the small rows, and on enough rows that the copy
// runs in parts side by side across several chunks of text.
TEST_P(AddressRowsTest, GroupedTextsReadAsBefore) {
    auto expectSame = [](const TAddressRows &aGrouped, const TAddressRows &aLoaded) {
        ASSERT_EQ(aGrouped.Count(), aLoaded.Count());
        for (std::size_t row = 0; row < aLoaded.Count(); ++row)
            for (int column = 0; column < R::cTextColumns; ++column) {
                const auto c = R::TColumn(column);
                bool null = false;
                const std::u16string_view text = aGrouped.Text(row, c, null);
                ASSERT_EQ(text, aLoaded.Text(row, c)) << "row " << row << ", column " << column;
                ASSERT_EQ(null, aLoaded.IsNull(row, c)) << "row " << row << ", column " << column;
            }
    };
    const std::vector<R::TKey> passes[] = {
        {{R::cZIP}, {R::cCompany}, {R::cStreet}}, {{R::cCity}, {R::cStreet}, {R::cHNo}}, {{R::cEMail, true}}};
    for (const bool many : {false, true}) {
        if (many)
            fProject.Connection().Execute(QStringLiteral(
                "WITH RECURSIVE n(x) AS (SELECT 11 UNION ALL SELECT x + 1 FROM n WHERE x < 150000) "
                "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_COMPANY_, _VT_LASTNAME_, "
                "_VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, _VT_INTPHONE_, _VT_INTEMAIL_) "
                "SELECT x, 'A', x % 3, CASE WHEN x % 5 = 0 THEN NULL ELSE 'Firma ' || (x * 7919 % 977) END, "
                "'Müller' || x, 'Straße ' || (x % 311) || ' Hinterhaus, Aufgang B', x % 40, "
                "printf('%05d', x * 104729 % 99991), 'Ort ' || (x % 97), CASE WHEN x % 4 = 0 THEN '' ELSE "
                "'030' || x END, 'p' || x || '@ä.de' "
                "FROM n"));
        // Many rows: three parts of two chunks each.
        const auto columns =
            many ? std::vector<R::TColumn>{R::cZIP} : std::vector<R::TColumn>{R::cZIP, R::cCity};
        const int threads = many ? 3 : 1;
        for (const R::TColumn column : columns) {
            SCOPED_TRACE(testing::Message() << (many ? "many rows" : "few rows") << ", column " << column);
            const std::unique_ptr<TAddressRows> loaded = TAddressRows::Load(fProject.Connection());
            const std::unique_ptr<TAddressRows> grouped = TAddressRows::Load(fProject.Connection());
            ASSERT_TRUE(loaded && grouped);
            grouped->RankKeys({{R::cZIP}, {R::cCity}}, threads);
            grouped->GroupTexts(column, threads);
            expectSame(*grouped, *loaded);
            for (const std::vector<R::TKey> &keys : passes)
                EXPECT_EQ(grouped->Order(keys, threads), loaded->Order(keys, threads));
            if (threads == 1) {
                // One part, one chunk: the texts lie in the column's order, rows of
                // equal value in any order among themselves.
                const std::vector<std::uint32_t> order = grouped->Order({{column}}, 1);
                std::vector<std::size_t> at(order.size());
                for (std::size_t i = 0; i < order.size(); ++i)
                    at[order[i]] = i;
                std::vector<std::uint32_t> inMemory = order;
                std::sort(inMemory.begin(), inMemory.end(), [&](std::uint32_t aA, std::uint32_t aB) {
                    return grouped->Text(aA, R::cLastname).data() < grouped->Text(aB, R::cLastname).data();
                });
                for (std::size_t i = 1; i < inMemory.size(); ++i) {
                    const std::uint32_t a = inMemory[i - 1], b = inMemory[i];
                    const bool same = grouped->IsNull(a, column) == grouped->IsNull(b, column) &&
                                      grouped->Text(a, column) == grouped->Text(b, column);
                    EXPECT_TRUE(same || at[a] < at[b]) << "rows " << a << " and " << b;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, AddressRowsTest, ::testing::Values("UTF-16le", "UTF-8"));

} // namespace
