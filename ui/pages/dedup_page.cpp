/*
 * Gives the deduplication run wizard page its page id, a German title and a subtitle about passes
 * over differently sorted addresses, each of which can be switched off. ResetProgress and
 * RestoreLastRun change nothing, and CanStart always returns true.
 */
#include "pages/dedup_page.h"

#include "shell/main_form.h"

TDedupPage::TDedupPage(TMainForm &aMain, QWidget *aParent)
    : TWizardPage(aMain, TWizardPageId::Dedup, aParent) {}

QString TDedupPage::Title() const {
    return QStringLiteral("Deduplizieren der Daten");
}

QString TDedupPage::Subtitle() const {
    return QStringLiteral(
        "Ermittlung der Dubletten innerhalb der importierten Daten. Dazu werden die Adressen mit "
        "unterschiedlicher Sortierung durchlaufen, um das bestmögliche Ergebnis zu erzielen. Die einzelnen "
        "Sortierungen können ausgeschaltet werden um Zeit zu sparen.");
}

void TDedupPage::ResetProgress() {}

void TDedupPage::RestoreLastRun() {}

bool TDedupPage::CanStart() const {
    return true;
}
