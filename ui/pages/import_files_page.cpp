/*
 * Gives the import overview wizard page its page id, a German title and a subtitle about changing
 * an import's priority or deleting it. ImportsAfterScroll changes nothing, and HasImportedData
 * always reports false.
 */
#include "pages/import_files_page.h"

#include "shell/main_form.h"

TImportFilesPage::TImportFilesPage(TMainForm &aMain, QWidget *aParent)
    : TWizardPage(aMain, TWizardPageId::ImportFiles, aParent) {}

QString TImportFilesPage::Title() const {
    return QStringLiteral("Importübersicht");
}

QString TImportFilesPage::Subtitle() const {
    return QStringLiteral(
        "Auflistung der zuletzt durchgeführten Importe in diesem Projekt. Sie können hier nachträglich die "
        "Priorität eines Importes ändern oder einen durchgeführten Import löschen.");
}

void TImportFilesPage::ImportsAfterScroll() {}

bool TImportFilesPage::HasImportedData() const {
    return false;
}
