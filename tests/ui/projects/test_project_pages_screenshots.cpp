// ctest-labels: no-asan no-tsan
// Pictures of the projects and imports pages and their dialogs, kept in the
// build tree for a person to look at; run under xvfb-run with QT_QPA_PLATFORM=xcb.
#include "datasets/sqlite_mem_dataset.h"
#include "importing/import_edit_dialog.h"
#include "importing/import_files_page.h"
#include "project/dedup_database.h"
#include "project_pages_fixture.h"
#include "projects/new_project_dialog.h"
#include "projects/overview_page.h"
#include "shell/wizard_frame.h"

#include "common/cancel_dialog.h"
#include "disk_faults.h"
#include "ordinary_user.h"
#include "wait_dialog_watch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <sys/stat.h>

namespace {

void Save(QWidget &aWidget, const QString &aName) {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    SettleWindow(aWidget);
    const QString folder = ScreenshotFolder() + QStringLiteral("/project_pages");
    QDir().mkpath(folder);
    EXPECT_TRUE(aWidget.grab().save(folder + u'/' + aName + QStringLiteral(".png")));
    for (const QAbstractButton *button : aWidget.findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !button->text().isEmpty()) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
    }
}

// Shows aText as the program's own services show an error, and keeps its picture.
void SaveMessage(QWidget &aParent, const QString &aText, const QString &aName) {
    UiServices shown;
    // Taken once the box is up, at the first event processing of its own loop.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
                watch.stop();
                Save(*box, aName);
                box->done(0);
            }
    });
    watch.start(0);
    shown.MessageDialog(&aParent, aText, TMsgDlgType::Error, TMsgDlgButtons::Ok);
}

class ProjectPagesScreenshots : public ProjectPagesTest {};

// The overview without a project; a damaged and a write-protected project as
// refused, with their dialogs and log lines; the wait dialog of an earlier
// project's phone keys.
TEST_F(ProjectPagesScreenshots, RefusedProjectsAndTheWaitDialog) {
    {
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        Window().show();
        Window().Wizard().SetActivePage(TWizardPageId::Overview);
        Save(Window(), "page2_without_project");
        fWindow.reset();
    }
    const QString good = MakeProjectFile("kunden");
    const QString damaged = fEnvironment.Root() + "/kunden-alt.sdb";
    WriteRowsOutOfOrder(damaged);
    const QString guarded = MakeProjectFile("geschuetzt");
    const std::unique_ptr<DiskFault> protection = DiskFault::Unchangeable(guarded);
    AddProjects({{"Kunden 2025", good}, {"Kunden alt", damaged}, {"Geschützt", guarded}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Window().show();
    Window().Wizard().SetActivePage(TWizardPageId::Overview);

    for (const auto &[file, picture] :
         {std::pair{damaged, "refused_damaged"}, {guarded, "refused_protected"}}) {
        if (file == guarded && !protection)
            continue;
        fServices.fMessages.clear();
        SelectProject(file);
        SelectProject(good);
        SelectProject(file);
        Window().Wizard().GoNext();
        ASSERT_EQ(fServices.MessageTexts().size(), 2);
        SaveMessage(Window(), fServices.MessageTexts().first(), QString::fromUtf8(picture) + "_dialog");
        Save(Window(), QString::fromUtf8(picture) + "_log");
    }

    const QString earlier = MakeProjectFile("frueher");
    WriteEarlierPhoneKeys(earlier, 300000);
    bool saved = false;
    const WaitDialogWatch watch(QStringLiteral("Telefonnummern"),
                                [&](TCancelDialog &aDialog, bool aOfTheWork) {
                                    if (aOfTheWork && !saved) {
                                        saved = true;
                                        Save(aDialog, "wait_dialog_phone_keys");
                                    }
                                });
    AnswerDialog<TNewProjectDlg>([earlier](TNewProjectDlg &aDialog) {
        aDialog.SetProjectName("Früher");
        aDialog.SetFileName(earlier);
        aDialog.SaveClicked();
        return aDialog.result();
    });
    Window().RunAction([this] { Window().OverviewPage().CreateProject(); });
    EXPECT_TRUE(saved) << "no wait dialog was shown";
}

// A new project whose file name leaves no room for SQLite's journal, refused
// in the dialog, which stays open with the name to be shortened.
TEST_F(ProjectPagesScreenshots, ANameTooLongForTheJournal) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Window().show();
    Window().Wizard().SetActivePage(TWizardPageId::Overview);
    UiServices shown;
    TNewProjectDlg dialog(shown, &Window());
    dialog.show();
    const QString name = QStringLiteral("Mitglieder der Gärtnerei Müller & Söhne, Düsseldorf ").repeated(5);
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(name);
    // Taken once the box is up, at the first event processing of its own loop.
    bool told = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
                watch.stop();
                told = true;
                Save(*box, "refused_name_too_long_dialog");
                EXPECT_TRUE(dialog.isVisible());
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    ScreenshotFolder() + QStringLiteral("/project_pages/refused_name_too_long_screen.png"));
                box->done(0);
            }
    });
    watch.start(0);
    dialog.SaveClicked();
    EXPECT_TRUE(told);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ProjectName(), name);
    Save(dialog, "refused_name_too_long_kept");
}

class ProjectPagesScreenshotsAsUser : protected OrdinaryUserFirst, public ProjectPagesTest {};

// Run by the test below as an ordinary user: a project file of mode 444 and one
// in a folder that takes no journal, refused, with their dialogs and log lines.
TEST_F(ProjectPagesScreenshotsAsUser, DISABLED_ProjectsTheUserMayNotChange) {
    ASSERT_TRUE(fBecame);
    const QString good = MakeProjectFile("kunden");
    const auto [readOnly, folder, inFolder] = MakeUnchangeableProjects();
    ASSERT_FALSE(HasFailure());
    AddProjects({{"Kunden 2025", good}, {"Nur lesen", readOnly}, {"Ordner", inFolder}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Window().show();
    Window().Wizard().SetActivePage(TWizardPageId::Overview);
    for (const auto &[file, picture] :
         {std::pair{readOnly, "refused_mode_444"}, {inFolder, "refused_folder_without_journal"}}) {
        fServices.fMessages.clear();
        SelectProject(good);
        SelectProject(file);
        ASSERT_EQ(fServices.MessageTexts().size(), 1);
        SaveMessage(Window(), fServices.MessageTexts().first(), QString::fromUtf8(picture) + "_dialog");
        Save(Window(), QString::fromUtf8(picture) + "_log");
    }
}

TEST(ProjectPagesScreenshotsOrdinaryUser, ProjectsTheUserMayNotChange) {
    // The user the pictures are taken as saves them beside the others.
    const QString pictures = ScreenshotFolder() + QStringLiteral("/project_pages");
    QDir().mkpath(pictures);
    ::chmod(QFile::encodeName(pictures).constData(), 01777);
    const ChildRun run = RunTestAsOrdinaryUser(
        QStringLiteral("ProjectPagesScreenshotsAsUser.DISABLED_ProjectsTheUserMayNotChange"), 120000);
    EXPECT_TRUE(run.Succeeded()) << run.output.toStdString() << run.errors.toStdString();
}

} // namespace
