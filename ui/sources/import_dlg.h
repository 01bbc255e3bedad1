#pragma once

#include "import/import_mode.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QLabel;
class QPushButton;
class TDedupDatabase;
class TImportStream;
class TvtImportFields;

// The progress of an import: when it started, how far it is, when it ended,
// the counters of empty values, and "Import abbrechen". Closing it by its
// frame while the import runs means the same as that button.
class TImportDlg : public QDialog {
    Q_OBJECT

public:
    explicit TImportDlg(QWidget *aParent = nullptr);

    // Runs the import into aProject (inside the caller's transaction), showing
    // the dialog without making it modal. True when every record was read;
    // false when cancelled or when the source had no record (Canceled of the
    // project tells the two apart).
    bool RunImport(const QString &aName, const QString &aDescription, int &aImportID,
                   const TvtImportFields &aImportFields, TImportStream &aSource, TDedupDatabase &aProject,
                   TImportMode aMode, int aPrio, const QString &aTableID);
    // Into the message log: the addresses imported and the reading notes of
    // the last RunImport, once its transaction is committed.
    void LogImported() const;
    // Progress callback of the import; lets the window take the cancel click.
    bool ImportIdle(void *aSender, int aPos);
    // After the import: the button closes the dialog.
    void PrepareForReading();
    bool Running() const { return fDBDedub != nullptr; }

    QLabel *labImportStart = nullptr;
    QLabel *labImportInfo = nullptr;
    QLabel *labImportEnd = nullptr;
    QLabel *labEmptyLines = nullptr;
    QLabel *labNoFName = nullptr;
    QLabel *labNoLName = nullptr;
    QLabel *labNoStreet = nullptr;
    QLabel *labNoZIPCode = nullptr;
    QLabel *labNoCity = nullptr;
    // Records with more or fewer values than fields, values cut (hidden when none).
    QLabel *labReadingNotes = nullptr;
    QPushButton *btnImport = nullptr;

protected:
    void closeEvent(QCloseEvent *aEvent) override;
    void reject() override;

private:
    void CancelImport();

    TDedupDatabase *fDBDedub = nullptr;
    // The counters of columns no source field was mapped to, shown as such.
    std::vector<QLabel *> fNotMapped;
    int fImported = 0;
    QStringList fReadingNotes;
};
