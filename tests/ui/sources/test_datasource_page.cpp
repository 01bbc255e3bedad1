// The window opens the projects database through SQLCipher, which cannot be
// loaded under AddressSanitizer or ThreadSanitizer (RTLD_DEEPBIND).
// ctest-labels: import-page no-asan no-tsan
#include "../../../bench/common/german_csv_file.h"
#include "child_process.h"
#include "common/ade_data_preview.h"
#include "common/file_config_dlg.h"
#include "common/file_filter.h"
#include "database/ado_database.h"
#include "database/connection_string.h"
#include "database/database_prompts.h"
#include "database/mysql_database.h"
#include "database_fixture.h"
#include "datasets/sqlite_mem_dataset.h"
#include "disk_faults.h"
#include "fake_ui_services.h"
#include "message_log_probe.h"
#include "preview/db_import_helper.h"
#include "program/main_form.h"
#include "project/dedup_database.h"
#include "projects/new_project_dialog.h"
#include "projects/overview_page.h"
#include "shell/field_targets.h"
#include "shell/wizard_frame.h"
#include "sources/datasource_page.h"
#include "sources/import_config_dlg.h"
#include "sources/import_dlg.h"
#include "sources/select_tables_dlg.h"
#include "sources/sql_server_config_dlg.h"
#include "special_files.h"
#include "sqlite_cli.h"
#include "streams/mem_table.h"
#include "ui_test_environment.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The main window with an open project on page 4, and services that answer
// the page's dialogs: the file options read UTF-8, the import configuration
// appends (or replaces), the finished import dialog is closed.
struct PageWalk {
    // Declared ahead of the window and services so it is built first and, since members are
    // destroyed in reverse order, torn down last, after the window that works inside it.
    UiTestEnvironment environment;
    // Handed to the main form by reference in the constructor. Being declared before window, it
    // outlives the form. Tests read its recorded messages, dialog titles and queued file names.
    FakeUiServices services;
    // Held by pointer so that a case can destroy the window at a chosen moment (the failure cases
    // reset it before lifting a disk fault), and so the constructor can build it once services
    // exist.
    std::unique_ptr<TMainForm> window;
    // Path of the project file that File() queries. The write-protected case moves the project and
    // updates this so later queries follow it.
    QString projectFile;
    // Read by Answer when the import configuration dialog comes up: false checks rbAdd, true
    // checks rbOverride. Tests set it between imports, after the first import has already
    // appended.
    bool replaceImports = false;
    // What the file options dialog chooses as character set (empty: what it shows).
    QString charset = QStringLiteral("UTF8");
    // What the MySQL server dialog and the table choice answer.
    QString serverKeys;
    // Looked up with an exact match in the table choice dialog's list. A name that is not listed
    // makes Answer reject that dialog.
    QString table;
    // Server and database the MySQL server dialog showed before it answered.
    QStringList serverShown;
    // Called while the import dialog shows its progress.
    std::function<void(TImportDlg &)> duringImport;
    // Class names already saved, each with ".png" added. Grab saves at most one picture per dialog
    // class for the whole walk, so a dialog that returns later is not grabbed again.
    QStringList screenshots;

    // The project is opened at Root()/projekt.sdb and its ownership moves into the window. The
    // page is set to the data source page and the window gets a fixed size, so every screenshot
    // has the same size. The dialog handler is installed last, so only dialogs raised after
    // construction go through Answer.
    PageWalk() {
        window = std::make_unique<TMainForm>(services);
        projectFile = environment.Root() + QStringLiteral("/projekt.sdb");
        auto project = std::make_unique<TDedupDatabase>();
        project->OpenDatabase(projectFile);
        window->SetDedupDatabase(std::move(project));
        window->Wizard().SetActivePage(TWizardPageId::Datasource);
        window->resize(844, 692);
        // The lambda keeps this, so the handler is valid only while this PageWalk lives. One test
        // swaps it for a new-project handler and then installs this same lambda form again.
        services.fDialogHandler = [this](QDialog &aDialog) { return Answer(aDialog); };
    }
    // Resolved through the window on each call, so after window.reset() it must not be used.
    TDatasourcePage &Page() const { return window->DatasourcePage(); }
    // Dereferences the window's project with no check, so it needs a project to be set. Between
    // SetDedupDatabase(nullptr) and the next SetDedupDatabase it would dereference null.
    TDedupDatabase &Project() const { return *window->DedupDatabase(); }
    // Queries the project file through SqliteCli, apart from the window's own access to it. The
    // tests compare its ".dump" output from before and after an import to show that the file was
    // left exactly as it was.
    QString File(const QString &aSQL) const { return SqliteCli(projectFile, aSQL); }

    // Tries each dialog type in turn with dynamic_cast and returns from the first that matches.
    // Grab runs first, so the picture shows the dialog as it opened, before any answer changes it.
    // Any dialog of another type is accepted untouched.
    int Answer(QDialog &aDialog) {
        Grab(aDialog);
        if (auto *options = dynamic_cast<TFileConfigDlg *>(&aDialog)) {
            // An empty charset leaves the choice the dialog offered. The dBase test clears it so
            // that the table's own code page stands; every other test gets "UTF8", matching
            // GermanCsv's encoding.
            if (!charset.isEmpty())
                options->cbCharset->setCurrentText(charset);
            return QDialog::Accepted;
        }
        if (auto *server = dynamic_cast<TSQLServerConfigDlg *>(&aDialog)) {
            // Stores "server|database" as the dialog showed them before SetOptions overwrites
            // them. A dialog opened with nothing filled in records "|". The connection test
            // compares this list to check what each opening was pre-filled with.
            serverShown << server->editServername->text() + u'|' + server->editDatabase->text();
            // The dialog is filled from the same description string the test connects with, then
            // accepted.
            server->SetOptions(serverKeys);
            return QDialog::Accepted;
        }
        if (auto *tables = dynamic_cast<TSelectTables *>(&aDialog)) {
            // No match, and therefore an empty table, rejects the choice. The page then gets no
            // table from this dialog.
            const auto found = tables->lbTables->findItems(table, Qt::MatchExactly);
            if (found.isEmpty())
                return QDialog::Rejected;
            tables->lbTables->setCurrentItem(found.first());
            return QDialog::Accepted;
        }
        if (auto *config = dynamic_cast<TImportConfigDlg *>(&aDialog)) {
            (replaceImports ? config->rbOverride : config->rbAdd)->setChecked(true);
            return QDialog::Accepted;
        }
        // Any dialog none of the casts above recognise is accepted unchanged.
        return QDialog::Accepted;
    }
    // Shows the widget and processes pending events so that it is laid out and painted before
    // grab() renders it. The picture goes into ScreenshotFolder() under the widget's class name.
    void Grab(QWidget &aWidget) {
        const QString name = aWidget.metaObject()->className() + QStringLiteral(".png");
        if (screenshots.contains(name))
            return;
        screenshots << name;
        aWidget.show();
        QApplication::processEvents();
        aWidget.grab().save(ScreenshotFolder() + u'/' + name);
    }
    // The file name is queued in the fake services before the click, so it is there when the page
    // asks for a file. Each call queues exactly one name for the one click.
    void ChooseFile(const QString &aFile) {
        services.fFileNames.push_back(aFile);
        Page().btnFileChoose->click();
    }
    // Clicks "Import starten"; duringImport runs from a timer while the import shows progress.
    void StartImport() {
        // The timer is local: it can only fire while events are processed inside the click below,
        // that is while the import dialog is up, and it is gone when StartImport returns. An
        // interval of 0 fires on every pass of the event loop.
        QTimer watch;
        if (duringImport) {
            watch.setInterval(0);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // Every tick scans all top-level widgets and calls duringImport for each import
                // dialog that is still running. The callback can therefore run many times, and the
                // tests' callbacks guard their one-time actions with their own flags or counters.
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *dialog = dynamic_cast<TImportDlg *>(top); dialog && dialog->Running())
                        duringImport(*dialog);
            });
            watch.start();
        }
        Page().btnImport->click();
    }
    // One entry per source column, in column order: the alias name of the mapped target, or "-"
    // when nothing is assigned. With six mapped columns this gives six names joined by ';'.
    QString MappingRow() const {
        QStringList keys;
        const TPreviewMapping &mapping = Page().Preview().Mapping();
        for (int c = 0; c < mapping.Count(); ++c)
            keys << (mapping.Item(c).AliasField() ? mapping.Item(c).AliasField()->AliasField()
                                                  : QStringLiteral("-"));
        return keys.join(u';');
    }
};

