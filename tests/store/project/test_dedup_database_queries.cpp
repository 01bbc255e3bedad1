/*
 * Tests the query side of an opened project: the cached imports list, per-import preview tables,
 * the field map, record search, emptying the project and log lines. Each test starts from a
 * project file holding two imports, created by SetUp. Results read through fProject are checked
 * against SQL run directly on the file with Scalar and Rows. Several tests then close the project
 * and check that the same calls return null, false or nothing.
 */
#include "project_test_support.h"

#include "datasets/sqlite_mem_dataset.h"
#include "messages/ade_message_server.h"
#include "project/vt_state_manager.h"

using SQLite3Datasets::TField;

namespace {

// "label" of every visible field in field order.
QStringList VisibleLabels(const TSQLiteMemDataset &aDataset) {
    // Joining name and label lets one comparison catch both a wrong set of visible columns and a
    // wrong caption.
    QStringList labels;
    for (TField *field : aDataset.VisibleFields())
        labels << field->FieldName() + u'=' + field->DisplayLabel();
    return labels;
}

QStringList ColumnValues(TSQLiteMemDataset &aDataset, const QString &aField) {
    QStringList values;
    // Runs the cursor from First to Eof, so it is left past the last record and a caller that
    // needs a position must move it again.
    for (aDataset.First(); !aDataset.Eof(); aDataset.Next())
        values << aDataset.FieldByName(aField).AsString();
    return values;
}

class ProjectQueries : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        // Called after the base SetUp, so every test finds imports 1 and 2 already in the file.
        CreateTwoImportProject();
    }
};

TEST_F(ProjectQueries, ImportsListIsPreparedForTheGrid) {
    TSQLiteMemDataset *imports = fProject.Imports();
    ASSERT_NE(imports, nullptr);
    // The same pointer on the second call shows the list is kept and not reloaded on each call.
    EXPECT_EQ(fProject.Imports(), imports) << "loaded once";
    EXPECT_EQ(imports->RecordCount(), 2);
    EXPECT_EQ(VisibleLabels(*imports),
              (QStringList{"IMPTABLEID=Speicherort", "IMPIMPORTDATE=Import am", "IMPPRIO=Prio",
                           "IMPRECORDCOUNT=Anzahl", "IMPIMPORTNAME=Importbezeichnung"}));
    EXPECT_EQ(imports->FieldByName("IMPTABLEID").DisplayWidth(), 10);
    // Grid texts of the first import.
    QStringList shown;
    for (int column = 0; column < imports->columnCount(); ++column)
        shown << imports->data(imports->index(0, column)).toString();
    // The import date column shows its stored float with a decimal comma, and the unnamed first
    // import shows an empty string.
    EXPECT_EQ(shown, (QStringList{"A", "45636,5", "2", "4", ""}));
    EXPECT_EQ(imports->data(imports->index(1, 4)).toString(), "Altbestand");
    EXPECT_EQ(imports->data(imports->index(1, 0)).toString(), "B");

    // The list writes back: the main window deletes imports through it.
    imports->Last();
    // Deleting through the dataset reaches the file, taking IMPORTS from 2 rows to 1.
    imports->Delete();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM IMPORTS"), "1");

    CloseProject();
    // Closing drops the held list, and LoadImports then fails and leaves its out parameter null.
    EXPECT_EQ(fProject.Imports(), nullptr);
    std::unique_ptr<TSQLiteMemDataset> other;
    EXPECT_FALSE(fProject.LoadImports(other));
    EXPECT_EQ(other, nullptr);
}

TEST_F(ProjectQueries, PreviewShowsTheColumnsMappedForTheImport) {
    auto preview = fProject.GetPreviewTable("1");
    ASSERT_NE(preview, nullptr);
    // Import 1 has four rows in the file.
    EXPECT_EQ(preview->RecordCount(), 4);
    EXPECT_EQ(VisibleLabels(*preview),
              (QStringList{"_VT_COMPANY1_=Firma 1", "_VT_FIRSTNAME_=Vorname", "_VT_LASTNAME_=Nachname",
                           "_VT_STREET1_=Strasse", "_VT_HNO_=Hausnummer", "_VT_ZIPCODE_=PLZ",
                           "KUNDENNR=Kundennummer"}));
    EXPECT_EQ(preview->FieldByName("_VT_STREET1_").DisplayWidth(), 20);
    // A zip code that is NULL stays NULL in the copy.
    preview->Locate("_VT_IMPORTKEY_", "K3");
    EXPECT_TRUE(preview->FieldByName("_VT_ZIPCODE_").IsNull());

    auto second = fProject.GetPreviewTable("2");
    ASSERT_NE(second, nullptr);
    // The same target column is captioned "Nachname" for import 1 and "Name" here, so captions
    // come from each import's own mapping.
    EXPECT_EQ(VisibleLabels(*second),
              (QStringList{"_VT_FIRSTNAME_=Vorname", "_VT_LASTNAME_=Name", "_VT_LOCATION1_=Ort"}));
    // The second preview lists its rows in key order A1 to A4.
    EXPECT_EQ(ColumnValues(*second, "_VT_IMPORTKEY_"), (QStringList{"A1", "A2", "A3", "A4"}));
}

