// ctest-labels: no-asan no-tsan
#include "common/data_grid.h"
#include "datasets/sqlite_mem_dataset.h"
#include "importing/import_files_page.h"
#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "project_pages_fixture.h"
#include "projects/new_project_dialog.h"
#include "projects/overview_page.h"
#include "search/dedup_options_page.h"
#include "shell/wizard_frame.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

class OverviewPageTest : public ProjectPagesTest {
protected:
    TOverviewPage &Page() const { return Window().OverviewPage(); }

    // "Neues Projekt erstellen" with the name typed into the dialog and,
    // when given, the file typed too.
    void Create(const QString &aName, const QString &aFile = QString()) {
        AnswerDialog<TNewProjectDlg>([aName, aFile](TNewProjectDlg &aDialog) {
            auto *name = aDialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
            name->setText(aName);
            emit name->textEdited(aName);
            if (!aFile.isEmpty())
                aDialog.SetFileName(aFile);
            aDialog.SaveClicked();
            return aDialog.result();
        });
        Window().RunAction([this] { Page().CreateProject(); });
    }
    QString OpenFile() const {
        const TDedupDatabase *project = Window().DedupDatabase();
        return project && project->Connected() ? project->Filename() : QStringLiteral("<none>");
    }
    QString File(const QString &aName) const { return fEnvironment.ProjectsFolder() + u'/' + aName; }

    // Files the store refuses, with what the message says of each: damaged,
    // empty and cut short, written beside aGood, and aHeld once another
    // program holds it.
    struct RefusedFile {
        QString file;
        const char *why;
    };
    std::vector<RefusedFile> WriteRefusedFiles(const QString &aGood, const QString &aHeld) const {
        const std::vector<RefusedFile> files{
            {fEnvironment.Root() + "/kaputt.sdb", "ist beschädigt oder keine Projektdatei"},
            {fEnvironment.Root() + "/leer.sdb", "ist leer (0 Bytes) oder beschädigt"},
            {fEnvironment.Root() + "/halb.sdb", "ist beschädigt oder keine Projektdatei"},
            {aHeld, "wird bereits von einem anderen veTAK-Programm verwendet"}};
        QFile whole(aGood);
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes[] = {QByteArray(8192, 'x'), QByteArray(), whole.readAll().left(5000)};
        for (int i = 0; i < 3; ++i) {
            QFile out(files[std::size_t(i)].file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes[i]);
        }
        return files;
    }
    // Another program with aFile open until its input closes.
    static std::unique_ptr<ChildProcess> HoldProject(const QString &aFile) {
        qputenv("VETAK_HELD_PROJECT", QFile::encodeName(aFile));
        auto other = std::make_unique<ChildProcess>(
            QCoreApplication::applicationFilePath(),
            QStringList{QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=OverviewPageHolder.DISABLED_HoldProject")},
            ChildProcess::Options{ChildProcess::Output::Captured, true});
        EXPECT_TRUE(other->WaitForLine("offen", 20000)) << other->Errors().toStdString();
        return other;
    }
};

TEST_F(OverviewPageTest, CreateCopyRenameAndRemoveAProject) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    EXPECT_EQ(Page().ProjectFileText(),
              "Es ist kein Projekt vorhanden, bitte erstellen Sie ein neues Projekt.");

    Create("Kunden");
    const QString kunden = File("Kunden.sdb");
    EXPECT_TRUE(QFileInfo(kunden).isFile());
    EXPECT_EQ(ProjectNames(), QStringList{"Kunden"});
    EXPECT_EQ(OpenFile(), kunden);
    EXPECT_EQ(Page().ProjectFileText(), kunden);
    EXPECT_EQ(Window().DedupDatabase()->State()->GetValueAsString(sidProjectName), "Kunden");
    EXPECT_EQ(LogLines(1),
              QStringList{QStringLiteral("Neues Projekt \"Kunden\" in \"%1\" erstellt").arg(kunden)});

