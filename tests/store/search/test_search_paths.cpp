// ctest-labels: threads
// The search over the rows held in memory against the search through the sort
// database: on the same list both must write the same marks and pass counts,
// report the same progress and log the same lines.

#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "project_test_support.h"
#include "settings/vetak_thresholds.h"

#include "messages/ade_message_data.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A dense list from few names, streets and places, so that the windows meet
// many near-duplicates; names and streets also written decomposed; phone and e-mail keys shared among rows in
// other casing and with blanks and control characters around them; priorities 1-3 and none; pools A and B;
// some empty and missing values.
const char *const cRows = R"SQL(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000),
h(i, x) AS (SELECT i, (i * 2654435761) % 4294967296 FROM n)
INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_SEXCODE_, _VT_FIRSTNAME_, _VT_LASTNAME_,
  _VT_COMPANY_, _VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, _VT_COUNTRY_, _VT_INTPHONE_, _VT_INTEMAIL_)
SELECT i, CASE WHEN x % 7 = 0 THEN 'B' ELSE 'A' END,
  CASE x % 5 WHEN 0 THEN NULL WHEN 1 THEN 1 WHEN 2 THEN 3 ELSE 2 END,
  CASE WHEN x % 2 = 0 THEN 'Herr' ELSE 'Frau' END,
  substr('Hans  Anna  Jürgen Käthe Peter Björn ', 1 + 6 * (x / 3 % 6), 6),
  CASE x / 11 % 10 WHEN 0 THEN 'Müller' WHEN 1 THEN 'Mueller' WHEN 2 THEN 'Schmidt' WHEN 3 THEN 'Schmitt'
    WHEN 4 THEN 'Meyer' WHEN 5 THEN 'Maier' WHEN 6 THEN 'Łukasik' WHEN 7 THEN ''
    WHEN 8 THEN 'Mu' || char(776) || 'ller' ELSE NULL END,
  CASE x / 13 % 6 WHEN 0 THEN 'Bäckerei Müller GmbH' WHEN 1 THEN 'Baeckerei Mueller GmbH'
    WHEN 2 THEN 'Elektro Schmidt KG' ELSE '' END,
  CASE x / 17 % 7 WHEN 0 THEN 'Hauptstraße' WHEN 1 THEN 'Hauptstr.' WHEN 2 THEN 'Bahnhofstraße'
    WHEN 3 THEN 'Am Markt' WHEN 4 THEN 'Mühlenweg' WHEN 5 THEN 'Mu' || char(776) || 'hlenweg' ELSE 'Č-Weg' END,
  CAST(1 + x / 19 % 12 AS TEXT) || CASE WHEN x % 9 = 0 THEN 'a' ELSE '' END,
  CASE x / 23 % 4 WHEN 0 THEN '10115' WHEN 1 THEN '10117' WHEN 2 THEN '80331' ELSE NULL END,
  CASE x / 23 % 4 WHEN 2 THEN 'München' WHEN 3 THEN 'MÜNCHEN' ELSE 'Berlin' END, 'DEU',
  CASE x % 7 WHEN 0 THEN '' WHEN 1 THEN ' 030' || (x / 29 % 400) WHEN 2 THEN '030' || (x / 29 % 400) || ' '
    WHEN 3 THEN char(9) || '030' || (x / 29 % 400) WHEN 4 THEN ' 030' || (x / 29 % 400) || char(1)
    WHEN 5 THEN ' ' || char(9) || ' ' ELSE '030' || (x / 29 % 400) END,
  CASE WHEN x % 4 = 0 THEN NULL WHEN x % 4 = 1 THEN 'Kunde' || (x / 31 % 500) || '@Beispiel.de'
    ELSE 'kunde' || (x / 31 % 500) || '@beispiel.DE' END
FROM h;
)SQL";

// Runs the duplicate search twice over one generated list of 3000 rows and requires identical
// outcomes for each of three address modes. One run sorts through the sort database and the other
// works over the rows held in memory. TRun collects one run's outcome: the result columns of every
// row in id order, nine project state values, each progress call as action, position, maximum and
// duplicate count, and the caption of each logged line. Search resets the result columns before
// each run, so the second run of a mode does not start from the first run's marks.
struct TRun {
    QStringList marks, states, calls, lines;
};