// Writes aRows address rows in UTF-8 under the environment's root and returns the path. The name
// is taken literally, so a "*" stays part of the file name.
QString GermanCsv(const UiTestEnvironment &aEnvironment, const char *aName, int aRows) {
    const QString path = aEnvironment.Root() + u'/' + QString::fromLatin1(aName);
    WriteGermanCsv(path, aRows, TCsvFileEncoding::UTF8);
    return path;
}

// Runs a 300-row CSV through the whole page: preview, automatic mapping and import. It then runs a
// second import of the same file into pool B with priority 3 that appends, and checks every step
// in the project file.
TEST(DatasourcePage, GermanCsvMappedImportedAndAppended) {
    PageWalk walk;
    const QString csv = GermanCsv(walk.environment, "kunden.csv", 300);
    walk.ChooseFile(csv);
    // On failure, the messages the page showed are printed to explain why there is no preview.
    ASSERT_TRUE(walk.Page().HasPreview()) << walk.services.MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(walk.Page().editImportname->text(), QStringLiteral("kunden"));
    // A CSV goes through the file options dialog; its title in the record shows that Answer was
    // asked to choose the character set.
    EXPECT_TRUE(walk.services.fDialogTitles.contains(QStringLiteral("Importeinstellungen auswählen")));
    // Each of the eleven CSV columns is mapped to a fixed target from its header alone, with no
    // help from the test.
    EXPECT_EQ(walk.MappingRow(),
              QStringLiteral("_VT_SEXCODE_;_VT_FIRSTNAME_;_VT_LASTNAME_;_VT_COMPANY1_;"
                             "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_;_VT_COUNTRY_;"
                             "_VT_IMPPHONENUMBER_;_VT_IMPEMAIL_"));
    EXPECT_TRUE(walk.Page().btnImport->isEnabled());
    walk.window->show();
    QApplication::processEvents();
    walk.window->grab().save(ScreenshotFolder() + QStringLiteral("/page4_csv.png"));

    // A finished import moves the wizard on to the import files page.
    walk.StartImport();
    EXPECT_EQ(walk.window->Wizard().ActivePage(), TWizardPageId::ImportFiles);
    EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("300"));
    // The first import gets pool A and priority 2, the values the page starts with. Its source is
    // stored as "FILE: " followed by the path.
    EXPECT_EQ(
        walk.File(QStringLiteral("SELECT IMPFILENAME || '|' || IMPTABLEID || '|' || IMPPRIO FROM IMPORTS")),
        QStringLiteral("FILE: ") + csv + QStringLiteral("|A|2"));
    // Import 1 has one FIELDS row for each of the eleven mapped columns.
    EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM FIELDS WHERE FLDIMPORTID = 1")),
              QStringLiteral("11"));
    // A field keeps the source header it came from both as its mapping and as its display label.
    EXPECT_EQ(walk.File(QStringLiteral("SELECT FLDMAPTO || '|' || FLDDISPLAYLABEL FROM FIELDS "
                                       "WHERE FLDNAME = '_VT_STREET1_'")),
              QStringLiteral("Strasse|Strasse"));

    // A second import of the same project appends, in pool B with priority 3.
    walk.window->Wizard().SetActivePage(TWizardPageId::Datasource);
    // Choosing the file again rebuilds the preview. Pool and priority are set after the choice,
    // just before the import.
    walk.ChooseFile(csv);
    walk.Page().cbDestTable->setCurrentIndex(1);
    walk.Page().cbDestPrio->setCurrentText(QStringLiteral("3"));
    // "Land" into an extra column of its own.
    const QString firstCountry = walk.Page().PreviewData()->Value(0, 8);
    TPreviewMapping &mapping = walk.Page().Preview().Mapping();
    // Column 8 goes to the target FindAvailable returns for "IMPORT". The import must then create
    // a new field for it.
    mapping.Assign(8, mapping.FindAvailable(QStringLiteral("IMPORT")));
    walk.StartImport();
    // The LIKE pattern finds the field made for the remapped column. Its display label is the
    // source header.
    EXPECT_EQ(walk.File(QStringLiteral("SELECT FLDDISPLAYLABEL FROM FIELDS WHERE FLDNAME LIKE 'IMP%08'")),
              QStringLiteral("Land"));
    // The column's real name is read first, so the next query can select that column in TABLE01.
    const QString column =
        walk.File(QStringLiteral("SELECT FLDNAME FROM FIELDS WHERE FLDNAME LIKE 'IMP%08'"));
    // The first row of import 2 holds the value read from the preview, so the remapped column's
    // data landed in the new column.
    EXPECT_EQ(walk.File(QStringLiteral(
                            "SELECT \"%1\" FROM TABLE01 WHERE _VT_IMPORTID_ = 2 ORDER BY _VT_ID_ LIMIT 1")
                            .arg(column)),
              firstCountry);
    // The extra column is offered to the next import.
    EXPECT_EQ(walk.window->FieldAliases().size(), FixedFieldTargets.size() + 1);
    EXPECT_TRUE(walk.services.fDialogTitles.contains(QStringLiteral("Import")));
    // 300 rows from each import: appending kept the first 300.
    EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("600"));
    // One IMPORTS row per import: pool and priority as chosen each time, A with 2 and then B with
    // 3.
    EXPECT_EQ(walk.File(QStringLiteral("SELECT GROUP_CONCAT(IMPTABLEID || IMPPRIO, ',') FROM IMPORTS")),
              QStringLiteral("A2,B3"));
    EXPECT_EQ(
        walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_TABLEID_ = 'B' AND _VT_PRIO_ = 3")),
        QStringLiteral("300"));
}

// A "*" in a file's name is part of the name, not a mask of formats.
TEST(DatasourcePage, AFileNameHoldingAStarIsReadByItsExtension) {
    // The import name is the file name without ".csv", star included. The stored source name keeps
    // the path as it was.
    PageWalk walk;
    const QString csv = GermanCsv(walk.environment, "Kunden*.csv", 40);
    walk.ChooseFile(csv);
    ASSERT_TRUE(walk.Page().HasPreview()) << walk.services.MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(walk.Page().editImportname->text(), QStringLiteral("Kunden*"));
    walk.window->show();
    QApplication::processEvents();
    walk.window->grab().save(ScreenshotFolder() + QStringLiteral("/page4_csv_star_in_name.png"));
    walk.StartImport();
    EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("40"));
    EXPECT_EQ(walk.File(QStringLiteral("SELECT IMPFILENAME FROM IMPORTS")), QStringLiteral("FILE: ") + csv);
}

