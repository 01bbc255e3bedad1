// ctest-labels: no-asan no-tsan
#include "common/data_grid.h"
#include "datasets/sqlite_mem_dataset.h"
#include "importing/import_edit_dialog.h"
#include "importing/import_files_page.h"
#include "project/dedup_database.h"
#include "project_pages_fixture.h"
#include "projects/overview_page.h"
#include "shell/wizard_frame.h"

#include <QMenu>

namespace {

// Each test gets a window opened on one project file with two imports, one per pool, that the
// tests read back through SQL on the file itself.
class ImportFilesPageTest : public ProjectPagesTest {
protected:
    void SetUp() override {
        fFile = MakeProjectFile("kunden");
        AddProjects({{"Kunden", fFile}});
        // Stops SetUp on a fatal failure so no test body runs against a window that never opened.
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
    }
    TImportFilesPage &Page() const { return Window().ImportFilesPage(); }
    TSQLiteMemDataset &Imports() const { return *Window().DedupDatabase()->Imports(); }
    // Moves the imports dataset's cursor; the page's other grids and texts follow that selection,
    // as the first test checks.
    void SelectImport(qint64 aID) { ASSERT_TRUE(Imports().Locate(QStringLiteral("IMPID"), aID)); }
    QStringList ImportRows() const {
        // Each row comes back as its columns joined by '|', for example "1|Kunden|A|2".
        return FileRows(fFile,
                        "SELECT IMPID, IMPIMPORTNAME, IMPTABLEID, IMPPRIO FROM IMPORTS ORDER BY IMPID");
    }
    // The texts the imports grid shows, row by row.
    QStringList GridTexts() const {
        QStringList rows;
        const QAbstractItemModel *model = Page().ImportsGrid().model();
        // The model check yields an empty list for a grid without a model instead of dereferencing
        // null.
        for (int row = 0; model && row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join(u'|');
        }
        return rows;
    }

    QString fFile;
};

TEST_F(ImportFilesPageTest, TheGridsShowTheImportsAndTheRowsOfTheSelectedOne) {
    EXPECT_EQ(GridTexts(), (QStringList{"Abgleichpool|09.12.2025 12:00:00|2|3|Kunden",
                                        "Negativpool|10.12.2025 06:00:00|1|2| \"ADRESSEN\" aus crm.dbo"}));
    EXPECT_EQ(Window().OverviewPage().ImportOverview().RecordCount(), 2);
    SelectImport(1);
    ASSERT_TRUE(Page().HasImportedData());
    EXPECT_EQ(Page().ImportedDataGrid().model()->rowCount(), 3);
    EXPECT_EQ(Page().ImportSourceText(), "/home/anna/daten/kunden.csv");
    SelectImport(2);
    EXPECT_EQ(Page().ImportedDataGrid().model()->rowCount(), 2);
    EXPECT_EQ(Page().ImportSourceText(), "DB: \"ADRESSEN\" aus crm.dbo");
    EXPECT_TRUE(Page().HasBothPools());

    // Only visible entries count; hidden actions would otherwise shift the expected list.
    QStringList entries;
    for (const QAction *action : Page().PopupMenu().actions())
        if (action->isVisible())
            entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Priorität ändern", "Speicherort ändern", "",
                                    "Nur Adressen mit gleicher PLZ behalten", "Adressanzahl aktualisieren"}));
    // With the switch IDE the window's address search comes first.
    Window().ApplyCommandLine({QStringLiteral("VetakV2"), QStringLiteral("/IDE")});
    EXPECT_EQ(Page().PopupMenu().actions().first(), Window().SearchAddressAction());
    EXPECT_TRUE(Page().PopupMenu().actions().first()->isVisible());
}

