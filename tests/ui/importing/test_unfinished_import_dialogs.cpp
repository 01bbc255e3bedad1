/*
 * Drives two import dialogs through fake UI services and checks what each shows without importing
 * anything. The branch import reads a generated five-row UTF-8 CSV file, keeps only the address
 * columns in its mapping and leaves its import button disabled. The field checks dialog refuses to
 * run without a project and then lists the imports of the open project as rows are added to it.
 * Each test ends by saving a screenshot of the shown dialog.
 */
#include "../../../bench/common/german_csv_file.h"
#include "common/ade_data_preview.h"
#include "common/file_config_dlg.h"
#include "fake_ui_services.h"
#include "importing/field_checks_dlg.h"
#include "importing/filiale_import_dlg.h"
#include "project/dedup_database.h"
#include "sqlite_cli.h"
#include "streams/ade_base.h"
#include "ui_test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(BranchImport, PreviewsAndMapsButDoesNotImport) {
    UiTestEnvironment environment;
    FakeUiServices services;
    // Every dialog the services open is accepted; the file options dialog first gets the UTF8
    // character set so that it matches the file written below.
    services.fDialogHandler = [](QDialog &aDialog) {
        if (auto *options = dynamic_cast<TFileConfigDlg *>(&aDialog))
            options->cbCharset->setCurrentText(QStringLiteral("UTF8"));
        return int(QDialog::Accepted);
    };
    const QString csv = environment.Root() + QStringLiteral("/filialen.csv");
    WriteGermanCsv(csv, 5, TCsvFileEncoding::UTF8);
    TFilialeImport dialog(services);
    // The file name is queued on the services before the click that asks for a file.
    services.fFileNames.push_back(csv);
    dialog.ChooseFileClicked();
    // On failure, the messages the services collected explain why no preview came up.
    ASSERT_TRUE(dialog.HasPreview()) << services.MessageTexts().join(u'\n').toStdString();
    const TPreviewMapping &mapping = dialog.Preview().Mapping();
    EXPECT_EQ(mapping.AvailableCount(), 7);
    QStringList row;
    // Collects the alias field of every column in file order, eleven in all by the expected list.
    for (int c = 0; c < mapping.Count(); ++c)
        row << mapping.Item(c).AliasField()->AliasField();
    // Everything that is no address of a branch is ignored.
    EXPECT_EQ(row.join(u';'), QStringLiteral("IGNORE;IGNORE;IGNORE;IGNORE;_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;"
                                             "_VT_LOCATION1_;_VT_COUNTRY_;IGNORE;IGNORE"));
    // The dialog only previews and maps; no import can be started from it.
    EXPECT_FALSE(dialog.btnImport->isEnabled());
    dialog.show();
    // Lets the shown dialog lay out and paint before it is grabbed.
    QApplication::processEvents();
    dialog.grab().save(ScreenshotFolder() + QStringLiteral("/TFilialeImport.png"));
}

TEST(FieldChecks, ListsTheImportsOfTheOpenProjectOnly) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TFieldChecksDlg dialog;
    try {
        // Without a project the dialog throws rather than showing an empty list.
        dialog.RunChecks(nullptr, services);
        FAIL() << "no refusal";
    } catch (const EADEError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Es wurde kein Projekt ausgewählt bzw. erstellt!"));
    }

    const QString file = environment.Root() + QStringLiteral("/projekt.sdb");
    TDedupDatabase project;
    project.OpenDatabase(file);
    struct Case {
        const char *insert;
        int entries;
        bool enabled;
        const char *first;
    };
    // The inserts accumulate, so the second case sees both imports. A file import is listed by its
    // file name alone. With two imports, the combo box adds an entry for all of them, has three
    // entries and becomes selectable.
    const Case cases[] = {
        {"INSERT INTO IMPORTS(IMPFILENAME) VALUES('FILE: /daten/kunden.csv')", 1, false, "kunden.csv"},
        {"INSERT INTO IMPORTS(IMPFILENAME) VALUES('DB: \"Kunden\" aus srv')", 3, true,
         "(Alle Importe exportieren)"},
    };
    for (const Case &c : cases) {
        // The row is written through a separate command-line connection, so the dialog has to read
        // the project file anew on each run.
        SqliteCli(file, QString::fromUtf8(c.insert));
        dialog.RunChecks(&project, services);
        EXPECT_EQ(dialog.cbImportTable->count(), c.entries) << c.insert;
        EXPECT_EQ(dialog.cbImportTable->isEnabled(), c.enabled) << c.insert;
        EXPECT_EQ(dialog.cbImportTable->currentText(), QString::fromUtf8(c.first)) << c.insert;
    }
    // There is one title per run with a project; the refused run adds none.
    EXPECT_EQ(services.fDialogTitles.count(QStringLiteral("Feldkorrekturen durchführen")), 2);
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(ScreenshotFolder() + QStringLiteral("/TFieldChecksDlg.png"));
}

} // namespace
