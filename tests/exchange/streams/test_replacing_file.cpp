/*
 * Tests TReplacingFile, which hands out a temporary name beside a target file; bytes written there
 * replace the target only when Commit is called. Leaving scope without Commit keeps the old
 * content, and in either case the folder ends up holding only the target. Constructing one for a
 * target in a missing folder, for a folder, or for a link to a device throws EADEError. A symbolic
 * link as target stays a link and reads the new content afterwards.
 */
#include "streams/ade_base.h"
#include "streams/replacing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as "<missing>", so it fails a comparison visibly instead of
// passing for an empty file.
QByteArray Bytes(const QString &aFile) {
    QFile file(aFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after a
// failed open.
void Write(const QString &aFile, const QByteArray &aBytes) {
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
}

TEST(ReplacingFile, OnlyACommitReplacesTheTargetAndNothingIsLeftBehind) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("liste.csv"));
    Write(target, "alt");
    struct Case {
        const char *name;
        bool commit;
        QByteArray expected;
    };
    // The same target serves both cases, and the order matters: the abandoned case must run while
    // the target still holds "alt", before the committed case writes "neu".
    for (const Case &c : {Case{"abandoned", false, "alt"}, Case{"committed", true, "neu"}}) {
        SCOPED_TRACE(c.name);
        {
            TReplacingFile file(target);
            EXPECT_TRUE(file.TemporaryName().endsWith(QStringLiteral(".csv")));
            EXPECT_NE(file.TemporaryName(), target);
            Write(file.TemporaryName(), "neu");
            if (c.commit)
                file.Commit();
        }
        EXPECT_EQ(Bytes(target), c.expected);
        // QDir::Hidden also lists dot-files, so a hidden temporary left behind would show up here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"liste.csv"});
    }
}

TEST(ReplacingFile, AFolderThatTakesNoFileOrATargetThatIsNoFileIsAnError) {
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("voll.csv"));
    // The link gives a path that leads to a device, not to a regular file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), device));
    for (const QString &target : {QStringLiteral("/nonexistent/folder/liste.csv"), dir.path(), device})
        EXPECT_THROW(TReplacingFile{target}, EADEError) << target.toStdString();
}

TEST(ReplacingFile, ALinkKeepsPointingAtTheReplacedFile) {
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("daten/liste.csv"));
    QDir().mkpath(dir.filePath(QStringLiteral("daten")));
    Write(real, "alt");
    const QString link = dir.filePath(QStringLiteral("liste.csv"));
    ASSERT_TRUE(QFile::link(real, link));
    {
        TReplacingFile file(link);
        Write(file.TemporaryName(), "neu");
        file.Commit();
    }
    // The link itself must survive the commit, and reading through it must give the new bytes.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Bytes(link), "neu");
}

} // namespace
