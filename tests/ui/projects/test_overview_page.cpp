// ctest-labels: no-asan no-tsan
#include "common/cancel_dialog.h"
#include "common/data_grid.h"
#include "datasets/sqlite_mem_dataset.h"
#include "disk_faults.h"
#include "files/file_paths.h"
#include "importing/import_files_page.h"
#include "message_log_probe.h"
#include "ordinary_user.h"
#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "project_pages_fixture.h"
#include "projects/new_project_dialog.h"
#include "projects/overview_page.h"
#include "search/dedup_options_page.h"
#include "settings/project_database.h"
#include "shell/wizard_frame.h"
#include "wait_dialog_watch.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Fixture for the overview page tests. Its helpers fill in the project dialogs through
// AnswerDialog and run page actions through Window().RunAction. They read back which file is open
// and build the files the project store refuses. fServices takes queued answers (fAnswers, fTexts)
// and records the messages shown.
class OverviewPageTest : public ProjectPagesTest {
protected:
    TOverviewPage &Page() const { return Window().OverviewPage(); }

    // "Neues Projekt erstellen" with the name typed into the dialog and,
    // when given, the file typed too.
    void Create(const QString &aName, const QString &aFile = QString()) {
        // The handler is registered before the action runs, so it fills in the dialog that
        // CreateProject opens. What it returns, the result SaveClicked left, stands for the
        // dialog's answer.
        AnswerDialog<TNewProjectDlg>([aName, aFile](TNewProjectDlg &aDialog) {
            auto *name = aDialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
            name->setText(aName);
            // QLineEdit::setText does not emit textEdited, so the signal is sent by hand for
            // whatever in the dialog follows typing. In the first test a name alone yields
            // Kunden.sdb in the projects folder, so the file name follows it.
            emit name->textEdited(aName);
            // Without aFile, the file name the dialog derived from the name is kept.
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
    // Example: File("Kunden.sdb") is the projects folder followed by "/Kunden.sdb".
    QString File(const QString &aName) const { return fEnvironment.ProjectsFolder() + u'/' + aName; }
    // The button is found by its caption. A std::logic_error escaping a test body is reported by
    // googletest as a failure of that test.
    QPushButton &EmptyButton() const {
        for (QPushButton *button : Page().findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Projekt leeren"))
                return *button;
        throw std::logic_error("no button Projekt leeren");
    }

    // Files the store refuses, with what the message says of each: damaged,
    // empty, cut short and with pages out of order, written beside aGood; a
    // folder, a pipe and the projects database; and aHeld once another program
    // holds it.
    struct RefusedFile {
        QString file;
        // Text that both the failure log line and the message must contain for this file.
        const char *why;
        // The line of SQLite's report the dialog quotes, when it matters.
        const char *report = "";
    };
    // The order of the returned list is fixed. The loop below writes entries 0 to 2 from the bytes
    // array, entries 3 to 5 are made by hand, and callers read entries by index, so moving an
    // entry breaks both. Entry 6 already exists, and entry 7 is refused only while HoldProject
    // holds it.
    std::vector<RefusedFile> WriteRefusedFiles(const QString &aGood, const QString &aHeld) const {
        const QString root = fEnvironment.Root();
        const std::vector<RefusedFile> files{
            {root + "/kaputt.sdb", "ist beschädigt oder keine Projektdatei"},
            {root + "/leer.sdb", "ist leer (0 Bytes) oder beschädigt"},
            {root + "/halb.sdb", "ist beschädigt oder keine Projektdatei"},
            {root + "/ungeordnet.sdb", "ist beschädigt oder keine Projektdatei", "out of order"},
            {root + "/ordner.sdb", "ist ein Ordner und keine Datei"},
            {root + "/pipe.sdb", "ist keine gewöhnliche Datei"},
            {TProjectDatabase::FileName(), "ist die Projektdatenbank von veTAK"},
            {aHeld, "wird bereits von einem anderen veTAK-Programm verwendet"}};
        QFile whole(aGood);
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        // Contents for entries 0 to 2: 8192 bytes of 'x', nothing at all, and the first 5000 bytes
        // of the good project. The third therefore starts like a real project but ends early.
        const QByteArray bytes[] = {QByteArray(8192, 'x'), QByteArray(), whole.readAll().left(5000)};
        // bytes[i] pairs with files[i] only because both lists keep the same order.
        for (int i = 0; i < 3; ++i) {
            QFile out(files[std::size_t(i)].file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes[i]);
        }
        // The out-of-order file is made by WriteRowsOutOfOrder; its case also expects the message
        // to quote "out of order".
        WriteRowsOutOfOrder(files[3].file);
        // mkpath makes a directory under a .sdb name, so the store meets a folder where it expects
        // a file.
        QDir().mkpath(files[4].file);
        // POSIX mkfifo returns 0 on success. Mode 0600 lets only the test's own user open the
        // pipe.
        EXPECT_EQ(::mkfifo(QFile::encodeName(files[5].file).constData(), 0600), 0);
        return files;
    }
    // Another program with aFile open until its input closes.
    static std::unique_ptr<ChildProcess> HoldProject(const QString &aFile) {
        // The child is this same test binary, so the held file's path is passed through the
        // environment variable the holder test reads.
        qputenv("VETAK_HELD_PROJECT", QFile::encodeName(aFile));
        // googletest skips tests named DISABLED_ unless --gtest_also_run_disabled_tests is given.
        // The filter limits the run to the holder, so the child only opens the file and waits.
        auto other = std::make_unique<ChildProcess>(
            QCoreApplication::applicationFilePath(),
            QStringList{QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=OverviewPageHolder.DISABLED_HoldProject")},
            ChildProcess::Options{ChildProcess::Output::Captured, true});
        // The holder prints "offen" only after OpenDatabase returns, so waiting up to 20000 ms for
        // that line means the file is held before the caller goes on. On a timeout the child's
        // error output is attached, and the caller's HasFailure check stops the test.
        EXPECT_TRUE(other->WaitForLine("offen", 20000)) << other->Errors().toStdString();
        return other;
    }
};

TEST_F(OverviewPageTest, CreateCopyRenameAndRemoveAProject) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    EXPECT_EQ(Page().ProjectFileText(),
              "Es ist kein Projekt vorhanden, bitte erstellen Sie ein neues Projekt.");
    // With no project open, "Projekt leeren" has nothing to act on and starts disabled.
    EXPECT_FALSE(EmptyButton().isEnabled()) << "nothing to empty";

    Create("Kunden");
    const QString kunden = File("Kunden.sdb");
    EXPECT_TRUE(EmptyButton().isEnabled());
    EXPECT_TRUE(QFileInfo(kunden).isFile());
    EXPECT_EQ(ProjectNames(), QStringList{"Kunden"});
    EXPECT_EQ(OpenFile(), kunden);
    EXPECT_EQ(Page().ProjectFileText(), kunden);
    // The name typed into the dialog is stored in the project's own state, not only in the
    // overview list.
    EXPECT_EQ(Window().DedupDatabase()->State()->GetValueAsString(sidProjectName), "Kunden");
    EXPECT_EQ(LogLines(1),
              QStringList{QStringLiteral("Neues Projekt \"Kunden\" in \"%1\" erstellt").arg(kunden)});

    // The copy is offered as Kunden1.sdb; accepted as offered.
    AnswerDialog<TNewProjectDlg>([](TNewProjectDlg &aDialog) {
        // No file is set, so SaveClicked accepts the file the copy dialog offers. The check after
        // the copy expects it to be Kunden1.sdb, now the open project.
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
    // Only the two newest messages are compared, via mid(size - 2), so messages from earlier steps
    // do not matter.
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
    // The list falls back to Kunden, which is opened.
    EXPECT_EQ(OpenFile(), kunden);
    EXPECT_EQ(LogLines(1), QStringList{"Projekt \"Kunden 2025\" aus der Übersicht entfernt"});

    // The fake services record the path handed to the show action in fShownFolders.
    Window().RunAction([this] { Page().ShowProjectFile(); });
    EXPECT_EQ(fServices.fShownFolders, QStringList{kunden});
}

// The switch for the extended options follows a screen reader's toggle
// action, which clicks nothing.
TEST_F(OverviewPageTest, TheExtendedOptionsSwitchFollowsTheAccessibilityAction) {
    OpenWindow();
    // The box is found by its caption; it stays null if the caption changes, which the ASSERT_NE
    // catches.
    QCheckBox *box = nullptr;
    const QList<QCheckBox *> boxes = Page().findChildren<QCheckBox *>();
    for (QCheckBox *candidate : boxes)
        if (candidate->text() == QStringLiteral("Erweiterte Einstellungen freischalten"))
            box = candidate;
    ASSERT_NE(box, nullptr);
    // The accessible interface is how a screen reader reaches the box, and its action interface
    // must exist before doAction can be called.
    QAccessibleInterface *switchBox = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(switchBox, nullptr);
    ASSERT_NE(switchBox->actionInterface(), nullptr);
    // MatrixChoice lives on the dedup options page, so the switch on this page has to reach
    // another page.
    const QWidget &matrix = *Window().DedupOptionsPage().MatrixChoice();
    // The box starts switched on. The first toggle must turn ShowExtOptions off and hide the
    // matrix choice; the second must turn both back on.
    for (const bool shown : {false, true}) {
        switchBox->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(Page().ShowExtOptions(), shown);
        // isHidden reads the widget's own hide flag, so it answers even while the options page is
        // not on screen. isVisible would be false there either way.
        EXPECT_EQ(!matrix.isHidden(), shown);
    }
}

TEST_F(OverviewPageTest, ProjectsDifferingOnlyInCaseStayApart) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Create("Kunden");
    // The two names give two separate files, and the second Create leaves kunden.sdb open.
    Create("kunden");
    EXPECT_TRUE(QFileInfo(File("Kunden.sdb")).isFile());
    EXPECT_TRUE(QFileInfo(File("kunden.sdb")).isFile());
    EXPECT_EQ(OpenFile(), File("kunden.sdb"));
    // Selecting the other row switches the open file and also the name read from its state.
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
    // A stray Kunden.tmp is placed beside the project. The projects folder, checked empty after
    // deletion, shows it is removed together with the project.
    QFile(File("Kunden.tmp")).open(QIODevice::WriteOnly);
    {
        // The writer is scoped to this block. While it lives, the file is held and deletion must
        // be refused; leaving the block releases it.
        ForeignWriter writer(file);
        ASSERT_TRUE(writer.Holding());
        // Yes confirms the delete question, so the refusal can only come from the held file, not
        // from the answer.
        fServices.fAnswers = {TModalResult::Yes};
        Window().RunAction([this] { Page().DeleteProject(); });
        EXPECT_EQ(fServices.MessageTexts().last(),
                  "Datenbank ist noch geöffnet, löschen ist zur Zeit nicht möglich.");
        EXPECT_EQ(ProjectNames(), QStringList{"Kunden"});
        EXPECT_TRUE(QFileInfo(file).isFile());
    }
    fServices.fAnswers = {TModalResult::Yes};
    // Once released, the same Yes deletes file and row. Nothing is open afterwards, and the page
    // shows the no-project text again.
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
    // The path comes from VETAK_HELD_PROJECT, which HoldProject sets before starting this process.
    project.OpenDatabase(qEnvironmentVariable("VETAK_HELD_PROJECT"));
    // std::endl flushes, so the parent's WaitForLine sees the line while the database is open.
    std::cout << "offen" << std::endl;
    std::string line;
    // Blocks until the parent sends a line or closes the input. Returning then ends the test and
    // the process.
    std::getline(std::cin, line);
}

TEST_F(OverviewPageTest, ARefusedProjectSaysWhyOnEverySelectionAndOnWeiter) {
    const QString good = MakeProjectFile("gut");
    const QString held = MakeProjectFile("belegt");
    // weg.sdb is never created, so its row points at a missing file.
    const QString gone = fEnvironment.Root() + "/weg.sdb";
    std::vector<RefusedFile> cases = WriteRefusedFiles(good, held);
    // The three files are taken by index before the insert below shifts every index by one.
    const QString damaged = cases[0].file, empty = cases[1].file, truncated = cases[2].file;
    cases.insert(cases.begin(), {gone, "wurde nicht gefunden"});
    // From here the belegt project stays held by the child until CloseInput.
    const std::unique_ptr<ChildProcess> holder = HoldProject(held);
    // Stops before the window opens if writing the files or starting the holder failed.
    ASSERT_FALSE(HasFailure());
    ChildProcess &other = *holder;
    QList<QPair<QString, QString>> rows{{"Gut", good}};
    // Rows are named by completeBaseName: ".../ungeordnet.sdb" gives "ungeordnet", which the
    // failure line then quotes as the project name.
    for (const RefusedFile &c : cases)
        rows.append({QFileInfo(c.file).completeBaseName(), c.file});
    AddProjects(rows);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // Gut is the first row and is opened at start.
    EXPECT_EQ(OpenFile(), good);
    EXPECT_EQ(Page().ImportOverview().RecordCount(), 2);
    EXPECT_TRUE(EmptyButton().isEnabled());

    for (const RefusedFile &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Messages are cleared per case, so the single-message checks count only this case.
        fServices.fMessages.clear();
        // A fresh probe per case, so its line counts start from this case.
        const MessageLogProbe log;
        // Each selection logs the reason; the dialog comes once, short.
        const QString line = QStringLiteral("Projekt \"%1\" konnte nicht geöffnet werden: ")
                                 .arg(QFileInfo(c.file).completeBaseName());
        // Each round first selects Gut, so selecting the refused file is a real change. Every
        // round adds one failure line: after round n there are n lines.
        for (int selection = 1; selection <= 2; ++selection) {
            SelectProject(good);
            SelectProject(c.file);
            ASSERT_EQ(log.FailureLines().size(), selection * 1);
            EXPECT_TRUE(log.FailureLines().last().startsWith(line))
                << log.FailureLines().last().toStdString();
            EXPECT_TRUE(log.FailureLines().last().contains(QString::fromUtf8(c.why)));
            // The log line stays on a single line even when the reason is long.
            EXPECT_FALSE(log.FailureLines().last().contains(u'\n'));
        }
        // Two refused selections, but only one dialog: repeating the selection does not show the
        // message again.
        ASSERT_EQ(fServices.MessageTexts().size(), 1);
        const QString told = fServices.MessageTexts().first();
        EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(c.file))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.why))) << told.toStdString();
        // At most two line breaks keeps the dialog short.
        EXPECT_LE(told.count(u'\n'), 2) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.report))) << told.toStdString();
        // After a refusal nothing is open, and the Empty button, the import overview and the
        // imports grid's model are all cleared.
        EXPECT_EQ(OpenFile(), "<none>");
        EXPECT_FALSE(EmptyButton().isEnabled());
        EXPECT_EQ(Page().ImportOverview().RecordCount(), 0);
        EXPECT_EQ(Window().ImportFilesPage().ImportsGrid().model(), nullptr);

        // "Weiter >" tries once more and tells why it stays; nothing is chosen.
        Window().Wizard().SetActivePage(TWizardPageId::Overview);
        // Next stays enabled after a refusal, so GoNext can try the selected file again.
        EXPECT_TRUE(Window().Wizard().IsButtonEnabled(TWizardPageId::Overview, TWizardButton::Next));
        Window().Wizard().GoNext();
        EXPECT_EQ(Window().Wizard().ActivePage(), TWizardPageId::Overview);
        // The retry shows the same text a second time, but the log keeps only the two lines of the
        // selections.
        EXPECT_EQ(fServices.MessageTexts(), (QStringList{told, told}));
        EXPECT_EQ(log.Lines().size(), 2) << log.Lines().join(u'\n').toStdString();
    }
    // Neither selection nor retry creates the missing file.
    EXPECT_FALSE(QFileInfo::exists(gone)) << "a listed project's missing file is not made anew";
    EXPECT_EQ(QFileInfo(empty).size(), 0) << "an empty file is not made into a new project";
    // Switching back to Gut restores its two records and the Next button.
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
    // The same refused files, except the missing one; each now becomes the target of a new
    // project.
    const std::vector<RefusedFile> cases = WriteRefusedFiles(good, held);
    const std::unique_ptr<ChildProcess> holder = HoldProject(held);
    ASSERT_FALSE(HasFailure());
    AddProjects({{"Gut", good}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_EQ(OpenFile(), good);

    for (const RefusedFile &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        fServices.fMessages.clear();
        // A pipe is never opened: it would block.
        const QByteArray before = [&] {
            QFile file(c.file);
            return QFileInfo(c.file).isFile() && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                                : QByteArray();
        }();
        const MessageLogProbe log;
        // A project named D is created onto the refused file.
        Create(QStringLiteral("D"), c.file);
        EXPECT_EQ(ProjectNames(), QStringList{"Gut"});
        // Exactly one log line, and it must be the failure, so nothing is logged as created.
        ASSERT_EQ(log.Lines().size(), 1);
        EXPECT_TRUE(
            log.FailureLines().value(0).startsWith(QStringLiteral("Neues Projekt \"D\" nicht erstellt: ")))
            << log.Lines().first().toStdString();
        EXPECT_TRUE(log.FailureLines().value(0).contains(QString::fromUtf8(c.why)));
        ASSERT_EQ(fServices.MessageTexts().size(), 1);
        const QString told = fServices.MessageTexts().first();
        EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(c.file))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.why))) << told.toStdString();
        EXPECT_EQ(OpenFile(), good);
        EXPECT_TRUE(QFileInfo::exists(c.file));
        QFile after(c.file);
        // Bytes are compared only for regular files, leaving out the projects database.
        if (QFileInfo(c.file).isFile() && c.file != TProjectDatabase::FileName()) {
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), before) << "a refused file is left as it was";
        }
    }
    // A name too long for the system is told so, not as a folder that may be missing.
    const QString longName = QString(300, u'K');
    Create(longName);
    EXPECT_EQ(ProjectNames(), QStringList{"Gut"});
    EXPECT_TRUE(fServices.MessageTexts().last().contains(
        QStringLiteral("\"%1/%2.sdb\" ist für das Dateisystem zu lang")
            .arg(fEnvironment.ProjectsFolder(), longName)))
        << fServices.MessageTexts().last().toStdString();

    // A new file still becomes a project, told as created once it is open.
    const QString fresh = File("neu.sdb");
    Create(QStringLiteral("Neu"), fresh);
    EXPECT_EQ(ProjectNames(), (QStringList{"Gut", "Neu"}));
    EXPECT_EQ(OpenFile(), fresh);
    // LogLines(3) is searched with contains, so the order of the recent lines does not matter.
    EXPECT_TRUE(LogLines(3).contains(QStringLiteral("Neues Projekt \"Neu\" in \"%1\" erstellt").arg(fresh)));
}

