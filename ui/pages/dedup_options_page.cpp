/*
 * Gives the deduplication options wizard page its page id, a German title and a subtitle about
 * similarity and the data to compare. FillMatrixChoice and LoadDedupOptions change nothing here.
 */
#include "pages/dedup_options_page.h"

#include "shell/main_form.h"

TDedupOptionsPage::TDedupOptionsPage(TMainForm &aMain, QWidget *aParent)
    : TWizardPage(aMain, TWizardPageId::DedupOptions, aParent) {}

QString TDedupOptionsPage::Title() const {
    return QStringLiteral("Einstellungen zur Deduplizierung");
}

QString TDedupOptionsPage::Subtitle() const {
    return QStringLiteral(
        "Stellen Sie hier bitte die notwendigen Einstellungen zur Deduplizierung ein, z. B. wie hoch die "
        "Ähnlichkeit sein soll und welche Daten miteinander verglichen werden.");
}

void TDedupOptionsPage::FillMatrixChoice() {}

void TDedupOptionsPage::LoadDedupOptions() {}