// Two imports of the same 50 rows, the second replacing. Only the second import's data, record and
// fields remain.
TEST(DatasourcePage, ReplacingEarlierImportsInOneTransaction) {
    PageWalk walk;
    const QString csv = GermanCsv(walk.environment, "kunden.csv", 50);
    walk.ChooseFile(csv);
    walk.StartImport();
    walk.window->Wizard().SetActivePage(TWizardPageId::Datasource);
    walk.ChooseFile(csv);
    walk.replaceImports = true;
    walk.StartImport();
    // 50, not 100: the first import's rows went with it.
    EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("50"));
    // One import left, and its id is 2, so the record that remains is the new one and not a reused
    // first one.
    EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) || '|' || MIN(IMPID) FROM IMPORTS")),
              QStringLiteral("1|2"));
    EXPECT_EQ(walk.File(QStringLiteral(
                  "SELECT COUNT(DISTINCT FLDIMPORTID) || '|' || MIN(FLDIMPORTID) FROM FIELDS")),
              QStringLiteral("1|2"));
}

// Each refusal comes as a message before the project file gets an IMPORTS row. Priorities that are
// not a number, above 98, or empty, and a start with no source, are all refused.
TEST(DatasourcePage, RefusedBeforeAnythingIsWritten) {
    struct Case {
        const char *name;
        const char *prio;
        bool withSource;
        const char *message;
    };
    const Case cases[] = {
        {"priority_no_number", "zwei", true, "Die Priorität muss eine ganze Zahl von 1 bis 98 sein."},
        {"priority_too_high", "99", true, "Die Priorität muss eine ganze Zahl von 1 bis 98 sein."},
        {"priority_empty", "", true, "Die Priorität muss eine ganze Zahl von 1 bis 98 sein."},
        {"no_source", "2", false, "Bitte wählen Sie zuerst eine Datenquelle aus."},
    };
    for (const Case &c : cases) {
        // A fresh walk for each case, so messages and preview from one case cannot carry into the
        // next.
        PageWalk walk;
        if (c.withSource)
            walk.ChooseFile(GermanCsv(walk.environment, "kunden.csv", 20));
        // Enabled by force, so that the click reaches the page's own checks even where no source
        // was chosen.
        walk.Page().btnImport->setEnabled(true);
        walk.Page().cbDestPrio->setCurrentText(QString::fromUtf8(c.prio));
        walk.StartImport();
        ASSERT_FALSE(walk.services.fMessages.empty()) << c.name;
        EXPECT_EQ(walk.services.fMessages.back().fText, QString::fromUtf8(c.message)) << c.name;
        // Checked in the file itself: no import record was written before the refusal.
        EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM IMPORTS")), QStringLiteral("0")) << c.name;
    }
}

// A CSV with a header and no rows still gets a preview. The import then says that there was
// nothing to import, rather than that it was cancelled, and the wizard stays on the data source
// page.
TEST(DatasourcePage, EmptySourceIsNotReportedAsCancelled) {
    PageWalk walk;
    const QString csv = walk.environment.Root() + QStringLiteral("/leer.csv");
    WriteGermanCsv(csv, 0, TCsvFileEncoding::UTF8);
    walk.ChooseFile(csv);
    ASSERT_TRUE(walk.Page().HasPreview());
    walk.StartImport();
    ASSERT_FALSE(walk.services.fMessages.empty());
    EXPECT_EQ(walk.services.fMessages.back().fText,
              QStringLiteral("Die Datenquelle enthält keine Datensätze, es wurde nichts importiert."));
    EXPECT_EQ(walk.window->Wizard().ActivePage(), TWizardPageId::Datasource);
}

// A 200000-row import is cancelled once the progress label reports at least 50000 rows. The
// project file's full dump must then equal the one taken before the start.
TEST(DatasourcePage, CancelInTheMiddleLeavesTheFileAsItWas) {
    PageWalk walk;
    const QString csv = GermanCsv(walk.environment, "gross.csv", 200000);
    walk.ChooseFile(csv);
    ASSERT_TRUE(walk.Page().HasPreview());
    const QString before = walk.File(QStringLiteral(".dump"));
    int seenAtCancel = 0;
    walk.duringImport = [&](TImportDlg &aDialog) {
        // The label's first word is a count with '.' as thousands separator: "50.000" becomes
        // "50000", then 50000.
        const int seen = aDialog.labImportInfo->text().section(u' ', 0, 0).remove(u'.').toInt();
        // seenAtCancel is still 0 until the first cancel, so the button is clicked once, however
        // often the timer calls back.
        if (seen >= 50000 && !seenAtCancel) {
            seenAtCancel = seen;
            aDialog.btnImport->click();
        }
    };
    walk.StartImport();
    // The cancel came after 50000 rows and before the end, so it hit the import in the middle.
    EXPECT_GE(seenAtCancel, 50000);
    EXPECT_LT(seenAtCancel, 200000);
    EXPECT_TRUE(walk.services.MessageTexts().contains(QStringLiteral("Der Import wurde abgebrochen!")));
    EXPECT_EQ(walk.File(QStringLiteral(".dump")), before);
    // The window is usable again: on page 4, Back and the import button free.
    EXPECT_FALSE(walk.window->Busy());
    EXPECT_EQ(walk.window->Wizard().ActivePage(), TWizardPageId::Datasource);
    EXPECT_TRUE(walk.window->Wizard().Button(TWizardButton::Back)->isEnabled());
    EXPECT_TRUE(walk.Page().isEnabled());
    EXPECT_TRUE(walk.Page().btnImport->isEnabled());
}

TEST(DatasourcePage, ClosingTheImportDialogMeansCancel) {
    // Closing the dialog while it runs is tried on every timer tick until the import stops. The
    // result must match an explicit cancel: the cancel message, and the file as before.
    PageWalk walk;
    walk.ChooseFile(GermanCsv(walk.environment, "kunden.csv", 20000));
    const QString before = walk.File(QStringLiteral(".dump"));
    walk.duringImport = [](TImportDlg &aDialog) { aDialog.close(); };
    walk.StartImport();
    EXPECT_TRUE(walk.services.MessageTexts().contains(QStringLiteral("Der Import wurde abgebrochen!")));
    EXPECT_EQ(walk.File(QStringLiteral(".dump")), before);
}

TEST(DatasourcePage, FailureAfterTheFieldMapRollsEverythingBack) {
    // A trigger lets the first three FIELDS rows in and aborts the fourth. The failure therefore
    // comes partway through writing the field map, after the addresses. The expected message,
    // error type and state all show a full rollback.
    PageWalk walk;
    const QString csv = GermanCsv(walk.environment, "kunden.csv", 40);
    walk.ChooseFile(csv);
    // One column into a new extra column, so a kept column would show.
    walk.Page().Preview().Mapping().Assign(
        10, walk.Page().Preview().Mapping().FindAvailable(QStringLiteral("IMPORT")));
    // The trigger is created through the file before the dump is taken, so it is part of the
    // "before" state being compared.
    walk.File(QStringLiteral(
        "CREATE TRIGGER fields_full BEFORE INSERT ON FIELDS WHEN (SELECT COUNT(*) FROM FIELDS) "
        ">= 3 BEGIN SELECT RAISE(ABORT, 'Feldzuordnung gesperrt'); END;"));
    const QString before = walk.File(QStringLiteral(".dump"));
    walk.StartImport();
    ASSERT_FALSE(walk.services.fMessages.empty());
    // The SQLite layer reports the result code's own text, after the source that failed.
    EXPECT_EQ(walk.services.fMessages.back().fText,
              QStringLiteral("Import aus der Datei \"%1\" fehlgeschlagen: constraint failed").arg(csv));
    EXPECT_EQ(walk.services.fMessages.back().fType, TMsgDlgType::Error);
    EXPECT_EQ(walk.File(QStringLiteral(".dump")), before);
    // The window's own view of the mapped fields is empty too, not just the file.
    EXPECT_EQ(walk.Project().MappedFields()->RecordCount(), 0);
    // The offered targets are the fixed ones: the extra column went with the rollback.
    EXPECT_EQ(walk.window->FieldAliases().size(), FixedFieldTargets.size());
    EXPECT_EQ(walk.Page().Preview().Mapping().AvailableCount(), int(FixedFieldTargets.size()));
    EXPECT_EQ(walk.window->Wizard().ActivePage(), TWizardPageId::Datasource);
    EXPECT_FALSE(walk.window->Busy());
}

