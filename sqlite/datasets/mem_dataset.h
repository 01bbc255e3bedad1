#pragma once

#include "datasets/dataset_field.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <vector>

class TSQLite3Resultset;

namespace SQLite3Datasets {

// An in-memory table of typed fields with a cursor, editing, a filter and
// notices, and at the same time a table model, so that a view of the user
// interface shows it directly: one row per record that passes the filter,
// one column per visible field in field order. An appended record becomes a
// row when it is posted.
//
// Roles: Qt::DisplayRole the field's display text (its OnGetText); Qt::EditRole
// the value for editing (NULL as 0 or empty text); RawValueRole the stored
// value (an invalid QVariant for NULL); headers: the display label, and
// FieldNameRole the field name. Colours and fonts belong to the user interface.
class TMemDataset : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int RawValueRole = Qt::UserRole;
    static constexpr int FieldNameRole = Qt::UserRole + 1;

    // Decides per stored record whether it is part of the dataset. While it
    // runs, the fields read that record (aRecord: its index in storage, also
    // readable with RecordValue).
    using TFilterPredicate = std::function<bool(const TMemDataset &aDataSet, int aRecord)>;

    explicit TMemDataset(QObject *aParent = nullptr);
    ~TMemDataset() override;

    // --- structure
    int FieldCount() const { return static_cast<int>(fFields.size()); }
    // By position in field order.
    TField &Fields(int aIndex) const;
    // Without regard to case; null when there is none.
    TField *FindField(const QString &aFieldName) const;
    // Raises EDatabaseError "Feld '%s' nicht gefunden".
    TField &FieldByName(const QString &aFieldName) const;
    // Only while the dataset is inactive.
    TField &AddField(const QString &aFieldName, TFieldType aType, int aSize = 0);
    QList<TField *> VisibleFields() const;

    // --- state
    bool Active() const { return fState != dsInactive; }
    void Open();
    // Empties the records, keeps the fields.
    void Close();
    TDataSetState State() const { return fState; }

    // --- cursor (over the records that pass the filter)
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return fEof; }
    bool Bof() const { return fBof; }
    bool IsEmpty() const { return fView.empty(); }
    // From 1; 0 while empty.
    int RecNo() const { return fCurrent + 1; }
    void SetRecNo(int aRecNo);
    int RecordCount() const { return static_cast<int>(fView.size()); }
    // Moves to the first record whose field equals aValue (texts exactly,
    // numbers by value); false and unmoved when there is none.
    bool Locate(const QString &aFieldName, const QVariant &aValue);

    // --- editing
    void Append();
    void Edit();
    // Writes the pending record (through the write-back of a derived dataset)
    // and then keeps it; a failure leaves the dataset in its edit or insert state.
    void Post();
    void Cancel();
    // Deletes the current record (write-back first).
    void Delete();
    // Removes every record from memory; nothing is written back.
    void EmptyTable();
    // The fields changed in the pending edit or insert, in the order of their
    // first change.
    QList<TField *> ChangedFields() const;

    // --- filter
    void SetFilter(TFilterPredicate aFilter);
    bool Filtered() const { return static_cast<bool>(fFilter); }
    // Re-applies the filter after the data it tests changed elsewhere.
    void Refilter();
    int StoredRecordCount() const { return static_cast<int>(fRecords.size()); }
    QVariant RecordValue(int aRecord, const TField &aField) const;

    // --- notices: while disabled, no AfterScroll is sent and views are held.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return fDisableCount > 0; }

    // Copies fields (with labels, widths, visibility, handlers) and all records of
    // aSource into this inactive dataset and opens it.
    void AssignFrom(const TMemDataset &aSource);

    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool aReadOnly) { fReadOnly = aReadOnly; }

    // --- QAbstractTableModel
    int rowCount(const QModelIndex &aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation,
                        int aRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &aIndex) const override;
    // Edit, set, Post; a failure cancels and is reported through PostFailed.
    bool setData(const QModelIndex &aIndex, const QVariant &aValue, int aRole = Qt::EditRole) override;
    // The field shown in a column, null when none.
    TField *ColumnField(int aColumn) const;

signals:
    // The current record changed.
    void AfterScroll();
    // A field's value was set in the pending edit or insert.
    void FieldChanged(SQLite3Datasets::TField *aField);
    // setData could not write a value.
    void PostFailed(const QString &aMessage);

protected:
    // Write-back of a derived dataset, called by Post and Delete before memory
    // changes; an exception keeps memory as it was.
    virtual void WriteInsert() {}
    virtual void WriteUpdate() {}
    virtual void WriteDelete() {}

    // Loading without change tracking or notices (the adapters).
    void BeginLoad();
    void AppendLoadedRecord(std::vector<QVariant> &&aValues);
    // Replaces record aRecord in place (the one-row adapter).
    void ReplaceLoadedRecord(int aRecord, std::vector<QVariant> &&aValues);
    void EndLoad();
    // One field per result column, then Open.
    void DefineFields(const TSQLite3Resultset &aResult);
    // The current row of aResult as record values, one per field.
    std::vector<QVariant> ReadRow(const TSQLite3Resultset &aResult) const;
    // Sets a field in the pending record without a notice (the key after an insert).
    void SetPendingValue(const TField &aField, const QVariant &aValue, bool aTrack);

private:
    friend class TField;

    QVariant CurrentValue(const TField &aField) const;
    QVariant StoredCurrentValue(const TField &aField) const;
    void FieldSet(TField &aField, const QVariant &aValue);
    // Runs aChange (which alters the visible fields or their order) as a model reset.
    void ChangeLayout(const std::function<void()> &aChange);
    void FieldDisplayChanged(const TField &aField);
    void MoveField(TField &aField, int aIndex);
    void RebuildView();
    void SetCurrent(int aCurrent, bool aNotify);
    void CheckActive() const;
    void CheckBrowse();
    int StorageIndex() const;

    std::vector<std::unique_ptr<TField>> fFields;
    std::vector<std::vector<QVariant>> fRecords;
    std::vector<int> fView;
    std::vector<TField *> fVisibleFields;
    TFilterPredicate fFilter;
    TDataSetState fState = dsInactive;
    int fCurrent = -1;
    bool fEof = true;
    bool fBof = true;
    bool fReadOnly = false;
    bool fLoading = false;
    int fDisableCount = 0;
    bool fScrollPending = false;
    // The pending edit or insert.
    std::vector<QVariant> fBuffer;
    std::vector<TField *> fChanged;
    // A record read in place of the current one (model data, filter).
    mutable int fReadRecord = -1;
};

} // namespace SQLite3Datasets
