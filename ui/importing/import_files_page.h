#pragma once

#include "shell/wizard_page.h"

#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class TDataGrid;
class TDedupDatabase;
class TSQLiteMemDataset;

// Page 3: the imports of the open project, the rows of the selected import,
// and the commands that change an import after the fact.
class TImportFilesPage : public TWizardPage {
    Q_OBJECT

public:
    explicit TImportFilesPage(TUiHost &aHost, QWidget *aParent = nullptr);
    ~TImportFilesPage() override;

    QString Title() const override;
    QString Subtitle() const override;

    // Loads the rows of the import selected in the imports grid; they are
    // shown only once loading them succeeded.
    void ImportsAfterScroll();
    // Rows of an import are loaded (fImportedData exists).
    bool HasImportedData() const;
    // Frees the rows of the selected import.
    void ClearImportedData();
    // Reloads the open project's imports into this page's grid and the
    // overview of the projects page; with no connected project both are empty.
    void LoadImportOverview();
    // The open project has an import in pool "A" and one in pool "B".
    bool HasBothPools();
    // The grids let go of the project's imports, which it is about to drop.
    void LetGoOfImports();

    // The commands (each needs a connected project and a current import).
    void DeleteImport();
    void EditImport();
    void AddImport();
    void DeleteDuplicates();
    void RemoveZipCodes();
    void UpdateRecordCount();

    TDataGrid &ImportsGrid() const { return *fImportsGrid; }
    TDataGrid &ImportedDataGrid() const { return *fImportedDataGrid; }
    QString ImportSourceText() const;
    QMenu &PopupMenu() const { return *fPopup; }

private:
    void BuildLayout();
    void BuildPopupMenu();
    // The open project when it is connected and its imports list has a current row.
    TDedupDatabase *ProjectWithImport() const;
    // Shows only the rows of the selected import that contain aText.
    void FilterImportedData(const QString &aText);
    // Reloads the imports and puts the cursor back on aImportID when it is still there.
    void ReloadAt(qint64 aImportID);

    TDataGrid *fImportsGrid = nullptr;
    TDataGrid *fImportedDataGrid = nullptr;
    QLabel *fImportSource = nullptr;
    QPushButton *fDelImport = nullptr;
    QPushButton *fEditImport = nullptr;
    QPushButton *fAddImport = nullptr;
    QPushButton *fDeleteDubs = nullptr;
    QPushButton *fAddrChecks = nullptr;
    QPushButton *fFieldChecks = nullptr;
    QMenu *fPopup = nullptr;
    std::unique_ptr<TSQLiteMemDataset> fImportedData;
    QMetaObject::Connection fImportsScroll;
};
