/*
 * Tests creating, opening and upgrading project files. A fresh file is compared statement by
 * statement with kNewProjectSchema, and fixture scripts build older files that opening must raise
 * to version 12. Triggers added through a second connection make chosen writes fail. They check
 * that a failed upgrade step leaves the file at the last version written and that the next open
 * resumes from there. Further tests cover the run settings reset on open, the row AddStep writes,
 * and close or open failing.
 */
#include "project_test_support.h"

#include "datasets/sqlite_mem_dataset.h"
#include "project/vt_state_manager.h"
#include "text/german_format.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The creation statements of a project file, as the file format defines them.
const QStringList kNewProjectSchema{
    "CREATE TABLE ADDRESSCHECK(ACHID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ACHCHECKNAME NVARCHAR(255) "
    "NOT "
    "NULL, ACHADDRESSID INTEGER NOT NULL, ACHSTREET1 NVARCHAR(255) NULL, ACHHNO NVARCHAR(255) NULL, "
    "ACHSTREET2 "
    "NVARCHAR(255) NULL, ACHSTREET3 NVARCHAR(255) NULL, ACHZIPCODE NVARCHAR(255) NULL, ACHLOCATION1 "
    "NVARCHAR(255) NULL, ACHLOCATION2 NVARCHAR(255) NULL, ACHLOCATION3 NVARCHAR(255) NULL, ACHCOUNTRY "
    "NVARCHAR(255) NULL, ACHLONGITUDE FLOAT NULL, ACHLATITUDE FLOAT NULL, ACHPROBABILITY FLOAT NULL, "
    "ACHSTATUS "
    "NVARCHAR(255) NULL)",
    "CREATE TABLE CONFIG(CFGID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, CFGPROJECTID INTEGER NOT NULL, "
    "CFGSECTION NVARCHAR(255) NULL, CFGNAME NVARCHAR(255) NOT NULL, CFGVALUE NVARCHAR(255) NOT NULL)",
    "CREATE TABLE FIELDS(FLDID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, FLDPROJECTID INTEGER NOT NULL, "
    "FLDIMPORTID INTEGER NOT NULL, FLDTABLENAME NVARCHAR(255) NOT NULL, FLDNAME NVARCHAR(255) NOT NULL, "
    "FLDMAPTO "
    "NVARCHAR(255), FLDDISPLAYLABEL NVARCHAR(255))",
    // SQLite keeps the added column inside the statement text.
    "CREATE TABLE IMPORTS(IMPID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IMPPROJECTID INTEGER NULL, "
    "IMPTABLEID NVARCHAR(255) NULL, IMPTABLENAME NVARCHAR(255) NULL, IMPIMPORTDATE FLOAT NULL, IMPFILENAME "
    "NVARCHAR(255) NULL, IMPPRIO INTEGER NULL,IMPRECORDCOUNT INTEGER NULL,IMPCANCELED INTEGER NULL, "
    "[IMPIMPORTNAME] NVARCHAR(255) NULL)",
    "CREATE TABLE PROJECTSTATE(PSTID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, PSTVALUEID INTEGER NOT "
    "NULL, "
    "PSTVALUE NVARCHAR(255) NULL)",
    "CREATE TABLE VERSION(VERID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, VERNO INTEGER NOT NULL, VERNAME "
    "NVARCHAR(255) NOT NULL)",
    "CREATE TABLE WORKINGSTEPSDONE(WSDID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, WSDTYPE VARCHAR(255) "
    "NOT "
    "NULL, WSDSTEP INTEGER NOT NULL, WSDSORT INTEGER NULL, WSDRECORDID INTEGER NULL, WSDNAME VARCHAR(255) "
    "NOT "
    "NULL, WSDDATE DATETIME NULL, WSDDURATION TIME NULL, WSDCOUNT INTEGER NULL, WSDSTEPSDETAILS TEXT NULL)",
    "CREATE INDEX ACHADDRESSID ON ADDRESSCHECK(ACHCHECKNAME, ACHADDRESSID)",
};

// Sorting by type descending puts tables before the index, then by name, matching the order of
// kNewProjectSchema; SQLite's internal tables are left out.
const QString kSchemaQuery =
    QStringLiteral("SELECT sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type DESC, name");

// Declared type of every column of a table, "NAME TYPE" in column order.
QStringList ColumnTypes(const QString &aFile, const QString &aTable) {
    QStringList result;
    for (const QString &row :
         FileRows(aFile, QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(aTable)))
        result << row.section(u'|', 0, 0) + u' ' + row.section(u'|', 1, 1);
    return result;
}

