/*
 * Turns SQLite failures and the store's own findings into German texts for the user. The failure's
 * code is first reduced to its primary SQLite code. PrimaryCode re-reads an I/O or cannot-open
 * failure as read-only when the file or its folder refuses writes. StorageTroubleOf and
 * ProjectDatabaseTroubleOf sort that code into kinds of trouble, and StorageFailureText and
 * ProjectDatabaseFailureText word each kind with the file's name. The fixed texts for missing,
 * empty, busy or damaged files take the file name directly, and QuickCheckFindings supplies the
 * findings shown for a damaged file.
 */
#include "project/storage_failure.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"
#include "project/write_protection.h"
#include "statements/sqlite3_resultset.h"

#include <sqlite3.h>

namespace {

// SQLite tells a write that the file or its disk refuses as an I/O failure,
// and its error number is often gone by the time it reports: the system,
// asked again, tells a write protection from a disk that failed.
int PrimaryCode(const ESQLite3Error &aError) {
    // Masking with 0xFF drops the extended part of the result code: SQLITE_IOERR_WRITE (778)
    // becomes SQLITE_IOERR (10), so every extended variant lands in one case below.
    const int primary = aError.ErrorCode() & 0xFF;
    // The file system is asked again only for these two codes; any other code is returned
    // unchanged without touching the disk.
    if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && RefusesWrites(aError.FileName()))
        return SQLITE_READONLY;
    return primary;
}

QString WithDetail(const QString &aText, const QString &aDetail) {
    // A detail that is empty or only whitespace adds nothing, so the text stays as it is rather
    // than ending in an empty heading.
    if (aDetail.trimmed().isEmpty())
        return aText;
    return aText + QStringLiteral("\n\nMeldung von SQLite: ") + aDetail.trimmed();
}

// The name is inserted with arg, so passing "%1" as aFile leaves a placeholder that a later arg
// can fill.
QString DamagedText(const QString &aFile) {
    return QStringLiteral("Die Datei \"%1\" ist beschädigt oder keine Projektdatei von veTAK. "
                          "Bitte verwenden Sie eine Sicherungskopie der Datei oder legen Sie ein "
                          "neues Projekt an.")
        .arg(aFile);
}

} // namespace

// Keeps the QString for Message and passes a std::string copy to runtime_error, so what() gives
// the same text in its own encoding.
EStorageFailure::EStorageFailure(const QString &aMessage)
    : std::runtime_error(aMessage.toStdString()), fMessage(aMessage) {}

// Full, ReadOnly and CannotOpen depend on PrimaryCode, so a disk error on a write-protected file
// comes out as ReadOnly rather than Unreadable. Every code not listed, such as a constraint or an
// interrupt, maps to None.
TStorageTrouble StorageTroubleOf(const ESQLite3Error &aError) {
    switch (PrimaryCode(aError)) {
    case SQLITE_FULL:
        return TStorageTrouble::Full;
    case SQLITE_READONLY:
        return TStorageTrouble::ReadOnly;
    case SQLITE_CANTOPEN:
        return TStorageTrouble::CannotOpen;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return TStorageTrouble::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TStorageTrouble::InUse;
    case SQLITE_IOERR:
        return TStorageTrouble::Unreadable;
    default:
        return TStorageTrouble::None;
    }
}

bool IsInterrupt(const ESQLite3Error &aError) {
    // Uses PrimaryCode so an interrupt with an extended code is still recognised.
    return PrimaryCode(aError) == SQLITE_INTERRUPT;
}

// Rows are read until the result ends or aMaxFindings rows are collected; a null result or
// aMaxFindings of 0 gives an empty list.
QStringList QuickCheckFindings(TSQLite3Database &aDatabase, int aMaxFindings) {
    QStringList findings;
    const std::unique_ptr<TSQLite3Resultset> result =
        aDatabase.RunQuery(QStringLiteral("PRAGMA quick_check"));
    for (; result && !result->Eof() && findings.size() < aMaxFindings; result->Next())
        findings << result->GetField(0).AsString();
    return findings;
}

bool QuickCheckPasses(TSQLite3Database &aDatabase) {
    // Reading one row is enough: a sound file reports exactly one row "ok", and a damaged file's
    // first row is a finding instead. An empty result also fails the comparison.
    return QuickCheckFindings(aDatabase, 1) == QStringList{QStringLiteral("ok")};
}

