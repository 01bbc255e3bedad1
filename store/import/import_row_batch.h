#pragma once

#include "statements/sqlite3_command.h"

#include <QtGlobal>

#include <exception>
#include <vector>

class TImportRowValues;

// Records of an import as read and prepared from the source, ready to be
// bound: the texts of all rows in one buffer that is kept from batch to
// batch, so a full batch costs no allocation. A batch also tells how the
// reading ended after its rows: the source's end, or an error and where it
// arose, so the writer raises it at the same point as one reading row by row.
class TImportRowBatch {
public:
    enum class TEnd : quint8 {
        More,           // the source has more records
        SourceEnd,      // the source is at its end after the last row
        ErrorBeforeRow, // reading the record after the last row failed
        ErrorAfterRow,  // moving on from the last row failed
    };

    // Room for aRows records of aValues values each, taken once.
    void Reserve(int aRows, int aValues);
    // Empty again, keeping its memory.
    void Reset();

    void AddEmptyLine();
    // The values are copied; aValues may be cleared afterwards.
    void AddRecord(const TImportRowValues &aValues);
    void SetEnd(TEnd aEnd) { fEnd = aEnd; }
    void SetError(TEnd aWhere, std::exception_ptr aError);
    // Done with adding: the texts have found their place.
    void Seal();

    int Count() const { return static_cast<int>(fRows.size()); }
    bool IsEmptyLine(int aRow) const { return fRows[std::size_t(aRow)].emptyLine; }
    quint32 EmptyFields(int aRow) const { return fRows[std::size_t(aRow)].emptyFields; }
    TEnd End() const { return fEnd; }
    const std::exception_ptr &Error() const { return fError; }

    // Binds the values of record aRow of a sealed batch to aCommand's
    // parameters from aFirstParam on. The texts are read in place: the batch
    // must stay unchanged until the statement has run.
    void Bind(int aRow, TSQLite3Command &aCommand, int aFirstParam) const;
    // The values of record aRow of a sealed batch, one per parameter, to be
    // read in place like a binding.
    const TSQLite3StaticValue *Values(int aRow) const {
        return fValues.data() + fRows[std::size_t(aRow)].firstValue;
    }

private:
    struct TRow {
        bool emptyLine = false;
        quint32 emptyFields = 0;
        std::size_t firstValue = 0;
        int valueCount = 0;
    };

    std::vector<TRow> fRows;
    // A text keeps its position in fTexts as its integer until Seal.
    std::vector<TSQLite3StaticValue> fValues;
    std::vector<char16_t> fTexts;
    TEnd fEnd = TEnd::More;
    std::exception_ptr fError;
};
