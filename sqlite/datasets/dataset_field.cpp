/*
 * Implements the field of an in-memory dataset. A TField keeps a column's definition and display
 * settings, while its value lives in the owning TMemDataset. The field reads that value through
 * CurrentValue and StoredCurrentValue, and writes it through FieldSet after Convert has turned the
 * input into a qint64, double or QString. Display setters notify the dataset so views repaint.
 * Numbers are read from text with a comma or point, and doubles are written as text with a comma.
 */
#include "datasets/dataset_field.h"

#include "datasets/mem_dataset.h"

#include <cmath>

namespace SQLite3Datasets {

EDatabaseError::EDatabaseError(const QString &aMessage)
    : std::runtime_error(aMessage.toStdString()), fMessage(aMessage) {}

namespace {

// A text field of size 0 or less falls back to 20 characters, while a ftWideString of size 255
// gets width 255.
int DefaultDisplayWidth(TFieldType aType, int aSize) {
    switch (aType) {
    case ftString:
    case ftWideString:
        return aSize > 0 ? aSize : 20;
    case ftInteger:
        return 11;
    case ftLargeint:
        return 15;
    default:
        return 10;
    }
}

} // namespace

TField::TField(TMemDataset &aDataSet, const QString &aFieldName, TFieldType aType, int aSize, int aFieldNo)
    : fDataSet(aDataSet), fFieldName(aFieldName), fDataType(aType), fSize(aSize), fFieldNo(aFieldNo),
      fDisplayWidth(DefaultDisplayWidth(aType, aSize)) {}

// Linear search by address, because the position changes when fields move; -1 when the field is
// not in its dataset's list.
int TField::Index() const {
    for (int i = 0; i < fDataSet.FieldCount(); ++i)
        if (&fDataSet.Fields(i) == this)
            return i;
    return -1;
}

void TField::SetIndex(int aIndex) {
    fDataSet.MoveField(*this, aIndex);
}

void TField::SetDisplayLabel(const QString &aLabel) {
    fDisplayLabel = aLabel;
    fDataSet.FieldDisplayChanged(*this);
}

void TField::SetDisplayWidth(int aWidth) {
    fDisplayWidth = aWidth;
    fDataSet.FieldDisplayChanged(*this);
}

void TField::SetVisible(bool aVisible) {
    if (fVisible == aVisible)
        return;
    // Runs inside ChangeLayout so the visible-column list is rebuilt within a model reset; the
    // early return avoids a reset when nothing changes.
    fDataSet.ChangeLayout([&] { fVisible = aVisible; });
}

void TField::SetOnGetText(TFieldGetTextEvent aEvent) {
    fOnGetText = std::move(aEvent);
    fDataSet.FieldDisplayChanged(*this);
}

QVariant TField::Value() const {
    return fDataSet.CurrentValue(*this);
}

QVariant TField::OldValue() const {
    return fDataSet.StoredCurrentValue(*this);
}

qint64 TField::AsInteger() const {
    const QVariant value = Value();
    if (!value.isValid())
        return 0;
    // A double is cut toward zero: 2.7 gives 2 and -2.7 gives -2.
    if (value.typeId() == QMetaType::Double)
        return static_cast<qint64>(std::trunc(value.toDouble()));
    return value.toLongLong();
}

double TField::AsFloat() const {
    const QVariant value = Value();
    if (value.typeId() == QMetaType::QString) {
        // A text field may hold a number with the German decimal comma.
        QString text = value.toString().trimmed();
        // For example, ' 3,5 ' gives 3.5; a text that is no number gives 0.0, as the ok flag is
        // not read here.
        return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }
    return value.toDouble();
}

QString TField::AsString() const {
    return ValueText(Value());
}

QString TField::DisplayText() const {
    return fOnGetText ? fOnGetText(*this, true) : AsString();
}

void TField::SetValue(const QVariant &aValue) {
    fDataSet.FieldSet(*this, Convert(aValue));
}

QVariant TField::Convert(const QVariant &aValue) const {
    if (!aValue.isValid() || aValue.isNull())
        return {};
    const bool isText = aValue.typeId() == QMetaType::QString;
    if (IsIntegerField()) {
        if (!isText)
            return aValue.typeId() == QMetaType::Double
                       ? QVariant(static_cast<qint64>(std::trunc(aValue.toDouble())))
                       : QVariant(aValue.toLongLong());
        const QString text = aValue.toString().trimmed();
        // A blank text means NULL for a number field rather than an error.
        if (text.isEmpty())
            return {};
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
        return QVariant(number);
    }
    if (IsFloatField()) {
        if (!isText)
            return QVariant(aValue.toDouble());
        QString text = aValue.toString().trimmed();
        if (text.isEmpty())
            return {};
        // Texts come with the German decimal comma as well as with a point.
        bool ok = false;
        // '1,25' becomes '1.25' and 1.25; '1,2,3' becomes '1.2.3', fails and raises with the
        // original text.
        const double number = text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw EDatabaseError(
                QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(aValue.toString()));
        return QVariant(number);
    }
    // A double stored into a text field takes its shown form, so 2.5 becomes '2,5'.
    if (aValue.typeId() == QMetaType::Double)
        return QVariant(ValueText(aValue));
    return QVariant(aValue.toString());
}

QString TField::ValueText(const QVariant &aValue) {
    if (!aValue.isValid())
        return {};
    if (aValue.typeId() == QMetaType::Double) {
        // Numbers shown to the user carry the German decimal comma.
        QString text = QString::number(aValue.toDouble(), 'g', 15);
        text.replace(QLatin1Char('.'), QLatin1Char(','));
        return text;
    }
    return aValue.toString();
}

} // namespace SQLite3Datasets