// For four faults that appear after the preview, the import fails with one message. That message
// stands exactly once in the log, names the source in quotes and leaves the count of imports
// unchanged.
TEST(DatasourcePage, AFailedImportStandsInTheLogOnceNamingItsSource) {
    // Declared outside the cases so that the first case's lambda can set it. It is reset after
    // each case's window is destroyed.
    std::unique_ptr<DiskFault> readOnly;
    struct Case {
        const char *name;
        // After the preview is shown.
        std::function<void(PageWalk &, const QString &aCsv)> fault;
        QStringList told;
        // The source changed since the preview the import was started from.
        bool changed = false;
    };
    const Case cases[] = {
        {"write-protected project",
         [&](PageWalk &aWalk, const QString &) {
             // A folder of its own, so that the window's other files stay writable.
             const QString folder = aWalk.environment.Root() + QStringLiteral("/geschützt");
             ASSERT_TRUE(QDir().mkpath(folder));
             // The window lets go of the project before the file is renamed under it, then opens
             // it again at the new path.
             aWalk.window->SetDedupDatabase(nullptr);
             ASSERT_TRUE(QFile::rename(aWalk.projectFile, folder + QStringLiteral("/projekt.sdb")));
             aWalk.projectFile = folder + QStringLiteral("/projekt.sdb");
             auto project = std::make_unique<TDedupDatabase>();
             project->OpenDatabase(aWalk.projectFile);
             aWalk.window->SetDedupDatabase(std::move(project));
             // Protected once open: a project protected before is refused at opening.
             readOnly = DiskFault::ReadOnly(folder);
         },
         // Read-only or, without the right to mount, a folder that takes no journal.
         {QStringLiteral("geschützt/projekt.sdb\" kann nicht ")}},
        {"the field map refused after the addresses",
         [](PageWalk &aWalk, const QString &) {
             // Every insert into FIELDS aborts, so the failure comes while the field map is
             // written.
             aWalk.File(QStringLiteral("CREATE TRIGGER fields_refused BEFORE INSERT ON FIELDS BEGIN "
                                       "SELECT RAISE(ABORT, 'Feldzuordnung gesperrt'); END;"));
         },
         {QStringLiteral("constraint failed")}},
        {"the source gone since its preview",
         [](PageWalk &, const QString &aCsv) { QFile::remove(aCsv); },
         {QStringLiteral("kann nicht geöffnet werden. Der Ordner oder die Datei existiert nicht mehr.")}},
        {"the source lost columns after the preview of an import replacing the earlier ones",
         [](PageWalk &aWalk, const QString &aCsv) {
             // An appending import runs first, so the project has an earlier import that the
             // replacing one must leave in place.
             aWalk.StartImport();
             aWalk.window->Wizard().SetActivePage(TWizardPageId::Datasource);
             aWalk.ChooseFile(aCsv);
             // Set after ChooseFile and before the file is cut. The replacing import then starts
             // from a preview of the 11-column file.
             aWalk.replaceImports = true;
             QFile file(aCsv);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             QList<QByteArray> lines = file.readAll().split('\n');
             file.close();
             // Each line keeps its first three ';'-separated fields. Any '\r' left by splitting at
             // '\n' was in a later field and is dropped with it. The lines are written back with
             // "\r\n", so 11 columns become 3, as the expected message says.
             for (QByteArray &line : lines)
                 line = line.split(';').mid(0, 3).join(';');
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(lines.join("\r\n"));
         },
         {QStringLiteral("wurde nicht gefunden"),
          QStringLiteral("Die Datei wurde nach ihrer Vorschau geändert: sie hat jetzt 3 statt 11 Spalten."),
          QStringLiteral("Die bisherigen Importe des Projekts bleiben unverändert.")},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageWalk walk;
        const QString csv = GermanCsv(walk.environment, "kunden.csv", 40);
        walk.ChooseFile(csv);
        ASSERT_TRUE(walk.Page().HasPreview());
        // A failing ASSERT inside the fault lambda ends this test rather than carrying on with a
        // half-made fault.
        ASSERT_NO_FATAL_FAILURE(c.fault(walk, csv));
        // Read after the fault, so the fourth case's first import is counted too.
        const QString importsBefore = walk.File(QStringLiteral("SELECT COUNT(*) FROM IMPORTS"));
        walk.services.fMessages.clear();
        // Constructed just before the start, so the log lines it collects are those of this import
        // alone.
        const MessageLogProbe log;
        walk.StartImport();
        ASSERT_FALSE(walk.services.fMessages.empty());
        const QString told = walk.services.fMessages.back().fText;
        for (const QString &part : c.told)
            EXPECT_TRUE(told.contains(part)) << told.toStdString();
        EXPECT_EQ(told.contains(QStringLiteral("nach ihrer Vorschau geändert")), c.changed)
            << told.toStdString();
        // Once, as the dialog told it, naming the source; nothing told as
        // imported, no earlier import told as removed.
        const QStringList failures = log.FailureLines();
        // Exactly one failure line, so the failure is neither repeated nor left out of the log.
        EXPECT_EQ(failures.size(), 1) << log.Lines().join(u'\n').toStdString();
        EXPECT_TRUE(failures.value(0).contains(u'"' + csv + u'"')) << failures.value(0).toStdString();
        // The log line ends with the very text the dialog showed.
        EXPECT_TRUE(failures.value(0).endsWith(told)) << failures.value(0).toStdString();
        EXPECT_TRUE(told.contains(u'"' + csv + u'"')) << told.toStdString();
        for (const QString &line : log.Lines()) {
            EXPECT_FALSE(line.startsWith(QStringLiteral("Import beendet"))) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("Importe wurden entfernt"))) << line.toStdString();
        }
        // The failed import wrote no record, and in the fourth case the earlier one remains.
        EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM IMPORTS")), importsBefore);
        if (c.changed) {
            // The earlier import's 40 rows stayed while the replacing one failed.
            EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("40"));
            walk.window->show();
            // The single shot runs inside the message box's own loop, grabs the box as shown and
            // closes it, which lets the call below return.
            QTimer::singleShot(0, [] {
                if (QWidget *box = QApplication::activeModalWidget()) {
                    box->grab().save(ScreenshotFolder() +
                                     QStringLiteral("/import_failed_changed_source.png"));
                    box->close();
                }
            });
            // The qualified name calls UiServices' own MessageDialog and not the fake's override,
            // so the real box appears for the picture.
            walk.services.UiServices::MessageDialog(walk.window.get(), told, TMsgDlgType::Error,
                                                    TMsgDlgButtons::Ok);
        }
        // The window is destroyed while the folder is still read-only, and only then is the fault
        // lifted.
        walk.window.reset();
        readOnly.reset();
    }
}

