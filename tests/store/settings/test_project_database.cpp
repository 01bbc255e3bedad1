// ctest-labels: no-asan no-tsan
// The encrypted projects database in a temporary application-data folder.

#include "connection/sqlcipher_library.h"
#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"
#include "datasets/sqlite_mem_dataset.h"
#include "disk_faults.h"
#include "settings/project_database.h"
#include "settings/vetak_thresholds.h"
#include "statements/sqlite3_resultset.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

namespace {

// Tests TProjectDatabase, which opens or creates the encrypted projects database in the
// application-data folder, against files prepared by hand in a temporary folder. The fixture
// points XDG_DATA_HOME at that folder for each test, so every TProjectDatabase built in a test
// finds its file there, and it restores the variable afterwards. Files are made plain or encrypted
// through the cipher library, then damaged, half built, held by another process or
// write-protected. Each test checks whether opening completes, migrates or refuses the file, and
// that a refused file keeps every byte. Further tests cover setting a damaged file aside,
// threshold matrices stored in the file and how the folder follows XDG_DATA_HOME.
const QByteArray kPlainHeader("SQLite format 3\0", 16);
using TKind = EProjectDatabaseError::TKind;

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare equal.
QByteArray FileBytes(const QString &aFile) {
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the first column of the first row as text, or an empty string when the query gives no
// row.
QString Scalar(TSQLite3Database &aDb, const QString &aSQL) {
    auto q = aDb.RunQuery(aSQL);
    return q && !q->Eof() ? q->Fields(0).AsString() : QString();
}

class ProjectsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fDir.isValid());
        // The old value is kept for TearDown, since the variable is process-wide and later tests
        // read it.
        fOldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", fDir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", fOldData); }

    QString Folder() const { return fDir.filePath(QStringLiteral("veTAK")); }
    QString File() const { return Folder() + QStringLiteral("/veTAKv2.sdb"); }

    // A file of the projects database's name written by hand: plain (no key)
    // or encrypted under aKey.
    void MakeFile(const QByteArray &aKey, const std::function<void(TSQLite3Database &)> &aFill) {
        ASSERT_TRUE(QDir().mkpath(Folder()));
        const TSQLCipherLibrary &cipher = TSQLCipherLibrary::Instance();
        TSQLite3Database db(cipher.Api());
        db.OpenDatabase(File());
        // Nothing is applied for an empty key, so the file is written with the plain SQLite
        // header, as the migration test checks.
        if (!aKey.isEmpty())
            cipher.ApplyKey(db, aKey);
        // aFill runs on the open handle; the database closes when db goes out of scope at the end
        // of MakeFile.
        aFill(db);
    }

    // Opening fails with the German message that names the file and tells
    // why, and leaves the file as it was.
    void ExpectRefusedUntouched(TKind aKind, const QString &aWhy) {
        // The bytes are taken before the attempt, so any write during the refused open shows as a
        // difference.
        const QByteArray before = FileBytes(File());
        try {
            TProjectDatabase projects;
            ADD_FAILURE() << "opened";
        } catch (const EProjectDatabaseError &e) {
            EXPECT_EQ(e.Kind(), aKind);
            EXPECT_EQ(e.File(), File());
            // Only the start of the message is fixed, naming the file in quotes; the reason
            // follows and is checked as a substring.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Die Projektdatenbank \"%1\" ").arg(File())))
                << e.what();
            EXPECT_TRUE(e.Message().contains(aWhy)) << e.what();
        }
        EXPECT_EQ(FileBytes(File()), before);
    }

    // A sound projects database of several pages.
    void MakeSoundFile() {
        TProjectDatabase projects;
        // 200 rows with 100 hex characters each spread the file over several pages, so damage in
        // the middle of the file hits stored data.
        projects.Database().Execute(
            QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 200) "
                           "INSERT INTO CONFIG(CFGPROJECTID, CFGNAME, CFGVALUE) SELECT I, 'Name', "
                           "hex(zeroblob(50)) FROM N"));
    }

    QStringList Tables(TProjectDatabase &aProjects) {
        QStringList tables;
        aProjects.Database().GetTablenames(tables);
        // sqlite_sequence exists because of the AUTOINCREMENT tables; removing it leaves only the
        // program's own tables to compare with kAllTables.
        tables.removeAll(QStringLiteral("sqlite_sequence"));
        return tables;
    }

    QTemporaryDir fDir;
    QByteArray fOldData;
};

