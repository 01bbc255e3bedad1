/*
 * Records the path, size, modification time and column count of a previewed file. On a failed
 * import it compares the file on disk with that record and builds a German note asking for a new
 * preview.
 */
#include "sources/previewed_file.h"

#include <QFileInfo>

void TPreviewedFile::Remember(const QString &aFile, int aColumns) {
    const QFileInfo info(aFile);
    fFile = aFile;
    fSize = info.size();
    fModified = info.lastModified();
    fColumns = aColumns;
}

QString TPreviewedFile::ChangeNote(int aColumnsNow) const {
    // Nothing is remembered here, either from a fresh object or after Forget, so there is no note.
    if (fFile.isEmpty())
        return {};
    const QFileInfo info(fFile);
    // A change in size or in time alone counts, for example the same size but a newer modification
    // time.
    if (!info.exists() || (info.size() == fSize && info.lastModified() == fModified))
        return {};
    QString note = QStringLiteral("Die Datei wurde nach ihrer Vorschau geändert");
    // A count of zero or less adds no column detail; 5 against 7 adds "jetzt 5 statt 7 Spalten".
    if (aColumnsNow > 0 && aColumnsNow != fColumns)
        note += QStringLiteral(": sie hat jetzt %1 statt %2 Spalten").arg(aColumnsNow).arg(fColumns);
    return note + QStringLiteral(". Bitte lassen Sie die Vorschau neu anzeigen und prüfen Sie die Zuordnung "
                                 "der Spalten, bevor Sie den Import erneut starten.");
}
