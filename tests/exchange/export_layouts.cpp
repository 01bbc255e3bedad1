/*
 * Generates header rows of imagined exported address lists and scores column-mapping proposals
 * against them. Kinds() gives each column kind its spellings and the targets a proposal may name,
 * and Layouts() gives each source family its column slots with the chance that each appears.
 * ExportHeaderLists draws aPerFamily lists per family from two fixed-seed engines, so every call
 * with the same argument returns the same lists, and then appends a fixed set of owner-number
 * lists. Each THeaderColumn points at its kind, which ScoreProposals reads to count the proposal
 * for that column as right, tolerated or wrong.
 */
#include "export_layouts.h"

#include <random>
#include <string_view>

namespace {

// Target names that several kinds share, kept once so that the table and cOwnerNumber cannot drift
// apart.
constexpr const char *cCompany1 = "_VT_COMPANY1_";
constexpr const char *cLastName = "_VT_LASTNAME_";
constexpr const char *cPhone = "_VT_IMPPHONENUMBER_";
constexpr const char *cKey = "_VT_IMPORTKEY_";

// One kind with the spellings drawn for it. fSpellings must not be empty, because a spelling is
// picked by a modulo of its size. An fMore spelling replaces the drawn one in about a quarter of
// the draws.
struct TKindSpellings {
    TColumnKind fKind;
    std::vector<const char *> fSpellings;
    // Abbreviations, qualifying words and joined columns, drawn in place of
    // a spelling above by an engine of their own.
    std::vector<const char *> fMore = {};
};

// Every kind a layout below uses, with the spellings met in exported lists.
const std::vector<TKindSpellings> &Kinds() {
    // Each entry's fKind carries the kind's name, which Kind() looks up, and its targets.
    // ScoreProposals counts a proposal equal to fTarget as right and one equal to fAlso as neither
    // right nor wrong. The vector is built once and never changed, so the kind pointers held by
    // header lists stay valid for the rest of the program.
    static const std::vector<TKindSpellings> kinds{
        {{"Firma", cCompany1, nullptr},
         {"Firma", "Firmenname", "Firma 1", "Firma1", "Company", "Unternehmen"}},
        {{"Firma 2", "_VT_COMPANY2_", nullptr}, {"Firma 2", "Firma2", "Company 2", "Firmenzusatz"}},
        // An ERP's name lines: the firm or, for a private customer, the name.
        {{"Name 1", cCompany1, cLastName}, {"Name 1", "Name1", "Name"}},
        {{"Name 2", "_VT_COMPANY2_", nullptr}, {"Name 2", "Name2"}},
        {{"Name 3", "_VT_COMPANY3_", nullptr}, {"Name 3", "Name3"}},
        {{"Anrede", "_VT_SEXCODE_", nullptr}, {"Anrede", "ANREDE", "Briefanrede", "Geschlecht"}},
        {{"Titel", "_VT_TITLE_", nullptr}, {"Titel", "Title", "Akad. Titel", "Titel/Grad"}},
        {{"Vorname", "_VT_FIRSTNAME_", nullptr},
         {"Vorname", "First Name", "first_name", "Firstname", "FirstName", "Vor-Name", "VName", "Rufname"}},
        {{"Nachname", cLastName, nullptr},
         {"Nachname", "Name", "Last Name", "last_name", "Lastname", "Familienname", "Nach-Name", "Zuname"},
         {"Name/Zusatz"}},
        {{"Straße", "_VT_STREET1_", nullptr},
         {"Straße", "Strasse", "Str.", "Str", "Street", "Straße/Platz"},
         {"Straße/Zusatz"}},
        {{"Hausnummer", "_VT_HNO_", nullptr},
         {"Hausnummer", "Haus-Nr.", "Hausnr.", "Hausnr", "HNr.", "HNr", "Nr.", "Nr", "Haus Nr.", "Nr. Haus",
          "H.-Nr.", "Haus-Nr", "Street No.", "Hnr"},
         {"Hnr.", "Hs.-Nr.", "Hs.Nr.", "Hs-Nr", "Hs. Nr.", "Str.-Nr.", "Straßen-Nr.", "Hausnummer/Zusatz",
          "Hausnummer mit Zusatz", "Nr./Zusatz", "Hausnummer (ohne Zusatz)"}},
        {{"Hausnummernzusatz", nullptr, nullptr},
         {"Hausnummernzusatz", "Hausnr.-Zusatz", "Zusatz", "Nr.-Zusatz"}},
        {{"Straße und Hausnummer", "_VT_STREET1_", nullptr},
         {"Straße und Hausnummer", "Straße + Hausnummer", "Straße/Hausnr.", "Straße Nr.",
          "Strasse Hausnummer", "Anschrift", "Adresse", "Straße und Hausnr.", "Street Address"},
         {"Str./Hausnr.", "Str. Hausnr.", "Str./Hausnummer"}},
        {{"PLZ", "_VT_ZIPCODE_", nullptr},
         {"PLZ", "Postleitzahl", "Plz.", "PLZ.", "ZIP", "Zip Code", "Postal Code"}},
        // Postcode and city in one column: the postcode's target, as the
        // rule that comes first.
        {{"PLZ und Ort", "_VT_ZIPCODE_", nullptr}, {"PLZ/Ort", "PLZ/Stadt", "PLZ Wohnort", "PLZ und Ort"}},
        {{"Ort", "_VT_LOCATION1_", nullptr}, {"Ort", "Wohnort", "Stadt", "City", "Ort/Stadt"}},
        {{"Land", "_VT_COUNTRY_", nullptr}, {"Land", "Country", "Staat", "Länderkennzeichen"}},
        {{"Telefon", cPhone, nullptr},
         {"Telefon", "Tel.", "Tel", "Tel.-Nr.", "Telefonnummer", "Telefon privat", "Telefon-Nr.", "TelNr",
          "Tel-Nr", "Phone", "Rufnummer", "Telefon 1", "Tel.-Nr. privat"}},
        {{"Telefon 2", cPhone, nullptr},
         {"Telefon geschäftlich", "Tel. dienstlich", "Telefon 2", "Tel. 2", "Tel.-Nr. geschäftlich"}},
        {{"Fax", nullptr, nullptr}, {"Fax", "Fax-Nr.", "Faxnummer", "Telefax", "Fax Nr.", "FaxNr"}},
        {{"Mobil", nullptr, cPhone},
         {"Mobil", "Mobil-Nr.", "Mobilnummer", "Handy", "Handy-Nr.", "Mobiltelefon", "Mobile"}},
        {{"E-Mail", "_VT_IMPEMAIL_", nullptr},
         {"E-Mail", "Email", "E-Mail-Adresse", "Email Address", "EMail", "e-mail", "Mail", "E_Mail"}},
        {{"Vorwahl", "_VT_IMPAREACODE_", nullptr}, {"Vorwahl", "Ortsvorwahl"}},
        // A customer's or member's number may well be the record's key.
        {{"Kundennummer", nullptr, cKey},
         {"Kunden-Nr.", "Kundennr", "Kundennummer", "Kd.-Nr.", "KdNr", "Kd-Nr", "Kunden Nr", "Kunden-Nr",
          "KUNDENNR", "Kundennr.", "Kd. Nr.", "Debitor", "Debitoren-Nr.", "Kunde Nr."}},
        {{"Mitgliedsnummer", nullptr, cKey},
         {"Mitglieds-Nr.", "Mitgliedsnummer", "Mitglied-Nr.", "Mitgl.-Nr.", "MitgliedsNr", "Mitglieds Nr",
          "Mitglied Nr"}},
        {{"ID", cKey, nullptr}, {"ID", "Id", "id", "Kontakt-ID", "Datensatz-ID", "Adress-ID", "Kunden-ID"}},
        {{"Bestellnummer", nullptr, nullptr},
         {"Bestell-Nr.", "Bestellnummer", "Auftrags-Nr.", "Auftragsnummer", "Order-Nr.", "Order Number",
          "Bestell-ID", "Auftrags-ID", "order_id"}},
        {{"Rechnungsnummer", nullptr, nullptr},
         {"Rechnungs-Nr.", "Rechnungsnummer", "Rechnung Nr.", "Beleg-Nr.", "Belegnummer"}},
        {{"Artikelnummer", nullptr, nullptr},
         {"Artikel-Nr.", "Artikelnummer", "Art.-Nr.", "Artikel-ID", "SKU"}},
        {{"Steuernummer", nullptr, nullptr},
         {"Steuer-Nr.", "Steuernummer", "USt-IdNr.", "USt-ID", "Steuer-ID"}},
        {{"Konto", nullptr, nullptr}, {"Konto-Nr.", "Kontonummer", "Kto.-Nr.", "IBAN", "BLZ", "BIC", "Bank"}},
        {{"Laufende Nummer", nullptr, nullptr},
         {"Lfd. Nr.", "lfd. Nr.", "Laufende Nr.", "Pos.-Nr.", "Zeile"}},
        {{"Geburtsdatum", nullptr, nullptr}, {"Geburtsdatum", "Geb.-Datum", "Geburtstag", "Geb. am"}},
        {{"Geburtsort", nullptr, nullptr}, {"Geburtsort", "Geb.-Ort", "Geburts-Ort"}},
        // A firm's contact person: a last name beside the firm is no fault.
        {{"Ansprechpartner", nullptr, cLastName},
         {"Ansprechpartner", "Kontaktperson", "Ansprechpartner Name"}},
        {{"Sonstiges", nullptr, nullptr},
         {"Bemerkung",    "Notiz",         "Erstellt am",  "Status",      "Newsletter",      "Eintrittsdatum",
          "Beitrag",      "Gruppe",        "Umsatz",       "Kategorie",   "Abteilung",       "Position",
          "Website",      "Homepage",      "Sprache",      "Quelle",      "Letzte Änderung", "Abmeldedatum",
          "Anmeldedatum", "Double-Opt-In", "Kundengruppe", "Zahlungsart", "Versandart",      "Gesamtbetrag"}},
        // A shop's billing address is the customer's; its delivery address
        // another one. Either may hold the proposal.
        {{"Rechnung Vorname", "_VT_FIRSTNAME_", nullptr},
         {"billing_first_name", "Rechnung Vorname", "Rechnungsadresse Vorname", "Vorname (Rechnung)"}},
        {{"Rechnung Nachname", cLastName, nullptr},
         {"billing_last_name", "Rechnung Nachname", "Rechnungsadresse Nachname", "Nachname (Rechnung)"}},
        {{"Rechnung Straße", "_VT_STREET1_", nullptr},
         {"billing_street", "Rechnung Straße", "Rechnungsadresse Straße", "Straße (Rechnung)"}},
        {{"Rechnung Hausnummer", "_VT_HNO_", nullptr},
         {"billing_house_number", "Rechnung Hausnr.", "Rechnungsadresse Hausnummer",
          "Hausnummer (Rechnung)"}},
        {{"Rechnung PLZ", "_VT_ZIPCODE_", nullptr},
         {"billing_zip", "Rechnung PLZ", "Rechnungsadresse PLZ", "PLZ (Rechnung)"}},
        {{"Rechnung Ort", "_VT_LOCATION1_", nullptr},
         {"billing_city", "Rechnung Ort", "Rechnungsadresse Ort", "Ort (Rechnung)"}},
        {{"Liefer Vorname", nullptr, "_VT_FIRSTNAME_"},
         {"shipping_first_name", "Lieferung Vorname", "Lieferadresse Vorname", "Vorname (Lieferung)"}},
        {{"Liefer Nachname", nullptr, cLastName},
         {"shipping_last_name", "Lieferung Nachname", "Lieferadresse Nachname", "Nachname (Lieferung)"}},
        {{"Liefer Straße", nullptr, "_VT_STREET1_"},
         {"shipping_street", "Lieferung Straße", "Lieferadresse Straße", "Straße (Lieferung)"}},
        {{"Liefer Hausnummer", nullptr, "_VT_HNO_"},
         {"shipping_house_number", "Lieferung Hausnr.", "Lieferadresse Hausnummer",
          "Hausnummer (Lieferung)"}},
        {{"Liefer PLZ", nullptr, "_VT_ZIPCODE_"},
         {"shipping_zip", "Lieferung PLZ", "Lieferadresse PLZ", "PLZ (Lieferung)"}},
        {{"Liefer Ort", nullptr, "_VT_LOCATION1_"},
         {"shipping_city", "Lieferung Ort", "Lieferadresse Ort", "Ort (Lieferung)"}},
        // The number with its addition, the two joined by hand.
        {{"Hausnummer mit Zusatz", "_VT_HNO_", nullptr},
         {"Hausnr./-zusatz", "Hausnummer/-zusatz", "Hausnr. u. Zusatz", "HNr. incl. Zusatz", "Hausnr./Zusatz",
          "Hausnummer + Zusatz", "Hausnummer & Zusatz", "Hausnummer inkl. Zusatz", "Nr. u. Zusatz",
          "Hs.-Nr./Zusatz"}},
        // A thing named with the word that says whose it is or of what.
        {{"Straßenname", "_VT_STREET1_", nullptr},
         {"Straßenname", "Strassenname", "Name Straße", "Straße Name", "Str.-Name", "Street Name",
          "Firma Straße", "Straße Firma", "Straße (Firma)"}},
        {{"Ortsname", "_VT_LOCATION1_", nullptr},
         {"Ortsname", "Ort Firma", "Firma Ort", "Name Ort", "Stadtname", "City Name", "Ort (Firma)"}},
        {{"Firma Telefon", cPhone, nullptr},
         {"Firma Telefon", "Telefon Firma", "Telefon (Firma)", "Firmentelefon", "Company Phone",
          "Tel. Firma"}},
        {{"Firma PLZ", "_VT_ZIPCODE_", nullptr}, {"Firma PLZ", "PLZ Firma", "PLZ (Firma)"}},
        {{"Firma Fax", nullptr, nullptr},
         {"Firma Fax", "Fax Firma", "Fax (Firma)", "Firma Mobil", "Company Fax"}},
        {{"Firmenname", cCompany1, nullptr},
         {"Firmenname", "Firma Name", "Name Firma", "Name 1", "Company Name", "Firmen-Name",
          "Name der Firma"}},
        // A database's column names.
        {{"STR_NAME", "_VT_STREET1_", nullptr}, {"STR_NAME", "STRASSE_NAME", "STRNAME", "strasse_name"}},
        {{"STR_NR", "_VT_HNO_", nullptr}, {"STR_NR", "HAUS_NR", "HNR", "hausnr", "str_nr"}},
        {{"ORT_NAME", "_VT_LOCATION1_", nullptr}, {"ORT_NAME", "ORTNAME", "ort_name", "ORTSNAME"}},
    };
    return kinds;
}

// Linear search by kind name, where the first match wins. An unknown name gets a static "?" kind
// with one spelling and no targets. A misspelt slot therefore still yields a column, but every
// proposal for it counts as wrong.
const TKindSpellings &Kind(const char *aKind) {
    for (const TKindSpellings &kind : Kinds())
        if (std::string_view(kind.fKind.fKind) == aKind)
            return kind;
    static const TKindSpellings none{{"?", nullptr, nullptr}, {"?"}};
    return none;
}

// One column a layout may have. fPercent is compared with a draw from 0 to 99, so 100 always keeps
// the slot and 0 never does.
struct TSlot {
    const char *fKind;
    int fPercent;        // how often a list of the layout has the column
    bool fAfter = false; // only beside the column of the slot before
};

// A family's name and its slots in column order. A family may have several layouts, which
// ExportHeaderLists uses in turn.
struct TLayout {
    const char *fFamily;
    std::vector<TSlot> fSlots;
};

// Within one family the layouts are used in the order listed here. The order in which families are
// drawn comes from ExportHeaderLists, not from this table. Every family that function names has at
// least one entry here, which its modulo by the number of layouts needs.
const std::vector<TLayout> &Layouts() {
    static const std::vector<TLayout> layouts{
        {"CRM",
         {{"Kundennummer", 90},
          {"Firma", 60},
          {"Anrede", 90},
          {"Titel", 50},
          {"Vorname", 100},
          {"Nachname", 100},
          {"Straße", 100},
          {"Hausnummer", 50},
          {"Hausnummernzusatz", 30, true},
          {"PLZ", 100},
          {"Ort", 100},
          {"Land", 60},
          {"Telefon", 80},
          {"Fax", 50},
          {"Mobil", 60},
          {"E-Mail", 90},
          {"Geburtsdatum", 30},
          {"Sonstiges", 40}}},
        {"CRM",
         {{"ID", 70},
          {"Firma", 80},
          {"Ansprechpartner", 60},
          {"Straße und Hausnummer", 100},
          {"PLZ", 100},
          {"Ort", 100},
          {"Telefon", 90},
          {"Telefon 2", 40},
          {"Fax", 60},
          {"E-Mail", 80},
          {"Sonstiges", 40},
          {"Kundennummer", 60}}},
        {"ERP",
         {{"Kundennummer", 100},
          {"Name 1", 100},
          {"Name 2", 70},
          {"Name 3", 30},
          {"Straße", 100},
          {"PLZ", 100},
          {"Ort", 100},
          {"Land", 80},
          {"Telefon", 90},
          {"Fax", 70},
          {"E-Mail", 70},
          {"Steuernummer", 50},
          {"Konto", 40},
          {"Ansprechpartner", 40}}},
        {"ERP",
         {{"Kundennummer", 100},
          {"Anrede", 60},
          {"Firma", 100},
          {"Firma 2", 40},
          {"Straße", 100},
          {"Hausnummer", 40},
          {"PLZ", 100},
          {"Ort", 100},
          {"Vorwahl", 20},
          {"Telefon", 80},
          {"Fax", 60},
          {"Mobil", 40},
          {"Steuernummer", 40},
          {"Bestellnummer", 30},
          {"Rechnungsnummer", 30},
          {"Artikelnummer", 20},
          {"Sonstiges", 40}}},
        {"Shop",
         {{"Bestellnummer", 100},
          {"Kundennummer", 80},
          {"Anrede", 70},
          {"Vorname", 100},
          {"Nachname", 100},
          {"Firma", 30},
          {"Straße", 100},
          {"Hausnummer", 50},
          {"PLZ", 100},
          {"Ort", 100},
          {"Land", 80},
          {"E-Mail", 100},
          {"Telefon", 60},
          {"Artikelnummer", 50},
          {"Sonstiges", 50}}},
        {"Shop",
         {{"Bestellnummer", 100},
          {"Rechnungsnummer", 50},
          {"Kundennummer", 60},
          {"E-Mail", 100},
          {"Rechnung Vorname", 100},
          {"Rechnung Nachname", 100},
          {"Rechnung Straße", 100},
          {"Rechnung Hausnummer", 50},
          {"Rechnung PLZ", 100},
          {"Rechnung Ort", 100},
          {"Liefer Vorname", 50},
          {"Liefer Nachname", 50},
          {"Liefer Straße", 50},
          {"Liefer Hausnummer", 25},
          {"Liefer PLZ", 50},
          {"Liefer Ort", 50},
          {"Telefon", 50},
          {"Sonstiges", 60}}},
        {"Verein",
         {{"Mitgliedsnummer", 100},
          {"Anrede", 90},
          {"Titel", 40},
          {"Vorname", 100},
          {"Nachname", 100},
          {"Straße", 100},
          {"Hausnummer", 50},
          {"PLZ", 100},
          {"Ort", 100},
          {"Geburtsdatum", 90},
          {"Sonstiges", 90},
          {"Konto", 60},
          {"Telefon", 70},
          {"Mobil", 50},
          {"E-Mail", 70}}},
        {"Verein",
         {{"Laufende Nummer", 60},
          {"Mitgliedsnummer", 70},
          {"Nachname", 100},
          {"Vorname", 100},
          {"Straße und Hausnummer", 100},
          {"PLZ", 100},
          {"Ort", 100},
          {"Geburtsdatum", 70},
          {"Geburtsort", 20},
          {"Telefon", 60},
          {"E-Mail", 60}}},
        // Address books and lists typed by hand, drawn after the others.
        {"Adressbuch",
         {{"Nachname", 100},
          {"Vorname", 100},
          {"Straße und Hausnummer", 100},
          {"PLZ und Ort", 100},
          {"Telefon", 70},
          {"Mobil", 40},
          {"E-Mail", 60},
          {"Geburtsdatum", 40},
          {"Sonstiges", 30}}},
        {"Adressbuch",
         {{"Anrede", 50},
          {"Vorname", 100},
          {"Nachname", 100},
          {"Straße", 100},
          {"Hausnummer", 100},
          {"PLZ und Ort", 100},
          {"Telefon", 60},
          {"Sonstiges", 30}}},
        {"Newsletter",
         {{"E-Mail", 100}, {"Anrede", 60}, {"Vorname", 80}, {"Nachname", 80}, {"Sonstiges", 70}, {"ID", 30}}},
        {"Newsletter",
         {{"Kundennummer", 50},
          {"E-Mail", 100},
          {"Vorname", 70},
          {"Nachname", 70},
          {"Straße und Hausnummer", 30},
          {"PLZ", 40},
          {"Ort", 30},
          {"Telefon", 30},
          {"Sonstiges", 50}}},
        // Firms, directories and databases, drawn after the others.
        {"Firmen",
         {{"Firmenname", 100},
          {"Ansprechpartner", 60},
          {"Straßenname", 100},
          {"Hausnummer", 60},
          {"Firma PLZ", 100},
          {"Ortsname", 100},
          {"Firma Telefon", 80},
          {"Firma Fax", 50},
          {"E-Mail", 50}}},
        {"Verzeichnis",
         {{"Nachname", 100},
          {"Vorname", 90},
          {"Straßenname", 100},
          {"Hausnummer", 70},
          {"PLZ", 100},
          {"Ortsname", 100},
          {"Telefon", 50}}},
        {"Verzeichnis",
         {{"Anrede", 50},
          {"Vorname", 100},
          {"Nachname", 100},
          {"Straße", 100},
          {"Hausnummer mit Zusatz", 100},
          {"PLZ und Ort", 100},
          {"Telefon", 50}}},
        {"Datenbank",
         {{"ID", 80},
          {"Nachname", 100},
          {"Vorname", 100},
          {"STR_NAME", 100},
          {"STR_NR", 100},
          {"PLZ", 100},
          {"ORT_NAME", 100},
          {"Telefon", 40}}},
    };
    return layouts;
}

// Numbers of whoever or whatever owns them, in the short forms of staff,
// invoice, property and patient lists: any of them may be the record's key.
const TColumnKind cOwnerNumber{"Nummer eines anderen", nullptr, cKey};
// 36 spellings, each turned into 92 lists by AppendOwnerNumbers.
const std::vector<const char *> cOwnerNumbers{
    "Pers.-Nr.",    "Pers.Nr.",     "Pers. Nr.",    "Pers-Nr",
    "Re.-Nr.",      "Re-Nr",        "Rg.-Nr.",      "Rg. Nr.",
    "Best.-Nr.",    "Auftr.-Nr.",   "Lief.-Nr.",    "Whg.-Nr.",
    "Whg. Nr.",     "Obj.-Nr.",     "Pat.-Nr.",     "Vers.-Nr.",
    "MA-Nr.",       "MA Nr",        "SV-Nr.",       "HR-Nr.",
    "St.-Nr.",      "Objekt-Nr.",   "Mieter-Nr.",   "Vereins-Nr.",
    "Zimmer-Nr.",   "Gast-Nr.",     "Zähler-Nr.",   "Betriebs-Nr.",
    "Kassen-Nr.",   "Inventar-Nr.", "Wohnungs-Nr.", "Handelsregister-Nr.",
    "Postfach-Nr.", "Nr. Mieter",   "Nr. (Objekt)", "Pers_Nr"};

// Every owner's number before and after every spelling of the house number,
// and before every column of street and number: a list of the staff, the
// tenants or the invoices of the main address.
void AppendOwnerNumbers(std::vector<THeaderList> &aLists) {
    // The lambda stores the kind's address, so it may only be given kinds that outlive the lists:
    // entries of the static table, the static fallback from Kind(), or cOwnerNumber.
    auto column = [](const char *aName, const TColumnKind &aKind) {
        return THeaderColumn{QString::fromUtf8(aName), &aKind};
    };
    const auto lastName = column("Name", Kind("Nachname").fKind);
    const auto firstName = column("Vorname", Kind("Vorname").fKind);
    const auto street = column("Straße", Kind("Straße").fKind);
    const auto postcode = column("PLZ", Kind("PLZ").fKind);
    const auto city = column("Ort", Kind("Ort").fKind);
    // Gathers every spelling, main and further, of the three house-number kinds: 14 + 11, then 10,
    // then 5, so 40 columns.
    std::vector<THeaderColumn> numbers;
    for (const char *kind : {"Hausnummer", "Hausnummer mit Zusatz", "STR_NR"}) {
        const TKindSpellings &spellings = Kind(kind);
        for (const auto *names : {&spellings.fSpellings, &spellings.fMore})
            for (const char *name : *names)
                numbers.push_back(column(name, spellings.fKind));
    }
    // The nine main and three further spellings of street and number in one column, so 12 columns.
    std::vector<THeaderColumn> streetsAndNumbers;
    const TKindSpellings &together = Kind("Straße und Hausnummer");
    for (const auto *names : {&together.fSpellings, &together.fMore})
        for (const char *name : *names)
            streetsAndNumbers.push_back(column(name, together.fKind));
    // Each owner spelling yields 40 × 2 + 12 = 92 lists, and the 36 spellings give 3312 lists in
    // all. They are appended in this fixed order, with no random draw.
    for (const char *owner : cOwnerNumbers) {
        const THeaderColumn number = column(owner, cOwnerNumber);
        for (const THeaderColumn &house : numbers) {
            aLists.push_back({"Nummern", {number, lastName, firstName, street, house, postcode, city}});
            aLists.push_back({"Nummern", {lastName, firstName, street, house, postcode, city, number}});
        }
        for (const THeaderColumn &both : streetsAndNumbers)
            aLists.push_back({"Nummern", {number, lastName, firstName, both, postcode, city}});
    }
}

} // namespace

