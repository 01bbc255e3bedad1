// Keys made again by today's rules in a project imported earlier.

#include "project/dedup_database.h"

#include "connection/sqlite3_exception.h"
#include "connection/sqlite_text_function.h"
#include "connection/sqlite_transaction.h"
#include "import/address_normalisation.h"
#include "project/composed_text.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"

namespace {

QString Clean(QStringView aText) {
    return CleanFieldText(aText.toString());
}

// The key of an address's country and phone parts as stored.
bool PhoneKey(void *, const QStringView *aArgs, QString &aKey) {
    aKey = AddressPhoneKey(Clean(aArgs[0]), Clean(aArgs[1]), Clean(aArgs[2]), Clean(aArgs[3]));
    return true;
}

bool EMailKey(void *, const QStringView *aArgs, QString &aKey) {
    aKey = NormalizeEMail(Clean(aArgs[0]));
    return true;
}

bool CountryKey(void *, const QStringView *aArgs, QString &aKey) {
    aKey = CountryToCode(Clean(aArgs[0]));
    return true;
}

// True where a letter may be written decomposed, else NULL: most rows hold
// none, and they cost no text made. The joiner U+034F, no mark today, made an
// earlier rule compose the whole text: such a row is made again as well.
bool Marked(void *, const QStringView *aArgs, QString &aTrue) {
    if (!HasCombiningMark(aArgs[0]) && !aArgs[0].contains(QChar(0x034F)))
        return false;
    aTrue = QStringLiteral("1");
    return true;
}

// An address table made by hand may lack the columns of a key: it has no such keys to renew.
bool HasColumns(TSQLite3Database &aDatabase, std::initializer_list<const char *> aColumns) {
    QStringList present;
    aDatabase.GetFieldnames(QStringLiteral("TABLE01"), present);
    for (const char *column : aColumns)
        if (!present.contains(QLatin1String(column), Qt::CaseInsensitive))
            return false;
    return true;
}

const char *const kPhoneColumns = "_VT_COUNTRY_, _VT_IMPCOUNTRYCODE_, _VT_IMPAREACODE_, _VT_IMPPHONENUMBER_";

} // namespace

bool TDedupDatabase::PhoneKeysOutdated() const {
    return fState && fState->GetValueAsInteger(sidPhoneKeyRule) < cPhoneKeyRule;
}

bool TDedupDatabase::ComposedKeysOutdated() const {
    return fState && fState->GetValueAsInteger(sidComposedKeyRule) < cComposedKeyRule;
}

int TDedupDatabase::RenewPhoneKeys(TSQLite3Database &aDatabase) {
    if (!HasColumns(aDatabase, {"_VT_COUNTRY_", "_VT_IMPCOUNTRYCODE_", "_VT_IMPAREACODE_",
                                "_VT_IMPPHONENUMBER_", "_VT_INTPHONE_"}))
        return 0;
    // One statement, so the wait dialog sees it and can stop it.
    const TSQLiteTextFunction function(aDatabase, "VT_PHONE_KEY", 4, &PhoneKey, nullptr);
    return aDatabase.Execute(
        QStringLiteral("UPDATE TABLE01 SET _VT_INTPHONE_ = VT_PHONE_KEY(%1) WHERE "
                       "_VT_IMPPHONENUMBER_ <> '' AND _VT_INTPHONE_ IS NOT VT_PHONE_KEY(%1)")
            .arg(QLatin1String(kPhoneColumns)));
}

