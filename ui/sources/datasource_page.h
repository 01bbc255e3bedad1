#pragma once

#include "import/import_mode.h"
#include "shell/wizard_page.h"
#include "sources/previewed_file.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TADEDataPreview;
class TDBImportHelper;
class TImportDlg;
class TImportHelper;
class TImportStream;
class TMemTable;
class TvtImportFields;

// Page 4: the source of the next import (a file, or a table of a database),
// its first rows in the preview with the mapping of its columns, and the
// import itself with name, pool and priority. Every change of the source
// clears the preview first, so no import ever runs on a stale preview.
class TDatasourcePage : public TWizardPage {
    Q_OBJECT

public:
    explicit TDatasourcePage(TUiHost &aHost, QWidget *aParent = nullptr);
    ~TDatasourcePage() override;

    QString Title() const override;
    QString Subtitle() const override;

    // Frees the preview and its data; "Import starten" is off until the next one.
    void ClearPreview();
    // Source part of ResetSourceAndProgress: header box, file name, table, import name.
    void ResetSource();
    // A preview is shown (fPreviewData exists).
    bool HasPreview() const;

    // --- the user's actions (each runs through the window's RunAction)
    void SourceKindClicked();
    // The file chooser, then FileChosen with its answer.
    void ChooseFileClicked();
    // A file was chosen (an Access file becomes a database source).
    void FileChosen(const QString &aFilename);
    void FileConfigClicked();
    void RedrawClicked();
    void HasHeaderClicked();
    void ConnectClicked();
    void TablePreviewClicked();
    void ImportClicked();

    // --- state, for the window and for tests
    TImportHelper *Importer() const { return fImporter.get(); }
    TADEDataPreview &Preview() const { return *fPreviewViewer; }
    const TMemTable *PreviewData() const { return fPreviewData.get(); }

    QRadioButton *rbFileImport = nullptr;
    QRadioButton *rbDBImport = nullptr;
    QRadioButton *rbQueryImport = nullptr;
    QStackedWidget *jvwImportPreview = nullptr;
    QLineEdit *editFileImport = nullptr;
    QToolButton *btnFileChoose = nullptr;
    QPushButton *btnFileConfig = nullptr;
    QCheckBox *cbHasHeader = nullptr;
    QPushButton *btnRedraw = nullptr;
    QComboBox *cbDatabaseType = nullptr;
    QLineEdit *editDBConString = nullptr;
    QToolButton *btnDBConString = nullptr;
    QLineEdit *editImpTable = nullptr;
    QPushButton *btnTablePreview = nullptr;
    QLineEdit *editImportname = nullptr;
    QComboBox *cbDestTable = nullptr;
    QComboBox *cbDestPrio = nullptr;
    QPushButton *btnImport = nullptr;
    // What was irregular in the rows the preview read, or why it failed.
    QLabel *labPreviewNotes = nullptr;

private:
    void BuildLayout();
    // Offers the window's targets and rules to the frame; each column keeps
    // its target while the window still offers it.
    void LoadTargets();
    void ShowPreview(TImportStream &aStream, const QString &aDescriptor);
    // The file source's stream previewed anew under its options.
    void PreviewWithOptions();
    void SetPreviewData(std::unique_ptr<TMemTable> aDataset);
    void ShowExcelControls(bool aExcel);
    void ReplaceImporter(std::unique_ptr<TImportHelper> aImporter);
    // The database source parts (datasource_page_database.cpp).
    TDBImportHelper *DBImporter() const;
    std::unique_ptr<TImportHelper> NewDBImporter() const;
    // The connection string of the database source (with its password).
    QString DBConnectionString() const;
    // The statement that reads the whole table of the database source.
    QString AllRowsSQL(const QString &aTable) const;
    // A database source for an Access file, connected without a login prompt.
    void OpenAccessFile(const QString &aFilename);
    // The connection edit shows the text the chosen database type kept.
    void DatabaseTypeChanged(int aType);

    // The import road (datasource_page_import.cpp). False when it ended
    // without an import (cancelled, empty source).
    bool RunImportRoad(TImportDlg &aDialog, const TvtImportFields &aFields, TImportMode aMode, int aPrio,
                       const QString &aPool);
    QString OpenImportSource();
    void BuildImportFields(TvtImportFields &aFields) const;
    QString SourceDescription() const;
    void SaveFieldMap(int aImportID, const TvtImportFields &aFields);
    // After a rollback: memory follows the file again.
    void ReloadAfterRollback();

    std::unique_ptr<TImportHelper> fImporter;
    std::unique_ptr<TMemTable> fPreviewData;
    // The connection text of each database type ("ADO", "MySQL"), so that
    // one type's text never reaches the other's dialog or connect.
    std::array<QString, 2> fConnectionTexts;
    int fShownType = 0;
    TADEDataPreview *fPreviewViewer = nullptr;
    // The file of the preview shown, as it was read.
    TPreviewedFile fPreviewedFile;
    // Of the import road under way: the columns its source opened with, and
    // whether its transaction was committed.
    int fImportColumns = -1;
    bool fImportCommitted = false;
};
