#include "project_test_support.h"

#include "datasets/sqlite_mem_dataset.h"
#include "project/checked_files.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

#include <memory>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class CheckedFiles : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        NextRun();
    }
    void TearDown() override { TCheckedFiles::Install(nullptr); }

    QString StoreFile() const { return fDir.filePath(QStringLiteral("config/veTAK/checked-projects.json")); }
    // A new memory over the same store file, as the next start of the program has it.
    void NextRun() { TCheckedFiles::Install(std::make_unique<TCheckedFiles>(StoreFile())); }

    // Opens the project and tells whether its full check ran. On a current
    // file the check is the only statement of the open under the wait dialog.
    bool OpenRunsCheck(QString *aRefusal = nullptr) {
        int announced = 0;
        fProject.SetOnStartCmd([&](TSQLite3CustomObj *) {
            ++announced;
            return true;
        });
        try {
            fProject.OpenDatabase(ProjectFile());
        } catch (const std::exception &error) {
            if (aRefusal)
                *aRefusal = UserErrorText(error);
        }
        fProject.SetOnStartCmd({});
        return announced > 0;
    }
    void Overwrite(qint64 aAt, const QByteArray &aBytes) {
        QFile file(ProjectFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(aAt);
        file.write(aBytes);
    }
    void SetModified(const timespec &aTime) {
        const timespec times[2] = {aTime, aTime};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(ProjectFile()).constData(), times, 0), 0);
    }
    timespec Modified() {
        struct stat info {};
        stat(QFile::encodeName(ProjectFile()).constData(), &info);
        return info.st_mtim;
    }
};

struct FileStateCase {
    const char *state;
    std::function<void()> change; // after a passing check and a clean close
    bool checked;
    bool refused;
};

