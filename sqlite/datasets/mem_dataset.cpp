/*
 * Keeps query results as rows of QVariants in memory and exposes them both as a cursor dataset and
 * as a Qt table model. fRecords holds the stored rows, and fView lists the storage indexes that
 * pass the filter, in display order. fCurrent is a position in fView, and fVisibleFields maps
 * model columns to fields. Edits go to fBuffer, and Post calls WriteUpdate or WriteInsert before
 * storing them. fReadRecord lets filters and the model read one stored row through the fields
 * without moving the cursor.
 */
#include "datasets/mem_dataset.h"

#include "connection/sqlite3_exception.h"
#include "statements/sqlite3_resultset.h"

#include <sqlite3.h>

#include <algorithm>

namespace SQLite3Datasets {

namespace {

// Reads one stored record in place of the current one for as long as it lives.
class TReadRecordScope {
public:
    // Saves the slot and points it at aRecord; the destructor restores it even when a filter or
    // display handler throws.
    TReadRecordScope(int &aSlot, int aRecord) : fSlot(aSlot), fSaved(aSlot) { fSlot = aRecord; }
    ~TReadRecordScope() { fSlot = fSaved; }
    TReadRecordScope(const TReadRecordScope &) = delete;
    TReadRecordScope &operator=(const TReadRecordScope &) = delete;

private:
    int &fSlot;
    int fSaved;
};

// NULL equals only NULL. Text on either side compares both as text, so 5 equals '5'. Otherwise a
// double on either side compares as double, so 2 equals 2.0, and two integers compare as 64-bit
// values.
bool ValuesEqual(const QVariant &aLeft, const QVariant &aRight) {
    if (!aLeft.isValid() || !aRight.isValid())
        return aLeft.isValid() == aRight.isValid();
    const bool leftText = aLeft.typeId() == QMetaType::QString;
    const bool rightText = aRight.typeId() == QMetaType::QString;
    if (leftText || rightText)
        return aLeft.toString() == aRight.toString();
    if (aLeft.typeId() == QMetaType::Double || aRight.typeId() == QMetaType::Double)
        return aLeft.toDouble() == aRight.toDouble();
    return aLeft.toLongLong() == aRight.toLongLong();
}

// Integer and float result columns get 64-bit and extended types; any other column type becomes a
// wide string.
TFieldType FieldTypeOf(TSQLite3FieldType aType) {
    switch (aType) {
    case sftInteger:
        return ftLargeint;
    case sftFloat:
        return ftExtended;
    default:
        return ftWideString;
    }
}

} // namespace

TMemDataset::TMemDataset(QObject *aParent) : QAbstractTableModel(aParent) {}

TMemDataset::~TMemDataset() = default;

// --- structure

TField &TMemDataset::Fields(int aIndex) const {
    // An out-of-range index raises EDatabaseError rather than reading past the vector.
    if (aIndex < 0 || aIndex >= FieldCount())
        throw EDatabaseError(QStringLiteral("Feldindex %1 außerhalb des gültigen Bereichs").arg(aIndex));
    return *fFields[static_cast<size_t>(aIndex)];
}

TField *TMemDataset::FindField(const QString &aFieldName) const {
    // Case-insensitive, and the first match wins when names differ only in case.
    for (const auto &field : fFields)
        if (field->FieldName().compare(aFieldName, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField &TMemDataset::FieldByName(const QString &aFieldName) const {
    if (TField *field = FindField(aFieldName))
        return *field;
    throw EDatabaseError(QStringLiteral("Feld '%1' nicht gefunden").arg(aFieldName));
}

TField &TMemDataset::AddField(const QString &aFieldName, TFieldType aType, int aSize) {
    if (Active())
        throw EDatabaseError(
            QStringLiteral("Felder können einer geöffneten Datenmenge nicht hinzugefügt werden"));
    // A text field without a positive size gets the declared size 255.
    if ((aType == ftString || aType == ftWideString) && aSize <= 0)
        aSize = 255;
    // FieldNo is the count before the push, so slots number 0, 1, 2 in the order fields are added
    // and stay fixed after moves.
    fFields.push_back(std::make_unique<TField>(*this, aFieldName, aType, aSize, FieldCount()));
    return *fFields.back();
}

QList<TField *> TMemDataset::VisibleFields() const {
    return QList<TField *>(fVisibleFields.begin(), fVisibleFields.end());
}

// Changes to which fields are shown, or in what order, go through here: the model is reset around
// aChange and fVisibleFields is rebuilt from fFields in order.
void TMemDataset::ChangeLayout(const std::function<void()> &aChange) {
    beginResetModel();
    aChange();
    fVisibleFields.clear();
    for (const auto &field : fFields)
        if (field->Visible())
            fVisibleFields.push_back(field.get());
    endResetModel();
}

void TMemDataset::FieldDisplayChanged(const TField &aField) {
    const auto it = std::find(fVisibleFields.begin(), fVisibleFields.end(), &aField);
    // A hidden field has no model column, so nothing is signalled.
    if (it == fVisibleFields.end())
        return;
    const int column = static_cast<int>(it - fVisibleFields.begin());
    emit headerDataChanged(Qt::Horizontal, column, column);
    // dataChanged needs a valid row range; with no rows, only the header is refreshed.
    if (!fView.empty())
        emit dataChanged(index(0, column), index(RecordCount() - 1, column));
}

void TMemDataset::MoveField(TField &aField, int aIndex) {
    const int from = aField.Index();
    // The target is clamped, so -1 moves to the front and a large index moves to the end; a field
    // not in the list is ignored.
    const int to = std::clamp(aIndex, 0, FieldCount() - 1);
    if (from < 0 || from == to)
        return;
    ChangeLayout([&] {
        // Erasing and then inserting into the shortened vector lands the field at index to: moving
        // 0 to 2 in [A,B,C] gives [B,C,A].
        auto moved = std::move(fFields[static_cast<size_t>(from)]);
        fFields.erase(fFields.begin() + from);
        fFields.insert(fFields.begin() + to, std::move(moved));
    });
}

// --- state

void TMemDataset::Open() {
    if (Active())
        return;
    // State and view change inside the reset, so row and column counts change together.
    ChangeLayout([&] {
        fState = dsBrowse;
        RebuildView();
    });
    SetCurrent(fView.empty() ? -1 : 0, true);
    fBof = true;
    fEof = fView.empty();
}

void TMemDataset::Close() {
    // Field definitions stay; only the records, the pending edit and the cursor are dropped.
    ChangeLayout([&] {
        fBuffer.clear();
        fChanged.clear();
        fRecords.clear();
        fView.clear();
        fState = dsInactive;
        fCurrent = -1;
        fEof = fBof = true;
    });
}

void TMemDataset::CheckActive() const {
    if (!Active())
        throw EDatabaseError(QStringLiteral("Operation bei geschlossener Datenmenge nicht möglich"));
}

// A pending edit or insert is posted before the cursor moves, so navigation commits changes, and
// Post may raise.
void TMemDataset::CheckBrowse() {
    CheckActive();
    if (fState == dsEdit || fState == dsInsert)
        Post();
}

int TMemDataset::StorageIndex() const {
    // Maps the cursor's view position to its index in fRecords, giving -1 when there is no current
    // row.
    return fCurrent >= 0 ? fView[static_cast<size_t>(fCurrent)] : -1;
}

// --- values

QVariant TMemDataset::CurrentValue(const TField &aField) const {
    const auto slot = static_cast<size_t>(aField.FieldNo());
    // A redirected read (filter or model) wins over the edit buffer, which wins over the stored
    // row.
    if (fReadRecord >= 0)
        return fRecords[static_cast<size_t>(fReadRecord)][slot];
    if (fState == dsEdit || fState == dsInsert)
        return fBuffer[slot];
    return StoredCurrentValue(aField);
}

QVariant TMemDataset::StoredCurrentValue(const TField &aField) const {
    // A row being inserted has no stored version yet, so OldValue is NULL.
    if (fState == dsInsert && fReadRecord < 0)
        return {};
    const int record = fReadRecord >= 0 ? fReadRecord : StorageIndex();
    if (record < 0)
        return {};
    return fRecords[static_cast<size_t>(record)][static_cast<size_t>(aField.FieldNo())];
}

QVariant TMemDataset::RecordValue(int aRecord, const TField &aField) const {
    // at() raises std::out_of_range for a bad record or slot.
    return fRecords.at(static_cast<size_t>(aRecord)).at(static_cast<size_t>(aField.FieldNo()));
}

void TMemDataset::FieldSet(TField &aField, const QVariant &aValue) {
    if (fState != dsEdit && fState != dsInsert)
        throw EDatabaseError(QStringLiteral("Datenmenge ist nicht im Bearbeitungs- oder Einfügemodus"));
    SetPendingValue(aField, aValue, true);
    emit FieldChanged(&aField);
}

void TMemDataset::SetPendingValue(const TField &aField, const QVariant &aValue, bool aTrack) {
    fBuffer[static_cast<size_t>(aField.FieldNo())] = aValue;
    auto *field = const_cast<TField *>(&aField);
    // A field joins fChanged at most once per edit, and not while loading.
    if (aTrack && !fLoading && std::find(fChanged.begin(), fChanged.end(), field) == fChanged.end())
        fChanged.push_back(field);
}

QList<TField *> TMemDataset::ChangedFields() const {
    return QList<TField *>(fChanged.begin(), fChanged.end());
}

// --- cursor

void TMemDataset::SetCurrent(int aCurrent, bool aNotify) {
    // While controls are disabled, a move is only remembered, and EnableControls emits one
    // AfterScroll when the last disable is undone.
    const bool moved = aCurrent != fCurrent;
    fCurrent = aCurrent;
    if (!aNotify || fLoading)
        return;
    if (ControlsDisabled()) {
        fScrollPending = fScrollPending || moved;
        return;
    }
    emit AfterScroll();
}

void TMemDataset::First() {
    CheckBrowse();
    SetCurrent(fView.empty() ? -1 : 0, true);
    fBof = true;
    fEof = fView.empty();
}

void TMemDataset::Next() {
    CheckBrowse();
    // At the last row the cursor stays put and only Eof is set, so a loop on !Eof with Next ends
    // after the last row.
    if (fCurrent + 1 < RecordCount()) {
        SetCurrent(fCurrent + 1, true);
        fBof = fEof = false;
    } else {
        fEof = true;
    }
}

void TMemDataset::Prior() {
    CheckBrowse();
    if (fCurrent > 0) {
        SetCurrent(fCurrent - 1, true);
        fBof = fEof = false;
    } else {
        fBof = true;
    }
}

void TMemDataset::Last() {
    CheckBrowse();
    // On an empty view this gives -1, meaning no current row.
    SetCurrent(RecordCount() - 1, true);
    fEof = true;
    fBof = fView.empty();
}

void TMemDataset::SetRecNo(int aRecNo) {
    CheckBrowse();
    if (fView.empty())
        return;
    // RecNo counts from 1: SetRecNo(0) goes to the first row, and SetRecNo(99) on 5 rows goes to
    // position 4.
    SetCurrent(std::clamp(aRecNo, 1, RecordCount()) - 1, true);
    fBof = fEof = false;
}

bool TMemDataset::Locate(const QString &aFieldName, const QVariant &aValue) {
    CheckBrowse();
    const TField &field = FieldByName(aFieldName);
    // Searches the filtered view in display order; with no match, the cursor and Bof/Eof stay
    // unchanged.
    for (size_t i = 0; i < fView.size(); ++i)
        if (ValuesEqual(RecordValue(fView[i], field), aValue)) {
            SetCurrent(static_cast<int>(i), true);
            fBof = fEof = false;
            return true;
        }
    return false;
}

void TMemDataset::DisableControls() {
    ++fDisableCount;
}

void TMemDataset::EnableControls() {
    // An extra call at count 0 does nothing.
    if (fDisableCount > 0 && --fDisableCount == 0 && fScrollPending) {
        fScrollPending = false;
        emit AfterScroll();
    }
}

// --- editing

void TMemDataset::Append() {
    CheckBrowse();
    // The insert buffer starts as all NULL, with one slot per FieldNo.
    fBuffer.assign(fFields.size(), QVariant());
    fChanged.clear();
    fState = dsInsert;
}

void TMemDataset::Edit() {
    CheckActive();
    if (fState == dsEdit || fState == dsInsert)
        return;
    // Editing an empty dataset starts an insert instead.
    if (fView.empty()) {
        Append();
        return;
    }
    // The buffer is a copy of the stored row, so Cancel only drops it.
    fBuffer = fRecords[static_cast<size_t>(StorageIndex())];
    fChanged.clear();
    fState = dsEdit;
}

void TMemDataset::Post() {
    CheckActive();
    if (fState == dsEdit) {
        // The write runs before the stored row changes, so if it raises, the buffer and the edit
        // state remain.
        WriteUpdate();
        const int row = fCurrent;
        fRecords[static_cast<size_t>(StorageIndex())] = std::move(fBuffer);
        fBuffer.clear();
        fChanged.clear();
        fState = dsBrowse;
        // An edited row may no longer pass the filter, so the view is rebuilt; without a filter,
        // only that row is repainted.
        if (Filtered()) {
            Refilter();
        } else if (!fVisibleFields.empty()) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    } else if (fState == dsInsert) {
        WriteInsert();
        fRecords.push_back(std::move(fBuffer));
        fBuffer.clear();
        fChanged.clear();
        fState = dsBrowse;
        const int record = StoredRecordCount() - 1;
        // The new row is tested through fReadRecord; a rejected row is stored but not shown, and
        // the cursor stays where it was.
        bool accepted = true;
        if (fFilter) {
            TReadRecordScope scope(fReadRecord, record);
            accepted = fFilter(*this, record);
        }
        if (accepted) {
            beginInsertRows(QModelIndex(), RecordCount(), RecordCount());
            fView.push_back(record);
            endInsertRows();
            SetCurrent(RecordCount() - 1, true);
            fBof = fEof = false;
        }
    }
}

void TMemDataset::Cancel() {
    if (fState != dsEdit && fState != dsInsert)
        return;
    fBuffer.clear();
    fChanged.clear();
    fState = dsBrowse;
}

void TMemDataset::Delete() {
    CheckActive();
    if (fState == dsInsert) {
        Cancel();
        return;
    }
    // A pending edit is dropped, not posted, before the row is deleted.
    Cancel();
    if (fView.empty())
        throw EDatabaseError(QStringLiteral("Operation bei leerer Datenmenge nicht möglich"));
    WriteDelete();
    const int row = fCurrent;
    const int record = StorageIndex();
    beginRemoveRows(QModelIndex(), row, row);
    fRecords.erase(fRecords.begin() + record);
    fView.erase(fView.begin() + row);
    // Storage indexes above the removed one shift down: view [0,2,3], deleting record 2 at row 1,
    // leaves [0,2].
    for (int &stored : fView)
        if (stored > record)
            --stored;
    endRemoveRows();
    // Resetting fCurrent first makes this count as a move; the cursor lands on the next row, or on
    // the new last row.
    fCurrent = -1;
    SetCurrent(std::min(row, RecordCount() - 1), true);
    fEof = fView.empty();
    fBof = fView.empty();
}

void TMemDataset::EmptyTable() {
    Cancel();
    beginResetModel();
    fRecords.clear();
    fView.clear();
    fCurrent = -1;
    fEof = fBof = true;
    endResetModel();
}

// --- filter

void TMemDataset::RebuildView() {
    fView.clear();
    fView.reserve(fRecords.size());
    for (int i = 0; i < StoredRecordCount(); ++i) {
        if (fFilter) {
            // The filter reads the candidate row through the fields while fReadRecord points at
            // it.
            TReadRecordScope scope(fReadRecord, i);
            if (!fFilter(*this, i))
                continue;
        }
        fView.push_back(i);
    }
}

void TMemDataset::SetFilter(TFilterPredicate aFilter) {
    // Pending edits are posted before the filter changes; on a closed dataset, Refilter rebuilds
    // the view but leaves the cursor alone.
    if (Active())
        CheckBrowse();
    fFilter = std::move(aFilter);
    Refilter();
}

void TMemDataset::Refilter() {
    // Read before the rebuild, so the same record can be found again afterwards.
    const int record = StorageIndex();
    beginResetModel();
    RebuildView();
    endResetModel();
    if (!Active())
        return;
    // Stay on the same record when it still passes, else go to the first.
    const auto it = std::find(fView.begin(), fView.end(), record);
    // With fCurrent at -1, a deferred scroll is remembered even when the row number is unchanged.
    fCurrent = -1;
    SetCurrent(it != fView.end() ? static_cast<int>(it - fView.begin()) : (fView.empty() ? -1 : 0), true);
    fBof = fCurrent <= 0;
    fEof = fView.empty();
}

// --- copying and loading

void TMemDataset::AssignFrom(const TMemDataset &aSource) {
    if (Active())
        throw EDatabaseError(
            QStringLiteral("Felder können einer geöffneten Datenmenge nicht hinzugefügt werden"));
    // Copies use the same FieldNo so the copied records' slots line up; display settings are set
    // directly through friend access, which skips change notifications.
    fFields.clear();
    for (int i = 0; i < aSource.FieldCount(); ++i) {
        const TField &source = aSource.Fields(i);
        auto field = std::make_unique<TField>(*this, source.FieldName(), source.DataType(), source.Size(),
                                              source.FieldNo());
        field->SetSourceColumn(source.SourceColumn());
        field->fDisplayLabel = source.fDisplayLabel;
        field->fDisplayWidth = source.fDisplayWidth;
        field->fVisible = source.fVisible;
        field->fOnGetText = source.fOnGetText;
        fFields.push_back(std::move(field));
    }
    // Records and the filter are copied, but not the source's cursor or pending edit; Open builds
    // the view.
    fRecords = aSource.fRecords;
    fFilter = aSource.fFilter;
    Open();
}

void TMemDataset::DefineFields(const TSQLite3Resultset &aResult) {
    for (int column = 0; column < aResult.FieldCount(); ++column) {
        const TSQLite3Value &value = aResult.GetField(column);
        const TSQLite3FieldType type = value.FieldType();
        // A BLOB column is read as text: the values a project keeps there
        // (memo texts, numbers of kinds without a column type) are texts and numbers.
        AddField(value.Fieldname(), FieldTypeOf(type), type == sftInteger || type == sftFloat ? 0 : 255)
            .SetSourceColumn(column);
    }
    Open();
}

std::vector<QVariant> TMemDataset::ReadRow(const TSQLite3Resultset &aResult) const {
    // Slots are indexed by FieldNo rather than field order, so moved fields still read the right
    // column.
    std::vector<QVariant> values(fFields.size());
    for (const auto &field : fFields) {
        const TSQLite3Value &value = aResult.GetField(field->SourceColumn());
        QVariant &slot = values[static_cast<size_t>(field->FieldNo())];
        // A NULL value leaves the slot invalid, which Value reports as NULL.
        if (value.IsNull())
            continue;
        // Each value as it is stored: a column declared as a number keeps a
        // text that is no number as text (older project files hold addresses
        // so; read as a number it would show as 0), and a column of another
        // declared type may hold numbers.
        switch (value.ColumnType()) {
        case SQLITE_INTEGER:
            slot = QVariant(value.AsInteger());
            break;
        case SQLITE_FLOAT:
            slot = QVariant(value.AsDouble());
            break;
        default:
            slot = QVariant(value.AsString());
            break;
        }
    }
    return values;
}

void TMemDataset::BeginLoad() {
    Cancel();
    // fLoading suppresses change tracking and scroll notification, and one model reset spans all
    // loaded rows until EndLoad.
    fLoading = true;
    beginResetModel();
}

void TMemDataset::AppendLoadedRecord(std::vector<QVariant> &&aValues) {
    fRecords.push_back(std::move(aValues));
}

void TMemDataset::ReplaceLoadedRecord(int aRecord, std::vector<QVariant> &&aValues) {
    fRecords[static_cast<size_t>(aRecord)] = std::move(aValues);
}

void TMemDataset::EndLoad() {
    // The filtered view is built before the reset ends; fCurrent at -1 makes First count as a
    // move.
    RebuildView();
    fLoading = false;
    endResetModel();
    fCurrent = -1;
    First();
}

// --- model

int TMemDataset::rowCount(const QModelIndex &aParent) const {
    return aParent.isValid() ? 0 : RecordCount();
}

int TMemDataset::columnCount(const QModelIndex &aParent) const {
    return aParent.isValid() ? 0 : static_cast<int>(fVisibleFields.size());
}

TField *TMemDataset::ColumnField(int aColumn) const {
    if (aColumn < 0 || aColumn >= static_cast<int>(fVisibleFields.size()))
        return nullptr;
    return fVisibleFields[static_cast<size_t>(aColumn)];
}

QVariant TMemDataset::data(const QModelIndex &aIndex, int aRole) const {
    const TField *field = ColumnField(aIndex.column());
    if (!aIndex.isValid() || !field || aIndex.row() < 0 || aIndex.row() >= RecordCount())
        return {};
    // Points field reads at this row's stored record for this call only, without moving the
    // cursor.
    TReadRecordScope scope(fReadRecord, fView[static_cast<size_t>(aIndex.row())]);
    switch (aRole) {
    case Qt::DisplayRole:
        try {
            return field->DisplayText();
        } catch (const std::exception &) {
            // A display handler that fails shows the bare value instead.
            return field->AsString();
        }
    case Qt::EditRole: {
        const QVariant value = field->Value();
        // Editors get a typed zero or an empty text for NULL, so an editor of the right kind
        // opens.
        if (value.isValid())
            return value;
        if (field->IsIntegerField())
            return QVariant(qint64(0));
        if (field->IsFloatField())
            return QVariant(0.0);
        return QVariant(QString());
    }
    // Keeps NULL as an invalid QVariant.
    case RawValueRole:
        return field->Value();
    case Qt::TextAlignmentRole:
        if (field->IsIntegerField() || field->IsFloatField())
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

QVariant TMemDataset::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const {
    if (aOrientation == Qt::Vertical)
        return aRole == Qt::DisplayRole ? QVariant(aSection + 1) : QVariant();
    const TField *field = ColumnField(aSection);
    if (!field)
        return {};
    if (aRole == Qt::DisplayRole)
        return field->DisplayLabel();
    if (aRole == FieldNameRole)
        return field->FieldName();
    return {};
}

Qt::ItemFlags TMemDataset::flags(const QModelIndex &aIndex) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(aIndex);
    if (aIndex.isValid() && !fReadOnly)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TMemDataset::setData(const QModelIndex &aIndex, const QVariant &aValue, int aRole) {
    TField *field = ColumnField(aIndex.column());
    // Only EditRole edits on existing rows of a writable dataset are accepted.
    if (aRole != Qt::EditRole || fReadOnly || !field || !aIndex.isValid() || aIndex.row() >= RecordCount())
        return false;
    try {
        // Moves to the row (posting any other pending edit), then edits, sets and posts; a failure
        // cancels and is reported through PostFailed instead of raising into Qt.
        SetRecNo(aIndex.row() + 1);
        Edit();
        field->SetValue(aValue);
        Post();
        return true;
    } catch (const std::exception &error) {
        Cancel();
        emit PostFailed(ExceptionMessage(error));
        return false;
    }
}

} // namespace SQLite3Datasets