// A project file made unchangeable before it is opened: opening writes to it,
// so it is refused then, told as found at opening, and never logged as chosen.
TEST_F(OverviewPageTest, AProjectProtectedBeforeItIsOpenedIsRefusedOnceInTheLog) {
    const QString good = MakeProjectFile("gut");
    const QString guarded = MakeProjectFile("geschuetzt");
    // Unchangeable returns null when the attribute cannot be set, and the test is then skipped.
    const std::unique_ptr<DiskFault> protection = DiskFault::Unchangeable(guarded);
    if (!protection)
        GTEST_SKIP() << "the immutable attribute needs root and a file system that has it";
    AddProjects({{"Gut", good}, {"Geschützt", guarded}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // The probe is made after the window opened on Gut, so only the selection and the retry are
    // counted.
    const MessageLogProbe log;
    SelectProject(guarded);
    Window().Wizard().SetActivePage(TWizardPageId::Overview);
    Window().Wizard().GoNext();
    EXPECT_EQ(Window().Wizard().ActivePage(), TWizardPageId::Overview);
    // Selection and Weiter together give one log line, and it is a failure line. Weiter only shows
    // the message again.
    ASSERT_EQ(log.Lines().size(), 1) << log.Lines().join(u'\n').toStdString();
    EXPECT_EQ(log.FailureLines(), log.Lines());
    const QString told = fServices.MessageTexts().value(0);
    // Both the log line and the dialog must say the file cannot be changed, found at opening and
    // not while the project was open.
    for (const QString &text : {log.Lines().first(), told}) {
        EXPECT_TRUE(text.contains(QStringLiteral("\"%1\" kann nicht geändert werden").arg(guarded)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("beim Öffnen"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("während das Projekt geöffnet war"))) << text.toStdString();
    }
    EXPECT_EQ(fServices.MessageTexts(), (QStringList{told, told})) << "selected, then Weiter >";
}

// A project file's name leaves room for SQLite's journal beside it: a new
// project or a copy under a longer name is refused in German before anything
// is made; the longest that fits is created and copied.
TEST_F(OverviewPageTest, ANameLongerThanTheJournalAllowsIsRefusedAndLeavesNothing) {
    const QString good = MakeProjectFile("gut");
    AddProjects({{"Gut", good}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const QString folder = fEnvironment.Root() + QStringLiteral("/lang");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Example: where NameMaxBytes gives 255, most is 247, eight bytes under the folder's limit.
    const qsizetype most = NameMaxBytes(folder) - 8;
    // Builds a name of exactly aBytes bytes: aBytes - 4 'k's plus the 4 bytes of ".sdb". For
    // instance, file(10) is "kkkkkk.sdb".
    const auto file = [&](qsizetype aBytes) { return folder + u'/' + QString(aBytes - 4, u'k') + ".sdb"; };
    struct Case {
        qsizetype bytes;
        bool copy; // through "Projekt kopieren", else "Neues Projekt erstellen"
        bool fits;
    };
    // New projects at most, most + 1 and the full limit, then copies at most + 1 and most - 1. The
    // two that fit use different lengths, so each makes its own file.
    const Case cases[] = {
        {most, false, true},     {most + 1, false, false}, {NameMaxBytes(folder), false, false},
        {most + 1, true, false}, {most - 1, true, true},
    };
    // Counts the files made in the folder. Since hidden files are listed too, a journal or other
    // leftover beside a refused name would break the count.
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << (c.copy ? " bytes, copied" : " bytes, new"));
        const QString target = file(c.bytes);
        const QStringList before = ProjectNames();
        fServices.fMessages.clear();
        if (c.copy) {
            // Gut is selected first, so each copy's source is the good project and not the file
            // made last.
            SelectProject(good);
            AnswerDialog<TNewProjectDlg>([target](TNewProjectDlg &aDialog) {
                aDialog.SetFileName(target);
                aDialog.SaveClicked();
                return aDialog.result();
            });
            Window().RunAction([this] { Page().CopyProject(); });
        } else {
            Create(QStringLiteral("Lang"), target);
        }
        if (c.fits) {
            // A name that fits raises no message, adds one row and opens the target.
            EXPECT_TRUE(fServices.fMessages.empty()) << fServices.MessageTexts().join(u'|').toStdString();
            EXPECT_EQ(ProjectNames().size(), before.size() + 1);
            EXPECT_EQ(OpenFile(), target);
            ++made;
            continue;
        }
        EXPECT_EQ(ProjectNames(), before);
        ASSERT_EQ(fServices.MessageTexts().size(), 1);
        // The message must give the target, its byte count, and most as the allowed maximum.
        EXPECT_TRUE(fServices.MessageTexts().first().contains(
            QStringLiteral("\"%1\" ist für das Dateisystem zu lang: Der Name der Projektdatei hat %2 Bytes, "
                           "erlaubt sind höchstens %3,")
                .arg(target)
                .arg(c.bytes)
                .arg(most)))
            << fServices.MessageTexts().first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), made)
            << "nothing is left beside the projects";
    }

    // Refused in the dialog, the name is shortened there and the project made.
    fServices.fMessages.clear();
    // most - 2 differs from both lengths made earlier, so it does not meet an existing file.
    const QString shortened = file(most - 2);
    // Within one dialog run, the first SaveClicked refuses most + 1 without closing the dialog and
    // keeps the name typed. The shortened name is then accepted.
    AnswerDialog<TNewProjectDlg>([&](TNewProjectDlg &aDialog) {
        aDialog.SetProjectName(QStringLiteral("Lang"));
        aDialog.SetFileName(file(most + 1));
        aDialog.SaveClicked();
        EXPECT_NE(aDialog.result(), QDialog::Accepted);
        EXPECT_EQ(aDialog.FileName(), file(most + 1));
        aDialog.SetFileName(shortened);
        aDialog.SaveClicked();
        return aDialog.result();
    });
    Window().RunAction([this] { Page().CreateProject(); });
    // The single message is the refusal shown inside the dialog.
    EXPECT_EQ(fServices.MessageTexts().size(), 1);
    EXPECT_EQ(OpenFile(), shortened);
    EXPECT_TRUE(ProjectNames().contains(QStringLiteral("Lang")));
}

// OrdinaryUserFirst is listed first, so by C++ base order it is constructed before
// OverviewPageTest and destroyed after it.
class OverviewPageAsUser : protected OrdinaryUserFirst, public OverviewPageTest {};

// Run by the test below as an ordinary user: a project he may not change is
// refused when it is selected, its reason once in the dialog and once in the
// log, and never logged as selected; "Weiter >" says why once more.
TEST_F(OverviewPageAsUser, DISABLED_ProjectsTheUserMayNotChange) {
    ASSERT_TRUE(fBecame);
    const QString good = MakeProjectFile("gut");
    const auto [readOnly, folder, inFolder] = MakeUnchangeableProjects();
    ASSERT_FALSE(HasFailure());
    AddProjects({{"Gut", good}, {"Nur lesen", readOnly}, {"Ordner", inFolder}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());

    struct Case {
        QString name;
        QString file;
        QString why;
    };
    const Case cases[] = {
        {"Nur lesen", readOnly, "Sie haben keine Berechtigung, in diese Datei zu schreiben"},
        {"Ordner", inFolder,
         QStringLiteral("Sie dürfen in ihrem Ordner \"%1\" keine Dateien anlegen").arg(folder)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Gut is selected first, so selecting the refused file is a real change.
        SelectProject(good);
        fServices.fMessages.clear();
        const MessageLogProbe log;
        SelectProject(c.file);
        EXPECT_EQ(OpenFile(), "<none>");
        ASSERT_EQ(log.Lines().size(), 1) << log.Lines().join(u'\n').toStdString();
        EXPECT_EQ(log.FailureLines(), log.Lines());
        ASSERT_EQ(fServices.MessageTexts().size(), 1);
        const QString told = fServices.MessageTexts().first();
        // The log line names the row and its file, then the reason.
        EXPECT_TRUE(log.Lines().first().startsWith(
            QStringLiteral("Projekt \"%1\" konnte nicht geöffnet werden: Die Datei \"%2\" kann nicht "
                           "geändert werden: ")
                .arg(c.name, c.file)))
            << log.Lines().first().toStdString();
        for (const QString &text : {log.Lines().first(), told})
            EXPECT_TRUE(text.contains(c.why)) << text.toStdString();

        Window().Wizard().SetActivePage(TWizardPageId::Overview);
        Window().Wizard().GoNext();
        EXPECT_EQ(Window().Wizard().ActivePage(), TWizardPageId::Overview);
        EXPECT_EQ(fServices.MessageTexts(), (QStringList{told, told}));
        // Weiter repeats the dialog without adding a log line.
        EXPECT_EQ(log.Lines().size(), 1) << log.Lines().join(u'\n').toStdString();
    }
    // The project he may change is chosen as ever.
    SelectProject(good);
    const MessageLogProbe log;
    Window().Wizard().SetActivePage(TWizardPageId::Overview);
    Window().Wizard().GoNext();
    EXPECT_NE(Window().Wizard().ActivePage(), TWizardPageId::Overview);
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("Datenbank \"%1\" ausgewählt").arg(good)))
        << log.Lines().join(u'\n').toStdString();
}

TEST(OverviewPageOrdinaryUser, ProjectsTheUserMayNotChangeAreRefusedWhenSelected) {
    // Runs the disabled test in a child process as an ordinary user, allowing up to 120000 ms. Its
    // output and errors are printed on failure.
    const ChildRun run = RunTestAsOrdinaryUser(
        QStringLiteral("OverviewPageAsUser.DISABLED_ProjectsTheUserMayNotChange"), 120000);
    EXPECT_TRUE(run.Succeeded()) << run.output.toStdString() << run.errors.toStdString();
}

// An earlier project's phone keys are renewed under the wait dialog, also when
// the file is added through "Neues Projekt erstellen"; the dialog says what it
// does, and its "Abbruch" leaves the project unopened and unlisted. The file
// check before it has a dialog and an "Abbruch" of its own.
TEST_F(OverviewPageTest, RenewingAnEarlierProjectRunsUnderAWaitDialogThatSaysWhatItDoes) {
    const QString good = MakeProjectFile("gut");
    const QString listed = MakeProjectFile("gelistet");
    // The listed project and each created file get earlier phone keys, so both the selection path
    // and the creation path meet the renewal.
    WriteEarlierPhoneKeys(listed, 300000);
    AddProjects({{"Gut", good}, {"Gelistet", listed}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const QString renewal = QStringLiteral("Telefonnummern");
    const QString check = QStringLiteral("auf Schäden geprüft");
    struct Case {
        const char *name;
        bool create;         // through "Neues Projekt erstellen", else selected in the list
        // A reference to renewal or check, both of which outlive the cases array.
        const QString &work; // the wait dialog the case is about
        bool cancel;         // its "Abbruch" is pressed
        const char *told;    // what the message then says
    };
    const Case cases[] = {
        {"added, Abbruch of the renewal", true, renewal, true, "Aufbereitung der Telefonnummern"},
        {"added, Abbruch of the file check", true, check, true, "Prüfung der Projektdatei"},
        {"added, waited for", true, renewal, false, ""},
        {"selected, Abbruch of the renewal", false, renewal, true, "Aufbereitung der Telefonnummern"},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each created case gets a fresh file (alt1, alt2, alt3), so it never meets a file an
        // earlier case already handled. The selected case reuses the listed one.
        const QString file = c.create ? MakeProjectFile(QStringLiteral("alt%1").arg(++made)) : listed;
        if (c.create)
            WriteEarlierPhoneKeys(file, 300000);
        const QStringList before = ProjectNames();
        // Only the case's own dialog is looked at and pressed: the file check
        // may show a dialog too, before and after, when the machine is slow.
        QString ours;
        QStringList shown;
        // The watch calls back for wait dialogs. aOfTheWork tells whether the dialog is the one
        // for c.work, and only that one is recorded and, when the case says so, cancelled.
        WaitDialogWatch watch(c.work, [&](TCancelDialog &aDialog, bool aOfTheWork) {
            // Every distinct text is kept for the failure message in case the case's own dialog
            // never appears.
            if (!shown.contains(aDialog.WorkText()))
                shown << aDialog.WorkText();
            if (!aOfTheWork)
                return;
            ours = aDialog.WorkText();
            if (c.cancel)
                aDialog.CancelButton()->click();
        });
        fServices.fMessages.clear();
        if (c.create) {
            Create(QStringLiteral("Alt"), file);
        } else {
            SelectProject(listed);
        }
        ASSERT_FALSE(ours.isEmpty()) << "its wait dialog was not shown: " << shown.join(u'|').toStdString();
        // The dialog text names its button as „Abbruch“ in German quotes.
        EXPECT_TRUE(ours.contains(QStringLiteral("„Abbruch“"))) << ours.toStdString();
        if (c.cancel) {
            // A cancel leaves the list as it was and the file unopened, and the message names the
            // step that was cancelled.
            EXPECT_EQ(ProjectNames(), before);
            EXPECT_NE(OpenFile(), file);
            const QString message = fServices.MessageTexts().value(0);
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.told)) &&
                        message.contains(QStringLiteral("abgebrochen")))
                << fServices.MessageTexts().join(u'|').toStdString();
            // After a cancel, the file's PROJECTSTATE holds no row with PSTVALUEID 60.
            EXPECT_EQ(FileRows(file, "SELECT COUNT(*) FROM PROJECTSTATE WHERE PSTVALUEID = 60"),
                      QStringList{"0"});
        } else {
            // When the renewal is waited for, the file becomes an open project named Alt and no
            // message is shown.
            EXPECT_EQ(ProjectNames(), before + QStringList{"Alt"});
            EXPECT_EQ(OpenFile(), file);
            EXPECT_TRUE(fServices.fMessages.empty()) << fServices.MessageTexts().join(u'|').toStdString();
        }
    }
}

