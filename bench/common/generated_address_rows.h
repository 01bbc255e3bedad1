#pragma once

// The synthetic German address list as a dataset cursor, the way the export's
// row view walks a query. Needs Qt Core and the exchange library, so only
// folders linking them include it.

#include "german_address_generator.h"
#include "streams/exchange_dataset.h"

#include <array>
#include <cstdint>
#include <vector>

class TGeneratedAddressRows : public IExchangeDataset {
public:
    static constexpr int kColumns = 11;

    // aDistinct generated rows, cycled for longer walks; aNumberColumn (if
    // any) is reported as an integer column.
    explicit TGeneratedAddressRows(int aDistinct, int aNumberColumn = -1) : fNumberColumn(aNumberColumn) {
        vetak::bench::GermanAddressGenerator generator;
        fRows.reserve(size_t(aDistinct));
        for (int i = 0; i < aDistinct; ++i) {
            const vetak::bench::GermanAddress a = generator.Next();
            const std::string *values[kColumns] = {&a.salutation, &a.firstName, &a.lastName, &a.company,
                                                   &a.street,     &a.houseNo,   &a.zip,      &a.city,
                                                   &a.country,    &a.phone,     &a.email};
            std::array<QString, kColumns> row;
            for (int c = 0; c < kColumns; ++c)
                row[size_t(c)] = QString::fromStdString(*values[c]);
            fRows.push_back(std::move(row));
        }
    }

    // The next walk stops after aCount rows.
    void First(std::int64_t aCount) {
        fRecord = 0;
        fCount = aCount;
    }

    int FieldCount() const override { return kColumns; }
    QString FieldName(int aField) const override { return QStringLiteral("F%1").arg(aField); }
    QString FieldDisplayLabel(int aField) const override { return FieldName(aField); }
    int FieldDisplayWidth(int) const override { return 20; }
    bool FieldVisible(int) const override { return true; }
    TDatasetFieldKind FieldKind(int aField) const override {
        return aField == fNumberColumn ? TDatasetFieldKind::Integer : TDatasetFieldKind::Text;
    }
    bool IsEmpty() const override { return fRows.empty(); }
    bool Eof() const override { return fRecord >= fCount; }
    void Next() override { ++fRecord; }
    qint64 FieldAsLargeInt(int aField) const override { return FieldAsString(aField).toLongLong(); }
    double FieldAsFloat(int aField) const override { return FieldAsString(aField).toDouble(); }
    QString FieldAsString(int aField) const override {
        return fRows[size_t(fRecord % std::int64_t(fRows.size()))][size_t(aField)];
    }
    QString FieldDisplayText(int aField) const override { return FieldAsString(aField); }

private:
    std::vector<std::array<QString, kColumns>> fRows;
    int fNumberColumn;
    std::int64_t fRecord = 0;
    std::int64_t fCount = 0;
};
