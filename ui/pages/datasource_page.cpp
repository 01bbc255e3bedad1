/*
 * Gives the data source wizard page its page id, a German title and a subtitle that asks the user
 * to pick a file or a database table and then map the fields in the preview table's second row.
 * ClearPreview and ResetSource change nothing here, and HasPreview always reports false.
 */
#include "pages/datasource_page.h"

#include "shell/main_form.h"

TDatasourcePage::TDatasourcePage(TMainForm &aMain, QWidget *aParent)
    : TWizardPage(aMain, TWizardPageId::Datasource, aParent) {}

QString TDatasourcePage::Title() const {
    return QStringLiteral("Datenquelle auswählen");
}

QString TDatasourcePage::Subtitle() const {
    return QStringLiteral(
        "Bitte wählen Sie die zu verarbeitenden Daten aus. Dies kann eine zu importierende Datei sein oder "
        "direkt aus einer Datenbanktabelle erfolgen. Nach der Auswahl müssen Sie in der Vorschau die Felder "
        "zuordnen, damit das Programm die Bedeutung der Felder kennt. Dies können Sie in der zweiten Zeile "
        "der Vorschautabelle vornehmen.");
}

void TDatasourcePage::ClearPreview() {}

void TDatasourcePage::ResetSource() {}

bool TDatasourcePage::HasPreview() const {
    return false;
}
