#pragma once

#include "streams/field_type.h"

#include <QString>

#include <vector>

class TADEDatabase;

// One column of a query result.
struct TADEColumn {
    QString Name;
    TFieldType DataType = ftWideString;
    int Size = 0;
    bool Required = false;
};

// The rows of one query, one current row at a time. Values are text as the
// field layer reads them: decimal comma, dates as dd.mm.yyyy, NULL empty.
class TADEDataset {
public:
    TADEDataset() = default;
    TADEDataset(const TADEDataset &) = delete;
    TADEDataset &operator=(const TADEDataset &) = delete;
    virtual ~TADEDataset() = default;

    int FieldCount() const { return static_cast<int>(fColumns.size()); }
    const TADEColumn &Column(int aField) const { return fColumns.at(size_t(aField)); }
    // The column of that name in any case, -1 when none.
    int FindColumn(const QString &aName) const;
    // The current row's value; empty when there is no current row.
    const QString &Value(int aField) const { return fValues.at(size_t(aField)); }

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prev() = 0;
    virtual void Last() = 0;
    virtual bool Bof() const = 0;
    virtual bool Eof() const = 0;

    // Called by a database that goes away while this result is open: the
    // result lets go of the connection's handles and reads nothing more.
    virtual void Detach() {}

protected:
    void AddColumn(TADEColumn aColumn);
    std::vector<TADEColumn> fColumns;
    std::vector<QString> fValues;
};

// A result read completely into memory; moves both ways.
class TADEBufferedDataset : public TADEDataset {
public:
    using TADEDataset::AddColumn;
    void AppendRow(std::vector<QString> &&aValues);
    int RowCount() const { return static_cast<int>(fRows.size()); }

    void First() override;
    void Next() override;
    void Prev() override;
    void Last() override;
    bool Bof() const override { return fBof; }
    bool Eof() const override { return fEof; }

private:
    void Load();
    std::vector<std::vector<QString>> fRows;
    int fPos = 0;
    bool fBof = true;
    bool fEof = true;
};

// How a driver's text of a column becomes the field layer's text: "3.25"
// gives "3,25", "2024-05-17" gives "17.05.2024", a zero date gives "".
// Changes aValue in place.
void ToFieldText(TFieldType aType, QString &aValue);

// The refusal of Prev and Last on a result read in one pass.
[[noreturn]] void RaiseForwardOnly();