    // The copy is offered as Kunden1.sdb; accepted as offered.
    AnswerDialog<TNewProjectDlg>([](TNewProjectDlg &aDialog) {
        EXPECT_EQ(aDialog.windowTitle(), "Bestehendes Projekt kopieren");
        EXPECT_EQ(aDialog.ProjectName(), "Kopie von Kunden");
        aDialog.SaveClicked();
        return aDialog.result();
    });
    Window().RunAction([this] { Page().CopyProject(); });
    EXPECT_EQ(ProjectNames(), (QStringList{"Kunden", "Kopie von Kunden"}));
    EXPECT_EQ(OpenFile(), File("Kunden1.sdb"));

    // Onto itself: refused before anything is asked; onto Kunden.sdb: "Nein" keeps it.
    for (const QString &target : {File("Kunden1.sdb"), kunden}) {
        AnswerDialog<TNewProjectDlg>([target](TNewProjectDlg &aDialog) {
            aDialog.SetFileName(target);
            aDialog.SaveClicked();
            return aDialog.result();
        });
        Window().RunAction([this] { Page().CopyProject(); });
    }
    EXPECT_EQ(
        fServices.MessageTexts().mid(fServices.MessageTexts().size() - 2),
        (QStringList{
            "Ein Projekt kann nicht auf sich selbst kopiert werden!",
            QStringLiteral("Die Datei \"%1\" ist bereits vorhanden. Soll sie ersetzt werden?").arg(kunden)}));
    EXPECT_EQ(ProjectNames().size(), 2);

    // Rename: the same name and an empty one change nothing.
    fServices.fTexts = {QStringLiteral("Kopie von Kunden"), QStringLiteral(" "), std::nullopt,
                        QStringLiteral("Kunden 2025")};
    for (int i = 0; i < 4; ++i)
        Window().RunAction([this] { Page().RenameProject(); });
    EXPECT_EQ(ProjectNames(), (QStringList{"Kunden", "Kunden 2025"}));
    EXPECT_EQ(LogLines(1), QStringList{"Projektname auf \"Kunden 2025\" geändert"});

    // Remove the entry only: the file stays, the list moves to the other project.
    fServices.fAnswers = {TModalResult::Yes};
    Window().RunAction([this] { Page().RemoveEntry(); });
    EXPECT_EQ(ProjectNames(), QStringList{"Kunden"});
    EXPECT_TRUE(QFileInfo(File("Kunden1.sdb")).isFile());
    EXPECT_EQ(OpenFile(), kunden);
    EXPECT_EQ(LogLines(1), QStringList{"Projekt \"Kunden 2025\" aus der Übersicht entfernt"});

    Window().RunAction([this] { Page().ShowProjectFile(); });
    EXPECT_EQ(fServices.fShownFolders, QStringList{kunden});
}

// The switch for the extended options follows a screen reader's toggle
// action, which clicks nothing.
TEST_F(OverviewPageTest, TheExtendedOptionsSwitchFollowsTheAccessibilityAction) {
    OpenWindow();
    QCheckBox *box = nullptr;
    const QList<QCheckBox *> boxes = Page().findChildren<QCheckBox *>();
    for (QCheckBox *candidate : boxes)
        if (candidate->text() == QStringLiteral("Erweiterte Einstellungen freischalten"))
            box = candidate;
    ASSERT_NE(box, nullptr);
    QAccessibleInterface *switchBox = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(switchBox, nullptr);
    ASSERT_NE(switchBox->actionInterface(), nullptr);
    const QWidget &matrix = *Window().DedupOptionsPage().MatrixChoice();
    for (const bool shown : {false, true}) {
        switchBox->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(Page().ShowExtOptions(), shown);
        EXPECT_EQ(!matrix.isHidden(), shown);
    }
}

TEST_F(OverviewPageTest, ProjectsDifferingOnlyInCaseStayApart) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Create("Kunden");
    Create("kunden");
    EXPECT_TRUE(QFileInfo(File("Kunden.sdb")).isFile());
    EXPECT_TRUE(QFileInfo(File("kunden.sdb")).isFile());
    EXPECT_EQ(OpenFile(), File("kunden.sdb"));
    SelectProject(File("Kunden.sdb"));
    EXPECT_EQ(OpenFile(), File("Kunden.sdb"));
    EXPECT_EQ(Window().DedupDatabase()->State()->GetValueAsString(sidProjectName), "Kunden");

    // Adding a listed file again only points at its row.
    Create("Noch einmal", File("kunden.sdb"));
    EXPECT_EQ(ProjectNames(), (QStringList{"Kunden", "kunden"}));
    EXPECT_EQ(OpenFile(), File("kunden.sdb"));
}

