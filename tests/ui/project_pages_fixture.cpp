/*
 * Builds the project files and helpers shared by the tests of the projects and imports pages:
 * project files with two imports written by script, rows of the projects database, project files a
 * user may not change, and files damaged on purpose. Each ProjectPagesTest makes its files under
 * the test environment's root before OpenWindow builds the main window over fServices. TearDown
 * drops the window, then gives back the mode of any folder that MakeUnchangeableProjects locked.
 * ForeignWriter runs the sqlite3 tool as a second process that keeps a write transaction open on a
 * file until it is destroyed.
 */
#include "project_pages_fixture.h"

#include "datasets/sqlite_mem_dataset.h"
#include "messages/ade_message_server.h"
#include "project/dedup_database.h"
#include "project/file_lock.h"
#include "settings/project_database.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

// Rows 2 and 5 carry a head id and a similarity value (91 and 95), heads 1 and 4 have
// _VT_HASDUPLICATES_ 1, and row 3 has no mark; FIELDS gives each import its own column names for
// some of the table's columns.
const char *const kTwoImportsSQL = R"(
INSERT INTO IMPORTS(IMPID, IMPPROJECTID, IMPTABLEID, IMPTABLENAME, IMPIMPORTDATE, IMPFILENAME, IMPPRIO,
                    IMPRECORDCOUNT, IMPCANCELED, IMPIMPORTNAME)
VALUES (1, 0, 'A', 'TABLE01', 46000.5, 'FILE: /home/anna/daten/kunden.csv', 2, 3, 0, 'Kunden'),
       (2, 0, 'B', 'TABLE01', 46001.25, 'DB: "ADRESSEN" aus crm.dbo', 1, 2, 0, '');
INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_IMPORTID_, _VT_IMPORTKEY_, _VT_FIRSTNAME_,
                    _VT_LASTNAME_, _VT_ZIPCODE_, _VT_LOCATION1_, _VT_HASDUPLICATES_, _VT_DUBHEADID_,
                    _VT_SIMVALUE_)
VALUES (1, 'A', 2, 1, 'K1', 'Hans', 'Müller', '10115', 'Berlin', 1, 0, NULL),
       (2, 'A', 2, 1, 'K2', 'Eva', 'Schmitt', '50667', 'Köln', 0, 4, 91),
       (3, 'A', 2, 1, 'K3', 'Ida', 'Wolf', '53111', 'Bonn', 0, 0, NULL),
       (4, 'B', 1, 2, 'B1', 'Eva', 'Schmidt', '50667', 'Köln', 1, 0, NULL),
       (5, 'B', 1, 2, 'B2', 'Hans', 'Mueller', '10115', 'Berlin', 0, 1, 95);
INSERT INTO FIELDS(FLDPROJECTID, FLDIMPORTID, FLDTABLENAME, FLDNAME, FLDMAPTO, FLDDISPLAYLABEL)
VALUES (-1, 1, 'TABLE01', '_VT_FIRSTNAME_', 'Vorname', 'Vorname'),
       (-1, 1, 'TABLE01', '_VT_LASTNAME_', 'Name', 'Nachname'),
       (-1, 2, 'TABLE01', '_VT_LASTNAME_', 'NAME', 'Name'),
       (-1, 2, 'TABLE01', '_VT_LOCATION1_', 'ORT', 'Ort');
)";

void WriteRowsOutOfOrder(const QString &aFile) {
    RunFileScript(aFile, QStringLiteral("CREATE TABLE T(A INTEGER PRIMARY KEY, B TEXT); WITH RECURSIVE "
                                        "C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 2000) "
                                        "INSERT INTO T SELECT X, printf('%050d', X) FROM C;"));
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray data = file.readAll();
    const auto word = [&data](qsizetype aAt) { return (uchar(data[aAt]) << 8) | uchar(data[aAt + 1]); };
    const int pageSize = word(16);
    int pages = 0;
    // Starts at the second page, since the first one begins with the file header, and stops after
    // two leaf pages.
    for (qsizetype page = pageSize; page < data.size() && pages < 2; page += pageSize) {
        if (data[page] != 0x0D) // a leaf page of a table
            continue;
        ++pages;
        // Every third one-byte rowid made smaller than its neighbours'.
        for (int cell = 0; cell < word(page + 3); cell += 3) {
            // The cell pointer array begins 8 bytes into a leaf page. Each cell starts with its
            // payload length, one byte here because every record stays under 128 bytes, so the
            // rowid's first byte follows it.
            const qsizetype rowid = page + word(page + 8 + 2 * cell) + 1;
            // Only rowids held in one byte (high bit clear) above 3 change: 10 becomes 8 and 4
            // becomes 2, so none drops below 2.
            if (uchar(data[rowid]) > 3 && !(uchar(data[rowid]) & 0x80))
                data[rowid] = char(data[rowid] - 2);
        }
    }
    // Written back from offset 0 over the same length, so only the patched bytes change.
    file.seek(0);
    file.write(data);
}

