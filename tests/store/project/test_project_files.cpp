/*
 * Tests the project file helpers: turning user-typed names into file names inside the projects
 * folder, proposing numbered copy names, copying a project whole or not at all, refusing targets
 * that are no project file, deleting a project with its side files, and detecting a lock held
 * elsewhere. The fixture points XDG_DATA_HOME at a folder inside the test directory before each
 * test and restores it afterwards, so the projects folder resolves there. ForeignLock forks a
 * child that takes an fcntl write lock, because such locks only conflict between different
 * processes.
 */
#include "project_test_support.h"

#include "files/file_paths.h"
#include "project/file_lock.h"
#include "project/project_files.h"
#include "project/storage_failure.h"
#include "settings/project_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class ProjectFiles : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        fOldDataHome = qgetenv("XDG_DATA_HOME");
        // The old value is saved before it is overwritten, because TearDown puts back exactly
        // these bytes.
        qputenv("XDG_DATA_HOME", fDir.filePath(QStringLiteral("data")).toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", fOldDataHome); }

    QString Path(const QString &aName) const { return fDir.filePath(aName); }
    // Touch replaces any content with aBytes, one byte "x" by default; a failing ASSERT here ends
    // only the helper, not the test.
    static void Touch(const QString &aFile, const QByteArray &aBytes = "x") {
        QFile file(aFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aBytes);
    }
    static QByteArray Bytes(const QString &aFile) {
        QFile file(aFile);
        // A file that cannot be opened reads as the text <missing>, so a comparison fails visibly
        // instead of matching an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QByteArray fOldDataHome;
};

// A second process that holds a write lock on a file until it is let go.
class ForeignLock {
public:
    // Two pipes order the handshake: ready carries one byte from child to parent once the lock
    // attempt is over, and fRelease carries the parent's release byte. If either pipe cannot be
    // made, no child starts and Locked() stays false.
    explicit ForeignLock(const QString &aFile) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(fRelease) != 0)
            return;
        fChild = ::fork();
        if (fChild == 0) {
            const int fd = ::open(QFile::encodeName(aFile).constData(), O_RDWR);
            // A zeroed flock with SEEK_SET has l_start and l_len 0, which covers the whole file
            // from its start to its end.
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            // The child holds the lock while it blocks here until the destructor writes to
            // fRelease, then leaves with _exit so it runs none of the parent's exit handlers.
            char done = 0;
            (void)!::read(fRelease[0], &done, 1);
            ::_exit(0);
        }
        // The parent waits for the child's verdict, so Locked() is only read once the lock is held
        // or has failed.
        char ok = 0;
        (void)!::read(ready[0], &ok, 1);
        fLocked = ok == '1';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~ForeignLock() {
        // The release byte wakes the child, and waitpid reaps it, so the lock is gone before the
        // destructor returns.
        if (fChild > 0) {
            const char done = 'x';
            (void)!::write(fRelease[1], &done, 1);
            ::waitpid(fChild, nullptr, 0);
        }
        ::close(fRelease[0]);
        ::close(fRelease[1]);
    }
    bool Locked() const { return fLocked; }

private:
    int fRelease[2] = {-1, -1};
    pid_t fChild = -1;
    bool fLocked = false;
};

TEST_F(ProjectFiles, NamesFromTheUserStayInsideTheProjectsFolder) {
    // With XDG_DATA_HOME set to the test's data folder, the projects folder is data/veTAK/Database
    // below it.
    const QString folder = Path("data/veTAK/Database");
    EXPECT_EQ(ProjectsFolder(), folder);
    struct Case {
        const char *name;
        const char *file;
    };
    // Separators and leading dots are removed, blanks are trimmed, and tabs and line breaks become
    // single spaces; a name left with only dots and blanks gives an empty file name. For example
    // "../../etc/passwd" loses its dots and slashes and becomes etcpasswd.sdb.
    const Case fromName[] = {
        {"Kunden", "Kunden.sdb"},
        {" Kunden 2024 ", "Kunden 2024.sdb"},
        {"../../etc/passwd", "etcpasswd.sdb"},
        {"a\\b/c", "abc.sdb"},
        {"Kunden\tNord\r\nSüd", "Kunden Nord Süd.sdb"},
        {"...Kunden", "Kunden.sdb"},
        {". .", ""},
        {"..", ""},
    };
    for (const Case &c : fromName)
        EXPECT_EQ(ProjectFileNameFromName(c.name), c.file) << c.name;

    // Relative names go under the projects folder and get .sdb unless they already end in
    // lower-case .sdb, so Kunden.SDB becomes Kunden.SDB.sdb; subfolders are kept and a leading ./
    // is dropped.
    const Case completed[] = {
        {"Kunden.sdb", "/Kunden.sdb"},   {"Kunden.SDB", "/Kunden.SDB.sdb"},
        {" Kunden ", "/Kunden.sdb"},     {"Archiv/Kunden", "/Archiv/Kunden.sdb"},
        {"./Kunden.sdb", "/Kunden.sdb"},
    };
    for (const Case &c : completed)
        EXPECT_EQ(CompleteProjectFileName(c.name), folder + c.file) << c.name;
    // An absolute path comes back unchanged, and a blank name gives an empty result.
    EXPECT_EQ(CompleteProjectFileName("/srv/p/Kunden.sdb"), "/srv/p/Kunden.sdb");
    EXPECT_EQ(CompleteProjectFileName("  "), "");
}

