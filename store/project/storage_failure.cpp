#include "project/storage_failure.h"

#include "connection/sqlite3_exception.h"
#include "project/write_protection.h"

namespace {

// SQLite's primary result codes that are the file's trouble.
constexpr int cBusy = 5;
constexpr int cLocked = 6;
constexpr int cReadOnly = 8;
constexpr int cIOError = 10;
constexpr int cCorrupt = 11;
constexpr int cFull = 13;
constexpr int cCantOpen = 14;
constexpr int cNotADatabase = 26;

// SQLite tells a write that the file or its disk refuses as an I/O failure,
// and its error number is often gone by the time it reports: the system,
// asked again, tells a write protection from a disk that failed.
int PrimaryCode(const ESQLite3Error &aError) {
    const int primary = aError.ErrorCode() & 0xFF;
    if ((primary == cIOError || primary == cCantOpen) && RefusesWrites(aError.FileName()))
        return cReadOnly;
    return primary;
}

QString WithDetail(const QString &aText, const QString &aDetail) {
    if (aDetail.trimmed().isEmpty())
        return aText;
    return aText + QStringLiteral("\n\nMeldung von SQLite: ") + aDetail.trimmed();
}

QString DamagedText(const QString &aFile) {
    return QStringLiteral("Die Datei \"%1\" ist beschädigt oder keine Projektdatei von veTAK. "
                          "Bitte verwenden Sie eine Sicherungskopie der Datei oder legen Sie ein "
                          "neues Projekt an.")
        .arg(aFile);
}

} // namespace

EStorageFailure::EStorageFailure(const QString &aMessage)
    : std::runtime_error(aMessage.toStdString()), fMessage(aMessage) {}

QString StorageFailureText(const ESQLite3Error &aError, const QString &aFile) {
    const QString file = aFile.isEmpty() ? aError.FileName() : aFile;
    QString text;
    switch (PrimaryCode(aError)) {
    case cFull:
        text = QStringLiteral("Auf dem Datenträger ist nicht genug Platz frei, um \"%1\" zu schreiben. "
                              "Bitte schaffen Sie Platz auf dem Datenträger dieser Datei und auf dem "
                              "des Ordners für temporäre Dateien, und wiederholen Sie dann den Vorgang. "
                              "Was bereits gespeichert war, ist erhalten geblieben.");
        break;
    case cReadOnly:
        text = QStringLiteral("Die Datei \"%1\" kann nicht geändert werden: Sie oder ihr Datenträger ist "
                              "schreibgeschützt, oder sie wurde gelöscht oder ersetzt, während das Projekt "
                              "geöffnet war. Bitte geben Sie die Datei und ihren Ordner zum Schreiben "
                              "frei, wählen Sie das Projekt erneut aus und wiederholen Sie den Vorgang.");
        break;
    case cCantOpen:
        text = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet oder geschrieben werden. Bitte prüfen "
                              "Sie, ob es ihren Ordner gibt und ob Sie dort Dateien anlegen und ändern "
                              "dürfen: Beim Schreiben wird neben der Datei eine Hilfsdatei angelegt.");
        break;
    case cCorrupt:
    case cNotADatabase:
        text = DamagedText(QStringLiteral("%1"));
        break;
    case cBusy:
    case cLocked:
        text = QStringLiteral("Die Datei \"%1\" wird gerade von einem anderen Programm verwendet. Bitte "
                              "schließen Sie sie dort und wiederholen Sie den Vorgang.");
        break;
    case cIOError:
        text = QStringLiteral("Die Datei \"%1\" konnte nicht gelesen oder geschrieben werden. Bitte prüfen "
                              "Sie, ob der Datenträger noch verbunden ist und Platz frei hat, und "
                              "wiederholen Sie dann den Vorgang.");
        break;
    default:
        return {};
    }
    return WithDetail(text.arg(file), aError.Detail().isEmpty() ? aError.Message() : aError.Detail());
}

QString UserErrorText(const std::exception &aError, const QString &aFile) {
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
