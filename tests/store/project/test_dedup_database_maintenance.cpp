/*
 * Checks the project's import maintenance calls on a project file with two imports: whether it has
 * an import, removing an import by table and id or by name, moving an import's addresses, removing
 * addresses by postal code and recounting addresses. Each test starts from the project SetUp
 * creates, and Keys lists the import keys in row order so a test can read the file's state after a
 * call. Several tests pass SQL text as a name or id and check that it changes nothing, and the
 * last one checks the wait dialog's start and end around long statements.
 */
#include "project_test_support.h"

#include "datasets/sqlite_mem_dataset.h"
#include "messages/ade_message_server.h"

namespace {

class ProjectMaintenance : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        CreateTwoImportProject();
    }
    QStringList Keys() { return Rows("SELECT _VT_IMPORTKEY_ FROM TABLE01 ORDER BY _VT_ID_"); }
};

TEST_F(ProjectMaintenance, HasImportNeedsAddressTableAndAnImportRow) {
    EXPECT_TRUE(fProject.HasImport());
    // Rows deleted by a script on the file, outside the project's own calls, already make
    // HasImport false, and a closed project has none either.
    RunFileScript(ProjectFile(), "DELETE FROM IMPORTS");
    EXPECT_FALSE(fProject.HasImport());
    CloseProject();
    EXPECT_FALSE(fProject.HasImport());

    // IMPORTS rows without an address table do not count either.
    const QString other = fDir.filePath("ohne_adressen.sdb");
    // A fresh file name opens, and the IMPORTS row inserted next is not enough without an address
    // table.
    ASSERT_TRUE(fProject.OpenDatabase(other));
    RunFileScript(other, "INSERT INTO IMPORTS(IMPTABLEID) VALUES ('A')");
    EXPECT_FALSE(fProject.HasImport());
}

TEST_F(ProjectMaintenance, RemoveImportDeletesOnlyItsAddresses) {
    // Import 2's addresses go and import 1's keys K1 to K4 stay, while both IMPORTS rows remain.
    fProject.RemoveImport("TABLE01", "2");
    EXPECT_EQ(Keys(), (QStringList{"K1", "K2", "K3", "K4"}));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM IMPORTS"), "2") << "the IMPORTS row stays";
    // The id is a value, never SQL.
    fProject.RemoveImport("TABLE01", "1) OR (1=1");
    // The id text matched no import, so all four rows stay.
    EXPECT_EQ(Keys().size(), 4);
    // A table name carrying SQL throws instead of running, and both IMPORTS rows stay.
    EXPECT_THROW(fProject.RemoveImport("TABLE01]; DROP TABLE IMPORTS; --", "1"), std::exception);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM IMPORTS"), "2");
}

TEST_F(ProjectMaintenance, RemoveImportByNameDeletesImportAndAddresses) {
    TSQLiteMemDataset *imports = fProject.Imports();
    ASSERT_EQ(imports->RecordCount(), 2);
    // ALTBESTAND removes import 2, which the rollback test below reaches as Altbestand, so names
    // match without regard to case.
    fProject.RemoveImport("ALTBESTAND");
    EXPECT_EQ(Keys(), (QStringList{"K1", "K2", "K3", "K4"}));
    EXPECT_EQ(Rows("SELECT IMPID FROM IMPORTS"), QStringList{"1"});
    EXPECT_EQ(fProject.Imports()->RecordCount(), 1) << "the held list follows the file";

    // Two empty names are equal: import 1 has an empty name.
    fProject.RemoveImport("");
    // Removing the import with the empty name empties both the address table and IMPORTS.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TABLE01"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM IMPORTS"), "0");
}

TEST_F(ProjectMaintenance, RemoveImportByNameRollsBackTheFailingImport) {
    RunFileScript(ProjectFile(), "CREATE TRIGGER keep_import BEFORE DELETE ON IMPORTS WHEN OLD.IMPID = 2 "
                                 "BEGIN SELECT RAISE(ABORT, 'locked'); END;");
    // The trigger aborts deleting IMPID 2, and the throw brings back the addresses already
    // deleted, so an import's addresses and its IMPORTS row go together or not at all.
    EXPECT_THROW(fProject.RemoveImport("Altbestand"), std::exception);
    EXPECT_EQ(Keys().size(), 8) << "the addresses of the failing import are back";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM IMPORTS"), "2");
}