TEST_F(OverviewPageTest, EmptyingAProjectEmptiesEveryListOfIt) {
    const QString good = MakeProjectFile("gut");
    AddProjects({{"Gut", good}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Window().Wizard().SetActivePage(TWizardPageId::ImportFiles);
    // ImportsAfterScroll runs on the active import page, so HasImportedData can be checked before
    // emptying.
    Window().ImportFilesPage().ImportsAfterScroll();
    ASSERT_TRUE(Window().ImportFilesPage().HasImportedData());

    // With no answer queued, the question gets No and the file keeps its two imports.
    Window().RunAction([this] { Page().EmptyProject(); });
    EXPECT_EQ(FileRows(good, "SELECT COUNT(*) FROM IMPORTS"), QStringList{"2"}) << "answered No";
    fServices.fAnswers = {TModalResult::Yes};
    Window().RunAction([this] { Page().EmptyProject(); });
    // The last message must be the confirmation question itself.
    EXPECT_EQ(fServices.MessageTexts().last(),
              "Sollen die Adressen aus dem ausgewählten Projekt gelöscht werden?");
    // IMPORTS and TABLE01 must both be empty after emptying.
    EXPECT_EQ(FileRows(good, "SELECT (SELECT COUNT(*) FROM IMPORTS) + (SELECT COUNT(*) FROM TABLE01)"),
              QStringList{"0"});
    // The overview and the import page's grid must be emptied too, not only the file.
    EXPECT_EQ(Page().ImportOverview().RecordCount(), 0);
    EXPECT_EQ(Window().ImportFilesPage().ImportsGrid().model()->rowCount(), 0);
    EXPECT_FALSE(Window().ImportFilesPage().HasImportedData());
}

} // namespace
