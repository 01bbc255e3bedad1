#include "project/project_file_refusal.h"

#include "connection/sqlite3_exception.h"
#include "project/storage_failure.h"
#include "settings/project_database.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString NameTooLongText(const QString &aFile) {
    return QStringLiteral("Der Dateiname \"%1\" ist für das Dateisystem zu lang (höchstens %2 Bytes je "
                          "Datei- oder Ordnername). Bitte wählen Sie einen kürzeren Projektnamen oder "
                          "Dateinamen.")
        .arg(aFile)
        .arg(NAME_MAX);
}

QString NotReadableText(const QString &aFile) {
    return QStringLiteral("Sie haben keine Berechtigung, die Datei \"%1\" zu lesen. Bitte lassen Sie sich "
                          "das Lesen und Schreiben der Datei und ihres Ordners erlauben und wählen Sie das "
                          "Projekt dann erneut aus.")
        .arg(aFile);
}

bool SameFile(const struct stat &aFile, const QString &aOther) {
    struct stat other {};
    return ::stat(QFile::encodeName(aOther).constData(), &other) == 0 && other.st_dev == aFile.st_dev &&
           other.st_ino == aFile.st_ino;
}

} // namespace

QString ProjectFileRefusal(const QString &aFile) {
    const QByteArray path = QFile::encodeName(aFile);
    if (QFile::encodeName(QFileInfo(aFile).fileName()).size() > NAME_MAX)
        return NameTooLongText(aFile);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        if (errno == ENAMETOOLONG)
            return NameTooLongText(aFile);
        if (errno == EACCES)
            return NotReadableText(aFile);
        // Missing: a new project's file, made when the project is created.
        return {};
    }
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("\"%1\" ist ein Ordner und keine Datei. Bitte wählen Sie eine Projektdatei "
                              "(*.sdb) oder geben Sie einen neuen Dateinamen an.")
            .arg(aFile);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("\"%1\" ist keine gewöhnliche Datei, sondern zum Beispiel eine benannte Pipe "
                              "oder ein Gerät, und kann kein Projekt aufnehmen. Bitte wählen Sie eine "
                              "Projektdatei (*.sdb) oder geben Sie einen neuen Dateinamen an.")
            .arg(aFile);
    if (::access(path.constData(), R_OK) != 0 && errno == EACCES)
        return NotReadableText(aFile);
    if (SameFile(info, TProjectDatabase::FileName()))
        return QStringLiteral(
                   "Die Datei \"%1\" ist die Projektdatenbank von veTAK, die Liste Ihrer Projekte, "
                   "und keine Projektdatei. Bitte wählen Sie für das Projekt eine andere Datei.")
            .arg(aFile);
    return {};
}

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
    return UserErrorText(aError, aFile);
}