TEST(DatasourcePage, SecondStartDuringTheImportIsRefused) {
    // On the first tick the import button is clicked again and the window is asked to close.
    // Neither may disturb the running import: it finishes with its 20000 rows, the window stays
    // open, and the refused close points to the cancel button.
    PageWalk walk;
    walk.ChooseFile(GermanCsv(walk.environment, "kunden.csv", 20000));
    walk.window->show();
    int tries = 0;
    walk.duringImport = [&](TImportDlg &) {
        if (tries++ == 0) {
            walk.Page().btnImport->click();
            walk.window->close();
        }
    };
    walk.StartImport();
    // The callback ran at least once, so both the second click and the close did happen during the
    // import.
    EXPECT_EQ(tries > 0, true);
    EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) || '|' || SUM(IMPRECORDCOUNT) FROM IMPORTS")),
              QStringLiteral("1|20000"));
    EXPECT_EQ(walk.window->Wizard().ActivePage(), TWizardPageId::ImportFiles);
    EXPECT_TRUE(walk.window->isVisible());
    // The refused close box said where the import is cancelled.
    EXPECT_FALSE(walk.services.MessageTexts().filter(QStringLiteral("Mit \"Import abbrechen\"")).isEmpty());
}

TEST(DatasourcePage, SourceChangesClearThePreview) {
    // One preview then goes through four source changes in order on the same page. Each change is
    // checked for whether the preview, the mapping, the import button and the file edit agree.
    PageWalk walk;
    const QString csv = GermanCsv(walk.environment, "kunden.csv", 20);
    // Cancelling the options dialog that follows the choice keeps the preview.
    walk.services.fDialogHandler = [](QDialog &) { return int(QDialog::Rejected); };
    walk.ChooseFile(csv);
    ASSERT_TRUE(walk.Page().HasPreview());
    EXPECT_TRUE(walk.Page().btnImport->isEnabled());

    struct Case {
        const char *name;
        std::function<void(PageWalk &)> change;
        bool preview;
    };
    const Case cases[] = {
        {"file_of_no_format",
         [](PageWalk &aWalk) { aWalk.ChooseFile(aWalk.environment.Root() + QStringLiteral("/bild.png")); },
         false},
        {"database_kind", [](PageWalk &aWalk) { aWalk.Page().rbDBImport->click(); }, false},
        {"file_kind_again", [](PageWalk &aWalk) { aWalk.Page().rbFileImport->click(); }, false},
        {"file_again", [&](PageWalk &aWalk) { aWalk.ChooseFile(csv); }, true},
    };
    // The cases run in order on one page, each starting from the state the one before left. Only
    // choosing the file again brings a preview back.
    for (const Case &c : cases) {
        c.change(walk);
        EXPECT_EQ(walk.Page().HasPreview(), c.preview) << c.name;
        EXPECT_EQ(walk.Page().btnImport->isEnabled(), c.preview) << c.name;
        EXPECT_EQ(walk.Page().Preview().Mapping().Count() > 0, c.preview) << c.name;
        // The file edit shows a file only while it is the source.
        EXPECT_EQ(walk.Page().editFileImport->text().isEmpty(), !c.preview) << c.name;
    }
    // The unsupported format was reported as such.
    EXPECT_TRUE(
        walk.services.MessageTexts().contains(QStringLiteral("Dieses Importformat wird nicht unterstützt!")));
}

// A file that is no regular file is refused at once, by its name and what it
// is; nothing waits on it, and the page takes the next file as ever.
TEST(DatasourcePage, SpecialFileRefusedAndThePageStaysUsable) {
    // Six files of special kinds under names of several formats. Each is refused with the text
    // SpecialFileRefusal gives for its kind and path, as an error, and leaves the page with no
    // preview and an empty file edit.
    PageWalk walk;
    const HangGuard guard(60);
    const std::pair<const char *, TSpecialFile> cases[] = {
        {"kunden.csv", TSpecialFile::Fifo},    {"null.txt", TSpecialFile::DeviceLink},
        {"ordner.csv", TSpecialFile::Folder},  {"mappe.xls", TSpecialFile::Fifo},
        {"tabelle.dbf", TSpecialFile::Socket}, {"daten.mdb", TSpecialFile::Fifo},
    };
    for (const auto &[file, kind] : cases) {
        const QString path = walk.environment.Root() + u'/' + QString::fromLatin1(file);
        ASSERT_TRUE(MakeSpecialFile(kind, path)) << file;
        walk.ChooseFile(path);
        ASSERT_FALSE(walk.services.fMessages.empty()) << file;
        const FakeUiServices::Message told = walk.services.fMessages.back();
        // The refusal names the path and the kind, as SpecialFileRefusal builds them.
        EXPECT_EQ(told.fText, SpecialFileRefusal(kind, path)) << file;
        EXPECT_EQ(told.fType, TMsgDlgType::Error) << file;
        EXPECT_FALSE(walk.Page().HasPreview()) << file;
        EXPECT_FALSE(walk.Page().btnImport->isEnabled()) << file;
        EXPECT_TRUE(walk.Page().editFileImport->text().isEmpty()) << file;
    }
    // The refusal as the window shows it.
    QTimer::singleShot(0, [] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            box->grab().save(ScreenshotFolder() + QStringLiteral("/page4_special_file_refused.png"));
            box->close();
        }
    });
    walk.services.UiServices::MessageDialog(walk.window.get(), walk.services.fMessages.front().fText,
                                            TMsgDlgType::Error, TMsgDlgButtons::Ok);

    // A real 5-row CSV afterwards gets a preview and an enabled import button, so the refusals
    // left nothing behind.
    walk.ChooseFile(GermanCsv(walk.environment, "kunden_echt.csv", 5));
    EXPECT_TRUE(walk.Page().HasPreview());
    EXPECT_TRUE(walk.Page().btnImport->isEnabled());
}

// A screen reader chooses the source kind through the button's toggle action,
// which clicks nothing: the page follows it all the same.
TEST(DatasourcePage, SourceKindFollowsTheAccessibilityAction) {
    PageWalk walk;
    // Dialogs are rejected, so choosing the file leaves a preview without running the options.
    walk.services.fDialogHandler = [](QDialog &) { return int(QDialog::Rejected); };
    walk.ChooseFile(GermanCsv(walk.environment, "kunden.csv", 20));
    ASSERT_TRUE(walk.Page().HasPreview());
    // The preview widget that a file source shows, kept for comparison with the database kind's.
    QWidget *const filePage = walk.Page().jvwImportPreview->currentWidget();

    struct Case {
        QRadioButton *button;
        bool databasePage;
    };
    // Database, file, and database again, through the accessible toggle action alone. The page
    // must switch the preview widget and the connection edit each time, and clear preview and file
    // name.
    for (const Case &c : {Case{walk.Page().rbDBImport, true}, Case{walk.Page().rbFileImport, false},
                          Case{walk.Page().rbDBImport, true}}) {
        SCOPED_TRACE(c.button->text().toStdString());
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->actionInterface(), nullptr);
        // The toggle action checks the button without a click, so the page can only follow from
        // the checked state itself.
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_TRUE(c.button->isChecked());
        EXPECT_EQ(walk.Page().jvwImportPreview->currentWidget() != filePage, c.databasePage);
        EXPECT_EQ(walk.Page().editDBConString->isVisibleTo(walk.window.get()), c.databasePage);
        EXPECT_FALSE(walk.Page().HasPreview());
        EXPECT_TRUE(walk.Page().editFileImport->text().isEmpty());
    }
    walk.window->show();
    QApplication::processEvents();
    walk.window->grab().save(ScreenshotFolder() + QStringLiteral("/datasource_kind_by_toggle_action.png"));
}

