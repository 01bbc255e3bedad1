// ctest-labels: no-asan no-tsan
// The window from the keyboard and through a screen reader: on every page and
// in every dialog, Tab reaches each control in the order of reading (and
// leaves every table), Shift+Tab the other way, and each input and button
// has a name in words.
// The main window opens the encrypted projects database: SQLCipher cannot be loaded under the sanitizers.
#include "common/cancel_dialog.h"
#include "common/data_grid.h"
#include "common/database_wait_dialog.h"
#include "common/file_config_dlg.h"
#include "control_reach.h"
#include "datasets/sqlite_mem_dataset.h"
#include "export/export_dlg.h"
#include "fake_ui_services.h"
#include "importing/field_checks_dlg.h"
#include "importing/filiale_import_dlg.h"
#include "importing/import_edit_dialog.h"
#include "program/main_form.h"
#include "project/dedup_database.h"
#include "projects/new_project_dialog.h"
#include "results_project.h"
#include "review/dub_viewer.h"
#include "review/search_address.h"
#include "review/show_details_dlg.h"
#include "review/sim_report_viewer.h"
#include "search/dedup_options_page.h"
#include "search/dub_matrix_dlg.h"
#include "search/ovrride_dub_dlg.h"
#include "settings/project_database.h"
#include "shell/wizard_frame.h"
#include "sources/connection_string_dialog.h"
#include "sources/datasource_page.h"
#include "sources/import_config_dlg.h"
#include "sources/import_dlg.h"
#include "sources/login_dialog.h"
#include "sources/select_tables_dlg.h"
#include "sources/sql_server_config_dlg.h"
#include "ui_test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test runs against a results project that is listed in the projects database and a main
// window that is shown.
class KeyboardReachTest : public ResultsProjectTest {
protected:
    void SetUp() override {
        ResultsProjectTest::SetUp();
        CreateResultsProject();
        // The similarity library path comes from the build.
        fProject.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
        {
            // Held in its own scope, so the projects database is closed again before the window is
            // built.
            TProjectDatabase database;
            TSQLiteMemDataset &rows = database.Projects();
            rows.Append();
            rows.FieldByName(QStringLiteral("PRJNAME")).SetAsString(QStringLiteral("Kunden"));
            rows.FieldByName(QStringLiteral("PRJFILENAME")).SetAsString(ProjectFile());
            rows.FieldByName(QStringLiteral("PRJCREATED")).SetAsFloat(46000.5);
            rows.Post();
        }
        fWindow = std::make_unique<TMainForm>(fServices);
        fWindow->resize(844, 692);
        fWindow->show();
    }
    // The window is destroyed before the fixture's members, which it refers to.
    void TearDown() override { fWindow.reset(); }

    // Tab from the control named first in aOrder reaches the others in that
    // order and comes back to it, Shift+Tab the same in reverse; and no control
    // of aWindow is without a name.
    static void Check(QWidget &aWindow, const QStringList &aOrder) {
        // The window must be shown, since the search below keeps only controls visible within it.
        aWindow.show();
        aWindow.activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(UnnamedControls(aWindow), QStringList());
        QWidget *first = nullptr;
        // Goes once around the focus chain and takes the first focusable, visible control whose
        // trimmed name is aOrder[0].
        for (QWidget *widget = aWindow.nextInFocusChain(); widget != &aWindow && !first;
             widget = widget->nextInFocusChain())
            // Of a group of radio buttons only the one last focused takes Tab.
            if (widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(&aWindow) &&
                AccessibleName(*widget).trimmed() == aOrder.value(0))
                first = widget;
        ASSERT_NE(first, nullptr) << aOrder.value(0).toStdString();
        EXPECT_EQ(TabWalk(*first, true), aOrder);
        // Shift+Tab expects the first name, then the rest in reverse; for example, {A, B, C} gives
        // {A, C, B}.
        QStringList back = aOrder.mid(1);
        std::reverse(back.begin(), back.end());
        back.prepend(aOrder.value(0));
        EXPECT_EQ(TabWalk(*first, false), back);
    }

    UiTestEnvironment fEnvironment;
    FakeUiServices fServices;
    std::unique_ptr<TMainForm> fWindow;
};

