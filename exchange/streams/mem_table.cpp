/*
 * Keeps field definitions and rows of text for an import preview and serves them to Qt views as a
 * flat table model. Every row holds exactly one value per field.
 */
#include "streams/mem_table.h"

void TMemTable::AddFieldDef(const QString &aName, TFieldType aType, int aSize, bool aRequired) {
    // A new column changes the model's shape, so views are reset. Each existing row gains an empty
    // value so that it stays as wide as the field list.
    beginResetModel();
    fFields.push_back({aName, aType, aSize, aRequired, 0});
    for (QStringList &row : fRows)
        row.append(QString());
    endResetModel();
}

void TMemTable::AppendRow(const QStringList &aValues) {
    QStringList row = aValues.mid(0, FieldCount());
    while (row.size() < FieldCount())
        row.append(QString());
    const int at = RecordCount();
    beginInsertRows(QModelIndex(), at, at);
    fRows.push_back(std::move(row));
    endInsertRows();
}

int TMemTable::rowCount(const QModelIndex &aParent) const {
    // Only the root has rows; a valid parent stands for a child, and there are none.
    return aParent.isValid() ? 0 : RecordCount();
}

int TMemTable::columnCount(const QModelIndex &aParent) const {
    return aParent.isValid() ? 0 : FieldCount();
}

QVariant TMemTable::data(const QModelIndex &aIndex, int aRole) const {
    if (!aIndex.isValid() || (aRole != Qt::DisplayRole && aRole != Qt::EditRole) ||
        aIndex.row() >= RecordCount() || aIndex.column() >= FieldCount())
        return QVariant();
    return Value(aIndex.row(), aIndex.column());
}

QVariant TMemTable::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const {
    if (aRole != Qt::DisplayRole)
        return QVariant();
    if (aOrientation == Qt::Horizontal)
        return aSection >= 0 && aSection < FieldCount() ? QVariant(Field(aSection).Name) : QVariant();
    // Rows are labelled from 1.
    return aSection + 1;
}
