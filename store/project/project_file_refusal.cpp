/*
 * Checks a would-be project file before SQLite opens it and turns each obstacle into a German
 * message naming the file, with empty text meaning there is none. ProjectFileRefusal tests, in
 * this order, the name's length, the stat result, the file type, read access and whether the file
 * is the projects database. ProjectNameLengthRefusal keeps room for SQLite's longest side suffix.
 * ProjectChangeRefusal runs both and then asks WriteProtectionOf for a write protection.
 * OpeningFailureText maps an exception from opening to user text, singling out SQLite interrupts
 * and read-only failures before falling back to UserErrorText.
 */
#include "project/project_file_refusal.h"

#include "connection/sqlite3_exception.h"
#include "files/file_paths.h"
#include "project/storage_failure.h"
#include "project/write_protection.h"
#include "settings/project_database.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest suffix SQLite puts after a database's name for a file beside
// it; its WAL and shared-memory files ("-wal", "-shm") are shorter, and a
// super-journal is never made for a project, whose attached sort database
// keeps no journal.
constexpr const char *cLongestSideSuffix = "-journal";

// The limit quoted is that of the file's absolute folder, the same one ProjectFileRefusal compares
// against.
QString NameTooLongText(const QString &aFile) {
    return QStringLiteral("Der Dateiname \"%1\" ist für das Dateisystem zu lang (höchstens %2 Bytes je "
                          "Datei- oder Ordnername). Bitte wählen Sie einen kürzeren Projektnamen oder "
                          "Dateinamen.")
        .arg(aFile)
        .arg(NameMaxBytes(QFileInfo(aFile).absolutePath()));
}

// Counted as the file system counts, in bytes of UTF-8, which the words say
// for every script.
QString ProjectNameTooLongText(const QString &aFile, qsizetype aBytes, qsizetype aMaxBytes) {
    // %4 is strlen("-journal"), 8, so a folder whose limit is 255 bytes allows project names of at
    // most 247 bytes.
    return QStringLiteral("Der Dateiname \"%1\" ist für das Dateisystem zu lang: Der Name der Projektdatei "
                          "hat %2 Bytes, erlaubt sind höchstens %3, denn beim Schreiben entsteht neben ihr "
                          "eine Hilfsdatei mit %4 Bytes längerem Namen. Ein Buchstabe ohne Akzent zählt ein "
                          "Byte, ein Umlaut zwei, ein chinesisches Zeichen drei. Bitte kürzen Sie den "
                          "Projektnamen oder Dateinamen.")
        .arg(aFile)
        .arg(aBytes)
        .arg(aMaxBytes)
        .arg(std::strlen(cLongestSideSuffix));
}

// What keeps the user from writing aFile, and what he can do about it.
QString WriteProtectionText(const QString &aFile, TWriteProtection aProtection) {
    // The folder named is the one where SQLite makes its journal, which FolderRights and
    // FolderUnchangeable blame.
    const QString folder = JournalFolder(aFile);
    const QString besides = QStringLiteral(", und beim Schreiben wird dort neben der Projektdatei eine "
                                           "Hilfsdatei angelegt");
    QString reason;
    QString remedy;
    switch (aProtection) {
    // No protection yields empty text, which is what lets ProjectChangeRefusal report nothing.
    case TWriteProtection::None:
        return {};
    case TWriteProtection::FileRights:
        reason = QStringLiteral("Sie haben keine Berechtigung, in diese Datei zu schreiben");
        remedy = QStringLiteral("lassen Sie sich das Schreiben der Datei erlauben");
        break;
    case TWriteProtection::FolderRights:
        reason =
            QStringLiteral("Sie dürfen in ihrem Ordner \"%1\" keine Dateien anlegen").arg(folder) + besides;
        remedy = QStringLiteral("lassen Sie sich das Anlegen von Dateien in diesem Ordner erlauben");
        break;
    case TWriteProtection::ReadOnlyDisk:
        reason = QStringLiteral("ihr Datenträger ist schreibgeschützt (nur zum Lesen eingebunden)");
        remedy = QStringLiteral("geben Sie den Datenträger zum Schreiben frei");
        break;
    case TWriteProtection::FileUnchangeable:
        reason = QStringLiteral("sie ist als unveränderlich gekennzeichnet");
        remedy = QStringLiteral("lassen Sie diese Kennzeichnung aufheben");
        break;
    case TWriteProtection::FolderUnchangeable:
        reason =
            QStringLiteral("ihr Ordner \"%1\" ist als unveränderlich gekennzeichnet").arg(folder) + besides;
        remedy = QStringLiteral("lassen Sie diese Kennzeichnung des Ordners aufheben");
        break;
    }
    // A file that does not exist yet is told as one that cannot be created rather than changed.
    const bool exists = QFileInfo::exists(aFile);
    return QStringLiteral("Die Datei \"%1\" kann nicht %2 werden: %3. veTAK öffnet ein Projekt nur, wenn "
                          "es die Datei ändern darf, denn ein Projekt wird beim Öffnen beschrieben. "
                          "Bitte %4 und wählen Sie das Projekt dann erneut aus.")
        .arg(aFile, exists ? QStringLiteral("geändert") : QStringLiteral("angelegt"), reason, remedy);
}