// No extra setup: each test prepares or opens the file itself.
class ProjectSchema : public ProjectFileTest {};

TEST_F(ProjectSchema, NewProjectHasExactlyTheCurrentSchema) {
    OpenProject();
    // An exact match, so any extra table, column or index fails the test.
    EXPECT_EQ(Rows(kSchemaQuery), kNewProjectSchema);
    EXPECT_EQ(Rows("SELECT VERNO, VERNAME FROM VERSION"), QStringList{"12|1.0 20120309"});
    // A new file gets a page size of 16384.
    EXPECT_EQ(Scalar("PRAGMA page_size"), "16384");
    EXPECT_EQ(fProject.Filename(), ProjectFile());
    ASSERT_NE(fProject.State(), nullptr);
    ASSERT_NE(fProject.MappedFields(), nullptr);
}

TEST_F(ProjectSchema, CurrentProjectOpensWithoutAnyChange) {
    OpenProject();
    CloseProject();
    // schema_version rises with every schema change; it is read here to compare against after the
    // triggers are added.
    const QString schemaVersion = Scalar("PRAGMA schema_version");
    // Any write to VERSION would now fail the open.
    RunFileScript(ProjectFile(), "CREATE TRIGGER no_version_write BEFORE UPDATE ON VERSION "
                                 "BEGIN SELECT RAISE(ABORT, 'VERSION written'); END;"
                                 "CREATE TRIGGER no_version_insert BEFORE INSERT ON VERSION "
                                 "BEGIN SELECT RAISE(ABORT, 'VERSION written'); END;");
    const QString withTriggers = Scalar("PRAGMA schema_version");
    // Adding the triggers moved the counter, proving it tracks changes to this file.
    ASSERT_NE(withTriggers, schemaVersion);
    OpenProject();
    CloseProject();
    // An unchanged counter means the open ran no DDL, and the triggers mean it wrote nothing to
    // VERSION.
    EXPECT_EQ(Scalar("PRAGMA schema_version"), withTriggers) << "opening ran DDL";
}

