// ctest-labels: no-asan threads
// A project survives the program being killed: an import and a duplicate
// search run in a process of their own that is killed (SIGKILL) at random
// moments; the reopened project is sound and holds the state before or the
// state after the operation, never a part of it.

#include "child_process.h"
#include "planted_address_list.h"
#include "project_test_support.h"

#include "project/dedup_database.h"
#include "project/vt_state_manager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <random>

#include <gtest/gtest.h>

namespace {

constexpr int cKills = 20;

QCoreApplication &App() {
    static int argc = 1;
    static char name[] = "test_crash_safety";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// One run of the driver; reads its report lines.
class Driver {
public:
    explicit Driver(const QStringList &aArguments) : fProcess(QStringLiteral(CRASH_DRIVER), aArguments) {
        EXPECT_TRUE(fProcess.Started()) << fProcess.StartError().toStdString();
    }

    // Waits for the line; false when the process ended before it.
    bool WaitFor(const QByteArray &aLine, int aTimeout = 600000) {
        return fProcess.WaitForLine(aLine, aTimeout);
    }
    // Waits for the end; true when the operation completed.
    bool Finish() {
        const bool done = WaitFor("done");
        fProcess.Finish(600000);
        EXPECT_TRUE(done) << fProcess.Errors().toStdString();
        return done && fProcess.Succeeded();
    }
    void Kill() { fProcess.Kill(); }

private:
    ChildProcess fProcess;
};

class CrashSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(fDir.isValid());
    }

    QString File(const QString &aName) const { return fDir.filePath(aName); }
    // A fresh copy of the project to run on.
    QString Copy(const QString &aFrom) {
        const QString to = File(QStringLiteral("lauf.sdb"));
        QFile::remove(to);
        QFile::remove(to + QStringLiteral("-journal"));
        EXPECT_TRUE(QFile::copy(aFrom, to));
        return to;
    }

    // A new project holding the list, imported by the driver.
    QString ProjectWith(const QString &aCsv) {
        const QString file = File(QStringLiteral("gefuellt.sdb"));
        {
            TDedupDatabase project;
            project.OpenDatabase(file);
            project.Close();
        }
        Driver driver({QStringLiteral("import"), file, aCsv});
        EXPECT_TRUE(driver.Finish());
        return file;
    }

