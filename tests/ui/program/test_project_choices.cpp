// ctest-labels: no-asan no-tsan
// The main window opens the encrypted projects database: SQLCipher cannot be loaded under the sanitizers.
#include "common/ade_data_preview.h"
#include "common/data_grid.h"
#include "common/file_config_dlg.h"
#include "datasets/sqlite_mem_dataset.h"
#include "export/export_dlg.h"
#include "export/export_page.h"
#include "importing/import_files_page.h"
#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "project_pages_fixture.h"
#include "review/dub_viewer.h"
#include "review/review_actions.h"
#include "search/dedup_options_page.h"
#include "search/dedup_page.h"
#include "shell/wizard_frame.h"
#include "sources/datasource_page.h"
#include "sources/import_config_dlg.h"
#include "sources/import_dlg.h"
#include "sqlite_cli.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

namespace {

// What the file options dialog showed when it opened.
struct TShownOptions {
    // Defaults are a header off and four empty texts; Answer fills all five from the options
    // dialog the moment it opens.
    bool header = false;
    QString delimiter, qualifier, record, charset;
    // The defaulted comparison checks all five fields at once, so a single EXPECT_EQ covers the
    // whole dialog.
    bool operator==(const TShownOptions &) const = default;
};

// Lets gtest print a mismatch as "header|delimiter|qualifier|record|charset", with the header
// shown as 1 or 0.
std::ostream &operator<<(std::ostream &aOut, const TShownOptions &aOptions) {
    return aOut << aOptions.header << '|' << aOptions.delimiter.toStdString() << '|'
                << aOptions.qualifier.toStdString() << '|' << aOptions.record.toStdString() << '|'
                << aOptions.charset.toStdString();
}

// Yields "<missing>" when the file cannot be opened, so a failed export shows up in the assertion
// text rather than as an empty array.
QByteArray Bytes(const QString &aFile) {
    QFile file(aFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Two projects A and B, each with the two imports of kTwoImportsSQL; the
// window answers every dialog itself.
class ProjectChoicesTest : public ProjectPagesTest {
protected:
    // The two project files are registered under the names A and B before the window opens. From
    // then on every modal dialog is routed to Answer instead of waiting for input.
    void SetUp() override {
        fA = MakeProjectFile(QStringLiteral("a"));
        fB = MakeProjectFile(QStringLiteral("b"));
        AddProjects({{QStringLiteral("A"), fA}, {QStringLiteral("B"), fB}});
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        fServices.fDialogHandler = [this](QDialog &aDialog) { return Answer(aDialog); };
    }

    // fShown is taken before fChooseOptions runs, so it records what the options dialog opened
    // with, not what the test then picks. Dialogs that none of the casts recognise go to
    // fOtherDialog. Without one they are accepted like all the others.
    int Answer(QDialog &aDialog) {
        if (auto *options = dynamic_cast<TFileConfigDlg *>(&aDialog)) {
            fShown = {options->cbHasHeader->isChecked(), options->cbDelimiter->currentText(),
                      options->cbTextQualifier->currentText(), options->cbRecord->currentText(),
                      options->cbCharset->currentText()};
            // When no chooser is set, the options dialog is confirmed with whatever it showed.
            if (fChooseOptions)
                fChooseOptions(*options);
        } else if (auto *config = dynamic_cast<TImportConfigDlg *>(&aDialog)) {
            // Choosing override is what lets a later import replace the project's earlier
            // addresses rather than add to them.
            config->rbOverride->setChecked(true);
        } else if (auto *import = dynamic_cast<TImportDlg *>(&aDialog)) {
            // The texts are appended in the order empty lines, no first name, no last name, and
            // fImportCounts is never cleared within a test. An example is {"1", "nicht
            // zugeordnet", "0"} in CountsFollowWhatWasDone.
            for (QLabel *label : {import->labEmptyLines, import->labNoFName, import->labNoLName})
                fImportCounts << label->text();
        } else if (fOtherDialog) {
            // The chooser's return value becomes the dialog's result.
            return fOtherDialog(aDialog);
        }
        return QDialog::Accepted;
    }

    // The project of aFile as the projects list and "Weiter >" open it.
    void Open(const QString &aFile) {
        // The assertion inside the lambda only leaves the lambda, so RunAction's result and the
        // filename check are what show the switch happened. Callers wrap Open in
        // ASSERT_NO_FATAL_FAILURE because an ASSERT here only returns from Open.
        SelectProject(aFile);
        ASSERT_TRUE(Window().RunAction([this] { ASSERT_TRUE(Window().OverviewNextClicked()); }));
        ASSERT_EQ(Window().DedupDatabase()->Filename(), aFile);
    }
    TDatasourcePage &Source() const { return Window().DatasourcePage(); }
    TExportPage &Export() const { return Window().ExportPage(); }
    // For example, "a.txt" becomes the environment root followed by "/a.txt".
    QString Target(const char *aName) const { return fEnvironment.Root() + u'/' + QString::fromUtf8(aName); }

    // The single Yes in fAnswers replies to the one question asked during the export. The file
    // options dialog shown on the way goes through Answer.
    void ExportTo(const char *aName) {
        Export().ExportFile().setText(Target(aName));
        fServices.fAnswers = {TModalResult::Yes};
        ASSERT_TRUE(Window().RunAction([this] { Export().StartExport(); }));
    }
    // A semicolon file with the header "Name;Name;Ort": company and last name share a name.
    QString WriteSource(const QByteArray &aRows) {
        // Truncate makes each call replace the previous quelle.csv. The rows are appended
        // unchanged after the CRLF header, so the caller supplies their own line ends.
        const QString file = Target("quelle.csv");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("Name;Name;Ort\r\n" + aRows);
        return file;
    }
    // The options dialog is switched to UTF8 so that the umlauts in the rows are read as written.
    // The chooser is cleared afterwards so that later dialogs are confirmed unchanged.
    void ChooseSource(const QString &aFile) {
        fChooseOptions = [](TFileConfigDlg &aDialog) {
            aDialog.cbCharset->setCurrentText(QStringLiteral("UTF8"));
        };
        fServices.fFileNames.push_back(aFile);
        Source().btnFileChoose->click();
        fChooseOptions = nullptr;
    }
    // Looks up the target among the fields still available and assigns it to preview column
    // aColumn.
    void Map(int aColumn, const char *aTarget) {
        TPreviewMapping &mapping = Source().Preview().Mapping();
        mapping.Assign(aColumn, mapping.FindAvailable(QString::fromLatin1(aTarget)));
    }
    // Lists one entry per preview column: the assigned alias field, or "-" for a column with none.
    // For example, "_VT_COMPANY1_;_VT_LASTNAME_;_VT_LOCATION1_".
    QString MappingRow() const {
        QStringList keys;
        const TPreviewMapping &mapping = Source().Preview().Mapping();
        for (int c = 0; c < mapping.Count(); ++c)
            keys << (mapping.Item(c).AliasField() ? mapping.Item(c).AliasField()->AliasField()
                                                  : QStringLiteral("-"));
        return keys.join(u';');
    }

    QString fA, fB;
    // Overwritten by every options dialog, so it describes only the most recent one.
    TShownOptions fShown;
    std::function<void(TFileConfigDlg &)> fChooseOptions;
    // Answers dialogs that Answer does not recognise itself, such as the duplicate viewer in
    // CountsFollowWhatWasDone.
    std::function<int(QDialog &)> fOtherDialog;
    QStringList fImportCounts;
};

// Every case runs in the same two projects, one after another, so whatever a case leaves in A or B
// is still there for the next case.
TEST_F(ProjectChoicesTest, EachProjectStartsFromTheDefaultsAndGetsItsOwnChoicesBack) {
    const QString source = WriteSource("Müller GmbH;Müller;Köln\r\nSchmidt KG;Schmidt;Bonn\r\n");
    // What a fresh export shows: header on, tab, double quote, CR alone and an empty charset.
    const TShownOptions defaults{true, QStringLiteral("Tabulator"), QStringLiteral("\""),
                                 QStringLiteral("CR"), QString()};
    const TShownOptions chosen{false, QStringLiteral("|"), QStringLiteral("'"), QStringLiteral("LF"),
                               QStringLiteral("UTF16")};
    struct Case {
        const char *name;
        std::function<void()> set;       // in project A
        std::function<void()> isDefault; // in project B
        std::function<void()> cameBack;  // in project A again
    };
    // Each case makes a choice in A, checks that B shows the default and then that A has it back.
    const Case cases[] = {
        {"the previous source and its name are gone after a change of project",
         [&] {
             ChooseSource(source);
             ASSERT_TRUE(Source().HasPreview());
             ASSERT_EQ(Source().editImportname->text(), QStringLiteral("quelle"));
         },
         [&] {
             EXPECT_TRUE(Source().editFileImport->text().isEmpty());
             EXPECT_TRUE(Source().editImportname->text().isEmpty());
             EXPECT_TRUE(Source().btnRedraw->isHidden());
             EXPECT_TRUE(Source().btnFileConfig->isHidden());
             // Nothing to assign without a preview.
             EXPECT_FALSE(Source().Preview().ImportAllButton()->isEnabled());
             EXPECT_FALSE(Source().Preview().IgnoreAllButton()->isEnabled());
             // With no file chosen, redrawing must neither build a preview nor create an importer.
             Window().RunAction([this] { Source().RedrawClicked(); });
             EXPECT_FALSE(Source().HasPreview());
             EXPECT_FALSE(Source().btnImport->isEnabled());
             EXPECT_EQ(Source().Importer(), nullptr);
         },
         [&] {
             // Reached again through "Weitere Daten importieren".
             Window().RunAction([this] { Window().ImportFilesPage().AddImport(); });
             // Adding another import has to bring the wizard back to the source page, and that
             // page must be empty again.
             ASSERT_EQ(Window().Wizard().ActivePage(), TWizardPageId::Datasource);
             EXPECT_EQ(Source().Importer(), nullptr);
             EXPECT_TRUE(Source().editImportname->text().isEmpty());
             EXPECT_FALSE(Source().Preview().ImportAllButton()->isEnabled());
         }},
        {"export options, header and selected import",
         [&] {
             fChooseOptions = [](TFileConfigDlg &aDialog) {
                 aDialog.cbHasHeader->setChecked(false);
                 aDialog.cbDelimiter->setCurrentText(QStringLiteral("|"));
                 aDialog.cbTextQualifier->setCurrentText(QStringLiteral("'"));
                 aDialog.cbRecord->setCurrentText(QStringLiteral("LF"));
                 aDialog.cbCharset->setCurrentText(QStringLiteral("UTF16"));
             };
             Export().RefreshImports();
             // Selects the entry whose data is import 1; findData returns -1 if no such entry
             // exists.
             Export().Imports().setCurrentIndex(Export().Imports().findData(1));
             ExportTo("a.txt");
             fChooseOptions = nullptr;
             // The defaults show up here because fShown was recorded before the chooser made its
             // changes.
             EXPECT_EQ(fShown, defaults) << "a fresh .txt export";
             // No header line; "|", apostrophes and LF alone as chosen.
             const QByteArray bytes = Bytes(Target("a.txt"));
             // The first two bytes are skipped, and the rest is read as 16-bit units, half the
             // remaining byte count. The hex dump shows the raw output on failure.
             EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2),
                       QStringLiteral("'Ida'|'Wolf'\n"))
                 << bytes.toHex(' ').toStdString();
         },
         [&] {
             // B never picked an import, so its list sits at the first entry.
             EXPECT_EQ(Export().Imports().currentIndex(), 0);
             ExportTo("b.txt");
             EXPECT_EQ(fShown, defaults);
         },
         [&] {
             EXPECT_EQ(Export().Imports().currentData().toInt(), 1);
             ExportTo("a.txt");
             // A's options dialog now opens with what was chosen in A during the first round.
             EXPECT_EQ(fShown, chosen);
         }},
        {"precision",
         [&] {
             // Saved explicitly to A's database so the choice is in the file before the project
             // changes.
             Window().DedupOptionsPage().PrecisionButton(-3)->setChecked(true);
             Window().DedupOptionsPage().SaveOptions(*Window().DedupDatabase());
         },
         [&] { EXPECT_TRUE(Window().DedupOptionsPage().PrecisionButton(-1)->isChecked()); },
         [&] { EXPECT_TRUE(Window().DedupOptionsPage().PrecisionButton(-3)->isChecked()); }},
        {"mode, precision and a pass chosen, then on to the export without a search",
         [&] {
             // Everything here is done only by clicks and page changes. The SQL check then shows
             // the choices already reached A's file even though no search ran.
             TDedupOptionsPage &options = Window().DedupOptionsPage();
             Window().Wizard().SetActivePage(TWizardPageId::DedupOptions);
             options.ModeButton(TAddressDeDUBMode::admLastnameOnly)->click();
             options.PrecisionButton(-2)->click();
             Window().Wizard().SetActivePage(TWizardPageId::Dedup);
             Window().DedupPage().PassBox(TDedupPage::psPhone)->click();
             Window().Wizard().SetActivePage(TWizardPageId::Export);
             EXPECT_EQ(SqliteCli(fA, QStringLiteral("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID "
                                                    "IN (102, 301) ORDER BY PSTVALUEID")),
                       QStringLiteral("1\n-2"));
         },
         [&] {
             // B must show the defaults: customer mode, precision -1 and the phone pass unticked.
             EXPECT_EQ(Window().DedupOptionsPage().GetAddressMode(), TAddressDeDUBMode::admCustomer);
             EXPECT_TRUE(Window().DedupOptionsPage().PrecisionButton(-1)->isChecked());
             EXPECT_FALSE(Window().DedupPage().PassBox(TDedupPage::psPhone)->isChecked());
         },
         [&] {
             EXPECT_EQ(Window().DedupOptionsPage().GetAddressMode(), TAddressDeDUBMode::admLastnameOnly);
             EXPECT_TRUE(Window().DedupOptionsPage().PrecisionButton(-2)->isChecked());
             EXPECT_TRUE(Window().DedupPage().PassBox(TDedupPage::psPhone)->isChecked());
         }},
        {"the mapping outlives new previews; namesakes keep their columns",
         [&] {
             // Only columns 0 and 1 are mapped by hand. The expected row shows that column 2
             // ("Ort") is assigned without a Map call.
             ChooseSource(source);
             Map(0, "_VT_COMPANY1_");
             Map(1, "_VT_LASTNAME_");
             const QString mapped = QStringLiteral("_VT_COMPANY1_;_VT_LASTNAME_;_VT_LOCATION1_");
             ASSERT_EQ(MappingRow(), mapped);
             // Confirming the options again and redrawing both build a new preview, and neither
             // may reset the mapping.
             Window().RunAction([this] { Source().FileConfigClicked(); });
             EXPECT_EQ(MappingRow(), mapped) << "options confirmed again";
             Window().RunAction([this] { Source().RedrawClicked(); });
             EXPECT_EQ(MappingRow(), mapped) << "Neu anzeigen";
             Window().RunAction([this] { Source().ImportClicked(); });
             // The second "Name" column is stored as "Name_2", which keeps the two namesakes apart
             // in FIELDS.
             EXPECT_EQ(SqliteCli(fA, QStringLiteral(
                                         "SELECT FLDNAME || '=' || FLDMAPTO FROM FIELDS ORDER BY FLDID")),
                       QStringLiteral("_VT_COMPANY1_=Name\n_VT_LASTNAME_=Name_2\n_VT_LOCATION1_=Ort"));
         },
         [&] {
             // B's own map: the last name from "Name", the city from "ORT".
             ChooseSource(source);
             EXPECT_EQ(MappingRow(), QStringLiteral("_VT_LASTNAME_;IGNORE;_VT_LOCATION1_"));
         },
         [&] {
             ChooseSource(source);
             // A gets its own mapping back, not B's.
             EXPECT_EQ(MappingRow(), QStringLiteral("_VT_COMPANY1_;_VT_LASTNAME_;_VT_LOCATION1_"));
             // Both namesakes keep apart in the export, also under a map written before positions were kept.
             fChooseOptions = [](TFileConfigDlg &aDialog) {
                 aDialog.cbHasHeader->setChecked(true);
                 aDialog.cbDelimiter->setCurrentText(QStringLiteral("Tabulator"));
                 aDialog.cbTextQualifier->setCurrentText(QStringLiteral("\""));
                 aDialog.cbRecord->setCurrentText(QStringLiteral("CR"));
                 aDialog.cbCharset->setCurrentText(QStringLiteral("Windows"));
             };
             // The second pass rewrites the stored map so both fields point at "Name". The
             // exported header must still read Name, Name_2, Ort, quoted and tab separated with
             // CRLF.
             for (const bool oldMap : {false, true}) {
                 SCOPED_TRACE(oldMap ? "old map" : "new map");
                 if (oldMap)
                     Window().DedupDatabase()->Execute(
                         QStringLiteral("UPDATE FIELDS SET FLDMAPTO = 'Name' WHERE FLDMAPTO = 'Name_2'"));
                 ExportTo("namen.txt");
                 EXPECT_TRUE(Bytes(Target("namen.txt")).startsWith("\"Name\"\t\"Name_2\"\t\"Ort\"\r\n"))
                     << Bytes(Target("namen.txt")).left(40).toStdString();
             }
             fChooseOptions = nullptr;
         }},
    };
    // A failed Open ends the whole test. An ASSERT inside a case only leaves that lambda, and the
    // next step still runs.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Open(fA));
        c.set();
        ASSERT_NO_FATAL_FAILURE(Open(fB));
        c.isDefault();
        ASSERT_NO_FATAL_FAILURE(Open(fA));
        c.cameBack();
    }
}

