#pragma once

// The progress of one export: start, count and end, with "Export abbrechen".
// Application-modal while the export runs (a disabled owner would disable the
// dialog's own button in Qt); Esc and the close box mean "Export abbrechen".

#include "results/export_mode.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TDedupDatabase;
class TExportStream;
class TUiHost;

class TExportDlg : public QDialog {
    Q_OBJECT

public:
    TExportDlg(TUiHost &aHost, QWidget *aParent);

    // Runs the export of aDatabase into aExportTo; true when it ran to the end,
    // false when it was cancelled.
    bool RunExport(TDedupDatabase *aDatabase, int aExportID, TExportStream *aExportTo, int &aCounter,
                   TExportMode aMode, uDedubDatabase::TExportFields aFields);
    // One more line for the summary's warnings.
    void AddWarning(const QString &aWarning);
    // The summary after a successful export, until the user closes it.
    void ShowSummary();
    // "Export abbrechen".
    void CancelExport();

    QPushButton &Button() const { return *fButton; }
    QString InfoText() const;
    // What the file could not take as given, one line each; empty when nothing.
    QString WarningText() const;

protected:
    void reject() override;

private:
    bool ExportIdle(void *aSender, int aPos);

    TUiHost &fHost;
    TDedupDatabase *fDBDedub = nullptr;
    QLabel *fStart = nullptr;
    QLabel *fInfo = nullptr;
    QLabel *fEnd = nullptr;
    QLabel *fWarnings = nullptr;
    QPushButton *fButton = nullptr;
    bool fSummary = false;
    bool fCancelRequested = false;
};