TEST_F(ProjectQueries, PreviewIsLimitedAndTakesTheIdAsAValue) {
    // Adds 600 rows under import id 3 straight into the file, with a recursive CTE counting 1 to
    // 600.
    RunFileScript(ProjectFile(),
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                  "INSERT INTO TABLE01(_VT_IMPORTID_, _VT_LASTNAME_) SELECT 3, 'N' || i FROM n");
    // The preview stops at 500 of the 600 rows.
    EXPECT_EQ(fProject.GetPreviewTable("3")->RecordCount(), 500);
    // An unknown id gives an open, empty dataset rather than null.
    auto none = fProject.GetPreviewTable("99");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->Active());
    EXPECT_TRUE(none->IsEmpty());
    // An id is never part of the statement.
    EXPECT_TRUE(fProject.GetPreviewTable("1) OR (1=1")->IsEmpty());
    CloseProject();
    EXPECT_EQ(fProject.GetPreviewTable("1"), nullptr);
}

TEST_F(ProjectQueries, MapRowWithoutImportIdAppliesToEveryImport) {
    CloseProject();
    const QString old = fDir.filePath("alt.sdb");
    RunFileScript(old, FixtureScript("version_0.sql"));
    // The version 0 fixture is upgraded on open, and its map row carries no import id.
    ASSERT_TRUE(fProject.OpenDatabase(old));
    auto preview = fProject.GetPreviewTable("1");
    ASSERT_NE(preview, nullptr);
    // The map row without an import id still shows up in the preview of import 1.
    EXPECT_EQ(VisibleLabels(*preview), QStringList{"_VT_LASTNAME_=Name"});
}

TEST_F(ProjectQueries, FieldMapLines) {
    QStringList lines{"alt"};
    // The pre-filled "alt" is replaced, not appended to.
    fProject.LoadFieldMap(lines);
    // Entries of both imports are listed unmerged, so a target such as _VT_LASTNAME_ appears once
    // per import.
    EXPECT_EQ(lines, (QStringList{"_VT_COMPANY1_=Firma", "_VT_FIRSTNAME_=Vorname", "_VT_LASTNAME_=Name",
                                  "_VT_STREET1_=Strasse", "KUNDENNR=Kundennummer", "_VT_LASTNAME_=NAME",
                                  "_VT_FIRSTNAME_=VORNAME", "_VT_LOCATION1_=ORT", "_VT_ZIPCODE_=PLZ"}));
    CloseProject();
    fProject.LoadFieldMap(lines);
    // With the project closed, the list is cleared rather than left as it was.
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(ProjectQueries, SearchRecordMatchesValuesExactly) {
    // Empty criteria match all 8 rows of both imports.
    auto all = fProject.SearchRecord({});
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->RecordCount(), 8);
    // Each mapped column once, labelled.
    EXPECT_EQ(
        VisibleLabels(*all),
        (QStringList{"_VT_COMPANY1_=Firma 1", "_VT_FIRSTNAME_=Vorname", "_VT_LASTNAME_=Nachname",
                     "_VT_STREET1_=Strasse", "KUNDENNR=KUNDENNR", "_VT_LOCATION1_=Ort", "_VT_ZIPCODE_=PLZ"}));

    // Two criteria must both hold, and a value holding an apostrophe and an umlaut is matched as
    // it is.
    auto oneill = fProject.SearchRecord({{"_VT_LASTNAME_", "O'Neill"}, {"_VT_LOCATION1_", "München"}});
    ASSERT_NE(oneill, nullptr);
    EXPECT_EQ(ColumnValues(*oneill, "_VT_FIRSTNAME_"), (QStringList{"Eva", "Eva"}));

    // No match gives null, unlike the preview, which gives an empty dataset.
    EXPECT_EQ(fProject.SearchRecord({{"_VT_LASTNAME_", "Niemand"}}), nullptr);
    // A quoted injection text is matched literally and finds nothing.
    EXPECT_EQ(fProject.SearchRecord({{"_VT_LASTNAME_", "x' OR '1'='1"}}), nullptr);
    // A trailing blank is part of the value.
    EXPECT_EQ(fProject.SearchRecord({{"_VT_LASTNAME_", "Wolf "}}), nullptr);
    // A column the table lacks makes the search throw.
    EXPECT_THROW(fProject.SearchRecord({{"KEINESPALTE", "x"}}), std::exception);
}

