#include "project/project_files.h"

#include "connection/sqlite_api.h"
#include "connection/sqlite_handles.h"
#include "files/file_paths.h"
#include "project/file_lock.h"
#include "project/project_file_refusal.h"
#include "project/storage_failure.h"
#include "settings/project_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

const QString kExtension = QStringLiteral(".sdb");

[[noreturn]] void RaiseCopyError(const QString &aReason) {
    throw std::runtime_error(
        QStringLiteral("Das Projekt konnte nicht kopiert werden: %1").arg(aReason).toStdString());
}

void OpenFile(TSQLiteConnectionHandle &aHandle, const QString &aFile, int aFlags) {
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(aFile).constData(), &db, aFlags, nullptr);
    aHandle.Assign(LinkedSQLiteApi(), db);
    if (rc != SQLITE_OK)
        RaiseCopyError(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
    // Another program's write transaction is waited for a while, not copied half.
    sqlite3_busy_timeout(db, 5000);
}

struct TBackupFinish {
    void operator()(sqlite3_backup *aBackup) const { sqlite3_backup_finish(aBackup); }
};

void RemoveWithSideFiles(const QString &aFile) {
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(aFile + QLatin1String(suffix));
}

// The name the copy is written under until it is complete: the target's name
// with ".kopie", cut where a longer one would leave no room for SQLite's
// journal beside it.
QString CopyTempName(const QString &aTarget) {
    const QFileInfo target(aTarget);
    const QString suffix = QStringLiteral(".kopie");
    const QString name =
        LeftBytes(target.fileName(), ProjectFileNameMaxBytes(target.absolutePath()) - NativeBytes(suffix));
    return target.dir().filePath(name + suffix);
}

} // namespace

QString ProjectsFolder() {
    return TProjectDatabase::ApplicationDataFolder() + QStringLiteral("/Database");
}

QString SingleLineText(QString aText) {
    for (QChar &c : aText)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return aText.simplified();
}

QString ProjectFileNameFromName(const QString &aProjectName) {
    QString name = SingleLineText(aProjectName);
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    name.remove(QStringLiteral(".."));
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    return name.isEmpty() ? QString() : name + kExtension;
}

QString UnfitFileNameText(const QString &aFileName) {
    for (const QChar c : aFileName)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("Der Name der Projektdatei darf keine Steuerzeichen wie Zeilenumbrüche "
                                  "oder Tabulatoren enthalten.");
    if (aFileName.startsWith(QLatin1Char('.')))
        return QStringLiteral("Der Name der Projektdatei \"%1\" beginnt mit einem Punkt und ergäbe eine "
                              "versteckte Datei. Bitte geben Sie einen Namen an, der mit einem Buchstaben "
                              "oder einer Ziffer beginnt.")
            .arg(aFileName);
    return {};
}

QString CompleteProjectFileName(const QString &aFileText) {
    QString file = aFileText.trimmed();
    if (file.isEmpty())
        return file;
    if (!file.endsWith(kExtension, Qt::CaseSensitive))
        file += kExtension;
    if (QDir::isRelativePath(file))
        file = ProjectsFolder() + QLatin1Char('/') + file;
    return QDir::cleanPath(file);
}

QString ProposeCopyFileName(const QString &aSource) {
    const QFileInfo source(aSource);
    const QString suffix = source.suffix();
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QString base = source.fileName().chopped(ext.size());
    const QDir folder = source.dir();
    const qsizetype most = ProjectFileNameMaxBytes(folder.absolutePath());
    QString candidate;
    for (int i = 1; i <= 999; ++i) {
        // The number goes on the name cut where needed, so the offer stays a name a project may have.
        const QString tail = QString::number(i) + ext;
        candidate = folder.filePath(LeftBytes(base, most - NativeBytes(tail)) + tail);
        if (!QFileInfo::exists(candidate))
            break;
    }
    return candidate;
}

bool SameProjectFile(const QString &aFirst, const QString &aSecond) {
    const QFileInfo first(aFirst);
    const QFileInfo second(aSecond);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

void CopyProjectFile(const QString &aSource, const QString &aTarget) {
    if (SameProjectFile(aSource, aTarget))
        throw std::runtime_error("Ein Projekt kann nicht auf sich selbst kopiert werden!");
    if (!QFileInfo::exists(aSource))
        RaiseCopyError(QStringLiteral("\"%1\" ist nicht vorhanden").arg(aSource));
    // The copy reads only a project file and replaces only a project file,
    // never a pipe, a folder or the list of projects.
    // A project the user may not change may still be copied into one he may.
    for (const QString &refusal : {ProjectFileRefusal(aSource), ProjectChangeRefusal(aTarget)})
        if (!refusal.isEmpty())
            throw EStorageFailure(refusal);
    // The copy takes the target's name: a program still working in the old
    // file would lose what it writes from then on.
    if (QFileInfo::exists(aTarget) && IsFileLocked(aTarget))
        throw EStorageFailure(ProjectFileInUseText(aTarget));
    const QString temp = CopyTempName(aTarget);
    RemoveWithSideFiles(temp); // left over from an interrupted copy
    try {
        {
            TSQLiteConnectionHandle source;
            TSQLiteConnectionHandle target;
            OpenFile(source, aSource, SQLITE_OPEN_READONLY);
            OpenFile(target, temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            std::unique_ptr<sqlite3_backup, TBackupFinish> backup(
                sqlite3_backup_init(target.Get(), "main", source.Get(), "main"));
            if (!backup)
                RaiseCopyError(QString::fromUtf8(sqlite3_errmsg(target.Get())));
            const int rc = sqlite3_backup_step(backup.get(), -1);
            if (rc != SQLITE_DONE)
                RaiseCopyError(QString::fromUtf8(sqlite3_errstr(rc)));
            const int finish = sqlite3_backup_finish(backup.release());
            if (finish != SQLITE_OK)
                RaiseCopyError(QString::fromUtf8(sqlite3_errstr(finish)));
            if (target.Reset() != SQLITE_OK)
                RaiseCopyError(QStringLiteral("die Kopie konnte nicht geschlossen werden"));
        }
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(aTarget).constData()) != 0)
            RaiseCopyError(QStringLiteral("\"%1\" konnte nicht geschrieben werden").arg(aTarget));
    } catch (...) {
        RemoveWithSideFiles(temp);
        throw;
    }
    // Side files of an earlier project under the target name belong to nothing now.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(aTarget + QLatin1String(suffix));
}

void DeleteProjectFile(const QString &aFile, const QString &aSortDatabase) {
    if (QFileInfo::exists(aFile)) {
        if (IsFileLocked(aFile) || !QFile::remove(aFile))
            throw std::runtime_error(cProjectInUseText);
    }
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(aFile + QLatin1String(suffix));
    const QFileInfo project(aFile);
    RemoveWithSideFiles(project.dir().filePath(project.completeBaseName() + QStringLiteral(".tmp")));
    if (!aSortDatabase.isEmpty())
        RemoveWithSideFiles(aSortDatabase);
}