QString NotReadableText(const QString &aFile) {
    return QStringLiteral("Sie haben keine Berechtigung, die Datei \"%1\" zu lesen. Bitte lassen Sie sich "
                          "das Lesen und Schreiben der Datei und ihres Ordners erlauben und wählen Sie das "
                          "Projekt dann erneut aus.")
        .arg(aFile);
}

// Compares device and inode, so a link or another spelling of the path still matches; a path that
// cannot be stat'ed never matches.
bool SameFile(const struct stat &aFile, const QString &aOther) {
    struct stat other {};
    return ::stat(QFile::encodeName(aOther).constData(), &other) == 0 && other.st_dev == aFile.st_dev &&
           other.st_ino == aFile.st_ino;
}

} // namespace

QString ProjectFileRefusal(const QString &aFile) {
    const QByteArray path = QFile::encodeName(aFile);
    // The name is measured before stat so an overlong last component gets this message; stat's
    // ENAMETOOLONG below also catches an overlong folder component or whole path.
    if (NativeBytes(QFileInfo(aFile).fileName()) > NameMaxBytes(QFileInfo(aFile).absolutePath()))
        return NameTooLongText(aFile);
    struct stat info {};
    // Any stat failure other than ENAMETOOLONG and EACCES, such as a missing file, returns empty
    // and leaves the file to be created.
    if (::stat(path.constData(), &info) != 0) {
        if (errno == ENAMETOOLONG)
            return NameTooLongText(aFile);
        if (errno == EACCES)
            return NotReadableText(aFile);
        // Missing: a new project's file, made when the project is created.
        return {};
    }
    // Decided from stat alone, without opening, so a pipe or device is never opened here.
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("\"%1\" ist ein Ordner und keine Datei. Bitte wählen Sie eine Projektdatei "
                              "(*.sdb) oder geben Sie einen neuen Dateinamen an.")
            .arg(aFile);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("\"%1\" ist keine gewöhnliche Datei, sondern zum Beispiel eine benannte Pipe "
                              "oder ein Gerät, und kann kein Projekt aufnehmen. Bitte wählen Sie eine "
                              "Projektdatei (*.sdb) oder geben Sie einen neuen Dateinamen an.")
            .arg(aFile);
    // Only EACCES refuses; other access errors pass on to SQLite to report.
    if (::access(path.constData(), R_OK) != 0 && errno == EACCES)
        return NotReadableText(aFile);
    // Reached only for an existing, readable regular file, so stat on the projects database path
    // is the only further file system call.
    if (SameFile(info, TProjectDatabase::FileName()))
        return QStringLiteral(
                   "Die Datei \"%1\" ist die Projektdatenbank von veTAK, die Liste Ihrer Projekte, "
                   "und keine Projektdatei. Bitte wählen Sie für das Projekt eine andere Datei.")
            .arg(aFile);
    return {};
}

qsizetype ProjectFileNameMaxBytes(const QString &aFolder) {
    // For example, a limit of 255 bytes gives 247.
    return NameMaxBytes(aFolder) - qsizetype(std::strlen(cLongestSideSuffix));
}

QString ProjectNameLengthRefusal(const QString &aFile) {
    // SQLite names the journal after the file a link leads to.
    const QString named = QFileInfo(aFile).isSymLink() ? FollowLinks(aFile) : aFile;
    const QFileInfo file(named);
    const qsizetype bytes = NativeBytes(file.fileName());
    // A name of exactly most bytes passes; one byte more is refused.
    if (const qsizetype most = ProjectFileNameMaxBytes(file.absolutePath()); bytes > most)
        return ProjectNameTooLongText(named, bytes, most);
    return {};
}

// The length check runs first because an existing file with a fitting name of its own may still
// leave no room for the journal; write protection is asked only once the file itself is fit.
QString ProjectChangeRefusal(const QString &aFile) {
    if (QString refusal = ProjectNameLengthRefusal(aFile); !refusal.isEmpty())
        return refusal;
    if (QString refusal = ProjectFileRefusal(aFile); !refusal.isEmpty())
        return refusal;
    return WriteProtectionText(aFile, WriteProtectionOf(aFile));
}

// Only ESQLite3Error gets special texts; any other exception goes straight to UserErrorText.
QString OpeningFailureText(const std::exception &aError, const QString &aFile) {
    if (const auto *sqlite = dynamic_cast<const ESQLite3Error *>(&aError)) {
        if (IsInterrupt(*sqlite))
            return QStringLiteral("Das Öffnen der Projektdatei \"%1\" wurde abgebrochen; das Projekt wurde "
                                  "nicht geöffnet.")
                .arg(aFile);
        // Opening writes to the file: a protection found then was there before.
        if (StorageTroubleOf(*sqlite) == TStorageTrouble::ReadOnly)
            return QStringLiteral(
                       "Die Datei \"%1\" kann nicht geändert werden: Sie oder ihr Datenträger ist "
                       "schreibgeschützt, und ein Projekt wird beim Öffnen beschrieben. Bitte geben "
                       "Sie die Datei und ihren Ordner zum Schreiben frei und wählen Sie das "
                       "Projekt dann erneut aus.")
                .arg(aFile);
    }
    // Also the fallback for SQLite errors that are neither an interrupt nor a read-only failure.
    return UserErrorText(aError, aFile);
}
