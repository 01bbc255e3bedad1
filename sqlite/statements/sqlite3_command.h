#pragma once

#include "statements/sqlite3_statement_obj.h"
#include "statements/sqlite3_value.h"

#include <QVariantList>

#include <cstdint>
#include <initializer_list>

#include <memory>
#include <vector>

// A statement prepared once and executed many times with bound parameters.
class TSQLite3Command : public TSQLite3StatementObj {
public:
    explicit TSQLite3Command(TSQLite3Database &aDatabase);
    ~TSQLite3Command() override;

    // Prepares the (first) statement and makes one value per parameter: named
    // after the parameter without a leading ":", "?" or "@" ("$" stays), or
    // "P<n>" for an anonymous one.
    bool Prepare(const QString &aSQL);
    bool Prepared() const { return static_cast<bool>(fStatement); }

    int ParamCount() const { return static_cast<int>(fParams.size()); }
    // Without regard to case; null when there is none.
    TSQLite3Value *ParamByName(const QString &aName) const;
    TSQLite3Value &GetParam(int aIndex) const;
    TSQLite3Value &Params(int aIndex) const { return GetParam(aIndex); }

    // Binds aCount values to the parameters from index aFirst (from 0) on, in
    // one pass for rows of many values; raises on a bind failure.
    void BindStatic(int aFirst, const TSQLite3StaticValue *aValues, int aCount);

    // Steps once (a returned row is a failure), returns the rows changed, then
    // resets the statement and sets every parameter to NULL.
    int Execute();
    // The same, but the parameters keep their values: for a caller that binds
    // every parameter before each execution, so clearing them is work
    // wasted. A text bound in place stays bound, though not read, after its
    // characters are gone.
    int ExecuteKeepingParams();
    // Binds integers (qint32/qint64 and the like) and floats by position, leaves
    // a parameter with any other kind of value unchanged, then Execute.
    int Execute(const QVariantList &aValues);
    // For many rows inside one transaction: binds the integers by position,
    // steps once and resets, without the command callbacks or the count of
    // changes. The parameters' values are left untouched.
    void ExecuteIntegers(std::initializer_list<std::int64_t> aValues);

private:
    int Step(bool aClearParams);

    std::vector<std::unique_ptr<TSQLite3Value>> fParams;
};
