/*
 * Tests the project state store, which keeps one text per id in the PROJECTSTATE table and reads
 * it as string, integer or boolean. A direct write updates the id's existing row or appends one,
 * and writes nothing when the text is unchanged. Between BeginUpdate and the outermost EndUpdate,
 * writes collect in a cache that readers see at once and that reaches the file only when the
 * outermost level ends. A failed write leaves the loaded rows as the file holds them, and
 * WriteStates writes several values all or none. Writes follow the rows the file holds at write
 * time, even after another connection changed them.
 */
#include "project_test_support.h"

#include "project/vt_state_manager.h"

#include <QRegularExpression>

namespace {

// Integers read only from whole decimal text within int range, so 12abc, 1.5 and 99999999999 read
// 0 while a leading blank still reads 1. Booleans are true only for the exact text 1, so true and
// " 1" read false. NULL reads as empty text.
struct ReadCase {
    const char *stored; // nullptr: PSTVALUE is NULL
    const char *asString;
    int asInteger;
    bool asBoolean;
};

// How stored texts read back through each encoding.
const ReadCase kReadCases[] = {
    {"1", "1", 1, true},
    {"0", "0", 0, false},
    {"true", "true", 0, false},
    {"TRUE", "TRUE", 0, false},
    {" 1", " 1", 1, false},
    {"", "", 0, false},
    {"-3", "-3", -3, false},
    {"12abc", "12abc", 0, false},
    {"1.5", "1.5", 0, false},
    {"2147483647", "2147483647", 2147483647, false},
    {"99999999999", "99999999999", 0, false},
    {nullptr, "", 0, false},
    {"Müller & Söhne", "Müller & Söhne", 0, false},
};

class StateStore : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        OpenProject();
    }
    // State() is looked up on each call, so after Reopen it reaches the store of the reopened
    // project.
    TvtStateManager &State() { return *fProject.State(); }
    // Reopens the project so the store loads what the file holds.
    void Reopen() {
        CloseProject();
        OpenProject();
    }
    // Rows are ordered by PSTID, which in these tests puts an updated row in its old place and a
    // new row last.
    QStringList StateRows() { return Rows("SELECT PSTVALUEID, PSTVALUE FROM PROJECTSTATE ORDER BY PSTID"); }
};

TEST_F(StateStore, StoredTextsReadThroughEveryEncoding) {
    // The project is closed while the rows are inserted, so the store loads them on the next open.
    CloseProject();
    int id = 1000;
    // Each case gets its own id from 1000 upward. The stored text goes into single quotes as it
    // is, so no case may contain an apostrophe, and a null entry is written as SQL NULL.
    for (const ReadCase &c : kReadCases)
        RunFileScript(ProjectFile(),
                      QStringLiteral("INSERT INTO PROJECTSTATE(PSTVALUEID, PSTVALUE) VALUES (%1, %2)")
                          .arg(id++)
                          .arg(c.stored ? "'" + QString::fromUtf8(c.stored) + "'" : QStringLiteral("NULL")));
    OpenProject();
    id = 1000;
    for (const ReadCase &c : kReadCases) {
        SCOPED_TRACE(c.stored ? c.stored : "NULL");
        // ExistsValue is true even for the NULL row, since the row itself exists.
        EXPECT_TRUE(State().ExistsValue(id));
        EXPECT_EQ(State().GetValueAsString(id), QString::fromUtf8(c.asString));
        EXPECT_EQ(State().GetValueAsInteger(id), c.asInteger);
        EXPECT_EQ(State().GetValueAsBoolean(id), c.asBoolean);
        ++id;
    }
}

TEST_F(StateStore, AbsentIdReadsEmptyZeroFalse) {
    // Ids never written read as empty text, 0 and false.
    for (int id : {sidUseIndex1, sidUseEMail, sidUsePhone, sidMatrix}) {
        EXPECT_FALSE(State().ExistsValue(id));
        EXPECT_EQ(State().GetValueAsString(id), "");
        EXPECT_EQ(State().GetValueAsInteger(id), 0);
        EXPECT_FALSE(State().GetValueAsBoolean(id));
    }
}

