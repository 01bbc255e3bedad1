/*
 * Tests TReplacingFile, which hands out a temporary file beside a target and puts it in the
 * target's place only when Commit is called. Each test writes through TemporaryName() and checks
 * the folder once the object is gone. An abandoned object leaves the target as it was, a commit
 * replaces the target's bytes, and a symbolic link still points at the replaced file. Creating an
 * object for a target removes old hidden temporaries that the same target's killed exports left
 * behind. The constructor raises EADEError for a target it cannot replace.
 */
#include "files/replacing_file.h"
#include "streams/ade_base.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the whole content, or the marker "<missing>" when the file cannot be opened, so a
// missing file never compares equal to the expected bytes.
QByteArray Bytes(const QString &aFile) {
    QFile file(aFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString &aFile, const QByteArray &aBytes) {
    QFile file(aFile);
    // ASSERT_TRUE in a void helper ends only this helper, not the calling test; a failed open
    // shows up here and again in the caller's later checks.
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
    // Both cases share one target, and the order matters: the abandoned case must run first so the
    // target still holds "alt"; the committed case then leaves "neu".
    for (const Case &c : {Case{"abandoned", false, "alt"}, Case{"committed", true, "neu"}}) {
        SCOPED_TRACE(c.name);
        {
            // The inner braces destroy the object before the checks below, so an uncommitted
            // temporary must already be removed when the folder is listed.
            TReplacingFile file(target);
            EXPECT_TRUE(file.TemporaryName().endsWith(QStringLiteral(".csv")));
            EXPECT_NE(file.TemporaryName(), target);
            Write(file.TemporaryName(), "neu");
            if (c.commit)
                file.Commit();
        }
        EXPECT_EQ(Bytes(target), c.expected);
        // QDir::Hidden is needed because temporaries are hidden dot names, as in the last test's
        // cases; only the target itself may remain.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"liste.csv"});
    }
}

TEST(ReplacingFile, AFolderThatTakesNoFileOrATargetThatIsNoFileIsAnError) {
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("voll.csv"));
    // /dev/full is a device, not a regular file, so a link to it is a target that is no file; the
    // loop also tries a folder that does not exist and the temporary folder itself.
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
    // The object is given the link, not the real file; after the commit the link must still be a
    // link and must read the new bytes.
    ASSERT_TRUE(QFile::link(real, link));
    {
        TReplacingFile file(link);
        Write(file.TemporaryName(), "neu");
        file.Commit();
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Bytes(link), "neu");
}

TEST(ReplacingFile, TheNextExportRemovesOnlyWhatAKilledExportOfTheSameTargetLeftBehind) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("liste.csv"));
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // Writes a file and, when aOld, moves its modification time an hour back; files left unaged
    // count as created a moment ago and must survive.
    auto make = [&](const QString &aName, bool aOld) {
        const QString file = dir.filePath(aName);
        Write(file, "Reste");
        QFile touch(file);
        if (aOld) {
            EXPECT_TRUE(touch.open(QIODevice::ReadWrite));
            EXPECT_TRUE(touch.setFileTime(hourAgo, QFileDevice::FileModificationTime));
        }
        return file;
    };
    // Another export of the same target that is still writing.
    TReplacingFile live(target);
    // Aged like a killed export's file below, yet checked again at the end: an hour's age alone
    // does not get a live object's temporary removed.
    EXPECT_TRUE(TReplacingFile::IsTemporaryOf(QFileInfo(live.TemporaryName()).fileName(), target));
    {
        QFile touch(live.TemporaryName());
        ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
        touch.setFileTime(hourAgo, QFileDevice::FileModificationTime);
    }
    struct Case {
        const char *name;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {".liste.csv.vetak-Ab12Cd.csv", true, true},                   // a killed export
        {"..liste.csv.vetak-Ab12Cd.csv.vetak-Xy34Ef.csv", true, true}, // a killed workbook's own
        {".liste.csv.vetak-Gh56Ij.csv", false, false},                 // created a moment ago
        {".andere.csv.vetak-Ab12Cd.csv", true, false},                 // another target's
        {".liste.csv.alt.csv", true, false},                           // the user's own
        {"liste.csv.vetak-Ab12Cd.csv", true, false},                   // not hidden: not ours
    };
    for (const Case &c : cases)
        make(QString::fromLatin1(c.name), c.old);
    const QString linked = make(QStringLiteral("ziel.txt"), true);
    // A link that carries a temporary's name and points at an old file; the cleanup must leave the
    // file it points at, and that file's content, alone.
    ASSERT_TRUE(QFile::link(linked, dir.filePath(QStringLiteral(".liste.csv.vetak-Kl78Mn.csv"))));

    {
        // Creating the next object of the same target is what runs the cleanup; its own fresh
        // temporary must exist despite the removals.
        TReplacingFile next(target);
        EXPECT_TRUE(QFileInfo::exists(next.TemporaryName()));
    }
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.name))), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo::exists(live.TemporaryName()));
    EXPECT_EQ(Bytes(linked), "Reste");
}

