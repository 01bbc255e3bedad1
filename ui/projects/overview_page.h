#pragma once

#include "shell/wizard_page.h"

#include <QHash>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class TDataGrid;
class TSQLiteMemDataset;

// Page 2: the projects list, the one open project, the commands that manage
// projects and their files, and a snapshot of the open project's imports.
class TOverviewPage : public TWizardPage {
    Q_OBJECT

public:
    explicit TOverviewPage(TUiHost &aHost, QWidget *aParent = nullptr);
    ~TOverviewPage() override;

    QString Title() const override;
    QString Subtitle() const override;
    void Activated() override;

    // Follows the current row of the projects grid: opens its project. A file
    // that is gone or cannot be opened is logged and leaves the project
    // object unconnected; the imports overview follows in every case.
    void ProjectsAfterScroll();
    // Reloads the open project's imports overview (on this page and the
    // imports page); empty without a connected project.
    void LoadImportOverview();
    // "Weiter >" on a row whose project was refused: tries it once more and
    // tells why it is refused still. False when no project is open then.
    bool OpenRefusedProject();
    // Delete, remove, rename and copy follow whether the projects list has a
    // current row; "Projekt leeren" whether a project is open.
    void SetProjectButtonsEnabled(bool aEnabled);
    // Shows a copy of aImports (date, name, count); null empties the overview.
    void ShowImportOverview(const TSQLiteMemDataset *aImports);

    // The commands.
    void CreateProject();
    void CopyProject();
    void RenameProject();
    void DeleteProject();
    void RemoveEntry();
    void EmptyProject();
    // Shows the open project's file in its folder.
    void ShowProjectFile();

    QString ProjectFileText() const;
    TSQLiteMemDataset &ImportOverview() const { return *fImpOverview; }
    TDataGrid &ProjectsGrid() const { return *fProjectsGrid; }
    TDataGrid &ImportOverviewGrid() const { return *fImpOverviewGrid; }
    // "Erweiterte Einstellungen freischalten" (hidden, ticked).
    bool ShowExtOptions() const;

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void BuildLayout();
    // Shows the projects list of the projects database in the grid once.
    void AttachProjects();
    // Appends and posts a projects row and opens its file, creating it when missing.
    void AddProjectRow(const QString &aName, const QString &aFile);
    // The projects list when it has a current row; null otherwise.
    TSQLiteMemDataset *ProjectsWithRow() const;
    // The same once the user confirmed that the row's project goes.
    TSQLiteMemDataset *ConfirmedRowRemoval();
    // Opens the current row's project in place of the open one; aGoingOn:
    // the user asked to go on into it.
    void OpenRowProject(const TSQLiteMemDataset &aProjects, bool aGoingOn);
    void TellRefusal(const QString &aName, const QString &aFile, const QString &aReason, bool aGoingOn);
    // Closes and frees the open project.
    void CloseProject();
    void AfterListChanged();

    TDataGrid *fProjectsGrid = nullptr;
    TDataGrid *fImpOverviewGrid = nullptr;
    QLabel *fProjFile = nullptr;
    QPushButton *fCreate = nullptr;
    QPushButton *fRemoveEntry = nullptr;
    QPushButton *fDelete = nullptr;
    QPushButton *fRename = nullptr;
    QPushButton *fCopy = nullptr;
    QPushButton *fEmptyDB = nullptr;
    QCheckBox *fExportMode = nullptr;
    QCheckBox *fShowExtOptions = nullptr;
    std::unique_ptr<TSQLiteMemDataset> fImpOverview;
    bool fAttached = false;
    // Set while a new or copied project's row is opened: only then may a
    // missing file be created.
    bool fMayCreateFile = false;
    // Refused files with the reason their dialog told: selected again, such a
    // file is logged with its reason but raises no dialog for the same reason.
    QHash<QString, QString> fRefusals;
};
