// Files that cannot be a project are refused with their own reason before
// SQLite opens them: a pipe would block the program, and SQLite's own answer
// ("cannot open", "not a database") would send the user looking for a wrong cause.

#include "child_process.h"
#include "files/file_paths.h"
#include "ordinary_user.h"
#include "project/dedup_database.h"
#include "project/project_file_refusal.h"
#include "project/project_files.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"
#include "project_test_support.h"
#include "settings/project_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What opening aFile as a project tells the user ("<geöffnet>" when it opens).
QString OpeningText(const QString &aFile) {
    const QString told = UserText([&] {
        TDedupDatabase project;
        project.OpenDatabase(aFile);
    });
    return told == QStringLiteral("<kein Fehler>") ? QStringLiteral("<geöffnet>") : told;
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
    ASSERT_TRUE(BecomeOrdinaryUser());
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

QByteArray Bytes(const QString &aFile) {
    QFile file(aFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

QStringList FilesIn(const QString &aFolder) {
    return QDir(aFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Run by the test below as an ordinary user, whom file modes bind: a project
// he may not change is refused at opening with its reason, and nothing is
// written; it may still be copied to where he may write.
TEST(ProjectFileRefusalAsUser, DISABLED_ProjectsTheUserMayNotChange) {
    ASSERT_TRUE(BecomeOrdinaryUser());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    struct Case {
        const char *name;
        unsigned fileMode;   // 0: no file, a new project
        unsigned folderMode; // of the folder the file is in
        const char *told;    // after the file's name; empty: opens
    };
    const Case cases[] = {
        {"changeable", 0644, 0755, ""},
        {"new in a changeable folder", 0, 0755, ""},
        {"file mode 444", 0444, 0755,
         " kann nicht geändert werden: Sie haben keine Berechtigung, in diese Datei"},
        {"folder without journal", 0644, 0555, " kann nicht geändert werden: Sie dürfen in ihrem Ordner"},
        {"both", 0444, 0555, " kann nicht geändert werden: Sie haben keine Berechtigung"},
        {"new in a folder without journal", 0, 0555,
         " kann nicht angelegt werden: Sie dürfen in ihrem Ordner"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = root + QStringLiteral("/ordner%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/Kunden.sdb");
        if (c.fileMode) {
            TDedupDatabase project;
            project.OpenDatabase(file);
            project.Close();
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        const QByteArray before = Bytes(file);
        const QStringList files = FilesIn(folder);

        const QString told = OpeningText(file);
        if (*c.told) {
            EXPECT_TRUE(
                told.startsWith(QStringLiteral("Die Datei \"%1\"").arg(file) + QString::fromUtf8(c.told)))
                << told.toStdString();
            EXPECT_EQ(FilesIn(folder), files) << "nothing made beside it";
            EXPECT_EQ(Bytes(file), before) << "nothing written";
            if (c.fileMode) {
                // A copy in a folder he may write is his to change.
                const QString copy = root + QStringLiteral("/kopie%1.sdb").arg(n);
                CopyProjectFile(file, copy);
                EXPECT_EQ(OpeningText(copy), QStringLiteral("<geöffnet>"));
            }
        } else {
            EXPECT_EQ(told, QStringLiteral("<geöffnet>"));
        }
        // A link is judged by the folder of its file, beside which SQLite keeps the journal.
        const QString link = root + QStringLiteral("/verweis%1.sdb").arg(n);
        if (c.fileMode) {
            ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
            const QString linkTold = OpeningText(link);
            EXPECT_EQ(linkTold == QStringLiteral("<geöffnet>"), !*c.told) << linkTold.toStdString();
        }
        // Nor is a copy written into the folder he may not write.
        if (c.folderMode == 0555 && c.fileMode) {
            const QString target = folder + QStringLiteral("/Kopie.sdb");
            const QString copyTold = UserText([&] { CopyProjectFile(file, target); });
            EXPECT_TRUE(copyTold.contains(QStringLiteral("\"%1\" kann nicht angelegt werden").arg(target)))
                << copyTold.toStdString();
            EXPECT_EQ(FilesIn(folder), files);
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    // A link in a folder he may not write to a file in one he may: changeable.
    const QString linkFolder = root + QStringLiteral("/verweise");
    ASSERT_TRUE(QDir().mkpath(linkFolder));
    const QString link = linkFolder + QStringLiteral("/Kunden.sdb");
    ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/ordner1/Kunden.sdb")).constData(),
                        QFile::encodeName(link).constData()),
              0);
    ASSERT_EQ(::chmod(QFile::encodeName(linkFolder).constData(), 0555), 0);
    EXPECT_EQ(OpeningText(link), QStringLiteral("<geöffnet>"));
    ::chmod(QFile::encodeName(linkFolder).constData(), 0755);
}

TEST_F(ProjectFileRefusal, ProjectsTheUserMayNotChangeAreRefusedAtOpening) {
    const ChildRun run = RunTestAsOrdinaryUser(
        QStringLiteral("ProjectFileRefusalAsUser.DISABLED_ProjectsTheUserMayNotChange"), 60000);
    EXPECT_TRUE(run.Succeeded()) << run.output.toStdString() << run.errors.toStdString();
}

// A project file's name leaves room for SQLite's journal beside it, whose name
// is 8 bytes longer: a longer name is refused before anything is made, also as
// a copy's target, and one that fits is written and copied.
TEST_F(ProjectFileRefusal, ANameLeavesRoomForTheJournal) {
    const QString folder = Path("lang");
    ASSERT_TRUE(QDir().mkpath(folder));
    const qsizetype most = NameMaxBytes(folder) - 8;
    ASSERT_EQ(ProjectFileNameMaxBytes(folder), most);
    const QString source = Path("quelle.sdb");
    {
        TDedupDatabase project;
        project.OpenDatabase(source);
    }
    // The name of aBytes bytes, ".sdb" included, of a's or of ä's (two bytes each).
    const auto name = [](qsizetype aBytes, bool aUmlauts) {
        const qsizetype stem = aBytes - 4;
        QString text = aUmlauts ? QString(stem / 2, u'ä') + QString(stem % 2, u'a') : QString(stem, u'a');
        return text + QStringLiteral(".sdb");
    };
    struct Case {
        qsizetype bytes;
        bool umlauts;
        bool fits;
    };
    const Case cases[] = {
        {most - 1, false, true}, {most, false, true},      {most, true, true},       {most + 1, false, false},
        {most + 1, true, false}, {most + 8, false, false}, {most + 9, false, false},
    };
    for (const Case &c : cases) {
        for (const bool copy : {false, true}) {
            const QString file = folder + u'/' + name(c.bytes, c.umlauts);
            SCOPED_TRACE(testing::Message() << c.bytes << " bytes" << (c.umlauts ? ", umlauts" : "")
                                            << (copy ? ", copied" : ", new"));
            ASSERT_EQ(NativeBytes(QFileInfo(file).fileName()), c.bytes);
            const QString told = UserText([&] {
                if (copy)
                    CopyProjectFile(source, file);
                TDedupDatabase project;
                project.OpenDatabase(file);
                // A change needs the journal.
                project.State()->SetValueAsString(sidProjectName, QStringLiteral("Lang"));
            });
            if (c.fits) {
                EXPECT_EQ(told, QStringLiteral("<kein Fehler>"));
                EXPECT_EQ(FileScalar(file, QStringLiteral("SELECT PSTVALUE FROM PROJECTSTATE WHERE "
                                                          "PSTVALUEID = 50")),
                          QStringLiteral("Lang"));
                EXPECT_EQ(FilesIn(folder), QStringList{QFileInfo(file).fileName()});
                QFile::remove(file);
            } else {
                EXPECT_TRUE(told.startsWith(
                    QStringLiteral("Der Dateiname \"%1\" ist für das Dateisystem zu lang: Der Name der "
                                   "Projektdatei hat %2 Bytes, erlaubt sind höchstens %3,")
                        .arg(file)
                        .arg(c.bytes)
                        .arg(most)))
                    << told.toStdString();
                EXPECT_EQ(FilesIn(folder), QStringList()) << "nothing is left behind";
            }
        }
    }
}

} // namespace
