/*
 * Gives the export wizard page its page id, a German title and a one-line subtitle. RefreshImports
 * and LoadExportOptions change nothing here.
 */
#include "pages/export_page.h"

#include "shell/main_form.h"

TExportPage::TExportPage(TMainForm &aMain, QWidget *aParent)
    : TWizardPage(aMain, TWizardPageId::Export, aParent) {}

QString TExportPage::Title() const {
    return QStringLiteral("Datenexport");
}

QString TExportPage::Subtitle() const {
    return QStringLiteral("Exportieren der Daten in eine Datei.");
}

void TExportPage::RefreshImports() {}

void TExportPage::LoadExportOptions() {}