TEST_F(StateStore, DirectWritesKeepOneRowPerIdAndSkipEqualTexts) {
    State().SetValueAsInteger(sidMatrix, -2);
    State().SetValueAsBoolean(sidUseEMail, true);
    State().SetValueAsBoolean(sidUsePhone, false);
    State().SetValueAsString(sidExportFile, "/home/anna/export.csv");
    // Booleans are stored as 1 and 0, and each id has one row.
    EXPECT_EQ(StateRows(), (QStringList{"301|-2", "305|1", "306|0", "503|/home/anna/export.csv"}));

    // TotalChanges counts rows changed on the connection, so an unchanged total proves that no
    // statement wrote.
    const int changes = fProject.Connection().TotalChanges();
    State().SetValueAsInteger(sidMatrix, -2); // same text: nothing written
    EXPECT_EQ(fProject.Connection().TotalChanges(), changes);
    State().SetValueAsInteger(sidMatrix, 7);
    // A different text updates the existing row: one change, and still four rows.
    EXPECT_EQ(fProject.Connection().TotalChanges(), changes + 1);
    EXPECT_EQ(StateRows().size(), 4);
    EXPECT_EQ(State().GetValueAsInteger(sidMatrix), 7);

    // What was saved is what a reopened project restores.
    Reopen();
    EXPECT_TRUE(State().GetValueAsBoolean(sidUseEMail));
    EXPECT_FALSE(State().GetValueAsBoolean(sidUsePhone));
    // A false boolean still has its row, so ExistsValue is true.
    EXPECT_TRUE(State().ExistsValue(sidUsePhone));
    EXPECT_EQ(State().GetValueAsInteger(sidMatrix), 7);
}

TEST_F(StateStore, FirstOfSeveralRowsOfOneIdCounts) {
    CloseProject();
    // Two rows share id 50, which the store reads as sidProjectName.
    RunFileScript(ProjectFile(),
                  "INSERT INTO PROJECTSTATE(PSTVALUEID, PSTVALUE) VALUES (50, 'erste'), (50, 'zweite')");
    OpenProject();
    // The first of the two rows is the one read.
    EXPECT_EQ(State().GetValueAsString(sidProjectName), "erste");
    // The write leaves the id one row, so no reader can find the older text.
    State().SetValueAsString(sidProjectName, "neu");
    // After the write only one row for id 50 remains.
    EXPECT_EQ(StateRows(), QStringList{"50|neu"});
    EXPECT_EQ(State().GetValueAsString(sidProjectName), "neu");
}

TEST_F(StateStore, CachedModeWritesOnceAtOutermostEndUpdate) {
    State().SetValueAsString(sidSearchStatus, "alt");
    // Two BeginUpdate calls give depth 2, and the cache stays active until both are ended.
    State().BeginUpdate();
    State().BeginUpdate();
    EXPECT_TRUE(State().CacheActive());
    // Only the last of the three cached values is kept, so one row with 3 is written.
    for (int count = 1; count <= 3; ++count)
        State().SetValueAsInteger(sidDupsIndex1, count);
    State().SetValueAsString(sidSearchStatus, cSearchActive);
    // Readers see the cache at once; the loaded rows and the file do not.
    EXPECT_EQ(State().GetValueAsInteger(sidDupsIndex1), 3);
    EXPECT_EQ(State().GetValueAsString(sidSearchStatus), "aktiv");
    // ExistsValue looks at the loaded rows and not at the cache, so the cached id does not exist
    // yet.
    EXPECT_FALSE(State().ExistsValue(sidDupsIndex1));
    EXPECT_EQ(StateRows(), QStringList{"359|alt"});

    State().EndUpdate(); // inner level: nothing written
    EXPECT_TRUE(State().CacheActive());
    EXPECT_EQ(StateRows(), QStringList{"359|alt"});
    State().EndUpdate();
    EXPECT_FALSE(State().CacheActive());
    // The outermost EndUpdate writes the cache. Id 359 already had a row, which keeps its place
    // with the new text, and 350 is appended after it.
    EXPECT_EQ(StateRows(), (QStringList{"359|aktiv", "350|3"}));
    EXPECT_TRUE(State().ExistsValue(sidDupsIndex1));

    // A surplus EndUpdate leaves the depth at 0 instead of going below it.
    State().EndUpdate(); // without BeginUpdate: nothing
    EXPECT_EQ(State().UpdateDepth(), 0);
}