// Compared as an ordered list, so the order of the names matters as well as the names themselves.
const QStringList kAllTables = {QStringLiteral("CONFIG"), QStringLiteral("PROJECTS"),
                                QStringLiteral("SIMMATRIXDETAIL"), QStringLiteral("SIMMATRIXHEADER"),
                                QStringLiteral("VERSION")};

} // namespace

TEST_F(ProjectsFolder, FirstStartCreatesAnEncryptedFileWithItsTables) {
    {
        TProjectDatabase projects;
        EXPECT_EQ(projects.ProjectFile(), File());
        EXPECT_EQ(Tables(projects), kAllTables);
        EXPECT_EQ(Scalar(projects.Database(), QStringLiteral("SELECT count(*) FROM VERSION")),
                  QStringLiteral("1"));
        EXPECT_EQ(Scalar(projects.Database(), QStringLiteral("SELECT VERNO || VERNAME FROM VERSION")),
                  QStringLiteral("1Database"));
        // A new file has no project row, so Filename is empty.
        EXPECT_TRUE(projects.Filename().isEmpty());
        EXPECT_EQ(projects.Projects().RecordCount(), 0);
    }
    const QByteArray bytes = FileBytes(File());
    ASSERT_GE(bytes.size(), 1024);
    // Not even the first 16 bytes match the plain SQLite header, so the file is encrypted from its
    // start.
    EXPECT_FALSE(bytes.startsWith(kPlainHeader));

    // Without the key the file is no database, also to the plain SQLite library.
    TSQLite3Database plain;
    // OpenDatabase does not fail without the key; only the first read does.
    plain.OpenDatabase(File());
    try {
        plain.RunQuery(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        ADD_FAILURE() << "read without key";
    } catch (const ESQLite3Error &e) {
        // Masking with 0xFF reduces an extended SQLite result code to its primary code, which is
        // the value compared.
        EXPECT_EQ(e.ErrorCode() & 0xFF, 26);
    }
}

TEST_F(ProjectsFolder, PrefixNamesTheFile) {
    // The prefix goes in front of the fixed file name, and the file is created on construction.
    TProjectDatabase projects(QStringLiteral("Test"));
    EXPECT_EQ(projects.ProjectFile(), Folder() + QStringLiteral("/TestveTAKv2.sdb"));
    EXPECT_TRUE(QFile::exists(projects.ProjectFile()));
}

TEST_F(ProjectsFolder, ProjectRowsGoStraightToTheTable) {
    {
        TProjectDatabase projects;
        TSQLiteMemDataset &rows = projects.Projects();
        // Rows posted through the Projects dataset are written to the table at once: a second
        // instance, opened after the first is destroyed, reads them back.
        rows.Append();
        rows.FieldByName(QStringLiteral("PRJNAME")).SetAsString(QStringLiteral("Kunden"));
        rows.FieldByName(QStringLiteral("PRJCREATED")).SetAsFloat(46000.5);
        rows.FieldByName(QStringLiteral("PRJFILENAME")).SetAsString(QStringLiteral("/daten/kunden.sdb"));
        rows.Post();
        // Filename follows the PRJFILENAME of the project row.
        EXPECT_EQ(projects.Filename(), QStringLiteral("/daten/kunden.sdb"));
    }
    TProjectDatabase again;
    ASSERT_EQ(again.Projects().RecordCount(), 1);
    EXPECT_EQ(again.Filename(), QStringLiteral("/daten/kunden.sdb"));
    EXPECT_EQ(again.Projects().FieldByName(QStringLiteral("PRJNAME")).AsString(), QStringLiteral("Kunden"));
}

TEST_F(ProjectsFolder, PlainFileIsEncryptedWithItsContent) {
    MakeFile({}, [](TSQLite3Database &db) {
        db.Execute(QStringLiteral("CREATE TABLE VERSION(VERID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                  "VERNO INTEGER NOT NULL, VERNAME NVARCHAR(255) NOT NULL)"));
        db.Execute(QStringLiteral("INSERT INTO VERSION(VERNO, VERNAME) VALUES (0, 'Database')"));
        db.Execute(QStringLiteral("CREATE TABLE PROJECTS(PRJID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                  "PRJNAME NVARCHAR(255) NOT NULL, PRJCREATED FLOAT NOT NULL, "
                                  "PRJFILENAME TEST NOT NULL, PRJSTATE INTEGER)"));
        db.Execute(QStringLiteral("INSERT INTO PROJECTS(PRJID, PRJNAME, PRJCREATED, PRJFILENAME) "
                                  "VALUES (7, 'Alt', 1.5, '/alt.sdb')"));
        // An older CONFIG without CFGSECTION.
        db.Execute(QStringLiteral("CREATE TABLE CONFIG(CFGID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                  "CFGPROJECTID INTEGER NOT NULL, CFGNAME NVARCHAR(255) NOT NULL, "
                                  "CFGVALUE NVARCHAR(255) NOT NULL)"));
        db.Execute(
            QStringLiteral("INSERT INTO CONFIG(CFGPROJECTID, CFGNAME, CFGVALUE) VALUES (7, 'a', 'b')"));
    });
    // The hand-made file starts with the plain header, so the opening below must encrypt it.
    ASSERT_TRUE(FileBytes(File()).startsWith(kPlainHeader));
    {
        TProjectDatabase projects;
        EXPECT_EQ(Tables(projects), kAllTables);
        // Project row, CONFIG row and version all survive the change: CFGSECTION is added with
        // NULL for old rows, and VERNO goes from 0 to 1.
        EXPECT_EQ(projects.Filename(), QStringLiteral("/alt.sdb"));
        EXPECT_EQ(Scalar(projects.Database(),
                         QStringLiteral("SELECT CFGVALUE || ifnull(CFGSECTION, '-') FROM CONFIG")),
                  QStringLiteral("b-"));
        EXPECT_EQ(Scalar(projects.Database(), QStringLiteral("SELECT VERNO FROM VERSION")),
                  QStringLiteral("1"));
        // AUTOINCREMENT keeps counting after the copy.
        projects.Database().Execute(QStringLiteral(
            "INSERT INTO PROJECTS(PRJNAME, PRJCREATED, PRJFILENAME) VALUES ('Neu', 2, '/neu.sdb')"));
        // PRJID 7 was the highest id written and the next insert gets 8, so the AUTOINCREMENT
        // counter came across with the rows.
        EXPECT_EQ(projects.Database().LastInsertRowID(), 8);
    }
    // After the instance is gone, the file under the same name is encrypted and no working copy
    // remains beside it.
    EXPECT_FALSE(FileBytes(File()).startsWith(kPlainHeader));
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{QStringLiteral("veTAKv2.sdb")});
}

TEST_F(ProjectsFolder, DamagedFileIsRefusedUntouched) {
    struct Case {
        const char *name;
        std::function<void()> make;
    };
    // The cases are a wrong key, random bytes, and a plain file with 900 bytes of 0xFF from byte
    // 100. They also include a sound file with 100 bytes overwritten in its middle and one cut to
    // half its size plus 100 bytes.
    const Case cases[] = {
        {"other key",
         [this] {
             MakeFile("anderes Passwort",
                      [](TSQLite3Database &db) { db.Execute(QStringLiteral("CREATE TABLE T(A INTEGER)")); });
         }},
        {"no database",
         [this] {
             ASSERT_TRUE(QDir().mkpath(Folder()));
             QFile f(File());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         }},
        {"damaged plain file",
         [this] {
             MakeFile({},
                      [](TSQLite3Database &db) { db.Execute(QStringLiteral("CREATE TABLE T(A INTEGER)")); });
             QFile f(File());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(100);
             f.write(QByteArray(900, '\xff'));
         }},
        {"100 bytes overwritten in the middle",
         [this] {
             MakeSoundFile();
             QFile f(File());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(f.size() / 2);
             f.write(QByteArray(100, '\x5a'));
         }},
        {"truncated",
         [this] {
             MakeSoundFile();
             QFile f(File());
             ASSERT_TRUE(f.resize(f.size() / 2 + 100));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so one case's damage does not carry into the next.
        QFile::remove(File());
        c.make();
        // Every one of these files is reported as Damaged with the same wording, whatever the
        // cause.
        ExpectRefusedUntouched(TKind::Damaged, QStringLiteral("ist beschädigt"));
        // No set-aside or temporary file is left beside the refused one.
        EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{QStringLiteral("veTAKv2.sdb")});
    }
}

TEST_F(ProjectsFolder, HalfMadeFilesAreCompleted) {
    struct Case {
        const char *name;
        QString fill;
    };
    // Each case leaves a file that opens but lacks tables or the version row: an empty file, a
    // VERSION table with no row, and version 0 with both matrix tables already created.
    const Case cases[] = {
        {"empty file", QString()},
        {"only VERSION, no row",
         QStringLiteral(
             "CREATE TABLE VERSION(VERID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, VERNO INTEGER NOT NULL, "
             "VERNAME NVARCHAR(255) NOT NULL)")},
        {"version 0 with the matrix tables already there",
         QStringLiteral(
             "CREATE TABLE VERSION(VERID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, VERNO INTEGER NOT NULL, "
             "VERNAME NVARCHAR(255) NOT NULL); INSERT INTO VERSION(VERNO, VERNAME) VALUES (0, "
             "'Database'); ") +
             QString::fromLatin1(TvetakThresholds::CreateHeaderSQL) + QStringLiteral("; ") +
             QString::fromLatin1(TvetakThresholds::CreateDetailSQL)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(File());
        // An empty fill stands for a zero-byte file, written without the cipher library.
        if (c.fill.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(Folder()));
            QFile f(File());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            MakeFile("h7&dK2RbN4wF8", [&c](TSQLite3Database &db) { db.Execute(c.fill); });
        }
        QString schema;
        {
            TProjectDatabase projects;
            EXPECT_EQ(Tables(projects), kAllTables);
            // count(*) || max(VERNO) concatenates to 11, meaning exactly one VERSION row with
            // version 1.
            EXPECT_EQ(
                Scalar(projects.Database(), QStringLiteral("SELECT count(*) || max(VERNO) FROM VERSION")),
                QStringLiteral("11"));
            // The whole schema is kept as text to check that a second start changes nothing.
            schema = Scalar(projects.Database(),
                            QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master"));
        }
        // A second start finds nothing to do.
        TProjectDatabase again;
        EXPECT_EQ(
            Scalar(again.Database(), QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")),
            schema);
        // A second start adds no second VERSION row.
        EXPECT_EQ(Scalar(again.Database(), QStringLiteral("SELECT count(*) FROM VERSION")),
                  QStringLiteral("1"));
    }
}

TEST_F(ProjectsFolder, FileHeldByAnotherProgramIsRefused) {
    // The two pipes order the processes: the child reports on ready once it holds the file, then
    // waits on release until the parent has tried to open it.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = 0;
        try {
            TProjectDatabase holder;
            // 'y' tells the parent that the child holds the database open; the child then blocks
            // until the parent writes to release.
            c = 'y';
            (void)!write(ready[1], &c, 1);
            (void)!read(release[0], &c, 1);
        } catch (...) {
            // Any failure in the child sends 'n', so the parent fails its check instead of waiting
            // forever on read.
            c = 'n';
            (void)!write(ready[1], &c, 1);
        }
        // _exit ends the child without running the cleanup it inherited from the parent, the test
        // framework's included.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // While the child holds the file, opening fails as InUse with its own wording, and the file
    // stays untouched.
    ExpectRefusedUntouched(TKind::InUse, QStringLiteral("von einem anderen veTAK-Programm verwendet"));
    (void)!write(release[1], &c, 1);
    int status = 0;
    // Waiting for the child makes sure it has exited and released the file before the next open.
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
    TProjectDatabase afterwards; // the lock went with the other program
    EXPECT_EQ(Tables(afterwards), kAllTables);
}

TEST_F(ProjectsFolder, WriteProtectedFileIsRefusedUntouched) {
    MakeSoundFile();
    const std::unique_ptr<DiskFault> readOnly = DiskFault::ReadOnly(Folder());
    // Where the folder and the file stay writable despite the fault, the refusal cannot be
    // provoked, so the test is skipped instead of failing.
    if (!QFileInfo(Folder()).isWritable() || !QFileInfo(File()).isWritable())
        ExpectRefusedUntouched(TKind::ReadOnly, QStringLiteral("schreibgeschützt"));
    else
        GTEST_SKIP() << "no way to take writing away here";
}

TEST_F(ProjectsFolder, ADamagedFileSetAsideMakesRoomForANewList) {
    MakeSoundFile();
    {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        // 100 bytes of 0x5a in the middle is the same damage that is refused above.
        f.write(QByteArray(100, '\x5a'));
    }
    // A journal beside it belongs to the damaged file, not to the new one.
    QFile journal(File() + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray(512, '\x01'));
    journal.close();
    const QByteArray damaged = FileBytes(File());

    // SetAside is static and works on the file without opening it; it returns the new path of the
    // set-aside file.
    const QString aside = TProjectDatabase::SetAside();
    // The new name starts with the damaged marker, stays in the same folder and holds the bytes
    // unchanged.
    EXPECT_TRUE(QFileInfo(aside).fileName().startsWith(QStringLiteral("veTAKv2-beschaedigt-")))
        << aside.toStdString();
    EXPECT_EQ(QFileInfo(aside).absolutePath(), Folder());
    EXPECT_EQ(FileBytes(aside), damaged);
    // The journal moves with the file, under the new name plus -journal, so the fresh database
    // opened below does not meet it.
    EXPECT_EQ(FileBytes(aside + QStringLiteral("-journal")), QByteArray(512, '\x01'));
    EXPECT_FALSE(QFileInfo::exists(File()));
    EXPECT_FALSE(QFileInfo::exists(File() + QStringLiteral("-journal")));

    {
        // With the name free again, opening creates a new database without projects.
        TProjectDatabase fresh;
        EXPECT_EQ(Tables(fresh), kAllTables);
        EXPECT_EQ(fresh.Projects().RecordCount(), 0);
    }
    // Set aside again within the same second: the first one stays.
    const QString again = TProjectDatabase::SetAside();
    EXPECT_NE(again, aside);
    EXPECT_EQ(FileBytes(aside), damaged);
    // The second call has set aside the fresh file that was created above.
    EXPECT_TRUE(QFileInfo::exists(again));
}

TEST_F(ProjectsFolder, MatricesRoundTripThroughTheEncryptedFile) {
    {
        TProjectDatabase projects;
        TvetakThresholds list;
        // A new matrix with three columns of minimum similarity 95, 90 and 85 is added to the
        // list.
        TThresholdMatrix *m = list.AddThreshold(true, 0, QString());
        m->SetDisplayLabel(QStringLiteral("Streng"));
        for (int percent : {95, 90, 85})
            m->AddColumn()->SetMinSimularity(percent);
        // Saved through the open encrypted database; the instance closes at the end of the block,
        // before a new instance reads the list back.
        list.SaveToDatabase(projects.Database());
    }
    TProjectDatabase projects;
    TvetakThresholds list;
    ASSERT_TRUE(list.LoadFromDatabase(projects.Database()));
    // The loaded list holds four matrices, and the saved one comes back as the last, index 3, with
    // its label and columns in order.
    ASSERT_EQ(list.Count(), 4);
    const TThresholdMatrix *m = list.GetItem(3);
    EXPECT_EQ(m->DisplayLabel(), QStringLiteral("Streng"));
    ASSERT_EQ(m->Count(), 3);
    EXPECT_EQ(m->GetColumn(0)->MinSimularity(), 95);
    EXPECT_EQ(m->GetColumn(1)->MinSimularity(), 90);
    EXPECT_EQ(m->GetColumn(2)->MinSimularity(), 85);
}

TEST(ApplicationDataFolder, FollowsXdgDataHome) {
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    // An absolute XDG_DATA_HOME is used as it stands, with veTAK appended.
    qputenv("XDG_DATA_HOME", "/tmp/somewhere");
    EXPECT_EQ(TProjectDatabase::ApplicationDataFolder(), QStringLiteral("/tmp/somewhere/veTAK"));
    // An empty or relative value is not used; the folder falls back to .local/share under the home
    // folder, as the XDG base directory rules require.
    for (const char *unusable : {"", "relative/path"}) {
        qputenv("XDG_DATA_HOME", unusable);
        EXPECT_EQ(TProjectDatabase::ApplicationDataFolder(),
                  QDir::homePath() + QStringLiteral("/.local/share/veTAK"));
    }
    // The old value is put back by hand, since this test has no fixture to do it.
    qputenv("XDG_DATA_HOME", old);
}
