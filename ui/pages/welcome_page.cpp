/*
 * Gives the first wizard page its page id, the program's German title and a subtitle naming the
 * steps: choose, map, import, deduplicate and export the data.
 */
#include "pages/welcome_page.h"

#include "shell/main_form.h"

TWelcomePage::TWelcomePage(TMainForm &aMain, QWidget *aParent)
    : TWizardPage(aMain, TWizardPageId::Welcome, aParent) {}

QString TWelcomePage::Title() const {
    return QStringLiteral("veTAK - Deduplizierung von Adressbeständen");
}

QString TWelcomePage::Subtitle() const {
    return QStringLiteral(
        "Deduplizieren Sie Adressbestände mit mehreren Millionen Adressen in wenigen einfachen Schritten. "
        "Daten auswählen, zuordnen, importieren, deduplizieren und exportieren mit wenig Aufwand. ");
}
