#include "import/import_row_batch.h"

#include "import/import_row_values.h"
#include "statements/sqlite3_command.h"

#include <cstring>

void TImportRowBatch::Reserve(int aRows, int aValues) {
    fRows.reserve(std::size_t(aRows));
    fValues.reserve(std::size_t(aRows) * std::size_t(aValues));
    // Most address values are short: sixteen characters each on average leaves
    // the buffer growing only for unusual files, and then only a few times.
    fTexts.reserve(std::size_t(aRows) * std::size_t(aValues) * 16);
}

void TImportRowBatch::Reset() {
    fRows.clear();
    fValues.clear();
    fTexts.clear();
    fEnd = TEnd::More;
    fError = nullptr;
}

void TImportRowBatch::AddEmptyLine() {
    TRow row;
    row.emptyLine = true;
    row.firstValue = fValues.size();
    fRows.push_back(row);
}

void TImportRowBatch::AddRecord(const TImportRowValues &aValues) {
    TRow row;
    row.emptyFields = aValues.EmptyFields();
    row.firstValue = fValues.size();
    row.valueCount = aValues.Count();
    for (int i = 0; i < aValues.Count(); ++i) {
        TValue value;
        value.integer = 0;
        switch (aValues.Kind(i)) {
        case TImportRowValues::TKind::Null:
            break;
        case TImportRowValues::TKind::Integer:
            value.kind = TKind::Integer;
            value.integer = aValues.Integer(i);
            break;
        case TImportRowValues::TKind::Float:
            value.kind = TKind::Float;
            value.real = aValues.Float(i);
            break;
        case TImportRowValues::TKind::Text: {
            const QString &text = aValues.Text(i);
            value.kind = TKind::Text;
            value.offset = static_cast<qint64>(fTexts.size());
            value.length = static_cast<qint32>(text.size());
            const auto *chars = reinterpret_cast<const char16_t *>(text.constData());
            fTexts.insert(fTexts.end(), chars, chars + text.size());
            break;
        }
        }
        fValues.push_back(value);
    }
    fRows.push_back(row);
}

void TImportRowBatch::SetError(TEnd aWhere, std::exception_ptr aError) {
    fEnd = aWhere;
    fError = std::move(aError);
}

void TImportRowBatch::Bind(int aRow, TSQLite3Command &aCommand) const {
    const TRow &row = fRows[std::size_t(aRow)];
    const TValue *values = fValues.data() + row.firstValue;
    for (int i = 0; i < row.valueCount; ++i) {
        const TValue &value = values[i];
        switch (value.kind) {
        case TKind::Null:
            break;
        case TKind::Integer:
            aCommand.GetParam(i).SetAsInteger(value.integer);
            break;
        case TKind::Float:
            aCommand.GetParam(i).SetAsDouble(value.real);
            break;
        case TKind::Text:
            aCommand.GetParam(i).SetAsStaticText(fTexts.data() + value.offset, value.length);
            break;
        }
    }
}
