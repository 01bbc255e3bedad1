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

#include <QAbstractButton>
#include <QApplication>
#include <QDir>

namespace {

void Save(QWidget &aWidget, const QString &aName) {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString folder = ScreenshotFolder() + QStringLiteral("/project_pages");
    QDir().mkpath(folder);
    EXPECT_TRUE(aWidget.grab().save(folder + u'/' + aName + QStringLiteral(".png")));
    for (const QAbstractButton *button : aWidget.findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !button->text().isEmpty()) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
    }
}

class ProjectPagesScreenshots : public ProjectPagesTest {};

TEST_F(ProjectPagesScreenshots, PagesAndDialogs) {
    const QString file = MakeProjectFile("kunden");
    AddProjects({{"Kunden 2025", file}, {"Altbestand Vertrieb", fEnvironment.Root() + "/alt.sdb"}});
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Window().show();
    Window().Wizard().SetActivePage(TWizardPageId::Overview);
    Window().OverviewPage().ProjectsAfterScroll();
    Save(Window(), "page2_projects");

    Window().Wizard().SetActivePage(TWizardPageId::ImportFiles);
    Window().DedupDatabase()->Imports()->First();
    Window().ImportFilesPage().ImportsAfterScroll();
    Save(Window(), "page3_imports");

    TNewProjectDlg create(fServices, &Window());
    create.SetProjectName("Kunden 2025");
    create.SetFileName(fEnvironment.ProjectsFolder() + "/Kunden 2025.sdb");
    create.show();
    Save(create, "dialog_new_project");
    create.setWindowTitle("Bestehendes Projekt kopieren");
    create.SetProjectName("Kopie von Kunden 2025");
    Save(create, "dialog_copy_project");

    TImportEditDlg edit(&Window());
    edit.SetImportName("Altbestand");
    edit.SetPool("B");
    edit.SetPrio(1);
    edit.show();
    Save(edit, "dialog_import_edit");
}

} // namespace