// The wizard's buttons in Tab order. Only enabled ones are appended to an expected order, since
// disabled buttons take no focus.
const std::pair<TWizardButton, const char *> kWizardButtons[] = {
    {TWizardButton::Back, "< Zurück"}, {TWizardButton::Next, "Weiter >"}, {TWizardButton::Cancel, "Beenden"}};

TEST_F(KeyboardReachTest, EveryPageInTheOrderOfReading) {
    struct Case {
        TWizardPageId page;
        QStringList order; // the wizard's buttons follow
    };
    const Case cases[] = {
        {TWizardPageId::Overview,
         {"Projekte", "Neues Projekt erstellen", "Projekteintrag entfernen", "Projekt und Datenbank löschen",
          "Projekt umbenennen", "Projekt kopieren", "Importe des Projekts"}},
        {TWizardPageId::ImportFiles,
         {"Importe", "Markierte Daten löschen", "Import ändern", "Weitere Daten importieren",
          "Erkannte Dubletten entfernen", "Filter der importierten Adressen", "Importierte Adressen"}},
        {TWizardPageId::Datasource,
         {"Datei importieren", "Zu importierende Datei", "Datei auswählen …", "Konfigurieren",
          "Vorschau und Zuordnung der Felder", "Importbezeichnung", "Importieren in", "mit der Priorität"}},
        {TWizardPageId::DedupOptions,
         {"Privatadressen (Vor- und Nachname vorhanden)", "Firmen und Nachnamenfelder vereinigen",
          "Hohe Ähnlichkeit bei Dubletten für geringe Fehlerkennung von Dubletten, z. B. zur Anreicherung "
          "von Daten"}},
        {TWizardPageId::Dedup,
         {"Sortierung 1", "Hilfe zu Sortierung 1", "Sortierung 2", "Hilfe zu Sortierung 2", "Sortierung 3",
          "Hilfe zu Sortierung 3", "Telefon", "Hilfe zu Telefon", "E-Mail", "Hilfe zu E-Mail",
          "Deduplizierung starten", "Dubletten ansehen", "Dublettenübersicht ansehen"}},
        {TWizardPageId::Export,
         {"Adressen ohne Dubletten exportieren (Netto - Export)", "Zu exportierender Import",
          "Interne Import-ID exportieren", "Dateiname des Exports", "Datei auswählen … (Dateiname)",
          "Daten exportieren", "Dateiname des Protokolls", "Datei auswählen … (Protokolldatei)",
          "Protokoll speichern"}},
    };
    // Each page is walked in turn on the same window, with the wizard buttons enabled on that page
    // appended to its order.
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.page));
        fWindow->Wizard().SetActivePage(c.page);
        QStringList order = c.order;
        for (const auto &[button, name] : kWizardButtons)
            if (fWindow->Wizard().Button(button)->isEnabled())
                order << QString::fromUtf8(name);
        Check(*fWindow, order);
    }
}

