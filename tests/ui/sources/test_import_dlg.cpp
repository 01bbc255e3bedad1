/*
 * Runs TImportDlg::RunImport over a generated CSV into a real project file and checks both the
 * dialog and what the sqlite3 tool then finds in that file. DialogImport builds the pieces in
 * order: a temporary environment, an opened project, a source stream opened with a UTF8
 * descriptor, and a map of two columns. Its Run wraps the import in a transaction and commits on
 * success or rolls back otherwise. The tests cover the end label and close button after a full
 * run, the note about numbers written differently from how they are stored, and stopping the
 * import by button or by closing the window.
 */
#include "../../../bench/common/german_csv_file.h"
#include "import/vt_import_fields.h"
#include "preview/file_import_helper.h"
#include "project/dedup_database.h"
#include "sources/import_dlg.h"
#include "sqlite_cli.h"
#include "streams/descriptor_parser.h"
#include "streams/import_stream.h"
#include "ui_test_environment.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The progress dialog over a real import into a project, without the window.
struct DialogImport {
    UiTestEnvironment environment;
    // The default initializer calls environment.Root(), which works only because environment is
    // declared first and so is built first.
    QString projectFile = environment.Root() + QStringLiteral("/projekt.sdb");
    TDedupDatabase project;
    TFileImportHelper source;
    TvtImportFields fields;

    explicit DialogImport(int aRows) {
        project.OpenDatabase(projectFile);
        const QString csv = environment.Root() + QStringLiteral("/kunden.csv");
        WriteGermanCsv(csv, aRows, TCsvFileEncoding::UTF8);
        source.OpenFile(csv);
        source.Options()->SetCharset(QStringLiteral("UTF8"));
        source.Stream()->Open(source.Options()->Descriptor(), false, 100);
        // Only two columns are mapped, each by its position in the source; the others are not
        // imported.
        fields.AddField(2, QStringLiteral("_VT_FIRSTNAME_"), QStringLiteral("Vorname"),
                        QStringLiteral("Vorname"));
        fields.AddField(3, QStringLiteral("_VT_LASTNAME_"), QStringLiteral("Nachname"),
                        QStringLiteral("Nachname"));
    }
    bool Run(TImportDlg &aDialog) {
        int importID = 0;
        project.StartTransaction();
        const bool done =
            aDialog.RunImport(QStringLiteral("kunden"), QStringLiteral("FILE: kunden.csv"), importID, fields,
                              *source.Stream(), project, imOverride, 2, QStringLiteral("A"));
        // Rolling back a failed or cancelled run is why ButtonAndFrameStopTheImport finds no row
        // in IMPORTS.
        done ? project.Commit() : project.Rollback();
        return done;
    }
};

TEST(ImportDlg, CountsAndEndTimeAfterAFullRun) {
    DialogImport import(3000);
    TImportDlg dialog;
    ASSERT_TRUE(import.Run(dialog));
    EXPECT_FALSE(dialog.Running());
    EXPECT_TRUE(dialog.labImportEnd->text().startsWith(QStringLiteral("Import beendet um ")));
    // The sqlite3 tool reads the file from outside the program and so sees only committed rows;
    // getting 3000 therefore also shows that Run committed.
    EXPECT_EQ(SqliteCli(import.projectFile, QStringLiteral("SELECT COUNT(*) FROM TABLE01")),
              QStringLiteral("3000"));
    // After PrepareForReading the import button reads as a close button, and clicking it accepts
    // the dialog.
    dialog.PrepareForReading();
    EXPECT_EQ(dialog.btnImport->text(), QStringLiteral("Schließen"));
    // Once the import is over, closing is closing again.
    dialog.show();
    dialog.btnImport->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST(ImportDlg, TellsWhatANumberColumnCouldKeepOnlyAsANumber) {
    UiTestEnvironment environment;
    const QString csv = environment.Root() + QStringLiteral("/nachtrag.csv");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two data rows. In the INTEGER column, "00123" can be kept only as 123, so its leading zeros
    // are lost. "K-7" is not a number, which leaves the expected count of changed values at 1.
    file.write("Nr;Zahl\r\n1;00123\r\n2;K-7\r\n");
    file.close();
    TDedupDatabase project;
    project.OpenDatabase(environment.Root() + QStringLiteral("/projekt.sdb"));
    TvtImportFields fields;
    fields.AddField(1, QStringLiteral("_VT_IMPORTKEY_"), QStringLiteral("Nr"), QString());
    // An earlier import left a number column.
    int importID = 0, counter = 0;
    TFileImportHelper first;
    first.OpenFile(csv);
    first.Stream()->Open(first.Options()->Descriptor(), false, 100);
    project.StartTransaction();
    ASSERT_TRUE(project.ImportData(QStringLiteral("alt"), QStringLiteral("FILE: alt.csv"), importID, fields,
                                   *first.Stream(), imOverride, 2, QStringLiteral("A"), counter, {}, 617));
    // The column is added after the first import and as INTEGER, so the Zahl values of the second
    // import land in a number column.
    project.Execute(QStringLiteral("ALTER TABLE TABLE01 ADD ZAHL INTEGER NULL"));
    project.Commit();

    fields.AddField(2, QStringLiteral("ZAHL"), QStringLiteral("Zahl"), QString());
    TFileImportHelper source;
    source.OpenFile(csv);
    source.Stream()->Open(source.Options()->Descriptor(), false, 100);
    TImportDlg dialog;
    project.StartTransaction();
    ASSERT_TRUE(dialog.RunImport(QStringLiteral("nachtrag"), QStringLiteral("FILE: nachtrag.csv"), importID,
                                 fields, *source.Stream(), project, imAppend, 2, QStringLiteral("A")));
    project.Commit();
    EXPECT_FALSE(dialog.labReadingNotes->isHidden());
    EXPECT_TRUE(dialog.labReadingNotes->text().startsWith(
        QStringLiteral("In der Spalte \"ZAHL\" wurde 1 Wert als Zahl gespeichert, der anders geschrieben war "
                       "(zuerst \"00123\")")))
        << dialog.labReadingNotes->text().toStdString();
    // The picture shows the note for a person to check; the test only requires that the save
    // succeeds.
    EXPECT_TRUE(dialog.grab().save(ScreenshotFolder() + QStringLiteral("/TImportDlg_number_note.png")));
}

TEST(ImportDlg, ButtonAndFrameStopTheImport) {
    for (const bool byFrame : {false, true}) {
        // 20000 rows keep the import running long enough for the stop timer to fire during it.
        DialogImport import(20000);
        TImportDlg dialog;
        QTimer stop;
        // An interval of 0 fires at each round of event processing, including those that happen
        // while the import is running.
        stop.setInterval(0);
        QObject::connect(&stop, &QTimer::timeout, [&] {
            // Acting only while the import runs keeps the click or close from landing before the
            // import starts or after it ends.
            if (!dialog.Running())
                return;
            byFrame ? void(dialog.close()) : dialog.btnImport->click();
        });
        stop.start();
        EXPECT_FALSE(import.Run(dialog)) << byFrame;
        EXPECT_TRUE(import.project.Canceled()) << byFrame;
        // Closing the window during the import cancels the import but leaves the dialog shown.
        EXPECT_TRUE(dialog.isVisible()) << byFrame;
        EXPECT_EQ(SqliteCli(import.projectFile, QStringLiteral("SELECT COUNT(*) FROM IMPORTS")),
                  QStringLiteral("0"));
    }
}

} // namespace
