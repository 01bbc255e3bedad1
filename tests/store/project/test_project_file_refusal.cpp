// Files that cannot be a project are refused with their own reason before
// SQLite opens them: a pipe would block the program, and SQLite's own answer
// ("cannot open", "not a database") would send the user looking for a wrong cause.

#include "child_process.h"
#include "project/dedup_database.h"
#include "project/storage_failure.h"
#include "settings/project_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What opening aFile as a project tells the user ("<geöffnet>" when it opens).
QString OpeningText(const QString &aFile) {
    try {
        TDedupDatabase project;
        project.OpenDatabase(aFile);
    } catch (const std::exception &error) {
        return UserErrorText(error);
    }
    return QStringLiteral("<geöffnet>");
}

class ProjectFileRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        fOldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", fDir.filePath(QStringLiteral("data")).toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", fOldDataHome); }
    QString Path(const QString &aName) const { return fDir.filePath(aName); }

    QTemporaryDir fDir;
    QByteArray fOldDataHome;
};

TEST_F(ProjectFileRefusal, SpecialFilesAndNamesAreToldForWhatTheyAre) {
    QDir().mkpath(Path("ordner.sdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.sdb")).constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(Path("pipe.sdb")).constData(),
                        QFile::encodeName(Path("verweis.sdb")).constData()),
              0);
    // Whatever is in the place of the projects database: it is refused by its place.
    const QString list = TProjectDatabase::FileName();
    QDir().mkpath(QFileInfo(list).absolutePath());
    QFile listFile(list);
    ASSERT_TRUE(listFile.open(QIODevice::WriteOnly));
    listFile.write(QByteArray(4096, '\x5a'));
    listFile.close();
    const QString longName = Path(QString(300, u'K') + QStringLiteral(".sdb"));

    struct Case {
        QString file;
        const char *why;
    };
    const Case cases[] = {
        {Path("ordner.sdb"), "ist ein Ordner und keine Datei"},
        {Path("pipe.sdb"), "ist keine gewöhnliche Datei"},
        {Path("verweis.sdb"), "ist keine gewöhnliche Datei"},
        {list, "ist die Projektdatenbank von veTAK"},
        {longName, "ist für das Dateisystem zu lang"},
        {Path("fehlt/") + QString(300, u'K') + QStringLiteral(".sdb"), "ist für das Dateisystem zu lang"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString told = OpeningText(c.file);
        EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(c.file))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.why))) << told.toStdString();
    }
    EXPECT_TRUE(QFileInfo(Path("ordner.sdb")).isDir());
    EXPECT_FALSE(QFileInfo(Path("pipe.sdb")).isFile());
    EXPECT_EQ(QFileInfo(list).size(), 4096);
    EXPECT_FALSE(QFileInfo::exists(Path("fehlt"))) << "no folder is made for a name that cannot be";
}

// Run by the test below in a process of its own under the user nobody when the
// tests run as root, whom no mode keeps from reading.
TEST(ProjectFileRefusalAsUser, DISABLED_OpenUnreadable) {
    if (::geteuid() == 0) {
        const gid_t group = 65534;
        ASSERT_EQ(::setgroups(1, &group), 0);
        ASSERT_EQ(::setresgid(65534, 65534, 65534), 0);
        ASSERT_EQ(::setresuid(65534, 65534, 65534), 0);
    }
    std::cout << OpeningText(qEnvironmentVariable("VETAK_UNREADABLE_PROJECT")).toStdString() << std::endl;
}

TEST_F(ProjectFileRefusal, AFileThatMayNotBeReadIsToldSo) {
    const QString file = Path("gesperrt.sdb");
    {
        TDedupDatabase project;
        project.OpenDatabase(file);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
    // The user nobody may pass through the folder to the file.
    ASSERT_EQ(::chmod(QFile::encodeName(fDir.path()).constData(), 0711), 0);
    qputenv("VETAK_UNREADABLE_PROJECT", QFile::encodeName(file));
    ChildProcess child(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=ProjectFileRefusalAsUser.DISABLED_OpenUnreadable")});
    ASSERT_TRUE(child.Finish(30000)) << child.Errors().toStdString();
    const QString told = QString::fromUtf8(child.Output());
    EXPECT_TRUE(child.Succeeded()) << told.toStdString();
    EXPECT_TRUE(
        told.contains(QStringLiteral("Sie haben keine Berechtigung, die Datei \"%1\" zu lesen").arg(file)))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("schreibgeschützt"))) << told.toStdString();
}

} // namespace
