// ctest-labels: threads no-asan no-tsan
// The whole job in the real main window, as a person does it: a new project,
// a CSV and an Excel list imported through page 4, the search with the middle
// precision, one pair released in the duplicate viewer, the net list (in every
// format) and the duplicates exported, the protocol written, the window closed
// and a new one opened. The services answer only where a person would answer
// a dialog.
// The same walk on an X server is the screenshot tour of pages and dialogs.
// (The window opens the projects database through SQLCipher, which cannot be
// loaded under the sanitizers.)

#include "common/file_config_dlg.h"
#include "datasets/sqlite_mem_dataset.h"
#include "export/export_dlg.h"
#include "export/export_page.h"
#include "export_readback.h"
#include "fake_ui_services.h"
#include "pdf_probe.h"
#include "planted_address_list.h"
#include "program/main_form.h"
#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "projects/new_project_dialog.h"
#include "projects/overview_page.h"
#include "review/dub_viewer.h"
#include "review/show_details_dlg.h"
#include "review/sim_report_viewer.h"
#include "search/dedup_options_page.h"
#include "search/dedup_page.h"
#include "shell/wizard_frame.h"
#include "sources/datasource_page.h"
#include "sources/import_config_dlg.h"
#include "sources/import_dlg.h"
#include "sqlite_cli.h"
#include "ui_test_environment.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

QStringList Sorted(QStringList aRows) {
    aRows.sort();
    return aRows;
}

QString PdfText(const QString &aFile) {
    return RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), aFile, QStringLiteral("-")});
}

class WholeJobWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fServices.fDialogHandler = [this](QDialog &aDialog) { return Answer(aDialog); };
        OpenWindow();
    }
    void TearDown() override { fWindow.reset(); }

    void OpenWindow() {
        fWindow = std::make_unique<TMainForm>(fServices);
        fWindow->resize(844, 692);
        if (fTour)
            fWindow->show();
    }
    // On the tour: a picture of aWidget as a person sees it.
    void Shot(QWidget &aWidget, const QString &aName) {
        if (!fTour)
            return;
        aWidget.show();
        QApplication::processEvents();
        const QString folder = ScreenshotFolder() + QStringLiteral("/tour");
        QDir().mkpath(folder);
        aWidget.grab().save(folder + u'/' + aName + QStringLiteral(".png"));
    }
    void ShotPage(const QString &aName) { Shot(Window(), aName); }
    TMainForm &Window() const { return *fWindow; }
    TDatasourcePage &Source() const { return fWindow->DatasourcePage(); }
    TDedupPage &Run() const { return fWindow->DedupPage(); }
    TExportPage &Export() const { return fWindow->ExportPage(); }
    QString File(const QString &aSQL) const { return SqliteCli(fProjectFile, aSQL); }
    QStringList FileRows(const QString &aSQL) const {
        return Sorted(File(aSQL).split(u'\n', Qt::SkipEmptyParts));
    }
    QString State(TvtStateID aID) const { return fWindow->DedupDatabase()->State()->GetValueAsString(aID); }

    // What a person answers in each dialog the window shows (on the tour:
    // each kind pictured as it comes up first).
    int Answer(QDialog &aDialog) {
        const QString kind = aDialog.metaObject()->className();
        if (!fShown.contains(kind) && !dynamic_cast<TNewProjectDlg *>(&aDialog))
            Shot(aDialog, QStringLiteral("dialog_") + kind.mid(1));
        fShown << kind;
        if (auto *project = dynamic_cast<TNewProjectDlg *>(&aDialog)) {
            // As assistive software fills it: no keystroke, and still a file name.
            QAccessible::queryAccessibleInterface(project->findChild<QLineEdit *>(QStringLiteral("Edit1")))
                ->setText(QAccessible::Value, QStringLiteral("Kunden"));
            EXPECT_EQ(project->FileName(), QStringLiteral("Kunden.sdb"));
            Shot(aDialog, QStringLiteral("dialog_NewProjectDlg"));
            project->SaveClicked();
            return project->result();
        }
        if (auto *options = dynamic_cast<TFileConfigDlg *>(&aDialog)) {
            options->cbCharset->setCurrentText(QStringLiteral("UTF8"));
            return QDialog::Accepted;
        }
        if (auto *config = dynamic_cast<TImportConfigDlg *>(&aDialog)) {
            config->rbAdd->setChecked(true);
            return QDialog::Accepted;
        }
        if (auto *viewer = dynamic_cast<TDubViewer *>(&aDialog)) {
            // The first pair the viewer shows, into its details.
            EXPECT_TRUE(viewer->Pairs() && !viewer->Pairs()->IsEmpty());
            if (viewer->Pairs() && !viewer->Pairs()->IsEmpty()) {
                viewer->Pairs()->First();
                fReleased = viewer->Pairs()->FieldByName(QStringLiteral("D__VT_ID_")).AsString();
                viewer->ShowDetails();
            }
            return QDialog::Accepted;
        }
        if (auto *report = dynamic_cast<TSimReportViewer *>(&aDialog)) {
            EXPECT_NE(report->Statistics(), nullptr);
            return QDialog::Accepted;
        }
        if (auto *details = dynamic_cast<TShowDetailsDlg *>(&aDialog)) {
            EXPECT_EQ(details->NoDubButton().text(), QStringLiteral("K&eine Dublette"));
            details->NoDubButton().click();
            return QDialog::Accepted;
        }
        // The import's and the export's progress: closed when done.
        return QDialog::Accepted;
    }

    // A workbook keeps the import name of the previous source: aName is typed then.
    void Import(const QString &aFile, const QString &aShot, const QString &aName = QString()) {
        Window().Wizard().SetActivePage(TWizardPageId::Datasource);
        fServices.fFileNames.push_back(aFile);
        Source().btnFileChoose->click();
        ASSERT_TRUE(Source().HasPreview()) << fServices.MessageTexts().join(u'\n').toStdString();
        ASSERT_TRUE(Source().btnImport->isEnabled());
        if (!aName.isEmpty())
            Source().editImportname->setText(aName);
        ShotPage(aShot);
        Source().btnImport->click();
        EXPECT_EQ(Window().Wizard().ActivePage(), TWizardPageId::ImportFiles)
            << fServices.MessageTexts().join(u'\n').toStdString();
    }

    void ExportTo(const QString &aFile, TExportMode aMode) {
        Window().Wizard().SetActivePage(TWizardPageId::Export);
        Export().KindButton(aMode).click();
        Export().ImportIDColumn().setChecked(true);
        Export().ExportFile().setText(aFile);
        Window().RunAction([this] { Export().StartExport(); });
        ASSERT_TRUE(QFileInfo(aFile).isFile()) << fServices.MessageTexts().join(u'\n').toStdString();
    }

    UiTestEnvironment fEnvironment;
    FakeUiServices fServices;
    std::unique_ptr<TMainForm> fWindow;
    QString fProjectFile;
    QStringList fShown;
    QString fReleased;
    bool fTour = false;

    void WalkTheWholeJob();
};

