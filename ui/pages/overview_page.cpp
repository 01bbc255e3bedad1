#include "pages/overview_page.h"

#include "shell/main_form.h"

TOverviewPage::TOverviewPage(TMainForm &aMain, QWidget *aParent)
    : TWizardPage(aMain, TWizardPageId::Overview, aParent) {}

QString TOverviewPage::Title() const {
    return QStringLiteral("Projektverwaltung");
}

QString TOverviewPage::Subtitle() const {
    return QStringLiteral("Ein Projekt enthält die Einstellungen zu einer vorherigen Deduplizierung. "
                          "Bestehende Importe oder eine Deduplizierung können so erneut bearbeitet werden, "
                          "ohne dass alle Schritte wiederholt werden müssen.");
}

void TOverviewPage::ProjectsAfterScroll() {}

void TOverviewPage::LoadImportOverview() {}

void TOverviewPage::SetProjectButtonsEnabled(bool) {}