TEST_F(StateStore, ClearCacheDiscardsPendingValues) {
    State().BeginUpdate();
    State().SetValueAsString(sidDuration, "01:00:00");
    // ClearCache drops the pending values while the level stays open, so the later EndUpdate has
    // nothing to write.
    State().ClearCache();
    EXPECT_EQ(State().GetValueAsString(sidDuration), "");
    State().EndUpdate();
    EXPECT_EQ(StateRows(), QStringList{});
}

TEST_F(StateStore, FailedFlushKeepsLevelAndCache) {
    // The trigger refuses only inserts of id 354, so of the two cached values the first could be
    // written and the second not.
    RunFileScript(ProjectFile(),
                  "CREATE TRIGGER fail_insert BEFORE INSERT ON PROJECTSTATE WHEN NEW.PSTVALUEID = 354 "
                  "BEGIN SELECT RAISE(ABORT, 'no room'); END;");
    State().BeginUpdate();
    State().SetValueAsString(sidDupCount, "1.234");
    State().SetValueAsString(sidHeadCount, "56");
    // The failed flush keeps depth 1 and both cached values, so another EndUpdate can retry.
    EXPECT_THROW(State().EndUpdate(), std::exception);
    EXPECT_EQ(State().UpdateDepth(), 1);
    EXPECT_EQ(State().GetValueAsString(sidHeadCount), "56");
    EXPECT_EQ(State().GetValueAsString(sidDupCount), "1.234");
    // The loaded rows hold no half-appended row.
    EXPECT_FALSE(State().ExistsValue(sidHeadCount));

    RunFileScript(ProjectFile(), "DROP TRIGGER fail_insert");
    // With the trigger dropped, the retried EndUpdate writes both values as one row each.
    State().EndUpdate();
    EXPECT_EQ(State().UpdateDepth(), 0);
    EXPECT_EQ(StateRows(), (QStringList{"353|1.234", "354|56"}));
}

TEST_F(StateStore, FailedDirectWriteLeavesLoadedRowsAsTheFile) {
    State().SetValueAsString(sidExportCount, "10");
    // The trigger refuses every update while inserts still pass.
    RunFileScript(ProjectFile(), "CREATE TRIGGER fail_update BEFORE UPDATE ON PROJECTSTATE "
                                 "BEGIN SELECT RAISE(ABORT, 'read only'); END;");
    EXPECT_THROW(State().SetValueAsString(sidExportCount, "20"), std::exception);
    // The read still gives the old text, as the file does.
    EXPECT_EQ(State().GetValueAsString(sidExportCount), "10");
    // The store is usable again: another id is inserted.
    State().SetValueAsString(sidExportStart, "12:00:00");
    EXPECT_EQ(StateRows(), (QStringList{"504|10", "505|12:00:00"}));
}