// The column names in order, as the header row that proposals are made for.
QStringList THeaderList::Names() const {
    QStringList names;
    for (const THeaderColumn &column : fColumns)
        names << column.fName;
    return names;
}

// Returns 9 × aPerFamily drawn lists followed by the 3312 owner-number lists. Families are drawn
// in the order listed below, so the ones that Layouts() marks as drawn after the others come last.
std::vector<THeaderList> ExportHeaderLists(int aPerFamily) {
    // The engine alone, not a distribution: its numbers are the same with
    // every standard library.
    std::mt19937 random(20261214);
    // The further spellings take one column in four of the kinds that have
    // them, drawn from their own engine: every slot and every other spelling
    // is drawn as before.
    std::mt19937 more(20261215);
    std::vector<THeaderList> lists;
    for (const char *family :
         {"CRM", "ERP", "Shop", "Verein", "Newsletter", "Adressbuch", "Firmen", "Verzeichnis", "Datenbank"}) {
        // Collects the family's layouts in table order; the loop below relies on this being
        // non-empty.
        std::vector<const TLayout *> own;
        for (const TLayout &layout : Layouts())
            if (std::string_view(layout.fFamily) == family)
                own.push_back(&layout);
        for (int n = 0; n < aPerFamily; ++n) {
            // n cycles over the family's layouts: with two layouts, even n use the first and odd n
            // the second.
            const TLayout &layout = *own[size_t(n) % own.size()];
            THeaderList list{family, {}};
            // Tracks whether the previous slot was kept. An fAfter slot is kept only when its own
            // draw succeeds and the slot before it was kept, so "Hausnummernzusatz" never appears
            // without "Hausnummer". Any skipped slot resets the flag.
            bool before = false;
            for (const TSlot &slot : layout.fSlots) {
                // The presence draw is made for every slot, including an fAfter slot whose
                // predecessor is already missing.
                const bool drawn = int(random() % 100) < slot.fPercent;
                before = drawn && (!slot.fAfter || before);
                if (!before)
                    continue;
                const TKindSpellings &kind = Kind(slot.fKind);
                const size_t spellings = kind.fSpellings.size();
                // The main engine draws a spelling every time, even when the draw is replaced
                // below, so the further spellings leave its sequence unchanged. The second engine
                // advances only for kinds with fMore: once for the one-in-four test, and once more
                // for the index when the test passes.
                size_t pick = random() % spellings;
                if (!kind.fMore.empty() && more() % 4 == 0)
                    pick = spellings + more() % kind.fMore.size();
                const char *spelling =
                    pick < spellings ? kind.fSpellings[pick] : kind.fMore[pick - spellings];
                // The column keeps a pointer to the kind in the static table, not a copy.
                list.fColumns.push_back({QString::fromUtf8(spelling), &kind.fKind});
            }
            lists.push_back(std::move(list));
        }
    }
    AppendOwnerNumbers(lists);
    return lists;
}