// A name of aBytes bytes in UTF-8, of two-byte letters as far as they go,
// ending in aExtension.
QString NameOfBytes(qsizetype aBytes, const QString &aExtension) {
    // Example: 100 bytes with ".csv" leave a stem of 96 bytes, that is 48 letters ü and no x; 219
    // bytes leave 215, that is 107 ü and one x.
    const qsizetype stem = aBytes - aExtension.toUtf8().size();
    return QString(stem / 2, u'ü') + QString(stem % 2, u'x') + aExtension;
}

// Long names: the temporary name, and a workbook's temporary file of it, fit
// the folder; a target that shares all but its last letter keeps its own.
TEST(ReplacingFile, TemporaryNamesOfLongTargetsFitAndStayTheirOwn) {
    QTemporaryDir dir;
    // 219 bytes and ".csv" is the longest name that stands whole in its
    // temporary name and leaves room for a temporary file of that one.
    const struct {
        qsizetype bytes;
        const char *extension;
        bool whole;
    } cases[] = {
        {100, ".csv", true},
        {219, ".csv", true},
        {240, ".xlsx", false},
        {255, ".pdf", false},
        {255, ".ein-sehr-langes-anhängsel", false},
    };
    for (const auto &c : cases) {
        const QString name = NameOfBytes(c.bytes, QString::fromUtf8(c.extension));
        SCOPED_TRACE(name.toStdString());
        const QString target = dir.filePath(name);
        // The sibling differs only in its last character, for example ".csv" becoming ".csy", so
        // its temporaries must not count as the target's.
        const QString sibling = dir.filePath(name.left(name.size() - 1) + u'y');
        TReplacingFile outer(target);
        // A temporary of the temporary, as a workbook writer creates; the long cases check that
        // both names still fit.
        TReplacingFile inner(outer.TemporaryName());
        for (const TReplacingFile *file : {&outer, &inner}) {
            const QString temporary = QFileInfo(file->TemporaryName()).fileName();
            EXPECT_TRUE(QFileInfo::exists(file->TemporaryName()));
            EXPECT_LE(temporary.toUtf8().size(), 255);
            EXPECT_TRUE(TReplacingFile::IsTemporaryOf(temporary, target));
            EXPECT_FALSE(TReplacingFile::IsTemporaryOf(temporary, sibling));
        }
        // Only names short enough keep the whole target name after the dot; longer names are
        // shortened, and IsTemporaryOf must still tell target and sibling apart.
        EXPECT_EQ(
            QFileInfo(outer.TemporaryName()).fileName().startsWith(u'.' + name + QStringLiteral(".vetak-")),
            c.whole);
        // Inner commits first, replacing outer's temporary, which outer then puts in the target's
        // place, so the target ends up with inner's bytes.
        Write(inner.TemporaryName(), "neu");
        inner.Commit();
        outer.Commit();
        EXPECT_EQ(Bytes(target), "neu");
    }
    // One file per case: each target is left and no temporary is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), std::size(cases));
}

} // namespace