TEST_F(ProjectFiles, CopyIsOfferedUnderTheFirstFreeNumber) {
    const QString source = Path("Kunden.sdb");
    // Numbers are tried from 1 upward and the first without a file is offered: with Kunden1 and
    // Kunden2 present, Kunden3.
    EXPECT_EQ(ProposeCopyFileName(source), Path("Kunden1.sdb"));
    Touch(Path("Kunden1.sdb"));
    Touch(Path("Kunden2.sdb"));
    EXPECT_EQ(ProposeCopyFileName(source), Path("Kunden3.sdb"));
    for (int i = 3; i <= 999; ++i)
        Touch(Path(QStringLiteral("Kunden%1.sdb").arg(i)));
    // Once every number up to 999 is taken, 999 is offered although that file exists.
    EXPECT_EQ(ProposeCopyFileName(source), Path("Kunden999.sdb"));

    // A name at the longest a project may have leaves room for the number.
    const qsizetype most = NameMaxBytes(fDir.path()) - 8;
    struct Case {
        QString base;
        QString offered;
    };
    // The base plus its number is held to most-4 bytes, leaving room for .sdb. A base of most-4
    // characters loses one k for the digit, and a base of most-5 keeps every k. A base ending in
    // the two-byte UTF-8 ä loses the whole letter, leaving most-5 bytes before .sdb.
    const Case cases[] = {
        {QString(most - 4, u'k'), QString(most - 5, u'k') + "1.sdb"},
        {QString(most - 5, u'k'), QString(most - 5, u'k') + "1.sdb"},
        {QString(most - 6, u'k') + u'ä', QString(most - 6, u'k') + "1.sdb"}, // never half an umlaut
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProposeCopyFileName(Path(c.base + ".sdb")), Path(c.offered)) << c.base.size();
}

TEST_F(ProjectFiles, CopyWritesAWholeProjectOrNothing) {
    OpenProject();
    fProject.Execute("CREATE TABLE T(A TEXT)");
    fProject.Execute("INSERT INTO T VALUES ('eins'), ('zwei')");
    // Copied while the source is open, as the program does.
    const QString target = Path("kopie.sdb");
    // The target already exists with other bytes, so the copy has to replace it.
    Touch(target, "old");
    CopyProjectFile(ProjectFile(), target);
    EXPECT_EQ(FileRows(target, "SELECT A FROM T ORDER BY A"), (QStringList{"eins", "zwei"}));
    // No file matching *.kopie* is left in the folder after the copy.
    EXPECT_EQ(QDir(fDir.path()).entryList({"*.kopie*"}, QDir::Files), QStringList());

    // Copying onto the source itself, onto a target spelled through sub/.., or into a folder that
    // does not exist throws, and the missing folder is not created.
    EXPECT_THROW(CopyProjectFile(ProjectFile(), ProjectFile()), std::runtime_error);
    EXPECT_THROW(CopyProjectFile(ProjectFile(), Path("sub/../projekt.sdb")), std::runtime_error);
    EXPECT_THROW(CopyProjectFile(ProjectFile(), Path("fehlt/kopie.sdb")), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(Path("fehlt")));

    // A source that is no database: the target keeps what it had.
    Touch(Path("kaputt.sdb"), QByteArray(4096, 'z'));
    EXPECT_THROW(CopyProjectFile(Path("kaputt.sdb"), target), std::runtime_error);
    // The target still answers with its two rows, so the failed copy left it as it was.
    EXPECT_EQ(FileRows(target, "SELECT COUNT(*) FROM T"), QStringList{"2"});
    EXPECT_EQ(QDir(fDir.path()).entryList({"*.kopie*"}, QDir::Files), QStringList());
}

