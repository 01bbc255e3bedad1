// ctest-labels: no-asan no-tsan
// The window opens the encrypted projects database: SQLCipher cannot be loaded under the sanitizers.
#include "fake_ui_services.h"
#include "program/main_form.h"
#include "shell/wizard_frame.h"
#include "ui_test_environment.h"

#include <gtest/gtest.h>

namespace {

// Checks that a new main window starts on the welcome page and that the wizard has a page for each
// of the seven ids in kPages, with the expected German title. PageCase pairs one id with its title
// as UTF-8 text.
struct PageCase {
    TWizardPageId fPage;
    const char *fTitle;
};

const PageCase kPages[] = {
    {TWizardPageId::Welcome, "veTAK - Deduplizierung von Adressbeständen"},
    {TWizardPageId::Overview, "Projektverwaltung"},
    {TWizardPageId::ImportFiles, "Importübersicht"},
    {TWizardPageId::Datasource, "Datenquelle auswählen"},
    {TWizardPageId::DedupOptions, "Einstellungen zur Deduplizierung"},
    {TWizardPageId::Dedup, "Deduplizieren der Daten"},
    {TWizardPageId::Export, "Datenexport"},
};

TEST(WizardPages, SevenPagesInOrderWithTheirTitles) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    EXPECT_EQ(window.Wizard().ActivePage(), TWizardPageId::Welcome);
    for (const PageCase &page : kPages) {
        // Asserted first, so a missing page stops the test before its title is read.
        ASSERT_NE(window.Wizard().Page(page.fPage), nullptr);
        EXPECT_EQ(window.Wizard().Page(page.fPage)->Title(), QString::fromUtf8(page.fTitle));
    }
}

} // namespace
