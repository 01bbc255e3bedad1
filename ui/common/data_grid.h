#pragma once

// The grid every page uses: a table view over a store dataset with the
// program's odd and even row colours, column widths from the fields' display
// widths, the view's current row kept in step with the dataset's cursor, and
// on request a filter row under the headings.

#include "common/filter_row_text.h"
#include "datasets/mem_dataset.h"

#include <QPointer>
#include <QTableView>

#include <functional>

class QLineEdit;
class TFilterHeader;

class TDataGrid : public QTableView {
    Q_OBJECT

public:
    explicit TDataGrid(QWidget *aParent = nullptr);
    ~TDataGrid() override;

    // Shows aDataSet (null: nothing); the grid does not own it.
    void SetDataSet(SQLite3Datasets::TMemDataset *aDataSet);
    SQLite3Datasets::TMemDataset *DataSet() const { return fDataSet; }
    // Column widths from the display widths (in characters) of the shown fields.
    void ApplyDisplayWidths();
    // Widths are given in characters (the store's tables: postcode 7, house
    // number 8, ...): the width in pixels of a column that shows a value of
    // aCharacters digits whole in this grid's font, margins and grid line
    // included; 0 for no characters.
    int ColumnWidthFor(int aCharacters) const;

    // A condition of the grid's owner that every shown row must meet as well.
    using TRecordFilter = std::function<bool(const SQLite3Datasets::TMemDataset &aDataSet, int aRecord)>;

    // The filter row: one text per column under its heading; a row is shown
    // when the texts of all its columns pass (TFilterRowText). While the row
    // or a record filter is on, the grid owns the dataset's filter. The texts
    // stay when a dataset with the same column fields takes the place of the
    // shown one.
    void SetFilterRowVisible(bool aVisible);
    bool FilterRowVisible() const;
    void SetColumnFilter(int aColumn, const QString &aText);
    QString ColumnFilter(int aColumn) const;
    QLineEdit *FilterEdit(int aColumn) const;
    void SetRecordFilter(TRecordFilter aFilter);
    // What a screen reader calls the filter edit of a column: "Filter" and
    // this text (by default the column's heading).
    using TColumnName = std::function<QString(int aColumn)>;
    void SetColumnName(TColumnName aName);
    // Filters the rows again, after the inputs of the record filter changed.
    void Refilter();

private:
    void CurrentRowChanged(const QModelIndex &aCurrent);
    void FollowCursor();
    bool Filtering() const;
    // Gives the shown dataset the grid's filter, or takes it back.
    void InstallFilter();
    void ReleaseFilter();
    bool Accepts(const SQLite3Datasets::TMemDataset &aDataSet, int aRecord) const;
    // One edit per column of the shown dataset, texts kept by field name.
    void SyncFilterColumns();
    void FilterTextChanged();
    void NameFilterEdits();
    // Brings the column of a focused filter edit into view.
    void ShowFilterColumn(int aColumn);
    void CollectActiveFilters();

    QPointer<SQLite3Datasets::TMemDataset> fDataSet;
    QList<QMetaObject::Connection> fConnections;
    TFilterHeader *fHeader = nullptr;
    TRecordFilter fRecordFilter;
    TColumnName fColumnName;
    // The dataset that carries the grid's filter.
    QPointer<SQLite3Datasets::TMemDataset> fFiltered;
    // The field of each edit, by name.
    QStringList fFilterFields;
    // The columns with a filter text: their field and text.
    std::vector<std::pair<const SQLite3Datasets::TField *, TFilterRowText>> fActiveFilters;
    bool fSyncing = false;
};