TEST_F(ProjectChoicesTest, TheFileOptionsDialogIsTitledForWhatItServes) {
    ASSERT_NO_FATAL_FAILURE(Open(fA));
    struct Case {
        const char *name;
        std::function<void()> open;
        const char *title;
    };
    const Case cases[] = {
        {"import", [&] { ChooseSource(WriteSource("Müller GmbH;Müller;Köln\r\n")); },
         "Importeinstellungen auswählen"},
        {"export", [&] { ExportTo("titel.txt"); }, "Exporteinstellungen auswählen"},
    };
    for (const Case &c : cases) {
        // value(0) yields an empty string if no dialog was titled, so a missing dialog fails the
        // comparison instead of crashing.
        fServices.fDialogTitles.clear();
        c.open();
        EXPECT_EQ(fServices.fDialogTitles.value(0), QString::fromUtf8(c.title)) << c.name;
    }
}

TEST_F(ProjectChoicesTest, TheRunPageShowsWhatTheProjectFileHolds) {
    // The figures of the page against the file that is open: its rows and
    // marks as they are now, and what its last run stored, with that run's date.
    const auto expectFile = [this](const QString &aFile) {
        Window().Wizard().SetActivePage(TWizardPageId::Dedup);
        TDedupPage &run = Window().DedupPage();
        const auto file = [&aFile](const char *aSQL) { return SqliteCli(aFile, QString::fromUtf8(aSQL)); };
        // Reads one PROJECTSTATE value from the file itself, by the numeric id of aID.
        const auto stored = [&file](TvtStateID aID) {
            return file(QStringLiteral("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = %1")
                            .arg(int(aID))
                            .toUtf8()
                            .constData());
        };
        // The result labels must match counts taken straight from TABLE01: all rows, the distinct
        // head ids, and members that carry a head id but have no duplicates of their own.
        EXPECT_EQ(run.ResultLabel(TDedupPage::rsAddrCount)->text(), file("SELECT COUNT(*) FROM TABLE01"));
        EXPECT_EQ(run.ResultLabel(TDedupPage::rsHeadIDs)->text(),
                  file("SELECT COUNT(DISTINCT _VT_DUBHEADID_) FROM TABLE01 WHERE _VT_DUBHEADID_ > 0"));
        EXPECT_EQ(run.ResultLabel(TDedupPage::rsDubIDs)->text(),
                  file("SELECT COUNT(*) FROM TABLE01 WHERE _VT_DUBHEADID_ > 0 AND IFNULL(_VT_HASDUPLICATES_, "
                       "0) = 0"));
        EXPECT_EQ(run.LastRunLabel(TDedupPage::lrAddrCount)->text(), stored(sidAddressCount));
        EXPECT_EQ(run.LastRunLabel(TDedupPage::lrHeadIDs)->text(), stored(sidHeadCount));
        EXPECT_EQ(run.LastRunLabel(TDedupPage::lrDubIDs)->text(), stored(sidDupCount));
        EXPECT_EQ(run.ResultLabel(TDedupPage::rsStartAt)->text(), stored(sidStartedAt));
        EXPECT_EQ(run.ResultLabel(TDedupPage::rsState)->text(), stored(sidSearchStatus));
        EXPECT_EQ(run.PassCount(TDedupPage::psIndex1)->text(), stored(sidDupsIndex1));
        // The pass counts name the day of their run, and none without one.
        const QString day = stored(sidStartedAt).section(u' ', 1);
        EXPECT_EQ(run.PassCountsNote()->text().isEmpty(), day.isEmpty());
        // contains("") is always true, so this only bites once a day exists.
        EXPECT_TRUE(run.PassCountsNote()->text().contains(day));
    };
    const auto search = [this] {
        Window().Wizard().SetActivePage(TWizardPageId::Dedup);
        fServices.fMessages.clear();
        Window().DedupPage().StartButton()->click();
        // A search counts as finished only if exactly this one message was shown.
        ASSERT_EQ(fServices.MessageTexts(), QStringList{QStringLiteral("Deduplizierung wurde beendet!")});
    };
    // Picks any import holding a member and makes it current before the removal, which is
    // confirmed with Yes.
    const auto removeDuplicates = [this] {
        // From the import that holds a member.
        const int import =
            SqliteCli(fA, QStringLiteral("SELECT _VT_IMPORTID_ FROM TABLE01 WHERE "
                                         "_VT_DUBHEADID_ > 0 AND IFNULL(_VT_HASDUPLICATES_, 0) = 0 LIMIT 1"))
                .toInt();
        ASSERT_TRUE(Window().DedupDatabase()->Imports()->Locate(QStringLiteral("IMPID"), import));
        fServices.fAnswers = {TModalResult::Yes};
        ASSERT_TRUE(Window().RunAction([this] { Window().ImportFilesPage().DeleteDuplicates(); }));
        // The run page now holds fewer addresses than the last run counted.
        ASSERT_LT(SqliteCli(fA, QStringLiteral("SELECT COUNT(*) FROM TABLE01")).toInt(),
                  SqliteCli(fA, QStringLiteral("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = 358"))
                      .toInt());
    };
    // Since Answer picks override in the import options, these rows replace A's earlier ones.
    const auto import = [this] {
        ChooseSource(WriteSource("Müller GmbH;Müller;Köln\r\nSchmidt KG;Schmidt;Bonn\r\n"));
        Map(0, "_VT_COMPANY1_");
        Map(1, "_VT_LASTNAME_");
        ASSERT_TRUE(Window().RunAction([this] { Source().ImportClicked(); }));
    };
    struct Step {
        const char *name;
        std::function<void()> act;
        // Refers to the fixture's fA or fB, which live as long as the test.
        const QString &file;
    };
    const Step steps[] = {
        {"A opened, never searched", [&] { Open(fA); }, fA},
        {"searched", search, fA},
        {"duplicates removed", removeDuplicates, fA},
        {"B opened", [&] { Open(fB); }, fB},
        {"A opened again", [&] { Open(fA); }, fA},
        {"addresses imported in place of the earlier ones", import, fA},
    };
    // The steps build on one another, and after each one the page is compared with the file named
    // for that step.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(step.act());
        expectFile(step.file);
    }
}

