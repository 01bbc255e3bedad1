#pragma once

// The editor of the user's own comparison matrices. It edits a private copy
// of all matrices and writes them to the projects database only when the user
// saves and something changed.

#include <QDialog>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TSQLite3Database;
class TThresholdColumn;
class TThresholdMatrix;
class TvetakThresholds;
class UiServices;

class TDubMatrixDlg : public QDialog {
    Q_OBJECT

public:
    explicit TDubMatrixDlg(UiServices &aServices, QWidget *aParent = nullptr);
    ~TDubMatrixDlg() override;

    // Loads the matrices of aDatabase, shows aSelected (by its id) and runs
    // the dialog; true when the user saved and the matrices were written.
    bool RunDialog(TSQLite3Database &aDatabase, const TThresholdMatrix *aSelected);

    QComboBox *MatrixChoice() const { return fSelectMatrix; }
    QLineEdit *NameEdit() const { return fMatrixName; }
    QTableWidget *Grid() const { return fGrid; }
    QPushButton *AddMatrixButton() const { return fAddMatrix; }
    QPushButton *AddColumnButton() const { return fAddCol; }
    QPushButton *DeleteColumnButton() const { return fDelCol; }
    QPushButton *DeleteMatrixButton() const { return fDelMatrix; }
    QPushButton *SaveButton() const { return fSave; }

private:
    TThresholdMatrix *SelectedMatrix() const;
    void FillMatrixList(const TThresholdMatrix *aSelected);
    void ShowMatrix(TThresholdMatrix *aMatrix);
    void StoreMatrix(TThresholdMatrix *aMatrix);
    void SetCellValue(int aColumn, int aRow, const QString &aValue);
    void AddValueColumn();
    void UpdateButtons();

    void SelectionChanged();
    void NameChanged(const QString &aText);
    void AddMatrix();
    void AddColumn();
    void DeleteColumn();
    void DeleteMatrix();
    void Save();

    UiServices &fServices;
    std::unique_ptr<TvetakThresholds> fThresholds;
    // Entry i - 1 is the matrix column shown in grid column i; a column added
    // in the grid has none until the grid is stored.
    std::vector<TThresholdColumn *> fVisibleColumns;
    // The matrix the grid shows; its edits are stored into it before another is shown.
    TThresholdMatrix *fShownMatrix = nullptr;
    bool fFilling = false;

    QComboBox *fSelectMatrix = nullptr;
    QPushButton *fAddMatrix = nullptr;
    QLineEdit *fMatrixName = nullptr;
    QTableWidget *fGrid = nullptr;
    QPushButton *fAddCol = nullptr;
    QPushButton *fDelCol = nullptr;
    QPushButton *fCopyCol = nullptr;
    QPushButton *fDelMatrix = nullptr;
    QPushButton *fCancel = nullptr;
    QPushButton *fSave = nullptr;
};