// The choices of a page go into the file together: a refusal of one value
// leaves none of them written, and the store shows what the file holds.
TEST_F(StateStore, ValuesWrittenTogetherReachTheFileWholeOrNotAtAll) {
    struct Case {
        const char *name;
        const char *script;
        bool refused;
        QStringList rows;
    };
    // Each case starts from a single row 353 alt. The refused case adds a trigger that rejects
    // inserting id 354, the second value of the page.
    const Case cases[] = {
        {"taken", "SELECT 1", false, {"353|1.234", "354|56"}},
        {"second value refused",
         "CREATE TRIGGER fail_insert BEFORE INSERT ON PROJECTSTATE WHEN NEW.PSTVALUEID = 354 "
         "BEGIN SELECT RAISE(ABORT, 'no room'); END;",
         true,
         {"353|alt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunFileScript(ProjectFile(),
                      "DELETE FROM PROJECTSTATE; INSERT INTO PROJECTSTATE(PSTVALUEID, PSTVALUE) "
                      "VALUES (353, 'alt')");
        RunFileScript(ProjectFile(), c.script);
        // Reopening makes the store load the rows the scripts left.
        Reopen();
        const auto write = [this] {
            fProject.WriteStates([](TvtStateManager &aState) {
                aState.SetValueAsString(sidDupCount, "1.234");
                aState.SetValueAsString(sidHeadCount, "56");
            });
        };
        if (c.refused)
            EXPECT_THROW(write(), std::exception);
        else
            write();
        EXPECT_EQ(StateRows(), c.rows);
        // The store shows for id 353 what the file holds, which is alt after a refusal.
        EXPECT_EQ(State().GetValueAsString(sidDupCount), c.rows.front().section(u'|', 1));
        EXPECT_EQ(State().ExistsValue(sidHeadCount), !c.refused);
        // The trigger is dropped so the next case starts without it; IF EXISTS covers the case
        // that never made one.
        RunFileScript(ProjectFile(), "DROP TRIGGER IF EXISTS fail_insert");
    }
}

struct ElsewhereCase {
    const char *name;
    const char *script; // run on the file by another connection after the store loaded its rows
};

// Another writer changed the table after the store loaded it: the write goes
// by what the file holds, one row per id, never a second row beside the first.
const ElsewhereCase kElsewhereCases[] = {
    {"deleted", "DELETE FROM PROJECTSTATE"},
    {"added", "INSERT INTO PROJECTSTATE(PSTVALUEID, PSTVALUE) VALUES (356, 'fremd')"},
    {"added twice",
     "INSERT INTO PROJECTSTATE(PSTVALUEID, PSTVALUE) VALUES (356, 'x'), (550, 'y'), (356, 'z')"},
    {"changed", "UPDATE PROJECTSTATE SET PSTVALUE = 'fremd'"},
};

TEST_F(StateStore, WritesGoByTheRowsTheFileHoldsNow) {
    for (const ElsewhereCase &c : kElsewhereCases) {
        SCOPED_TRACE(c.name);
        RunFileScript(ProjectFile(), "DELETE FROM PROJECTSTATE");
        Reopen();
        // This first write creates the row that the other connection's script then deletes,
        // duplicates or changes.
        State().SetValueAsString(sidProtocolFile, "a.pdf");
        RunFileScript(ProjectFile(), QString::fromUtf8(c.script));
        State().SetValueAsString(sidProtocolFile, "b.pdf");
        State().SetValueAsString(sidStartedAt, "12:00:00 01.02.2026");
        const QStringList rows = StateRows();
        // Each id ends with exactly one row holding the latest text, whatever the script did; even
        // after two rows of 356 were added, the write leaves one.
        EXPECT_EQ(rows.filter(QRegularExpression("^550\\|")), QStringList{"550|b.pdf"});
        EXPECT_EQ(rows.filter(QRegularExpression("^356\\|")), QStringList{"356|12:00:00 01.02.2026"});
        EXPECT_EQ(State().GetValueAsString(sidProtocolFile), "b.pdf");
        // A reopened project reads the same value back from the file.
        Reopen();
        EXPECT_EQ(State().GetValueAsString(sidStartedAt), "12:00:00 01.02.2026");
    }
}

struct DurationCase {
    qint64 milliseconds;
    const char *text;
};

class SearchDuration : public testing::TestWithParam<DurationCase> {};

TEST_P(SearchDuration, CountsTotalHours) {
    // Hours are not wrapped at 24 and may run past two digits. Parts of a second are dropped, so
    // 999 ms is 00:00:00, and a negative time reads as zero. For example 3723000 ms is 3723 s,
    // which is 1 h, 2 min and 3 s.
    EXPECT_EQ(SearchDurationText(GetParam().milliseconds), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchDuration,
                         testing::Values(DurationCase{0, "00:00:00"}, DurationCase{999, "00:00:00"},
                                         DurationCase{3723000, "01:02:03"},
                                         DurationCase{(27 * 3600 + 3 * 60 + 5) * 1000LL, "27:03:05"},
                                         DurationCase{100 * 3600 * 1000LL, "100:00:00"},
                                         DurationCase{-5000, "00:00:00"}));

} // namespace