TEST_F(ProjectMaintenance, ChangeImportMovesAddressesOnly) {
    // Import 1 stays on table A with priority 2; import 2's four rows move to table A with
    // priority 3, while its IMPORTS row keeps B and 1.
    fProject.ChangeImport("TABLE01", "2", "A", 3);
    EXPECT_EQ(Rows("SELECT _VT_IMPORTID_, _VT_TABLEID_, _VT_PRIO_, COUNT(*) FROM TABLE01 GROUP BY 1, 2, 3"),
              (QStringList{"1|A|2|4", "2|A|3|4"}));
    EXPECT_EQ(Rows("SELECT IMPTABLEID, IMPPRIO FROM IMPORTS WHERE IMPID = 2"), QStringList{"B|1"});
    // The table id with SQL is stored as a value, so all eight rows remain.
    fProject.ChangeImport("TABLE01", "1", "B'); DELETE FROM TABLE01; --", 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TABLE01"), "8");
}

TEST_F(ProjectMaintenance, RemovePostalCodeKeepsZipCodesOfHigherPriorities) {
    // Priority 2 has 10115, 80331, 50667 and one row without zip code; of
    // priority 1, Berg (20095) has a zip code no priority-2 row has, Wolf none.
    fProject.RemovePostalCode(2);
    // Only A2 goes, reported as one deleted address.
    EXPECT_EQ(Keys(), (QStringList{"K1", "K2", "K3", "K4", "A1", "A3", "A4"}));
    EXPECT_EQ(GetMessageServer()->GetItem(0)->Caption(), "Es wurden 1 Adressen gelöscht");

    // Priority 3 rows do not exist: the zip list is empty, but rows without
    // zip code are never deleted.
    fProject.RemovePostalCode(3);
    // Five rows go and only K3 and A3 remain; the first message item holds the latest count.
    EXPECT_EQ(Keys(), (QStringList{"K3", "A3"}));
    EXPECT_EQ(GetMessageServer()->GetItem(0)->Caption(), "Es wurden 5 Adressen gelöscht");
}

TEST_F(ProjectMaintenance, UpdateRecordCountRecountsOnlyImportsWithAddresses) {
    // Leaves import 1 with two addresses and import 2 with none.
    RunFileScript(ProjectFile(), "DELETE FROM TABLE01 WHERE _VT_IMPORTKEY_ IN ('K1', 'K2');"
                                 "DELETE FROM TABLE01 WHERE _VT_IMPORTID_ = 2");
    fProject.UpdateRecordCount(1);
    fProject.UpdateRecordCount(2);
    // Import 1 is recounted to 2, while import 2, now without addresses, keeps its earlier count
    // of 4.
    EXPECT_EQ(Rows("SELECT IMPID, IMPRECORDCOUNT FROM IMPORTS ORDER BY IMPID"), (QStringList{"1|2", "2|4"}));
}

TEST_F(ProjectMaintenance, ClosedProjectDoesNothing) {
    // After closing, each call below returns without touching the file: all eight rows and both
    // table ids remain.
    CloseProject();
    fProject.RemoveImport("TABLE01", "1");
    fProject.RemoveImport("Altbestand");
    fProject.ChangeImport("TABLE01", "1", "B", 1);
    fProject.RemovePostalCode(2);
    fProject.UpdateRecordCount(1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TABLE01"), "8");
    EXPECT_EQ(Rows("SELECT IMPTABLEID FROM IMPORTS ORDER BY IMPID"), (QStringList{"A", "B"}));
}

TEST_F(ProjectMaintenance, LongStatementsRunInsideTheWaitDialog) {
    QStringList events;
    // The start handler returns true to let the statement go on; the end handler's null object
    // marks the end of the wait and is recorded as end-wait.
    fProject.SetOnStartCmd([&](TSQLite3CustomObj *) {
        events << "start";
        return true;
    });
    fProject.SetOnEndCmd([&](TSQLite3CustomObj *aObj) { events << (aObj ? "end" : "end-wait"); });
    fProject.RemoveImport("TABLE01", "2");
    ASSERT_FALSE(events.isEmpty());
    // Both a removal and a recount begin with a start and finish with the wait's end.
    EXPECT_EQ(events.first(), "start");
    EXPECT_EQ(events.last(), "end-wait");
    events.clear();
    fProject.UpdateRecordCount(1);
    EXPECT_EQ(events.first(), "start");
    EXPECT_EQ(events.last(), "end-wait");
}

} // namespace