// A copy replaces a project file only: never a pipe (which would block), a
// folder or the list of projects, whatever the user confirmed.
TEST_F(ProjectFiles, CopyReplacesNothingButAProjectFile) {
    OpenProject();
    QDir().mkpath(Path("ordner.sdb"));
    // A named pipe as target; opening it for writing would wait for a reader.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.sdb")).constData(), 0600), 0);
    const QString list = TProjectDatabase::FileName();
    QDir().mkpath(QFileInfo(list).absolutePath());
    // The program's list of projects is filled with 4096 bytes, so its size afterwards shows
    // whether it was touched.
    Touch(list, QByteArray(4096, 'z'));
    const std::pair<QString, const char *> targets[] = {
        {Path("ordner.sdb"), "ist ein Ordner"},
        {Path("pipe.sdb"), "ist keine gewöhnliche Datei"},
        {list, "ist die Projektdatenbank von veTAK"},
    };
    for (const auto &[target, why] : targets) {
        SCOPED_TRACE(why);
        QString told;
        // Whatever is thrown becomes the user's message, which must name the target in quotes
        // followed by the reason.
        try {
            CopyProjectFile(ProjectFile(), target);
        } catch (const std::exception &error) {
            told = UserErrorText(error);
        }
        EXPECT_TRUE(told.contains(QStringLiteral("\"%1\" %2").arg(target, QString::fromUtf8(why))))
            << told.toStdString();
    }
    // After all three refusals the folder, the pipe and the list's size are as before.
    EXPECT_TRUE(QFileInfo(Path("ordner.sdb")).isDir());
    EXPECT_FALSE(QFileInfo(Path("pipe.sdb")).isFile());
    EXPECT_EQ(QFileInfo(list).size(), 4096);
}

TEST_F(ProjectFiles, DeleteTakesSideFilesAndSortDatabaseAlong) {
    const QString file = Path("Kunden.sdb");
    // Everything that goes with Kunden.sdb: the journal, WAL and shared-memory files, a .tmp
    // beside it, and the sort database named by the second argument.
    const QStringList belonging{file,          file + "-journal",  file + "-wal",
                                file + "-shm", Path("Kunden.tmp"), Path("sort/Kunden.tmp")};
    QDir(fDir.path()).mkpath("sort");
    for (const QString &name : belonging)
        Touch(name);
    // kunden.sdb differs only by case and Kunden1.sdb only by a number, so both must survive the
    // delete.
    Touch(Path("kunden.sdb"));
    Touch(Path("Kunden1.sdb"));
    DeleteProjectFile(file, Path("sort/Kunden.tmp"));
    for (const QString &name : belonging)
        EXPECT_FALSE(QFileInfo::exists(name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path("kunden.sdb"))) << "another project, by case";
    EXPECT_TRUE(QFileInfo::exists(Path("Kunden1.sdb")));
    // Deleting a project that is already gone does not throw.
    EXPECT_NO_THROW(DeleteProjectFile(file));
}

TEST_F(ProjectFiles, ALockedFileIsNeitherReportedFreeNorDeleted) {
    const QString file = Path("Kunden.sdb");
    EXPECT_FALSE(IsFileLocked(file)) << "missing";
    Touch(file);
    Touch(file + "-journal");
    EXPECT_FALSE(IsFileLocked(file));
    {
        // A child process holds the lock for this block only; leaving the block releases it.
        ForeignLock lock(file);
        ASSERT_TRUE(lock.Locked());
        EXPECT_TRUE(IsFileLocked(file));
        try {
            // The delete refuses with cProjectInUseText and removes none of the files, not even
            // the journal.
            DeleteProjectFile(file);
            ADD_FAILURE() << "deleted a locked file";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), cProjectInUseText);
        }
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_TRUE(QFileInfo::exists(file + "-journal")) << "nothing goes while the file stays";
    }
    // With the child gone, the same file reads free and can be deleted.
    EXPECT_FALSE(IsFileLocked(file));
    DeleteProjectFile(file);
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