TEST_F(OverviewPageTest, DeleteIsRefusedWhileAnotherProgramHoldsTheFile) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Create("Kunden");
    const QString file = File("Kunden.sdb");
    QFile(File("Kunden.tmp")).open(QIODevice::WriteOnly);
    {
        ForeignWriter writer(file);
        ASSERT_TRUE(writer.Holding());
        fServices.fAnswers = {TModalResult::Yes};
        Window().RunAction([this] { Page().DeleteProject(); });
        EXPECT_EQ(fServices.MessageTexts().last(),
                  "Datenbank ist noch geöffnet, löschen ist zur Zeit nicht möglich.");
        EXPECT_EQ(ProjectNames(), QStringList{"Kunden"});
        EXPECT_TRUE(QFileInfo(file).isFile());
    }
    fServices.fAnswers = {TModalResult::Yes};
    Window().RunAction([this] { Page().DeleteProject(); });
    EXPECT_TRUE(ProjectNames().isEmpty());
    EXPECT_EQ(QDir(fEnvironment.ProjectsFolder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(Window().DedupDatabase(), nullptr);
    EXPECT_EQ(Page().ProjectFileText(),
              "Es ist kein Projekt vorhanden, bitte erstellen Sie ein neues Projekt.");
    EXPECT_EQ(LogLines(1), QStringList{QStringLiteral("Projekt \"Kunden\" in \"%1\" gelöscht").arg(file)});
}

// Run in a second process by the test below: another program with the project
// open until its input closes.
TEST(OverviewPageHolder, DISABLED_HoldProject) {
    TDedupDatabase project;
    project.OpenDatabase(qEnvironmentVariable("VETAK_HELD_PROJECT"));
    std::cout << "offen" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

TEST_F(OverviewPageTest, AProjectThatCannotBeOpenedSaysWhyOnceAndLeadsNowhere) {
    const QString good = MakeProjectFile("gut");
    const QString held = MakeProjectFile("belegt");
    const QString gone = fEnvironment.Root() + "/weg.sdb";
    std::vector<RefusedFile> cases = WriteRefusedFiles(good, held);
    const QString damaged = cases[0].file, empty = cases[1].file, truncated = cases[2].file;
    cases.insert(cases.begin(), {gone, "wurde nicht gefunden"});
    const std::unique_ptr<ChildProcess> holder = HoldProject(held);
    ASSERT_FALSE(HasFailure());
    ChildProcess &other = *holder;
    AddProjects({{"Gut", good},
                 {"Weg", gone},
                 {"Kaputt", damaged},
                 {"Leer", empty},
                 {"Halb", truncated},
                 {"Belegt", held}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    EXPECT_EQ(OpenFile(), good);
    EXPECT_EQ(Page().ImportOverview().RecordCount(), 2);

    for (const RefusedFile &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        fServices.fMessages.clear();
        SelectProject(c.file);
        EXPECT_EQ(LogLines(1),
                  QStringList{QStringLiteral("\"%1\" konnte nicht geöffnet werden!").arg(c.file)});
        ASSERT_EQ(fServices.MessageTexts().size(), 1);
        const QString told = fServices.MessageTexts().first();
        EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(c.file))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.why))) << told.toStdString();
        EXPECT_EQ(OpenFile(), "<none>");
        EXPECT_EQ(Page().ImportOverview().RecordCount(), 0);
        EXPECT_EQ(Window().ImportFilesPage().ImportsGrid().model(), nullptr);
        Window().Wizard().SetActivePage(TWizardPageId::Overview);
        EXPECT_FALSE(Window().Wizard().IsButtonEnabled(TWizardPageId::Overview, TWizardButton::Next));
        Window().Wizard().GoNext();
        EXPECT_EQ(Window().Wizard().ActivePage(), TWizardPageId::Overview);
        EXPECT_EQ(LogLines(1),
                  QStringList{QStringLiteral("\"%1\" konnte nicht geöffnet werden!").arg(c.file)})
            << "no database was chosen";
        // The list reloaded without the user choosing anew tells it no second time.
        Page().ProjectsAfterScroll();
        EXPECT_EQ(fServices.MessageTexts().size(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(gone)) << "a listed project's missing file is not made anew";
    EXPECT_EQ(QFileInfo(empty).size(), 0) << "an empty file is not made into a new project";
    SelectProject(good);
    EXPECT_EQ(Page().ImportOverview().RecordCount(), 2);
    EXPECT_TRUE(Window().Wizard().IsButtonEnabled(TWizardPageId::Overview, TWizardButton::Next));

    // Once the other program has let go, the project opens.
    other.CloseInput();
    ASSERT_TRUE(other.Finish(20000));
    SelectProject(held);
    EXPECT_EQ(OpenFile(), held);
}

// "Neues Projekt erstellen" onto a file the project refuses: no row, nothing
// told as created, the reason named with the file, the open project kept.
TEST_F(OverviewPageTest, ANewProjectOntoARefusedFileGetsNoRow) {
    const QString good = MakeProjectFile("gut");
    const QString held = MakeProjectFile("belegt");
    const std::vector<RefusedFile> cases = WriteRefusedFiles(good, held);
    const std::unique_ptr<ChildProcess> holder = HoldProject(held);
    ASSERT_FALSE(HasFailure());
    AddProjects({{"Gut", good}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_EQ(OpenFile(), good);

    for (const RefusedFile &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        fServices.fMessages.clear();
        const QByteArray before = [&] {
            QFile file(c.file);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        Create(QStringLiteral("D"), c.file);
        EXPECT_EQ(ProjectNames(), QStringList{"Gut"});
        EXPECT_EQ(LogLines(1),
                  QStringList{QStringLiteral(
                                  "Neues Projekt \"D\" nicht erstellt: \"%1\" konnte nicht geöffnet werden!")
                                  .arg(c.file)});
        ASSERT_EQ(fServices.MessageTexts().size(), 1);
        const QString told = fServices.MessageTexts().first();
        EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(c.file))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.why))) << told.toStdString();
        EXPECT_EQ(OpenFile(), good);
        QFile after(c.file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << "a refused file is left as it was";
    }

    // A new file still becomes a project, told as created once it is open.
    const QString fresh = File("neu.sdb");
    Create(QStringLiteral("Neu"), fresh);
    EXPECT_EQ(ProjectNames(), (QStringList{"Gut", "Neu"}));
    EXPECT_EQ(OpenFile(), fresh);
    EXPECT_TRUE(LogLines(3).contains(QStringLiteral("Neues Projekt \"Neu\" in \"%1\" erstellt").arg(fresh)));
}

TEST_F(OverviewPageTest, EmptyingAProjectEmptiesEveryListOfIt) {
    const QString good = MakeProjectFile("gut");
    AddProjects({{"Gut", good}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Window().Wizard().SetActivePage(TWizardPageId::ImportFiles);
    Window().ImportFilesPage().ImportsAfterScroll();
    ASSERT_TRUE(Window().ImportFilesPage().HasImportedData());

    Window().RunAction([this] { Page().EmptyProject(); });
    EXPECT_EQ(FileRows(good, "SELECT COUNT(*) FROM IMPORTS"), QStringList{"2"}) << "answered No";
    fServices.fAnswers = {TModalResult::Yes};
    Window().RunAction([this] { Page().EmptyProject(); });
    EXPECT_EQ(fServices.MessageTexts().last(),
              "Sollen die Adressen aus dem ausgewählten Projekt gelöscht werden?");
    EXPECT_EQ(FileRows(good, "SELECT (SELECT COUNT(*) FROM IMPORTS) + (SELECT COUNT(*) FROM TABLE01)"),
              QStringList{"0"});
    EXPECT_EQ(Page().ImportOverview().RecordCount(), 0);
    EXPECT_EQ(Window().ImportFilesPage().ImportsGrid().model()->rowCount(), 0);
    EXPECT_FALSE(Window().ImportFilesPage().HasImportedData());
}

} // namespace
