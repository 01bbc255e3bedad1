// Phone keys made again by today's rule in a project imported earlier.

#include "project/dedup_database.h"

#include "connection/sqlite3_exception.h"
#include "connection/sqlite_text_function.h"
#include "connection/sqlite_transaction.h"
#include "import/address_normalisation.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"

namespace {

// The key of an address's country and phone parts as stored.
bool PhoneKey(void *, const QStringView *aArgs, QString &aKey) {
    const auto clean = [](QStringView aText) { return CleanFieldText(aText.toString()); };
    aKey = AddressPhoneKey(clean(aArgs[0]), clean(aArgs[1]), clean(aArgs[2]), clean(aArgs[3]));
    return true;
}

} // namespace

bool TDedupDatabase::PhoneKeysOutdated() const {
    return fState && fState->GetValueAsInteger(sidPhoneKeyRule) < cPhoneKeyRule;
}

int TDedupDatabase::RenewPhoneKeys(TSQLite3Database &aDatabase) {
    // An address table made by hand may lack the phone columns: it has no keys to renew.
    QStringList present;
    aDatabase.GetFieldnames(QStringLiteral("TABLE01"), present);
    for (const char *column :
         {"_VT_COUNTRY_", "_VT_IMPCOUNTRYCODE_", "_VT_IMPAREACODE_", "_VT_IMPPHONENUMBER_", "_VT_INTPHONE_"})
        if (!present.contains(QLatin1String(column), Qt::CaseInsensitive))
            return 0;
    // One statement, so the wait dialog sees it and can stop it.
    const TSQLiteTextFunction function(aDatabase, "VT_PHONE_KEY", 4, &PhoneKey, nullptr);
    return aDatabase.Execute(QStringLiteral(
        "UPDATE TABLE01 SET _VT_INTPHONE_ = VT_PHONE_KEY(_VT_COUNTRY_, _VT_IMPCOUNTRYCODE_, "
        "_VT_IMPAREACODE_, _VT_IMPPHONENUMBER_) WHERE _VT_IMPPHONENUMBER_ <> '' AND _VT_INTPHONE_ IS NOT "
        "VT_PHONE_KEY(_VT_COUNTRY_, _VT_IMPCOUNTRYCODE_, _VT_IMPAREACODE_, _VT_IMPPHONENUMBER_)"));
}

void TDedupDatabase::RenewOutdatedPhoneKeys(const QString &aNotDone, const QString &aWaitText) {
    // Without addresses there are no keys: the import that makes the table records the rule.
    if (!PhoneKeysOutdated() || !HasTable(QStringLiteral("TABLE01")))
        return;
    try {
        TWaitDialogScope wait(*this, nullptr, aWaitText);
        TSQLiteTransaction transaction(Connection());
        RenewPhoneKeys(Connection());
        fState->SetValueAsInteger(sidPhoneKeyRule, cPhoneKeyRule);
        transaction.Commit();
    } catch (const ESQLite3Error &error) {
        if (IsInterrupt(error))
            throw EStorageFailure(
                QStringLiteral("Die Aufbereitung der Telefonnummern in der Projektdatei \"%1\" wurde "
                               "abgebrochen; %2")
                    .arg(Connection().Filename(), aNotDone));
        throw;
    }
}

void TDedupDatabase::RenewPhoneKeysOnOpening() {
    try {
        RenewOutdatedPhoneKeys(
            QStringLiteral("das Projekt wurde nicht geöffnet."),
            QStringLiteral("Die Telefonnummern des Projekts werden für die Dublettensuche aufbereitet.\n"
                           "„Abbruch“ beendet das; das Projekt wird dann nicht geöffnet."));
    } catch (const ESQLite3Error &error) {
        // A file that cannot be written opens with the keys it has, to be
        // looked at; a search renews them first or says why it cannot.
        if (StorageTroubleOf(error) != TStorageTrouble::ReadOnly)
            throw;
    }
}
