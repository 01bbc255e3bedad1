/*
 * Column lookup and row storage for query results, plus the conversion of driver text into the
 * field layer's text. TADEBufferedDataset keeps every row as a vector of strings and copies the
 * current one into fValues on each move. Bof and Eof are flags set by the moves, not derived from
 * fPos.
 */
#include "database/ade_dataset.h"

#include "database/ade_types.h"

int TADEDataset::FindColumn(const QString &aName) const {
    // A linear search, so of two names that differ only in case the earlier column is found.
    for (size_t i = 0; i < fColumns.size(); ++i)
        if (fColumns[i].Name.compare(aName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void TADEDataset::AddColumn(TADEColumn aColumn) {
    fColumns.push_back(std::move(aColumn));
    // Each column gets an empty current value, which keeps fValues as long as fColumns.
    fValues.emplace_back();
}

void TADEBufferedDataset::AppendRow(std::vector<QString> &&aValues) {
    // Padded or cut to the column count so that Load can copy by index.
    aValues.resize(fColumns.size());
    fRows.push_back(std::move(aValues));
}

void TADEBufferedDataset::Load() {
    // With no rows every value is empty, which matches Value's promise for no current row.
    if (fRows.empty()) {
        for (QString &value : fValues)
            value.clear();
        return;
    }
    const std::vector<QString> &row = fRows[size_t(fPos)];
    for (size_t i = 0; i < fValues.size(); ++i)
        fValues[i] = row[i];
}

void TADEBufferedDataset::First() {
    fPos = 0;
    fBof = true;
    fEof = fRows.empty();
    Load();
}

void TADEBufferedDataset::Next() {
    // Next on the last row keeps that row and only sets Eof; Prev on the first row does the same
    // with Bof.
    if (fPos + 1 < RowCount()) {
        ++fPos;
        fBof = false;
        Load();
    } else {
        fEof = true;
    }
}

void TADEBufferedDataset::Prev() {
    if (fPos > 0) {
        --fPos;
        fEof = false;
        Load();
    } else {
        fBof = true;
    }
}

void TADEBufferedDataset::Last() {
    // Eof is set even though the last row is loaded: three rows give fPos 2 and Eof true.
    fPos = fRows.empty() ? 0 : RowCount() - 1;
    fBof = fRows.empty();
    fEof = true;
    Load();
}

namespace {

bool IsZeroDate(const QString &aValue) {
    return aValue.startsWith(QLatin1String("0000-00-00"));
}

// "yyyy-mm-dd..." to "dd.mm.yyyy..." in place; other texts stay.
void SwapDate(QString &aValue) {
    // Only text with "-" at positions 4 and 7 is swapped, and what follows the first ten
    // characters stays: "2024-05-17 10:30" becomes "17.05.2024 10:30".
    if (aValue.size() < 10 || aValue.at(4) != u'-' || aValue.at(7) != u'-')
        return;
    const QString date = aValue.mid(8, 2) + u'.' + aValue.mid(5, 2) + u'.' + aValue.left(4);
    aValue.replace(0, 10, date);
}

} // namespace

void ToFieldText(TFieldType aType, QString &aValue) {
    switch (aType) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        aValue.replace(u'.', u',');
        break;
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
        if (IsZeroDate(aValue))
            aValue.clear();
        else
            SwapDate(aValue);
        break;
    default:
        break;
    }
}

void RaiseForwardOnly() {
    throw EADEError(QStringLiteral("Diese Datenmenge kann nur vorwärts gelesen werden."));
}
