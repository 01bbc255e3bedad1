/*
 * A table model over a TPreviewMapping with one column per mapped field. Row 0 shows and edits
 * each column's target, and the rows below show the dataset's records. Edits in row 0 go through
 * setData to fMapping.Assign. Other changes to the mapping or dataset must be wrapped in ResetWith
 * so that views re-read the counts. fReadOnly blocks editing.
 */
#include "common/preview_grid_model.h"

#include "preview/preview_mapping.h"
#include "streams/mem_table.h"

#include <QFont>

const QColor TPreviewGridModel::cIgnoreColor(216, 255, 192);
const QColor TPreviewGridModel::cTargetColor(144, 238, 144);
const QColor TPreviewGridModel::cNotAssignedColor(255, 160, 160);
const QColor TPreviewGridModel::cOddRowColor(223, 235, 255);
const QColor TPreviewGridModel::cEvenRowColor(249, 255, 225);

TPreviewGridModel::TPreviewGridModel(TPreviewMapping &aMapping, QObject *aParent)
    : QAbstractTableModel(aParent), fMapping(aMapping) {}

void TPreviewGridModel::ResetWith(const std::function<void()> &aChange) {
    // Views drop every index they hold before the change and re-read the counts afterwards;
    // replacing the dataset, for example, changes rowCount.
    beginResetModel();
    aChange();
    endResetModel();
}

int TPreviewGridModel::rowCount(const QModelIndex &aParent) const {
    // A mapping without columns yields no rows at all, not even the mapping row.
    if (aParent.isValid() || fMapping.Count() == 0)
        return 0;
    // For example, 10 records give 11 rows, and with no dataset only the mapping row remains.
    return 1 + (fMapping.Dataset() ? fMapping.Dataset()->RecordCount() : 0);
}

int TPreviewGridModel::columnCount(const QModelIndex &aParent) const {
    return aParent.isValid() ? 0 : fMapping.Count();
}

QVariant TPreviewGridModel::data(const QModelIndex &aIndex, int aRole) const {
    if (!aIndex.isValid() || aIndex.column() >= fMapping.Count())
        return {};
    const int column = aIndex.column();
    if (aIndex.row() == 0) {
        // A null target means the column is not assigned.
        const TPVAvailableField *target = fMapping.Item(column).AliasField();
        switch (aRole) {
        case Qt::DisplayRole:
            return target ? target->AliasLabel() : fMapping.NotAssignedLabel();
        case TargetKeyRole:
        case Qt::EditRole:
            return target ? target->AliasField() : QString();
        case Qt::BackgroundRole:
            if (!target)
                return cNotAssignedColor;
            // The ignore colour follows the key exactly as written.
            return target->AliasField() == fMapping.IgnoreValue() ? cIgnoreColor : cTargetColor;
        case Qt::FontRole: {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        case Qt::ForegroundRole:
            return QColor(Qt::black);
        default:
            return {};
        }
    }
    // Data rows start at grid row 1, which is record 0. The dataset is used unchecked here because
    // rowCount only yields such rows when it exists.
    const int record = aIndex.row() - 1;
    switch (aRole) {
    case Qt::DisplayRole:
        return fMapping.Dataset()->Value(record, column);
    case Qt::BackgroundRole:
        // Grid row numbers count the label and mapping rows: the first data row is even.
        return (aIndex.row() + 1) % 2 ? cOddRowColor : cEvenRowColor;
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

QVariant TPreviewGridModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const {
    if (aRole != Qt::DisplayRole || aOrientation != Qt::Horizontal || aSection >= fMapping.Count())
        return {};
    return fMapping.Item(aSection).FieldName();
}

Qt::ItemFlags TPreviewGridModel::flags(const QModelIndex &aIndex) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(aIndex);
    // Only the mapping row is editable, and only when there are targets to choose from.
    if (aIndex.isValid() && aIndex.row() == 0 && !fReadOnly && fMapping.AvailableCount() > 0)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TPreviewGridModel::setData(const QModelIndex &aIndex, const QVariant &aValue, int aRole) {
    if (!aIndex.isValid() || aIndex.row() != 0 || aRole != Qt::EditRole || fReadOnly)
        return false;
    const QString key = aValue.toString();
    // An empty key unassigns the column. A key that names no target is refused, and the mapping
    // stays unchanged.
    const TPVAvailableField *target = key.isEmpty() ? nullptr : fMapping.FindAvailable(key);
    if (!key.isEmpty() && !target)
        return false;
    fMapping.Assign(aIndex.column(), target);
    // A normal target may have left another column: the whole row changes.
    emit dataChanged(index(0, 0), index(0, columnCount() - 1));
    return true;
}
