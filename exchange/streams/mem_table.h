#pragma once

#include "streams/field_type.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// A small in-memory table of text values with field definitions: what the
// preview of an import source is read into and shown from.
class TMemTable : public QAbstractTableModel {
public:
    struct TField {
        QString Name;
        TFieldType DataType = ftWideString;
        int Size = 0;
        bool Required = false;
        int DisplayWidth = 0;
    };

    explicit TMemTable(QObject *aParent = nullptr) : QAbstractTableModel(aParent) {}

    void AddFieldDef(const QString &aName, TFieldType aType, int aSize, bool aRequired = false);
    int FieldCount() const { return static_cast<int>(fFields.size()); }
    TField &Field(int aIndex) { return fFields.at(size_t(aIndex)); }
    const TField &Field(int aIndex) const { return fFields.at(size_t(aIndex)); }

    // Appends a row of values (missing ones empty, surplus ones dropped).
    void AppendRow(const QStringList &aValues);
    int RecordCount() const { return static_cast<int>(fRows.size()); }
    const QString &Value(int aRow, int aField) const { return fRows.at(size_t(aRow)).at(aField); }

    int rowCount(const QModelIndex &aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation,
                        int aRole = Qt::DisplayRole) const override;

private:
    std::vector<TField> fFields;
    std::vector<QStringList> fRows;
};