    // Reopens the project as the program does, checks the file and returns
    // the project's content as seen by aDigest.
    QString Reopen(const QString &aFile, const std::function<QString(const QString &)> &aDigest) {
        {
            TDedupDatabase project;
            EXPECT_NO_THROW(project.OpenDatabase(aFile));
            project.Close();
        }
        EXPECT_EQ(FileScalar(aFile, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        return aDigest(aFile);
    }

    // Kills the operation at the moments of aWaitAndKill; each time the
    // project holds aBefore or aAfter. Returns how many ended in each.
    std::pair<int, int> KillRepeatedly(const QString &aStart, const QStringList &aArguments,
                                       const QString &aBefore, const QString &aAfter,
                                       const std::function<QString(const QString &)> &aDigest,
                                       const std::function<void(Driver &, int)> &aWaitAndKill) {
        int before = 0, after = 0;
        for (int i = 0; i < cKills; ++i) {
            const QString file = Copy(aStart);
            {
                Driver driver(QStringList{aArguments[0], file} + aArguments.mid(1));
                aWaitAndKill(driver, i);
            }
            const QString found = Reopen(file, aDigest);
            if (found == aBefore)
                ++before;
            else if (found == aAfter)
                ++after;
            else
                ADD_FAILURE() << "kill " << i << " left a mix: " << found.left(400).toStdString();
        }
        return {before, after};
    }

    QTemporaryDir fDir;
    std::mt19937 fRandom{20261212};
};

// Imports, IMPORTS rows, field map and working steps.
QString ImportDigest(const QString &aFile) {
    const bool hasTable =
        FileScalar(aFile, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TABLE01'")) ==
        QStringLiteral("1");
    return QStringList{
        hasTable ? FileScalar(aFile, QStringLiteral("SELECT COUNT(*) FROM TABLE01"))
                 : QStringLiteral("no TABLE01"),
        FileRows(aFile, QStringLiteral("SELECT IMPID, IMPTABLENAME, IMPRECORDCOUNT, IMPCANCELED "
                                       "FROM IMPORTS ORDER BY IMPID"))
            .join(u','),
        FileScalar(aFile, QStringLiteral("SELECT COUNT(*) FROM FIELDS")),
        FileScalar(aFile, QStringLiteral("SELECT COUNT(*) FROM WORKINGSTEPSDONE"))}
        .join(u' ');
}

// Every mark column of every marked row, and the figures of the search in the
// project state (the times differ from run to run).
QString SearchDigest(const QString &aFile) {
    return FileRows(aFile,
                    QStringLiteral("SELECT _VT_ID_, _VT_HASDUPLICATES_, _VT_DUBHEADID_, _VT_SIMVALUE_, "
                                   "_VT_ADDRESSMODE_, _VT_DUBBYINDEX_ FROM TABLE01 WHERE "
                                   "_VT_HASDUPLICATES_ IS NOT NULL OR _VT_DUBHEADID_ IS NOT NULL "
                                   "ORDER BY _VT_ID_"))
               .join(u' ') +
           u'/' +
           FileRows(aFile, QStringLiteral("SELECT PSTVALUEID, PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID IN "
                                          "(%1, %2, %3) ORDER BY PSTVALUEID")
                               .arg(sidDupCount)
                               .arg(sidHeadCount)
                               .arg(sidSearchStatus))
               .join(u' ');
}

TEST_F(CrashSafetyTest, KilledImportLeavesTheProjectBeforeOrAfter) {
    const QString csv = File(QStringLiteral("adressen.csv"));
    WritePlantedCsv(csv, PlantedAddressList(200000, 0, 7));
    // The import replaces an earlier one, so a kill must also bring back the
    // dropped address table and the deleted rows of IMPORTS.
    const QString earlier = File(QStringLiteral("frueher.csv"));
    WritePlantedCsv(earlier, PlantedAddressList(500, 10, 3));
    const QString start = ProjectWith(earlier);
    const QString before = Reopen(Copy(start), ImportDigest);
    ASSERT_FALSE(before.startsWith(QStringLiteral("no TABLE01"))) << before.toStdString();
    QElapsedTimer clock;
    {
        Driver driver({QStringLiteral("import"), Copy(start), csv});
        ASSERT_TRUE(driver.WaitFor("start"));
        clock.start();
        ASSERT_TRUE(driver.Finish());
    }
    const qint64 duration = clock.elapsed();
    const QString after = Reopen(File(QStringLiteral("lauf.sdb")), ImportDigest);
    ASSERT_TRUE(after.startsWith(QStringLiteral("200000 "))) << after.toStdString();

    std::uniform_int_distribution<qint64> moment(0, duration * 11 / 10);
    const auto [killedBefore, killedAfter] = KillRepeatedly(start, {QStringLiteral("import"), csv}, before,
                                                            after, ImportDigest, [&](Driver &aDriver, int) {
                                                                ASSERT_TRUE(aDriver.WaitFor("start"));
                                                                QThread::msleep(unsigned(moment(fRandom)));
                                                                aDriver.Kill();
                                                            });
    std::printf("import of 200000 rows: %lld ms; %d kills left the state before, %d after\n",
                static_cast<long long>(duration), killedBefore, killedAfter);
}

TEST_F(CrashSafetyTest, KilledSearchLeavesTheMarksBeforeOrAfter) {
    const QString csv = File(QStringLiteral("adressen.csv"));
    WritePlantedCsv(csv, PlantedAddressList(6000, 30, 11));
    const QString start = ProjectWith(csv);
    const QString before = Reopen(Copy(start), SearchDigest);
    ASSERT_TRUE(before.startsWith(u'/')) << before.toStdString();

    const QStringList arguments = {QStringLiteral("search"), QStringLiteral(VETAK_SIM_LIBRARY),
                                   QStringLiteral("20")};
    QElapsedTimer clock, marking;
    {
        Driver driver(QStringList{arguments[0], Copy(start)} + arguments.mid(1));
        ASSERT_TRUE(driver.WaitFor("start"));
        clock.start();
        ASSERT_TRUE(driver.WaitFor("marking"));
        marking.start();
        ASSERT_TRUE(driver.Finish());
    }
    const qint64 duration = clock.elapsed(), markingDuration = marking.elapsed();
    const QString after = Reopen(File(QStringLiteral("lauf.sdb")), SearchDigest);
    ASSERT_FALSE(after.startsWith(u'/'));
    ASSERT_TRUE(after.endsWith(QStringLiteral("durchgeführt"))) << after.right(200).toStdString();

    // Half of the kills anywhere in the run, the others while the marks are
    // written or when the run reports its end.
    std::uniform_int_distribution<qint64> anyMoment(0, duration * 6 / 5);
    std::uniform_int_distribution<qint64> markingMoment(0, markingDuration);
    const auto [killedBefore, killedAfter] =
        KillRepeatedly(start, arguments, before, after, SearchDigest, [&](Driver &aDriver, int aKill) {
            ASSERT_TRUE(aDriver.WaitFor("start"));
            if (aKill % 2 == 0) {
                QThread::msleep(unsigned(anyMoment(fRandom)));
            } else if (aKill % 4 == 1) {
                ASSERT_TRUE(aDriver.WaitFor("marking"));
                QThread::msleep(unsigned(markingMoment(fRandom)));
            } else {
                ASSERT_TRUE(aDriver.WaitFor("reload"));
            }
            aDriver.Kill();
        });
    std::printf("search of %s rows: %lld ms, marks written in %lld ms; %d kills left the state before, "
                "%d after\n",
                qPrintable(FileScalar(start, QStringLiteral("SELECT COUNT(*) FROM TABLE01"))),
                static_cast<long long>(duration), static_cast<long long>(markingDuration), killedBefore,
                killedAfter);
}

} // namespace