TEST_F(ProjectSchema, VersionZeroGetsOnlyMissingColumnsAsTexts) {
    RunFileScript(ProjectFile(), FixtureScript("version_0.sql"));
    // The old page size is recorded to check the upgrade keeps it.
    const QString pageSize = Scalar("PRAGMA page_size");
    OpenProject();
    EXPECT_EQ(Scalar("SELECT VERNO FROM VERSION"), "12");
    // One VERSION row: the upgrade updates the number and adds no row.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VERSION"), "1");
    EXPECT_EQ(Scalar("PRAGMA page_size"), pageSize);

    const QStringList table01 = ColumnTypes(ProjectFile(), "TABLE01");
    // Present before: kept once, with their old spelling.
    EXPECT_EQ(table01.filter("_VT_INTSEXCODE_", Qt::CaseInsensitive), QStringList{"_VT_INTSEXCODE_ INTEGER"});
    // The case-insensitive filter finds one column, so the lower-case old name was kept and not
    // added again in upper case.
    EXPECT_EQ(table01.filter("_VT_GEOLATITUDE_", Qt::CaseInsensitive), QStringList{"_vt_geolatitude_ FLOAT"});
    for (const char *column :
         {"_VT_TITLE_ NVARCHAR(255)", "_VT_INTETHNO_ NVARCHAR(255)", "_VT_INTAVGBYear_ INTEGER",
          "_VT_INTADDRSTATUS_ NVARCHAR(255)", "_VT_GEOLONGTITUDE_ FLOAT", "_VT_INTKTSTATUS_ NVARCHAR(255)",
          "_VT_DUBBYINDEX_ INTEGER", "_VT_IMPCOUNTRY_ NVARCHAR(255)", "_VT_INTCOUNTRY_ NVARCHAR(255)"})
        EXPECT_TRUE(table01.contains(QString::fromUtf8(column))) << column;
    // Every fixed column of an import-created table is there after the upgrade.
    for (const QString &fixed : TDedupDatabase::Table01FixedColumns()) {
        const QString name = fixed.section(u' ', 0, 0);
        EXPECT_EQ(
            table01.filter(QRegularExpression("^" + name + " ", QRegularExpression::CaseInsensitiveOption))
                .size(),
            1)
            << name.toStdString();
    }
    // Step 8 copied the values as imported.
    EXPECT_EQ(Rows("SELECT _VT_IMPCOMPANY1_, _VT_IMPSEXCODE_, _VT_IMPHNO_, _VT_IMPZIPCODE_, _VT_IMPCOUNTRY_ "
                   "FROM TABLE01 ORDER BY _VT_ID_"),
              (QStringList{"Alt AG|Herr|5a|01067|Deutschland", "<null>|Frau|6|04109|<null>"}));
    // mid(5) skips the first five columns; the last two are the ones the map needs.
    EXPECT_EQ(ColumnTypes(ProjectFile(), "FIELDS").mid(5),
              (QStringList{"FLDIMPORTID INTEGER", "FLDDISPLAYLABEL NVARCHAR(255)"}));
    EXPECT_TRUE(ColumnTypes(ProjectFile(), "IMPORTS").contains("IMPIMPORTNAME NVARCHAR(255)"));
    EXPECT_TRUE(ColumnTypes(ProjectFile(), "WORKINGSTEPSDONE").contains("WSDRECORDID INTEGER"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ADDRESSCHECK'"), "1");

    // A title reads back as the text it is.
    RunFileScript(ProjectFile(), "UPDATE TABLE01 SET _VT_TITLE_ = 'Dr.' WHERE _VT_ID_ = 1");
    auto titles = fProject.RunQuery("SELECT _VT_TITLE_ FROM TABLE01 ORDER BY _VT_ID_");
    EXPECT_EQ(titles->Fields(0).AsString(), "Dr.");
}

TEST_F(ProjectSchema, VersionSixAddsMissingStepSixColumnsAndMovesOn) {
    // The version 6 fixture already has the columns of steps 1 to 5.
    RunFileScript(ProjectFile(), FixtureScript("version_6.sql"));
    OpenProject();
    const QStringList table01 = ColumnTypes(ProjectFile(), "TABLE01");
    EXPECT_EQ(table01.filter("GEOLATITUDE").size(), 1);
    for (const char *column : {"_VT_INTGEOSTATUS_ NVARCHAR(255)", "_VT_GEOLONGTITUDE_ FLOAT",
                               "_VT_INTKTSTATUS_ NVARCHAR(255)", "_VT_ADDRESSMODE_ INTEGER"})
        EXPECT_TRUE(table01.contains(QString::fromUtf8(column))) << column;
    // Steps 1 to 5 were done already: nothing of them is added again.
    EXPECT_EQ(table01.filter("_VT_TITLE_").size(), 1);
    EXPECT_EQ(Rows("SELECT VERNO FROM VERSION"), QStringList{"12"});
    // The old title was copied into _VT_IMPTITLE_, and the existing latitude value is untouched.
    EXPECT_EQ(Rows("SELECT _VT_IMPTITLE_, _VT_GEOLATITUDE_ FROM TABLE01"), QStringList{"Dr.|51.05"});
}

TEST_F(ProjectSchema, VersionOneWithoutAddressTableGetsCurrentFieldMap) {
    RunFileScript(ProjectFile(), FixtureScript("version_1_without_table01.sql"));
    OpenProject();
    // The file had no TABLE01, and the upgrade does not create one.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TABLE01'"), "0");
    EXPECT_EQ(Scalar("SELECT VERNO FROM VERSION"), "12");
    // The map can take the columns every import writes.
    EXPECT_EQ(ColumnTypes(ProjectFile(), "FIELDS").mid(5),
              (QStringList{"FLDIMPORTID INTEGER", "FLDDISPLAYLABEL NVARCHAR(255)"}));
    // The old project name is still read after the upgrade.
    EXPECT_EQ(fProject.State()->GetValueAsString(sidProjectName), "Erstprojekt");
    // Each table the old file lacked now exists once.
    for (const char *table : {"CONFIG", "IMPORTS", "WORKINGSTEPSDONE", "ADDRESSCHECK"})
        EXPECT_EQ(
            FileScalar(ProjectFile(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'")
                                          .arg(QLatin1String(table))),
            "1")
            << table;
}

TEST_F(ProjectSchema, LowerCaseTablesCountAsPresent) {
    RunFileScript(ProjectFile(), FixtureScript("version_10_lower_case.sql"));
    OpenProject();
    // Exactly three names match, so none of the lower-case tables was created a second time.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_master WHERE lower(name) IN ('imports', 'version', "
                     "'workingstepsdone')"),
              "3");
    EXPECT_EQ(Scalar("SELECT VERNO FROM version"), "12");
    EXPECT_TRUE(ColumnTypes(ProjectFile(), "imports").contains("IMPIMPORTNAME NVARCHAR(255)"));
    EXPECT_TRUE(ColumnTypes(ProjectFile(), "workingstepsdone").contains("WSDRECORDID INTEGER"));
    // The existing import row is kept.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM imports"), "1");
}

TEST_F(ProjectSchema, InterruptedUpgradeResumesFromLastVersionWritten) {
    RunFileScript(ProjectFile(), FixtureScript("version_0.sql"));
    // The failure strikes when step 8 writes its number, after its columns and copy.
    RunFileScript(ProjectFile(), "CREATE TRIGGER fail_step_8 BEFORE UPDATE ON VERSION WHEN NEW.VERNO = 8 "
                                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    // The failed open leaves the project disconnected and with no state.
    EXPECT_THROW(fProject.OpenDatabase(ProjectFile()), std::exception);
    EXPECT_FALSE(fProject.Connected());
    EXPECT_EQ(fProject.State(), nullptr);
    // VERNO stays at 7: the steps up to 7 were kept even though the open failed.
    EXPECT_EQ(Scalar("SELECT VERNO FROM VERSION"), "7");
    // Step 8 left nothing half done.
    EXPECT_TRUE(ColumnTypes(ProjectFile(), "TABLE01").filter("_VT_IMPCOMPANY1_").isEmpty());
    EXPECT_TRUE(ColumnTypes(ProjectFile(), "TABLE01").contains("_VT_DUBBYINDEX_ INTEGER"));

    RunFileScript(ProjectFile(), "DROP TRIGGER fail_step_8");
    // With the trigger gone, opening goes on from 7 to 12 without adding the earlier column twice.
    OpenProject();
    EXPECT_EQ(Scalar("SELECT VERNO FROM VERSION"), "12");
    EXPECT_EQ(Rows("SELECT _VT_IMPCOMPANY1_ FROM TABLE01 WHERE _VT_ID_ = 1"), QStringList{"Alt AG"});
    EXPECT_EQ(ColumnTypes(ProjectFile(), "TABLE01").filter("_VT_DUBBYINDEX_").size(), 1);
}

TEST_F(ProjectSchema, CancelledCopyOfStepEightFailsOpenAndResumesLater) {
    RunFileScript(ProjectFile(), FixtureScript("version_0.sql"));
    // 20000 rows make the copy long enough to reach a progress call.
    RunFileScript(ProjectFile(),
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                  "INSERT INTO TABLE01(_VT_IMPORTID_, _VT_LASTNAME_) SELECT 1, 'N' || i FROM n");
    // The check of the file at opening (a query) goes on; the long copy (run
    // on the connection) is cancelled at its first progress call.
    int progressCalls = 0;
    // Work run on other objects goes on; the first call for the connection itself returns false,
    // which cancels it.
    fProject.SetOnProgressCmd([&](TSQLite3CustomObj *aRunning) {
        if (aRunning != &fProject.Connection())
            return true;
        ++progressCalls;
        return false;
    });
    // The cancelled open throws with the text "interrupted".
    EXPECT_EQ(ThrownMessage<std::exception>([&] { fProject.OpenDatabase(ProjectFile()); }), "interrupted");
    // One call: the first false stops the work.
    EXPECT_EQ(progressCalls, 1);
    EXPECT_FALSE(fProject.Connected());
    EXPECT_EQ(Scalar("SELECT VERNO FROM VERSION"), "7");
    EXPECT_TRUE(ColumnTypes(ProjectFile(), "TABLE01").filter("_VT_IMPLASTNAME_").isEmpty());

    fProject.SetOnProgressCmd({});
    OpenProject();
    EXPECT_EQ(Scalar("SELECT VERNO FROM VERSION"), "12");
    // The 20000 added rows plus the fixture's 2 rows were all copied on the second open.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TABLE01 WHERE _VT_IMPLASTNAME_ = _VT_LASTNAME_"), "20002");
}

TEST_F(ProjectSchema, OpenResetsRunSettingsAndCreatesFolders) {
    // Non-default values are set before opening, to see which ones the open resets.
    fProject.SetAddressMode(TAddressDeDUBMode::admLastnameOnly);
    fProject.SetUseIndex2(false);
    fProject.SetUsePhone(true);
    fProject.SetUseEMail(true);
    fProject.SetUsePhonetik(true);
    fProject.SetCanceled(true);
    fProject.SetWindowCount(4);
    const QString nested = fDir.filePath("a/b/c/neu.sdb");
    // The missing folders a/b/c are created with the file.
    ASSERT_TRUE(fProject.OpenDatabase(nested));
    EXPECT_TRUE(QFileInfo::exists(nested));
    EXPECT_EQ(fProject.AddressMode(), TAddressDeDUBMode::admCompanyCustomer);
    EXPECT_TRUE(fProject.UseIndex1() && fProject.UseIndex2() && fProject.UseIndex3());
    EXPECT_FALSE(fProject.UsePhone() || fProject.UseEMail() || fProject.UsePhonetik() || fProject.Canceled());
    // WindowCount is the only one of these settings that keeps its value across the open.
    EXPECT_EQ(fProject.WindowCount(), 4) << "kept across projects";
    // SearchEnv is 25 and DefaultPrio is 2 after the open.
    EXPECT_EQ(fProject.SearchEnv(), 25);
    EXPECT_EQ(fProject.DefaultPrio(), 2);
}

TEST_F(ProjectSchema, AddStepWritesOneWorkingStep) {
    OpenProject();
    const QString details = "{\"EmptyLines\":" + QString(300, u'1') + "}"; // longer than 255 characters
    // The step's time lies between these two, to the second it is written in.
    const QDateTime from = QDateTime::currentDateTime().addMSecs(-999);
    // The step is 0, the count 1234, the record id 7, and the duration 2 seconds as a fraction of
    // a day.
    fProject.AddStep("IMPORTOVERVIEW", "Importübersicht", 0, 1234, 7, 2.0 / 86400.0, details);
    const QDateTime to = QDateTime::currentDateTime();
    const QStringList rows =
        Rows("SELECT WSDTYPE, WSDNAME, WSDSTEP, WSDSORT, WSDRECORDID, WSDDURATION, WSDCOUNT, "
             "WSDSTEPSDETAILS FROM WORKINGSTEPSDONE");
    ASSERT_EQ(rows.size(), 1);
    // The sort column stays NULL, the duration is stored as text with a decimal comma, and the
    // details are stored whole despite their length.
    EXPECT_EQ(rows[0], "IMPORTOVERVIEW|Importübersicht|0|<null>|7|0,0000231481481481481|1234|" + details);
    const QDateTime written =
        QDateTime::fromString(Scalar("SELECT WSDDATE FROM WORKINGSTEPSDONE"), "dd.MM.yyyy HH:mm:ss");
    ASSERT_TRUE(written.isValid());
    EXPECT_TRUE(from <= written && written <= to) << written.toString(Qt::ISODate).toStdString();
}

TEST_F(ProjectSchema, CloseWritesPendingStateAndAlwaysCompletes) {
    OpenProject();
    // BeginUpdate is never matched by EndUpdate, yet close still writes the pending value.
    fProject.State()->BeginUpdate();
    fProject.State()->SetValueAsString(sidSearchStatus, cSearchActive);
    CloseProject();
    EXPECT_FALSE(fProject.Connected());
    EXPECT_EQ(Scalar("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = 359"), "aktiv");

    // A state write that fails at close is reported, but only after the
    // project was closed.
    OpenProject();
    // The trigger makes every insert into PROJECTSTATE abort, so the pending write fails at close.
    RunFileScript(ProjectFile(), "CREATE TRIGGER fail_state BEFORE INSERT ON PROJECTSTATE "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    fProject.State()->BeginUpdate();
    fProject.State()->SetValueAsInteger(sidDupCount, 5);
    // The close throws, yet the project is disconnected and its datasets are released.
    EXPECT_THROW(CloseProject(), std::exception);
    EXPECT_FALSE(fProject.Connected());
    EXPECT_EQ(fProject.State(), nullptr);
    EXPECT_EQ(fProject.MappedFields(), nullptr);
    // The file is free again: a second connection can change its schema.
    RunFileScript(ProjectFile(), "DROP TRIGGER fail_state");
    OpenProject();
    EXPECT_TRUE(fProject.Connected());
}

TEST_F(ProjectSchema, MissingFileIsCreatedButUnopenableFileRaises) {
    // A folder where the file should be cannot be opened as a database.
    QDir(fDir.path()).mkpath("ordner.sdb");
    // A folder at the file's path makes the open throw and leaves the project disconnected.
    EXPECT_THROW(fProject.OpenDatabase(fDir.filePath("ordner.sdb")), std::exception);
    EXPECT_FALSE(fProject.Connected());
}

} // namespace
