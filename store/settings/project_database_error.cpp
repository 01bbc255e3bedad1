#include "settings/project_database_error.h"

QString EProjectDatabaseError::Text(TKind aKind, const QString &aFile, const QString &aDetail) {
    const QString kept = QStringLiteral(" Ihre Projektdateien sind davon nicht betroffen.");
    QString text;
    switch (aKind) {
    case TKind::InUse:
        text =
            QStringLiteral("Die Projektdatenbank \"%1\" wird gerade von einem anderen veTAK-Programm "
                           "verwendet. Beenden Sie das andere Programm und starten Sie veTAK danach erneut.")
                .arg(aFile);
        break;
    case TKind::Damaged:
        text = QStringLiteral("Die Projektdatenbank \"%1\" ist beschädigt und kann nicht geöffnet werden.")
                   .arg(aFile) +
               kept;
        break;
    case TKind::ReadOnly:
        text = QStringLiteral(
                   "Die Projektdatenbank \"%1\" kann nicht geändert werden: die Datei oder ihr Ordner "
                   "ist schreibgeschützt. Geben Sie Ihrem Benutzer dort Schreibrechte und starten Sie "
                   "veTAK erneut.")
                   .arg(aFile) +
               kept;
        break;
    case TKind::Unavailable:
        text = QStringLiteral("Die Projektdatenbank \"%1\" kann nicht erstellt oder geöffnet werden.")
                   .arg(aFile) +
               kept;
        break;
    }
    if (!aDetail.isEmpty())
        text += QStringLiteral("\n\n(%1)").arg(aDetail);
    return text;
}

EProjectDatabaseError::EProjectDatabaseError(TKind aKind, const QString &aFile, const QString &aDetail)
    : std::runtime_error(Text(aKind, aFile, aDetail).toStdString()), fKind(aKind), fFile(aFile),
      fMessage(QString::fromUtf8(what())) {}