TEST(DatasourcePage, RegistryFilterInQtForm) {
    // Entries come in "label|masks" pairs and become "label (masks)" joined by ";;". "*.*" becomes
    // "*", and masks joined by ';' become separated by blanks.
    EXPECT_EQ(
        QtFileFilter(QStringLiteral("Alle Dateien(*.*)|*.*|Textdateien (*.txt)|*.txt|Tabellen|*.csv;*.tab")),
        QStringLiteral("Alle Dateien (*);;Textdateien (*.txt);;Tabellen (*.csv *.tab)"));
    // No filter in, no filter out.
    EXPECT_EQ(QtFileFilter(QString()), QString());
}

// Runs a Python script of Debian's packages (python-dbf, xlwt) that writes aPath.
QString WrittenByPython(const char *aScript, const QString &aPath) {
    // The script gets aPath as sys.argv[1]. A failed run throws with the run's error text, which
    // fails the calling test.
    const ChildRun python = RunChild(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-c"), QString::fromUtf8(aScript), aPath}, 60000);
    if (!python.Succeeded())
        throw std::runtime_error(python.errors.toStdString());
    return aPath;
}

// A dBase table written by python-dbf in code page 1252.
QString DbaseTable(const UiTestEnvironment &aEnvironment) {
    const QString path = aEnvironment.Root() + QStringLiteral("/kunden.dbf");
    // Thirty rows with umlauts and "ß" in five character columns, stored in code page 1252.
    const char *script = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], 'NACHNAME C(30); VORNAME C(20); STRASSE C(40); PLZ C(5); ORT C(30)', codepage='cp1252')
t.open(dbf.READ_WRITE)
for i in range(30):
    t.append(('Müller%d' % i, 'Jürgen', 'Hauptstraße %d' % i, '50667', 'Köln'))
t.close()
)";
    return WrittenByPython(script, path);
}

// A workbook written by xlwt: a header row and three addresses, zip codes as numbers.
QString ExcelWorkbook(const UiTestEnvironment &aEnvironment) {
    const QString path = aEnvironment.Root() + QStringLiteral("/kunden.xls");
    // Zip codes are written as numbers, so the import has to turn numeric cells into text.
    const char *script = R"(
import sys, xlwt
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Adressen')
rows = [['Firma', 'Vorname', 'Nachname', 'Strasse', 'PLZ', 'Ort'],
        ['Müller GmbH', 'Hans', 'Müller', 'Hauptstraße 12a', 10115, 'Berlin'],
        ['', 'Zoë', 'Öztürk', 'Lindenallee 7', 80331, 'München'],
        ['Meier & Söhne KG', '', '', 'Am Markt 1', 20095, 'Hamburg']]
for r, row in enumerate(rows):
    for col, value in enumerate(row):
        sheet.write(r, col, value)
book.save(sys.argv[1])
)";
    return WrittenByPython(script, path);
}

TEST(DatasourcePage, ExcelWorkbookWithAndWithoutHeader) {
    // An Excel workbook has no file options: the header box is offered and checked, and the
    // options button and dialog stay away. Six headers map at once and three data rows show.
    PageWalk walk;
    walk.ChooseFile(ExcelWorkbook(walk.environment));
    ASSERT_TRUE(walk.Page().HasPreview()) << walk.services.MessageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(walk.Page().cbHasHeader->isChecked());
    EXPECT_FALSE(walk.Page().cbHasHeader->isHidden());
    EXPECT_TRUE(walk.Page().btnFileConfig->isHidden());
    EXPECT_FALSE(walk.services.fDialogTitles.contains(QStringLiteral("Importeinstellungen auswählen")));
    EXPECT_EQ(walk.MappingRow(),
              QStringLiteral(
                  "_VT_COMPANY1_;_VT_FIRSTNAME_;_VT_LASTNAME_;_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_"));
    EXPECT_EQ(walk.Page().PreviewData()->RecordCount(), 3);
    walk.window->show();
    QApplication::processEvents();
    walk.window->grab().save(ScreenshotFolder() + QStringLiteral("/page4_excel.png"));

    // Without the header the first row is data.
    walk.Page().cbHasHeader->click();
    ASSERT_TRUE(walk.Page().HasPreview());
    EXPECT_EQ(walk.Page().PreviewData()->RecordCount(), 4);
    EXPECT_EQ(walk.Page().PreviewData()->Value(0, 0), QStringLiteral("Firma"));

    // The header is turned back on before the import, so three addresses are imported.
    walk.Page().cbHasHeader->click();
    walk.Page().editImportname->setText(QStringLiteral("Excel"));
    walk.StartImport();
    EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("3"));
    // The numeric cell 10115 is stored as "10115".
    EXPECT_EQ(walk.File(QStringLiteral("SELECT _VT_ZIPCODE_ FROM TABLE01 WHERE _VT_LOCATION1_ = 'Berlin'")),
              QStringLiteral("10115"));
}

TEST(DatasourcePage, DbaseTableImported) {
    PageWalk walk;
    // The options dialog keeps its own character set, so the umlauts of the code-page-1252 table
    // must still arrive whole.
    walk.charset.clear();
    walk.ChooseFile(DbaseTable(walk.environment));
    ASSERT_TRUE(walk.Page().HasPreview()) << walk.services.MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(walk.MappingRow(),
              QStringLiteral("_VT_LASTNAME_;_VT_FIRSTNAME_;_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_"));
    walk.window->show();
    QApplication::processEvents();
    walk.window->grab().save(ScreenshotFolder() + QStringLiteral("/page4_dbase.png"));
    walk.StartImport();
    EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("30"));
    EXPECT_EQ(walk.File(QStringLiteral("SELECT _VT_LASTNAME_ || '|' || _VT_LOCATION1_ FROM TABLE01 LIMIT 1")),
              QStringLiteral("Müller0|Köln"));
}