TEST_F(ProjectChoicesTest, CountsFollowWhatWasDone) {
    ASSERT_NO_FATAL_FAILURE(Open(fA));
    // An empty line is read but not imported; no first name column is mapped.
    ChooseSource(WriteSource("Müller GmbH;Müller;Köln\r\n;;\r\nSchmidt KG;Schmidt;Bonn\r\n"));
    Map(0, "_VT_COMPANY1_");
    Map(1, "_VT_LASTNAME_");
    Window().RunAction([this] { Source().ImportClicked(); });
    // Of the three rows read, the empty one is counted, and no first-name column was mapped.
    EXPECT_EQ(fImportCounts, (QStringList{"1", "nicht zugeordnet", "0"}));
    EXPECT_TRUE(LogLines(6).contains(QStringLiteral("Import beendet, 2 Adressen importiert")))
        << LogLines(6).join(u'\n').toStdString();

    // The review and the removal of duplicates change the marks: the run page
    // and the imports overview count them anew.
    ASSERT_NO_FATAL_FAILURE(Open(fB));
    TDedupPage &run = Window().DedupPage();
    TvtStateManager &state = *Window().DedupDatabase()->State();
    // The 7 and 9 stored as last-run figures match nothing in B's table. So the 1 and 1 after the
    // review must come from a fresh count of the rows.
    state.SetValueAsString(sidHeadCount, QStringLiteral("7"));
    state.SetValueAsString(sidDupCount, QStringLiteral("9"));
    run.ShowDedupResults();
    // Stands in for the review: the viewer dialog falls through to this chooser, which edits the
    // table and closes it as accepted.
    fOtherDialog = [this](QDialog &) {
        // Member 5 released from its head in the review.
        Window().DedupDatabase()->Execute(
            QStringLiteral("UPDATE TABLE01 SET _VT_DUBHEADID_ = 0 WHERE _VT_ID_ = 5"));
        return int(QDialog::Accepted);
    };
    Window().RunAction(
        [this] { ShowDuplicateViewer(Window(), TAddressDeDUBMode::admCustomer, false, false); });
    EXPECT_EQ(run.ResultLabel(TDedupPage::rsHeadIDs)->text(), QStringLiteral("1"));
    EXPECT_EQ(run.ResultLabel(TDedupPage::rsDubIDs)->text(), QStringLiteral("1"));

    // From here on, unrecognised dialogs are simply accepted again.
    fOtherDialog = nullptr;
    TSQLiteMemDataset &imports = *Window().DedupDatabase()->Imports();
    // DeleteDuplicates works on the current import, so import 1 is located first.
    ASSERT_TRUE(imports.Locate(QStringLiteral("IMPID"), 1));
    fServices.fAnswers = {TModalResult::Yes};
    Window().RunAction([this] { Window().ImportFilesPage().DeleteDuplicates(); });
    // Import 1 is located again after the removal before its record count is read.
    ASSERT_TRUE(Window().DedupDatabase()->Imports()->Locate(QStringLiteral("IMPID"), 1));
    EXPECT_EQ(Window().DedupDatabase()->Imports()->FieldByName(QStringLiteral("IMPRECORDCOUNT")).AsInteger(),
              2);
    EXPECT_EQ(run.ResultLabel(TDedupPage::rsHeadIDs)->text(), QStringLiteral("0"));
    EXPECT_EQ(run.ResultLabel(TDedupPage::rsDubIDs)->text(), QStringLiteral("0"));
}

