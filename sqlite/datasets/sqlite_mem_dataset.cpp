/*
 * Loads a query or a whole table into memory and, when the text is a bare table name and a key
 * field is given, writes posted inserts, edits and deletes back to that table. The write-back
 * overrides build SQL from quoted table and column names with one "?" per value and run it through
 * RunWrite, which binds the values in order and returns the rows changed. Update and insert send
 * only the fields of ChangedFields; the key's old value selects the row, and an insert stores the
 * new row identifier as the key.
 */
#include "datasets/sqlite_mem_dataset.h"

#include "connection/sqlite3_database.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

using SQLite3Datasets::EDatabaseError;
using SQLite3Datasets::TField;

namespace {

QString QuoteName(const QString &aName) {
    return TSQLite3CustomObj::QuoteName(aName);
}

} // namespace

namespace {

const QString cRecordNotFound = QStringLiteral("Datensatz nicht gefunden");

} // namespace

// Only this constructor sets fUsePrepared to true; the loading constructor keeps the member's
// default of false.
TSQLiteMemDataset::TSQLiteMemDataset(QObject *aOwner) : TMemDataset(aOwner), fUsePrepared(true) {}

TSQLiteMemDataset::TSQLiteMemDataset(QObject *aOwner, TSQLite3Database &aDatabase, const QString &aSQL,
                                     const QString &aKeyField)
    : TMemDataset(aOwner), fDatabase(&aDatabase) {
    const QString text = TSQLite3CustomObj::TrimText(aSQL);
    QString query = text;
    // For example "t" or "[Order Lines]" counts as a table and is read with SELECT * FROM and the
    // quoted name; "SELECT a FROM t" has blanks and runs as given, without write-back.
    if (IsTableName(text)) {
        fTablename = text;
        fKeyField = aKeyField;
        query = QStringLiteral("SELECT * FROM ") + TSQLite3CustomObj::QuoteName(text);
    }
    TSQLite3Resultset result(aDatabase, query);
    result.Open();
    DefineFields(result);
    BeginLoad();
    for (; !result.Eof(); result.Next())
        AppendLoadedRecord(ReadRow(result));
    EndLoad();
}

TSQLiteMemDataset::~TSQLiteMemDataset() = default;

bool TSQLiteMemDataset::IsTableName(const QString &aText) {
    if (aText.startsWith(QLatin1Char('[')) && aText.endsWith(QLatin1Char(']')))
        return true;
    for (QChar c : aText)
        if (c.isSpace())
            return false;
    return true;
}

bool TSQLiteMemDataset::WritesBack() const {
    return fDatabase && !fTablename.isEmpty() && !fKeyField.isEmpty();
}

TField &TSQLiteMemDataset::Key() const {
    return FieldByName(fKeyField);
}

int TSQLiteMemDataset::RunWrite(const QString &aSQL, const QList<QVariant> &aValues) {
    TSQLite3Command command(*fDatabase);
    command.Prepare(aSQL);
    for (int i = 0; i < aValues.size(); ++i) {
        const QVariant &value = aValues.at(i);
        // Parameters are taken by 0-based position: an invalid value is cleared, a LongLong is
        // bound as integer, a Double as double, and every other type as its toString text.
        TSQLite3Value &param = command.GetParam(i);
        if (!value.isValid())
            param.Clear();
        else if (value.typeId() == QMetaType::LongLong)
            param.SetAsInteger(value.toLongLong());
        else if (value.typeId() == QMetaType::Double)
            param.SetAsDouble(value.toDouble());
        else
            param.SetAsString(value.toString());
    }
    command.Execute();
    // Rows of this statement alone: a trigger writing elsewhere must not make a
    // found row look missing (or a missing one look found).
    return fDatabase->Changes();
}

void TSQLiteMemDataset::WriteUpdate() {
    if (!WritesBack())
        return;
    const TField &key = Key();
    QStringList assignments;
    QList<QVariant> values;
    for (TField *field : ChangedFields()) {
        // The key selects the row and is never changed by an edit.
        if (field == &key) {
            // An edited key is put back to its old value without tracking, so memory keeps the key
            // by which the row is found.
            SetPendingValue(key, key.OldValue(), false);
            continue;
        }
        assignments.append(QuoteName(field->FieldName()) + QStringLiteral(" = ?"));
        values.append(field->Value());
    }
    if (assignments.isEmpty())
        return;
    // The old key goes last to fill the "?" of the WHERE clause: with Name and City changed,
    // UPDATE t SET Name = ?, City = ? WHERE (Id = ?) gets [Name, City, old Id].
    values.append(key.OldValue());
    const QString sql = QStringLiteral("UPDATE ") + QuoteName(fTablename) + QStringLiteral(" SET ") +
                        assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE (") +
                        QuoteName(fKeyField) + QStringLiteral(" = ?)");
    // Any count other than one throws, and Post then leaves memory and the edit state as they
    // were.
    if (RunWrite(sql, values) != 1)
        throw EDatabaseError(cRecordNotFound);
}

void TSQLiteMemDataset::WriteInsert() {
    if (!WritesBack())
        return;
    const TField &key = Key();
    QStringList columns;
    QStringList marks;
    QList<QVariant> values;
    for (TField *field : ChangedFields()) {
        if (field->FieldName() == fKeyField)
            continue;
        columns.append(QuoteName(field->FieldName()));
        marks.append(QStringLiteral("?"));
        values.append(field->Value());
    }
    const QString sql = QStringLiteral("INSERT INTO ") + QuoteName(fTablename) +
                        (columns.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                           : QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                                                 QStringLiteral(") VALUES (") +
                                                 marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    if (RunWrite(sql, values) != 1)
        throw EDatabaseError(cRecordNotFound);
    // The new row's identifier is a change of the key, so later edits find the row by it.
    SetPendingValue(key, key.Convert(QVariant(fDatabase->LastInsertRowID())), true);
}

void TSQLiteMemDataset::WriteDelete() {
    if (!WritesBack())
        return;
    RunWrite(QStringLiteral("DELETE FROM ") + QuoteName(fTablename) + QStringLiteral(" WHERE (") +
                 QuoteName(fKeyField) + QStringLiteral(" = ?)"),
             {Key().Value()});
}
