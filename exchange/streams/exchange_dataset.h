#pragma once

// What the exchange framework reads from a dataset: the report pages and the
// export streams. The store's datasets (a QAbstractTableModel with fields and
// a cursor) implement it, so this library stays free of the store.

#include <QString>
#include <QStringView>
#include <QtGlobal>

enum class TDatasetFieldKind {
    Integer, // smallint, integer, word, Boolean, autoincrement, large integer, ...
    Float,   // float, currency, extended, single
    Text,    // everything else
};

class IExchangeDataset {
public:
    virtual ~IExchangeDataset() = default;

    virtual int FieldCount() const = 0;
    virtual QString FieldName(int aField) const = 0;
    virtual QString FieldDisplayLabel(int aField) const = 0;
    virtual int FieldDisplayWidth(int aField) const = 0;
    virtual bool FieldVisible(int aField) const = 0;
    virtual TDatasetFieldKind FieldKind(int aField) const = 0;
    // The kind of the current record's value, which may differ from its
    // field's: a number column can hold a text and a text column a number.
    // The values below read by it.
    virtual TDatasetFieldKind ValueKind(int aField) const { return FieldKind(aField); }

    // True when the dataset holds no record at all, wherever its cursor stands.
    virtual bool IsEmpty() const = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;

    // Values of the current record.
    virtual qint64 FieldAsLargeInt(int aField) const = 0;
    virtual double FieldAsFloat(int aField) const = 0;
    // The value as text, formatted for its type only (no display handler).
    virtual QString FieldAsString(int aField) const = 0;
    // The text a user sees, after the field's display-text handler.
    virtual QString FieldDisplayText(int aField) const = 0;
    // FieldAsString's text for the export streams, which read every value of
    // every row: a dataset that can answer without making a string overrides
    // it. The view lasts until the next read or Next; aBuffer may hold it.
    virtual QStringView FieldText(int aField, QString &aBuffer) const {
        aBuffer = FieldAsString(aField);
        return aBuffer;
    }
};