TEST_F(ImportFilesPageTest, DeletingAnImportLeavesNoBrokenGroupAndNoStaleList) {
    SelectImport(2);
    // No answer is queued, so the confirmation gets No from the fake and both imports must remain.
    Window().RunAction([this] { Page().DeleteImport(); });
    EXPECT_EQ(ImportRows().size(), 2) << "answered No";

    // Exactly one Yes is queued and it is spent on the delete confirmation.
    fServices.fAnswers = {TModalResult::Yes};
    SelectImport(2);
    Window().RunAction([this] { Page().DeleteImport(); });
    EXPECT_EQ(ImportRows(), QStringList{"1|Kunden|A|2"});
    // Only rows 1 to 3, the three rows of import 1, survive, so all of import 2's rows went with
    // it.
    EXPECT_EQ(FileRows(fFile, "SELECT _VT_ID_ FROM TABLE01 ORDER BY 1"), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(BrokenGroups(fFile).isEmpty()) << BrokenGroups(fFile).join(u',').toStdString();
    EXPECT_EQ(FileRows(fFile, "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(GridTexts().size(), 1);
    EXPECT_EQ(Window().OverviewPage().ImportOverview().RecordCount(), 1);
    // The log names the removed import by its description text.
    EXPECT_EQ(LogLines(1), QStringList{"Adressen \"\"ADRESSEN\" aus crm.dbo\" aus der Datenbank entfernt"});
    EXPECT_FALSE(Page().HasBothPools());
}

TEST_F(ImportFilesPageTest, AFailedChangeLeavesTheFileAndTheListsAsTheyWere) {
    // The triggers abort every delete and every update on IMPORTS, so both the delete and the
    // later edit fail inside the database.
    RunFileScript(
        fFile, "CREATE TRIGGER fail BEFORE DELETE ON IMPORTS BEGIN SELECT RAISE(ABORT, 'injected'); END;"
               "CREATE TRIGGER fail2 BEFORE UPDATE ON IMPORTS BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    // The dump is taken after the triggers exist, so comparing it later shows that the failed
    // commands changed nothing.
    const QString before = FileDump(fFile);
    fServices.fAnswers = {TModalResult::Yes};
    SelectImport(2);
    Window().RunAction([this] { Page().DeleteImport(); });
    AnswerDialog<TImportEditDlg>([](TImportEditDlg &aDialog) {
        // A new priority is set so the edit really tries to write and hits the update trigger.
        aDialog.SetPrio(7);
        return int(QDialog::Accepted);
    });
    Window().RunAction([this] { Page().EditImport(); });
    int errors = 0;
    for (const FakeUiServices::Message &message : fServices.fMessages)
        errors += message.fType == TMsgDlgType::Error ? 1 : 0;
    // Two errors: one from the failed delete and one from the failed edit.
    EXPECT_EQ(errors, 2) << "each failure reaches the user";
    EXPECT_EQ(FileDump(fFile), before);
    EXPECT_EQ(GridTexts().size(), 2);
    EXPECT_EQ(Window().OverviewPage().ImportOverview().RecordCount(), 2);
}

TEST_F(ImportFilesPageTest, ChangingAnImport) {
    SelectImport(2);
    // The name derived from the description is offered; unchanged values do nothing.
    AnswerDialog<TImportEditDlg>([](TImportEditDlg &aDialog) {
        // The stored name is empty, as the next check shows, yet the dialog offers a name built
        // from the description; accepting it unchanged leaves the row alone.
        EXPECT_EQ(aDialog.ImportName(), "\"ADRESSEN\" aus crm.dbo");
        EXPECT_EQ(aDialog.Pool(), "B");
        EXPECT_EQ(aDialog.Prio(), 1);
        return int(QDialog::Accepted);
    });
    Window().RunAction([this] { Page().EditImport(); });
    EXPECT_EQ(ImportRows().last(), "2||B|1");

    AnswerDialog<TImportEditDlg>([](TImportEditDlg &aDialog) {
        aDialog.SetImportName(" Altbestand ");
        aDialog.SetPool("A");
        aDialog.SetPrio(3);
        return int(QDialog::Accepted);
    });
    Window().RunAction([this] { Page().EditImport(); });
    // The padded name is stored trimmed, and the pool and priority changes reach the import row.
    EXPECT_EQ(ImportRows().last(), "2|Altbestand|A|3");
    // DISTINCT returns a single row, so every data row of import 2 now carries pool A and priority
    // 3.
    EXPECT_EQ(FileRows(fFile, "SELECT DISTINCT _VT_TABLEID_, _VT_PRIO_ FROM TABLE01 WHERE _VT_IMPORTID_ = 2"),
              QStringList{"A|3"});
    EXPECT_EQ(LogLines(2),
              (QStringList{"Tabelle wurde geändert", "Ändere Speicherort für Import \"Altbestand\" "
                                                     "von \"Tabelle B\" auf \"Tabelle A\""}));
    // The edit reloads the lists, but the cursor must come back to import 2.
    EXPECT_EQ(Imports().FieldByName("IMPID").AsInteger(), 2) << "the changed import stays selected";
    // Both imports are now in pool A, so there is no longer one import in each pool.
    EXPECT_FALSE(Page().HasBothPools());
}

TEST_F(ImportFilesPageTest, ConfirmingAnUnchangedImportKeepsTheRowsOwnPriorities) {
    // Priority -1 on the import with its own priority on each row (1, 2, 3) is shown in the grid
    // as "importiert" instead of a number.
    RunFileScript(fFile, "UPDATE IMPORTS SET IMPPRIO = -1 WHERE IMPID = 1;"
                         "UPDATE TABLE01 SET _VT_PRIO_ = _VT_ID_ WHERE _VT_IMPORTID_ = 1");
    Window().OverviewPage().LoadImportOverview();
    SelectImport(1);
    EXPECT_EQ(GridTexts().first(), "Abgleichpool|09.12.2025 12:00:00|importiert|3|Kunden");
    // The dialog is accepted without changes, which must not overwrite the per-row priorities with
    // one value.
    AnswerDialog<TImportEditDlg>([](TImportEditDlg &) { return int(QDialog::Accepted); });
    Window().RunAction([this] { Page().EditImport(); });
    EXPECT_EQ(FileRows(fFile, "SELECT _VT_PRIO_ FROM TABLE01 WHERE _VT_IMPORTID_ = 1 ORDER BY 1"),
              (QStringList{"1", "2", "3"}));
    EXPECT_EQ(ImportRows().first(), "1|Kunden|A|-1");
}

TEST_F(ImportFilesPageTest, DeletingTheDuplicatesOfAnImport) {
    // Clearing the duplicate marks on rows 1 and 5 leaves import 2 with no duplicates and import 1
    // with one, row 2.
    RunFileScript(fFile,
                  "UPDATE TABLE01 SET _VT_DUBHEADID_ = 0, _VT_HASDUPLICATES_ = 0 WHERE _VT_ID_ IN (1, 5)");
    SelectImport(2);
    Window().RunAction([this] { Page().DeleteDuplicates(); });
    EXPECT_EQ(fServices.fMessages.back().fText, "Es sind keine Dubletten in dem Import vorhanden!");
    EXPECT_EQ(fServices.fMessages.back().fType, TMsgDlgType::Information);

    fServices.fAnswers = {TModalResult::Yes};
    SelectImport(1);
    Window().RunAction([this] { Page().DeleteDuplicates(); });
    EXPECT_EQ(fServices.fMessages.back().fText, "Sollen 1 Dublette(n) aus dem Import gelöscht werden?");
    // Exactly row 2 is gone; the confirmation above counted the same single duplicate.
    EXPECT_EQ(FileRows(fFile, "SELECT _VT_ID_ FROM TABLE01 ORDER BY 1"), (QStringList{"1", "3", "4", "5"}));
    EXPECT_TRUE(BrokenGroups(fFile).isEmpty());
    EXPECT_EQ(LogLines(1), QStringList{"Es wurden 1 Dubletten gelöscht!"});
    EXPECT_EQ(GridTexts().size(), 2);
}

TEST_F(ImportFilesPageTest, CommandsNeedAConnectedProject) {
    // A fresh TDedupDatabase has no connection, so every command must give up before asking
    // anything.
    Window().SetDedupDatabase(std::make_unique<TDedupDatabase>());
    // Two Yes answers are queued, so a command that did reach its confirmation would go ahead and
    // change the file.
    fServices.fAnswers = {TModalResult::Yes, TModalResult::Yes};
    for (auto command : {&TImportFilesPage::DeleteImport, &TImportFilesPage::EditImport,
                         &TImportFilesPage::DeleteDuplicates, &TImportFilesPage::RemoveZipCodes,
                         &TImportFilesPage::UpdateRecordCount, &TImportFilesPage::ImportsAfterScroll})
        Window().RunAction([&] { (Page().*command)(); });
    // No message and no dialog at all: each command returned before reaching the user.
    EXPECT_TRUE(fServices.fMessages.empty());
    EXPECT_TRUE(fServices.fDialogTitles.isEmpty());
    EXPECT_FALSE(Page().HasBothPools());
    // The file still holds both imports, so no command touched it through the unconnected
    // database.
    EXPECT_EQ(ImportRows().size(), 2);
}

} // namespace
