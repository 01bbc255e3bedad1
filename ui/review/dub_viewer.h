#pragma once

// The duplicate viewer: the head/member pairs of the last search with a
// similarity filter, a filter row over the columns and the pair details.
// The dialog has no default button: Enter in the similarity filter applies it,
// on a pair row opens that pair, in the filter row only confirms the text, and
// on a focused button presses it.

#include "project/address_dedub_mode.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QMenu;
class QPushButton;
class QSpinBox;
class TDataGrid;
class TDedupDatabase;
class TUiHost;
class TSQLiteMemDataset;

class TDubViewer : public QDialog {
    Q_OBJECT

public:
    // Reads the pairs anew (the same filter and options every time).
    using TPairQuery = std::function<std::unique_ptr<TSQLiteMemDataset>()>;

    TDubViewer(TUiHost &aHost, QWidget *aParent);
    ~TDubViewer() override;

    TAddressDeDUBMode AddressMode() const { return fAddressMode; }
    void SetAddressMode(TAddressDeDUBMode aMode) { fAddressMode = aMode; }
    // Runs aQuery on aDBDedup and shows its pairs.
    void SetDatabase(TDedupDatabase *aDBDedup, TPairQuery aQuery);
    // Reads the pairs again and keeps the current pair (by its member id) or,
    // when it is gone, the row number.
    void RefreshPairs();

    TSQLiteMemDataset *Pairs() const { return fPairs.get(); }
    TDataGrid &Grid() const { return *fGrid; }
    // The filter text above a grid column.
    void SetColumnFilter(int aColumn, const QString &aText);
    QCheckBox &Disable100() const { return *fDisable100; }
    QComboBox &FilterOperator() const { return *fFilter; }
    QSpinBox &FilterValue() const { return *fFilterValue; }
    QPushButton &ApplyButton() const { return *fApply; }
    QPushButton &RemoveButton() const { return *fRemove; }
    // "Vergleichsergebnis anzeigen": the pair details of the current row.
    void ShowDetails();
    // "Spalte ausblenden" for the grid column at aColumn (the popup's position).
    void HideColumn(int aColumn);

protected:
    void keyPressEvent(QKeyEvent *aEvent) override;

private:
    void ShowPairs(std::unique_ptr<TSQLiteMemDataset> aPairs);
    bool FilterRecord(int aRecord) const;
    void Refilter();

    TUiHost &fHost;
    TDedupDatabase *fDBDedup = nullptr;
    TPairQuery fQuery;
    TAddressDeDUBMode fAddressMode = TAddressDeDUBMode::admCompanyCustomer;
    std::unique_ptr<TSQLiteMemDataset> fPairs;

    QCheckBox *fDisable100 = nullptr;
    QComboBox *fFilter = nullptr;
    QSpinBox *fFilterValue = nullptr;
    QPushButton *fApply = nullptr;
    QPushButton *fRemove = nullptr;
    TDataGrid *fGrid = nullptr;
    QMenu *fPopup = nullptr;
    int fPopupColumn = -1;
};