void WholeJobWindowTest::WalkTheWholeJob() {
    std::vector<PlantedAddress> rows = PlantedAddressList(2000, 20, 4711);
    {
        // A few addresses without copies (not the first and last, checked
        // column by column below) get values as lists have them, to
        // come back unchanged from the exports.
        std::set<QString> copied;
        for (const PlantedAddress &row : rows)
            copied.insert(row.copyOf);
        const std::function<void(PlantedAddress &)> awkward[] = {
            [](PlantedAddress &a) { a.strasse = QStringLiteral("Aloisweg 140"), a.hausnummer.clear(); },
            [](PlantedAddress &a) { a.firma = QStringLiteral(".NET Solutions GmbH"); },
            [](PlantedAddress &a) { a.nachname = QStringLiteral("'t Hooft"); },
            [](PlantedAddress &a) { a.telefon = QStringLiteral("-0721 5555"); },
            [](PlantedAddress &a) { a.email = QStringLiteral("_info@firma.de"); },
            [](PlantedAddress &a) { a.firma = QStringLiteral("k.A."); },
            // As a spreadsheet writes them into the CSV file: quoted, the quotes doubled.
            [](PlantedAddress &a) { a.firma = QStringLiteral("Gasthof \"Zur Post\""); },
            [](PlantedAddress &a) { a.nachname = QStringLiteral("O\"Neil"); },
            [](PlantedAddress &a) { a.firma = QStringLiteral("\"Zur Linde\" OHG; Inh. Krüger"); },
        };
        std::size_t next = 0;
        for (std::size_t i = 7; i + 1 < rows.size() && next < std::size(awkward); i += 7)
            if (rows[i].copyOf.isEmpty() && !copied.count(rows[i].id))
                awkward[next++](rows[i]);
        ASSERT_EQ(next, std::size(awkward));
    }
    const std::size_t split = rows.size() * 3 / 4;
    const std::vector<AddressPair> truth = TruePairs(rows);
    const QString csv = fEnvironment.Root() + QStringLiteral("/kunden.csv");
    const QString xls = fEnvironment.Root() + QStringLiteral("/altbestand.xls");
    WritePlantedCsv(csv, {rows.begin(), rows.begin() + std::ptrdiff_t(split)});
    WritePlantedXls(xls, {rows.begin() + std::ptrdiff_t(split), rows.end()});

    // Page 2: a new project.
    ASSERT_NE(Window().ProjectDatabase(), nullptr);
    ShotPage(QStringLiteral("page1_welcome"));
    Window().Wizard().SetActivePage(TWizardPageId::Overview);
    Window().RunAction([this] { Window().OverviewPage().CreateProject(); });
    fProjectFile = fEnvironment.ProjectsFolder() + QStringLiteral("/Kunden.sdb");
    ASSERT_TRUE(Window().DedupDatabase() && Window().DedupDatabase()->Connected());
    ASSERT_EQ(Window().DedupDatabase()->Filename(), fProjectFile);
    ShotPage(QStringLiteral("page2_overview_new"));

    // Page 4: the CSV, then the workbook; every column lands where its header says.
    ASSERT_NO_FATAL_FAILURE(Import(csv, QStringLiteral("page4_datasource_csv")));
    ASSERT_NO_FATAL_FAILURE(
        Import(xls, QStringLiteral("page4_datasource_xls"), QStringLiteral("Altbestand")));
    ShotPage(QStringLiteral("page3_import_files"));
    EXPECT_EQ(File(QStringLiteral("SELECT COUNT(*) FROM TABLE01")), QString::number(rows.size()));
    EXPECT_EQ(
        File(QStringLiteral("SELECT GROUP_CONCAT(IMPIMPORTNAME || ':' || IMPRECORDCOUNT, ',') FROM IMPORTS")),
        QStringLiteral("kunden:%1,Altbestand:%2").arg(split).arg(rows.size() - split));
    // One row of each source: every column where its header says.
    for (const PlantedAddress &row : {rows.front(), rows.back()})
        EXPECT_EQ(
            File(QStringLiteral("SELECT IFNULL(_VT_COMPANY1_, '') || '|' || _VT_SEXCODE_ || '|' || "
                                "_VT_FIRSTNAME_ || '|' || _VT_LASTNAME_ || '|' || _VT_STREET1_ || '|' || "
                                "_VT_HNO_ || '|' || _VT_ZIPCODE_ || '|' || _VT_LOCATION1_ || '|' || "
                                "IFNULL(_VT_IMPPHONENUMBER_, '') || '|' || IFNULL(_VT_IMPEMAIL_, '') "
                                "FROM TABLE01 WHERE _VT_IMPORTKEY_ = '%1'")
                     .arg(row.id)),
            QStringList({row.firma, row.anrede, row.vorname, row.nachname, row.strasse, row.hausnummer,
                         row.plz, row.ort, row.telefon, row.email})
                .join(u'|'))
            << row.id.toStdString();

    // Page 5: the middle precision; page 6: the search.
    Window().Wizard().SetActivePage(TWizardPageId::DedupOptions);
    Window().DedupOptionsPage().PrecisionButton(-2)->click();
    ShotPage(QStringLiteral("page5_dedup_options"));
    Window().Wizard().SetActivePage(TWizardPageId::Dedup);
    fServices.fMessages.clear();
    Run().StartButton()->click();
    EXPECT_EQ(fServices.MessageTexts().value(0), QStringLiteral("Deduplizierung wurde beendet!"));
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("durchgeführt"));
    EXPECT_EQ(State(sidMatrix), QStringLiteral("-2"));
    ShotPage(QStringLiteral("page6_dedup_done"));
    // The search's own counts, kept by the state as the result of that run.
    const QString headsQuery = QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_HASDUPLICATES_ = 1");
    const QString membersQuery = QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_DUBHEADID_ > 0");
    const QString searchMembers = File(membersQuery);
    EXPECT_EQ(State(sidHeadCount).remove(u'.'), File(headsQuery));
    EXPECT_EQ(State(sidDupCount).remove(u'.'), searchMembers);
    EXPECT_EQ(State(sidAddressCount).remove(u'.'), QString::number(rows.size()));

    const std::set<AddressPair> marked = MarkedPairs(fProjectFile);
    const TruthFigures figures = CompareWithTruth(marked, truth);
    std::printf("window, middle precision on %zu addresses: %zu pairs marked, %zu of %zu true pairs found; "
                "precision %.3f, recall %.3f\n",
                rows.size(), figures.found, figures.right, figures.truth, figures.precision, figures.recall);
    EXPECT_GE(figures.precision, 0.95);
    EXPECT_GE(figures.recall, 0.95);

    // The viewer from page 6: its first pair released in the details.
    Run().ShowDuplicatesButton()->click();
    EXPECT_TRUE(fShown.contains(QStringLiteral("TShowDetailsDlg")));
    ASSERT_FALSE(fReleased.isEmpty());
    EXPECT_EQ(
        File(QStringLiteral("SELECT IFNULL(_VT_DUBHEADID_, 0) FROM TABLE01 WHERE _VT_ID_ = ") + fReleased),
        QStringLiteral("0"));
    const std::set<AddressPair> afterRelease = MarkedPairs(fProjectFile);
    EXPECT_LT(afterRelease.size(), marked.size());
    EXPECT_TRUE(std::includes(marked.begin(), marked.end(), afterRelease.begin(), afterRelease.end()));

    Run().DubOverviewButton()->click();
    EXPECT_TRUE(fShown.contains(QStringLiteral("TSimReportViewer")));

    // Page 7: the net list is every head and every single address, the
    // released one among them; the duplicates file every marked row.
    const QString net = fEnvironment.Root() + QStringLiteral("/nettoliste.xlsx");
    ASSERT_NO_FATAL_FAILURE(ExportTo(net, TExportMode::emAllWithoutDublicates));
    QStringList netIDs;
    for (const QString &row : WorkbookRows(net))
        netIDs << row.section(u'\t', 0, 0);
    ASSERT_FALSE(netIDs.isEmpty());
    EXPECT_EQ(netIDs.takeFirst(), QStringLiteral("Interne_ID"));
    const QStringList singlesAndHeads =
        FileRows(QStringLiteral("SELECT _VT_ID_ FROM TABLE01 WHERE IFNULL(_VT_DUBHEADID_, 0) = 0"));
    EXPECT_EQ(Sorted(netIDs), singlesAndHeads);
    EXPECT_TRUE(netIDs.contains(fReleased));

    // Every value of the exports as the user's list had it, found by the user's own key.
    std::map<QString, const PlantedAddress *> byID;
    for (const PlantedAddress &row : rows)
        byID[row.id] = &row;
    const auto sameAsSource = [&](const QString &aFile, const std::vector<QStringList> &aColumns) {
        SCOPED_TRACE(aFile.toStdString());
        const QStringList &ids = aColumns.back();
        ASSERT_FALSE(ids.isEmpty());
        for (std::size_t column = 0; column + 1 < aColumns.size(); ++column) {
            ASSERT_EQ(aColumns[column].size(), ids.size());
            for (int i = 0; i < ids.size(); ++i) {
                const auto source = byID.find(ids[i]);
                ASSERT_NE(source, byID.end()) << ids[i].toStdString();
                EXPECT_EQ(aColumns[column][i], source->second->Values()[int(column)])
                    << PlantedListHeader()[int(column)].toStdString() << " of " << ids[i].toStdString();
            }
        }
    };
    const auto workbookColumns = [](const QString &aFile) {
        const QStringList lines = WorkbookRows(aFile);
        const QStringList header = lines.value(0).split(u'\t');
        std::vector<QStringList> columns(std::size_t(PlantedListHeader().size()));
        for (int row = 1; row < lines.size(); ++row) {
            const QStringList values = lines[row].split(u'\t');
            for (int column = 0; column < PlantedListHeader().size(); ++column)
                columns[std::size_t(column)] << values.value(header.indexOf(PlantedListHeader()[column]));
        }
        return columns;
    };
    const auto csvColumns = [](const QString &aFile) {
        std::vector<QStringList> columns;
        for (const QString &header : PlantedListHeader())
            columns.push_back(CsvColumn(aFile, header));
        return columns;
    };
    sameAsSource(net, workbookColumns(net));
    // The same list as CSV and as an old workbook; the quoted companies among them.
    for (const char *format : {"csv", "xls"}) {
        const QString file = fEnvironment.Root() + QStringLiteral("/nettoliste.") + QLatin1String(format);
        ASSERT_NO_FATAL_FAILURE(ExportTo(file, TExportMode::emAllWithoutDublicates));
        const std::vector<QStringList> columns =
            file.endsWith(QStringLiteral(".csv")) ? csvColumns(file) : workbookColumns(file);
        sameAsSource(file, columns);
        EXPECT_TRUE(columns[0].contains(QStringLiteral("Gasthof \"Zur Post\""))) << file.toStdString();
        EXPECT_EQ(columns.back().size(), netIDs.size()) << file.toStdString();
    }

    const QString groups = fEnvironment.Root() + QStringLiteral("/dubletten.csv");
    ASSERT_NO_FATAL_FAILURE(ExportTo(groups, TExportMode::emDubAndHeadOnly));
    EXPECT_TRUE(fShown.contains(QStringLiteral("TFileConfigDlg")));
    ShotPage(QStringLiteral("page7_export_done"));
    EXPECT_EQ(Sorted(CsvColumn(groups, QStringLiteral("Interne_ID"))),
              FileRows(QStringLiteral("SELECT _VT_ID_ FROM TABLE01 WHERE "
                                      "_VT_HASDUPLICATES_ = 1 OR _VT_DUBHEADID_ > 0")));
    sameAsSource(groups, csvColumns(groups));

    // The protocol: written, opened, its counts those of the marks after the review.
    const QString pdf = fEnvironment.Root() + QStringLiteral("/protokoll.pdf");
    Export().ProtocolFile().setText(pdf);
    Window().RunAction([this] { Export().WriteProtocol(Export().ProtocolFile().text()); });
    ASSERT_FALSE(fServices.fOpenedUrls.empty());
    EXPECT_EQ(fServices.fOpenedUrls.back(), QUrl::fromLocalFile(pdf));
    const QString text = PdfText(pdf);
    const auto protocolValue = [&](const QString &aCaption) {
        const QRegularExpression line(QRegularExpression::escape(aCaption) + QStringLiteral("\\s+([0-9.]+)"));
        return line.match(text).captured(1).remove(u'.');
    };
    const QString members = File(membersQuery);
    EXPECT_EQ(members.toInt(), searchMembers.toInt() - 1);
    const std::pair<const char *, QString> counts[] = {{"Anzahl Adressen", QString::number(rows.size())},
                                                       {"Anzahl Kopfdubletten", File(headsQuery)},
                                                       {"Anzahl Folgedubletten", members}};
    for (const auto &[caption, count] : counts)
        EXPECT_EQ(protocolValue(QString::fromUtf8(caption)), count) << caption << "\n" << text.toStdString();

    // Closed ("Ja") and started again: the project is open with its state.
    const QString markQuery =
        QStringLiteral("SELECT _VT_ID_, _VT_HASDUPLICATES_, _VT_DUBHEADID_, _VT_SIMVALUE_ FROM TABLE01 WHERE "
                       "_VT_HASDUPLICATES_ IS NOT NULL OR _VT_DUBHEADID_ IS NOT NULL");
    const QStringList marks = FileRows(markQuery);
    fServices.fAnswers = {TModalResult::Yes};
    EXPECT_TRUE(Window().close());
    EXPECT_TRUE(fServices.MessageTexts().contains(QStringLiteral("Möchten Sie die Anwendung beenden?")));
    fWindow.reset();
    OpenWindow();
    Window().Wizard().SetActivePage(TWizardPageId::Overview);
    ASSERT_TRUE(Window().DedupDatabase() && Window().DedupDatabase()->Connected());
    EXPECT_EQ(Window().DedupDatabase()->Filename(), fProjectFile);
    EXPECT_EQ(Window().OverviewPage().ProjectFileText(), fProjectFile);
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("durchgeführt"));
    EXPECT_EQ(State(sidProtocolFile), pdf);
    Window().Wizard().SetActivePage(TWizardPageId::DedupOptions);
    EXPECT_TRUE(Window().DedupOptionsPage().PrecisionButton(-2)->isChecked());
    EXPECT_EQ(State(sidDupCount).remove(u'.'), searchMembers);
    EXPECT_EQ(FileRows(markQuery), marks);
    EXPECT_EQ(File(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    ShotPage(QStringLiteral("page2_overview_reopened"));
}

TEST_F(WholeJobWindowTest, ImportSearchReviewExportProtocolCloseAndReopen) {
    WalkTheWholeJob();
}

// The same walk with a picture of every page and dialog; only on an X server.
TEST_F(WholeJobWindowTest, Tour) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "the tour runs on an X server";
    fTour = true;
    fWindow->show();
    WalkTheWholeJob();
}

} // namespace