// Checks each column with a non-empty proposal. It counts as right when it equals the kind's
// fTarget, as neither when it equals fAlso, and as wrong otherwise; a wrong "_VT_HNO_" is also
// counted in fHouseNumber. A Fax column has no target at all, so proposing "_VT_IMPPHONENUMBER_"
// for it adds one wrong, and proposing "_VT_HNO_" adds one wrong and one fHouseNumber.
TProposalScore ScoreProposals(const THeaderList &aList, const QStringList &aProposed) {
    TProposalScore score;
    for (size_t c = 0; c < aList.fColumns.size(); ++c) {
        // value() gives an empty string past the end, so a proposal list shorter than the columns
        // leaves the remaining columns unscored. Proposals beyond the last column are never read.
        const QString &proposed = aProposed.value(qsizetype(c));
        if (proposed.isEmpty())
            continue;
        const TColumnKind &kind = *aList.fColumns[c].fKind;
        // A kind without fTarget can never score right; its fAlso, if any, only keeps a proposal
        // from counting as wrong.
        if (kind.fTarget && proposed == QLatin1StringView(kind.fTarget)) {
            ++score.fRight;
        } else if (!kind.fAlso || proposed != QLatin1StringView(kind.fAlso)) {
            ++score.fWrong;
            if (proposed == QLatin1StringView("_VT_HNO_"))
                ++score.fHouseNumber;
        }
    }
    return score;
}