TEST_F(ProjectQueries, DeleteImportsEmptiesProjectAndThenMemory) {
    // Loading the list first lets the test check that the held list is emptied rather than
    // dropped.
    ASSERT_NE(fProject.Imports(), nullptr);
    fProject.DeleteImports();
    for (const char *table : {"TABLE01", "IMPORTS", "FIELDS", "PROJECTSTATE", "WORKINGSTEPSDONE"})
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), "0") << table;
    // VERSION keeps its row, and TABLE01 stays as a table with no rows.
    EXPECT_EQ(Scalar("SELECT VERNO FROM VERSION"), "12");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TABLE01'"), "1");

    EXPECT_TRUE(fProject.MappedFields()->IsEmpty());
    EXPECT_TRUE(fProject.Imports()->IsEmpty());
    EXPECT_FALSE(fProject.State()->ExistsValue(sidProjectName));
    // A value that is absent reads as an empty string.
    EXPECT_EQ(fProject.State()->GetValueAsString(sidProjectName), "");
    fProject.State()->SetValueAsString(sidProjectName, "neu");
    EXPECT_EQ(Rows("SELECT PSTVALUEID, PSTVALUE FROM PROJECTSTATE"), QStringList{"50|neu"});
    // The next search writes its figures as new rows.
    fProject.State()->BeginUpdate();
    fProject.State()->SetValueAsString(sidSearchStatus, cSearchDone);
    fProject.State()->SetValueAsString(sidProjectName, "neu");
    fProject.State()->EndUpdate();
    EXPECT_EQ(Rows("SELECT PSTVALUEID, PSTVALUE FROM PROJECTSTATE ORDER BY PSTID"),
              (QStringList{"50|neu", "359|durchgeführt"}));
    EXPECT_FALSE(fProject.HasImport());
    // With nothing left, a second call leaves the two state rows in place.
    fProject.DeleteImports(); // nothing to empty
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PROJECTSTATE"), "2");
}

TEST_F(ProjectQueries, FailedDeleteImportsLeavesFileAndMemoryAsTheyWere) {
    // The trigger makes every delete from WORKINGSTEPSDONE abort, so DeleteImports fails partway.
    RunFileScript(ProjectFile(), "CREATE TRIGGER keep_steps BEFORE DELETE ON WORKINGSTEPSDONE "
                                 "BEGIN SELECT RAISE(ABORT, 'steps locked'); END;");
    TSQLiteMemDataset *imports = fProject.Imports();
    EXPECT_THROW(fProject.DeleteImports(), std::exception);
    // TABLE01 still has all 8 rows, so the deletions that ran before the failure were undone with
    // it.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TABLE01"), "8");
    // The two values and the rules of the keys, recorded when it was opened.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PROJECTSTATE"), "4");
    // Memory is untouched as well: same list pointer, same counts, same project name.
    EXPECT_EQ(fProject.Imports(), imports);
    EXPECT_EQ(imports->RecordCount(), 2);
    EXPECT_EQ(fProject.MappedFields()->RecordCount(), 9);
    EXPECT_EQ(fProject.State()->GetValueAsString(sidProjectName), "Kundenabgleich");
    // The loaded rows still match the file: an update finds its row.
    fProject.State()->SetValueAsString(sidProjectName, "umbenannt");
    EXPECT_EQ(Scalar("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = 50"), "umbenannt");
}

TEST_F(ProjectQueries, LogMessageAddsOrRewritesALine) {
    TADEMessageData *line = TDedupDatabase::LogMessage("Import gestartet");
    ASSERT_NE(line, nullptr);
    // A new line goes to the message server, here as its first item.
    EXPECT_EQ(GetMessageServer()->GetItem(0), line);
    // Passing an existing line rewrites its caption and returns that same pointer.
    EXPECT_EQ(TDedupDatabase::LogMessage("Import beendet", line), line);
    EXPECT_EQ(line->Caption(), "Import beendet");
    // Importing from a project file the test never created returns false.
    EXPECT_FALSE(fProject.ImportFromProject("anderes.sdb"));
}

} // namespace