TEST(DatasourcePage, MariaDBTableThroughTheServerDialog) {
    // The test needs a reachable MariaDB server; VETAK_REQUIRE is given the reason to report when
    // none is found.
    const std::optional<TestServer> server = FindTestServer();
    VETAK_REQUIRE(server.has_value(), "no test MariaDB server");
    const QString table = QStringLiteral("importpage_page_kunden");
    // A separate admin connection creates 25 rows, with ID 1 to 25, before any page exists.
    auto admin = CreateMySQLDatabase(MySQLDescription(*server));
    ASSERT_TRUE(admin);
    admin->Execute(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table));
    admin->Execute(QStringLiteral("CREATE TABLE `%1` (ID INT, Nachname VARCHAR(40), Vorname VARCHAR(40), "
                                  "Strasse VARCHAR(60), PLZ VARCHAR(5), Ort VARCHAR(40))")
                       .arg(table));
    for (int i = 1; i <= 25; ++i)
        admin->Execute(
            QStringLiteral("INSERT INTO `%1` VALUES (%2, 'Weiß', 'Jürgen', 'Hauptstraße %2', '50667', "
                           "'Köln')")
                .arg(table)
                .arg(i));

    // Through the MySQL driver with the server dialog, and through ODBC with
    // the connection-string prompt.
    UseTestOdbcDrivers();
    SetConnectionStringPrompt([&server](const QString &) { return OdbcConnectionString(*server); });
    struct Kind {
        int type;
        QString description;
    };
    // Type 1 uses the MySQL driver with its server dialog; type 0 uses ODBC with the
    // connection-string prompt. Both are expected to store the same source description.
    const Kind kinds[] = {
        {1, QStringLiteral("DB: \"%1\" aus %2:%3.%4")
                .arg(table, server->Host)
                .arg(server->Port)
                .arg(server->Database)},
        {0, QStringLiteral("DB: \"%1\" aus %2:%3.%4")
                .arg(table, server->Host)
                .arg(server->Port)
                .arg(server->Database)},
    };
    for (const Kind &kind : kinds) {
        // A fresh page for each type, so the second type cannot use the first type's connection.
        PageWalk walk;
        walk.serverKeys = MySQLDescription(*server);
        walk.table = table;
        walk.Page().rbDBImport->click();
        walk.Page().cbDatabaseType->setCurrentIndex(kind.type);
        walk.Page().btnDBConString->click();
        ASSERT_TRUE(walk.Page().HasPreview()) << walk.services.MessageTexts().join(u'\n').toStdString();
        // The whole first row is there: the preview starts at the table's first row.
        EXPECT_EQ(walk.Page().PreviewData()->RecordCount(), 25);
        EXPECT_EQ(walk.Page().PreviewData()->Value(0, 0), QStringLiteral("1"));
        EXPECT_EQ(walk.Page().editImpTable->text(), table);
        EXPECT_EQ(walk.Page().editImportname->text(), table);
        const QString shownConnection = walk.Page().editDBConString->text();
        // The connection text shown on the page carries no password, under either spelling.
        EXPECT_FALSE(shownConnection.contains(QLatin1String("Password"), Qt::CaseInsensitive));
        EXPECT_FALSE(shownConnection.contains(QLatin1String("PWD"), Qt::CaseInsensitive));
        EXPECT_EQ(
            walk.MappingRow(),
            QStringLiteral(
                "_VT_IMPORTKEY_;_VT_LASTNAME_;_VT_FIRSTNAME_;_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_"));
        walk.window->show();
        QApplication::processEvents();
        walk.window->grab().save(ScreenshotFolder() +
                                 QStringLiteral("/page4_%1.png")
                                     .arg(kind.type ? QStringLiteral("mariadb") : QStringLiteral("odbc")));

        // The same table again keeps the preview and its mapping.
        const TMemTable *shown = walk.Page().PreviewData();
        walk.Page().btnTablePreview->click();
        EXPECT_EQ(walk.Page().PreviewData(), shown);

        walk.StartImport();
        EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("25"));
        EXPECT_EQ(walk.File(QStringLiteral("SELECT IMPFILENAME FROM IMPORTS")), kind.description);
        // ID 25, the last row, arrives mapped as the import key.
        EXPECT_EQ(walk.File(QStringLiteral("SELECT _VT_LASTNAME_ FROM TABLE01 WHERE _VT_IMPORTKEY_ = '25'")),
                  QStringLiteral("Weiß"));
    }
    SetConnectionStringPrompt({});
    admin->Execute(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table));
}

TEST(DatasourcePage, EachDatabaseTypeKeepsItsOwnConnectionAndANewProjectStartsWithNone) {
    // Each database type remembers its own connection text and hands it to its own dialog. A new
    // project clears both.
    const std::optional<TestServer> server = FindTestServer();
    VETAK_REQUIRE(server.has_value(), "no test MariaDB server");
    auto admin = CreateMySQLDatabase(MySQLDescription(*server));
    ASSERT_TRUE(admin);
    const QString table = QStringLiteral("importpage_verbindung");
    admin->Execute(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table));
    admin->Execute(QStringLiteral("CREATE TABLE `%1` (ID INT, Nachname VARCHAR(40))").arg(table));
    admin->Execute(QStringLiteral("INSERT INTO `%1` VALUES (1, 'Weiß')").arg(table));
    UseTestOdbcDrivers();
    QStringList prompted;
    // Records the initial text the ODBC prompt is opened with, and always answers with the test
    // server's ODBC string.
    SetConnectionStringPrompt([&](const QString &aInitial) {
        prompted << aInitial;
        return OdbcConnectionString(*server);
    });
    PageWalk walk;
    walk.serverKeys = MySQLDescription(*server);
    walk.table = table;
    TDatasourcePage &page = walk.Page();
    // The current source's connection string, or a marker text when the page has no database
    // source.
    const auto connection = [&page] {
        auto *source = dynamic_cast<TDBImportHelper *>(page.Importer());
        return source ? source->ConnectionString() : QStringLiteral("<keine Datenbankquelle>");
    };
    const QString serverShown =
        QStringLiteral("%1:%2|%3").arg(server->Host).arg(server->Port).arg(server->Database);
    // Indexes of cbDatabaseType as this test uses them.
    enum { Ado = 0, MySQL = 1 };

    page.rbDBImport->click();
    page.cbDatabaseType->setCurrentIndex(MySQL);
    page.btnDBConString->click();
    ASSERT_TRUE(page.HasPreview()) << walk.services.MessageTexts().join(u'\n').toStdString();
    const QString mysqlShown = page.editDBConString->text();
    // The MySQL type shows its description without the password.
    EXPECT_EQ(mysqlShown, RemovePassword(MySQLDescription(*server)));

    // ADO starts empty: neither its prompt nor its connect sees the MySQL keys.
    page.cbDatabaseType->setCurrentIndex(Ado);
    EXPECT_TRUE(page.editDBConString->text().isEmpty());
    page.btnDBConString->click();
    ASSERT_TRUE(page.HasPreview()) << walk.services.MessageTexts().join(u'\n').toStdString();
    // The first ADO prompt opened empty, so the MySQL description was not passed to it.
    EXPECT_EQ(prompted, QStringList{QString()});
    EXPECT_EQ(connection(), OdbcConnectionString(*server));
    const QString odbcShown = page.editDBConString->text();
    EXPECT_EQ(odbcShown, RemovePassword(OdbcConnectionString(*server)));

    // Each type gets its own text back, for its dialog too.
    page.cbDatabaseType->setCurrentIndex(MySQL);
    EXPECT_EQ(page.editDBConString->text(), mysqlShown);
    page.btnDBConString->click();
    // The server dialog opened empty the first time, "|", and with the MySQL connection the second
    // time.
    EXPECT_EQ(walk.serverShown, (QStringList{QStringLiteral("|"), serverShown}));
    EXPECT_EQ(connection(), MySQLDescription(*server));
    page.cbDatabaseType->setCurrentIndex(Ado);
    EXPECT_EQ(page.editDBConString->text(), odbcShown);
    page.btnDBConString->click();
    // The second ODBC prompt opened with the text shown before, password removed.
    EXPECT_EQ(prompted, (QStringList{QString(), odbcShown}));

    // A new project shows no connection of the one before, of either type.
    walk.window->Wizard().SetActivePage(TWizardPageId::Overview);
    // Only the new-project dialog is answered: its name is set, and textEdited is emitted by hand,
    // since setText does not emit it. Then save is pressed and the dialog's result returned.
    walk.services.fDialogHandler = [](QDialog &aDialog) {
        auto *dialog = dynamic_cast<TNewProjectDlg *>(&aDialog);
        if (!dialog)
            return int(QDialog::Rejected);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        name->setText(QStringLiteral("Neukunden"));
        emit name->textEdited(name->text());
        dialog->SaveClicked();
        return dialog->result();
    };
    walk.window->RunAction([&walk] { walk.window->OverviewPage().CreateProject(); });
    // The walk's usual handler again, for the dialogs of the new project.
    walk.services.fDialogHandler = [&walk](QDialog &aDialog) { return walk.Answer(aDialog); };
    // The window now holds a different project file.
    ASSERT_NE(walk.window->DedupDatabase()->Filename(), walk.projectFile);
    // Next leads from the overview to the data source page, where the checks below look.
    ASSERT_TRUE(walk.window->Wizard().GoNext());
    EXPECT_FALSE(page.HasPreview());
    EXPECT_TRUE(page.editImpTable->text().isEmpty());
    // Both types show an empty connection for the new project.
    for (int type : {MySQL, Ado}) {
        page.cbDatabaseType->setCurrentIndex(type);
        EXPECT_TRUE(page.editDBConString->text().isEmpty()) << type;
    }
    page.btnDBConString->click();
    // The prompt for the new project opened empty.
    EXPECT_EQ(prompted.last(), QString());
    SetConnectionStringPrompt({});
    admin->Execute(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table));
}

