#pragma once

// Page 7: the export of the open project into a file and the PDF match
// protocol.

#include "results/export_mode.h"
#include "shell/wizard_page.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDescriptorParser;

class TExportPage : public TWizardPage {
    Q_OBJECT

public:
    explicit TExportPage(TUiHost &aHost, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;
    void Activated() override;

    // Refreshes the list of imports offered for the export.
    void RefreshImports();
    // The page from the project state (after a project was opened).
    void LoadExportOptions();
    // The page into the project state (after a successful export).
    void SaveExportOptions();
    // "Daten exportieren" and "Protokoll speichern".
    void StartExport();
    void WriteProtocol(const QString &aFileName);

    // The options dialog of text, DAT and CSV targets: fills, shows and reads
    // back aOptions; false when the user did not confirm. Replaceable for tests.
    using TFileOptionsEditor = std::function<bool(TDescriptorParser &aOptions)>;
    void SetFileOptionsEditor(TFileOptionsEditor aEditor) { fFileOptionsEditor = std::move(aEditor); }

    TExportMode ExportMode() const;
    QRadioButton &KindButton(TExportMode aMode) const;
    QComboBox &Imports() const { return *fExportTable; }
    QCheckBox &ImportIDColumn() const { return *fExpImportID; }
    QLineEdit &ExportFile() const { return *fExportFile; }
    QLineEdit &ProtocolFile() const { return *fProtocolFile; }
    QLabel &CounterLabel() const { return *fCounter; }
    QLabel &StartLabel() const { return *fStart; }
    QLabel &EndLabel() const { return *fEnd; }

private:
    int SelectedImportID() const;
    uDedubDatabase::TExportFields ExportFields() const;
    // Asks before an existing target is replaced and refuses a locked one.
    bool MayOverwrite(const QString &aFileName);
    void ExportInto(const QString &aFileName);
    void SaveProtocol(const QString &aFileName);

    QRadioButton *fKinds[4] = {};
    QComboBox *fExportTable = nullptr;
    QCheckBox *fExpImportID = nullptr;
    QCheckBox *fExpAge = nullptr;
    QCheckBox *fExpGEO = nullptr;
    QCheckBox *fExpEthno = nullptr;
    QCheckBox *fExpHasDub = nullptr;
    QLineEdit *fExportFile = nullptr;
    QLineEdit *fProtocolFile = nullptr;
    QLabel *fCounter = nullptr;
    QLabel *fStart = nullptr;
    QLabel *fEnd = nullptr;
    TFileOptionsEditor fFileOptionsEditor;
    bool fRestoring = false;
};
