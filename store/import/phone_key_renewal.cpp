// Phone keys made again by today's rule in a project imported earlier.

#include "project/dedup_database.h"

#include "connection/sqlite3_exception.h"
#include "connection/sqlite_transaction.h"
#include "import/address_normalisation.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"
#include "statements/sqlite3_value.h"

namespace {

constexpr int cSQLiteReadOnly = 8;
constexpr int cSQLiteInterrupted = 9;

// What a key is made from, in the order read, and the key.
constexpr const char *kColumns[] = {"_VT_ID_",          "_VT_COUNTRY_",        "_VT_IMPCOUNTRYCODE_",
                                    "_VT_IMPAREACODE_", "_VT_IMPPHONENUMBER_", "_VT_INTPHONE_"};

int PrimaryCode(const ESQLite3Error &aError) {
    return aError.ErrorCode() & 0xFF;
}

} // namespace

bool TDedupDatabase::PhoneKeysOutdated() const {
    return fState && fState->GetValueAsInteger(sidPhoneKeyRule) < cPhoneKeyRule;
}

int TDedupDatabase::RenewPhoneKeys(TSQLite3Database &aDatabase) {
    // An address table made by hand may lack the phone columns: it has no keys to renew.
    QStringList present;
    aDatabase.GetFieldnames(QStringLiteral("TABLE01"), present);
    QStringList columns;
    for (const char *column : kColumns) {
        columns << QLatin1String(column);
        if (!present.contains(columns.last(), Qt::CaseInsensitive))
            return 0;
    }
    // Read in the order of the rows and written by row id: the update touches
    // no column the reading walks by.
    const std::unique_ptr<TSQLite3Resultset> rows =
        aDatabase.RunQuery(QStringLiteral("SELECT %1 FROM TABLE01 WHERE _VT_IMPPHONENUMBER_ <> ''")
                               .arg(columns.join(QStringLiteral(", "))));
    TSQLite3Command update(aDatabase);
    update.Prepare(QStringLiteral("UPDATE TABLE01 SET _VT_INTPHONE_ = ? WHERE _VT_ID_ = ?"));
    int changed = 0;
    for (; rows && !rows->Eof(); rows->Next()) {
        const QString key = AddressPhoneKey(
            CleanFieldText(rows->GetField(1).AsString()), CleanFieldText(rows->GetField(2).AsString()),
            CleanFieldText(rows->GetField(3).AsString()), CleanFieldText(rows->GetField(4).AsString()));
        if (key == rows->GetField(5).AsString())
            continue;
        update.GetParam(0).SetAsString(key);
        update.GetParam(1).SetAsInteger(rows->GetField(0).AsInteger());
        update.Execute();
        ++changed;
    }
    return changed;
}

void TDedupDatabase::RenewOutdatedPhoneKeys(const QString &aNotDone) {
    // Without addresses there are no keys: the import that makes the table records the rule.
    if (!PhoneKeysOutdated() || !HasTable(QStringLiteral("TABLE01")))
        return;
    try {
        TWaitDialogScope wait(*this);
        TSQLiteTransaction transaction(Connection());
        RenewPhoneKeys(Connection());
        fState->SetValueAsInteger(sidPhoneKeyRule, cPhoneKeyRule);
        transaction.Commit();
    } catch (const ESQLite3Error &error) {
        if (PrimaryCode(error) == cSQLiteInterrupted)
            throw EStorageFailure(
                QStringLiteral("Die Aufbereitung der Telefonnummern in der Projektdatei \"%1\" wurde "
                               "abgebrochen; %2")
                    .arg(Connection().Filename(), aNotDone));
        throw;
    }
}

void TDedupDatabase::RenewPhoneKeysOnOpening() {
    try {
        RenewOutdatedPhoneKeys(QStringLiteral("das Projekt wurde nicht geöffnet."));
    } catch (const ESQLite3Error &error) {
        // A file that cannot be written opens with the keys it has, to be
        // looked at; a search renews them first or says why it cannot.
        if (PrimaryCode(error) != cSQLiteReadOnly)
            throw;
    }
}