TEST_F(ProjectChoicesTest, TheViewerKeepsFiltersAndHiddenColumnsWhenItReadsThePairsAgain) {
    ASSERT_NO_FATAL_FAILURE(Open(fA));
    TDedupDatabase *project = Window().DedupDatabase();
    TDubViewer viewer(Window(), &Window());
    // The pairs are fetched through the callback, so RefreshPairs reads them again from the
    // project.
    viewer.SetDatabase(project, [project] { return project->GetDuplicates(true, TDubViewFilter(), {}); });
    ASSERT_EQ(viewer.Pairs()->RecordCount(), 2);
    // Returns -1 when no column has that field name, which the ASSERT_GE checks below catch.
    const auto column = [&viewer](const char *aName) {
        for (int c = 0; c < viewer.Pairs()->columnCount(); ++c)
            if (viewer.Pairs()->ColumnField(c)->FieldName() == QLatin1String(aName))
                return c;
        return -1;
    };
    const int city = column("D__VT_LOCATION1_");
    const int zip = column("K__VT_ZIPCODE_");
    ASSERT_GE(city, 0);
    ASSERT_GE(zip, 0);
    viewer.SetColumnFilter(city, QStringLiteral("Köln"));
    viewer.HideColumn(zip);
    // The Köln filter leaves one of the two pairs.
    ASSERT_EQ(viewer.Pairs()->RecordCount(), 1);

    // What the pair details and a swap do when they are done.
    viewer.RefreshPairs();
    EXPECT_EQ(viewer.Pairs()->RecordCount(), 1);
    EXPECT_TRUE(viewer.Grid().isColumnHidden(zip));
    // Runs pending deleteLater calls so filter editors that were replaced no longer turn up in
    // findChildren.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList filters;
    for (const QLineEdit *edit : viewer.findChildren<QLineEdit *>())
        if (edit->placeholderText() == QStringLiteral("Filter") && !edit->text().isEmpty())
            filters << edit->text();
    // Exactly one filter editor still holds "Köln", neither lost nor duplicated by the refresh.
    EXPECT_EQ(filters, QStringList{"Köln"});
}

} // namespace