TEST(DatasourcePage, ImportCancelledWhileTheSourceStatementRunsKeepsEarlierImports) {
    // A view sleeps per row for as many seconds as a control table holds. The test imports once,
    // then cancels a second import while the server sleeps an hour per row, then imports again on
    // the same connection, for both database types.
    const std::optional<TestServer> server = FindTestServer();
    VETAK_REQUIRE(server.has_value(), "no test MariaDB server");
    auto admin = CreateMySQLDatabase(MySQLDescription(*server));
    ASSERT_TRUE(admin);
    // A view that takes as long per row as the control table says.
    const QString table = QStringLiteral("importpage_cancel_kunden"),
                  control = QStringLiteral("importpage_cancel_pause"),
                  view = QStringLiteral("importpage_cancel_langsam");
    admin->Execute(QStringLiteral("DROP VIEW IF EXISTS `%1`").arg(view));
    for (const QString &name : {table, control})
        admin->Execute(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(name));
    admin->Execute(
        QStringLiteral("CREATE TABLE `%1` (ID INT, Nachname VARCHAR(40), Ort VARCHAR(40))").arg(table));
    admin->Execute(
        QStringLiteral("INSERT INTO `%1` VALUES (1, 'Weiß', 'Köln'), (2, 'Groß', 'Jena')").arg(table));
    admin->Execute(QStringLiteral("CREATE TABLE `%1` (secs INT)").arg(control));
    admin->Execute(QStringLiteral("INSERT INTO `%1` VALUES (0)").arg(control));
    // SLEEP returns 0 when it runs to its end, so every row passes the filter, each after the
    // pause.
    admin->Execute(
        QStringLiteral("CREATE VIEW `%1` AS SELECT * FROM `%2` WHERE SLEEP((SELECT secs FROM `%3`)) = 0")
            .arg(view, table, control));
    auto pause = [&](int aSeconds) {
        admin->Execute(QStringLiteral("UPDATE `%1` SET secs = %2").arg(control).arg(aSeconds));
    };

    UseTestOdbcDrivers();
    SetConnectionStringPrompt([&server](const QString &) { return OdbcConnectionString(*server); });
    for (int type : {1, 0}) {
        pause(0);
        PageWalk walk;
        walk.serverKeys = MySQLDescription(*server);
        walk.table = view;
        walk.Page().rbDBImport->click();
        walk.Page().cbDatabaseType->setCurrentIndex(type);
        walk.Page().btnDBConString->click();
        ASSERT_TRUE(walk.Page().HasPreview()) << walk.services.MessageTexts().join(u'\n').toStdString();
        // The first import, with no pause, gives 2 rows and 1 import record.
        walk.StartImport();
        ASSERT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("2")) << type;

        // "Abbrechen" in the wait dialog while the server still works on the
        // rows, longer than any test may run: only the cancel ends the import.
        pause(3600);
        int calls = 0;
        // A TestWait stands in for the wait dialog during the second import; the factory is reset
        // right after.
        SetWaitDialogFactory([&calls] { return std::make_unique<TestWait>(200, calls); });
        walk.StartImport();
        SetWaitDialogFactory({});
        EXPECT_TRUE(walk.services.MessageTexts().contains(QStringLiteral("Abbruch durch Anwender!"))) << type;
        // The cancelled import added no rows and no import record; the first import stayed.
        EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("2")) << type;
        EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM IMPORTS")), QStringLiteral("1")) << type;

        // The source is still connected and imports again.
        pause(0);
        // With the pause back at 0 the same page imports again: 4 rows, 2 imports.
        walk.StartImport();
        EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("4")) << type;
        EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM IMPORTS")), QStringLiteral("2")) << type;
    }
    SetConnectionStringPrompt({});
    admin->Execute(QStringLiteral("DROP VIEW IF EXISTS `%1`").arg(view));
    for (const QString &name : {table, control})
        admin->Execute(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(name));
}

TEST(DatasourcePage, AccessFileBecomesADatabaseSource) {
    std::setlocale(LC_ALL, "C");
    UseTestOdbcDrivers();
    const QString file =
        AccessSample(QStringLiteral(VETAK_TEST_BINARY_DIR "/access-samples"), QStringLiteral("testodbc.mdb"));
    VETAK_REQUIRE(!file.isEmpty(), "Debian's sample Access files could not be fetched");
    PageWalk walk;
    walk.table = QStringLiteral("FPdev");
    // An Access file turns the page into a database source. The file edit stays empty, and the
    // connection text is the one AccessConnectionString makes for the file.
    walk.ChooseFile(file);
    EXPECT_TRUE(walk.Page().rbDBImport->isChecked());
    EXPECT_TRUE(walk.Page().editFileImport->text().isEmpty());
    EXPECT_EQ(walk.Page().editDBConString->text(), AccessConnectionString(file));
    ASSERT_TRUE(walk.Page().HasPreview()) << walk.services.MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(walk.Page().PreviewData()->RecordCount(), 8);
    EXPECT_EQ(walk.Page().editImportname->text(), QStringLiteral("FPdev"));
    walk.window->show();
    QApplication::processEvents();
    walk.window->grab().save(ScreenshotFolder() + QStringLiteral("/page4_access.png"));

    // A connection text typed over the old one is what the table choice reads
    // from: it is connected first, and a failing one leaves nothing of the old source.
    {
        const QString typed = QStringLiteral("DSN=vetak_gibt_es_nicht");
        walk.Page().editDBConString->setText(typed);
        emit walk.Page().editDBConString->textEdited(typed);
        EXPECT_FALSE(walk.Page().HasPreview());
        const size_t shown = walk.services.fMessages.size();
        walk.Page().btnTablePreview->click();
        EXPECT_GT(walk.services.fMessages.size(), shown);
        EXPECT_FALSE(walk.Page().HasPreview());
        EXPECT_FALSE(walk.Page().btnImport->isEnabled());
        EXPECT_TRUE(walk.Page().editImpTable->text().isEmpty());
    }
    // Choosing the file again restores the Access source for the import.
    walk.ChooseFile(file);
    ASSERT_TRUE(walk.Page().HasPreview());
    walk.StartImport();
    EXPECT_EQ(walk.File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QStringLiteral("8"));
    // A database source is stored as the table's name in quotes followed by " aus " and the file.
    EXPECT_EQ(walk.File(QStringLiteral("SELECT IMPFILENAME FROM IMPORTS")),
              QStringLiteral("DB: \"FPdev\" aus ") + file);
    // Three columns mapped: the id as import key, a name and an email.
    EXPECT_EQ(walk.File(QStringLiteral("SELECT GROUP_CONCAT(FLDNAME || '=' || FLDMAPTO, ',') FROM FIELDS")),
              QStringLiteral("_VT_IMPORTKEY_=id,_VT_LASTNAME_=UserName,_VT_IMPEMAIL_=InstEmail"));
}

TEST(BranchImport, OnlyFromItsHiddenMenuEntry) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    // The branch import action is hidden, yet triggering it opens exactly one dialog, the branch
    // import.
    EXPECT_FALSE(window.ImportBranchesAction()->isVisible());
    window.ImportBranchesAction()->trigger();
    EXPECT_EQ(services.fDialogTitles, QStringList{QStringLiteral("Stützpunkte importieren")});
}

} // namespace
