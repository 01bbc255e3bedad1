#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class TSQLite3Command;

// The values one record gives the parameters of the insert, in the order of
// the statement, as the record's preparation builds them. They read back the
// way bound parameters do, so the preparation can work on them before any of
// them reaches SQLite, on whichever thread reads the source.
class TImportRowValues {
public:
    enum class TKind : quint8 { Null, Integer, Float, Text };

    // One value per parameter of aCommand, each named after its parameter.
    explicit TImportRowValues(const TSQLite3Command &aCommand);

    int Count() const { return static_cast<int>(fValues.size()); }
    const QString &Name(int aIndex) const { return fNames[std::size_t(aIndex)]; }
    TKind Kind(int aIndex) const { return fValues[std::size_t(aIndex)].kind; }
    qint64 Integer(int aIndex) const { return fValues[std::size_t(aIndex)].integer; }
    double Float(int aIndex) const { return fValues[std::size_t(aIndex)].real; }
    // The text of a text value (shared, not copied).
    const QString &Text(int aIndex) const { return fValues[std::size_t(aIndex)].text; }

    void SetAsInteger(int aIndex, qint64 aValue);
    void SetAsDouble(int aIndex, double aValue);
    void SetAsString(int aIndex, const QString &aValue);
    void SetAsString(int aIndex, QString &&aValue);
    // As a bound parameter answers: NULL reads as 0 or empty text, a number as
    // its text, a text as its whole number.
    QString AsString(int aIndex) const;
    qint64 AsInteger(int aIndex) const;

    // The counters of empty fields (TVetapImportInfo::IncEmptyField) that
    // this record adds to, as bits by counter number.
    void AddEmptyField(int aCounter) { fEmptyFields |= 1u << aCounter; }
    quint32 EmptyFields() const { return fEmptyFields; }

    // Every value back to NULL and every shared text let go, so that the
    // source may refill its buffers without copying them.
    void Clear();

private:
    struct TValue {
        TKind kind = TKind::Null;
        qint64 integer = 0;
        double real = 0;
        QString text;
    };
    std::vector<QString> fNames;
    std::vector<TValue> fValues;
    quint32 fEmptyFields = 0;
};