void WriteEarlierPhoneKeys(const QString &aFile, int aRows) {
    // Example: aRows 3 adds the phone numbers 1000001 to 1000003, with area code '030', to pool
    // 'A' of import 1.
    RunFileScript(aFile,
                  QStringLiteral("WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < "
                                 "%1) INSERT INTO TABLE01(_VT_TABLEID_, _VT_IMPORTID_, _VT_IMPAREACODE_, "
                                 "_VT_IMPPHONENUMBER_) SELECT 'A', 1, '030', 1000000 + X FROM C; "
                                 "DELETE FROM PROJECTSTATE WHERE PSTVALUEID = 60;")
                      .arg(aRows));
}

// The window goes first. The locked folder then gets mode 0755 back, because a folder of mode 555
// keeps its file from being deleted.
void ProjectPagesTest::TearDown() {
    fWindow.reset();
    if (!fLockedFolder.isEmpty())
        ::chmod(QFile::encodeName(fLockedFolder).constData(), 0755);
}

ProjectPagesTest::UnchangeableProjects ProjectPagesTest::MakeUnchangeableProjects() {
    UnchangeableProjects made;
    made.readOnly = MakeProjectFile(QStringLiteral("nurlesen"));
    EXPECT_EQ(::chmod(QFile::encodeName(made.readOnly).constData(), 0444), 0);
    made.folder = fEnvironment.Root() + QStringLiteral("/ohne_journal");
    EXPECT_TRUE(QDir().mkpath(made.folder));
    made.inFolder = made.folder + QStringLiteral("/ordner.sdb");
    // Made outside the folder and moved in before the folder's mode becomes 555, since after that
    // no file can be added to it.
    EXPECT_TRUE(QFile::rename(MakeProjectFile(QStringLiteral("ordner")), made.inFolder));
    EXPECT_EQ(::chmod(QFile::encodeName(made.folder).constData(), 0555), 0);
    fLockedFolder = made.folder;
    return made;
}

void ProjectPagesTest::AddProjects(const QList<QPair<QString, QString>> &aRows) {
    TProjectDatabase database;
    TSQLiteMemDataset &rows = database.Projects();
    for (const auto &[name, file] : aRows) {
        rows.Append();
        rows.FieldByName(QStringLiteral("PRJNAME")).SetAsString(name);
        rows.FieldByName(QStringLiteral("PRJFILENAME")).SetAsString(file);
        rows.FieldByName(QStringLiteral("PRJCREATED")).SetAsFloat(46000.5);
        rows.Post();
    }
}

QString ProjectPagesTest::MakeProjectFile(const QString &aName) {
    const QString file = fEnvironment.Root() + QLatin1Char('/') + aName + QStringLiteral(".sdb");
    TDedupDatabase project;
    project.OpenDatabase(file);
    project.Execute(QStringLiteral("CREATE TABLE TABLE01(%1)")
                        .arg(TDedupDatabase::Table01FixedColumns().join(QStringLiteral(", "))));
    project.Close();
    RunFileScript(file, QString::fromUtf8(kTwoImportsSQL));
    return file;
}

void ProjectPagesTest::OpenWindow() {
    fWindow = std::make_unique<TMainForm>(fServices);
    // Fails the test when the projects database did not open, and prints the messages the window
    // showed.
    ASSERT_NE(fWindow->ProjectDatabase(), nullptr) << fServices.MessageTexts().join(u'\n').toStdString();
}

TSQLiteMemDataset &ProjectPagesTest::Projects() const {
    return fWindow->ProjectDatabase()->Projects();
}

QStringList ProjectPagesTest::ProjectNames() const {
    QStringList names;
    TSQLiteMemDataset &projects = Projects();
    for (int row = 0; row < projects.rowCount(); ++row)
        names << projects.RecordValue(row, projects.FieldByName(QStringLiteral("PRJNAME"))).toString();
    return names;
}

void ProjectPagesTest::SelectProject(const QString &aFile) {
    ASSERT_TRUE(Projects().Locate(QStringLiteral("PRJFILENAME"), aFile)) << aFile.toStdString();
}

QStringList ProjectPagesTest::LogLines(int aCount) const {
    QStringList lines;
    TADEMessageServer *server = GetMessageServer();
    for (int i = 0; i < aCount && i < server->Count(); ++i)
        lines << server->GetItem(i)->Caption();
    return lines;
}

// With -bail the tool stops at the first failing statement. The CREATE TABLE inside the exclusive
// transaction makes it write to the file. If the marker line does not arrive, fHolding stays
// false.
ForeignWriter::ForeignWriter(const QString &aFile)
    : fProcess(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), aFile},
               {ChildProcess::Output::Captured, true}) {
    // The tool says when it holds the file: the window's own hold on its open
    // project makes the file look locked from here before that.
    if (!fProcess.Write("BEGIN EXCLUSIVE;\nCREATE TABLE FOREIGN_WRITER(A);\nSELECT 'bereit';\n") ||
        !fProcess.WaitForLine("bereit", 10000))
        return;
    fHolding = IsFileLocked(aFile);
}

ForeignWriter::~ForeignWriter() {
    // The rollback leaves the file without the FOREIGN_WRITER table.
    fProcess.Write("ROLLBACK;\n.quit\n");
    fProcess.Finish(10000);
}