TEST_F(KeyboardReachTest, EveryDialogInTheOrderOfReading) {
    QWidget *window = fWindow.get();
    // Shared parts of the expected orders of several cases below.
    const QStringList okCancel = {"Ok", "Abbrechen"};
    const QStringList fileOptions = {"Kopfzeile vorhanden", "Feldtrennzeichen", "Texterkennungszeichen",
                                     "Satztrennzeichen", "Zeichensatz"};
    struct Case {
        const char *name;
        // Builds the dialog with the main window as its parent.
        std::function<std::unique_ptr<QWidget>()> open;
        QStringList order;
    };
    const Case cases[] = {
        {"new project",
         [&] { return std::make_unique<TNewProjectDlg>(fServices, window); },
         {"Name des Projektes", "Projektdatei speichern in", "Projektdatei auswählen …", "Speichern",
          "Abbruch"}},
        {"import edit", [&] { return std::make_unique<TImportEditDlg>(window); },
         QStringList{"Priorität", "Art des Importes", "Importbezeichnung"} + okCancel},
        {"field checks",
         [&] { return std::make_unique<TFieldChecksDlg>(window); },
         {"Verfügbare Importe:", "Zählstatisken", "Verfügbare Felder", "Feld zur Zählung hinzufügen",
          "Feld aus der Zählung entfernen", "Felder der Zählung", "Zählung durchführen",
          "Auswertungsergebnis"}},
        {"branch import",
         [&] { return std::make_unique<TFilialeImport>(fServices, window); },
         {"Zu importierende Datei", "Datei auswählen …", "Konfigurieren",
          "Vorschau und Zuordnung der Felder"}},
        {"import progress", [&] { return std::make_unique<TImportDlg>(window); }, {"Import abbrechen"}},
        {"export progress",
         [&] { return std::make_unique<TExportDlg>(*fWindow, window); },
         {"Export abbrechen"}},
        {"cancel", [&] { return std::make_unique<TCancelDialog>(window); }, {"Abbruch"}},
        {"wait", [&] { return std::make_unique<TDatabaseWaitDialog>(window); }, {"Abbrechen"}},
        {"import kind", [&] { return std::make_unique<TImportConfigDlg>(window); },
         QStringList{"Neue Daten an die bestehenden Daten anfügen", "mit der Priorität"} + okCancel},
        {"connection string",
         [&] { return std::make_unique<TConnectionStringDialog>(window); },
         {"ODBC-Treiber:", "Server:", "Port:", "Datenbank:", "Benutzername:", "Passwort:", "Weitere Angaben:",
          "OK", "Abbrechen"}},
        {"login",
         [&] { return std::make_unique<TLoginDialog>(window); },
         {"Benutzername:", "Passwort:", "OK", "Abbrechen"}},
        {"SQL server", [&] { return std::make_unique<TSQLServerConfigDlg>(window); },
         QStringList{"Servername", "Benutzername", "Passwort", "Datenbank"} + okCancel},
        {"tables",
         [&] { return std::make_unique<TSelectTables>(window); },
         {"Verfügbare Tabellen", "Übernehmen", "Abbruch"}},
        {"import file options",
         [&] { return std::make_unique<TFileConfigDlg>(window, TFileConfigDlg::TFileUse::Import); },
         fileOptions + okCancel},
        {"export file options",
         [&] { return std::make_unique<TFileConfigDlg>(window, TFileConfigDlg::TFileUse::Export); },
         fileOptions + okCancel},
        {"keep results",
         [&] { return std::make_unique<TOvrrideDubDlg>(window); },
         {"Vorhandene Informationen verwenden und nicht löschen", "Ok", "Abbruch"}},
        {"report",
         [&] {
             // The report is given the project in customer mode, reported by similarity.
             auto report = std::make_unique<TSimReportViewer>(*fWindow, window);
             report->SetConnection(&fProject, TAddressDeDUBMode::admCustomer,
                                   TDubViewOption::dvoReportBySimilarity);
             return report;
         },
         {"Priorität zwischen Kopf- und Nebendublette mit ausgeben", "Dubletten nach Ähnlichkeit",
          "Dubletten ansehen", "Dubletten-Info entfernen", "Schließen"}},
        {"address search",
         [&] {
             // The search is given the project before it is checked.
             auto search = std::make_unique<TSearchAddress>(*fWindow, window);
             search->SetDatabase(&fProject);
             return search;
         },
         {"Firma", "Vorname", "Nachname", "Strasse", "Ort", "Land", "Suchfeld", "Suchwert", "Suche starten",
          "Suchergebnis", "Schließen"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each dialog lives only for its own check.
        const std::unique_ptr<QWidget> dialog = c.open();
        Check(*dialog, c.order);
    }

    // The matrix editor comes up inside its own run.
    fServices.fDialogHandler = [this](QDialog &aDialog) {
        Check(aDialog, {"Zu bearbeitende Matrix", "Neue Matrix anlegen", "Abbruch", "Speichern"});
        // A new matrix opens its name and values.
        fServices.fTexts.push_back(QStringLiteral("Eigene"));
        dynamic_cast<TDubMatrixDlg &>(aDialog).AddMatrixButton()->click();
        Check(aDialog,
              {"Zu bearbeitende Matrix", "Neue Matrix anlegen", "Name der Matrix",
               "Ähnlichkeitswerte pro Adressfeld", "Neue Spalte", "Matrix löschen", "Abbruch", "Speichern"});
        // Tab in a value being edited leaves the grid as well.
        QTableWidget &grid = *dynamic_cast<TDubMatrixDlg &>(aDialog).Grid();
        grid.setFocus();
        // Makes cell (0, 1) current; its editor is expected as the cell's index widget.
        grid.setCurrentCell(0, 1);
        QWidget *editor = grid.indexWidget(grid.currentIndex());
        EXPECT_NE(editor, nullptr);
        if (editor) {
            editor->setFocus();
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(editor, &tab);
            // Neue Spalte is the first control after the grid in the order checked above.
            EXPECT_EQ(AccessibleName(*aDialog.focusWidget()), QStringLiteral("Neue Spalte"));
        }
        return int(QDialog::Rejected);
    };
    TDubMatrixDlg matrix(fServices, window);
    matrix.RunDialog(fWindow->ProjectDatabase()->Database(), nullptr);
}

// The pair list and the pair window: the grid, then its filter row column by
// column, then the buttons below; every edit named after its column and side.
TEST_F(KeyboardReachTest, TheViewerAndThePairWindow) {
    TDubViewer viewer(*fWindow, fWindow.get());
    // The pairs come from a function over the project, here with an empty filter.
    viewer.SetDatabase(&fProject, [this] { return fProject.GetDuplicates(true, TDubViewFilter(), {}); });
    ASSERT_NE(viewer.Pairs(), nullptr);
    QStringList order = {"100% - Dubletten ausblenden", "Ähnlichkeit filtern:", "Ähnlichkeit in Prozent",
                         "Anwenden", "Dubletten"};
    // Adds one filter name per visible column. Fields starting with K__ belong to address 1 and
    // the others to address 2, which gives for example Filter Postleitzahl (Adresse 2).
    for (int column = 0; column < viewer.Pairs()->columnCount(); ++column) {
        const auto *field = viewer.Pairs()->ColumnField(column);
        if (!field->Visible())
            continue;
        const QString heading = viewer.Pairs()->headerData(column, Qt::Horizontal).toString().trimmed();
        order << QStringLiteral("Filter %1 (Adresse %2)")
                     .arg(heading, field->FieldName().startsWith(QStringLiteral("K__")) ? "1" : "2");
    }
    EXPECT_TRUE(order.contains(QStringLiteral("Filter Postleitzahl (Adresse 2)")));
    order << QStringList{"Dublette ansehen", "Schließen"};
    Check(viewer, order);
    // Tab to a filter edit of a column scrolled out of view brings that column into view.
    QLineEdit *last = nullptr;
    // Finds the filter edit of the rightmost column that is not hidden.
    for (int column = 0; column < viewer.Pairs()->columnCount(); ++column)
        if (!viewer.Grid().isColumnHidden(column))
            last = viewer.Grid().FilterEdit(column);
    ASSERT_NE(last, nullptr);
    // Precondition: the viewer is too narrow for all its columns, so this edit starts out of view.
    ASSERT_TRUE(last->visibleRegion().isEmpty()) << "the viewer shows every column at once";
    // Tab is sent from the control just before the edit in the focus chain.
    QWidget *before = last->previousInFocusChain();
    before->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(before, &tab);
    ASSERT_EQ(viewer.focusWidget(), last);
    EXPECT_FALSE(last->visibleRegion().isEmpty());

    TShowDetailsDlg details(*fWindow, &viewer);
    // The callback refreshes the viewer's pairs and hands them back.
    details.SetAddresses(&fProject, *viewer.Pairs(), TAddressDeDUBMode::admCustomer, [&] {
        viewer.RefreshPairs();
        return viewer.Pairs();
    });
    ASSERT_TRUE(details.Compared());
    // The names follow the dialog's grid: the swap button and two key fields, then eleven fields
    // in three columns each (33 names), then the total and the navigation buttons.
    QStringList fields = {"Kopf und Nebendublette vertauschen", "Primärschlüssel (Adresse 1)",
                          "Primärschlüssel (Adresse 2)"};
    for (const char *row : {"Firma", "Anrede", "Vorname", "Nachname", "Straße", "Hausnummer", "PLZ", "Ort",
                            "Land", "Telefonnummer", "E-Mail"})
        for (const char *side : {"Adresse 1", "Adresse 2", "Ähnlichkeit"})
            fields << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(row), QString::fromUtf8(side));
    fields << QStringList{"Ähnlichkeit gesamt", "Erste Dublette", "Vorherige Dublette", "Nächste Dublette",
                          "Letzte Dublette",    "Keine Dublette", "Schließen"};
    Check(details, fields);
}

// The states the walks above do not show: a database as source, the extended
// options, a file in the preview with its mapping lists, a search's result with
// its filter row.
TEST_F(KeyboardReachTest, EveryControlOfTheOtherStatesHasAName) {
    // A database source shows its own connection controls, which must be named as well; the file
    // source is restored afterwards.
    TDatasourcePage &source = fWindow->DatasourcePage();
    fWindow->Wizard().SetActivePage(TWizardPageId::Datasource);
    source.rbDBImport->setChecked(true);
    EXPECT_EQ(UnnamedControls(*fWindow), QStringList());
    EXPECT_EQ(AccessibleName(*source.btnDBConString), QStringLiteral("Verbindung herstellen …"));
    source.rbFileImport->setChecked(true);

    TDedupOptionsPage &options = fWindow->DedupOptionsPage();
    fWindow->Wizard().SetActivePage(TWizardPageId::DedupOptions);
    // Shows the extended options so that they are checked too.
    options.SetExtendedOptionsVisible(true);
    EXPECT_EQ(UnnamedControls(*fWindow), QStringList());

    // A search with results fills the grid and gives it a filter row.
    TSearchAddress search(*fWindow, fWindow.get());
    search.SetDatabase(&fProject);
    search.SearchField().setCurrentText(QStringLiteral("Wohnort"));
    search.SearchValue().setText(QStringLiteral("Berlin"));
    search.show();
    search.ExecuteButton().click();
    ASSERT_NE(search.Grid().FilterEdit(0), nullptr);
    EXPECT_EQ(UnnamedControls(search), QStringList());
    // In the search grid, a filter edit is named after its column alone, with no address side.
    EXPECT_EQ(AccessibleName(*search.Grid().FilterEdit(0)),
              QStringLiteral("Filter ") +
                  search.Grid().model()->headerData(0, Qt::Horizontal).toString().trimmed());
}

// The preview opens the mapping list of a cell by itself: Tab in that list
// goes on to the controls after the grid, Shift+Tab back to the grid and on.
TEST_F(KeyboardReachTest, TabLeavesThePreviewFromItsMappingList) {
    const QString csv = fEnvironment.Root() + QStringLiteral("/kunden.csv");
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A header and one data row, separated by semicolons.
        file.write("Vorname;Nachname;PLZ;Ort\nHans;M\xc3\xbcller;10115;Berlin\n");
    }
    // Accepts the file options dialog as it is.
    fServices.fDialogHandler = [](QDialog &) { return int(QDialog::Accepted); };
    TDatasourcePage &source = fWindow->DatasourcePage();
    fWindow->Wizard().SetActivePage(TWizardPageId::Datasource);
    fWindow->activateWindow();
    fServices.fFileNames.push_back(csv);
    source.btnFileChoose->click();
    ASSERT_TRUE(source.HasPreview()) << fServices.MessageTexts().join(u'\n').toStdString();
    // Column 1 of row 0 is expected to open a mapping list as the cell's index widget.
    QTableView &grid = *source.findChild<QTableView *>(QStringLiteral("gridPreview"));
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 1));
    QApplication::processEvents();
    QWidget *list = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(AccessibleName(*list).startsWith(QStringLiteral("Zuordnung ")));
    EXPECT_EQ(UnnamedControls(*fWindow), QStringList());
    struct Case {
        const char *name;
        int key;
        QStringList reached; // after each press
    };
    // Tab leaves the list for the next control below the grid. Shift+Tab is pressed twice,
    // reaching the grid and then the control before it.
    const Case cases[] = {
        {"Tab", Qt::Key_Tab, {"Nicht zugewiesene Felder auf \"(ignorieren)\" setzen"}},
        {"Shift+Tab", Qt::Key_Backtab, {"Vorschau und Zuordnung der Felder", "Neu anzeigen"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Moving to column 0 and back opens the list anew for each case.
        grid.setCurrentIndex(grid.model()->index(0, 0));
        grid.setCurrentIndex(grid.model()->index(0, 1));
        QWidget *focused = grid.indexWidget(grid.currentIndex());
        ASSERT_NE(focused, nullptr);
        focused->setFocus();
        for (const QString &reached : c.reached) {
            QKeyEvent press(QEvent::KeyPress, c.key,
                            c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::sendEvent(focused, &press);
            focused = fWindow->focusWidget();
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(AccessibleName(*focused).trimmed(), reached);
        }
        // Leaving through the list keeps the current cell where it was.
        EXPECT_EQ(grid.currentIndex().column(), 1);
    }
}

} // namespace