class SearchPathsTest : public ProjectFileTest {
protected:
    // Only aSortInDatabase differs between the two runs of a mode; every other setting is the
    // same, so any difference in the outcome comes from the search path.
    TRun Search(bool aSortInDatabase, TAddressDeDUBMode aMode) {
        TRun run;
        fProject.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
        fProject.SetAddressMode(aMode);
        fProject.SetUsePhone(true);
        fProject.SetUseEMail(true);
        fProject.SetSearchEnv(25);
        fProject.SetWindowCount(10);
        fProject.SetSortInDatabase(aSortInDatabase);
        // Clears the five result columns a search writes, so every run starts from unmarked rows,
        // including the second run of a mode and the runs of later modes.
        fProject.Execute(
            QStringLiteral("UPDATE TABLE01 SET _VT_HASDUPLICATES_ = NULL, _VT_DUBHEADID_ = NULL, "
                           "_VT_SIMVALUE_ = NULL, _VT_ADDRESSMODE_ = NULL, _VT_DUBBYINDEX_ = NULL"));
        TvetakThresholds matrices;
        // The callback records every call in order, but a caption only when aLine is not null, so
        // calls and lines are compared as separate lists.
        EXPECT_TRUE(
            fProject.RunDedup(*matrices.ThresholdsByID(-2), [&](TDedupAction aAction, int aPos, int aMax,
                                                                int aDups, TADEMessageData *aLine) {
                run.calls << QStringLiteral("%1 %2 %3 %4").arg(int(aAction)).arg(aPos).arg(aMax).arg(aDups);
                if (aLine)
                    run.lines << aLine->Caption();
                return true;
            }));
        // Ordering by _VT_ID_ makes the two lists comparable row for row, whatever order each path
        // writes the rows in.
        run.marks = Rows(QStringLiteral("SELECT _VT_ID_, _VT_HASDUPLICATES_, _VT_DUBHEADID_, _VT_SIMVALUE_, "
                                        "_VT_ADDRESSMODE_, _VT_DUBBYINDEX_ FROM TABLE01 ORDER BY _VT_ID_"));
        // The nine state ids are read as strings after the search, so both the counters and the
        // status are compared exactly.
        for (int id : {sidDupsIndex1, sidDupsIndex2, sidDupsIndex3, sidDupsPhone, sidDupsEMail, sidHeadCount,
                       sidDupCount, sidAddressCount, sidSearchStatus})
            run.states << fProject.State()->GetValueAsString(id);
        return run;
    }
};

TEST_F(SearchPathsTest, RowsInMemoryGiveWhatTheSortDatabaseGives) {
    // The project is opened and closed once so its file exists. TABLE01 is then created and filled
    // through the file directly, and the project is opened again to search it.
    OpenProject();
    CloseProject();
    CreateTable01(ProjectFile());
    RunFileScript(ProjectFile(), QString::fromUtf8(cRows));
    OpenProject();
    for (const TAddressDeDUBMode mode :
         {TAddressDeDUBMode::admCompanyCustomer, TAddressDeDUBMode::admLastnameCompany,
          TAddressDeDUBMode::admLastnameOnly}) {
        // The mode number labels any failure, so a mismatch shows which of the three modes it came
        // from.
        SCOPED_TRACE(int(mode));
        // The sort-database run comes first; its outcome is the reference that the in-memory run
        // must match.
        const TRun plain = Search(true, mode);
        const TRun held = Search(false, mode);
        // More than 100 rows must contain this column pattern, so two runs that both mark nothing
        // cannot pass the equality checks below.
        EXPECT_GT(plain.marks.filter(QStringLiteral("|1|0|0|0|0")).size(), 100);
        EXPECT_EQ(held.marks, plain.marks);
        EXPECT_EQ(held.states, plain.states);
        EXPECT_EQ(held.calls, plain.calls);
        EXPECT_EQ(held.lines, plain.lines);
        // Neither path leaves the sort database file behind; this is checked after both runs of
        // each mode.
        EXPECT_FALSE(QFile::exists(fProject.SortDatabaseFile()));
    }
}

} // namespace
