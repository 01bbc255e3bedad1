/*
 * Tests the maintenance of single imports in a project that has already been searched: deleting
 * one, changing its name, pool and priority, deleting its duplicates, and thinning out by zip
 * code. Fixture groups that span both imports show whether the head and member marks stay
 * consistent, which BrokenGroups checks. Injected triggers make each operation fail partway to
 * check that the file dump is unchanged. NetListIDs exports the project and reads back the ids
 * written.
 */
#include "results_project.h"

#include "datasets/sqlite_mem_dataset.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Deleting, re-prioritising and thinning out one import of a searched project
// (fixtures/results.sql: head 11 of import 2 has member 5 of import 1, head 4
// of import 1 has member 10 of import 2).
class ImportMaintenance : public ResultsProjectTest {
protected:
    void SetUp() override {
        ResultsProjectTest::SetUp();
        CreateResultsProject();
    }

    // The ids the net list export writes, in file order.
    QStringList NetListIDs() {
        // Exports with emAllWithoutDublicates and the internal id as first field, then reads the
        // file back, skipping the header line and stripping quotes.
        const QString file = fDir.filePath(QStringLiteral("netz.csv"));
        TDescriptorParser parser;
        parser.SetFilename(file);
        parser.SetFieldDelimiter(u';');
        parser.SetHasHeader(true);
        {
            // The stream lives in its own scope so it is closed before the file is read.
            std::unique_ptr<TExportStream> stream = CreateExportStream(file);
            stream->Open(parser.Descriptor());
            int counter = 0;
            EXPECT_TRUE(fProject.ExportData(stream.get(), -1, counter, TExportMode::emAllWithoutDublicates,
                                            uDedubDatabase::TExportField::efInternalID, -1, {}, 617));
            stream->Close();
        }
        QFile read(file);
        EXPECT_TRUE(read.open(QIODevice::ReadOnly));
        QStringList ids;
        const QStringList lines =
            QString::fromUtf8(read.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lines.size(); ++i)
            ids << lines[i].section(u';', 0, 0).remove(u'"');
        return ids;
    }
};

