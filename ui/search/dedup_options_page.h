#pragma once

// Page 5: the deduplication mode, the precision (a built-in matrix or one of
// the user's own), the extended options of the search and the IO test switch.
// The choices are kept in the project state as they are made and restored
// with the project.

#include "project/address_dedub_mode.h"
#include "search/kept_choices.h"
#include "shell/wizard_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDedupDatabase;
class TThresholdMatrix;
class TvtStateManager;

class TDedupOptionsPage : public TWizardPage {
    Q_OBJECT

public:
    explicit TDedupOptionsPage(TUiHost &aHost, QWidget *aParent = nullptr);

    QString Title() const override;
    QString Subtitle() const override;

    // Fills the matrix choice from the threshold matrices.
    void FillMatrixChoice();
    // Reloads the user's matrices from the projects database into the choice
    // and selects the matrix aID (none when no matrix has it).
    void FillMatrixList(int aID);

    TAddressDeDUBMode GetAddressMode() const;
    // The chosen matrix; null when none is chosen.
    TThresholdMatrix *GetSelectedMatrix() const;

    // Mode and matrix into the project and its state, all or nothing.
    void SaveOptions(TDedupDatabase &aProject);
    // Restores mode, precision and the run page's passes from the open project's
    // state; called once a project has been opened.
    void LoadDedupOptions();

    // The extended options as the search takes them: a value that is no whole
    // number gives the default, one below 10 gives 10.
    int SearchEnv() const;
    int WindowCount() const;
    QString TempDirectory() const;
    bool UsePhonetik() const;
    // The switch "Erweiterte Einstellungen freischalten" of the projects page.
    void SetExtendedOptionsVisible(bool aVisible);

    QRadioButton *ModeButton(TAddressDeDUBMode aMode) const;
    QCheckBox *ConcatFieldsBox() const { return fConcatFields; }
    QRadioButton *PrecisionButton(int aMatrixID) const;
    QComboBox *MatrixChoice() const { return fMatrixChoice; }
    QPushButton *EditMatrixButton() const { return fEditMatrix; }
    QLineEdit *SearchEnvEdit() const { return fSearchEnv; }
    QLineEdit *WindowCountEdit() const { return fWindowCount; }

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void BuildLayout();
    void EditMatrices();
    // The mode and matrix ids of the state from the choices on screen.
    void StoreChoices(TvtStateManager &aState) const;
    // Mode and precision on screen from the state.
    void ShowChoices(const TvtStateManager &aState);

    QRadioButton *fPrivatAddr = nullptr;
    QRadioButton *fCompanyOnly = nullptr;
    QCheckBox *fConcatFields = nullptr;
    QRadioButton *fCompCust = nullptr;
    QRadioButton *fLNameAddr = nullptr;
    QRadioButton *fSimHighest = nullptr;
    QRadioButton *fSimMiddle = nullptr;
    QRadioButton *fSimLowest = nullptr;
    QRadioButton *fSimMatrix = nullptr;
    QComboBox *fMatrixChoice = nullptr;
    QPushButton *fEditMatrix = nullptr;
    QGroupBox *fExtOptions = nullptr;
    QLineEdit *fSearchEnv = nullptr;
    QLineEdit *fWindowCount = nullptr;
    QLineEdit *fTempDirectory = nullptr;
    QCheckBox *fPhonetik = nullptr;
    TKeptChoices fChoices;
};
