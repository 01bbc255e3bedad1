#include "child_process.h"
#include "project_test_support.h"

#include "datasets/sqlite_mem_dataset.h"
#include "project/project_files.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

// A small file system of its own, where a disk can really fill up or be made
// read-only. Needs root and a system that lets it mount; otherwise Mounted()
// is false and the tests fall back to a simulated fault.
class SmallDisk {
public:
    explicit SmallDisk(const QString &aDir) : fDir(aDir) {
        if (geteuid() == 0)
            fMounted =
                RunChild(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=512k", "tmpfs", aDir}, 10000)
                    .Succeeded();
    }
    ~SmallDisk() {
        if (fMounted)
            RunChild(QStringLiteral("umount"), {fDir}, 10000);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool Mounted() const { return fMounted; }
    bool MakeReadOnly() {
        return fMounted && RunChild(QStringLiteral("mount"), {"-o", "remount,ro", fDir}, 10000).Succeeded();
    }

private:
    QString fDir;
    bool fMounted = false;
};

class ProjectFileFaults : public ProjectFileTest {
protected:
    // A project with a stored value, closed, on the small disk when there is one.
    QString StoredProject(const QString &aFolder, const QString &aName = QStringLiteral("kunden")) {
        const QString file = aFolder + QLatin1Char('/') + aName + QStringLiteral(".sdb");
        fProject.OpenDatabase(file);
        fProject.State()->SetValueAsString(sidProjectName, QStringLiteral("Kunden"));
        fProject.Close();
        return file;
    }
    QString StoredValue(const QString &aFile) {
        return FileScalar(aFile, QStringLiteral("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = 50"));
    }
    QByteArray Bytes(const QString &aFile) {
        QFile file(aFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Write(const QString &aFile, const QByteArray &aBytes, qint64 aAt = 0) {
        QFile file(aFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(aAt);
        file.write(aBytes);
    }
};

struct FaultCase {
    const char *name;
    const char *german;       // the beginning of what the user reads, after the file
    const char *sqliteDetail; // SQLite's own text after it; nullptr: none
};

// Each fault with the German text that names the file, and SQLite's own words
// after it. What was stored before stays readable.
TEST_F(ProjectFileFaults, EachFaultIsToldInGermanNamingTheFile) {
    const QString diskDir = fDir.filePath(QStringLiteral("klein"));
    ASSERT_TRUE(QDir().mkpath(diskDir));
    const QString plain = fDir.path();

    const FaultCase cases[] = {
        {"disk full", "Auf dem Datenträger ist nicht genug Platz frei", "database or disk is full"},
        // Told at opening, before SQLite is asked: SQLite would open it for reading only.
        {"read-only file", "kann nicht geändert werden", nullptr},
        {"deleted while open", "kann nicht geändert werden", "attempt to write a readonly database"},
        {"read-only folder", "kann nicht angelegt werden", nullptr},
        {"damaged schema", "ist beschädigt oder keine Projektdatei", "database disk image is malformed"},
        {"damaged addresses", "ist beschädigt oder keine Projektdatei", ""},
        {"not SQLite", "ist beschädigt oder keine Projektdatei", "file is not a database"},
        {"locked by another program", "wird gerade von einem anderen Programm verwendet",
         "database is locked"},
        {"0 bytes", "ist leer (0 Bytes) oder beschädigt", nullptr},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const QString own = QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        SmallDisk disk(diskDir);
        QString file;
        QString text;
        QByteArray before;
        if (name == "disk full") {
            file = StoredProject(diskDir, own);
            fProject.OpenDatabase(file);
            if (!disk.Mounted()) // a file system of our own could not be had: SQLite's own page limit
                fProject.RunQuery(QStringLiteral("PRAGMA max_page_count = 40"));
            fProject.Execute(QStringLiteral("CREATE TABLE BALLAST(X BLOB)"));
            text = UserText([&] {
                fProject.Execute(
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                   "n WHERE i < 400) INSERT INTO BALLAST SELECT randomblob(4000) "
                                   "FROM n"));
            });
            fProject.Close();
        } else if (name == "read-only file") {
            file = StoredProject(diskDir, own);
            if (!disk.MakeReadOnly()) {
                if (geteuid() == 0) // root writes any file whatever its rights
                    continue;
                QFile::setPermissions(file, QFileDevice::ReadOwner);
            }
            text = UserText([&] {
                fProject.OpenDatabase(file);
                fProject.State()->SetValueAsString(sidProjectName, QStringLiteral("Neu"));
            });
            fProject.Close();
        } else if (name == "deleted while open") {
            file = StoredProject(plain, own);
            fProject.OpenDatabase(file);
            QFile::remove(file);
            text =
                UserText([&] { fProject.State()->SetValueAsString(sidProjectName, QStringLiteral("Neu")); });
            fProject.Close();
        } else if (name == "read-only folder") {
            if (!disk.MakeReadOnly()) {
                if (geteuid() == 0)
                    continue;
                QFile::setPermissions(diskDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            }
            file = diskDir + QStringLiteral("/neu.sdb");
            text = UserText([&] { fProject.OpenDatabase(file); });
            QFile::setPermissions(diskDir,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        } else if (name == "damaged schema") {
            file = StoredProject(plain, own);
            // Pages in the middle of the schema overwritten, as a bad disk leaves them.
            Write(file, QByteArray(16384 * 2, '\x5A'), 16384 * 2);
            before = Bytes(file);
            text = UserText([&] { fProject.OpenDatabase(file); });
        } else if (name == "damaged addresses") {
            // Opens as if sound: only the check of the whole file finds it.
            file = StoredProject(plain, own);
            RunFileScript(file,
                          QStringLiteral("CREATE TABLE TABLE01(_VT_ID_ INTEGER PRIMARY KEY, NAME TEXT); "
                                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                         "WHERE i < 5000) INSERT INTO TABLE01(NAME) SELECT 'Name ' || i "
                                         "FROM n"));
            Write(file, QByteArray(16384, '\x17'), QFileInfo(file).size() / 2 / 16384 * 16384);
            before = Bytes(file);
            text = UserText([&] { fProject.OpenDatabase(file); });
        } else if (name == "not SQLite") {
            file = plain + QStringLiteral("/liste.sdb");
            Write(file, QByteArray("Name;Ort\nMüller;Berlin\n").repeated(200));
            before = Bytes(file);
            text = UserText([&] { fProject.OpenDatabase(file); });
        } else if (name == "locked by another program") {
            file = StoredProject(plain, own);
            ChildProcess writer(QStringLiteral("sqlite3"), {file}, {ChildProcess::Output::Captured, true});
            ASSERT_TRUE(writer.Write("BEGIN EXCLUSIVE;\nCREATE TABLE FREMD(A);\nSELECT 'bereit';\n"));
            ASSERT_TRUE(writer.WaitForLine("bereit", 10000));
            text = UserText([&] { fProject.OpenDatabase(file); });
            writer.Write("ROLLBACK;\n.quit\n");
            writer.Finish(10000);
        } else if (name == "0 bytes") {
            file = plain + QStringLiteral("/leer.sdb");
            Write(file, {});
            text = UserText([&] { fProject.OpenDatabase(file); });
            EXPECT_EQ(QFileInfo(file).size(), 0) << "an empty file is not made into a new project";
        }
        const QString named = QStringLiteral("\"%1\" ").arg(file);
        EXPECT_TRUE(text.contains(named)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.german))) << text.toStdString();
        if (c.sqliteDetail) {
            EXPECT_TRUE(
                text.contains(QStringLiteral("\n\nMeldung von SQLite: ") + QString::fromUtf8(c.sqliteDetail)))
                << text.toStdString();
        }
        EXPECT_FALSE(fProject.Connected());
        if (!before.isEmpty()) {
            EXPECT_EQ(Bytes(file), before) << "nothing is written into a refused file";
        }
        if (name == "disk full" || name == "read-only file" || name == "locked by another program") {
            EXPECT_EQ(StoredValue(file), "Kunden");
            EXPECT_EQ(FileScalar(file, QStringLiteral("PRAGMA integrity_check")), "ok");
        }
    }
}

// Run in a second process by the test below: another program with the
// project open. Writes a value on each line of input until its input ends.
TEST(ProjectInUse, DISABLED_HoldProject) {
    TDedupDatabase project;
    project.OpenDatabase(qEnvironmentVariable("VETAK_HELD_PROJECT"));
    std::cout << "offen" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        project.State()->SetValueAsString(sidSearchStatus, QString::fromStdString(line));
        std::cout << "geschrieben" << std::endl;
    }
}

TEST_F(ProjectFileFaults, ASecondProgramIsRefusedTheProjectWhileTheFirstHasItOpen) {
    const QString file = StoredProject(fDir.path());
    qputenv("VETAK_HELD_PROJECT", QFile::encodeName(file));
    ChildProcess first(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=ProjectInUse.DISABLED_HoldProject")},
                       {ChildProcess::Output::Captured, true});
    ASSERT_TRUE(first.WaitForLine("offen", 20000)) << first.Errors().toStdString();

    EXPECT_EQ(UserText([&] { fProject.OpenDatabase(file); }), ProjectFileInUseText(file));
    EXPECT_FALSE(fProject.Connected());
    // The refused attempt leaves the first program's hold on the file intact.
    ASSERT_TRUE(first.Write("durchgeführt\n"));
    ASSERT_TRUE(first.WaitForLine("geschrieben", 10000)) << first.Errors().toStdString();
    EXPECT_EQ(UserText([&] { fProject.OpenDatabase(file); }), ProjectFileInUseText(file));
    // Nor may a copy of another project take its place under the first program.
    const QString other = StoredProject(fDir.path(), QStringLiteral("andere"));
    EXPECT_EQ(UserText([&] { CopyProjectFile(other, file); }), ProjectFileInUseText(file));

    first.CloseInput();
    ASSERT_TRUE(first.Finish(20000));
    fProject.OpenDatabase(file);
    EXPECT_EQ(fProject.State()->GetValueAsString(sidSearchStatus), cSearchDone);
    EXPECT_EQ(
        FileRows(file,
                 QStringLiteral("SELECT COUNT(*) FROM PROJECTSTATE GROUP BY PSTVALUEID HAVING COUNT(*) > 1")),
        QStringList{});
}

} // namespace