int TDedupDatabase::RenewComposedKeys(TSQLite3Database &aDatabase) {
    if (!HasColumns(aDatabase,
                    {"_VT_COUNTRY_", "_VT_INTCOUNTRY_", "_VT_IMPEMAIL_", "_VT_INTEMAIL_",
                     "_VT_IMPCOUNTRYCODE_", "_VT_IMPAREACODE_", "_VT_IMPPHONENUMBER_", "_VT_INTPHONE_"}))
        return 0;
    const TSQLiteTextFunction marked(aDatabase, "VT_MARKED", 1, &Marked, nullptr);
    const TSQLiteTextFunction eMail(aDatabase, "VT_EMAIL_KEY", 1, &EMailKey, nullptr);
    const TSQLiteTextFunction country(aDatabase, "VT_COUNTRY_KEY", 1, &CountryKey, nullptr);
    const TSQLiteTextFunction phone(aDatabase, "VT_PHONE_KEY", 4, &PhoneKey, nullptr);
    // A key is made again only from a value with a mark, as the import made
    // it: the country's code only where the import gave one (it needs a
    // street), the phone key only for a number. One statement, one scan.
    return aDatabase.Execute(
        QStringLiteral("UPDATE TABLE01 SET "
                       "_VT_INTEMAIL_ = CASE WHEN VT_MARKED(_VT_IMPEMAIL_) THEN VT_EMAIL_KEY(_VT_IMPEMAIL_) "
                       "ELSE _VT_INTEMAIL_ END, "
                       "_VT_INTCOUNTRY_ = CASE WHEN VT_MARKED(_VT_COUNTRY_) AND _VT_INTCOUNTRY_ IS NOT NULL "
                       "THEN VT_COUNTRY_KEY(_VT_COUNTRY_) ELSE _VT_INTCOUNTRY_ END, "
                       "_VT_INTPHONE_ = CASE WHEN VT_MARKED(_VT_COUNTRY_) AND _VT_IMPPHONENUMBER_ <> '' "
                       "THEN VT_PHONE_KEY(%1) ELSE _VT_INTPHONE_ END "
                       "WHERE VT_MARKED(_VT_IMPEMAIL_) OR VT_MARKED(_VT_COUNTRY_)")
            .arg(QLatin1String(kPhoneColumns)));
}

void TDedupDatabase::RenewOutdatedKeys(const QString &aNotDone, const QString &aCancelDoes) {
    const bool phone = PhoneKeysOutdated();
    const bool composed = ComposedKeysOutdated();
    // Without addresses there are no keys: the import that makes the table records the rules.
    if ((!phone && !composed) || !HasTable(QStringLiteral("TABLE01")))
        return;
    const QString keys = phone && composed ? QStringLiteral("Telefonnummern, E-Mail-Adressen und Länder")
                         : phone           ? QStringLiteral("Telefonnummern")
                                           : QStringLiteral("E-Mail-Adressen und Länder");
    try {
        TWaitDialogScope wait(
            *this, nullptr,
            aCancelDoes.isEmpty()
                ? QString()
                : QStringLiteral("Die %1 des Projekts werden für die Dublettensuche aufbereitet.\n%2")
                      .arg(keys, aCancelDoes));
        TSQLiteTransaction transaction(Connection());
        if (phone)
            RenewPhoneKeys(Connection());
        if (composed)
            RenewComposedKeys(Connection());
        const TvtStateManager::TSavepoint before = fState->Save();
        try {
            if (phone)
                fState->SetValueAsInteger(sidPhoneKeyRule, cPhoneKeyRule);
            if (composed)
                fState->SetValueAsInteger(sidComposedKeyRule, cComposedKeyRule);
            transaction.Commit();
        } catch (...) {
            // A rule recorded before the failure went with the rollback.
            fState->Restore(before);
            throw;
        }
    } catch (const ESQLite3Error &error) {
        if (IsInterrupt(error))
            throw EStorageFailure(
                QStringLiteral("Die Aufbereitung der %1 in der Projektdatei \"%2\" wurde abgebrochen; %3")
                    .arg(keys, Connection().Filename(), aNotDone));
        throw;
    }
}

void TDedupDatabase::RenewKeysOnOpening() {
    try {
        RenewOutdatedKeys(QStringLiteral("das Projekt wurde nicht geöffnet."),
                          QStringLiteral("„Abbruch“ beendet das; das Projekt wird dann nicht geöffnet."));
    } catch (const ESQLite3Error &error) {
        // A file that cannot be written opens with the keys it has, to be
        // looked at; a search renews them first or says why it cannot.
        if (StorageTroubleOf(error) != TStorageTrouble::ReadOnly)
            throw;
    }
}
