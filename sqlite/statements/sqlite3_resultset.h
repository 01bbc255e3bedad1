#pragma once

#include "statements/sqlite3_statement_obj.h"
#include "statements/sqlite3_value.h"

#include <QVariantList>

#include <memory>
#include <vector>

// A forward-only cursor over the rows of one query.
class TSQLite3Resultset : public TSQLite3StatementObj {
public:
    TSQLite3Resultset(TSQLite3Database &aDatabase, const QString &aSQL = {});
    ~TSQLite3Resultset() override;

    bool Active() const { return static_cast<bool>(fStatement); }
    QString SQL() const { return fSQL; }
    // Closes an active result set first.
    void SetSQL(const QString &aSQL);

    // Values bound by position to the "?" of the query at every Open, so ids
    // and values from data never become SQL text.
    const QVariantList &Params() const { return fParams; }
    void SetParams(const QVariantList &aParams) { fParams = aParams; }

    // Buffers, logs and prepares SQL (the first statement only).
    bool Prepare();
    // Runs the query up to its first row and makes one value per column. True
    // also for an empty result (Eof is then true). Raises "Invalid resultset in
    // \"%s\"" for a statement without result columns.
    bool Open();
    // Next row; false at the end.
    bool Next();
    bool Eof() const { return fEOF; }
    bool Bof() const { return fRecNo < 0; }
    int RecNo() const { return fRecNo; }
    // Finalizes the statement, forgets the columns and the query text.
    void Close();
    // sqlite3_interrupt while a statement is prepared.
    void Abort();
    // Runs a data-changing text through this object's statement; rows changed.
    int Execute();
    int Execute(const QString &aSQL);

    int FieldCount() const { return static_cast<int>(fFields.size()); }
    TSQLite3Value &GetField(int aIndex) const;
    TSQLite3Value &Fields(int aIndex) const { return GetField(aIndex); }
    // Without regard to case; raises std::runtime_error "Field \"%s\" not found".
    TSQLite3Value &FieldByName(const QString &aFieldname) const;
    // As FieldByName, but null when there is none.
    TSQLite3Value *FindField(const QString &aFieldname) const;

protected:
    void ReleaseStatement() noexcept override;

private:
    bool Step(bool aEndValue);

    std::vector<std::unique_ptr<TSQLite3Value>> fFields;
    QString fSQL;
    QVariantList fParams;
    int fRecNo = -1;
    bool fEOF = true;
};
