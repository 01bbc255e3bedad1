#pragma once

#include "connection/sqlite3_custom_obj.h"

#include <QVariant>

#include <bit>

struct sqlite3_stmt;
struct TSQLiteApi;
class TSQLite3Resultset;

// A value bound where it lies: SQLite reads a text in place, so it must stay
// unchanged until the statement has run.
struct TSQLite3StaticValue {
    enum class TKind : quint8 { Null, Integer, Float, Text };
    TKind kind = TKind::Null;
    qint32 length = 0; // a text's characters
    union {
        qint64 integer = 0;
        double real;
        const char16_t *text;
    };
};

enum TSQLite3FieldType { sftUnknown, sftInteger, sftFloat, sftString, sftBlob };

// One result column of the current row (owner: a result set) or one parameter
// (owner: a command). Reads and binds through the owner's statement, so it is
// valid only while its owner is.
class TSQLite3Value : public TSQLite3CustomObj {
public:
    // aIndex: column position from 0, or parameter number from 1.
    TSQLite3Value(TSQLite3CustomObj &aOwner, const QString &aName, int aIndex, bool aIsParam);

    TSQLite3Database *GetDatabase() const override;
    void *GetHandle() const override { return nullptr; }

    QString Fieldname() const { return fFieldname; }
    int Index() const { return fIndex; }
    bool IsParam() const { return fIsParam; }

    // The declared type of the column (empty for an expression or a parameter).
    QString FieldTypeAsString() const;
    // By the beginning of the declared type (INT, BLOB, FLOAT, NVARCHAR,
    // VARCHAR); without one, by the storage class of the current value.
    TSQLite3FieldType FieldType() const;
    // The storage class of the current value (SQLITE_INTEGER ... SQLITE_NULL).
    int ColumnType() const;

    // A parameter answers its bound value while one is set; a column its value
    // in the current row. NULL reads as 0, 0.0 or an empty text; texts whole.
    qint64 AsInteger() const;
    double AsDouble() const;
    QString AsString() const;
    // A column's text as AsString gives it, read in place from SQLite's own
    // buffer without a copy: valid until the next row or the next read of
    // this column.
    QStringView AsStringView() const;
    // Null for NULL, sftUnknown and sftBlob; else the typed value.
    QVariant Value() const;
    // A column: its value is NULL. A parameter: nothing (or NULL) is bound.
    bool IsNull() const;

    // Binding (parameters): raises on a bind failure. Texts are bound whole.
    void SetAsInteger(qint64 aValue);
    void SetAsDouble(double aValue);
    void SetAsString(const QString &aValue);
    // By FieldType: integers and floats as such, everything else as text; an
    // invalid or null variant binds NULL.
    void SetValue(const QVariant &aValue);
    // Binds NULL.
    virtual void Clear();
    // Forgets the bound value once the statement's bindings were all cleared
    // at once; binds nothing itself.
    void Forget() noexcept;
    // Remember a value that the command bound itself, to read it back.
    void NoteInteger(qint64 aValue) noexcept {
        fText.clear();
        fBound = TBound::Integer;
        fInteger = aValue;
    }
    void NoteFloat(double aValue) noexcept {
        fText.clear();
        fBound = TBound::Float;
        fFloat = aValue;
    }
    // The characters are the caller's and must outlive the binding.
    void NoteStaticText(const char16_t *aText, qsizetype aLength) noexcept {
        fText.clear();
        fBound = TBound::StaticText;
        fStaticText = aText;
        fStaticLength = aLength;
    }
    void NoteUnknown() noexcept {
        fText.clear();
        fBound = TBound::Unknown;
    }
    // True when binding aValue again would change nothing: NULL, the same
    // number, or an empty text at aEmpty (never a text of the caller's, whose
    // memory may hold other characters by now).
    bool HoldsUnchanged(const TSQLite3StaticValue &aValue, const char16_t *aEmpty) const noexcept {
        switch (aValue.kind) {
        case TSQLite3StaticValue::TKind::Null:
            return fBound == TBound::None;
        case TSQLite3StaticValue::TKind::Integer:
            return fBound == TBound::Integer && fInteger == aValue.integer;
        case TSQLite3StaticValue::TKind::Float:
            return fBound == TBound::Float &&
                   std::bit_cast<quint64>(fFloat) == std::bit_cast<quint64>(aValue.real);
        case TSQLite3StaticValue::TKind::Text:
            return aValue.length == 0 && fBound == TBound::StaticText && fStaticText == aEmpty;
        }
        return false;
    }

private:
    sqlite3_stmt *OwnerStatement() const;
    // The statement to bind to; raises when the owner has none.
    sqlite3_stmt *BindTarget() const;
    const TSQLiteApi &Api() const;
    bool HasRow() const;
    // A parameter's bound value as a variant (invalid when none).
    QVariant BoundValue() const;

    TSQLite3CustomObj &fOwner;
    // The owner when it is a result set (a column value), else null.
    const TSQLite3Resultset *fResultset;
    QString fFieldname;
    int fIndex;
    bool fIsParam;
    // A parameter's bound value, kept to be read back.
    // Unknown: a bind failed, so what SQLite holds is not known.
    enum class TBound : quint8 { None, Integer, Float, Text, StaticText, Unknown };
    TBound fBound = TBound::None;
    qint64 fInteger = 0;
    double fFloat = 0;
    // The text bound to a parameter; SQLite reads it in place until the next bind.
    QString fText;
    // A text bound in place that the caller keeps.
    const char16_t *fStaticText = nullptr;
    qsizetype fStaticLength = 0;
};