// Which states of a project file, left sound by the program, make the next
// open run the full check. A file another program wrote, while it was open
// or after, is checked and a damaged one refused before anything is written
// into it, also when the program wrote to it after the damage or the time
// was set back. The program's own writes cost no check.
TEST_F(CheckedFiles, TheCheckRunsForEveryFileStateThatWasNotLeftSound) {
    const qint64 page = 16384;
    const FileStateCase cases[] = {
        {"unchanged, same run", [] {}, false, false},
        {"unchanged, next run", [this] { NextRun(); }, false, false},
        {"written by the program, same run",
         [this] {
             fProject.OpenDatabase(ProjectFile());
             fProject.State()->SetValueAsString(sidProjectName, QStringLiteral("Neu"));
             fProject.Close();
         },
         false, false},
        {"written by the program, next run",
         [this] {
             fProject.OpenDatabase(ProjectFile());
             fProject.Execute(QStringLiteral("UPDATE TABLE01 SET NAME = 'Neu' WHERE _VT_ID_ = 7"));
             fProject.Close();
             NextRun();
         },
         false, false},
        {"written by another program",
         [this] { RunFileScript(ProjectFile(), QStringLiteral("CREATE TABLE FREMD(A)")); }, true, false},
        {"memory lost",
         [this] {
             QFile::remove(StoreFile());
             NextRun();
         },
         true, false},
        {"program ended without closing",
         [this] {
             auto left = std::make_unique<TDedupDatabase>();
             left->OpenDatabase(ProjectFile());
             left->Execute(QStringLiteral("CREATE TABLE OFFEN(A)"));
             left.reset();
             NextRun();
         },
         true, false},
        {"damaged later",
         [this] {
             timespec later = Modified();
             later.tv_sec += 2;
             Overwrite(QFileInfo(ProjectFile()).size() - page, QByteArray(page, '\x17'));
             SetModified(later);
         },
         true, true},
        {"damaged in place, time set back",
         [this] {
             const timespec before = Modified();
             Overwrite(QFileInfo(ProjectFile()).size() - page, QByteArray(page, '\x17'));
             SetModified(before);
         },
         true, true},
        {"damaged while open",
         [this] {
             fProject.OpenDatabase(ProjectFile());
             Overwrite(QFileInfo(ProjectFile()).size() - page, QByteArray(page, '\x17'));
             fProject.Close();
         },
         true, true},
        {"damaged while a reading statement runs",
         [this] {
             fProject.OpenDatabase(ProjectFile());
             // The damage lands while the program's own statement runs, one that only reads.
             std::function<void()> damage = [&] {
                 Overwrite(QFileInfo(ProjectFile()).size() - page, QByteArray(page, '\x17'));
             };
             ASSERT_EQ(sqlite3_create_function(
                           fProject.Connection().Handle(), "DAMAGE", 0, SQLITE_UTF8, &damage,
                           [](sqlite3_context *aContext, int, sqlite3_value **) {
                               (*static_cast<std::function<void()> *>(sqlite3_user_data(aContext)))();
                               sqlite3_result_null(aContext);
                           },
                           nullptr, nullptr),
                       SQLITE_OK);
             fProject.RunQuery(QStringLiteral("SELECT DAMAGE()"));
             fProject.Close();
         },
         true, true},
        {"damaged while open, then written by the program",
         [this] {
             fProject.OpenDatabase(ProjectFile());
             Overwrite(QFileInfo(ProjectFile()).size() - page, QByteArray(page, '\x17'));
             fProject.State()->SetValueAsString(sidProjectName, QStringLiteral("Neu"));
             fProject.Close();
             NextRun();
         },
         true, true},
    };
    for (const FileStateCase &c : cases) {
        SCOPED_TRACE(c.state);
        QFile::remove(ProjectFile());
        NextRun();
        // A new file needs no check; the addresses fill the last pages.
        EXPECT_FALSE(OpenRunsCheck());
        fProject.Execute(QStringLiteral("CREATE TABLE TABLE01(_VT_ID_ INTEGER PRIMARY KEY, NAME TEXT)"));
        fProject.Execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < 5000) INSERT INTO TABLE01(NAME) SELECT 'Name ' || i FROM n"));
        fProject.Close();
        QFile::remove(StoreFile());
        NextRun();
        ASSERT_TRUE(OpenRunsCheck()) << "a file the memory does not know is checked";
        ASSERT_TRUE(fProject.Connected());
        fProject.Close();

        c.change();
        QString refusal;
        const QByteArray before = [&] {
            QFile file(ProjectFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        EXPECT_EQ(OpenRunsCheck(&refusal), c.checked);
        EXPECT_EQ(fProject.Connected(), !c.refused) << refusal.toStdString();
        if (c.refused) {
            EXPECT_TRUE(refusal.contains(QStringLiteral("ist beschädigt"))) << refusal.toStdString();
            QFile file(ProjectFile());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before) << "nothing is written into a refused file";
        }
        fProject.Close();
        if (!c.refused) {
            // Once checked or found as left, the file is known for the next open too.
            EXPECT_FALSE(OpenRunsCheck());
            fProject.Close();
        }
    }
}

// The remembered state comes back from the store file as it went in, and an
// unreadable store file is an empty memory, not a failure.
TEST_F(CheckedFiles, TheStoreFileKeepsEachStateAndAGarbledOneIsForgotten) {
    OpenProject();
    CloseProject();
    const TCheckedFiles::TFileState left = TCheckedFiles::StateOf(ProjectFile());
    EXPECT_GT(left.fSize, 0);
    EXPECT_GT(left.fChangeCounter, 0u);
    EXPECT_TRUE(TCheckedFiles(StoreFile()).Unchanged(ProjectFile()));

    QFile store(StoreFile());
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write("{\"files\": [{\"path\": 1");
    store.close();
    EXPECT_FALSE(TCheckedFiles(StoreFile()).Unchanged(ProjectFile()));
    EXPECT_FALSE(TCheckedFiles(StoreFile()).Unchanged(fDir.filePath(QStringLiteral("fehlsdb"))));
}

} // namespace