QString StorageFailureText(const ESQLite3Error &aError, const QString &aFile) {
    // Without aFile the connection's own file name is used, so callers without a name still get
    // one in the text.
    const QString file = aFile.isEmpty() ? aError.FileName() : aFile;
    QString text;
    switch (StorageTroubleOf(aError)) {
    case TStorageTrouble::Full:
        text = QStringLiteral("Auf dem Datenträger ist nicht genug Platz frei, um \"%1\" zu schreiben. "
                              "Bitte schaffen Sie Platz auf dem Datenträger dieser Datei und auf dem "
                              "des Ordners für temporäre Dateien, und wiederholen Sie dann den Vorgang. "
                              "Was bereits gespeichert war, ist erhalten geblieben.");
        break;
    case TStorageTrouble::ReadOnly:
        text = QStringLiteral("Die Datei \"%1\" kann nicht geändert werden: Sie oder ihr Datenträger ist "
                              "schreibgeschützt, oder sie wurde gelöscht oder ersetzt, während das Projekt "
                              "geöffnet war. Bitte geben Sie die Datei und ihren Ordner zum Schreiben "
                              "frei, wählen Sie das Projekt erneut aus und wiederholen Sie den Vorgang.");
        break;
    case TStorageTrouble::CannotOpen:
        text = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet oder geschrieben werden. Bitte prüfen "
                              "Sie, ob es ihren Ordner gibt und ob Sie dort Dateien anlegen und ändern "
                              "dürfen: Beim Schreiben wird neben der Datei eine Hilfsdatei angelegt.");
        break;
    case TStorageTrouble::Damaged:
        // DamagedText is called with "%1" so its placeholder survives; the shared arg(file) below
        // then fills it like the other cases. For file "a.db" the text names "a.db".
        text = DamagedText(QStringLiteral("%1"));
        break;
    case TStorageTrouble::InUse:
        text = QStringLiteral("Die Datei \"%1\" wird gerade von einem anderen Programm verwendet. Bitte "
                              "schließen Sie sie dort und wiederholen Sie den Vorgang.");
        break;
    case TStorageTrouble::Unreadable:
        text = QStringLiteral("Die Datei \"%1\" konnte nicht gelesen oder geschrieben werden. Bitte prüfen "
                              "Sie, ob der Datenträger noch verbunden ist und Platz frei hat, und "
                              "wiederholen Sie dann den Vorgang.");
        break;
    case TStorageTrouble::None:
        // Returns before any detail is added, so the empty text tells UserErrorText to fall back
        // to the exception's own message.
        return {};
    }
    // SQLite's detail is preferred and its plain message is used only when the detail is empty;
    // WithDetail then drops it if it is blank.
    return WithDetail(text.arg(file), aError.Detail().isEmpty() ? aError.Message() : aError.Detail());
}

QString UserErrorText(const std::exception &aError, const QString &aFile) {
    // Only SQLite failures can get a storage text; every other exception, and any SQLite failure
    // mapped to None, shows what() decoded as UTF-8.
    if (const auto *sqlite = dynamic_cast<const ESQLite3Error *>(&aError)) {
        const QString text = StorageFailureText(*sqlite, aFile);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(aError.what());
}

QString MissingFileText(const QString &aFile) {
    return QStringLiteral("Die Datei \"%1\" wurde nicht gefunden. Bitte prüfen Sie, ob der Datenträger "
                          "verbunden ist und ob die Datei verschoben oder umbenannt wurde. Eine "
                          "verschobene Projektdatei kann mit \"bestehende Projektdatei hinzufügen\" "
                          "wieder eingetragen werden.")
        .arg(aFile);
}

QString EmptyProjectFileText(const QString &aFile) {
    return QStringLiteral("Die Projektdatei \"%1\" ist leer (0 Bytes) oder beschädigt und wird nicht "
                          "geöffnet. Bitte verwenden Sie eine Sicherungskopie der Datei oder legen Sie "
                          "ein neues Projekt an.")
        .arg(aFile);
}

QString ProjectFileInUseText(const QString &aFile) {
    return QStringLiteral("Die Projektdatei \"%1\" wird bereits von einem anderen veTAK-Programm "
                          "verwendet. Ein Projekt kann nur in einem Programm zugleich geöffnet sein: "
                          "Bitte schließen Sie es dort und wählen Sie es dann erneut aus.")
        .arg(aFile);
}

QString DamagedFileText(const QString &aFile, const QString &aFindings) {
    return WithDetail(DamagedText(aFile), aFindings);
}

// Only three kinds get their own text for the projects database; Full, CannotOpen, Unreadable and
// None all become Unavailable.
TProjectDatabaseTrouble ProjectDatabaseTroubleOf(const ESQLite3Error &aError) {
    switch (StorageTroubleOf(aError)) {
    case TStorageTrouble::InUse:
        return TProjectDatabaseTrouble::InUse;
    case TStorageTrouble::ReadOnly:
        return TProjectDatabaseTrouble::ReadOnly;
    case TStorageTrouble::Damaged:
        return TProjectDatabaseTrouble::Damaged;
    default:
        return TProjectDatabaseTrouble::Unavailable;
    }
}

QString ProjectDatabaseFailureText(TProjectDatabaseTrouble aTrouble, const QString &aFile,
                                   const QString &aDetail) {
    // Appended to every case except InUse.
    const QString kept = QStringLiteral(" Ihre Projektdateien sind davon nicht betroffen.");
    QString text;
    switch (aTrouble) {
    case TProjectDatabaseTrouble::InUse:
        text =
            QStringLiteral("Die Projektdatenbank \"%1\" wird gerade von einem anderen veTAK-Programm "
                           "verwendet. Beenden Sie das andere Programm und starten Sie veTAK danach erneut.")
                .arg(aFile);
        break;
    case TProjectDatabaseTrouble::Damaged:
        text = QStringLiteral("Die Projektdatenbank \"%1\" ist beschädigt und kann nicht geöffnet werden.")
                   .arg(aFile) +
               kept;
        break;
    case TProjectDatabaseTrouble::ReadOnly:
        text = QStringLiteral(
                   "Die Projektdatenbank \"%1\" kann nicht geändert werden: die Datei oder ihr Ordner "
                   "ist schreibgeschützt. Geben Sie Ihrem Benutzer dort Schreibrechte und starten Sie "
                   "veTAK erneut.")
                   .arg(aFile) +
               kept;
        break;
    case TProjectDatabaseTrouble::Unavailable:
        text = QStringLiteral("Die Projektdatenbank \"%1\" kann nicht erstellt oder geöffnet werden.")
                   .arg(aFile) +
               kept;
        break;
    }
    // Unlike WithDetail, the detail is not trimmed and is shown in parentheses after a blank line.
    if (!aDetail.isEmpty())
        text += QStringLiteral("\n\n(%1)").arg(aDetail);
    return text;
}
