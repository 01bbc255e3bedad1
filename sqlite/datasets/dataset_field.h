#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace SQLite3Datasets {

class TMemDataset;

// Field types of the in-memory datasets. The adapters use ftWideString (texts
// of declared size 255, held whole), ftLargeint (64-bit) and ftExtended.
enum TFieldType { ftUnknown, ftString, ftWideString, ftInteger, ftLargeint, ftFloat, ftExtended };

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The dataset failures ("Datensatz nicht gefunden" and the like).
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString &aMessage);
    QString Message() const { return fMessage; }

private:
    QString fMessage;
};

// One column of a dataset: its definition, how it is shown, and access to its
// value in the current record (or in the pending edit).
class TField {
public:
    // aDisplayText: true for the text shown in a grid, false for the editing text.
    using TFieldGetTextEvent = std::function<QString(const TField &aSender, bool aDisplayText)>;

    TField(TMemDataset &aDataSet, const QString &aFieldName, TFieldType aType, int aSize, int aFieldNo);

    TMemDataset &DataSet() const { return fDataSet; }
    QString FieldName() const { return fFieldName; }
    TFieldType DataType() const { return fDataType; }
    // The declared size of a text field (255); texts are held whole regardless.
    int Size() const { return fSize; }
    // The value's slot in the record; fixed for the field's life.
    int FieldNo() const { return fFieldNo; }
    // Position in the dataset's field order; SetIndex moves the field.
    int Index() const;
    void SetIndex(int aIndex);
    // The result column the field was loaded from (-1 for a field added by hand).
    int SourceColumn() const { return fSourceColumn; }
    void SetSourceColumn(int aColumn) { fSourceColumn = aColumn; }

    bool IsTextField() const { return fDataType == ftString || fDataType == ftWideString; }
    bool IsIntegerField() const { return fDataType == ftInteger || fDataType == ftLargeint; }
    bool IsFloatField() const { return fDataType == ftFloat || fDataType == ftExtended; }

    // The label defaults to the field name.
    QString DisplayLabel() const { return fDisplayLabel.isEmpty() ? fFieldName : fDisplayLabel; }
    void SetDisplayLabel(const QString &aLabel);
    // In characters.
    int DisplayWidth() const { return fDisplayWidth; }
    void SetDisplayWidth(int aWidth);
    bool Visible() const { return fVisible; }
    void SetVisible(bool aVisible);
    const TFieldGetTextEvent &OnGetText() const { return fOnGetText; }
    void SetOnGetText(TFieldGetTextEvent aEvent);

    // The value in the current record: an invalid QVariant for NULL, else a
    // qint64, a double or a QString by the field's type.
    QVariant Value() const;
    // The value before the pending edit (the stored one).
    QVariant OldValue() const;
    bool IsNull() const { return !Value().isValid(); }
    // NULL reads as 0, 0.0 or an empty text.
    qint64 AsInteger() const;
    double AsFloat() const;
    QString AsString() const;
    // The shown text: OnGetText(display) when assigned, else AsString.
    QString DisplayText() const;

    // Setters need the dataset in edit or insert state; the value is converted
    // to the field's type (a text that is no number raises EDatabaseError).
    void SetValue(const QVariant &aValue);
    void SetAsInteger(qint64 aValue) { SetValue(QVariant(aValue)); }
    void SetAsFloat(double aValue) { SetValue(QVariant(aValue)); }
    void SetAsString(const QString &aValue) { SetValue(QVariant(aValue)); }
    void Clear() { SetValue(QVariant()); }

    // aValue converted to this field's type (invalid stays invalid).
    QVariant Convert(const QVariant &aValue) const;
    // A stored value as text (no display handler).
    static QString ValueText(const QVariant &aValue);

private:
    friend class TMemDataset;

    TMemDataset &fDataSet;
    QString fFieldName;
    TFieldType fDataType;
    int fSize;
    int fFieldNo;
    int fSourceColumn = -1;
    QString fDisplayLabel;
    int fDisplayWidth;
    bool fVisible = true;
    TFieldGetTextEvent fOnGetText;
};

} // namespace SQLite3Datasets