TEST_F(ImportMaintenance, DeletingAnImportClearsTheMarksItLeavesWithoutMeaning) {
    fProject.DeleteImport(2);
    // Only import 1 is left, and none of import 2's rows remains.
    EXPECT_EQ(Rows("SELECT IMPID FROM IMPORTS"), QStringList{"1"});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TABLE01 WHERE _VT_IMPORTID_ = 2"), "0");
    EXPECT_EQ(Scalar("PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(BrokenGroups(ProjectFile()).isEmpty())
        << BrokenGroups(ProjectFile()).join(u',').toStdString();
    // Row 5 lost its head 11, head 4 its only member 10; head 1 keeps its group.
    EXPECT_EQ(Rows("SELECT _VT_ID_, IFNULL(_VT_HASDUPLICATES_, 0), IFNULL(_VT_DUBHEADID_, 0) FROM TABLE01 "
                   "WHERE _VT_ID_ IN (1, 2, 4, 5) ORDER BY 1"),
              (QStringList{"1|1|0", "2|0|1", "4|0|0", "5|0|0"}));
    // The orphaned member and the former head are single addresses of pool A now.
    EXPECT_EQ(NetListIDs(), (QStringList{"1", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(fProject.Imports()->RecordCount(), 1) << "the held list follows the file";
}

TEST_F(ImportMaintenance, AFailureBetweenTheStatementsLeavesTheFileAsItWas) {
    struct Case {
        const char *name;
        const char *trigger;
        std::function<void(TDedupDatabase &)> run;
    };
    // Each case makes a different statement of an operation abort.
    const Case cases[] = {
        {"delete: the IMPORTS row last", "BEFORE DELETE ON IMPORTS",
         [](TDedupDatabase &aProject) { aProject.DeleteImport(2); }},
        {"delete: while clearing marks", "BEFORE UPDATE ON TABLE01",
         [](TDedupDatabase &aProject) { aProject.DeleteImport(2); }},
        {"change: the IMPORTS row", "BEFORE UPDATE ON IMPORTS",
         [](TDedupDatabase &aProject) { aProject.ChangeImport(2, "Neu", "A", 5); }},
        {"duplicates: while clearing head flags", "BEFORE UPDATE ON TABLE01",
         [](TDedupDatabase &aProject) { aProject.DeleteImportDuplicates(1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The trigger is added while the project is closed, and the one from the previous case is
        // dropped first.
        CloseProject();
        RunFileScript(ProjectFile(), QStringLiteral("DROP TRIGGER IF EXISTS fail; CREATE TRIGGER fail %1 "
                                                    "BEGIN SELECT RAISE(ABORT, 'injected'); END;")
                                         .arg(QLatin1String(c.trigger)));
        OpenProject();
        const QString before = FileDump(ProjectFile());
        EXPECT_THROW(c.run(fProject), std::exception);
        // The file dump is unchanged, so none of the statements that ran before the failure stayed
        // in the file.
        EXPECT_EQ(FileDump(ProjectFile()), before);
        // The held imports list also keeps both entries.
        EXPECT_EQ(fProject.Imports()->RecordCount(), 2);
    }
}

TEST_F(ImportMaintenance, ChangingAnImportMovesItsRowsAndItsEntryTogether) {
    // A name holding a quote and SQL is stored as given, and TABLE01 keeps all 12 rows.
    fProject.ChangeImport(2, "x'); DELETE FROM TABLE01; --", "A", 4);
    EXPECT_EQ(Rows("SELECT IMPIMPORTNAME, IMPTABLEID, IMPPRIO FROM IMPORTS WHERE IMPID = 2"),
              QStringList{"x'); DELETE FROM TABLE01; --|A|4"});
    // All rows of import 2 take the new pool and priority.
    EXPECT_EQ(Rows("SELECT DISTINCT _VT_TABLEID_, _VT_PRIO_ FROM TABLE01 WHERE _VT_IMPORTID_ = 2"),
              QStringList{"A|4"});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TABLE01"), "12");

    // Import 1 (priority -1) carries its rows' own priorities: a new pool keeps them.
    fProject.ChangeImport(1, "Kunden", "B", -1);
    EXPECT_EQ(
        Rows("SELECT _VT_TABLEID_, _VT_PRIO_, COUNT(*) FROM TABLE01 WHERE _VT_IMPORTID_ = 1 GROUP BY 1, 2"),
        (QStringList{"B|1|3", "B|2|4", "B|3|2"}));
}

TEST_F(ImportMaintenance, DeletingTheDuplicatesOfAnImportKeepsTheOtherGroupsWhole) {
    EXPECT_EQ(fProject.CountImportDuplicates(1), 4);
    EXPECT_EQ(fProject.CountImportDuplicates(2), 1);
    // Id -1 counts no duplicates.
    EXPECT_EQ(fProject.CountImportDuplicates(-1), 0);
    // The return value is the number of rows deleted, matching the count before.
    EXPECT_EQ(fProject.DeleteImportDuplicates(1), 4);
    EXPECT_EQ(Rows("SELECT _VT_ID_ FROM TABLE01 WHERE _VT_IMPORTID_ = 1 ORDER BY 1"),
              (QStringList{"1", "4", "6", "7", "8"}));
    // Heads 1 and 11 lost all their members; head 4 keeps member 10 of import 2.
    EXPECT_EQ(Rows("SELECT _VT_ID_ FROM TABLE01 WHERE _VT_HASDUPLICATES_ = 1"), QStringList{"4"});
    EXPECT_TRUE(BrokenGroups(ProjectFile()).isEmpty());
    // After deleting, import 1 counts no duplicates.
    EXPECT_EQ(fProject.CountImportDuplicates(1), 0);
}

TEST_F(ImportMaintenance, ThinningOutByZipCodeLeavesNoBrokenGroup) {
    // Head 11 (priority 1) then has a zip code no row of priority 2 or more has.
    RunFileScript(ProjectFile(), "UPDATE TABLE01 SET _VT_ZIPCODE_ = '99999' WHERE _VT_ID_ = 5");
    // Rows of priority 2 and up stay; head 11 is removed, and member 5 loses its head mark with
    // it.
    fProject.RemovePostalCode(2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TABLE01 WHERE _VT_ID_ = 11"), "0");
    EXPECT_TRUE(BrokenGroups(ProjectFile()).isEmpty())
        << BrokenGroups(ProjectFile()).join(u',').toStdString();
    EXPECT_EQ(Scalar("SELECT IFNULL(_VT_DUBHEADID_, 0) FROM TABLE01 WHERE _VT_ID_ = 5"), "0");
}

TEST_F(ImportMaintenance, ClosedProjectDoesNothing) {
    CloseProject();
    // With the project closed nothing throws, the counts are 0, and the file still has 12 rows and
    // both import names.
    fProject.DeleteImport(1);
    fProject.ChangeImport(1, "x", "B", 1);
    EXPECT_EQ(fProject.CountImportDuplicates(1), 0);
    EXPECT_EQ(fProject.DeleteImportDuplicates(1), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TABLE01"), "12");
    EXPECT_EQ(Rows("SELECT IMPIMPORTNAME FROM IMPORTS ORDER BY IMPID"),
              (QStringList{"Kunden", "Altbestand"}));
}

} // namespace
