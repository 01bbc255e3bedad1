#pragma once

#include "results/export_row_batch.h"
#include "streams/exchange_dataset.h"

#include <vector>

class TSQLite3Row;
class TSQLite3Value;
struct TSQLiteApi;
struct sqlite3_stmt;

// Where a column of an export statement is; each value reads by how it is stored.
struct TExportColumnRead {
    int Index;
};

// Appends the current row of aStatement to aBatch, each value as the query
// rows read it (by its storage class); the caller holds the connection's
// lock. aStoredAsUtf16 as for the query rows.
void CopyExportRow(const TSQLiteApi &aApi, sqlite3_stmt *aStatement,
                   const std::vector<TExportColumnRead> &aColumns, bool aStoredAsUtf16,
                   TExportRowBatch &aBatch);

// The rows of an export query for the export streams, each value read straight
// from the query: a million rows pass without a string or a record made per
// value. Each value reads by the kind it is stored with, as the row view's
// fields read it; the columns and their kinds are those it took from the
// first row.
class TExportQueryRows : public IExchangeDataset {
public:
    // aStoredAsUtf16: the database keeps its texts in UTF-16 of this
    // machine's byte order, so that CopyRow can take them as stored.
    explicit TExportQueryRows(TSQLite3Row &aRows, bool aStoredAsUtf16 = false);

    int FieldCount() const override { return static_cast<int>(fColumns.size()); }
    QString FieldName(int aField) const override;
    QString FieldDisplayLabel(int aField) const override;
    int FieldDisplayWidth(int aField) const override;
    bool FieldVisible(int aField) const override;
    TDatasetFieldKind FieldKind(int aField) const override { return Column(aField).Kind; }
    TDatasetFieldKind ValueKind(int aField) const override;

    bool IsEmpty() const override { return fEmpty; }
    bool Eof() const override { return fEof; }
    void Next() override;

    qint64 FieldAsLargeInt(int aField) const override;
    double FieldAsFloat(int aField) const override;
    QString FieldAsString(int aField) const override;
    QString FieldDisplayText(int aField) const override { return FieldAsString(aField); }
    QStringView FieldText(int aField, QString &aBuffer) const override;

    // The columns as they stand, for rows copied from these.
    TExportColumns Columns() const;
    // Appends the current row to aBatch; the caller holds the connection's lock.
    void CopyRow(TExportRowBatch &aBatch) const;
    // The columns as CopyRow reads them, for the same statement elsewhere.
    const std::vector<TExportColumnRead> &ColumnReads() const { return fReads; }
    bool StoredAsUtf16() const { return fStoredAsUtf16; }

private:
    struct TColumn {
        const TSQLite3Value *Value;
        TDatasetFieldKind Kind;
    };
    const TColumn &Column(int aField) const { return fColumns[static_cast<size_t>(aField)]; }

    TSQLite3Row &fRows;
    std::vector<TColumn> fColumns;
    std::vector<TExportColumnRead> fReads;
    bool fStoredAsUtf16;
    bool fEmpty;
    bool fEof;
};
