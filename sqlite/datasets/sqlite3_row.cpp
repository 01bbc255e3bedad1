/*
 * Streams a query's rows through a one-record dataset: the constructor opens the resultset with
 * its parameters and defines fields from its columns, and LoadRow copies the query's current row
 * into record 0, appending it the first time and replacing it afterwards.
 */
#include "datasets/sqlite3_row.h"

#include "connection/sqlite3_custom_obj.h"
#include "statements/sqlite3_resultset.h"

TSQLite3Row::TSQLite3Row(QObject *aOwner, TSQLite3Database &aDatabase, const QString &aSQL,
                         const QVariantList &aParams)
    : TMemDataset(aOwner), fDatabase(&aDatabase),
      fRecordset(std::make_unique<TSQLite3Resultset>(aDatabase, TSQLite3CustomObj::TrimText(aSQL))) {
    fRecordset->SetParams(aParams);
    fRecordset->Open();
    DefineFields(*fRecordset);
    LoadRow();
}

TSQLite3Row::~TSQLite3Row() = default;

bool TSQLite3Row::LoadRow() {
    // Reached only when the query is already at its end, as for an empty result at construction;
    // the table is then emptied.
    if (fRecordset->Eof()) {
        EmptyTable();
        return false;
    }
    BeginLoad();
    if (StoredRecordCount() == 0)
        AppendLoadedRecord(ReadRow(*fRecordset));
    else
        ReplaceLoadedRecord(0, ReadRow(*fRecordset));
    EndLoad();
    return true;
}

bool TSQLite3Row::NextRow() {
    if (fRecordset->Eof() || !fRecordset->Next())
        return false;
    return LoadRow();
}

bool TSQLite3Row::SkipRow() {
    return !fRecordset->Eof() && fRecordset->Next();
}
